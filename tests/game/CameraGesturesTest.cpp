// The two camera gesture components that read the devices each frame: the handler that pans and
// zooms a camera over the board within its bounds (mouse, or two fingers on a touch screen), and
// the one that drags, pinches and turns a camera about the fingers' points on the board.
#include "engine/ExpectMath.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TestWorld.h"
#include "engine/ui/Canvas.h"
#include "game/camera/CameraHandler.h"
#include "game/camera/ScrollAndPinch.h"
#include "game/overview/UITouchPanel.h"

#include <gtest/gtest.h>

using namespace pg;

namespace {

using P = PointerAction;
using pg::testing::ExpectNear;

// A camera looking straight down at the board (+z up the screen), in a 540 × 960 screen.
struct Board {
    TestWorld world;
    Camera* cam = nullptr;

    explicit Board(Vec3 at) {
        world.SetScreenSize({540, 960});
        GameObject& o = world.CreateObject("camera");
        o.GetTransform().SetPosition(at);
        o.GetTransform().LookAt({at.x, 0, at.z}, {0, 0, 1});
        cam = &o.AddComponent<Camera>();
        world.SetMainCamera(cam);
    }
    Vec3 Position() const { return cam->Object().GetTransform().Position(); }
    // One frame with these finger samples.
    void Fingers(std::initializer_list<TouchInput> samples) {
        for (const TouchInput& s : samples) world.Input().Push(s);
        world.Frame();
    }
    // The board point (y = 0) under a screen point.
    Vec3 Under(Vec2 screen) const {
        const Ray r = cam->ScreenPointToRay(screen);
        return r.At(-r.Origin.y / r.Direction.y);
    }
};

struct HandlerBoard : Board {
    CameraHandler* handler = nullptr;
    UITouchPanel* panel = nullptr;
    static constexpr Vec3 Start{0, 50, -45};

    HandlerBoard() : Board(Start) {
        handler = &cam->Object().AddComponent<CameraHandler>();
        GameObject& canvas = world.CreateUiObject("canvas");
        canvas.AddComponent<ui::Canvas>();
        GameObject& touch = world.CreateUiObject("touch_panel", &canvas);
        touch.Rect()->Stretch();
        panel = &touch.AddComponent<UITouchPanel>();
        handler->touchPanel = panel;
        world.Frame();
    }
};

} // namespace

TEST(CameraHandler, TheMouseDragsAndTheWheelZoomsWithinTheBounds) {
    struct Case {
        const char* what;
        Vec2 from, to; // a drag, when they differ
        float wheel;
        Vec3 expected;
    };
    const Case cases[] = {
        // A tenth of the screen each way: 2 world units; the board follows the pointer (+x is
        // on the screen's left).
        {"a drag right and up", {270, 480}, {324, 576}, 0, {2, 50, -47}},
        {"a long drag right and up stops at the bounds", {0, 0}, {540, 960}, 0, {7, 50, -60}},
        {"a long drag left and down stops at the bounds", {540, 960}, {0, 0}, 0, {-7, 50, -30}},
        {"the wheel turned away lowers the camera", {}, {}, 4, {0, 48, -45}},
        {"never below the nearest", {}, {}, 100, {0, 37, -45}},
        {"turned back, never above the farthest", {}, {}, -1000, {0, 100, -45}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HandlerBoard b;
        if (c.from != c.to) b.world.Drag(c.from, c.to, 6);
        if (c.wheel != 0) {
            b.world.Input().Push(WheelInput{c.wheel});
            b.world.Frame();
        }
        ExpectNear(b.Position(), c.expected);
    }
}

TEST(CameraHandler, OnATouchScreenTwoFingersPanOrZoomAndKeepTheTouchPanelOff) {
    HandlerBoard b;
    b.world.Input().TouchSupported = true;
    // The mouse is not read on a touch screen, and one finger is the touch panel's.
    b.world.Drag({100, 100}, {400, 700}, 4);
    b.Fingers({{P::Down, {100, 100}, 3}});
    b.Fingers({{P::Move, {300, 500}, 3}});
    ExpectNear(b.Position(), HandlerBoard::Start);
    EXPECT_TRUE(b.panel->Enabled());
    b.Fingers({{P::Up, {300, 500}, 3}});
    b.world.Frame();

    // Close together they pan: from where the first finger landed to where the second one is,
    // each frame the first one moves.
    b.Fingers({{P::Down, {200, 400}, 5}, {P::Down, {300, 400}, 6}});
    EXPECT_FALSE(b.panel->Enabled());
    b.Fingers({{P::Move, {205, 400}, 5}, {P::Move, {305, 400}, 6}});
    const float panned = 20 * 105 / 540.0f;
    ExpectNear(b.Position(), HandlerBoard::Start + Vec3(panned, 0, 0));
    b.Fingers({{P::Move, {305, 420}, 6}});
    ExpectNear(b.Position(), HandlerBoard::Start + Vec3(panned, 0, 0)); // only moves of the first finger pan

    // Far apart they zoom: the first frame only notes them, then 0.1 per pixel of spread.
    b.Fingers({{P::Move, {100, 400}, 5}, {P::Move, {500, 400}, 6}});
    EXPECT_NEAR(b.Position().y, 50, 1e-4);
    b.Fingers({{P::Move, {50, 400}, 5}, {P::Move, {550, 400}, 6}});
    EXPECT_NEAR(b.Position().y, 40, 1e-4);
    b.Fingers({{P::Move, {0, 400}, 5}, {P::Move, {540, 400}, 6}});
    EXPECT_NEAR(b.Position().y, 37, 1e-4) << "never nearer than the bounds";
    b.Fingers({{P::Move, {230, 400}, 5}, {P::Move, {310, 400}, 6}});
    b.Fingers({{P::Move, {0, 400}, 5}, {P::Move, {540, 400}, 6}});
    EXPECT_NEAR(b.Position().y, 37, 1e-4) << "coming back from a pan, the first far frame only notes them";

    // The touch panel stays off until no finger is left.
    b.Fingers({{P::Up, {0, 400}, 5}});
    b.world.Frame();
    EXPECT_FALSE(b.panel->Enabled());
    b.Fingers({{P::Up, {540, 400}, 6}});
    b.world.Frame();
    EXPECT_TRUE(b.panel->Enabled());
}

namespace {

struct PinchBoard : Board {
    ScrollAndPinch* gestures = nullptr;
    PinchBoard() : Board({1, 20, 2}) {
        GameObject& board = world.CreateObject("board");
        gestures = &board.AddComponent<ScrollAndPinch>();
        world.Frame();
    }
};

} // namespace

TEST(ScrollAndPinch, OneFingerDragsTheBoardWithIt) {
    PinchBoard b;
    const Vec2 from{270, 480}, to{370, 420};
    const Vec3 held = b.Under(from);
    b.Fingers({{P::Down, from, 1}});
    for (int i = 1; i <= 5; ++i) b.Fingers({{P::Move, glm::mix(from, to, float(i) / 5), 1}});
    ExpectNear(b.Under(to), held);
    EXPECT_NEAR(b.Position().y, 20, 1e-4) << "along the board";
}

TEST(ScrollAndPinch, TwoFingersPinchAndTurnAboutTheFirstFingersPoint) {
    struct Case {
        const char* what;
        Vec2 second, moved; // the second finger's way; the first stays at (200, 600)
        bool rotate;
        float distance; // the camera's distance from the first finger's point, from 20 √(1 + …)
        bool turned;
    };
    const Case cases[] = {
        {"spread to twice as far apart", {300, 600}, {400, 600}, false, 0.5f, false},
        {"closed to half", {400, 600}, {300, 600}, false, 2, false},
        {"a jump more than ten times as far is no pinch", {205, 600}, {300, 600}, false, 1, false},
        {"a quarter turn without Rotate only zooms", {300, 600}, {200, 700}, false, 1, false},
        {"a quarter turn with Rotate turns the board with the fingers", {300, 600}, {200, 700}, true, 1, true},
        {"turning and spreading", {300, 600}, {200, 800}, true, 0.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PinchBoard b;
        b.gestures->Rotate = c.rotate;
        const Vec2 first{200, 600};
        const Vec3 held = b.Under(first), secondHeld = b.Under(c.second);
        const float before = glm::length(b.Position() - held);
        const Quat facing = b.cam->Object().GetTransform().Rotation();
        b.Fingers({{P::Down, first, 1}, {P::Down, c.second, 2}});
        b.Fingers({{P::Move, c.moved, 2}});
        EXPECT_NEAR(glm::length(b.Position() - held), before * c.distance, 1e-3);
        ExpectNear(b.Under(first), held);
        const bool turned = std::abs(glm::dot(b.cam->Object().GetTransform().Rotation(), facing)) < 0.999f;
        EXPECT_EQ(turned, c.turned);
        if (c.turned) ExpectNear(b.Under(c.moved), secondHeld, 2e-3f);
    }
}
