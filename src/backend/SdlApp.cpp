/*
 * Connects the engine's World to an SDL window: it turns SDL events into engine input, runs
 * frames, draws them and paces the loop. Create opens everything through Open; Run then calls
 * Step, which empties the event queue, repeats a held controller arrow, advances the world and
 * draws when something has changed. The Inject methods queue SDL events or drive a virtual
 * controller, so made-up input takes the same path as real input. The world borrows the fonts and
 * audio held here, and the destructor takes them back before they go.
 */
#include "backend/SdlApp.h"
#include "backend/WindowPlacement.h"

#include "platform/QuitSignals.h"

#include "platform/camera/Gallery.h"

#include "base/Log.h"
#include "engine/World.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/image/ImageCodec.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <utility>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace pg::backend {
namespace {

// The keys the game reads, from SDL's key codes.
std::optional<Key> EngineKey(SDL_Keycode sym) {
    if (sym == SDLK_ESCAPE || sym == SDLK_AC_BACK) return Key::Back;
    if (sym == SDLK_SPACE) return Key::Space;
    if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) return Key::Return;
    if (sym == SDLK_TAB) return Key::Tab;
    if (sym == SDLK_LEFT) return Key::Left;
    if (sym == SDLK_RIGHT) return Key::Right;
    if (sym == SDLK_UP) return Key::Up;
    if (sym == SDLK_DOWN) return Key::Down;
    // SDL's codes for digits and letters follow each other, so an offset is enough: SDLK_c becomes
    // Key::A + 2. Key has to list its digits and letters in the same unbroken order.
    if (sym >= SDLK_0 && sym <= SDLK_9) return Key(int(Key::Digit0) + int(sym - SDLK_0));
    if (sym >= SDLK_a && sym <= SDLK_z) return Key(int(Key::A) + int(sym - SDLK_a));
    return std::nullopt;
}

// Held arrows and Tab repeat (the pen walks, the focus runs on); other keys act once per press.
bool Repeats(Key key) { return key == Key::Left || key == Key::Right || key == Key::Up || key == Key::Down || key == Key::Tab; }

// Each of SDL's masks here covers the left and the right key, so either side sets the one engine
// bit. Caps Lock, Num Lock and the rest are dropped.
std::uint8_t EngineMods(Uint16 mod) {
    std::uint8_t mods = KeyModNone;
    if (mod & KMOD_SHIFT) mods |= KeyModShift;
    if (mod & KMOD_CTRL) mods |= KeyModCtrl;
    if (mod & KMOD_ALT) mods |= KeyModAlt;
    return mods;
}

} // namespace


// Reads the environment instead of asking SDL, because Open needs the answer before the video
// system has started.
bool SdlApp::HeadlessRequested() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// Encoding comes first, so an image that cannot be encoded leaves the file as it was.
Result<void> WritePng(const Image& image, const std::filesystem::path& file) {
    PG_TRY(bytes, image::EncodePng(image));
    return files::WriteAtomic(file, std::span<const std::uint8_t>(bytes.data(), bytes.size()));
}

SdlApp::SdlApp(World& world, AppOptions options) : world_(world), options_(std::move(options)) {}

Result<std::unique_ptr<SdlApp>> SdlApp::Create(World& world, AppOptions options) {
    std::unique_ptr<SdlApp> app(new SdlApp(world, std::move(options)));
    // When Open fails half way, the unique_ptr runs the destructor, which releases what had been
    // opened so far. That is why the destructor tests each handle and flag.
    PG_TRY_VOID(app->Open());
    return app;
}

Result<void> SdlApp::Open() {
    headless_ = HeadlessRequested();
    if (headless_) {
        // Both hints have to be in place before the window and its renderer are created, as that
        // is when SDL looks at them.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    }
    // Touch is read from finger events; the mouse events SDL makes from them would double it.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // The other direction: a mouse must not appear a second time as a finger.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // The window's class is read when the video system starts; a value in the environment wins.
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", options_.AppId.c_str(), 0);
    SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", options_.AppId.c_str(), 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return Error(std::string("SDL video: ") + SDL_GetError());
    // Set as soon as the start succeeds, so the destructor gives back exactly the subsystems that
    // were started.
    videoStarted_ = true;
    // Without a display SDL falls back to drawing into memory, and the game would run unseen for
    // ever; only a headless run asked for by name may do that.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!headless_ && driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
        return Error("no window could be shown: no display was found (neither DISPLAY nor WAYLAND_DISPLAY is set). "
                     "To run without a display: SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy pixelgem "
                     "--screenshot-after 2 menu.png");
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (headless_ ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    // The starting choice, centred at the configured size. It stands for a headless run and when
    // no window file is named.
    WindowRect place{int(SDL_WINDOWPOS_CENTERED), int(SDL_WINDOWPOS_CENTERED), options_.Width, options_.Height};
    if (!headless_ && !options_.WindowFile.empty()) {
        std::vector<WindowRect> usable;
        for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
            SDL_Rect r{};
            // A display whose bounds cannot be read is left out, so the list may be shorter than
            // the number of displays, or empty.
            if (SDL_GetDisplayUsableBounds(i, &r) == 0) usable.push_back({r.x, r.y, r.w, r.h});
        }
        // A size that was asked for beats the remembered window, which beats the first-start
        // placement. On a usable area of 1920 x 1080 at 0,0 a window of 600 x 800 is put at
        // 660,140.
        if (options_.SizeGiven) {
            // The size asked for, centred on the first display.
            if (!usable.empty()) place = {usable[0].X + (usable[0].W - place.W) / 2, usable[0].Y + (usable[0].H - place.H) / 2, place.W, place.H};
        } else if (auto remembered = RememberedWindow(ReadWindowFile(options_.WindowFile), usable)) {
            place = *remembered;
        } else if (!usable.empty()) {
            place = FirstWindow(usable.front(), options_.Width, options_.Height);
        }
    }
    window_ = SDL_CreateWindow(options_.Title.c_str(), place.X, place.Y, place.W, place.H, flags);
    if (!window_) return Error(std::string("cannot open the window: ") + SDL_GetError());
    SetWindowIcon();
    // With no flags SDL picks the renderer itself and prefers an accelerated one; if that fails,
    // the software renderer gets a try before Open gives up.
    renderer_ = SDL_CreateRenderer(window_, -1, headless_ ? SDL_RENDERER_SOFTWARE : 0);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return Error(std::string("cannot create a renderer: ") + SDL_GetError());
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    Log::Info(std::string("[backend] renderer ") + (info.name ? info.name : "?") + (headless_ ? " (headless)" : ""));

    // Font and audio are optional: when one cannot be opened, the world is not given it and the
    // start goes on.
    if (auto font = fonts_.Add(paths::FontFile()); font) world_.SetFonts(&fonts_);
    device_ = std::make_unique<SdlRenderDevice>(renderer_, &fonts_);
    if (options_.Audio && audio_.Open()) world_.SetAudio(&audio_);
    // Needs device_, which knows the output size in pixels, and gives the world its size before
    // the first frame runs.
    SyncScreenSize();
    // Covers the touch screens SDL knows by now; HandleFinger sets the same flag when one first
    // shows itself by a touch. The DIRECT type leaves touchpads out.
    for (int i = 0; i < SDL_GetNumTouchDevices(); ++i)
        if (SDL_GetTouchDeviceType(SDL_GetTouchDevice(i)) == SDL_TOUCH_DEVICE_DIRECT) world_.Input().TouchSupported = true;
    // Game controllers: those plugged in now arrive as device-added events, as later ones do. A
    // headless window never has the keyboard's focus, which SDL would otherwise wait for.
    if (headless_) SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Without this subsystem the game still starts, just without controllers. VirtualPad checks
    // the flag too.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) padsStarted_ = true;
    else Log::Warning(std::string("[backend] no game controllers: ") + SDL_GetError());
    return {};
}

// The icon never stops the start: a missing file is passed over in silence, and one that cannot be
// read or decoded leaves a warning.
void SdlApp::SetWindowIcon() {
    if (options_.IconFile.empty() || !files::IsRegularFile(options_.IconFile)) return;
    auto bytes = files::ReadAll(options_.IconFile, 1 << 20);
    // A read error is put into the same kind of result as a decode error, so the one check below
    // reports both.
    auto icon = bytes ? image::DecodePng(*bytes) : Result<Image>(Error(bytes.Message()));
    if (!icon) {
        Log::Warning("[backend] window icon " + options_.IconFile.string() + ": " + icon.Message());
        return;
    }
    auto pixels = icon->Pixels();
    // The surface points at the icon's pixels instead of copying them, so `icon` must live until
    // the surface is freed. A row takes width * 4 bytes: 256 for an icon 64 pixels wide.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), icon->Width(),
                                                              icon->Height(), 32, icon->Width() * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    SDL_SetWindowIcon(window_, surface); // SDL keeps its own copy
    SDL_FreeSurface(surface);
}

void SdlApp::ToggleFullscreen() {
    if (!window_) return;
    // The desktop flag contains the bit of SDL_WINDOW_FULLSCREEN, so this is true for either kind
    // of fullscreen.
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    redraw_ = true;
}

SdlApp::~SdlApp() {
    // The size and place the player left the window in, for the next start (not a fullscreen,
    // maximised or minimised one: those are not a place of its own).
    if (window_ && !headless_ && !options_.WindowFile.empty() &&
        !(SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))) {
        WindowRect place;
        SDL_GetWindowPosition(window_, &place.X, &place.Y);
        SDL_GetWindowSize(window_, &place.W, &place.H);
        WriteWindowFile(options_.WindowFile, place);
    }
    // The world has to let go of fonts_ and audio_ while these members still exist, and the device
    // goes before the renderer it draws with.
    world_.SetFonts(nullptr);
    world_.SetAudio(nullptr);
    device_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    // Controllers are closed while their subsystem still runs. VirtualPad holds an open of its
    // own, apart from the one HandlePad may keep in pads_, so it is closed separately and detached
    // after that.
    for (auto& pad : pads_) SDL_GameControllerClose(pad.Controller);
    pads_.clear();
    if (virtualPad_) SDL_GameControllerClose(virtualPad_);
    if (virtualIndex_ >= 0) SDL_JoystickDetachVirtual(virtualIndex_);
    if (padsStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlApp::SyncScreenSize() { world_.SetScreenSize(device_->OutputSize()); }

// Window points (top-left origin) to engine pixels (bottom-left origin) on a high-DPI screen.
Vec2 SdlApp::ToScreen(float windowX, float windowY) const {
    // A 400 x 300 window with an output of 800 x 600 pixels turns the point (100, 50) into (200,
    // 500): doubled, then y counted from the bottom.
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    Vec2 out = device_->OutputSize();
    float sx = ww > 0 ? out.x / ww : 1, sy = wh > 0 ? out.y / wh : 1;
    return {windowX * sx, out.y - windowY * sy};
}

// Runs for each event Step or a held Run takes from the queue. Pointer input from the mouse
// carries the number 0, that from a finger 1.
void SdlApp::HandleEvent(const SDL_Event& e) {
    InputSystem& input = world_.Input();
    switch (e.type) {
    case SDL_QUIT: quit_ = true; break;
    // Textures used as render targets have lost their contents. The redraw is forced because the
    // world's draw list may be unchanged, and Step would otherwise skip the frame.
    case SDL_RENDER_TARGETS_RESET:
        device_->TargetsLost();
        redraw_ = true;
        break;
    // SDL leaves freeing the name to the application; it is freed last because the gallery reads
    // it first.
    case SDL_DROPFILE:
        if (e.drop.file) {
            gallery::PushDropped(e.drop.file);
            SDL_free(e.drop.file);
        }
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        // One resize can send both events. Handling it twice does no harm, as the size is simply
        // read again.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            SyncScreenSize();
            redraw_ = true;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN: redraw_ = true; break;
        // Losing the focus counts as going to the background even while the window can still be
        // seen. Minimising may send both events, and SetBackground ignores the second.
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_FOCUS_LOST: SetBackground(true); break;
        case SDL_WINDOWEVENT_RESTORED:
            redraw_ = true;
            SetBackground(false);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: SetBackground(false); break;
        default: break;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        mouseDown_ = true;
        input.Push(PointerInput{PointerAction::Down, ToScreen(float(e.button.x), float(e.button.y)), 0});
        break;
    case SDL_MOUSEMOTION:
        // Movement matters only while the left button is held; plain hovering sends nothing to the
        // engine.
        if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
        input.Push(PointerInput{PointerAction::Move, ToScreen(float(e.motion.x), float(e.motion.y)), 0});
        break;
    case SDL_MOUSEBUTTONUP:
        // A release whose press was not taken here is dropped, so the engine gets no Up without a
        // Down from the mouse.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
        mouseDown_ = false;
        input.Push(PointerInput{PointerAction::Up, ToScreen(float(e.button.x), float(e.button.y)), 0});
        break;
    case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        float x = e.wheel.preciseX, y = e.wheel.preciseY;
        // With natural scrolling SDL reports the signs turned round; undoing that makes y > 0 mean
        // away from the user in both settings.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) x = -x, y = -y;
        Vec2 at = ToScreen(float(e.wheel.mouseX), float(e.wheel.mouseY));
        // Sent for a vertical turn in any case, also when Ctrl makes the same turn a zoom.
        if (y != 0) input.Push(WheelInput{y});
        if (SDL_GetModState() & KMOD_CTRL) {
            // As a power, the notches multiply: two of them zoom by the step squared, and y = -1
            // by its inverse, so turning the wheel back restores the scale.
            if (y != 0) input.Push(ZoomInput{at, std::pow(WheelZoomStep, y)});
        } else if (x != 0 || y != 0) {
            // Away from the user (y > 0) shows what is above: the content moves down.
            float step = WheelScrollStep * (ToScreen(1, 0).x - ToScreen(0, 0).x);
            // A wheel turns by whole notches straight up or down; a touchpad's swipe moves freely.
            const bool wheel = x == 0 && y == std::round(y);
            // Engine y points up, so a turn of y = 1 becomes a negative y and moves the content
            // down. `step` is in output pixels: with two pixels to a window point the distance
            // doubles. The last value is the notch count of a wheel, or 0 for free movement.
            input.Push(ScrollInput{at, Vec2(-x, -y) * step, wheel ? y : 0.0f});
        }
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: HandleFinger(e.tfinger, e.type); break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION: HandlePad(e); break;
    case SDL_KEYDOWN: {
        const SDL_Keycode sym = e.key.keysym.sym;
        // F11 and Alt+Return are kept from the game, which would otherwise act on the Return as
        // well.
        const bool fullscreen = sym == SDLK_F11 || (sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT));
        if (!fullscreen) {
            if (auto key = EngineKey(sym); key && (!e.key.repeat || Repeats(*key)))
                input.Push(KeyInput{*key, true, EngineMods(e.key.keysym.mod), e.key.repeat != 0});
        }
        // From here on a held key counts once; its repeats would flip fullscreen back and forth or
        // ask for one screenshot after another.
        if (e.key.repeat) break;
        if (fullscreen) ToggleFullscreen();
        // S, with or without Shift, takes a screenshot on top of going to the game as a key. With
        // Ctrl or Alt it just goes to the game.
        if (sym == SDLK_s && !(e.key.keysym.mod & (KMOD_CTRL | KMOD_ALT))) ScreenshotNextFrame(paths::ScreenshotsFolder() / "scr.png");
        break;
    }
    default: break;
    }
}

// ---- game controllers ---------------------------------------------------------------------------

void SdlApp::HandlePad(const SDL_Event& e) {
    InputSystem& input = world_.Input();
    switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: {
        // In an added event `which` is a device index, in a removed event an instance id. The id
        // stays the same while the controller is connected, so that is what pads_ keeps for
        // finding it again.
        SDL_GameController* controller = SDL_GameControllerOpen(e.cdevice.which);
        if (!controller) break;
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
        if (std::any_of(pads_.begin(), pads_.end(), [id](const Pad& p) { return p.Id == id; })) {
            SDL_GameControllerClose(controller); // opened twice: SDL counts the opens
            break;
        }
        pads_.push_back({controller, id});
        const char* name = SDL_GameControllerName(controller);
        Log::Info(std::string("[backend] game controller connected: ") + (name ? name : "?"));
        break;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
        auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.Id == e.cdevice.which; });
        if (it == pads_.end()) break;
        Log::Info("[backend] game controller disconnected");
        SDL_GameControllerClose(it->Controller);
        pads_.erase(it);
        // The removed controller can no longer send a release, so a held arrow is dropped,
        // whichever controller it came from.
        held_.reset();
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN: {
        const auto button = SDL_GameControllerButton(e.cbutton.button);
        // Buttons are translated into keyboard keys; one without an entry leaves this empty and is
        // ignored.
        std::optional<KeyInput> key;
        switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: key = KeyInput{Key::Up}; break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: key = KeyInput{Key::Down}; break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: key = KeyInput{Key::Left}; break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: key = KeyInput{Key::Right}; break;
        case SDL_CONTROLLER_BUTTON_A: key = KeyInput{Key::Return}; break;
        case SDL_CONTROLLER_BUTTON_B: key = KeyInput{Key::Back}; break;
        case SDL_CONTROLLER_BUTTON_X: key = KeyInput{Key::Z, true, KeyModCtrl}; break; // undo
        case SDL_CONTROLLER_BUTTON_Y: key = KeyInput{Key::H}; break;                   // hint
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: key = KeyInput{Key::Tab, true, KeyModShift}; break;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: key = KeyInput{Key::Tab}; break;
        default: break;
        }
        if (!key) break;
        input.Push(*key);
        // SDL sends no repeats for controller buttons, so the arrow is remembered for RepeatPad. A
        // newer arrow replaces the one held before.
        if (key->Code == Key::Up || key->Code == Key::Down || key->Code == Key::Left || key->Code == Key::Right)
            held_ = Held{key->Code, false, 0, PadRepeatDelay};
        break;
    }
    case SDL_CONTROLLERBUTTONUP: {
        const auto button = SDL_GameControllerButton(e.cbutton.button);
        // A button off the D-pad also comes out as Right here, which is why the release below
        // needs `dpad` as well.
        const Key arrow = button == SDL_CONTROLLER_BUTTON_DPAD_UP     ? Key::Up
                          : button == SDL_CONTROLLER_BUTTON_DPAD_DOWN ? Key::Down
                          : button == SDL_CONTROLLER_BUTTON_DPAD_LEFT ? Key::Left
                                                                      : Key::Right;
        // Relies on SDL numbering the four directions in a row: up, down, left, right.
        const bool dpad = button >= SDL_CONTROLLER_BUTTON_DPAD_UP && button <= SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
        // Letting go of an older arrow leaves the newer one: press Up, then Right, release Up, and
        // Right goes on repeating. An arrow held by the stick is not ended here.
        if (dpad && held_ && !held_->Stick && held_->Code == arrow) held_.reset();
        break;
    }
    case SDL_CONTROLLERAXISMOTION: {
        // An event brings one axis, so stick_ keeps the last value of the other and the two are
        // judged together.
        if (e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX && e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY) break;
        (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ? stick_.x : stick_.y) = float(e.caxis.value) / 32767.0f;
        // The stick pushed well over to one side is that arrow (down is positive on SDL's sticks);
        // it lets go once it comes back near the middle.
        const float x = stick_.x, y = stick_.y;
        std::optional<Key> way;
        if (std::max(std::abs(x), std::abs(y)) >= PadStickOn)
            way = std::abs(x) >= std::abs(y) ? (x < 0 ? Key::Left : Key::Right) : (y < 0 ? Key::Up : Key::Down);
        // Between the two thresholds nothing changes: a held arrow stays held and no new one
        // starts, so a stick trembling at the edge does not send a burst of presses.
        const bool centred = std::max(std::abs(x), std::abs(y)) < PadStickOff;
        if (held_ && held_->Stick) {
            if (centred) held_.reset();
            else if (way && *way != held_->Code) held_.reset();
        }
        // Swinging from one direction to another clears held_ just above and sends the new arrow
        // in the same event. A stick pushed over also takes the place of a held D-pad arrow.
        if (way && !(held_ && held_->Stick)) {
            input.Push(KeyInput{*way});
            held_ = Held{*way, true, 0, PadRepeatDelay};
        }
        break;
    }
    default: break;
    }
    // Runs after all the cases above, early breaks included. The name is that of the first
    // controller in pads_, and stays empty when there is none or it has no name.
    input.GamepadName.clear();
    if (!pads_.empty())
        if (const char* name = SDL_GameControllerName(pads_.front().Controller)) input.GamepadName = name;
}

// Called once per Step, so a frame sends at most one repeat, however long it was.
void SdlApp::RepeatPad(double seconds) {
    if (!held_) return;
    held_->Seconds += seconds;
    if (held_->Seconds < held_->Next) return;
    // Counted from now, not from the time that was due, so a slow frame is not followed by a
    // burst. With an interval of 0.1 s, a repeat due at 0.50 but sent at 0.55 is followed by one
    // at 0.65.
    held_->Next = held_->Seconds + PadRepeatEvery;
    world_.Input().Push(KeyInput{held_->Code, true, KeyModNone, true});
}

// Attaches the controller on first use and hands out the same joystick afterwards. After a failure
// the index stays negative or the pointer null, so the next call tries again. The joystick belongs
// to virtualPad_, and callers must not close it.
Result<SDL_Joystick*> SdlApp::VirtualPad() {
    if (!padsStarted_) return Error("no game controller support");
    if (virtualIndex_ < 0) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        // One axis and one button for each that SDL's controllers have, so the InjectPad methods
        // can use the controller enum values as joystick indices.
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Virtual controller";
        virtualIndex_ = SDL_JoystickAttachVirtualEx(&desc);
        if (virtualIndex_ < 0) return Error(std::string("cannot attach a virtual controller: ") + SDL_GetError());
    }
    if (!virtualPad_) virtualPad_ = SDL_GameControllerOpen(virtualIndex_);
    if (!virtualPad_) return Error(std::string("cannot open the virtual controller: ") + SDL_GetError());
    return SDL_GameControllerGetJoystick(virtualPad_);
}

// Changes the state of the virtual controller; SDL makes the event from it when it next updates
// its joysticks. A pressed button stays down until a call with false. The name is checked first,
// so an unknown one attaches no controller.
Result<void> SdlApp::InjectPadButton(const std::string& name, bool pressed) {
    const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name.c_str());
    if (button == SDL_CONTROLLER_BUTTON_INVALID) return Error("unknown button \"" + name.substr(0, 40) + "\"");
    PG_TRY(joystick, VirtualPad());
    SDL_JoystickSetVirtualButton(joystick, button, pressed ? SDL_PRESSED : SDL_RELEASED);
    return {};
}

Result<void> SdlApp::InjectPadAxis(const std::string& name, float value) {
    const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(name.c_str());
    if (axis == SDL_CONTROLLER_AXIS_INVALID) return Error("unknown axis \"" + name.substr(0, 40) + "\"");
    PG_TRY(joystick, VirtualPad());
    const float v = std::clamp(value, -1.0f, 1.0f);
    // The negative side has one step more than the positive, hence two factors: -1 becomes -32768,
    // 1 becomes 32767 and 0.5 becomes 16384.
    SDL_JoystickSetVirtualAxis(joystick, axis, Sint16(std::lround(v * (v < 0 ? 32768.0f : 32767.0f))));
    return {};
}

// Passes each finger on as touch input, then makes pointer input of the first finger, or zoom and
// scroll of two. pinch_ holds up to two fingers in the order they came down; a third gives touch
// input alone.
void SdlApp::HandleFinger(const SDL_TouchFingerEvent& f, Uint32 type) {
    InputSystem& input = world_.Input();
    Vec2 out = device_->OutputSize();
    // SDL gives finger positions as fractions of the window from the top left: (0.25, 0.25) on an
    // output of 800 x 600 is (200, 450).
    Vec2 at{f.x * out.x, (1 - f.y) * out.y};
    // Every finger as it is, for what reads the touches of a frame.
    if (SDL_GetTouchDeviceType(f.touchId) == SDL_TOUCH_DEVICE_DIRECT) input.TouchSupported = true;
    input.Push(TouchInput{type == SDL_FINGERDOWN ? PointerAction::Down
                          : type == SDL_FINGERUP ? PointerAction::Up
                                                 : PointerAction::Move,
                          at, std::int64_t(f.fingerId)});
    auto tracked = std::find_if(pinch_.begin(), pinch_.end(), [&](const Finger& k) { return k.Id == f.fingerId; });
    if (type == SDL_FINGERDOWN && tracked == pinch_.end() && pinch_.size() < 2) {
        pinch_.push_back({f.fingerId, at});
        // Adding to the vector may move its elements, so the iterator has to be taken anew.
        tracked = pinch_.end() - 1;
        if (pinch_.size() == 2 && !pinching_) {
            // A second finger turns the press into a pinch: the first finger's press ends
            // without a click.
            pinching_ = true;
            if (finger_) input.Push(PointerInput{PointerAction::Cancel, pinch_[0].Position, 1});
            finger_.reset();
        }
    }
    // A pinch lasts until both tracked fingers have lifted. The one left over neither zooms nor
    // turns back into a pointer, and a new second finger takes the pinch up again.
    if (pinching_) {
        if (type == SDL_FINGERMOTION && tracked != pinch_.end() && pinch_.size() == 2) {
            // Both old positions are read before the moved finger is updated, because `tracked`
            // points into pinch_.
            Vec2 a0 = pinch_[0].Position, b0 = pinch_[1].Position;
            tracked->Position = at;
            Vec2 a1 = pinch_[0].Position, b1 = pinch_[1].Position;
            float before = glm::length(b0 - a0), after = glm::length(b1 - a1);
            Vec2 middle = (a1 + b1) * 0.5f;
            // Fingers 200 pixels apart that spread to 220 zoom by 1.1 around their middle.
            // Distances of a pixel or less are passed over, as the ratio would leap or divide by
            // zero.
            if (before > 1 && after > 1 && after != before) input.Push(ZoomInput{middle, after / before});
            // The middle moves half as far as one finger does: a finger moved by 10 pixels scrolls
            // by 5.
            Vec2 moved = middle - (a0 + b0) * 0.5f;
            if (moved != Vec2(0, 0)) input.Push(ScrollInput{middle, moved});
        }
        if (type == SDL_FINGERUP && tracked != pinch_.end()) pinch_.erase(tracked);
        if (pinch_.empty()) pinching_ = false;
        return;
    }
    if (tracked != pinch_.end()) {
        // Kept up to date for a single finger too, since a pinch measures from here when the
        // second one lands.
        tracked->Position = at;
        if (type == SDL_FINGERUP) pinch_.erase(tracked);
    }
    // One finger at a time: the first one down is followed until it lifts.
    if (type == SDL_FINGERDOWN && !finger_) finger_ = f.fingerId;
    if (!finger_ || *finger_ != f.fingerId) return;
    PointerAction action = type == SDL_FINGERDOWN ? PointerAction::Down
                           : type == SDL_FINGERUP ? PointerAction::Up
                                                  : PointerAction::Move;
    if (type == SDL_FINGERUP) finger_.reset();
    input.Push(PointerInput{action, at, 1});
}

// Acts on changes alone, so OnPause hears of each switch once even when several window events
// report it.
void SdlApp::SetBackground(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    Log::Info(paused ? "[backend] to the background" : "[backend] back from the background");
    if (options_.OnPause) options_.OnPause(paused);
}

// Goes through SDL's queue, so the next Step handles it like a real wheel. The whole-number field
// is rounded, but HandleEvent reads preciseY, so half a notch survives and then counts as free
// movement.
void SdlApp::InjectWheel(float windowX, float windowY, float notches) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = SDL_GetWindowID(window_);
    e.wheel.which = 0;
    e.wheel.y = int(std::lround(notches));
    e.wheel.preciseY = notches;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    e.wheel.mouseX = int(std::lround(windowX));
    e.wheel.mouseY = int(std::lround(windowY));
    if (SDL_PushEvent(&e) < 0) Log::Warning(std::string("[backend] cannot push a wheel event: ") + SDL_GetError());
}

// Whatever is neither Move nor Down is sent as a release, Cancel included. The `which` field stays
// 0, so HandleEvent does not take it for a touch, and a Move has an effect only after a Down.
void SdlApp::InjectPointer(PointerAction action, float windowX, float windowY) {
    SDL_Event e{};
    int x = int(std::lround(windowX)), y = int(std::lround(windowY));
    if (action == PointerAction::Move) {
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(window_);
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.type = action == PointerAction::Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = SDL_GetWindowID(window_);
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = action == PointerAction::Down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
    }
    SDL_PushEvent(&e);
}

bool SdlApp::InjectKey(const std::string& name, std::uint8_t mods) {
    // SDL's own names ("Return", "Tab", "Left", "F11", "a"), in any case; a single character is
    // that key.
    SDL_Keycode code = name.empty() ? SDLK_UNKNOWN : SDL_GetKeyFromName(name.c_str());
    // False means that SDL does not know the name; true does not promise that the events found
    // room in the queue.
    if (code == SDLK_UNKNOWN) return false;
    Uint16 mod = KMOD_NONE;
    // The left-hand keys are enough, as EngineMods treats both sides alike.
    if (mods & KeyModShift) mod |= KMOD_LSHIFT;
    if (mods & KeyModCtrl) mod |= KMOD_LCTRL;
    if (mods & KeyModAlt) mod |= KMOD_LALT;
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(window_);
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = code;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(code);
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
    // The press is already copied into the queue, so the same event is turned into the release.
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
    return true;
}

void SdlApp::Resize(int width, int height) {
    if (!window_ || width <= 0 || height <= 0) return;
    if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) SDL_RestoreWindow(window_);
    SDL_SetWindowSize(window_, width, height);
    // A driver that resizes at once sends no event of its own; the screen is read again then.
    SyncScreenSize();
    redraw_ = true;
}

Vec2 SdlApp::WindowSize() const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    return {float(ww), float(wh)};
}

// The reverse of ToScreen: with a 400 x 300 window and an 800 x 600 output, (200, 500) goes back
// to (100, 50).
Vec2 SdlApp::ToWindow(Vec2 screen) const {
    Vec2 window = WindowSize();
    Vec2 out = device_->OutputSize();
    float sx = out.x > 0 ? window.x / out.x : 1, sy = out.y > 0 ? window.y / out.y : 1;
    return {screen.x * sx, (out.y - screen.y) * sy};
}

void SdlApp::DrawFrame() {
    device_->Draw(world_.LastDrawList());
}

// Input comes first, so the world sees it in the frame it is about to run, and drawing comes
// after, from the list that frame made.
void SdlApp::Step(double seconds) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
    RepeatPad(seconds);
    world_.RunFrame(seconds);
    // A frame that would come out as the last one is not drawn again: the window keeps it.
    if (!world_.DrawListChanged() && !redraw_ && !pendingShot_) {
        ++skipped_;
        return;
    }
    redraw_ = false;
    ++drawn_;
    DrawFrame();
    if (pendingShot_) {
        // Taken out before the shot, so one request gives one picture, whether or not it succeeds.
        std::filesystem::path file = std::move(*pendingShot_);
        pendingShot_.reset();
        // Read before the frame is presented, because the back buffer's contents are not defined
        // afterwards.
        auto image = device_->ReadScreen();
        Result<void> written = image ? WritePng(*image, file) : Result<void>(image.Err());
        if (written) Log::Info("[backend] screenshot " + file.string());
        else Log::Error("[backend] screenshot failed: " + written.Message());
        shotFailed_ = !written;
        if (shotDone_) std::exchange(shotDone_, nullptr)(written);
    }
    SDL_RenderPresent(renderer_);
}

// Draws the last frame's list again and reads it back, without advancing the world or presenting
// anything.
Result<Image> SdlApp::CaptureScreen() {
    DrawFrame();
    return device_->ReadScreen();
}

// Returns 0 when asked to quit. With ScreenshotAfter set it ends after that one shot, and returns
// 1 if the shot failed.
int SdlApp::Run() {
    using Clock = std::chrono::steady_clock;
    const auto frame = std::chrono::duration<double>(1.0 / World::TargetFrameRate);
    auto last = Clock::now();
    double elapsed = 0;
    bool shotRequested = false;
    std::uint64_t drawnBefore = drawn_, stillFrom = skipped_;
    while (!quit_ && !quitsignals::Requested()) {
        // While the frame is held, events are still handled, so the window can be closed, but the
        // world does not advance and `elapsed` stands still.
        if (options_.FixedStep && holdFrame_ && holdFrame_()) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) HandleEvent(e);
            last = Clock::now();
            continue;
        }
        auto start = Clock::now();
        // A fixed step gives the world the same time per frame however long the frame really took;
        // otherwise it is the time since the last one began.
        double dt = options_.FixedStep ? 1.0 / World::TargetFrameRate : std::chrono::duration<double>(start - last).count();
        last = start;
        elapsed += dt;
        if (options_.ScreenshotAfter && !shotRequested && elapsed >= *options_.ScreenshotAfter) {
            // Asked for before the Step that takes it, so the result is known by the time the exit
            // code is chosen.
            ScreenshotNextFrame(options_.ScreenshotFile);
            shotRequested = true;
            Step(dt);
            return shotFailed_ ? 1 : 0;
        }
        Step(dt);
        auto spent = Clock::now() - start;
        // The first frame to finish after TakeFrameTimes is left out of the new count.
        if (!std::exchange(frameTimeTaken_, false)) {
            ++frameTimes_.Frames;
            frameTimes_.LongestSeconds = std::max(frameTimes_.LongestSeconds, std::chrono::duration<double>(spent).count());
        }
        if (options_.FixedStep) continue;
        // A screen that has stayed still for half a second steps at half the rate until it
        // changes again (a timer or input that moves something): its frames cost half as much.
        if (drawn_ != drawnBefore) drawnBefore = drawn_, stillFrom = skipped_;
        // At a rate of 60, 30 undrawn frames in a row make the screen count as still, and the
        // budget goes from about 16.7 to 33.3 ms. One drawn frame starts the count again.
        const bool still = skipped_ - stillFrom >= World::TargetFrameRate / 2;
        const auto budget = still ? 2 * frame : frame;
        // A frame that overran its budget is followed at once by the next; the lost time is not
        // made up by shorter frames but shows in the next dt.
        if (spent < budget) std::this_thread::sleep_for(budget - spent);
    }
    return 0;
}

// Hands out the figures and starts them again from zero, so each call covers the time since the
// one before.
SdlApp::FrameTimes SdlApp::TakeFrameTimes() {
    frameTimeTaken_ = true;
    return std::exchange(frameTimes_, FrameTimes{});
}

void SdlApp::Raise() {
    if (!window_) return;
    // Brings a minimised window back before it is raised; a maximised one returns to its normal
    // size.
    SDL_RestoreWindow(window_);
    SDL_RaiseWindow(window_);
}

} // namespace pg::backend
