// The game's own localisation table: the source the content build publishes and the copy shipped
// in assets/ hold the same texts, every locale has every key, and every key the game asks for is
// there.
#include "data/localization/LabelText.h"
#include "data/localization/LockitInfo.h"
#include "data/storage/DocumentBytes.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace pg {
namespace {

const std::filesystem::path kSource = std::filesystem::path(PIXELGEM_SOURCE_DIR) / "content/localization/lockit.json";
const std::filesystem::path kShipped = std::filesystem::path(PIXELGEM_SOURCE_DIR) / "assets/lockit.json";

LockitInfo Source() {
    LockitInfo table;
    auto text = files::ReadText(kSource);
    EXPECT_TRUE(text.Ok()) << kSource;
    if (text.Ok()) {
        EXPECT_TRUE(table.Parse(text.Value()));
    }
    return table;
}

// The keys the game builds or names in code.
std::vector<std::string> GameKeys() {
    std::vector<std::string> keys = {
        "error_create_picture", "cam_decline_permission", "camera_no_exists", "library_decline_permission",
        "gratz_complete_count", "continue", "next_picture", "tutor_win_but", "today", "watch_video",
        "local_daily_0_title", "local_daily_0_body",
    };
    for (int i = 0; i <= 5; ++i) keys.push_back("gratz_complete_" + std::to_string(i));
    for (int month = 1; month <= 12; ++month) keys.push_back("month_name_" + std::to_string(month));
    // The reminder plan: groups with their number of text variants, and the one-hour reminder.
    const std::pair<const char*, int> groups[] = {{"local_1d", 8}, {"local_2d", 8}, {"local_4d", 2}, {"local_6d", 2}, {"local_9d", 2}};
    for (const auto& [group, variants] : groups)
        for (int v = 1; v <= variants; ++v)
            for (const char* part : {"_title", "_body"}) keys.push_back(group + ("_" + std::to_string(v)) + part);
    for (const char* suffix : {"", "_unfinished"})
        for (int v = 1; v <= 2; ++v)
            for (const char* part : {"title", "body"})
                keys.push_back(std::string("local_0d") + suffix + "_" + std::to_string(v) + "_" + part);
    return keys;
}

std::set<std::string> Placeholders(const std::string& text) {
    std::set<std::string> found;
    for (std::size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1)) {
        std::size_t close = text.find('}', open);
        if (close == std::string::npos) break;
        std::string inside = text.substr(open + 1, close - open - 1);
        if (!inside.empty() && inside.find_first_not_of("0123456789") == std::string::npos)
            found.insert(text.substr(open, close - open + 1));
    }
    return found;
}

TEST(LocalizationShippedTable, EveryLocaleHasEveryKeyWithTheSamePlaceholders) {
    LockitInfo table = Source();
    ASSERT_EQ(table.Locales(), (std::vector<std::string>{"en", "de", "fr"}));
    const LockitInfo::Texts& english = table.Localization.at("en");
    for (const std::string& locale : table.Locales()) {
        const LockitInfo::Texts& texts = table.Localization.at(locale);
        EXPECT_EQ(texts.size(), english.size()) << locale;
        for (const auto& [key, text] : english) {
            const std::string* translated = table.Find(locale, key);
            ASSERT_NE(translated, nullptr) << locale << " lacks " << key;
            EXPECT_EQ(Placeholders(*translated), Placeholders(text)) << locale << " " << key;
        }
    }
    for (const std::string& key : GameKeys()) EXPECT_NE(table.Find("en", key), nullptr) << key;
    EXPECT_EQ(Placeholders(english.at("gratz_complete_count")), std::set<std::string>{"{0}"});
}

TEST(LocalizationShippedTable, ShippedCopyHoldsTheSourceTexts) {
    auto bytes = files::ReadAll(kShipped);
    ASSERT_TRUE(bytes.Ok()) << kShipped;
    auto shipped = storage::DecodeDocument<LockitInfo>(bytes.Value());
    ASSERT_TRUE(shipped.Ok()) << shipped.Message();
    LockitInfo source = Source();
    EXPECT_EQ(shipped.Value().Locales(), source.Locales());
    EXPECT_TRUE(shipped.Value().Localization == source.Localization)
        << "assets/lockit.json is stale: rebuild it from content/localization/lockit.json";
}

} // namespace
} // namespace pg
