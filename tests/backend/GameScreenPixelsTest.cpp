// The painting screen as the player sees it, drawn by the backend: what the backend does to draw
// faster must leave the pixels as they were.
#include "BackendFixture.h"

#include "data/library/ImageInfo.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "game/DiamandGameManager.h"
#include "game/GameScene.h"
#include "game/tools/GameToolsManager.h"
#include "game/windows/GameWindow.h"
#include "platform/prefs/SqlitePreferenceStore.h"
#include "platform/remoteconfig/LocalRemoteConfig.h"
#include "services/ApplicationData.h"
#include "services/config/RemoteConfigService.h"

#include <cstdlib>

namespace pg::backendtest {

namespace {

// A picture of `colours` diagonal bands, so every zone has several numbers.
TexturePtr Bands(int side, int colours) {
    std::vector<std::uint8_t> px(std::size_t(side * side * 4));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int k = ((x + y) / 7) % colours;
            std::uint8_t* p = &px[std::size_t((y * side + x) * 4)];
            p[0] = std::uint8_t(40 + 20 * k), p[1] = std::uint8_t(200 - 15 * k), p[2] = std::uint8_t(90 + 13 * k), p[3] = 255;
        }
    return Texture::Create(side, side, std::move(px), TextureFilter::Point);
}

// The game's own window over in-memory services, on the headless backend.
class GameScreen : public Headless {
protected:
    std::filesystem::path folder = TempFolder("game_screen");
    GameConfig config = GameConfig::LoadDefault();
    std::unique_ptr<remoteconfig::LocalRemoteConfig> remotePlatform;
    std::unique_ptr<RemoteConfigService> remote;
    std::unique_ptr<prefs::SqlitePreferenceStore> store = prefs::SqlitePreferenceStore::OpenInMemory();
    ManualWallClock clock{DateTime::FromParts(2024, 3, 13, 10, 0, 0, DateTimeKind::Utc)};
    std::unique_ptr<ApplicationData> appData;
    std::unique_ptr<GameToolsManager> tools;
    GameWindow* window = nullptr;
    TexturePtr picture = Bands(100, 10);

    void SetUp() override {
        Headless::SetUp();
        GameObject& canvasObject = world.CreateUiObject("canvas");
        auto& canvas = canvasObject.AddComponent<ui::Canvas>();
        canvas.ReferenceResolution = {1080, 1920};
        canvas.Match = 0.5f;
        remotePlatform = std::make_unique<remoteconfig::LocalRemoteConfig>(folder / "remote.json");
        remote = std::make_unique<RemoteConfigService>(config, *remotePlatform);
        remote->InitializeNow();
        appData = std::make_unique<ApplicationData>(*store, clock, "3.0");
        appData->TutorShown.Set(true);
        appData->TutorialLevelComplited.Set(true);
        tools = std::make_unique<GameToolsManager>(*store, *remote);
        GameServices services;
        services.Store = store.get();
        services.Remote = remote.get();
        services.AppData = appData.get();
        services.Tools = tools.get();
        services.Clock = &clock;
        services.GetImage = [this](std::string, GameServices::ImageCallback done) { done(picture); };
        window = &GameWindow::Create(canvasObject, services);
        window->Object().SetActive(true);
        Frames(1);
    }
    void TearDown() override {
        Headless::TearDown();
        std::filesystem::remove_all(folder);
    }
};

} // namespace

TEST_F(GameScreen, AZoneBesideItsNeighboursSheetsLooksTheSameWithTheirHiddenPartsCut) {
    // Zoomed into the middle zone of a 100 × 100 picture just begun, the eight neighbours' film
    // sheets are large stretched copies mostly off screen; cut to the screen, they must look as
    // drawn whole, to a level.
    auto info = std::make_shared<ImageInfo>();
    info->Key = "p";
    window->Init(info, LevelStartSource::main);
    for (int i = 0; i < 600 && !window->Ready(); ++i) Frames(1);
    ASSERT_TRUE(window->Ready());
    GameScene scene = window->Scene();
    PageArea& area = scene.Game->Model().PageArea;
    scene.Game->OnClickGroup(area.Pages[area.Pages.size() / 2].Index, true);
    Frames(30);
    std::optional<Image> drawn[2];
    for (bool cut : {false, true}) {
        app->Device().CutScaledCopies = cut;
        auto screen = app->CaptureScreen();
        ASSERT_TRUE(screen) << screen.Message();
        drawn[cut] = *screen;
    }
    ASSERT_EQ(drawn[0]->Pixels().size(), drawn[1]->Pixels().size());
    int most = 0;
    for (std::size_t i = 0; i < drawn[0]->Pixels().size(); ++i)
        most = std::max(most, std::abs(int(drawn[0]->Pixels()[i]) - int(drawn[1]->Pixels()[i])));
    EXPECT_LE(most, 1);
    EXPECT_GE(app->Device().CutRectangles(), 8u) << "the neighbours' sheets were drawn, and cut";
    EXPECT_EQ(app->Device().Failures(), 0u);
    if (const char* shot = std::getenv("PIXELGEM_TEST_SHOT")) (void)backend::WritePng(*drawn[1], shot);
}

TEST_F(GameScreen, OpaqueTexturesInTheScreensFormatGiveTheSamePixels) {
    // The overview (the picture stretched, the sheets, the palette's art), then a zone: drawn
    // from opaque textures stored in the screen's format they must match the RGBA ones exactly.
    auto info = std::make_shared<ImageInfo>();
    info->Key = "p";
    window->Init(info, LevelStartSource::main);
    for (int i = 0; i < 600 && !window->Ready(); ++i) Frames(1);
    ASSERT_TRUE(window->Ready());
    GameScene scene = window->Scene();
    auto compare = [&](const char* where) {
        SCOPED_TRACE(where);
        std::optional<Image> drawn[2];
        for (bool screenFormat : {false, true}) {
            app->Device().OpaqueInScreenFormat = screenFormat;
            auto screen = app->CaptureScreen();
            ASSERT_TRUE(screen) << screen.Message();
            drawn[screenFormat] = *screen;
        }
        EXPECT_TRUE(*drawn[0] == *drawn[1]);
    };
    Frames(30);
    compare("overview");
    PageArea& area = scene.Game->Model().PageArea;
    scene.Game->OnClickGroup(area.Pages[area.Pages.size() / 2].Index, true);
    Frames(30);
    compare("zone");
    EXPECT_EQ(app->Device().Failures(), 0u);
}

} // namespace pg::backendtest
