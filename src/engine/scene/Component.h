#pragma once
// A component is one feature of a GameObject. Its lifecycle, always in this order:
//   Awake      once, right after AddComponent
//   OnEnable   each time it becomes enabled while its object is active in the hierarchy
//   Start      once, before its first Update (at the start of the next update phase)
//   Update / LateUpdate   every frame while active and enabled
//   OnDisable  each time it stops being enabled-and-active (also before OnDestroy)
//   OnDestroy  once, at the end of the frame in which it or its object was destroyed
// Components update in creation order, so a frame is deterministic.
#include <cstdint>

namespace pg {

class GameObject;
class World;

class Component {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& Object() const { return *object_; }
    World& GetWorld() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, object active in the hierarchy, and not yet destroyed.
    bool IsActiveAndEnabled() const { return live_; }
    bool Started() const { return started_; }
    bool IsDestroying() const { return destroying_; }
    // Destroyed on its own (not with its object): no longer found by GetComponent.
    bool IsRemoved() const { return removed_; }

    // Removes this component at the end of the frame.
    void Destroy();

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update(float dt) { (void)dt; }
    virtual void LateUpdate(float dt) { (void)dt; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class World;
    template <class>
    friend class ComponentSet;
    static constexpr std::uint32_t NoSlot = 0xffffffffu;

    // Runs OnEnable/OnDisable when the enabled-and-active state has changed; safe to call twice.
    void SyncLive();

    GameObject* object_ = nullptr;
    std::uint32_t slot_ = 0; // index in the world's update list
    // Where this component sits in the world's queues and in its kind's ComponentSet, so leaving
    // them takes constant time.
    std::uint32_t startSlot_ = NoSlot;
    std::uint32_t destroySlot_ = NoSlot;
    std::uint32_t setSlot_ = NoSlot;
    bool enabled_ = true;
    bool live_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool destroying_ = false;
    bool removed_ = false;
};

} // namespace pg
