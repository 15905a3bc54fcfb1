/*
 * A reader thread splits the script into lines and queues them under a mutex; a routine on the
 * frame loop takes them one at a time, parses each, runs it through the host and prints its
 * outcome. The queue, the end flag and the open error are shared between the two threads, so they
 * are touched only under the lock. Commands spend frames with co_await, which keeps the game
 * running while one is in progress, and the next line is not taken until the current command has
 * returned.
 */
#include "app/script/ScriptRunner.h"

#include "base/Log.h"
#include "engine/World.h"
#include "engine/time/Routines.h"
#include "platform/Files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pg::script {

LineSource::LineSource(std::string file) : file_(std::move(file)) { thread_ = std::thread([this] { Read(); }); }

LineSource::~LineSource() {
    // Read looks at the flag between polls, and a poll lasts at most 50 ms, so the join is short
    // even when no input comes.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

void LineSource::Read() {
    int fd = 0;
    bool owned = false;
    if (file_ != "-") {
        // Non-blocking open: a named pipe without a writer yet must not hold the thread.
        fd = ::open(file_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            std::lock_guard lock(mutex_);
            openError_ = "cannot open " + file_ + ": " + std::strerror(errno);
            eof_ = true;
            return;
        }
        owned = true;
    }
    std::string partial;
    char buffer[4096];
    bool sawData = false;
    while (!stop_) {
        pollfd p{fd, POLLIN, 0};
        int ready = ::poll(&p, 1, 50);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            break;
        }
        if (n == 0) {
            // A pipe that has had no writer yet reports its end at once; wait for one.
            if (!sawData && (p.revents & POLLHUP) == 0 && owned) {
                // Only a pipe is waited on: an empty regular file also reads 0 bytes and has to
                // end the input.
                struct stat st {};
                if (::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)) {
                    ::usleep(20000);
                    continue;
                }
            }
            break;
        }
        sawData = true;
        partial.append(buffer, std::size_t(n));
        std::size_t start = 0;
        // Queues each complete line and leaves the unfinished rest for the next read: with
        // "ab\ncd" the line "ab" is queued, start becomes 3 and "cd" stays in partial.
        for (std::size_t nl; (nl = partial.find('\n', start)) != std::string::npos; start = nl + 1) {
            std::lock_guard lock(mutex_);
            lines_.push_back(partial.substr(start, nl - start));
        }
        if (start > 0) arrived_.Notify();
        partial.erase(0, start);
    }
    {
        std::lock_guard lock(mutex_);
        // A last line without a newline still counts. It is queued under the lock that also sets
        // eof_, so no caller can see the end before the line.
        if (!partial.empty()) lines_.push_back(partial);
        eof_ = true;
    }
    arrived_.Notify();
    if (owned) ::close(fd);
}

std::optional<std::string> LineSource::Next() {
    std::lock_guard lock(mutex_);
    if (lines_.empty()) return std::nullopt;
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    return line;
}

bool LineSource::WaitForLine(double seconds) {
    std::unique_lock lock(mutex_);
    return arrived_.Wait(lock, seconds, [this] { return eof_ || !lines_.empty(); });
}

bool LineSource::Ended() const {
    std::lock_guard lock(mutex_);
    return eof_ && lines_.empty();
}

std::string LineSource::OpenError() const {
    std::lock_guard lock(mutex_);
    return openError_;
}

ScriptRunner::ScriptRunner(World& world, ScriptHost& host, std::string file, std::FILE* out)
    : world_(world), host_(host), source_(std::move(file)), out_(out) {}

void ScriptRunner::Start() { StartRoutine(life_, Run()); }

// Blocks the calling thread, but only if the routine found the queue empty on its last turn; while
// a command runs idle_ is false and the wait is skipped. True means the time passed with neither a
// line nor the end.
bool ScriptRunner::WaitingForInput(double seconds) { return idle_ && !finished_ && !source_.WaitForLine(seconds); }

void ScriptRunner::Report(int line, const Result<void>& result) {
    if (result) std::fprintf(out_, "ok %d\n", line);
    else std::fprintf(out_, "error %d: %s\n", line, result.Message().c_str());
    std::fflush(out_);
}

Task<> ScriptRunner::Run() {
    int lineNumber = 0;
    while (true) {
        std::optional<std::string> line = source_.Next();
        idle_ = !line;
        if (!line) {
            // Next comes before Ended: if a line arrives between the two calls, Ended finds it in
            // the queue and returns false, and a later turn takes it.
            if (source_.Ended()) break;
            co_await NextFrame();
            continue;
        }
        ++lineNumber;
        auto parsed = ParseCommand(*line);
        if (!parsed) {
            Report(lineNumber, Result<void>(parsed.Err()));
            continue;
        }
        // A line that parses to no command is counted but gets no report, so the numbers still
        // match the lines of the script.
        if (!*parsed) continue;
        // Kept in the coroutine's frame because Execute holds it by reference across its waits.
        const Command command = std::move(**parsed);
        Result<void> result = co_await Execute(command);
        Report(lineNumber, result);
        if (result && command.Kind == CommandKind::Quit) {
            finished_ = true;
            host_.Quit();
            co_return;
        }
    }
    if (std::string error = source_.OpenError(); !error.empty()) {
        std::fprintf(out_, "error 0: %s\n", error.c_str());
        std::fflush(out_);
    }
    finished_ = true;
    host_.Quit();
}

Task<> ScriptRunner::Drag(Vec2 from, Vec2 to, double seconds) {
    host_.Pointer(PointerAction::Down, from);
    co_await NextFrame();
    double start = world_.Time();
    while (true) {
        // Progress follows world time, not the number of frames: 0.2 s into a 0.5 s drag t is 0.4,
        // so a drag from x = 0 to x = 100 moves to 40. A duration of 0 gives 1 at once, hence a
        // single move to the end.
        double t = seconds > 0 ? std::min(1.0, (world_.Time() - start) / seconds) : 1.0;
        host_.Pointer(PointerAction::Move, from + (to - from) * float(t));
        co_await NextFrame();
        if (t >= 1.0) break;
    }
    host_.Pointer(PointerAction::Up, to);
    co_await NextFrame();
}

Task<Result<void>> ScriptRunner::Execute(const Command& c) {
    // Numbers is indexed without a check, so the parser has to supply as many as the kind needs,
    // such as five for Drag and three for Wheel. at(2) reads the pair at 2 and 3.
    auto at = [&c](std::size_t i) { return Vec2(float(c.Numbers[i]), float(c.Numbers[i + 1])); };
    switch (c.Kind) {
    case CommandKind::Wait: co_await Delay(c.Numbers[0]); break;
    case CommandKind::Tap:
        host_.Pointer(PointerAction::Down, at(0));
        co_await NextFrame();
        host_.Pointer(PointerAction::Up, at(0));
        co_await NextFrame();
        co_await NextFrame();
        break;
    case CommandKind::Drag: co_await Drag(at(0), at(2), c.Numbers[4]); break;
    case CommandKind::Down:
    case CommandKind::Move:
    case CommandKind::Up:
        host_.Pointer(c.Kind == CommandKind::Down ? PointerAction::Down
                      : c.Kind == CommandKind::Up ? PointerAction::Up
                                                  : PointerAction::Move,
                      at(0));
        co_await NextFrame();
        co_await NextFrame();
        break;
    case CommandKind::Wheel:
        host_.Wheel(at(0), float(c.Numbers[2]));
        co_await NextFrame();
        co_await NextFrame();
        break;
    case CommandKind::Key:
        if (auto pressed = host_.Key(c.Text, c.Mods); !pressed) co_return pressed;
        co_await NextFrame();
        co_await NextFrame();
        break;
    case CommandKind::Pad:
        // Down for two frames and up: the game sees one press.
        if (auto pressed = host_.PadButton(c.Text, true); !pressed) co_return pressed;
        co_await NextFrame();
        co_await NextFrame();
        if (auto released = host_.PadButton(c.Text, false); !released) co_return released;
        co_await NextFrame();
        co_await NextFrame();
        break;
    case CommandKind::PadAxis:
        if (auto set = host_.PadAxis(c.Text, float(c.Numbers[0])); !set) co_return set;
        co_await NextFrame();
        co_await NextFrame();
        break;
    case CommandKind::Background:
        // Away for exactly S seconds of the date clock: no frame runs in between.
        host_.Focus(true);
        host_.AdvanceClock(std::int64_t(std::llround(c.Numbers[0])));
        host_.Focus(false);
        co_await NextFrame();
        co_await NextFrame();
        break;
    case CommandKind::Resize:
        // The window system's answer comes as an event at the next frame; the frame after lays
        // every screen out at the new size.
        host_.Resize(int(c.Numbers[0]), int(c.Numbers[1]));
        co_await NextFrame();
        co_await NextFrame();
        break;
    case CommandKind::Shot: {
        // The slot is shared with the callback, so it stays valid even if the callback outlives
        // this coroutine. It is empty until the host answers, then holds success or the error.
        auto done = std::make_shared<std::optional<Result<void>>>();
        host_.Screenshot(c.Text, [done](Result<void> r) { *done = std::move(r); });
        auto written = [done] { return done->has_value(); };
        co_await WaitUntil(written);
        co_return std::move(**done);
    }
    case CommandKind::State: {
        std::string text = json::Dump(BuildState(world_, [this](Vec2 p) { return host_.ToWindow(p); }));
        co_return files::WriteAtomic(c.Text, std::string_view(text));
    }
    case CommandKind::Quit: break;
    }
    co_return Result<void>();
}

} // namespace pg::script
