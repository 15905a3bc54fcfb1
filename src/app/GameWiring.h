#pragma once
// Plugs the painting game into the shell: its windows on every window manager, `Gamer` as the
// picture opener, the application's pauses, and `--open KEY` once start-up has run.
#include "base/Math.h"

#include <functional>
#include <optional>
#include <string>

namespace pg {

class AppServices;
class World;
class RenderDevice;

struct GameWiringOptions {
    bool Developer = false;
    std::optional<std::string> Open;
    // Screen pixels to window pixels (scripted play's coordinates); none: the screen flipped.
    std::function<Vec2(Vec2)> ToWindow;
    // The backend's device, for the finished picture's photograph.
    RenderDevice* Renderer = nullptr;
};

void WireGame(World& world, AppServices& services, GameWiringOptions options);
// The application went to the background (true) or came back.
void GameOnApplicationPause(bool paused);
// The program is ending: the open picture is saved as leaving it saves it.
void GameOnExit();

} // namespace pg
