// The win window's "Save picture" through the real program: the finished work lands as a PNG of
// its diamonds where the toast says.
#include "GameSteps.h"
#include "platform/Files.h"
#include "platform/image/ImageCodec.h"

using namespace pgtest;
using pg::json::Value;

// Opens one picture, forces its win and taps the save button, then takes the file path out of the
// toast, so the message and the file are checked together. The decoded size shows that the whole
// board was drawn.
TEST(SavePicture, TheWinWindowWritesTheWorkAndSaysWhere) {
    // A map given here replaces the default one, so tutorial_picture must be repeated.
    auto dir = E2eFolder("save_picture", {{"tutorial_picture", "0"}, {"min_images_count_for_inter", "100"}});
    std::filesystem::create_directories(dir / "home" / "Pictures");
    ScriptedProgram program(dir, {"--open", "1641859200000", "--developer"},
                            {{"HOME", (dir / "home").string()}, {"XDG_PICTURES_DIR", (dir / "home" / "Pictures").string()}});
    Consent(program);
    ASSERT_TRUE(program.TapWidget("force_win"));
    ASSERT_TRUE(program.WaitUntil([](const Value& s) { return s["top"] == "WinWindow"; }, 30)) << program.State()["windows"];
    program.Ok("wait 1");
    ASSERT_TRUE(program.TapWidget("save_picture_button"));
    const Value toasts = program.State()["toasts"];
    ASSERT_EQ(toasts.size(), 1u) << toasts;
    const std::string toast = toasts[0].get<std::string>();
    // The path runs from the first slash to the end: "Saved: /a/b.png" would give "/a/b.png".
    const auto at = toast.find('/');
    ASSERT_NE(at, std::string::npos) << toast;
    const std::filesystem::path saved = toast.substr(at);
    EXPECT_EQ(saved.filename(), "pixelgem-1641859200000.png");
    auto bytes = pg::files::ReadAll(saved);
    ASSERT_TRUE(bytes) << saved;
    auto picture = pg::image::Decode(*bytes);
    ASSERT_TRUE(picture) << picture.Message();
    // 14 × 20 cells of 16 pixels.
    EXPECT_EQ(picture->Width(), 14 * 16);
    EXPECT_EQ(picture->Height(), 20 * 16);
    // An ASSERT that fails earlier skips this, and the destructor then kills the program.
    EXPECT_EQ(program.Quit(), 0);
}
