#pragma once
// Scripted play: reads commands one a line from a file, standard input ("-") or a named pipe and
// runs each on the frame loop, in order, after the previous one has finished. After each it
// prints "ok N" (N its line number) or "error N: reason" to standard output and flushes. The end
// of the input leaves the program like `quit`. See ScriptCommand.h for the commands.
#include "app/script/ScriptCommand.h"
#include "app/script/ScriptState.h"
#include "engine/input/Pointer.h"
#include "engine/time/Lifetime.h"
#include "engine/time/Task.h"
#include "engine/time/Wakeup.h"

#include <atomic>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace pg {
class World;
}

namespace pg::script {

// What the runner needs of the program around it (the SDL window in the game).
class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    // Input at window pixels, origin top left; handled at the next frame.
    virtual void Pointer(PointerAction action, Vec2 window) = 0;
    // A key press by its keyboard name with the modifiers held (KeyMod bits); an error names a
    // key the keyboard does not have.
    virtual Result<void> Key(const std::string& name, std::uint8_t mods) = 0;
    // A virtual game controller: a button pressed (`pressed` true) or let go, or an axis set
    // (-1 … 1), by SDL's names of them.
    virtual Result<void> PadButton(const std::string& name, bool pressed) = 0;
    virtual Result<void> PadAxis(const std::string& name, float value) = 0;
    // The mouse wheel turned by `notches` (> 0 away from the user) over a window point.
    virtual void Wheel(Vec2 window, float notches) = 0;
    // The application goes to the background (true) or returns (false), at once.
    virtual void Focus(bool lost) = 0;
    // Gives the window a new size in window points; the screen follows at the next frame.
    virtual void Resize(int width, int height) = 0;
    // Moves the clock the game reads for dates on.
    virtual void AdvanceClock(std::int64_t seconds) = 0;
    // Writes the next frame drawn as PNG and then calls done.
    virtual void Screenshot(std::filesystem::path file, std::function<void(Result<void>)> done) = 0;
    virtual Vec2 ToWindow(Vec2 screen) const = 0;
    virtual void Quit() = 0;
};

// Lines of a file, standard input or a named pipe, read on a thread of their own.
class LineSource {
public:
    // "-" reads standard input.
    explicit LineSource(std::string file);
    ~LineSource();
    LineSource(const LineSource&) = delete;
    LineSource& operator=(const LineSource&) = delete;

    // The next line, if one is there; `ended` once the input has ended and every line was taken.
    std::optional<std::string> Next();
    bool Ended() const;
    // Waits up to `seconds` for a line or the end of the input; true when one of them is there.
    bool WaitForLine(double seconds);
    // Set when the input could not be opened.
    std::string OpenError() const;

private:
    void Read();

    std::string file_;
    mutable std::mutex mutex_;
    Wakeup arrived_;
    std::deque<std::string> lines_;
    bool eof_ = false;
    std::string openError_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class ScriptRunner {
public:
    ScriptRunner(World& world, ScriptHost& host, std::string file, std::FILE* out = stdout);

    // Starts reading and running on the world's scheduler.
    void Start();
    bool Finished() const { return finished_; }
    // True while the script has finished its last command and the next one has not come yet;
    // waits up to `seconds` for it first.
    bool WaitingForInput(double seconds);

private:
    Task<> Run();
    Task<Result<void>> Execute(const Command& command);
    Task<> Drag(Vec2 from, Vec2 to, double seconds);
    void Report(int line, const Result<void>& result);

    World& world_;
    ScriptHost& host_;
    LineSource source_;
    std::FILE* out_;
    bool finished_ = false;
    bool idle_ = false;
    Lifetime life_;
};

} // namespace pg::script
