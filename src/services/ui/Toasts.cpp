/*
 * Holds two separate lists in one process-wide state: a first-in, first-out queue of waiting
 * messages, and the texts reported as being on screen.
 */
#include "services/ui/Toasts.h"

#include "base/Log.h"

namespace pg {
namespace {
struct State {
    std::deque<std::string> pending;
    std::vector<std::string> onScreen;
};
State& S() {
    static State state;
    return state;
}
} // namespace

void Toasts::Show(std::string keyOrText) {
    Log::Info("[toast] " + keyOrText);
    S().pending.push_back(std::move(keyOrText));
}

bool Toasts::HasPending() { return !S().pending.empty(); }

// Gives an empty string when nothing waits. Taking a message leaves OnScreen as it was; the caller
// reports that through SetOnScreen.
std::string Toasts::TakeNext() {
    if (S().pending.empty()) return {};
    std::string next = std::move(S().pending.front());
    S().pending.pop_front();
    return next;
}

const std::vector<std::string>& Toasts::OnScreen() { return S().onScreen; }
void Toasts::SetOnScreen(std::vector<std::string> texts) { S().onScreen = std::move(texts); }
void Toasts::Clear() { S() = State(); }

} // namespace pg
