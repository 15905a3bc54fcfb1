#include "engine/World.h"

#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneWriter.h"

#include <algorithm>

namespace pg {

World::World() {
    scheduler_.MakeCurrent();
    root_ = std::make_unique<GameObject>(*this, "", ObjectKind::Scene);
    root_->RefreshActive();
}

World::~World() {
    tearingDown_ = true;
    // Every remaining object gets its OnDisable and OnDestroy, as if destroyed at a frame's end.
    for (std::size_t i = 0; i < root_->ChildCount(); ++i) root_->Child(i)->Destroy();
    FlushDestroyed();
    root_.reset();
}

GameObject& World::Create(std::string name, GameObject* parent, ObjectKind kind) {
    GameObject* target = parent ? parent : root_.get();
    auto object = std::make_unique<GameObject>(*this, std::move(name), kind);
    GameObject& ref = *object;
    ref.parent_ = target;
    target->children_.push_back(std::move(object));
    ++target->childrenStamp_;
    if (target->destroying_) ref.MarkDestroying();
    ref.RefreshActive();
    return ref;
}

GameObject& World::CreateObject(std::string name, GameObject* parent) {
    return Create(std::move(name), parent, ObjectKind::Scene);
}

GameObject& World::CreateUiObject(std::string name, GameObject* parent) {
    return Create(std::move(name), parent, ObjectKind::Interface);
}

void World::Register(Component& c) {
    c.slot_ = static_cast<std::uint32_t>(components_.size());
    components_.push_back(&c);
}

void World::Unregister(Component& c) {
    if (c.slot_ < components_.size() && components_[c.slot_] == &c) {
        components_[c.slot_] = nullptr;
        ++freedSlots_;
    }
    // Queue entries are nulled through the slots they remember, never searched for.
    if (c.startQueued_ && c.startSlot_ < startQueue_.size() && startQueue_[c.startSlot_] == &c)
        startQueue_[c.startSlot_] = nullptr;
    if (c.destroySlot_ < destroyComponents_.size() && destroyComponents_[c.destroySlot_] == &c)
        destroyComponents_[c.destroySlot_] = nullptr;
}

void World::QueueStart(Component& c) {
    c.startSlot_ = static_cast<std::uint32_t>(startQueue_.size());
    startQueue_.push_back(&c);
}

void World::QueueDestroy(Component& c) {
    c.destroySlot_ = static_cast<std::uint32_t>(destroyComponents_.size());
    destroyComponents_.push_back(&c);
}

void World::QueueDestroy(GameObject& o) {
    o.destroySlot_ = static_cast<std::uint32_t>(destroyObjects_.size());
    destroyObjects_.push_back(&o);
}

void World::RunStarts() {
    // A Start may enable further components; they are appended and start in this same pass.
    for (std::size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i];
        if (!c) continue; // freed while queued
        c->startQueued_ = false;
        if (c->live_ && !c->started_) {
            c->started_ = true;
            c->Start();
        }
    }
    startQueue_.clear();
}

void World::RunFrame(double rawSeconds) {
    clock_.Advance(rawSeconds);
    const float dt = float(clock_.Delta());
    struct CurrentScope {
        Scheduler* Previous;
        ~CurrentScope() { if (Previous) Previous->MakeCurrent(); }
    } scope{scheduler_.MakeCurrent()};

    RefreshCanvases();
    input_.Process(clock_.UnscaledDelta());
    RunStarts();
    // Components added during the pass are appended beyond `count` and wait for their Start.
    std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c && c->started_ && c->live_) c->Update(dt);
    }
    scheduler_.Tick(dt);
    tweens_.Tick(dt);
    count = components_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c && c->started_ && c->live_) c->LateUpdate(dt);
    }
    FlushDestroyed();
    std::swap(drawList_, previousDrawList_);
    BuildDrawList(drawList_);
    drawListChanged_ = !drawList_.SameAs(previousDrawList_);
}

void World::FlushDestroyed() {
    // OnDestroy may destroy more; the queues are walked by index while they grow, and entries
    // of anything freed meanwhile are nulled (see Unregister and Forget), never erased.
    while (!destroyComponents_.empty() || !destroyObjects_.empty()) {
        for (std::size_t i = 0; i < destroyComponents_.size(); ++i) {
            Component* c = destroyComponents_[i];
            if (!c) continue;
            GameObject& owner = c->Object();
            c->SyncLive();
            c->OnDestroy();
            auto& list = owner.components_;
            auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
            Unregister(*c);
            if (it != list.end()) list.erase(it);
        }
        destroyComponents_.clear();
        std::size_t first = 0;
        while (first < destroyObjects_.size()) {
            // OnDestroy may queue more objects; they are ended and detached in a further round.
            std::size_t end = destroyObjects_.size();
            for (std::size_t i = first; i < end; ++i) {
                GameObject* o = destroyObjects_[i];
                if (!o) continue;
                o->RunDisable();
                o->RunDestroy();
            }
            DetachDestroyed(first);
            first = end;
        }
        destroyObjects_.clear();
    }
    Compact();
}

void World::DetachDestroyed(std::size_t from) {
    // Leaving the parent one by one would search and shift the siblings for every object, which
    // is quadratic when thousands of siblings go at once. Instead every ended object is flagged and
    // each parent drops its flagged children in one pass. An object below another one going now
    // goes with it, so only parents that stay are pruned, and pruning one never frees another.
    std::size_t end = destroyObjects_.size();
    for (std::size_t i = from; i < end; ++i)
        if (GameObject* o = destroyObjects_[i]) o->detaching_ = true;
    std::vector<GameObject*>& parents = pruneParents_;
    parents.clear();
    for (std::size_t i = from; i < end; ++i) {
        GameObject* o = destroyObjects_[i];
        if (!o) continue;
        bool goesWithAncestor = false;
        for (GameObject* a = o->parent_; a && !goesWithAncestor; a = a->parent_) goesWithAncestor = a->detaching_;
        if (goesWithAncestor || o->parent_->pruning_) continue;
        o->parent_->pruning_ = true;
        parents.push_back(o->parent_);
    }
    for (GameObject* p : parents) {
        p->pruning_ = false;
        ++p->childrenStamp_;
        // Taken out first and freed after, so no destructor runs while the list is half shifted.
        auto& children = p->children_;
        std::vector<std::unique_ptr<GameObject>> leaving;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (children[i]->detaching_) {
                leaving.push_back(std::move(children[i]));
                continue;
            }
            if (kept != i) children[kept] = std::move(children[i]);
            ++kept;
        }
        children.resize(kept);
        leaving.clear();
    }
}

void World::Forget(GameObject& o) {
    if (o.destroySlot_ < destroyObjects_.size() && destroyObjects_[o.destroySlot_] == &o)
        destroyObjects_[o.destroySlot_] = nullptr;
}

void World::Compact() {
    if (freedSlots_ == 0 || freedSlots_ * 4 < components_.size()) return;
    std::erase(components_, nullptr);
    for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->slot_ = static_cast<std::uint32_t>(i);
    freedSlots_ = 0;
}

} // namespace pg

namespace pg {

Camera* World::MainCamera() const {
    auto& cameras = const_cast<World*>(this)->sets_.Of<Camera>().Items();
    if (mainCamera_ && std::find(cameras.begin(), cameras.end(), mainCamera_) != cameras.end()) return mainCamera_;
    for (Camera* c : cameras)
        if (!c->Target) return c;
    return nullptr;
}

namespace {
void DrawScene(World& world, RenderQueue& queue, const Camera& camera, DrawWriter& writer) {
    SceneWriter scene(writer, camera);
    for (const RenderQueue::Item& item : queue.Update(world.Sets().Of<Renderer>(), camera))
        if (item.Visible) item.R->Emit(scene);
}

void BeginCameraPass(DrawWriter& writer, const Camera& camera) {
    DrawPass& pass = writer.BeginPass(camera.Target, camera.PixelSize());
    pass.Clear = camera.ClearColor;
    pass.ClearColor = camera.Background;
}
} // namespace

RenderQueue& World::QueueOf(const Camera& camera) {
    // Queues of cameras that are gone are dropped; the rest stay, with their order.
    const auto& cameras = sets_.Of<Camera>().Items();
    std::erase_if(queues_, [&](const auto& q) {
        return q.first != &camera && std::find(cameras.begin(), cameras.end(), q.first) == cameras.end();
    });
    for (auto& q : queues_)
        if (q.first == &camera) return *q.second;
    return *queues_.emplace_back(&camera, std::make_unique<RenderQueue>()).second;
}

void World::BuildCameraDrawList(const Camera& camera, DrawList& out) {
    out.Reset();
    DrawWriter writer(out);
    writer.SetGlyphs(&Fonts());
    BeginCameraPass(writer, camera);
    DrawScene(*this, QueueOf(camera), camera, writer);
}

void World::BuildDrawList(DrawList& out) {
    out.Reset();
    DrawWriter writer(out);
    writer.SetGlyphs(&Fonts());
    std::vector<Camera*> cameras = sets_.Of<Camera>().Items();
    // Off-screen cameras first, then screen cameras; each group by depth.
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) {
        if (bool(a->Target) != bool(b->Target)) return bool(a->Target);
        return a->Depth < b->Depth;
    });
    bool screenCleared = false;
    for (Camera* camera : cameras) {
        BeginCameraPass(writer, *camera);
        if (!camera->Target) screenCleared = true;
        DrawScene(*this, QueueOf(*camera), *camera, writer);
    }
    DrawPass& ui = writer.BeginPass(nullptr, screenSize_);
    ui.Clear = !screenCleared;
    DrawInterface(writer);
}

} // namespace pg
