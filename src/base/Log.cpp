/*
 * Sends log lines to the installed sink or to stderr. The mutex, sink and minimum level are
 * function-local statics, built on first use, so logging works during static initialisation too;
 * Write and both setters take the one mutex. LogCapture puts its own sink in place and gives the
 * old one back when destroyed, so captures must end in reverse order of creation.
 */
#include "base/Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>

namespace pg {
namespace {

std::mutex& LogMutex() {
    static std::mutex m;
    return m;
}

Log::Sink& CurrentSink() {
    static Log::Sink sink;
    return sink;
}

LogLevel& MinLevel() {
    static LogLevel level = LogLevel::Debug;
    return level;
}

const char* LevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "?";
}

} // namespace

void Log::Write(LogLevel level, std::string_view message) {
    std::lock_guard lock(LogMutex());
    if (level < MinLevel()) return;
    // The sink runs with the log mutex held, so it must not log or change the sink itself: the
    // mutex is not recursive and the thread would block.
    if (auto& sink = CurrentSink()) {
        sink(level, message);
        return;
    }
    // Local wall-clock time to the millisecond: when it happened, for reading a log beside others.
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    // A string_view need not end in a null character, so its length is passed as the precision.
    std::fprintf(stderr, "%s.%03d [%s] %.*s\n", stamp, static_cast<int>(millis), LevelName(level),
                 static_cast<int>(message.size()), message.data());
}

Log::Sink Log::SetSink(Sink sink) {
    std::lock_guard lock(LogMutex());
    auto previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

void Log::SetMinLevel(LogLevel level) {
    std::lock_guard lock(LogMutex());
    MinLevel() = level;
}

struct LogCapture::State {
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

LogCapture::LogCapture() : state_(new State) {
    State* state = state_;
    previous_ = Log::SetSink([state](LogLevel, std::string_view line) {
        std::lock_guard lock(state->mutex);
        state->lines.emplace_back(line);
    });
}

LogCapture::~LogCapture() {
    // The sink goes first: SetSink waits for the mutex that Write holds during a call, so
    // afterwards no thread can still be using state_.
    Log::SetSink(std::move(previous_));
    delete state_;
}

std::vector<std::string> LogCapture::Lines() const {
    std::lock_guard lock(state_->mutex);
    // Returns a copy, which stays valid while other threads add lines.
    return state_->lines;
}

bool LogCapture::Contains(std::string_view fragment) const {
    std::lock_guard lock(state_->mutex);
    for (const auto& line : state_->lines)
        if (line.find(fragment) != std::string::npos) return true;
    return false;
}

void LogCapture::Clear() {
    std::lock_guard lock(state_->mutex);
    state_->lines.clear();
}

} // namespace pg
