/*
 * Replaces one scene's object tree with another and gives the new controller its arguments. The
 * state sits in one static that the functions share. LoadScene clears the controller and the flag,
 * builds the tree, then waits until the new controller's Awake has set both again; only then does
 * Init run.
 */
#include "app/startup/SceneManager.h"

#include "base/Log.h"
#include "engine/World.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Routines.h"

#include <map>

namespace pg {
namespace {
struct State {
    std::map<SceneType, SceneManager::Builder> builders;
    SceneController* controller = nullptr;
    GameObject* root = nullptr;
    // Turns true when a controller registers and false when LoadScene starts a change.
    bool sceneChanging = false;
};
State& S() {
    static State state;
    return state;
}
} // namespace

const char* SceneTypeName(SceneType type) {
    switch (type) {
    case SceneType::Initializing: return "Initializing";
    case SceneType::Menu: return "Menu";
    case SceneType::Game: return "Game";
    }
    return "?";
}

void SceneController::Awake() { SceneManager::SetSceneController(this); }

void SceneController::OnDestroy() {
    // The new scene's controller may have registered before the old one is destroyed; the check
    // keeps the old one from clearing it.
    if (S().controller == this) S().controller = nullptr;
}

void SceneManager::RegisterScene(SceneType type, Builder builder) { S().builders[type] = std::move(builder); }

SceneController* SceneManager::CurrentSceneController() { return S().controller; }
GameObject* SceneManager::CurrentSceneRoot() { return S().root; }
bool SceneManager::SceneChanging() { return S().sceneChanging; }

void SceneManager::SetSceneController(SceneController* controller) {
    S().controller = controller;
    S().sceneChanging = true;
}

void SceneManager::Reset() { S() = State(); }

GameObject* SceneManager::BuildScene(World& world, SceneType type) {
    auto it = S().builders.find(type);
    if (it == S().builders.end()) {
        Log::Error(std::string("[SceneManager] no scene \"") + SceneTypeName(type) + "\"");
        return nullptr;
    }
    // The builder is looked up first, so an unregistered type leaves the current tree standing.
    if (S().root) S().root->Destroy();
    S().root = &it->second(world);
    return S().root;
}

Task<> SceneManager::LoadScene(std::shared_ptr<const SceneArgs> args, std::function<void()> callback) {
    if (!args) co_return;
    if (S().controller && S().controller->Type() == args->Type()) co_return;
    S().sceneChanging = false;
    SceneController* previous = S().controller;
    S().controller = nullptr;
    Scheduler* scheduler = Scheduler::Current();
    World* world = previous ? &previous->GetWorld() : nullptr;
    // With neither a controller nor a root there is no world to build in, so BuildScene has to
    // make the first scene.
    if (!world && S().root) world = &S().root->GetWorld();
    if (!world || !scheduler) {
        Log::Error("[SceneManager] no world to load a scene into");
        co_return;
    }
    if (!BuildScene(*world, args->Type())) co_return;
    auto registered = [] { return S().sceneChanging && S().controller; };
    co_await WaitUntil(registered);
    S().controller->Init(*args);
    if (callback) callback();
}

} // namespace pg
