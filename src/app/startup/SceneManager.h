#pragma once
// Scenes by type. A scene is an object tree built by the builder registered for its type (its
// root is a canvas with the scene's own window manager); loading one destroys the tree of the
// scene before it. What must outlive scenes (the main manager, the splash) lives outside them.
// Every scene has a SceneController that registers itself when it is created and receives the
// scene's arguments.
#include "services/windows/WindowTypes.h"
#include "engine/scene/Component.h"
#include "engine/time/Task.h"

#include <functional>
#include <memory>

namespace pg {

class GameObject;
class World;

enum class SceneType : std::int32_t { Initializing = 0, Menu = 1, Game = 2 };
const char* SceneTypeName(SceneType type);

struct SceneArgs {
    virtual ~SceneArgs() = default;
    virtual SceneType Type() const = 0;
};
struct InitializingSceneArgs final : SceneArgs {
    SceneType Type() const override { return SceneType::Initializing; }
};
struct MenuSceneArgs final : SceneArgs {
    explicit MenuSceneArgs(pg::MenuWindowTabType tab) : Tab(tab) {}
    SceneType Type() const override { return SceneType::Menu; }
    pg::MenuWindowTabType Tab; // the menu window's tab to open
};

class SceneController : public Component {
public:
    virtual SceneType Type() const = 0;
    virtual void Init(const SceneArgs& args) = 0;

protected:
    void Awake() override;
    void OnDestroy() override;
};

class InitializingSceneController final : public SceneController {
public:
    SceneType Type() const override { return SceneType::Initializing; }
    void Init(const SceneArgs&) override {}
};

class SceneManager {
public:
    // Builds the scene's tree under the world's root and returns its root object.
    using Builder = std::function<GameObject&(World& world)>;

    static void RegisterScene(SceneType type, Builder builder);
    // Replaces the current scene by the one of args' type, waits until its controller has
    // registered, calls its Init(args), then the callback. A request for the scene already
    // loaded is ignored (no callback).
    static Task<> LoadScene(std::shared_ptr<const SceneArgs> args, std::function<void()> callback);
    // Builds a scene at once (the start scene).
    static GameObject* BuildScene(World& world, SceneType type);

    static SceneController* CurrentSceneController();
    static GameObject* CurrentSceneRoot();
    static bool SceneChanging();
    static void SetSceneController(SceneController* controller);
    // Forgets the registered builders and the current scene (tests).
    static void Reset();
};

} // namespace pg
