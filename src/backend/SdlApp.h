#pragma once
// The window of the game: an SDL window (portrait, resizable, high-DPI aware) with a renderer
// chosen by SDL, running the world's frames at 60 per second. SDL events are the only input:
// mouse and touch become pointer samples, the mouse wheel scroll input (zoom with Ctrl held, as
// touchpads report a pinch), two fingers on a touch screen a pinch (zoom and scroll by the
// fingers' middle; the press of the first finger is cancelled; every finger is also handed over as
// it is, for the touches of a frame), Escape (and the phone's back key) the back key, S saves
// a screenshot "scr.png" in the private folder. Tests drive the same path by pushing SDL events.
//
// Headless (SDL_VIDEODRIVER=offscreen) the software renderer draws into memory and audio uses
// SDL's dummy driver when SDL_AUDIODRIVER says so; audio that fails to open leaves the game silent.
#include "backend/SdlAudio.h"
#include "backend/SdlFonts.h"
#include "backend/SdlRenderDevice.h"
#include "base/Result.h"
#include "engine/input/Pointer.h"

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pg {
class World;
}

namespace pg::backend {

struct AppOptions {
    int Width = 540;
    int Height = 960;
    std::string Title = "pixelgem";
    // The desktop entry's id: the window's class (X11 WM_CLASS, Wayland app id), so the desktop
    // pairs the window with the entry and its icon.
    std::string AppId = "org.pixelgem.pixelgem";
    // The window's icon (a PNG); none when empty or unreadable.
    std::filesystem::path IconFile;
    // Where the window's size and place are kept between runs (not in a headless run); with it,
    // the first window is sized from the display's usable area instead of Width × Height.
    std::filesystem::path WindowFile;
    // Width × Height were asked for by the player: they win over the kept and the fitted size.
    bool SizeGiven = false;
    bool Audio = true;
    // Capture the frame drawn once this many seconds have run, write it here, then quit.
    std::optional<double> ScreenshotAfter;
    std::filesystem::path ScreenshotFile;
    // Every frame advances the clocks by exactly 1 / 60 s and frames run as fast as they can.
    bool FixedStep = false;
    // The application went to the background (true: minimised or lost focus) or came back.
    std::function<void(bool paused)> OnPause;
};

class SdlApp {
public:
    static constexpr float WheelScrollStep = 48; // window points per notch of the wheel
    static constexpr float WheelZoomStep = 1.1f; // zoom per notch with Ctrl held
    static Result<std::unique_ptr<SdlApp>> Create(World& world, AppOptions options);
    ~SdlApp();
    SdlApp(const SdlApp&) = delete;
    SdlApp& operator=(const SdlApp&) = delete;

    // Runs frames until the window closes (or the screenshot flag has done its work); the exit code,
    // 1 when the screenshot asked for could not be written.
    int Run();
    // One frame that lasted `seconds`: events, the world's frame, drawing, presenting. A frame
    // whose draw list matches the last one is neither drawn nor presented (the window keeps the
    // last picture; a screenshot or the window being uncovered draws it again).
    void Step(double seconds);
    // Frames drawn and frames skipped as unchanged so far.
    std::uint64_t FramesDrawn() const { return drawn_; }
    std::uint64_t FramesSkipped() const { return skipped_; }
    // The next frame is drawn and presented even when its draw list is unchanged (benches time
    // the drawing of a still scene with it).
    void RedrawNextFrame() { redraw_ = true; }
    // Shows the window again if it was minimised and brings it to the front.
    void Raise();
    // The frames Run has run since the last call and the longest real time one of them took. The
    // frame that calls this is left out: its time is the caller's own work (such as writing
    // scripted play's state).
    struct FrameTimes {
        std::uint64_t Frames = 0;
        double LongestSeconds = 0;
    };
    FrameTimes TakeFrameTimes();
    void HandleEvent(const SDL_Event& event);
    bool QuitRequested() const { return quit_; }
    void RequestQuit() { quit_ = true; }

    // Writes the next frame, as drawn before it is presented, as a PNG file.
    void ScreenshotNextFrame(std::filesystem::path file) { pendingShot_ = std::move(file); }
    // With a fixed step, a frame runs only when `holdFrame` says false: scripted play that waits
    // for its next command does not let game time run meanwhile, so a run gives the same result
    // however fast its driver is. `holdFrame` may block briefly (it is called once per round).
    void SetFrameGate(std::function<bool()> holdFrame) { holdFrame_ = std::move(holdFrame); }
    // The last frame drawn again, read back now.
    Result<Image> CaptureScreen();
    // Called with the result once the frame asked for by ScreenshotNextFrame has been written.
    void OnScreenshotWritten(std::function<void(Result<void>)> done) { shotDone_ = std::move(done); }

    // Input as the window system would deliver it (queued; handled at the next frame), at window
    // points with the origin top left.
    void InjectPointer(PointerAction action, float windowX, float windowY);
    // A turn of the mouse wheel over a window point, as SDL reports one.
    void InjectWheel(float windowX, float windowY, float notches);
    // A key press by SDL's key name ("Escape", "Return", "Tab", "Left", "F11", a letter or a
    // digit, in any case) with the modifiers held (KeyMod bits); false for a name SDL does not know.
    bool InjectKey(const std::string& name, std::uint8_t mods = KeyModNone);
    // A virtual game controller (attached at the first call, then handled as a real one), its
    // controls named as SDL's game controller interface names them: a button ("a", "b", "dpup",
    // "leftshoulder", ...) pressed or let go, an axis ("leftx", "lefty", ...) set to -1 … 1.
    Result<void> InjectPadButton(const std::string& name, bool pressed);
    Result<void> InjectPadAxis(const std::string& name, float value);
    // The application goes to the background (true) or returns, as when the window is minimised
    // or loses focus and comes back; repeated calls with the same value do nothing.
    void SetBackground(bool paused);
    // A new window size in window points, as when the player drags the window's edge; the screen
    // follows when the window system's event comes (at the next frame).
    void Resize(int width, int height);
    // Screen pixels (bottom-left origin) to window points (top-left origin), and the window size.
    Vec2 ToWindow(Vec2 screen) const;
    Vec2 WindowSize() const;
    bool Paused() const { return paused_; }

    SdlRenderDevice& Device() { return *device_; }
    SdlFonts& Fonts() { return fonts_; }
    bool Headless() const { return headless_; }
    static bool HeadlessRequested();

    // F11 and Alt+Enter: fullscreen on the window's display, or back.
    void ToggleFullscreen();

private:
    SdlApp(World& world, AppOptions options);
    Result<void> Open();
    Vec2 ToScreen(float windowX, float windowY) const;
    void SyncScreenSize();
    void SetWindowIcon();
    void DrawFrame();

    World& world_;
    AppOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool videoStarted_ = false;
    bool headless_ = false;
    SdlFonts fonts_;
    SdlAudio audio_;
    std::unique_ptr<SdlRenderDevice> device_;
    bool quit_ = false;
    bool mouseDown_ = false;
    std::optional<SDL_FingerID> finger_;
    // A pinch: the two fingers and where they were last; it lasts until both have lifted.
    struct Finger {
        SDL_FingerID Id;
        Vec2 Position;
    };
    std::vector<Finger> pinch_;
    bool pinching_ = false;
    void HandleFinger(const SDL_TouchFingerEvent& e, Uint32 type);
    // Game controllers: the d-pad and the left stick are the arrows (held, they repeat), A is
    // Return, B the back key, the shoulders Shift+Tab and Tab, Y the hint's H and X the undo's
    // Ctrl+Z.
    static constexpr double PadRepeatDelay = 0.35, PadRepeatEvery = 0.12;
    static constexpr float PadStickOn = 0.5f, PadStickOff = 0.3f;
    void HandlePad(const SDL_Event& e);
    void RepeatPad(double seconds);
    struct Pad {
        SDL_GameController* Controller;
        SDL_JoystickID Id;
    };
    std::vector<Pad> pads_;
    bool padsStarted_ = false;
    struct Held {
        Key Code;
        bool Stick;
        double Seconds;
        double Next;
    };
    std::optional<Held> held_;
    Vec2 stick_{0, 0};
    int virtualIndex_ = -1;
    SDL_GameController* virtualPad_ = nullptr;
    Result<SDL_Joystick*> VirtualPad();
    std::optional<std::filesystem::path> pendingShot_;
    bool redraw_ = true;
    std::uint64_t drawn_ = 0, skipped_ = 0;
    FrameTimes frameTimes_;
    bool frameTimeTaken_ = false;
    std::function<bool()> holdFrame_;
    std::function<void(Result<void>)> shotDone_;
    bool paused_ = false;
    bool shotFailed_ = false; // the last screenshot could not be written
};

// Encodes an image as PNG and writes it atomically.
Result<void> WritePng(const Image& image, const std::filesystem::path& file);

} // namespace pg::backend
