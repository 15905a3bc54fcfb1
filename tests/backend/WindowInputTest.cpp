// SDL events through the window's own path: mouse and touch taps on a small menu with one
// button that opens a sheet, the back key, and the screenshot key.
#include "BackendFixture.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "services/windows/WindowManager.h"
#include "engine/ui/Canvas.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/image/ImageCodec.h"

namespace pg::backendtest {

namespace {
class TestMenuWindow : public MenuWindowBase {
public:
    TestMenuWindow() { Style = ActivateStyle::SetActive; }
};
class TestSheetWindow : public BaseWindow {
public:
    TestSheetWindow() { Style = ActivateStyle::Bottom; }
};

// The menu fills the screen with an "Open" button of 280 × 80 pixels in its middle.
void RegisterTestWindows(WindowManager& manager) {
    // The builder and the click handler inside it keep a reference to the manager, so neither may
    // run after the manager is gone.
    manager.RegisterTemplate(WindowManager::Templates::Menu, [&manager](GameObject& parent) -> BaseWindow& {
        GameObject& root = parent.GetWorld().CreateUiObject("menu", &parent);
        root.Rect()->Stretch();
        root.AddComponent<ui::Image>();
        GameObject& open = parent.GetWorld().CreateUiObject("open", &root);
        // Sizes are in the canvas's 1080 × 1920 reference units. The window is 540 × 960, half of
        // that, so 560 × 160 becomes 280 × 80 pixels, covering x 130 to 410 and y 440 to 520.
        open.Rect()->SetSizeDelta({560, 160});
        auto& image = open.AddComponent<ui::Image>();
        auto& button = open.AddComponent<ui::Button>();
        button.TargetGraphic = &image;
        button.OnClick.Add([&manager] { manager.OpenWindowByType("TestSheetWindow"); });
        return root.AddComponent<TestMenuWindow>();
    });
    manager.RegisterTemplate("TestSheetWindow", [](GameObject& parent) -> BaseWindow& {
        GameObject& root = parent.GetWorld().CreateUiObject("sheet", &parent);
        root.Rect()->Stretch();
        root.AddComponent<ui::Image>();
        return root.AddComponent<TestSheetWindow>();
    });
}
} // namespace

class WindowInput : public Headless {
protected:
    WindowManager* manager = nullptr;

    // The order matters: the base fixture runs before world is used, and the templates are
    // registered before the menu is opened from one of them. The two frames then run the new menu
    // before a test pushes its first event.
    void SetUp() override {
        Headless::SetUp();
        GameObject& canvas = world.CreateUiObject("canvas");
        canvas.AddComponent<ui::Canvas>().ReferenceResolution = {1080, 1920};
        manager = &canvas.AddComponent<WindowManager>();
        manager->WindowParent = &canvas;
        RegisterTestWindows(*manager);
        manager->OpenMenuWindow();
        Frames(2);
    }
    std::string Top() const { return manager->TopWindow() ? manager->TopWindow()->GetName() : "none"; }

    // SDL copies the event into its queue and returns 1 when it was added, so a local event is
    // fine. The tests then call Frames to have it handled. A failed ASSERT here leaves this
    // helper, not the calling test.
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static void Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        Push(e);
    }
    // SDL gives touch positions as fractions of the window from its top left, not as pixels: 0.5,
    // 0.5 is pixel 270, 480. Press and release share one finger id, so they belong to the same
    // touch.
    static void Finger(Uint32 type, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = 7;
        e.tfinger.x = x;
        e.tfinger.y = y;
        Push(e);
    }
    static void KeyDown(SDL_Keycode key) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        Push(e);
    }
};

TEST_F(WindowInput, MouseTapOpensTheSheetAndEscapeClosesIt) {
    // The "Open" button sits in the middle of the 540 × 960 window.
    Mouse(SDL_MOUSEBUTTONDOWN, 270, 480);
    Frames(1);
    Mouse(SDL_MOUSEBUTTONUP, 270, 480);
    Frames(1);
    EXPECT_EQ(Top(), "TestSheetWindow");
    Frames(30);
    KeyDown(SDLK_ESCAPE);
    Frames(30);
    EXPECT_EQ(Top(), "TestMenuWindow");
    EXPECT_FALSE(manager->Template("TestSheetWindow")->Object().ActiveSelf());
}

TEST_F(WindowInput, TouchTapOpensTheSheetAndMissesDoNothing) {
    // Pixel 54, 864 lies outside the button in both directions, so the menu must stay on top.
    Finger(SDL_FINGERDOWN, 0.1f, 0.9f); // beside the button
    Frames(1);
    Finger(SDL_FINGERUP, 0.1f, 0.9f);
    Frames(1);
    EXPECT_EQ(Top(), "TestMenuWindow");
    Finger(SDL_FINGERDOWN, 0.5f, 0.5f);
    Frames(1);
    Finger(SDL_FINGERUP, 0.5f, 0.5f);
    Frames(1);
    EXPECT_EQ(Top(), "TestSheetWindow");
}

TEST_F(WindowInput, KeySSavesAScreenshotInThePrivateFolder) {
    auto folder = TempFolder("screenshot_key");
    // The folder must be set before the key is pushed, since the screenshot is written during the
    // next frame and read back from here.
    paths::SetPrivateFolder(folder);
    KeyDown(SDLK_s);
    Frames(1);
    auto bytes = files::ReadAll(folder / "scr.png");
    ASSERT_TRUE(bytes) << bytes.Message();
    auto image = image::DecodePng(*bytes);
    ASSERT_TRUE(image) << image.Message();
    EXPECT_EQ(image->Width(), 540);
    EXPECT_EQ(image->Height(), 960);
    std::filesystem::remove_all(folder);
}

TEST_F(WindowInput, KeysByNameArriveWithTheirModifiersAndHeldArrowsRepeat) {
    std::vector<KeyInput> keys;
    ScopedConnection listen = world.Input().OnKey.Add([&](const KeyInput& k) { keys.push_back(k); });
    // Letter case in a name adds no modifier: "Z" with Ctrl arrives as Ctrl alone, and "z" has
    // Shift because the case asks for it. The keypad's Enter is reported as Return.
    struct Case {
        const char* Name;
        std::uint8_t Mods;
        Key Code;
    } cases[] = {
        {"Return", KeyModNone, Key::Return}, {"Tab", KeyModShift, Key::Tab}, {"left", KeyModNone, Key::Left},
        {"Z", KeyModCtrl, Key::Z},           {"z", KeyModCtrl | KeyModShift, Key::Z}, {"7", KeyModNone, Key::Digit7},
        {"Keypad Enter", KeyModNone, Key::Return},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        keys.clear();
        ASSERT_TRUE(app->InjectKey(c.Name, c.Mods));
        Frames(1);
        ASSERT_EQ(keys.size(), 1u);
        EXPECT_EQ(keys[0].Code, c.Code);
        EXPECT_EQ(keys[0].Mods, c.Mods);
    }
    // Names must match a key as a whole: "Enter" is refused although "Return" and "Keypad Enter"
    // are known.
    for (const char* unknown : {"", "Enter", "ab", "Ctrl"}) EXPECT_FALSE(app->InjectKey(unknown)) << unknown;
    // F11 is the window's own (fullscreen) and no key of the game.
    keys.clear();
    // InjectKey accepts the key, yet OnKey stays silent. The second press undoes the fullscreen
    // switch of the first, so the rest runs in the starting mode.
    ASSERT_TRUE(app->InjectKey("F11"));
    Frames(1);
    ASSERT_TRUE(app->InjectKey("F11"));
    Frames(1);
    EXPECT_TRUE(keys.empty());
    // A held arrow repeats; a held letter acts once.
    for (SDL_Keycode sym : {SDLK_LEFT, SDLK_h}) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        // SDL marks auto-repeated key presses with a nonzero repeat. Two such events go out and
        // one arrives, the arrow, so the repeated H was dropped.
        e.key.repeat = 1;
        Push(e);
    }
    Frames(1);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].Code, Key::Left);
    EXPECT_TRUE(keys[0].Repeat);
}

} // namespace pg::backendtest

namespace pg::backendtest {

// Wheel and pinch as the engine receives them, on an empty screen (no handler: the input events).
class WindowGestures : public Headless {
protected:
    std::vector<ScrollInput> scrolls;
    std::vector<ZoomInput> zooms;
    ScopedConnection a, b;

    void SetUp() override {
        Headless::SetUp();
        a = world.Input().OnScroll.Add([this](const ScrollInput& e) { scrolls.push_back(e); });
        b = world.Input().OnZoom.Add([this](const ZoomInput& e) { zooms.push_back(e); });
    }
    // The fractional fields are filled, so half a notch can be sent. The cursor stays at 100, 200
    // from the top left, which the engine reports as 100, 760.
    static void Wheel(float x, float y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.preciseX = x;
        e.wheel.preciseY = y;
        e.wheel.direction = direction;
        e.wheel.mouseX = 100;
        e.wheel.mouseY = 200;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    static void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
};

TEST_F(WindowGestures, TheWheelScrollsLikeADragAndZoomsWithCtrl) {
    const float step = backend::SdlApp::WheelScrollStep;
    struct Case {
        const char* Name;
        float X, Y;
        Uint32 Direction;
        Vec2 Delta;
    };
    // Both axes change sign on the way: a wheel y of -2 gives a Delta.y of +2 steps, and an x of
    // 0.5 gives minus half a step. A flipped direction negates the value once more.
    for (const Case& c : {Case{"away from the user: the content moves down", 0, 1, SDL_MOUSEWHEEL_NORMAL, {0, -step}},
                          Case{"towards the user", 0, -2, SDL_MOUSEWHEEL_NORMAL, {0, 2 * step}},
                          Case{"natural scrolling", 0, 1, SDL_MOUSEWHEEL_FLIPPED, {0, step}},
                          Case{"sideways", 0.5f, 0, SDL_MOUSEWHEEL_NORMAL, {-step / 2, 0}}}) {
        SCOPED_TRACE(c.Name);
        scrolls.clear();
        Wheel(c.X, c.Y, c.Direction);
        Frames(1);
        ASSERT_EQ(scrolls.size(), 1u);
        EXPECT_NEAR(scrolls[0].Delta.x, c.Delta.x, 1e-3);
        EXPECT_NEAR(scrolls[0].Delta.y, c.Delta.y, 1e-3);
        EXPECT_EQ(scrolls[0].Position, Vec2(100, 960 - 200)); // engine pixels count from the bottom
    }
    scrolls.clear();
    // The modifier state belongs to SDL, not to the event, so Ctrl has to stay set while the frame
    // runs. It is cleared afterwards to keep it out of later tests.
    SDL_SetModState(KMOD_LCTRL);
    Wheel(0, 2);
    Frames(1);
    SDL_SetModState(KMOD_NONE);
    EXPECT_TRUE(scrolls.empty());
    ASSERT_EQ(zooms.size(), 1u);
    // Notches multiply: two of them give the step squared, not twice the step.
    EXPECT_NEAR(zooms[0].Factor, backend::SdlApp::WheelZoomStep * backend::SdlApp::WheelZoomStep, 1e-4);
}

TEST_F(WindowGestures, TwoFingersPinchAndTheFirstFingersPressEnds) {
    Finger(SDL_FINGERDOWN, 1, 0.4f, 0.5f);
    Frames(1);
    EXPECT_TRUE(world.Input().PointerIsDown());
    Finger(SDL_FINGERDOWN, 2, 0.6f, 0.5f);
    Frames(1);
    EXPECT_FALSE(world.Input().PointerIsDown()); // cancelled: no click, no drag goes on
    Finger(SDL_FINGERMOTION, 2, 0.7f, 0.5f);
    Frames(1);
    ASSERT_EQ(zooms.size(), 1u);
    EXPECT_NEAR(zooms[0].Factor, 1.5f, 1e-3); // fingers 0.2 apart, then 0.3
    // The middle of the fingers is now (0.4 + 0.7) / 2 = 0.55 of the width, pixel 297. It was 0.5,
    // so the scroll is 27 pixels.
    EXPECT_NEAR(zooms[0].Position.x, 0.55f * 540, 0.01);
    EXPECT_NEAR(zooms[0].Position.y, 480, 0.01);
    ASSERT_EQ(scrolls.size(), 1u);
    EXPECT_NEAR(scrolls[0].Delta.x, 0.05f * 540, 0.01); // the middle moved right with the fingers
    // Until both have lifted, the one left makes no press.
    Finger(SDL_FINGERUP, 2, 0.7f, 0.5f);
    Finger(SDL_FINGERMOTION, 1, 0.3f, 0.5f);
    Frames(1);
    EXPECT_FALSE(world.Input().PointerIsDown());
    Finger(SDL_FINGERUP, 1, 0.3f, 0.5f);
    // Lifting finger 1 and pressing finger 3 fall in the same frame, so the events have to be
    // handled in order for the new touch to count as a press.
    Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f);
    Frames(1);
    EXPECT_TRUE(world.Input().PointerIsDown());
}

} // namespace pg::backendtest
