#pragma once
// Short messages at the bottom of the screen for player-visible failures. Show takes a
// localisation key (or a plain text); the toast view (src/app) draws the current one translated
// for ShowTime seconds, one after the other. Main thread only.
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace pg {

class Toasts {
public:
    static constexpr double ShowTime = 2.5;

    static void Show(std::string keyOrText);
    // The toast view takes the next one when it is free.
    static bool HasPending();
    static std::string TakeNext();
    // The texts on screen now (the view reports them), for scripted play's state.
    static const std::vector<std::string>& OnScreen();
    static void SetOnScreen(std::vector<std::string> texts);
    static void Clear();
};

} // namespace pg
