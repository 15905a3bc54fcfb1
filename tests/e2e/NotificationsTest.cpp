// Reminders, played through the real program and read back with pixelgem-tool.
#include "ScriptedProgram.h"
#include "support/ToolRun.h"

#include <sstream>

namespace {

// Runs the tool as a separate process on the data folder, so it can read the plan while the
// program is still running. A non-zero exit fails the test but still returns whatever lines were
// printed.
std::vector<std::string> Schedule(const std::filesystem::path& dir) {
    auto run = pg::test::RunCommand(std::string(PIXELGEM_TOOL_PATH) + " notifications --data-dir " + dir.string());
    EXPECT_EQ(run.Status, 0);
    std::vector<std::string> lines;
    std::istringstream in(run.Out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A failed ASSERT here leaves only this helper, and a timed-out wait is ignored, so the caller
// must check the plan's size itself.
void FirstSession(const std::filesystem::path& dir, std::vector<std::string> extra = {}) {
    pgtest::ScriptedProgram program(dir, std::move(extra));
    ASSERT_TRUE(program.AcceptConsent());
    // The plan is written once the session has started and the texts are loaded.
    program.WaitUntil([&dir](const pg::json::Value&) { return Schedule(dir).size() == 63u; });
    EXPECT_EQ(program.Quit(), 0);
}

} // namespace

TEST(Reminders, ANewSessionWritesTheThirtyDayPlanInTheChosenLanguage) {
    auto dir = pgtest::E2eFolder("reminders");
    FirstSession(dir);
    auto lines = Schedule(dir);
    ASSERT_EQ(lines.size(), 63u);
    int daily = 0, morning = 0, afternoon = 0;
    for (const auto& line : lines) {
        // Characters 11 to 15 hold the time as HH:MM; a line shorter than 11 characters would
        // throw.
        std::string time = line.substr(11, 5);
        if (line.find("\tdata 1\tevery 86400 s") != std::string::npos) {
            ++daily;
            EXPECT_EQ(time, "13:00") << line;
        } else {
            morning += time == "10:59";
            afternoon += time == "16:59";
            EXPECT_NE(line.find("\tdata 0"), std::string::npos) << line;
        }
        EXPECT_EQ(line.find("local_"), std::string::npos) << "texts come from the table: " << line;
    }
    // 1 + 31 + 31 makes the 63 lines, so no one-off reminder has another time.
    EXPECT_EQ(daily, 1);
    EXPECT_EQ(morning, 31);
    EXPECT_EQ(afternoon, 31);

    // The next start keeps one plan (replaced, not added to); German texts with --locale de.
    pgtest::ScriptedProgram again(dir, {"--locale", "de"});
    EXPECT_TRUE(again.WaitForMenu());
    // The first session's plan already has 63 lines, so the count alone would pass at once; the
    // wait also needs changed content.
    again.WaitUntil([&dir, &lines](const pg::json::Value&) {
        auto now = Schedule(dir);
        return now.size() == 63u && now != lines;
    });
    EXPECT_EQ(again.Quit(), 0);
    auto german = Schedule(dir);
    ASSERT_EQ(german.size(), 63u);
    EXPECT_NE(german, lines);
    std::filesystem::remove_all(dir);
}
