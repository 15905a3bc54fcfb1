/*
 * Checks how pointer, touch, wheel and gesture input finds its receiver. A press goes to the
 * topmost interface element, or up to an ancestor that wants the event, and where no element is
 * hit, to colliders seen by the camera. Most tests build a Screen, place panels on it and attach
 * Recorders, which share the Screen's log; a test then sends input and compares the log. Input
 * pushed by hand is followed by a Frame before anything is checked, while helpers such as Tap are
 * checked straight after the call. The last test reads the device state instead.
 */
#include "engine/render/Camera.h"
#include "engine/render/Physics.h"
#include "engine/scene/TestWorld.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pg;

namespace {

// Notes every pointer event it gets as "name:event".
class Recorder : public Component, public PointerHandler {
public:
    // Keeps a reference to the log, so recorders on different objects write into one list and
    // their relative order can be compared.
    Recorder(std::vector<std::string>& log, std::string name, std::uint32_t events)
        : log_(log), name_(std::move(name)), events_(events) {}
    // The mask decides which events this object takes. One left out is offered to its ancestors,
    // which several tests below depend on.
    std::uint32_t Events() const override { return events_; }
    void OnPointerDown(PointerEventData&) override { Note("down"); }
    void OnPointerUp(PointerEventData&) override { Note("up"); }
    void OnPointerClick(PointerEventData&) override { Note("click"); }
    void OnBeginDrag(PointerEventData&) override { Note("begin"); }
    void OnDrag(PointerEventData&) override { Note("drag"); }
    void OnEndDrag(PointerEventData&) override { Note("end"); }
    void OnLongPress(PointerEventData&) override { Note("long"); }
    // Keeps a copy of the whole event besides the log entry, so that a test can look at its
    // details after the call has ended.
    void OnScroll(PointerEventData& e) override { Note("scroll"), Last = e; }
    void OnZoom(PointerEventData& e) override { Note("zoom"), Last = e; }
    PointerEventData Last;

private:
    void Note(const char* what) { log_.push_back(name_ + ":" + what); }
    std::vector<std::string>& log_;
    std::string name_;
    std::uint32_t events_;
};

constexpr std::uint32_t Everything = 0x7f;

// A 1000 × 1000 pixel screen with one canvas at one pixel per unit.
struct Screen {
    TestWorld world;
    GameObject* canvas;
    std::vector<std::string> log;

    Screen() {
        world.SetScreenSize({1000, 1000});
        canvas = &world.CreateUiObject("canvas");
        auto& c = canvas->AddComponent<ui::Canvas>();
        // One unit per pixel lets the tests use the same numbers for layout and for pointer
        // positions.
        c.Scaling = ui::ScaleMode::ConstantPixelSize;
    }
    // A panel with an image at (x, y) .. (x + w, y + h) in pixels.
    GameObject& Panel(const char* name, Vec2 min, Vec2 size, GameObject* parent = nullptr) {
        GameObject& o = world.CreateUiObject(name, parent ? parent : canvas);
        RectTransform& rt = *o.Rect();
        // With both anchors and the pivot at the same corner, the anchored position is the
        // distance from the parent's minimum corner and the size delta is the plain size.
        rt.SetAnchors({0, 0}, {0, 0});
        rt.SetPivot({0, 0});
        if (parent) {
            // Callers give screen positions even for nested panels. A label at (120, 120) inside a
            // parent at (100, 100) is therefore placed at (20, 20).
            Rect pr = parent->Rect()->WorldRect();
            min -= pr.Min;
        }
        rt.SetAnchoredPosition(min);
        rt.SetSizeDelta(size);
        o.AddComponent<ui::Image>();
        return o;
    }
    // Uses the object's name as the prefix in the log, so panels in one test need different names.
    Recorder& Listen(GameObject& o, std::uint32_t events = Everything) {
        return o.AddComponent<Recorder>(log, o.Name(), events);
    }
};

using Log = std::vector<std::string>;

} // namespace

TEST(InputPointer, TheTopmostElementGetsThePressAndAncestorsHandleWhatItDoesNot) {
    Screen s;
    GameObject& back = s.Panel("back", {0, 0}, {500, 500});
    GameObject& front = s.Panel("front", {100, 100}, {200, 200});
    GameObject& label = s.Panel("label", {120, 120}, {50, 50}, &front); // no handler of its own
    s.Listen(back);
    s.Listen(front, PointerClickEvent);
    s.world.Tap({130, 130}); // over label, inside front, inside back
    // The press is not passed to back, although front takes clicks only: back lies behind front
    // but is not its ancestor.
    EXPECT_EQ(s.log, (Log{"front:click"}));
    s.log.clear();
    // Sibling order decides who is on top.
    front.SetAsFirstSibling();
    // front and its label now lie beneath back, which takes all the events of the tap.
    s.world.Tap({130, 130});
    EXPECT_EQ(s.log, (Log{"back:down", "back:up", "back:click"}));
    s.log.clear();
    // Elements that are not raycast targets let the pointer through.
    back.GetComponent<ui::Image>()->RaycastTarget = false;
    s.world.Tap({130, 130});
    EXPECT_EQ(s.log, (Log{"front:click"}));
    (void)label;
}

TEST(InputPointer, CanvasGroupsBlockOrPassThePointer) {
    struct Case {
        const char* name;
        bool interactable, blocks;
        Log expect;
    };
    const Case cases[] = {
        {"normal", true, true, {"top:click"}},
        {"not interactable: hit but refused", false, true, {}},
        {"not blocking: passes to what is behind", true, false, {"below:click"}},
    };
    for (const Case& c : cases) {
        // A new screen for each case, so neither the log nor the group's settings carry over.
        Screen s;
        GameObject& below = s.Panel("below", {0, 0}, {400, 400});
        GameObject& group = s.world.CreateUiObject("group", s.canvas);
        // The group fills the canvas, so its minimum corner is at the origin and the panel inside
        // it covers the same area as the one behind.
        group.Rect()->Stretch();
        auto& g = group.AddComponent<ui::CanvasGroup>();
        g.Interactable = c.interactable;
        g.BlocksRaycasts = c.blocks;
        GameObject& top = s.Panel("top", {0, 0}, {400, 400}, &group);
        s.Listen(below, PointerClickEvent);
        s.Listen(top, PointerClickEvent);
        s.world.Tap({50, 50});
        EXPECT_EQ(s.log, c.expect) << c.name;
    }
}

TEST(InputPointer, DragSequenceAndClickVersusDragThreshold) {
    Screen s;
    GameObject& area = s.Panel("area", {0, 0}, {1000, 1000});
    Recorder& r = s.Listen(area);
    // Small jitter below the threshold is still a click.
    s.world.Drag({100, 100}, {105, 104}, 2);
    // The move of (5, 4) is about 6.4 pixels long, which stays below the threshold.
    EXPECT_EQ(s.log, (Log{"area:down", "area:up", "area:click"}));
    s.log.clear();
    // Past the threshold: begin, drags, end, and no click.
    s.world.Drag({100, 100}, {200, 100}, 4);
    // 100 pixels in 4 steps is 25 a step. The first step already passes the threshold and gives
    // both the begin and a drag, hence four drags. The release is reported before the end of the
    // drag.
    EXPECT_EQ(s.log, (Log{"area:down", "area:begin", "area:drag", "area:drag", "area:drag", "area:drag", "area:up", "area:end"}));
    (void)r;
}

TEST(InputPointer, DragDeltasAndPositionsReachTheHandler) {
    Screen s;
    GameObject& area = s.Panel("area", {0, 0}, {1000, 1000});
    struct Tracker : Component, PointerHandler {
        std::vector<Vec2> deltas;
        Vec2 press{0, 0};
        std::uint32_t Events() const override { return AllDragEvents; }
        void OnDrag(PointerEventData& e) override {
            deltas.push_back(e.Delta);
            press = e.PressPosition;
        }
    };
    Tracker& t = area.AddComponent<Tracker>();
    s.world.Drag({100, 100}, {160, 130}, 3);
    // An ASSERT, because the next check reads the second entry.
    ASSERT_EQ(t.deltas.size(), 3u);
    // (60, 30) over 3 steps gives (20, 10) for each: the delta is the movement since the last
    // step, not since the press.
    EXPECT_EQ(t.deltas[1], Vec2(20, 10));
    // Stays at the point where the press began, however far the drag has gone.
    EXPECT_EQ(t.press, Vec2(100, 100));
}

TEST(InputPointer, LongPressFiresOnceAfterHoldingStill) {
    Screen s;
    GameObject& button = s.Panel("button", {0, 0}, {300, 300});
    s.Listen(button, LongPressEvent | PointerClickEvent);
    s.world.Input().LongPressTime = 0.5;
    s.world.PointerDown({10, 10});
    // 0.4 is short of the 0.5 set above. The next 0.2 brings the hold to 0.6, and the further
    // second must not fire it again.
    s.world.RunFor(0.4);
    EXPECT_TRUE(s.log.empty());
    s.world.RunFor(0.2);
    EXPECT_EQ(s.log, (Log{"button:long"}));
    s.world.RunFor(1.0);
    s.world.PointerUp({10, 10});
    // The click still arrives; handlers can tell it followed a long press.
    EXPECT_EQ(s.log, (Log{"button:long", "button:click"}));
}

TEST(InputPointer, AHandlerMayAskForItsOwnLongPressTime) {
    Screen s;
    GameObject& o = s.Panel("cell", {0, 0}, {300, 300});
    struct Slow : Component, PointerHandler {
        int fired = 0;
        std::uint32_t Events() const override { return LongPressEvent; }
        // Takes the place of the input system's general time for this handler.
        double LongPressSeconds() const override { return 1.2; }
        void OnLongPress(PointerEventData&) override { ++fired; }
    };
    Slow& slow = o.AddComponent<Slow>();
    s.world.PointerDown({10, 10});
    // The hold is 1.0 here, short of 1.2, and reaches 1.3 with the next run.
    s.world.RunFor(1.0);
    EXPECT_EQ(slow.fired, 0);
    s.world.RunFor(0.3);
    EXPECT_EQ(slow.fired, 1);
    // Moving away before the time is up cancels it, drag handler or not.
    s.world.PointerUp({10, 10});
    s.world.PointerDown({10, 10});
    s.world.PointerMove({200, 10});
    // Well beyond 1.2, so an unchanged count means that the move cancelled the long press and did
    // not merely delay it.
    s.world.RunFor(2.0);
    EXPECT_EQ(slow.fired, 1);
}

TEST(InputPointer, OnlyOnePointerAtATimeAndReleaseElsewhereIsNoClick) {
    Screen s;
    GameObject& a = s.Panel("a", {0, 0}, {100, 100});
    GameObject& b = s.Panel("b", {500, 500}, {100, 100});
    s.Listen(a, PointerDownEvent | PointerUpEvent | PointerClickEvent);
    s.Listen(b, PointerDownEvent | PointerUpEvent | PointerClickEvent);
    // The last number tells the pointers apart. All four inputs wait in the queue and are handled
    // in order by the single Frame below.
    s.world.Input().Push(PointerInput{PointerAction::Down, {10, 10}, 0});
    s.world.Input().Push(PointerInput{PointerAction::Down, {510, 510}, 1}); // second finger: ignored
    s.world.Input().Push(PointerInput{PointerAction::Up, {510, 510}, 1});
    s.world.Input().Push(PointerInput{PointerAction::Up, {550, 550}, 0}); // released over b
    s.world.Frame();
    // The release goes to a, which had the press, although it happens over b. Neither gets a
    // click, since press and release were on different elements.
    EXPECT_EQ(s.log, (Log{"a:down", "a:up"}));
}

TEST(InputPointer, LockedInterfaceIgnoresPointersAndEndsAPressInProgress) {
    Screen s;
    GameObject& area = s.Panel("area", {0, 0}, {1000, 1000});
    s.Listen(area);
    s.world.PointerDown({10, 10});
    s.world.PointerMove({100, 10});
    s.world.LockUI();
    // Locking finishes the press as a release would, with up and end, so a handler is not left in
    // the middle of a drag. There is no click.
    EXPECT_EQ(s.log, (Log{"area:down", "area:begin", "area:drag", "area:up", "area:end"}));
    s.log.clear();
    s.world.Tap({10, 10});
    EXPECT_TRUE(s.log.empty());
    s.world.UnlockUI();
    // The press cut short by the lock leaves nothing behind: the next tap gives the usual three
    // events.
    s.world.Tap({10, 10});
    EXPECT_EQ(s.log, (Log{"area:down", "area:up", "area:click"}));
}

TEST(InputPointer, MissingTheInterfaceGoesToCollidersThroughTheMainCamera) {
    Screen s;
    s.Panel("corner", {0, 0}, {100, 100});
    GameObject& cam = s.world.CreateObject("camera");
    // Placed 10 above the origin and turned to look down at it, so the middle of the screen, (500,
    // 500), falls on the sheet.
    cam.GetTransform().SetPosition({0, 10, 0});
    cam.GetTransform().SetLocalEulerAngles({-90, 0, 0});
    cam.AddComponent<Camera>();
    GameObject& sheet = s.world.CreateObject("sheet");
    sheet.GetTransform().SetLocalScale({2, 0.1f, 2});
    sheet.AddComponent<BoxCollider>();
    Recorder& r = s.Listen(sheet, PointerDownEvent | PointerClickEvent);
    struct Capture : Component, PointerHandler {
        PointerEventData down;
        std::uint32_t Events() const override { return PointerDownEvent; }
        void OnPointerDown(PointerEventData& e) override { down = e; }
    };
    Capture& cap = sheet.AddComponent<Capture>();
    s.world.Tap({500, 500});
    EXPECT_EQ(s.log, (Log{"sheet:down", "sheet:click"}));
    (void)r;
    (void)cap;
    s.log.clear();
    // The interface in front wins even where a collider is behind it.
    s.world.Tap({50, 50});
    EXPECT_TRUE(s.log.empty());
    // Destroying the pressed object mid-press is safe.
    s.world.PointerDown({500, 500});
    sheet.Destroy();
    // The object is destroyed and a frame passes before the release, which then has no receiver:
    // the log keeps only the down.
    s.world.Frame();
    s.world.PointerUp({500, 500});
    EXPECT_EQ(s.log, (Log{"sheet:down"}));
}

TEST(InputPointer, BackKeyIsReportedForOneFrameAndRaisesTheEvent) {
    Screen s;
    int backs = 0;
    // Declared after the counter, so it disconnects before the counter goes out of scope.
    ScopedConnection c = s.world.Input().OnBack.Add([&] { ++backs; });
    s.world.PressBack();
    EXPECT_TRUE(s.world.Input().BackPressed());
    // One more frame clears the flag, and the count below shows that it did not raise the event a
    // second time.
    s.world.Frame();
    EXPECT_FALSE(s.world.Input().BackPressed());
    EXPECT_EQ(backs, 1);
}

TEST(InputPointer, ButtonClickRespectsInteractable) {
    Screen s;
    GameObject& o = s.Panel("button", {0, 0}, {100, 100});
    auto& button = o.AddComponent<ui::Button>();
    int clicks = 0;
    ScopedConnection c = button.OnClick.Add([&] { ++clicks; });
    s.world.Tap({50, 50});
    button.Interactable = false;
    s.world.Tap({50, 50});
    // Only the first tap counts; the second hits the same button while it is not interactable.
    EXPECT_EQ(clicks, 1);
}

TEST(InputGestures, ScrollAndZoomGoToTheHandlerUnderThePointerElseToTheInputEvents) {
    Screen s;
    GameObject& list = s.Panel("list", {0, 0}, {500, 500});
    GameObject& item = s.Panel("item", {100, 100}, {100, 100}, &list);
    // The list takes gestures and the item in it takes clicks, so at (150, 150) the item is hit
    // but the list handles the scroll and the zoom.
    Recorder& lr = s.Listen(list, ScrollEvent | ZoomEvent);
    s.Listen(item, PointerClickEvent); // wants no gestures: its ancestor gets them
    std::vector<ScrollInput> scrolls;
    std::vector<ZoomInput> zooms;
    ScopedConnection a = s.world.Input().OnScroll.Add([&](const ScrollInput& e) { scrolls.push_back(e); });
    ScopedConnection b = s.world.Input().OnZoom.Add([&](const ZoomInput& e) { zooms.push_back(e); });

    s.world.Input().Push(ScrollInput{{150, 150}, {0, -48}});
    s.world.Input().Push(ZoomInput{{150, 150}, 1.25f});
    s.world.Frame();
    EXPECT_EQ(s.log, (Log{"list:scroll", "list:zoom"}));
    EXPECT_EQ(lr.Last.ZoomFactor, 1.25f);
    // Names the element under the pointer, not the ancestor that handled the gesture.
    EXPECT_EQ(lr.Last.PressHit, &item);
    // A gesture that a handler took is not raised as an input event as well.
    EXPECT_TRUE(scrolls.empty() && zooms.empty());

    // Nothing under the pointer wants them: the board's camera, say, takes them from the events.
    s.world.Input().Push(ScrollInput{{800, 800}, {0, -48}});
    s.world.Input().Push(ZoomInput{{800, 800}, 0.8f});
    s.world.Frame();
    ASSERT_EQ(scrolls.size(), 1u);
    EXPECT_EQ(scrolls[0].Delta, Vec2(0, -48));
    ASSERT_EQ(zooms.size(), 1u);
    EXPECT_EQ(zooms[0].Position, Vec2(800, 800));

    // They leave a press in progress alone, and a locked interface gets none.
    s.log.clear();
    s.world.PointerDown({150, 150});
    s.world.Input().Push(ScrollInput{{150, 150}, {0, 10}});
    s.world.Frame();
    s.world.PointerUp({150, 150});
    // The scroll arrives between press and release, yet the item still gets its click.
    EXPECT_EQ(s.log, (Log{"list:scroll", "item:click"}));
    s.log.clear();
    s.world.LockUI();
    s.world.Input().Push(ScrollInput{{150, 150}, {0, 10}});
    s.world.Frame();
    EXPECT_TRUE(s.log.empty());
}

TEST(InputDevices, FingersMouseAndWheelAreReadPerFrame) {
    TestWorld world;
    InputSystem& input = world.Input();
    using P = PointerAction;
    using Phases = std::vector<std::pair<std::int64_t, TouchPhase>>;
    // Pairs each finger's id with its phase, in the order of the list, so one comparison covers
    // order, ids and phases.
    auto phases = [&] {
        Phases out;
        for (const Touch& t : input.Touches()) out.emplace_back(t.FingerId, t.Phase);
        return out;
    };
    constexpr TouchPhase B = TouchPhase::Began, M = TouchPhase::Moved, S = TouchPhase::Stationary, E = TouchPhase::Ended;

    input.Push(TouchInput{P::Down, {10, 10}, 7});
    world.Frame();
    EXPECT_EQ(phases(), (Phases{{7, B}}));
    // Two samples in one frame add up; a finger that went down in the frame stays Began.
    input.Push(TouchInput{P::Move, {14, 10}, 7});
    input.Push(TouchInput{P::Move, {20, 13}, 7});
    input.Push(TouchInput{P::Down, {300, 300}, 9});
    input.Push(TouchInput{P::Move, {301, 300}, 9});
    world.Frame();
    EXPECT_EQ(phases(), (Phases{{7, M}, {9, B}})) << "in the order they went down";
    // The sum of both samples: (4, 0) + (6, 3) = (10, 3). The position is that of the last one.
    EXPECT_EQ(input.Touches()[0].DeltaPosition, Vec2(10, 3));
    EXPECT_EQ(input.Touches()[0].Position, Vec2(20, 13));
    input.Push(TouchInput{P::Up, {20, 13}, 7});
    world.Frame();
    // The lifted finger is still listed for this one frame, as Ended. Finger 9 had no sample, so
    // it is Stationary and its delta is back to zero.
    EXPECT_EQ(phases(), (Phases{{7, E}, {9, S}}));
    EXPECT_EQ(input.Touches()[1].DeltaPosition, Vec2(0, 0));
    world.Frame();
    EXPECT_EQ(phases(), (Phases{{9, S}})) << "a lifted finger is gone the frame after";

    // The mouse is pointer 0: pressed for one frame, held until released; the wheel per frame.
    world.PointerDown({100, 200});
    EXPECT_TRUE(input.MouseButtonDown());
    EXPECT_TRUE(input.MouseButton());
    world.LockUI(); // the devices are read all the same
    world.PointerMove({120, 210});
    // A frame has passed since the press, so it is no longer new, though the button is still held.
    EXPECT_FALSE(input.MouseButtonDown());
    EXPECT_TRUE(input.MouseButton());
    EXPECT_EQ(input.MousePosition(), Vec2(120, 210));
    input.Push(PointerInput{P::Up, {130, 210}, 1}); // a finger routed as the pointer is no mouse
    input.Push(WheelInput{1});
    input.Push(WheelInput{0.5f});
    world.Frame();
    // Still held: the release pushed above carried pointer id 1, not the mouse's 0.
    EXPECT_TRUE(input.MouseButton());
    // Wheel samples in one frame add up, 1 + 0.5. The next frame has none and reads 0.
    EXPECT_EQ(input.MouseWheel(), 1.5f);
    world.PointerUp({140, 220});
    EXPECT_FALSE(input.MouseButton());
    EXPECT_EQ(input.MouseWheel(), 0);
}
