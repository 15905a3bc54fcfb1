/*
 * Sends events through three analytics writers and reads back the JSON lines they leave in a
 * temporary folder. The same parameter list goes to two of them, to show how each one converts the
 * types. The first holds events back until it is told that its service is ready. The last tests
 * cover the size limit on the files, a setting shared by the whole process, and the cutting of
 * text by characters.
 */
#include "platform/Files.h"
#include "platform/analytics/JsonLinesPlatforms.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace pg;
using namespace pg::analytics;
using Json = nlohmann::json;

namespace {

class AnalyticsPlatforms : public ::testing::Test {
protected:
    // Clearing the folder beforehand matters as much as afterwards: the writers append, so lines
    // left by a crashed run with the same process id would be read as this test's own.
    AnalyticsPlatforms() { fs::remove_all(dir_); }
    ~AnalyticsPlatforms() override { fs::remove_all(dir_); }

    // A file that does not exist gives an empty list, which lets a test show that nothing has been
    // written yet. Json::parse throws on a broken line, so a half-written one fails the test.
    std::vector<Json> Lines(const char* name) const {
        std::vector<Json> lines;
        auto text = files::ReadText(dir_ / name);
        if (!text) return lines;
        std::size_t start = 0;
        while (start < text->size()) {
            std::size_t end = text->find('\n', start);
            lines.push_back(Json::parse(text->substr(start, end - start)));
            start = end + 1;
        }
        return lines;
    }

    fs::path dir_ = fs::temp_directory_path() / ("pixelgem_analytics_" + std::to_string(::getpid()));
    // There is one entry for each kind of value. The two long texts exceed the 90-character cut, 1
    // << 40 does not fit in 32 bits, and 0.25 is exact in binary, so it can be compared directly.
    Params params_{{"text", std::string(120, 'x')},
                   {"word", "é" + std::string(100, 'y')},
                   {"flag", true},
                   {"count", 3},
                   {"big", std::int64_t{1} << 40},
                   {"ratio", 0.25f},
                   {"mode", EnumValue{"midi", 2}}};
};

} // namespace

TEST_F(AnalyticsPlatforms, MainServiceTypesParametersAndWaitsUntilReady) {
    MainAnalyticsPlatform main(dir_ / "main.jsonl");
    main.SendEvent("early");
    main.SendEvent("typed", params_);
    EXPECT_EQ(main.WaitingCount(), 2u);
    EXPECT_TRUE(Lines("main.jsonl").empty());

    // Becoming ready releases the waiting events in the order they were sent. They must be in the
    // file before "later", and the waiting count must fall to 0.
    main.SetServiceInitialized(true);
    main.SendEvent("later");
    auto lines = Lines("main.jsonl");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], Json({{"event", "early"}}));
    EXPECT_EQ(lines[2], Json({{"event", "later"}}));
    const Json& p = lines[1]["params"];
    EXPECT_EQ(p["text"], std::string(90, 'x'));
    EXPECT_EQ(p["word"], "é" + std::string(89, 'y')); // 90 characters, not bytes
    EXPECT_EQ(p["flag"], 1);
    EXPECT_EQ(p["count"], 3);
    EXPECT_EQ(p["big"], std::int64_t{1} << 40);
    EXPECT_EQ(p["ratio"], 0.25);
    EXPECT_EQ(p["mode"], "midi");
    EXPECT_EQ(main.WaitingCount(), 0u);
}

TEST_F(AnalyticsPlatforms, SecondaryServiceGetsTextValues) {
    SecondaryAnalyticsPlatform secondary(dir_ / "secondary.jsonl");
    secondary.SendEvent("plain", {});
    secondary.SendEvent("typed", params_);
    auto lines = Lines("secondary.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    // The whole object is compared, so an event without parameters must not carry an empty
    // "params" field.
    EXPECT_EQ(lines[0], Json({{"event", "plain"}}));
    const Json& p = lines[1]["params"];
    EXPECT_EQ(p["text"], std::string(120, 'x'));
    EXPECT_EQ(p["flag"], "true");
    EXPECT_EQ(p["count"], "3");
    EXPECT_EQ(p["big"], "1099511627776");
    EXPECT_EQ(p["ratio"], "0.25");
    EXPECT_EQ(p["mode"], "midi");
}

TEST_F(AnalyticsPlatforms, DesignServiceGetsDesignAndProgressionEvents) {
    DesignAnalyticsPlatform design(dir_ / "design.jsonl");
    design.SendEvent("bare", {});
    design.SendEvent("with", Params{{"n", 2}, {"s", "t"}});
    design.ProgressionStart("random", Params{{"picture_id", "p"}});
    design.ProgressionComplete("random", 125, {});
    auto lines = Lines("design.jsonl");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], Json({{"type", "design"}, {"event_id", "bare"}}));
    EXPECT_EQ(lines[1]["fields"], Json({{"n", 2}, {"s", "t"}}));
    EXPECT_EQ(lines[2]["status"], "start");
    EXPECT_EQ(lines[2]["fields"]["picture_id"], "p");
    EXPECT_EQ(lines[3]["status"], "complete");
    EXPECT_EQ(lines[3]["score"], 125);
}

// A file past its limit moves to NAME.1 and a new one begins; only the newest older part is kept,
// and every line stays whole.
TEST_F(AnalyticsPlatforms, FilesAreCappedAndRotatedKeepingOneOlderPart) {
    // The limit outlives the test unless it is put back. The destructor does so even when an
    // ASSERT leaves the function early.
    struct Limit {
        Limit() { SetFileLimit(200); }
        ~Limit() { SetFileLimit(kDefaultFileLimit); }
    } limit;
    SecondaryAnalyticsPlatform secondary(dir_ / "secondary.jsonl");
    // Forty lines are far more than two parts of 200 bytes can hold, so several rotations take
    // place and the oldest events are dropped.
    for (int i = 0; i < 40; ++i) secondary.SendEvent("event_" + std::to_string(i), {});
    auto current = Lines("secondary.jsonl"), older = Lines("secondary.jsonl.1");
    ASSERT_FALSE(current.empty());
    ASSERT_FALSE(older.empty());
    EXPECT_LE(fs::file_size(dir_ / "secondary.jsonl"), 200u);
    EXPECT_LE(fs::file_size(dir_ / "secondary.jsonl.1"), 200u);
    EXPECT_FALSE(fs::exists(dir_ / "secondary.jsonl.2"));
    // The two parts end with the last events, in order and without a gap.
    older.insert(older.end(), current.begin(), current.end());
    // The expected number is counted back from the end: if 12 lines are left, the first must be
    // event_28 and the last event_39.
    for (std::size_t i = 0; i < older.size(); ++i)
        EXPECT_EQ(older[i]["event"], "event_" + std::to_string(40 - older.size() + i));
    // A line longer than the limit is still written whole, into a file of its own.
    secondary.SendEvent(std::string(300, 'z'), {});
    auto last = Lines("secondary.jsonl");
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0]["event"], std::string(300, 'z'));
}

TEST(AnalyticsText, CutNeverSplitsACharacter) {
    EXPECT_EQ(CutToChars("abc", 90), "abc");
    // The limit counts characters: two of them here take three bytes, since é needs two in UTF-8.
    // Cutting after two bytes would leave half a letter.
    EXPECT_EQ(CutToChars("aéb", 2), "aé");
    EXPECT_EQ(CutToChars("€€€", 1), "€");
    EXPECT_EQ(CutToChars("", 0), "");
}
