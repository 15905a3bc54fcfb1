#pragma once
// The world holds the scene tree and runs the frame loop. One frame, in this order:
//   input events → Start of new components → Update → routines → tweens → LateUpdate →
//   destruction of what was destroyed this frame → draw-list build.
// Time is handed in from outside (the application's clock or a test), never read here.
#include "engine/scene/GameObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pg {

class World {
public:
    static constexpr int TargetFrameRate = 60;

    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // A 3D object; without a parent it becomes a root of the world.
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    // An interface object with a RectTransform.
    GameObject& CreateUiObject(std::string name, GameObject* parent = nullptr);
    // Path of names from the roots, "a/b/c"; the first match of each name wins.
    GameObject* Find(std::string_view path) const { return root_->FindPath(path); }
    std::size_t RootCount() const { return root_->ChildCount(); }
    GameObject* RootAt(std::size_t index) const { return root_->Child(index); }

    // Runs one frame that lasted dt seconds.
    void RunFrame(float dt);

    float DeltaTime() const { return deltaTime_; }
    double Time() const { return time_; }
    std::uint64_t FrameCount() const { return frameCount_; }

    // The hidden object above every root object.
    GameObject& Root() { return *root_; }

private:
    friend class Component;
    friend class GameObject;

    GameObject& Create(std::string name, GameObject* parent, ObjectKind kind);
    void Register(Component& c);
    void Unregister(Component& c);
    void Forget(GameObject& o);
    void QueueStart(Component& c) { startQueue_.push_back(&c); }
    void QueueDestroy(Component& c) { destroyComponents_.push_back(&c); }
    void QueueDestroy(GameObject& o) { destroyObjects_.push_back(&o); }
    void RunStarts();
    void FlushDestroyed();
    void Compact();

    std::unique_ptr<GameObject> root_;
    // Every live component in creation order; entries of freed components are null until the
    // list is compacted at the end of the frame, so updates can iterate while it changes.
    std::vector<Component*> components_;
    std::size_t freedSlots_ = 0;
    std::vector<Component*> startQueue_;
    std::vector<Component*> destroyComponents_;
    std::vector<GameObject*> destroyObjects_;
    float deltaTime_ = 0;
    double time_ = 0;
    std::uint64_t frameCount_ = 0;
    bool tearingDown_ = false;
};

} // namespace pg
