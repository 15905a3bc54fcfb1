// The program itself, headless: --screenshot-after captures the first start's consent window and quits.
#include "BackendFixture.h"

#include "platform/Files.h"
#include "platform/image/ImageCodec.h"

#include <set>
#include <sys/wait.h>

namespace pg::backendtest {

namespace {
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
    ASSERT_TRUE(bytes) << bytes.Message();
    auto image = image::DecodePng(*bytes);
    ASSERT_TRUE(image) << image.Message();
    ASSERT_EQ(image->Width(), 540);
    ASSERT_EQ(image->Height(), 960);

    std::set<std::uint32_t> colours;
    for (int y = 0; y < image->Height(); y += 3)
        for (int x = 0; x < image->Width(); x += 3) colours.insert(image->GetPixel(x, y).Packed());
    EXPECT_GT(colours.size(), 8u); // shade, card, buttons, anti-aliased text
    Rgba8 corner = image->GetPixel(5, 5), button = image->GetPixel(150, 960 - 745); // rows count from the bottom
    EXPECT_NE(corner, button);
    EXPECT_GT(button.B, 150); // the blue accept button of the consent window, over the splash
    EXPECT_LT(button.R, 120);
    std::filesystem::remove_all(dir);
}

TEST(Program, RefusesBadArguments) {
    for (const char* args : {"--screenshot-after soon x.png", "--data-dir", "--frobnicate"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(RunProgram(args), 2);
    }
}

} // namespace pg::backendtest
