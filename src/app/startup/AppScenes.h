#pragma once
// The game's object tree: the main manager and the splash (outside every scene, on their own
// canvas above the scenes) and the two scenes: "Initializing" (the start scene, with the window
// manager the consent window opens on) and "Menu" (its own window manager and the menu scene
// controller). Window templates are registered on every window manager through
// WindowManager::AddTemplateSource (RegisterAppWindows adds the shell's own).
namespace pg {

class AppServices;
class MainManager;
class SplashWindow;
class World;

struct GameRoot {
    MainManager* Main = nullptr;
    SplashWindow* Splash = nullptr;
};

// Registers the shell's windows and the window managers' session settings.
void RegisterAppWindows(AppServices& services);
// Registers both scenes, builds the persistent objects and the start scene; the start-up
// sequence begins with the first frame.
GameRoot BuildGame(World& world, AppServices& services);

} // namespace pg
