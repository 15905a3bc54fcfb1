/*
 * Checks the order of work within a world frame, how pausing the clock affects tweens, and when
 * the draw list counts as changed. The first test has a component write a word to a shared journal
 * from each phase, then compares one frame's entries with the expected order. The other two step
 * the world by time or by frames and read the resulting state.
 */
#include "engine/scene/ObjectTweens.h"
#include "engine/scene/TestWorld.h"
#include "engine/time/Routines.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace pg;

namespace {

// Written through without a null check, so it must be set before the first frame and outlive the
// world that runs the components.
std::vector<std::string>* journal = nullptr;

// Notes its phases, starts a routine and a tween on its own object.
class Phases : public Component, public PointerHandler {
public:
    float Value = 0;
    std::uint32_t Events() const override { return PointerDownEvent; }
    void OnPointerDown(PointerEventData&) override { journal->push_back("input"); }

protected:
    void Start() override {
        // Both the routine and the tween are bound to this object, which is what lets destroying
        // it end them.
        StartRoutine(Object().Life(), Routine());
        GetWorld().Tweens().To<float>([this] { return Value; }, [this](const float& v) { Value = v; journal->push_back("tween"); },
                                      1.0f, TweenOptions(1.0).Owner(Object().Token()));
    }
    void Update(float) override { journal->push_back("update"); }
    void LateUpdate(float) override { journal->push_back("late"); }

private:
    Task<> Routine() {
        // Has no exit of its own. Waiting comes first, so the entry appears once per frame, from
        // the frame after the start.
        for (;;) {
            co_await NextFrame();
            journal->push_back("routine");
        }
    }
};

} // namespace

TEST(WorldFrame, PhasesRunInputUpdatesRoutinesTweensLateUpdatesInThatOrder) {
    std::vector<std::string> log;
    journal = &log;
    {
        TestWorld world;
        world.SetScreenSize({100, 100});
        GameObject& canvas = world.CreateUiObject("canvas");
        canvas.AddComponent<ui::Canvas>().Scaling = ui::ScaleMode::ConstantPixelSize;
        GameObject& o = world.CreateUiObject("o", &canvas);
        o.Rect()->Stretch();
        // Draws nothing, but gives the pointer a graphic to hit.
        struct Hit : ui::Graphic {
            void Populate(ui::UiWriter&, const Rect&, Vec2) const override {}
        };
        o.AddComponent<Hit>();
        o.AddComponent<Phases>();
        // Lets Start run and the routine reach its wait before the recorded frame. The one-second
        // tween is still running then.
        world.Frames(2);
        log.clear();
        world.Input().Push(PointerInput{PointerAction::Down, {50, 50}});
        world.Frame();
        EXPECT_EQ(log, (std::vector<std::string>{"input", "update", "routine", "tween", "late"}));
        // Destroying the object ends its routine and its tween with it.
        o.Destroy();
        world.Frame();
        // Drops whatever the destroying frame itself wrote.
        log.clear();
        world.Frames(3);
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(world.Tweens().ActiveCount(), 0u);
    }
    journal = nullptr;
}

TEST(WorldFrame, PausedClockStopsGameTimeButNotTheFrames) {
    TestWorld world;
    GameObject& o = world.CreateObject("o");
    TweenLocalPosition(o, {10, 0, 0}, TweenOptions(1.0).Ease(Ease::Linear));
    world.RunFor(0.5);
    // Half of 10 after half a second; 0.2 allows for about one frame's step of 10/60.
    EXPECT_NEAR(o.GetTransform().LocalPosition().x, 5, 0.2);
    world.GetClock().Pause();
    world.Frames(30);
    EXPECT_NEAR(o.GetTransform().LocalPosition().x, 5, 0.2);
    // 30 frames from the half second plus 30 while paused.
    EXPECT_EQ(world.FrameCount(), 60u);
    world.GetClock().Resume();
    // Brings game time to 1.1 seconds, past the tween's end, so the value must be exactly 10.
    world.RunFor(0.6);
    EXPECT_FLOAT_EQ(o.GetTransform().LocalPosition().x, 10);
    // Killing by target stops a property's tweens.
    TweenLocalScale(o, {3, 3, 3}, TweenOptions(1.0));
    // The position tween has finished, leaving the scale tween as the one to kill.
    EXPECT_EQ(world.Tweens().KillTarget(&o.GetTransform()), 1u);
}

TEST(WorldFrame, TheDrawListReportsWhetherItChanged) {
    TestWorld world;
    GameObject& canvas = world.CreateUiObject("canvas");
    canvas.AddComponent<ui::Canvas>().Scaling = ui::ScaleMode::ConstantPixelSize;
    GameObject& box = world.CreateUiObject("box", &canvas);
    box.Rect()->SetSizeDelta({50, 50});
    auto texture = Texture::Solid(2, 2, colors::White);
    box.AddComponent<ui::RawImage>().Texture = texture;
    world.Frame();
    EXPECT_TRUE(world.DrawListChanged()); // the first picture
    world.Frame();
    EXPECT_FALSE(world.DrawListChanged());
    struct Change {
        const char* Name;
        std::function<void()> Make;
    };
    // Changes pile up: the box is already hidden when the screen size changes, so that change must
    // be noticed without it. The pixel change keeps the same texture object and alters its
    // contents. Each change is reported for one frame, then the next is unchanged again.
    for (const Change& c : {Change{"moved", [&] { box.Rect()->SetAnchoredPosition({10, 0}); }},
                            Change{"pixels", [&] { texture->SetPixel(0, 0, colors::Black); }},
                            Change{"tint", [&] { box.GetComponent<ui::RawImage>()->Tint = colors::Black; }},
                            Change{"hidden", [&] { box.SetActive(false); }},
                            Change{"screen", [&] { world.SetScreenSize({600, 1000}); }}}) {
        SCOPED_TRACE(c.Name);
        c.Make();
        world.Frame();
        EXPECT_TRUE(world.DrawListChanged());
        world.Frame();
        EXPECT_FALSE(world.DrawListChanged());
    }
}
