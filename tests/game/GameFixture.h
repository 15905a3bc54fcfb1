/*
 * Builds the whole painting scene anew for each test, over services that note what they are asked
 * to do. A test first puts a texture in pictures_, then calls Open, which hands the game a record
 * and runs a frame; Settle gives flights time to end before cells are touched. Input goes in
 * either as pointer events on the screen or by moving the pen itself. The outcome is read from
 * record_, the noted calls and the event names. The scene reaches the services through plain
 * pointers, so the fixture owns them for as long as the scene lives.
 */
#pragma once
// A painting screen in a headless world: the services over an in-memory store, analytics recorded,
// pictures made in code and handed over by key, and helpers that press and drag like a finger.
#include "data/library/ImageInfo.h"
#include "engine/render/Camera.h"
#include "engine/scene/TestWorld.h"
#include "engine/ui/Canvas.h"
#include "game/DiamandGameManager.h"
#include "game/GameScene.h"
#include "game/camera/CameraManager.h"
#include "game/grid/GridManager.h"
#include "game/overview/GroupController.h"
#include "game/overview/UITouchPanel.h"
#include "game/palette/UIColorBar.h"
#include "game/pen/PenManager.h"
#include "game/tools/GameToolsManager.h"
#include "platform/prefs/SqlitePreferenceStore.h"
#include "platform/remoteconfig/LocalRemoteConfig.h"
#include "services/ApplicationData.h"
#include "services/seams/AdsService.h"
#include "services/seams/AudioService.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/config/RemoteConfigService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <unistd.h>

namespace pgtest {

struct Sent {
    std::string Name;
    pg::analytics::Params Params;
};

class Recorder : public pg::analytics::AnalyticsPlatform {
public:
    std::vector<Sent> Events;
    void SendEvent(std::string_view name) override { SendEvent(name, {}); }
    void SendEvent(std::string_view name, const pg::analytics::Params& params) override {
        // The name is copied because a string_view does not own its text and the event is read
        // much later.
        Events.push_back({std::string(name), params});
    }
};

// A picture given as rows of palette letters, top row first ('a' is the first colour).
inline pg::TexturePtr Picture(const std::vector<std::string>& rowsTopFirst) {
    // Ten colours, so the letters must run from 'a' to 'j'; the lookup below does not check them.
    static const pg::Rgba8 palette[] = {{230, 60, 70, 255},  {60, 120, 230, 255}, {250, 210, 60, 255},
                                        {60, 180, 90, 255},  {150, 80, 200, 255}, {240, 140, 40, 255},
                                        {40, 40, 50, 255},   {250, 250, 250, 255}, {120, 200, 220, 255},
                                        {200, 120, 160, 255}};
    // The first row sets the width, so there must be at least one row and no later row may be
    // shorter.
    const int h = int(rowsTopFirst.size()), w = int(rowsTopFirst[0].size());
    std::vector<std::uint8_t> px(std::size_t(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Pixel row 0 is the bottom of the picture, so the rows are read from the last string
            // upwards. In a picture of 4 rows, y = 0 reads row 3 and y = 3 reads row 0, which
            // makes cell (0, 0) the bottom-left letter.
            pg::Rgba8 c = palette[rowsTopFirst[std::size_t(h - 1 - y)][std::size_t(x)] - 'a'];
            std::size_t p = std::size_t((y * w + x) * 4);
            px[p] = c.R;
            px[p + 1] = c.G;
            px[p + 2] = c.B;
            px[p + 3] = c.A;
        }
    return pg::Texture::Create(w, h, std::move(px), pg::TextureFilter::Point);
}

// A width × height picture of `colours` vertical stripes.
inline pg::TexturePtr Stripes(int w, int h, int colours) {
    std::vector<std::string> rows(std::size_t(h), std::string(std::size_t(w), 'a'));
    // Integer division gives each column its stripe: with w = 20 and 4 colours, x = 4 gives 16 /
    // 20 = 0 ('a') and x = 5 gives 20 / 20 = 1 ('b'). More than ten colours would run past
    // Picture's palette.
    for (auto& r : rows)
        for (int x = 0; x < w; ++x) r[std::size_t(x)] = char('a' + (x * colours / w));
    return Picture(rows);
}

class RecordingAds final : public pg::IAdsService {
public:
    bool InitializedSDK() const override { return true; }
    bool IsRewardOrInter() const override { return false; }
    void SetCustomDelay(std::string_view placement, double seconds) override {
        LastDelayPlacement = std::string(placement);
        LastDelay = seconds;
    }
    void ShowReward(std::string_view, std::function<void()> onReward, std::function<void()> onFail) override {
        // The answer comes before the call returns. Without Grant the failure callback runs, and
        // it also runs when Grant is set but no reward callback was passed.
        if (Grant && onReward) onReward();
        else if (onFail) onFail();
    }
    std::string LastDelayPlacement;
    // Negative until a delay is set, so a test can tell that none was asked for.
    double LastDelay = -1;
    bool Grant = false;
};

// What the screen asked to hear and feel, in order.
class RecordingAudio final : public pg::IAudioService {
public:
    void Play(pg::SoundId sound) override {
        // Indexed by the value of SoundId, so the names must keep the order of its enumerators.
        static const char* names[] = {"Tap", "Pop", "Win", "Place", "Flip", "Complete"};
        Calls.emplace_back(names[int(sound)]);
    }
    // Pulses share the list with the sounds, which lets a test check that "Place" comes before
    // "pulse".
    void VibrateLight() override { Calls.emplace_back("pulse"); }
    std::vector<std::string> Calls;
};

class GameFixture : public ::testing::Test {
protected:
    GameFixture() {
        using K = pg::RemoteConfigs;
        // The defaults are in place before InitializeNow and before any service that takes remote_
        // is made. The three delay tables give "supereasy" different values (30, 20 and 60), so
        // the delay that reaches the ads shows which table was used.
        config_.RemoteConfigDefaultValues = {
            {K::color_numbers, "255"},         {K::save_diamonds_count, "20"},
            {K::save_diamonds_step_count, "10"}, {K::select_next_color_mode, "0"},
            {K::game_tool_vertical_default, "5"}, {K::game_tool_horizontal_default, "5"},
            {K::game_tool_vertical_reward, "3"}, {K::game_tool_horizontal_reward, "3"},
            {K::unlim_tools, "0"},             {K::color_end_animation, "1"},
            {K::delay_on_picture, ""},         {K::tutorial_picture, "0"},
            {K::inter_number_time_delay_2, R"({"supereasy":30,"easy":45,"midi":60,"hard":90})"},
            {K::inter_number_time_delay_after_4_day, R"({"supereasy":20,"easy":30,"midi":45,"hard":60})"},
            {K::delay_on_second_picture, R"({"supereasy":60,"easy":60,"midi":90,"hard":120})"},
        };
        remote_.InitializeNow();
        app_ = std::make_unique<pg::ApplicationData>(*store_, clock_, "3.0");
        // Tests begin past the tutorial; the one about the hand sets this back to false.
        app_->TutorShown.Set(true);
        app_->TutorialLevelComplited.Set(true);
        analytics_ = std::make_unique<pg::AnalyticsManager>(*store_, *app_, remote_);
        analytics_->AddPlatform(recorder_);
        analytics_->Init();
        app_->GdprAccepted.Set(true);
        tools_ = std::make_unique<pg::GameToolsManager>(*store_, remote_);

        canvasObject_ = &world_.CreateUiObject("canvas");
        auto& canvas = canvasObject_->AddComponent<pg::ui::Canvas>();
        canvas.ReferenceResolution = {1080, 1920};
        canvas.Match = 0.5f;
        // Half the reference resolution both ways, so width and height ask for the same scale.
        world_.SetScreenSize({540, 960});

        pg::GameServices services;
        services.Store = store_.get();
        services.Remote = &remote_;
        services.AppData = app_.get();
        services.Analytics = analytics_.get();
        services.Tools = tools_.get();
        services.Ads = &ads_;
        services.Audio = &audio_;
        services.Clock = &clock_;
        // Answers at once, inside the call, so no wait for loading is needed. An unknown key gives
        // a null texture, which is how a failed load is tested.
        services.GetImage = [this](std::string key, pg::GameServices::ImageCallback done) {
            auto it = pictures_.find(key);
            done(it == pictures_.end() ? nullptr : it->second);
        };
        scene_ = pg::GameScene::Build(world_, *canvasObject_, services);
        // Only the two counts are kept, as in (1, 2) for the first of two zones done; no animation
        // is played.
        scene_.Game->window.ShowGratzAnimation = [this](int c, int n, float, float) { gratz_.push_back({c, n}); };
        // The argument is kept as the active state: it is false once the last cell of a picture is
        // filled.
        scene_.Game->window.LockUI = [this](bool a) { uiActive_ = a; };
        world_.Frame();
    }
    ~GameFixture() override { std::filesystem::remove(state_); }

    // Opens a picture by key; returns whether it loaded (finished or not).
    bool Open(const std::string& key, std::shared_ptr<pg::ImageProgressData> record = nullptr) {
        info_ = std::make_shared<pg::ImageInfo>();
        info_->Key = key;
        // Without a record the progress starts empty, even for a key opened before; pass one to
        // open a picture that is already begun or finished.
        record_ = record ? record : std::make_shared<pg::ImageProgressData>(key);
        // Cleared before Initialize, since the image arrives inside that call and the callbacks
        // may run there too.
        loaded_.reset();
        finished_ = 0;
        scene_.Game->Initialize({info_, record_}, [this](bool f) { loaded_ = f; }, [this] { ++finished_; });
        world_.Frame();
        // Tests that the callback ran, not what it said: a loaded but unfinished picture holds
        // false and still returns true.
        return loaded_.has_value();
    }
    // Lets flights and animations end.
    void Settle(double seconds = 2.5) { world_.RunFor(seconds); }

    pg::DiamandGameManager& Game() { return *scene_.Game; }
    pg::GridManager& Grid() { return *scene_.Grid; }
    pg::PenManager& Pen() { return *scene_.Pen; }
    pg::PageArea& Area() { return scene_.Game->Model().PageArea; }

    pg::Vec2 ScreenOf(pg::Vec3 world) const {
        pg::Vec3 s = scene_.GameCamera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    pg::Vec2 CellScreen(int x, int y) const { return ScreenOf(scene_.Grid->GetPosition(x, y)); }
    pg::Vec2 PenScreen() const { return ScreenOf(scene_.Pen->Object().GetTransform().Position()); }

    // Presses at the pen and drags it over `steps` frames to the cell, then lets go.
    void DragPenTo(int x, int y, int steps = 12) {
        pg::Vec2 from = PenScreen();
        // Both ends are fixed in screen pixels before the press, so the path does not follow a
        // camera that moves during the drag.
        pg::Vec2 to = CellScreen(x, y);
        world_.PointerDown(from);
        // A short move aside and back gets the finger moving while the path still starts exactly
        // at the pen.
        world_.PointerMove(from + pg::Vec2(12, 0));
        world_.PointerMove(from);
        // Starts at 1 because the finger is already at the start, and ends exactly on the cell:
        // with 12 steps, i = 3 is a quarter of the way.
        for (int i = 1; i <= steps; ++i) world_.PointerMove(glm::mix(from, to, float(i) / float(steps)));
        world_.Frames(8);
        world_.PointerUp(to);
        world_.Frames(6);
    }
    // Puts the pen straight over a cell (as a drag ending there would).
    void StampAt(int x, int y) {
        // No pointer is involved, and cells outside the picture may be given to test a refusal.
        // The placement happens in the frames that follow, so callers can check the record
        // straight after.
        Pen().MoveTo(Grid().GetPosition(x, y));
        world_.Frames(8);
    }

    // Events wait in a queue, so it is emptied into the recorder first. The list holds everything
    // since the test began, in the order sent.
    std::vector<std::string> Names() {
        while (analytics_->QueuedCount() > 0) analytics_->Tick();
        std::vector<std::string> n;
        for (auto& e : recorder_.Events) n.push_back(e.Name);
        return n;
    }
    const Sent* Last(const std::string& name) {
        // Called only to empty the queue; the list it returns is dropped.
        Names();
        for (auto it = recorder_.Events.rbegin(); it != recorder_.Events.rend(); ++it)
            if (it->Name == name) return &*it;
        return nullptr;
    }
    int Count(const std::string& name) {
        int n = 0;
        // Whole names are compared, so "app_change_tool" does not count "app_change_tool_1".
        for (auto& e : Names()) n += e == name;
        return n;
    }

    static std::filesystem::path FreshState() {
        // The process id keeps test programs running side by side off each other's file. Tests
        // within one process share the path, so the file is removed both before and after each.
        auto file = std::filesystem::temp_directory_path() / ("pixelgem_game_" + std::to_string(::getpid()) + ".json");
        std::filesystem::remove(file);
        return file;
    }
    // Order matters from here on: members are made from top to bottom and destroyed in reverse.
    // The path comes before the platform that opens it, the services before the world, and the
    // world before the scene built in it.
    std::filesystem::path state_ = FreshState();
    pg::GameConfig config_;
    pg::remoteconfig::LocalRemoteConfig remotePlatform_{state_};
    pg::RemoteConfigService remote_{config_, remotePlatform_};
    std::unique_ptr<pg::prefs::SqlitePreferenceStore> store_ = pg::prefs::SqlitePreferenceStore::OpenInMemory();
    // Each test starts at the same moment, so results that depend on the day do not vary with the
    // machine's clock.
    pg::ManualWallClock clock_{pg::DateTime::FromParts(2024, 3, 13, 10, 0, 0, pg::DateTimeKind::Utc)};
    std::unique_ptr<pg::ApplicationData> app_;
    Recorder recorder_;
    std::unique_ptr<pg::AnalyticsManager> analytics_;
    std::unique_ptr<pg::GameToolsManager> tools_;
    RecordingAds ads_;
    RecordingAudio audio_;
    pg::TestWorld world_;
    pg::GameObject* canvasObject_ = nullptr;
    pg::GameScene scene_;
    std::map<std::string, pg::TexturePtr> pictures_;
    std::shared_ptr<pg::ImageInfo> info_;
    std::shared_ptr<pg::ImageProgressData> record_;
    // Empty while nothing has loaded; otherwise whether the picture opened already finished.
    std::optional<bool> loaded_;
    int finished_ = 0;
    bool uiActive_ = true;
    std::vector<std::pair<int, int>> gratz_;
};

} // namespace pgtest
