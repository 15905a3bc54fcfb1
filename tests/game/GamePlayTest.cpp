// The painting loop end to end in a headless world: opening, zones, placement and its refusals,
// completion, counters and events.
#include "GameFixture.h"
#include "game/windows/GameWindow.h"

using namespace pg;
using namespace pgtest;

namespace {

// 6 × 4, one page: a red block on the left, blue in the middle, yellow on the right.
const std::vector<std::string> kSmall = {
    "aabbcc",
    "aabbcc",
    "aabbcc",
    "aabbcc",
};

class GamePlay : public GameFixture {};

} // namespace

TEST_F(GamePlay, OnePagePictureOpensStraightIntoItsZone) {
    pictures_["small"] = Picture(kSmall);
    ASSERT_TRUE(Open("small"));
    EXPECT_EQ(loaded_, false);
    Settle();
    EXPECT_EQ(Area().Pages.size(), 1u);
    EXPECT_EQ(Area().CurrentPage(), &Area().Pages[0]);
    EXPECT_FALSE(scene_.Groups->SelectionModeOn);
    EXPECT_TRUE(scene_.Groups->Unzoomed);
    EXPECT_FALSE(Pen().IsGroupSelectMode);
    // The first number is selected and its unfilled cells are highlighted.
    EXPECT_EQ(scene_.ColorBar->SelectIndex, 1);
    EXPECT_TRUE(Grid().ExistingNode(0, 0)->IsSelected);
    EXPECT_FALSE(Grid().ExistingNode(2, 0)->IsSelected);
    EXPECT_EQ(Count("app_area_tapped"), 0);
}

TEST_F(GamePlay, APlacementIsCountedOnceAndOnlyWhereEveryCoveredCellFits) {
    pictures_["small"] = Picture(kSmall);
    ASSERT_TRUE(Open("small"));
    Settle();
    struct Case {
        const char* what;
        GameToolType tool;
        int x, y;
        bool stamps;
    };
    // Number 1 (red) is selected: columns 0 and 1.
    const Case cases[] = {
        {"another number", GameToolType::Single, 3, 1, false},
        {"outside the picture", GameToolType::Single, -1, 1, false},
        {"a row whose left cell is off the picture", GameToolType::TripleHorizontal, 0, 1, false},
        {"a row that reaches another number", GameToolType::TripleHorizontal, 1, 1, false},
        {"a column of three", GameToolType::TripleVerctical, 0, 1, true},
        {"a column that now covers filled cells", GameToolType::TripleVerctical, 0, 1, false},
        {"one cell", GameToolType::Single, 1, 3, true},
        {"the same cell again", GameToolType::Single, 1, 3, false},
    };
    int placed = 0;
    Pen().OnUseColor.Add([&](Node&) { ++placed; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tools_->SetSelected(tools_->Tool(c.tool), false);
        const StampsAmount before = record_->GetStampsAmount();
        const int usesBefore = tools_->Tool(GameToolType::TripleVerctical).Count();
        const int placedBefore = placed;
        StampAt(c.x, c.y);
        const StampsAmount after = record_->GetStampsAmount();
        const int stamps = (after.amount1x1 - before.amount1x1) + (after.amount1x3 - before.amount1x3) +
                           (after.amount3x1 - before.amount3x1);
        EXPECT_EQ(stamps, c.stamps ? 1 : 0);
        EXPECT_EQ(placed - placedBefore, c.stamps ? (c.tool == GameToolType::Single ? 1 : 3) : 0);
        if (c.tool == GameToolType::TripleVerctical) {
            EXPECT_EQ(usesBefore - tools_->Tool(GameToolType::TripleVerctical).Count(), c.stamps ? 1 : 0);
        }
    }
    EXPECT_EQ(record_->GetStampsAmount().amount1x3, 1);
    EXPECT_EQ(record_->GetStampsAmount().amount1x1, 1);
    EXPECT_TRUE(record_->Progress->Get(0, 0) && record_->Progress->Get(0, 1) && record_->Progress->Get(0, 2));
    EXPECT_FALSE(record_->Progress->Get(0, 3));
    EXPECT_EQ(record_->Progress->FilledCount(), 4);
    // The first diamond wrote the preview and the record's state.
    EXPECT_TRUE(record_->Started);
    EXPECT_EQ(Count("app_game_diamond_first"), 1);
}

TEST_F(GamePlay, DraggingThePenPlacesDiamondsUnderIt) {
    pictures_["small"] = Picture(kSmall);
    ASSERT_TRUE(Open("small"));
    Settle();
    // The wheel turned forward brings the board closer and never places a diamond; turned back
    // it goes back to the zone's view.
    const float zoom = scene_.CameraRig->CurrentZoomLevel();
    world_.Input().Push(ScrollInput{PenScreen(), {0, -48}, 1});
    world_.Frames(3);
    EXPECT_LT(scene_.CameraRig->CurrentZoomLevel(), zoom);
    world_.Input().Push(ScrollInput{PenScreen(), {0, 48}, -1});
    world_.Frames(3);
    EXPECT_FLOAT_EQ(scene_.CameraRig->CurrentZoomLevel(), zoom);
    EXPECT_EQ(record_->Progress->FilledCount(), 0);
    // One drag reaches the cell, placing on every fitting cell on its way.
    DragPenTo(0, 3);
    world_.RunFor(1);
    EXPECT_TRUE(record_->Progress->Get(0, 3));
    EXPECT_GE(record_->Progress->FilledCount(), 1);
    EXPECT_EQ(Grid().GetIndexNode(Pen().Object().GetTransform().Position()), std::make_pair(0, 3));
    // A drag released outside the zone sends the pen back to its border.
    const Vec2 outside = CellScreen(12, 1);
    const Vec2 from = PenScreen();
    world_.PointerDown(from);
    for (int i = 1; i <= 10; ++i) world_.PointerMove(glm::mix(from, outside, float(i) / 10));
    world_.PointerUp(outside);
    world_.RunFor(0.5);
    const Vec3 p = Pen().Object().GetTransform().Position();
    const SurfaceRect r = Area().Pages[0].RectArea;
    EXPECT_NEAR(p.x, r.X, 1e-3); // the right edge as seen: columns run towards -x
    EXPECT_GE(p.z, r.Y);
    EXPECT_LE(p.z, r.Y + r.Height);
}

TEST_F(GamePlay, FinishingThePictureEndsNumbersAndZoneThenReturnsTheCamera) {
    pictures_["small"] = Picture(kSmall);
    // Panels over the board, as the game window has: the zone is seen off the overview's middle.
    scene_.CameraRig->FreeBand = [] { return Vec2(0.2f, 0.9f); };
    ASSERT_TRUE(Open("small"));
    Settle();
    for (int number = 1; number <= 3; ++number) {
        ASSERT_EQ(scene_.ColorBar->SelectIndex, number);
        const int x0 = (number - 1) * 2;
        for (int x = x0; x < x0 + 2; ++x)
            for (int y = 0; y < 4; ++y) StampAt(x, y);
    }
    EXPECT_TRUE(record_->Finished);
    const auto names = Names();
    auto at = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    EXPECT_EQ(Count("app_game_number_ended"), 3);
    EXPECT_EQ(Count("app_game_part_ended"), 1);
    EXPECT_LT(at("app_game_number_ended"), at("app_game_part_ended"));
    EXPECT_FALSE(uiActive_);
    EXPECT_TRUE(gratz_.empty());
    EXPECT_EQ(finished_, 0);
    Settle(1.5);
    EXPECT_EQ(finished_, 1);
    // Back where the overview is seen from, at its zoom.
    CameraManager& rig = *scene_.CameraRig;
    const Vec3 rigAt = rig.Object().GetTransform().Position(), overview = rig.OverviewPosition();
    EXPECT_NEAR(rigAt.x, overview.x, 1e-4);
    EXPECT_NEAR(rigAt.z, overview.z, 1e-4);
    EXPECT_FLOAT_EQ(rig.CurrentZoomLevel(), rig.defaultZoom);
}

TEST_F(GamePlay, AFinishedPictureOpensFinished) {
    pictures_["small"] = Picture(kSmall);
    auto record = std::make_shared<ImageProgressData>("small");
    record->Finished = true;
    ads_.LastDelay = -1;
    ASSERT_TRUE(Open("small", record));
    EXPECT_EQ(loaded_, true);
    EXPECT_EQ(finished_, 1);
    EXPECT_TRUE(record->Progress->AllFilled());
    EXPECT_EQ(ads_.LastDelay, -1);
}

TEST_F(GamePlay, AMissingOrEmptyImageLeavesNoBoard) {
    bool failed = false;
    Game().loadFailedCallback = [&] { failed = true; };
    EXPECT_FALSE(Open("nowhere"));
    EXPECT_TRUE(failed);
    EXPECT_FALSE(Game().Loaded());
    EXPECT_EQ(Grid().EnabledCount(), 0u);
    failed = false;
    pictures_["empty"] = Texture::Create(0, 0, {});
    EXPECT_FALSE(Open("empty"));
    EXPECT_TRUE(failed);
}

TEST_F(GamePlay, ZonesOfAPictureAreOpenedFromTheOverviewAndCompleteWithACongratulation) {
    // 20 × 20 splits into two zones of 10 columns.
    pictures_["two"] = Stripes(20, 20, 4);
    ASSERT_TRUE(Open("two"));
    Settle();
    ASSERT_EQ(Area().Pages.size(), 2u);
    EXPECT_TRUE(scene_.Groups->SelectionModeOn);
    EXPECT_TRUE(Pen().IsGroupSelectMode);
    EXPECT_TRUE(scene_.Zoom->Active);
    EXPECT_EQ(Grid().EnabledCount(), 0u);
    // Tap the right zone's sheet.
    const SurfaceRect r = Area().Pages[1].RectArea;
    world_.Tap(ScreenOf({r.X + r.Width / 2, 0.12f, r.Y + r.Height / 2}));
    EXPECT_EQ(Area().CurrentPage(), &Area().Pages[1]);
    EXPECT_EQ(Count("app_area_tapped"), 1);
    EXPECT_EQ(std::get<std::string>(Last("app_area_tapped")->Params.at("located")), "12");
    Settle();
    EXPECT_EQ(Count("app_area_opened"), 1);
    EXPECT_NEAR(scene_.CameraRig->CurrentZoomLevel(), 0.7f, 1e-6);
    // The zone and its neighbour have views; only the zone's own cells can be highlighted.
    EXPECT_EQ(Grid().EnabledCount(), 400u);
    // Numbers are filled in the order they are offered; go over the zone until it is done.
    for (int pass = 0; pass < 4 && !Area().Pages[1].IsComplete(); ++pass)
        for (int x = 10; x < 20; ++x)
            for (int y = 0; y < 20; ++y) {
                Node* n = Grid().ExistingNode(x, y);
                if (n && !n->isComplete && n->IsSelected) StampAt(x, y);
            }
    ASSERT_TRUE(Area().Pages[1].IsComplete());
    ASSERT_EQ(gratz_.size(), 1u);
    EXPECT_EQ(gratz_[0], std::make_pair(1, 2));
    Settle();
    EXPECT_TRUE(scene_.Groups->SelectionModeOn);
    EXPECT_EQ(scene_.Groups->current->PageIndex, 0);
    EXPECT_FALSE(scene_.Groups->GetPageByNumber(1)->ColliderEnabled());
    EXPECT_EQ(Count("app_game_zoomout"), 1);
    EXPECT_EQ(std::get<std::string>(Last("app_game_zoomout")->Params.at("placement")), "finish_part");
}

TEST_F(GamePlay, OpeningAZoneFlipsItsFilmAndEveryStampSoundsAndPulsesWhileVibrationIsOn) {
    pictures_["two"] = Stripes(20, 20, 4);
    ASSERT_TRUE(Open("two"));
    Settle();
    audio_.Calls.clear();
    Game().OnClickGroup(1, false);
    Settle();
    EXPECT_EQ(audio_.Calls, (std::vector<std::string>{"Flip"}));
    auto stampSelected = [&] {
        for (int x = 10; x < 20; ++x)
            for (int y = 0; y < 20; ++y)
                if (Node* n = Grid().ExistingNode(x, y); n && !n->isComplete && n->IsSelected) return StampAt(x, y);
    };
    struct Case {
        bool vibration;
        std::vector<std::string> heard;
    };
    for (const Case& c : {Case{true, {"Place", "pulse"}}, Case{false, {"Place"}}}) {
        app_->VibroEnabled.Set(c.vibration);
        audio_.Calls.clear();
        stampSelected();
        EXPECT_EQ(audio_.Calls, c.heard) << "vibration " << c.vibration;
    }
}

TEST_F(GamePlay, ZoneZoomAndTheCameraRig) {
    CameraManager& rig = *scene_.CameraRig;
    rig.CameraOffset = {10, 14};
    rig.Initialize(1.5f);
    EXPECT_EQ(scene_.GameCamera->Object().GetTransform().LocalPosition(), Vec3(0, 15, 21));
    const Transform& shot = scene_.ScreenshotCamera->Object().GetTransform();
    EXPECT_EQ(shot.LocalPosition(), Vec3(0, 15, 21)) << "the photograph frames the overview";
    EXPECT_EQ(shot.LocalRotation(), scene_.GameCamera->Object().GetTransform().LocalRotation());
    // Back to the overview when already there: the callback runs at once and nothing is sent.
    bool arrived = false;
    rig.ZoomToDefault("settings", [&] { arrived = true; });
    EXPECT_TRUE(arrived);
    EXPECT_EQ(rig.zooming(), 0);
    // A flight not allowed to animate ends in the same frame.
    rig.FocusedGroup({3, 0, 4}, 2.0f, false);
    EXPECT_EQ(rig.zooming(), 0);
    EXPECT_FLOAT_EQ(rig.CurrentZoomLevel(), 2.0f);
    EXPECT_EQ(rig.Object().GetTransform().Position(), Vec3(3, 0, 3));
    EXPECT_EQ(shot.LocalPosition(), Vec3(0, 15, 21)) << "a zone's zoom leaves the photograph's framing";
    EXPECT_FALSE(scene_.ScreenshotCamera->Enabled()) << "it draws only when asked to";
    Settle();
    EXPECT_EQ(Count("app_game_zoomout"), 0);

    // The player's own zoom stays between the closest view and the overview.
    rig.Initialize(1.0f);
    for (auto [factor, zoom] : {std::pair{2.0f, 0.5f}, std::pair{10.0f, rig.MinZoom}, std::pair{0.01f, 1.0f}}) {
        rig.ZoomBy(factor);
        EXPECT_FLOAT_EQ(rig.CurrentZoomLevel(), zoom) << factor;
    }

    // A zone exactly 15 cells wide is shown at 0.7, one 16 wide at 1.6.
    for (auto [w, zoom] : {std::pair{15, 0.7f}, std::pair{16, 1.6f}}) {
        PageInfo page;
        page.XArea = {4, 4 + w};
        EXPECT_FLOAT_EQ(Game().ZoneZoom(page), zoom) << w;
    }
}

TEST_F(GamePlay, ToolChangesByThePlayerAreCountedAndReported) {
    pictures_["small"] = Picture(kSmall);
    ASSERT_TRUE(Open("small"));
    GameTool& single = tools_->Tool(GameToolType::Single);
    GameTool& row = tools_->Tool(GameToolType::TripleHorizontal);
    tools_->SetSelected(row, false); // not by the player: not counted
    tools_->SetSelected(single, false);
    EXPECT_EQ(Count("app_change_tool"), 0);
    for (int i = 0; i < 10; ++i) tools_->SetSelected(i % 2 ? single : row, true);
    EXPECT_EQ(store_->GetInt("app_change_tool"), 10);
    EXPECT_EQ(Count("app_change_tool"), 10);
    for (int n : {1, 3, 5, 7, 9, 10}) EXPECT_EQ(Count("app_change_tool_" + std::to_string(n)), 1) << n;
    EXPECT_EQ(Count("app_change_tool_2"), 0);
    EXPECT_EQ(Count("app_change_tool_5_repeat"), 2);
    const Sent* last = Last("app_change_tool");
    EXPECT_EQ(std::get<std::string>(last->Params.at("tool")), "one");
    EXPECT_EQ(std::get<std::string>(last->Params.at("switch_from")), "row");
}

TEST_F(GamePlay, InterstitialDelayForFinishedNumbers) {
    const auto map = DiamandGameManager::ParseDelayOnPicture("15: a , b ;x:c;20");
    EXPECT_EQ(map, (std::map<std::string, std::int32_t>{{"a", 15}, {"b", 15}}));
    EXPECT_EQ(DiamandGameManager::ParseDelayOnPicture("5:a;7:a").at("a"), 7);

    pictures_["p1"] = Picture(kSmall);
    pictures_["p2"] = Picture(kSmall);
    // The first picture after the tutorial remembers its key and uses the second-picture delay.
    Open("p1");
    EXPECT_EQ(store_->GetText("second_picture_key"), "p1");
    EXPECT_EQ(ads_.LastDelay, 60);
    EXPECT_EQ(ads_.LastDelayPlacement, "number_finished");
    Open("p2");
    EXPECT_EQ(ads_.LastDelay, 30);
    Open("p1");
    EXPECT_EQ(ads_.LastDelay, 60);
}

// The tutorial's hand waits out of sight while another window lies over the game (a touch on
// that window is not the player's answer to the hand), comes back after, and goes for good at the
// first touch of the game.
TEST_F(GameFixture, TheTutorialHandHidesUnderACoveringWindowAndLeavesAtTheFirstTouch) {
    app_->TutorShown.Set(false);
    pg::GameObject& object = world_.CreateUiObject("hand", canvasObject_);
    auto& hand = object.AddComponent<pg::TutorHand>();
    hand.canvasGroup = &object.AddComponent<pg::ui::CanvasGroup>();
    hand.appData = app_.get();
    bool covered = false;
    hand.covered = [&covered] { return covered; };

    hand.Show();
    world_.RunFor(0.5);
    EXPECT_TRUE(hand.Visible());
    EXPECT_FLOAT_EQ(hand.canvasGroup->Alpha, 1);

    covered = true;
    world_.Frame();
    EXPECT_FALSE(hand.Visible());
    EXPECT_FLOAT_EQ(hand.canvasGroup->Alpha, 0) << "gone at once, not fading over the window";
    world_.PointerDown({270, 480});
    world_.PointerUp({270, 480});
    EXPECT_TRUE(hand.Shown());
    EXPECT_FALSE(app_->TutorShown.Value());

    covered = false;
    world_.RunFor(0.5);
    EXPECT_TRUE(hand.Visible());
    EXPECT_FLOAT_EQ(hand.canvasGroup->Alpha, 1);

    world_.PointerDown({270, 480});
    world_.PointerUp({270, 480});
    EXPECT_FALSE(hand.Shown());
    EXPECT_FALSE(object.ActiveSelf());
    EXPECT_TRUE(app_->TutorShown.Value());
}

TEST_F(GamePlay, ALandscapeScreenPhotographsTheBoardAsAPortraitScreenDoes) {
    pictures_["small"] = Picture(kSmall);
    ASSERT_TRUE(Open("small"));
    Settle();
    const float portrait = scene_.ScreenshotCamera->FieldOfView;
    world_.SetScreenSize({1280, 720});
    world_.Frame();
    // The game camera sees a shorter stretch of the board; the photograph's view stays the same,
    // so the win window's square holds the whole picture in either orientation.
    EXPECT_LT(scene_.GameCamera->FieldOfView, portrait * 0.6f);
    EXPECT_NEAR(scene_.ScreenshotCamera->FieldOfView, portrait, 1e-3);
}
