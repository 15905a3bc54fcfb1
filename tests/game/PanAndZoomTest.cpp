// The camera gesture recogniser: what counts as a tap, how a swipe and a pinch move and zoom the
// camera when no listener takes them, and the bounds of an orthographic camera.
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TestWorld.h"
#include "engine/ui/Canvas.h"
#include "game/camera/PanAndZoom.h"

#include <gtest/gtest.h>

using namespace pg;

namespace {

// The 540 x 960 screen and orthographic size 10 show 11.25 x 20 world units, so one pixel is 20 /
// 960, about 0.021 units.
class Gestures : public ::testing::Test {
protected:
    Gestures() {
        world_.SetScreenSize({540, 960});
        GameObject& camObject = world_.CreateObject("camera");
        cam_ = &camObject.AddComponent<Camera>();
        cam_->Mode = Projection::Orthographic;
        cam_->OrthographicSize = 10;
        camObject.GetTransform().SetPosition({0, 0, 10});
        world_.SetMainCamera(cam_);
        GameObject& canvas = world_.CreateUiObject("canvas");
        canvas.AddComponent<ui::Canvas>();
        GameObject& surface = world_.CreateUiObject("gestures", &canvas);
        surface.Rect()->Stretch();
        gestures_ = &surface.AddComponent<PanAndZoom>();
        gestures_->onTap.Add([this](Vec2) { ++taps_; });
        world_.Frame();
    }
    // The world point under a screen point, on the plane z = 0.
    Vec3 Under(Vec2 screen) const { return cam_->ScreenToWorldPoint({screen.x, screen.y, cam_->WorldToScreenPoint({0, 0, 0}).z}); }

    TestWorld world_;
    Camera* cam_ = nullptr;
    PanAndZoom* gestures_ = nullptr;
    int taps_ = 0;
};

} // namespace

TEST_F(Gestures, ATapIsAShortReleaseNearThePress) {
    struct Case {
        const char* what;
        Vec2 release; // from the press at (200, 300)
        double held;
        bool tap;
    };
    // The distance cases bracket the limit between 39 and 41 pixels, one along each axis; the time
    // limit lies above 0.1 and at or below 0.5 seconds.
    const Case cases[] = {
        {"released in place", {0, 0}, 0.1, true},
        {"moved 39 pixels", {39, 0}, 0.1, true},
        {"moved 41 pixels", {0, 41}, 0.1, false},
        {"held half a second", {0, 0}, 0.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one world and one listener, so the count starts afresh for each.
        taps_ = 0;
        const Vec2 at{200, 300};
        world_.PointerDown(at);
        world_.RunFor(c.held);
        world_.PointerUp(at + c.release);
        EXPECT_EQ(taps_, c.tap ? 1 : 0);
    }
}

TEST_F(Gestures, ASwipeDragsTheViewUnlessAListenerOrCancelTakesIt) {
    const Vec2 from{270, 480}, to{370, 420};
    const Vec3 grabbed = Under(from);
    // The finger travels 100 pixels across and 60 along the height, so the camera has to shift by
    // about 2.08 and 1.25 units to keep the grabbed point under it.
    world_.Drag(from, to, 5);
    EXPECT_NEAR(glm::length(Under(to) - grabbed), 0, 1e-3) << "the point under the finger follows it";

    const Vec3 before = cam_->Object().GetTransform().Position();
    world_.PointerDown(from);
    // Cancelling between the press and the moves affects this gesture alone, since the release
    // ends it.
    gestures_->CancelCamera();
    for (int i = 1; i <= 5; ++i) world_.PointerMove(glm::mix(from, to, float(i) / 5));
    world_.PointerUp(to);
    EXPECT_EQ(cam_->Object().GetTransform().Position(), before);
    EXPECT_TRUE(gestures_->CameraControlEnabled()) << "the release gives control back";

    Vec2 swiped{0, 0};
    // With a listener attached the camera stays put. The listener gets steps, not totals, so their
    // sum must equal to - from = (100, -60).
    auto link = gestures_->onSwipe.Add([&](Vec2 d) { swiped += d; });
    world_.Drag(from, to, 5);
    EXPECT_EQ(cam_->Object().GetTransform().Position(), before);
    EXPECT_NEAR(swiped.x, 100, 1e-3);
    EXPECT_NEAR(swiped.y, -60, 1e-3);
}

TEST_F(Gestures, APinchZoomsAboutItsCentreWithinTheLimits) {
    std::vector<float> directions;
    // Unlike a swipe listener, this one does not keep the camera still: the size still changes
    // below.
    gestures_->onPinch.Add([&](Vec2, float, float, float d) { directions.push_back(d); });
    const Vec2 centre{400, 700};
    const Vec3 pinned = Under(centre);
    // The size is divided by the factor, 10 / 2 = 5. The centre is off the middle of the screen
    // (270, 480), so the camera must also move to hold the pinned point.
    world_.Input().Push(ZoomInput{centre, 2});
    world_.Frame();
    EXPECT_NEAR(cam_->OrthographicSize, 5, 1e-4);
    EXPECT_NEAR(glm::length(Under(centre) - pinned), 0, 1e-3) << "the point under the fingers stays";
    world_.Input().Push(ZoomInput{centre, 0.5f});
    world_.Frame();
    ASSERT_EQ(directions.size(), 2u);
    EXPECT_GT(directions[0], 0);
    EXPECT_LT(directions[1], 0);

    // Bounds keep the view inside them: never larger, never past an edge.
    gestures_->useBounds = true;
    // The area is 40 x 60. Height allows a size of 30 and width 20 / 0.5625, about 35.6, so the
    // smaller, 30, is the limit.
    gestures_->boundMinX = -20, gestures_->boundMaxX = 20, gestures_->boundMinY = -30, gestures_->boundMaxY = 30;
    // Unbounded, this would enlarge the view a hundredfold.
    world_.Input().Push(ZoomInput{centre, 0.01f});
    world_.Frame();
    const float halfH = cam_->OrthographicSize, halfW = halfH * cam_->Aspect();
    EXPECT_NEAR(halfH, 30, 1e-3) << "as tall as the bounds (the narrower way on a portrait screen)";
    // At size 30 the half width is 16.875, which leaves x about 3.1 units of play either way and y
    // none.
    const Vec3 p = cam_->Object().GetTransform().Position();
    EXPECT_LE(std::abs(p.x) + halfW, 20 + 1e-3);
    EXPECT_LE(std::abs(p.y) + halfH, 30 + 1e-3);

    // A perspective camera narrows its field of view instead, never below 0.1 degrees.
    cam_->Mode = Projection::Perspective;
    cam_->FieldOfView = 60;
    // The angle is divided like the size: 60 / 3 = 20. The next factor would give 0.00002, so the
    // lower limit takes over.
    world_.Input().Push(ZoomInput{centre, 3});
    world_.Frame();
    EXPECT_NEAR(cam_->FieldOfView, 20, 1e-4);
    world_.Input().Push(ZoomInput{centre, 1e6f});
    world_.Frame();
    EXPECT_NEAR(cam_->FieldOfView, 0.1f, 1e-6);
}
