#pragma once
// A node of the scene tree: a name, an active flag, a parent with ordered children, a Transform
// (3D placement) or additionally a RectTransform (interface placement), and components. The
// sibling index is the draw order of interface objects (later siblings draw on top).
// Objects are owned by their parent (the world owns the roots); features live in components.
#include "engine/scene/Component.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/Transform.h"
#include "engine/time/Lifetime.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pg {

class World;

enum class ObjectKind { Scene, Interface };

class GameObject {
public:
    GameObject(World& world, std::string name, ObjectKind kind);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    World& GetWorld() const { return *world_; }
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // The parent, or nothing for a root object of the world.
    GameObject* Parent() const;
    // Moves this object under `parent` (nothing = a root of the world) as its last child. With
    // KeepWorld::Yes a 3D object keeps its world position and rotation.
    enum class KeepWorld { No, Yes };
    void SetParent(GameObject* parent, KeepWorld keep = KeepWorld::No);
    std::size_t ChildCount() const { return children_.size(); }
    GameObject* Child(std::size_t index) const { return children_[index].get(); }
    GameObject* FindChild(std::string_view name) const;
    // Path of child names separated by '/', relative to this object.
    GameObject* FindPath(std::string_view path) const;
    bool IsDescendantOf(const GameObject& ancestor) const;

    int SiblingIndex() const;
    void SetSiblingIndex(int index); // clamped to the valid range
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }
    // The interface placement, or nothing for a 3D object.
    RectTransform* Rect() const { return rect_.get(); }

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }
    // Components destroyed on their own are not found; those of an object being destroyed are,
    // until it is gone (so OnDestroy can still reach its siblings).
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsRemoved()) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->Parent())
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsRemoved()) out.push_back(t);
        for (auto& child : children_) child->GetComponentsInChildren(out);
    }
    std::size_t ComponentCount() const { return components_.size(); }
    Component& ComponentAt(std::size_t index) const { return *components_[index]; }

    // Changes whenever the placement of a child may need doing again: a child came, went, moved
    // among its siblings, was shown or hidden, or its RectTransform changed. Layout groups
    // compare it to skip work when nothing changed.
    std::uint64_t ChildrenLayoutStamp() const { return childrenStamp_; }
    // Tells the parent that this object's placement changed (RectTransform does this itself).
    void NoteLayoutChange() {
        if (parent_) ++parent_->childrenStamp_;
    }

    // Destroys this object, its children and their components at the end of the frame.
    void Destroy();
    bool IsDestroying() const { return destroying_; }

    // Ends when the object goes (after its components' OnDestroy): routines and tweens started
    // for the object are bound to it, so nothing outlives its owner. Its tokens let others keep
    // a reference across frames and ask whether the object is still there.
    Lifetime& Life() { return life_; }
    LifetimeToken Token() const { return life_.Token(); }

private:
    friend class World;
    friend class Component;

    void Attach(std::unique_ptr<Component> component);
    void RefreshActive();
    void MarkDestroying();
    void RunDisable();
    void RunDestroy();
    std::unique_ptr<GameObject> DetachFromParent();

    World* world_;
    std::string name_;
    GameObject* parent_ = nullptr; // the world's hidden root for root objects
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Transform transform_;
    std::unique_ptr<RectTransform> rect_;
    Lifetime life_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
    bool ended_ = false;
    bool detaching_ = false; // destroyed this frame, waiting to leave its parent
    bool pruning_ = false;   // has children waiting to leave
    std::uint32_t destroySlot_ = 0xffffffffu; // index in the world's destroy queue
    std::uint64_t childrenStamp_ = 0;
};

} // namespace pg
