/*
 * Keeps the scene tree consistent while objects are shown, moved, reordered and destroyed. Each
 * parent owns its children through unique_ptr, so moving an object means taking it out of one list
 * and pushing it into another. Active state flows downwards: RefreshActive combines an object's
 * own flag with its parent's, syncs the components and recurses. Destroying is spread over steps:
 * Destroy marks the subtree and queues its top with the world, RunDisable switches components off,
 * RunDestroy sends OnDestroy and ends the lifetime, and the destructor takes what is left out of
 * the world's lists.
 */
#include "engine/scene/GameObject.h"

#include "engine/LiveCounts.h"
#include "base/Log.h"
#include "engine/World.h"

#include <algorithm>
#include <atomic>

namespace pg {

namespace {
std::atomic<std::size_t> liveObjects{0};
} // namespace

std::size_t LiveObjectCount() { return liveObjects.load(); }

GameObject::GameObject(World& world, std::string name, ObjectKind kind)
    : world_(&world), name_(std::move(name)), transform_(*this) {
    if (kind == ObjectKind::Interface) rect_ = std::make_unique<RectTransform>(*this);
    activeInHierarchy_ = false; // set by RefreshActive once the object hangs in the tree
    ++liveObjects;
}

GameObject::~GameObject() {
    // Children first, so that every component leaves the world's lists before its memory goes.
    children_.clear();
    for (auto& c : components_) world_->Unregister(*c);
    if (destroying_) world_->Forget(*this);
    --liveObjects;
}

// The world's hidden root is never handed out, so walking up through Parent stops at a root
// object.
GameObject* GameObject::Parent() const {
    return parent_ == &world_->Root() ? nullptr : parent_;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    NoteLayoutChange();
    RefreshActive();
}

// Stops where the combined state is unchanged: hiding a parent does not descend into a child that
// was already inactive.
void GameObject::RefreshActive() {
    bool want = activeSelf_ && (parent_ == nullptr || parent_->activeInHierarchy_);
    if (want == activeInHierarchy_) return;
    activeInHierarchy_ = want;
    // Callbacks may add components or children; indices stay valid, new entries are synced by
    // their own creation, and SyncLive does nothing for entries already in the right state.
    for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->SyncLive();
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshActive();
}

bool GameObject::IsDescendantOf(const GameObject& ancestor) const {
    for (const GameObject* o = parent_; o; o = o->parent_)
        if (o == &ancestor) return true;
    return false;
}

// Needs a parent. The caller receives the only owner and must store it, or the object is deleted;
// parent_ still names the old parent until the caller changes it.
std::unique_ptr<GameObject> GameObject::DetachFromParent() {
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& p) { return p.get() == this; });
    std::unique_ptr<GameObject> self = std::move(*it);
    siblings.erase(it);
    return self;
}

void GameObject::SetParent(GameObject* parent, KeepWorld keep) {
    GameObject* target = parent ? parent : &world_->Root();
    if (this == &world_->Root()) return;
    // A cycle would cut the subtree off from the root and leave it owning itself.
    if (target == this || target->IsDescendantOf(*this)) {
        Log::Error("GameObject::SetParent: '" + name_ + "' cannot become a child of itself or its descendant");
        return;
    }
    // Read before the move, because the same local placement means another world placement under a
    // new parent.
    Vec3 position = transform_.Position();
    Quat rotation = transform_.Rotation();
    // Called on both sides of the move: here it stamps the old parent, and after parent_ changes
    // it stamps the new one.
    NoteLayoutChange();
    std::unique_ptr<GameObject> self = DetachFromParent();
    parent_ = target;
    target->children_.push_back(std::move(self));
    NoteLayoutChange();
    transform_.MarkDirty();
    if (keep == KeepWorld::Yes) {
        transform_.SetPosition(position);
        transform_.SetRotation(rotation);
    }
    // Joining a parent that is being destroyed means going with it, so the whole moved subtree is
    // marked.
    if (target->destroying_) MarkDestroying();
    RefreshActive();
}

GameObject* GameObject::FindChild(std::string_view name) const {
    for (auto& c : children_)
        if (c->name_ == name) return c.get();
    return nullptr;
}

// Takes one name per round: "a/b" looks for a here, then b inside a. An empty path gives this
// object, and a missing step gives null. Where siblings share a name the first one is followed,
// with no return to try the others.
GameObject* GameObject::FindPath(std::string_view path) const {
    const GameObject* at = this;
    while (at && !path.empty()) {
        auto slash = path.find('/');
        at = at->FindChild(path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(at);
}

int GameObject::SiblingIndex() const {
    if (!parent_) return 0;
    auto& siblings = parent_->children_;
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this) return static_cast<int>(i);
    return 0;
}

void GameObject::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    int last = static_cast<int>(siblings.size()) - 1;
    index = std::clamp(index, 0, last);
    int current = SiblingIndex();
    if (index == current) return;
    NoteLayoutChange();
    auto from = siblings.begin() + current;
    auto to = siblings.begin() + index;
    // Rotating shifts the objects in between by one and keeps their order. With A B C D, moving D
    // to 1 gives A D B C, and moving A to 2 gives B C A D.
    if (index < current) std::rotate(to, from, from + 1);
    else std::rotate(from, from + 1, to + 1);
}

void GameObject::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()) - 1);
}

// The component is stored and registered before Awake, so Awake can already use its object and
// find its siblings. The reference stays valid if Awake adds more components, as the vector only
// moves pointers.
void GameObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.object_ = this;
    components_.push_back(std::move(component));
    world_->Register(c);
    c.Awake();
    c.SyncLive();
}

void GameObject::Destroy() {
    if (destroying_ || this == &world_->Root()) return;
    MarkDestroying();
    // Only the top of the subtree is queued; its descendants are reached through it.
    world_->QueueDestroy(*this);
}

void GameObject::MarkDestroying() {
    destroying_ = true;
    for (auto& c : children_) c->MarkDestroying();
}

void GameObject::RunDisable() {
    for (std::size_t i = 0; i < components_.size(); ++i) {
        // Set before SyncLive, which then sees a component that may no longer be live.
        components_[i]->destroying_ = true;
        components_[i]->SyncLive();
    }
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->RunDisable();
}

void GameObject::RunDestroy() {
    // An object can be reached through its own queue entry and through a destroyed ancestor; this
    // keeps OnDestroy to one call.
    if (ended_) return;
    ended_ = true;
    // Children end first, so their OnDestroy runs before that of the parent's components.
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->RunDestroy();
    for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->OnDestroy();
    life_.Reset();
}

} // namespace pg
