// The program itself, headless: --screenshot-after captures the first start's consent window and quits.
#include "BackendFixture.h"

#include "platform/Files.h"
#include "platform/image/ImageCodec.h"
#include "support/ToolRun.h"

#include <set>
#include <sys/wait.h>

namespace pg::backendtest {

namespace {
// Gives the program's exit status, or -1 when the shell did not exit normally, so a crash can't
// pass for the 0, 1 or 2 the tests expect. The arguments reach the shell as written, so callers
// put quotes around paths themselves.
int RunProgram(const std::string& args) {
    std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" PIXELGEM_PROGRAM_PATH "' " + args +
                          " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

TEST(Program, ScreenshotOfTheFirstStartIsNotBlank) {
    auto dir = TempFolder("program");
    auto file = dir / "menu.png";
    ASSERT_EQ(RunProgram("--data-dir '" + dir.string() + "' --offline --locale de --fixed-step --screenshot-after 1.5 '" +
                         file.string() + "'"),
              0);
    auto bytes = files::ReadAll(file);
    // ASSERT rather than EXPECT, because the next step dereferences the result and must not run
    // without one.
    ASSERT_TRUE(bytes) << bytes.Message();
    auto image = image::DecodePng(*bytes);
    ASSERT_TRUE(image) << image.Message();
    ASSERT_EQ(image->Width(), 540);
    ASSERT_EQ(image->Height(), 960);

    // Every third pixel both ways is enough: 180 × 320 samples of the 540 × 960 picture. A blank
    // one would leave a single colour in the set.
    std::set<std::uint32_t> colours;
    for (int y = 0; y < image->Height(); y += 3)
        for (int x = 0; x < image->Width(); x += 3) colours.insert(image->GetPixel(x, y).Packed());
    EXPECT_GT(colours.size(), 8u); // shade, card, buttons, anti-aliased text
    // The button's row is 745 down from the top edge, so 960 - 745 = 215 up from the bottom.
    Rgba8 corner = image->GetPixel(5, 5), button = image->GetPixel(150, 960 - 745); // rows count from the bottom
    EXPECT_NE(corner, button);
    EXPECT_GT(button.B, 150); // the blue accept button of the consent window, over the splash
    EXPECT_LT(button.R, 120);
    std::filesystem::remove_all(dir);
}

TEST(Program, RefusesBadArguments) {
    // The shell splits each string into option and value; "--data-dir" stands alone to leave its
    // value out.
    for (const char* args : {"--screenshot-after soon x.png", "--screenshot-after 2s x.png", "--screenshot-after -1 x.png",
                             "--screenshot-after inf x.png", "--data-dir", "--frobnicate", "--locale deutsch",
                             "--locale 12", "--locale de.DE", "--locale de-DE-x"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(RunProgram(args), 2);
    }
}

TEST(Program, HelpPrintsTheUsageAndSucceeds) {
    // Dropping the error stream means the usage has to arrive on standard output.
    test::ToolRun run = test::RunCommand("'" PIXELGEM_PROGRAM_PATH "' --help 2>/dev/null");
    EXPECT_EQ(run.Status, 0);
    EXPECT_TRUE(run.Out.starts_with("usage: pixelgem")) << run.Out;
    EXPECT_NE(run.Out.find("SDL_VIDEODRIVER=offscreen"), std::string::npos) << run.Out;
}

TEST(Program, ADateThatIsNotOneIsRefusedWithTheFormItNeeds) {
    // The first has the right shape but names no real day, and the last is a real day without a
    // time.
    for (const char* bad : {"2027-02-30T10:00", "tomorrow", "2027-01-04"}) {
        test::ToolRun run = test::RunCommand("'" PIXELGEM_PROGRAM_PATH "' --now '" + std::string(bad) + "' 2>&1");
        EXPECT_EQ(run.Status, 2) << bad;
        EXPECT_NE(run.Out.find("bad value for --now: \"" + std::string(bad) + "\" (YYYY-MM-DDTHH:MM"), std::string::npos)
            << run.Out;
    }
}

TEST(Program, AScreenshotThatCannotBeWrittenFailsTheRun) {
    auto dir = TempFolder("program_shot");
    // The target is a folder: nothing can replace it with a file.
    EXPECT_EQ(RunProgram("--data-dir '" + dir.string() + "' --offline --screenshot-after 0.2 '" + dir.string() + "'"), 1);
    std::filesystem::remove_all(dir);
}

TEST(Program, WithoutADisplayItSaysSoInsteadOfRunningUnseen) {
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "a display is available";
    auto dir = TempFolder("program_nodisplay");
    // An inherited SDL_VIDEODRIVER would choose the driver and hide the case under test, so it is
    // removed. The time limit ends a program that keeps running, and 2>&1 lets the message be
    // found on either stream.
    test::ToolRun run = test::RunCommand("env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy timeout 30 '" PIXELGEM_PROGRAM_PATH
                                         "' --data-dir '" + dir.string() + "' --offline 2>&1");
    EXPECT_EQ(run.Status, 1) << run.Out; // 124 would be the time-out: running unseen
    EXPECT_NE(run.Out.find("no window could be shown"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("SDL_VIDEODRIVER=offscreen"), std::string::npos) << run.Out;
    std::filesystem::remove_all(dir);
}

} // namespace pg::backendtest
