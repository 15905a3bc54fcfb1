// A picture from a photo, played through the real program: the camera tab's entry, a shot from a
// recorded camera, the slider, "use", painting, the picture in the camera tab and the works, and a
// long press that deletes it with its image and progress; a photo given at start.
#include "GameSteps.h"
#include "ScriptedProgram.h"

#include "create/PictureLimits.h"
#include "create/WebCameraTools.h"
#include "data/library/LibraryInfo.h"
#include "data/serialization/Serializer.h"
#include "platform/image/ImageCodec.h"
#include "platform/image/ImageScale.h"
#include "model/ImageProgressData.h"

#include <algorithm>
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

bool Interactable(const pg::json::Value& state, const std::string& widget) {
    const pg::json::Value* w = pgtest::ScriptedProgram::Widget(state, widget);
    return w && (*w)["interactable"].get<bool>();
}

bool TopIs(const pg::json::Value& state, const std::string& window) { return state["top"] == window; }

bool Lists(const pg::json::Value& state, const std::string& tab, const std::string& key) {
    if (!state["menu"].is_object() || state["menu"]["tab"] != tab) return false;
    std::vector<std::string> keys = CellKeys(state);
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// A wide and a tall camera frame, each on a fresh install: the camera tab's entry, the live
// preview, a shot, the slider to its end and "use" (the stored picture is exactly the frame's
// centred square reduced for that slider value, opened for painting). The wide one goes on: a few
// diamonds, back to the menu where the camera tab and the works list the picture with its
// progress, and a long press that deletes it with its image and progress.
TEST(PhotoPicture, ShotUsePaintListAndDeleteThroughTheCameraTab) {
    using pgtest::ScriptedProgram;
    const pg::PictureLimits limits = pg::PictureLimits::Make(10, 20, 80, 40, 8, 40); // the shipped values
    for (auto [w, h] : {std::pair{1280, 720}, {720, 1280}}) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        SCOPED_TRACE(size);
        auto dir = pgtest::E2eFolder("photo_" + size);
        fs::path framePath = MakeFrame(dir, "frame.png", w, h);
        const pg::Image frame = *pg::image::Decode(*pg::files::ReadAll(framePath));
        ScriptedProgram program(dir, {"--camera-frames", framePath.string(), "--ads-fill", "never"});
        ASSERT_TRUE(program.AcceptConsent());
        // Nothing may cover the tab bar once the menu is up.
        ASSERT_TRUE(program.WaitUntil([](const pg::json::Value& s) { return Interactable(s, "tabBar/cameraButton"); }, 30))
            << program.State()["widgets"];

        // The camera tab's badge shows on a fresh install until the tab is first opened.
        EXPECT_NE(ScriptedProgram::Widget(program.State(), "cameraButton/cameraBadge"), nullptr);
        ASSERT_TRUE(program.TapWidget("tabBar/cameraButton"));
        ASSERT_TRUE(program.WaitUntil([](const pg::json::Value& s) { return Interactable(s, "createButton"); }, 30));
        EXPECT_EQ(program.State()["menu"]["tab"], "Camera");
        EXPECT_EQ(ScriptedProgram::Widget(program.State(), "cameraBadge"), nullptr);
        ASSERT_TRUE(program.TapWidget("createButton"));
        ASSERT_TRUE(program.WaitUntil([](const pg::json::Value& s) {
            return TopIs(s, "CreatePictureWindow") && Interactable(s, "make_picture");
        }, 30));
        // The shot is taken once the live preview runs (three frames after the window is up).
        bool confirming = false;
        for (int attempt = 0; attempt < 20 && !confirming; ++attempt) {
            ASSERT_TRUE(program.TapWidget("make_picture"));
            confirming = program.WaitUntil([](const pg::json::Value& s) { return Interactable(s, "confirm_image/use"); }, 1);
        }
        ASSERT_TRUE(confirming);
        program.Ok("shot " + (Shots(dir) / ("photo_shot_" + size + ".png")).string());

        // Slide to the far right: the largest picture with the most colours.
        pg::json::Value state = program.State();
        const pg::json::Value* track = ScriptedProgram::Widget(state, "slider_block/track");
        ASSERT_NE(track, nullptr);
        const auto& r = (*track)["rect"];
        int y = r[1].get<int>() + r[3].get<int>() / 2;
        program.Ok("drag " + std::to_string(r[0].get<int>() + 10) + " " + std::to_string(y) + " " +
                   std::to_string(r[0].get<int>() + r[2].get<int>() + 40) + " " + std::to_string(y) + " 0.3");
        program.Ok("wait 0.3");
        program.Ok("shot " + (Shots(dir) / ("photo_confirm_" + size + ".png")).string());
        ASSERT_TRUE(program.TapWidget("confirm_image/use"));
        // The store is written on a worker thread; the picture then opens for painting.
        ASSERT_TRUE(program.WaitUntil([&dir](const pg::json::Value& s) { return !OwnKeys(dir).empty() && pgtest::GameReady(s); }));

        std::vector<std::string> keys = OwnKeys(dir);
        ASSERT_EQ(keys.size(), 1u);
        const std::string key = keys[0];
        auto png = pg::files::ReadAll(dir / "Downloads/Images" / (key + ".png"));
        ASSERT_TRUE(png.Ok());
        auto picture = pg::image::Decode(*png);
        ASSERT_TRUE(picture.Ok());
        EXPECT_EQ(picture->Width(), 80);
        EXPECT_TRUE(*picture == pg::WebCameraTools::PixelatePhoto(frame, limits, limits.FullSize))
            << "the stored picture is the frame's square reduced to 40 colours";
        EXPECT_EQ(program.State()["game"]["key"], key);
        if (h > w) {
            // The rest of the road does not depend on the frame's shape.
            EXPECT_EQ(program.Quit(), 0);
            fs::remove_all(dir);
            continue;
        }

        // A few diamonds, then back to the menu.
        pgtest::OpenZone(program);
        for (int i = 0; i < 3; ++i) {
            pg::json::Value game = program.State()["game"];
            auto cells = pgtest::Selectable(game);
            ASSERT_FALSE(cells.empty());
            pgtest::DragPenTo(program, game, pgtest::Nearest(game, cells).rect);
        }
        EXPECT_EQ(pgtest::Filled(program.State()["game"]).size(), 3u);
        program.Ok("key Escape");
        ASSERT_TRUE(program.WaitUntil([](const pg::json::Value& s) { return TopIs(s, "MenuWindow"); }, 30));
        auto record = pg::files::ReadAll(dir / "Progress" / (key + ".sfs"));
        ASSERT_TRUE(record.Ok()) << "leaving the picture saves its progress";
        auto progress = pg::ImageProgressData::FromBytes(*record);
        ASSERT_TRUE(progress.Ok());
        ASSERT_TRUE(progress->Preview.has_value());
        EXPECT_TRUE(pg::image::Decode(*progress->Preview).Ok());

        // The camera tab and the works list it, with its progress.
        ASSERT_TRUE(program.WaitUntil([](const pg::json::Value& s) { return Interactable(s, "tabBar/myWorksButton"); }, 30));
        ASSERT_TRUE(program.TapWidget("tabBar/myWorksButton"));
        EXPECT_TRUE(program.WaitUntil([&](const pg::json::Value& s) { return Lists(s, "MyWorks", key); }, 30))
            << program.State()["menu"];
        ASSERT_TRUE(program.TapWidget("tabBar/cameraButton"));
        ASSERT_TRUE(program.WaitUntil([&](const pg::json::Value& s) { return Lists(s, "Camera", key); }, 30))
            << program.State()["menu"];
        state = program.State();
        EXPECT_EQ(CellKeys(state), std::vector<std::string>{key}) << state["menu"];
        EXPECT_GT(state["menu"]["cells"][0]["progress"].get<double>(), 0.0);
        // The entry button keeps the first cell's place, the picture sits beside it in the same row.
        const pg::json::Value* entry = ScriptedProgram::Widget(state, "createButton");
        ASSERT_NE(entry, nullptr);
        const auto& e = (*entry)["rect"];
        const auto& pictureCell = state["menu"]["cells"][0]["rect"];
        EXPECT_LT(e[0].get<int>() + e[2].get<int>(), pictureCell[0].get<int>());
        EXPECT_NEAR(e[1].get<int>(), pictureCell[1].get<int>(), 2);
        EXPECT_NEAR(e[2].get<int>(), pictureCell[2].get<int>(), 2);
        program.Ok("shot " + (Shots(dir) / ("photo_tab_" + size + ".png")).string());

        // A long press on it opens the delete dialog; delete takes the picture, its image and progress.
        const auto& cell = state["menu"]["cells"][0]["rect"];
        int cx = cell[0].get<int>() + cell[2].get<int>() / 2, cy = cell[1].get<int>() + cell[3].get<int>() / 2;
        program.Ok("down " + std::to_string(cx) + " " + std::to_string(cy));
        program.Ok("wait 0.8");
        program.Ok("up " + std::to_string(cx) + " " + std::to_string(cy));
        ASSERT_TRUE(program.WaitUntil([](const pg::json::Value& s) { return Interactable(s, "card/delete"); }, 30));
        EXPECT_EQ(program.State()["top"], "DeletePhotoWindow");
        program.Ok("shot " + (Shots(dir) / ("photo_delete_" + size + ".png")).string());
        ASSERT_TRUE(program.TapWidget("card/delete"));
        // The store is rewritten on a worker thread.
        program.WaitUntil([&](const pg::json::Value& s) {
            return TopIs(s, "MenuWindow") && CellKeys(s).empty() && !fs::exists(dir / "Downloads/Images" / (key + ".png"));
        });
        state = program.State();
        EXPECT_TRUE(CellKeys(state).empty()) << state["menu"];
        EXPECT_TRUE(OwnKeys(dir).empty());
        EXPECT_FALSE(fs::exists(dir / "Downloads/Images" / (key + ".png")));
        EXPECT_FALSE(fs::exists(dir / "Progress" / (key + ".sfs")));
        EXPECT_EQ(program.Quit(), 0);
        std::vector<std::string> flow;
        for (const std::string& e : pgtest::Events(dir))
            if (e == "app_game_camera_new" || e == "app_photo_use" || e == "app_game_picture_delete") flow.push_back(e);
        EXPECT_EQ(flow, (std::vector<std::string>{"app_game_camera_new", "app_photo_use", "app_game_picture_delete"}));
        fs::remove_all(dir);
    }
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

// Camera limits far outside what a picture can be (as a server once sent them, kept active in the
// private folder): the creation window opens on the photo with the shipped limits and the program
// ends normally.
TEST(PhotoPicture, HostileCameraLimitsFallBackToTheDefaults) {
    auto dir = pgtest::E2eFolder("photo_hostile_limits",
                                 {{"tutorial_picture", "0"}, {"camera_min_colors", "100000"}, {"camera_max_colors", "100000"},
                                  {"camera_min_size", "400"}, {"camera_default_size", "400"}, {"camera_max_size", "400"}});
    pgtest::ScriptedProgram program(dir, {"--photo", (kPhotos / "rocket.jpg").string()});
    ASSERT_TRUE(program.WaitUntil([](const pg::json::Value& s) {
        return pgtest::ScriptedProgram::Widget(s, "acceptButton") != nullptr;
    }));
    ASSERT_TRUE(program.TapWidget("acceptButton"));
    EXPECT_TRUE(program.WaitUntil([](const pg::json::Value& s) {
        return pgtest::ScriptedProgram::Widget(s, "confirm_image/use") != nullptr;
    }));
    ASSERT_TRUE(program.TapWidget("confirm_image/use"));
    program.WaitUntil([&dir](const pg::json::Value&) { return !OwnKeys(dir).empty(); });
    std::vector<std::string> keys = OwnKeys(dir);
    ASSERT_EQ(keys.size(), 1u);
    auto picture = pg::image::Decode(*pg::files::ReadAll(dir / "Downloads/Images" / (keys[0] + ".png")));
    ASSERT_TRUE(picture.Ok());
    EXPECT_EQ(picture->Width(), 40); // the shipped default size
    EXPECT_EQ(program.Quit(), 0);
    auto log = pg::files::ReadText(dir / "program.log");
    EXPECT_NE(log->find("camera_min_colors = \"100000\""), std::string::npos);
    fs::remove_all(dir);
}

// A photo of four flat colours: the creation window says how many colours the picture has, not
// how many the slider asked for.
TEST(PhotoPicture, TheSizeLabelCountsTheColoursThePictureHas) {
    auto dir = pgtest::E2eFolder("photo_colours");
    pg::Image photo(200, 200);
    const pg::Rgba8 quarters[] = {{200, 30, 30, 255}, {30, 160, 60, 255}, {40, 60, 200, 255}, {240, 220, 40, 255}};
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) photo.SetPixel(x, y, quarters[(y / 100) * 2 + x / 100]);
    const fs::path file = dir / "four.png";
    ASSERT_TRUE(pg::files::WriteAtomic(file, *pg::image::EncodePng(photo)).Ok());
    pgtest::ScriptedProgram program(dir, {"--photo", file.string()});
    ASSERT_TRUE(program.WaitUntil([](const pg::json::Value& s) {
        return pgtest::ScriptedProgram::Widget(s, "acceptButton") != nullptr;
    }));
    ASSERT_TRUE(program.TapWidget("acceptButton"));
    ASSERT_TRUE(program.WaitUntil([](const pg::json::Value& s) {
        return pgtest::ScriptedProgram::Widget(s, "confirm_image/use") != nullptr;
    }));
    program.Ok("wait 0.5");
    pg::json::Value state = program.State();
    const pg::json::Value* label = pgtest::ScriptedProgram::Widget(state, "caption/text");
    ASSERT_NE(label, nullptr);
    const std::string text = (*label)["text"];
    EXPECT_NE(text.find(" 4 "), std::string::npos) << text;
    // Nothing covers Retake and Create, whether or not this machine has a camera.
    EXPECT_TRUE(state["toasts"].empty()) << state["toasts"];
    EXPECT_TRUE(Interactable(state, "confirm_image/remake"));
    EXPECT_EQ(program.Quit(), 0);
    fs::remove_all(dir);
}
