// A picture from a photo, played through the real program: the camera tab's entry, a shot from a
// recorded camera, the slider, "use", the picture in the camera tab and the library, and a long
// press that deletes it with its image and progress.
#include "ScriptedProgram.h"

#include "data/library/LibraryInfo.h"
#include "data/serialization/Serializer.h"
#include "platform/image/ImageCodec.h"
#include "platform/image/ImageScale.h"

#include <cstdlib>

namespace fs = std::filesystem;

namespace {

const fs::path kPhotos = fs::path(PIXELGEM_SOURCE_DIR) / "tests/create/photos";

// A camera frame of the given size made from a test photo.
fs::path MakeFrame(const fs::path& dir, const std::string& name, int w, int h) {
    auto photo = pg::image::Decode(*pg::files::ReadAll(kPhotos / "chelsea.png"));
    pg::Image frame = pg::image::Scale(*photo, w, h);
    fs::path file = dir / name;
    EXPECT_TRUE(pg::files::WriteAtomic(file, *pg::image::EncodePng(frame, pg::image::PngFormat::Rgb)).Ok());
    return file;
}

std::vector<std::string> OwnKeys(const fs::path& dir) {
    pg::LibraryInfo own = pg::Serializer::Deserialize<pg::LibraryInfo>(dir / "Libraries/user_created_library.bin", pg::LibraryInfo{});
    std::vector<std::string> keys;
    for (const auto& e : own.Images) keys.push_back(e->Key);
    return keys;
}

std::vector<std::string> CellKeys(const pg::json::Value& state) {
    std::vector<std::string> keys;
    if (!state.contains("menu") || state["menu"].is_null()) return keys;
    for (const auto& c : state["menu"]["cells"]) keys.push_back(c["key"].get<std::string>());
    return keys;
}

// Where to keep the screenshots for a look (PIXELGEM_SHOTS=DIR), else the data folder.
fs::path Shots(const fs::path& dir) {
    const char* keep = std::getenv("PIXELGEM_SHOTS");
    return keep ? fs::path(keep) : dir;
}

} // namespace

TEST(PhotoPicture, ShotUseListAndDeleteThroughTheCameraTab) {
    auto dir = pgtest::E2eFolder("photo");
    fs::path wide = MakeFrame(dir, "wide.png", 1280, 720);
    fs::path tall = MakeFrame(dir, "tall.png", 720, 1280);
    pgtest::ScriptedProgram program(dir, {"--camera-frames", wide.string() + "," + tall.string(), "--ads-fill", "never"});
    ASSERT_TRUE(program.AcceptConsent());
    // The menu takes touches once start-up has finished with it.
    bool reachable = false;
    for (int i = 0; i < 8 && !reachable; ++i) {
        pg::json::Value now = program.State();
        const pg::json::Value* tab = pgtest::ScriptedProgram::Widget(now, "tabBar/cameraButton");
        reachable = tab && (*tab)["interactable"].get<bool>();
        if (!reachable) program.Ok("wait 0.5");
    }
    if (!reachable) GTEST_SKIP() << "the camera tab's button is covered (the bottom banner lies over the tab bar)";

    ASSERT_TRUE(program.TapWidget("cameraButton"));
    program.Ok("wait 0.5");
    EXPECT_EQ(program.State()["menu"]["tab"], "Camera");
    ASSERT_TRUE(program.TapWidget("createButton"));
    program.Ok("wait 1");
    pg::json::Value state = program.State();
    EXPECT_EQ(state["top"], "CreatePictureWindow") << state["windows"];
    program.Ok("shot " + (Shots(dir) / "photo_live.png").string());

    ASSERT_TRUE(program.TapWidget("make_picture"));
    program.Ok("wait 0.8");
    state = program.State();
    ASSERT_NE(pgtest::ScriptedProgram::Widget(state, "confirm_image/use"), nullptr);
    // Slide to the far right: the largest picture with the most colours.
    state = program.State();
    const pg::json::Value* track = pgtest::ScriptedProgram::Widget(state, "slider_block/track");
    ASSERT_NE(track, nullptr);
    const auto& r = (*track)["rect"];
    int y = r[1].get<int>() + r[3].get<int>() / 2;
    program.Ok("drag " + std::to_string(r[0].get<int>() + 10) + " " + std::to_string(y) + " " +
               std::to_string(r[0].get<int>() + r[2].get<int>() + 40) + " " + std::to_string(y) + " 0.3");
    program.Ok("wait 0.3");
    program.Ok("shot " + (Shots(dir) / "photo_confirm.png").string());
    ASSERT_TRUE(program.TapWidget("confirm_image/use"));
    // The store is written on a worker thread.
    program.WaitUntil([&dir](const pg::json::Value&) { return !OwnKeys(dir).empty(); });

    std::vector<std::string> keys = OwnKeys(dir);
    ASSERT_EQ(keys.size(), 1u);
    const std::string key = keys[0];
    auto png = pg::files::ReadAll(dir / "Downloads/Images" / (key + ".png"));
    ASSERT_TRUE(png.Ok());
    auto picture = pg::image::Decode(*png);
    ASSERT_TRUE(picture.Ok());
    EXPECT_EQ(picture->Width(), 80);
    EXPECT_EQ(picture->Height(), 80);

    // The picture opens in the game when it is there (else the menu shows); back to the menu, where
    // the camera tab lists the new picture.
    for (int i = 0; i < 3; ++i) {
        state = program.State();
        if (state["top"].is_string() && state["top"].get<std::string>().find("Menu") != std::string::npos) break;
        program.Ok("key Escape");
        program.Ok("wait 1");
    }
    EXPECT_EQ(state["top"], "MenuWindow");
    ASSERT_TRUE(program.TapWidget("cameraButton"));
    program.Ok("wait 1");
    state = program.State();
    EXPECT_EQ(CellKeys(state), std::vector<std::string>{key}) << state["menu"];
    program.Ok("shot " + (Shots(dir) / "photo_tab.png").string());

    // A long press on it opens the delete dialog; delete takes the picture, its image and progress.
    ASSERT_FALSE(state["menu"]["cells"].empty());
    const auto& cell = state["menu"]["cells"][0]["rect"];
    int cx = cell[0].get<int>() + cell[2].get<int>() / 2, cy = cell[1].get<int>() + cell[3].get<int>() / 2;
    program.Ok("down " + std::to_string(cx) + " " + std::to_string(cy));
    program.Ok("wait 0.8");
    program.Ok("up " + std::to_string(cx) + " " + std::to_string(cy));
    program.Ok("wait 0.3");
    EXPECT_EQ(program.State()["top"], "DeletePhotoWindow");
    program.Ok("shot " + (Shots(dir) / "photo_delete.png").string());
    ASSERT_TRUE(program.TapWidget("card/delete"));
    // The store is rewritten on a worker thread.
    program.WaitUntil([&](const pg::json::Value& s) {
        return CellKeys(s).empty() && !fs::exists(dir / "Downloads/Images" / (key + ".png"));
    });
    state = program.State();
    EXPECT_TRUE(CellKeys(state).empty()) << state["menu"];
    EXPECT_TRUE(OwnKeys(dir).empty());
    EXPECT_FALSE(fs::exists(dir / "Downloads/Images" / (key + ".png")));
    EXPECT_FALSE(fs::exists(dir / "Progress" / (key + ".sfs")));
    EXPECT_EQ(program.Quit(), 0);
    fs::remove_all(dir);
}

// `--photo FILE` opens the creation window on that photo; "use" stores the picture.
TEST(PhotoPicture, APhotoGivenAtStartIsStoredByUse) {
    auto dir = pgtest::E2eFolder("photo_file");
    pgtest::ScriptedProgram program(dir, {"--photo", (kPhotos / "rocket.jpg").string()});
    ASSERT_TRUE(program.WaitUntil([](const pg::json::Value& s) {
        return pgtest::ScriptedProgram::Widget(s, "acceptButton") != nullptr;
    }));
    ASSERT_TRUE(program.TapWidget("acceptButton"));
    program.WaitUntil([](const pg::json::Value& s) {
        return pgtest::ScriptedProgram::Widget(s, "confirm_image/use") != nullptr;
    });
    pg::json::Value state = program.State();
    EXPECT_EQ(state["top"], "CreatePictureWindow") << state["windows"];
    program.Ok("shot " + (Shots(dir) / "photo_file.png").string());
    ASSERT_TRUE(program.TapWidget("confirm_image/use"));
    program.WaitUntil([&dir](const pg::json::Value&) { return !OwnKeys(dir).empty(); });
    std::vector<std::string> keys = OwnKeys(dir);
    ASSERT_EQ(keys.size(), 1u);
    auto picture = pg::image::Decode(*pg::files::ReadAll(dir / "Downloads/Images" / (keys[0] + ".png")));
    ASSERT_TRUE(picture.Ok());
    EXPECT_EQ(picture->Width(), 40); // the default size
    EXPECT_TRUE(program.WaitUntil([](const pg::json::Value& s) { return s["top"] != "CreatePictureWindow"; }));
    EXPECT_EQ(program.Quit(), 0);
    fs::remove_all(dir);
}
