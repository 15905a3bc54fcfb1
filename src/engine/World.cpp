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
    if (c.startQueued_) std::erase(startQueue_, &c);
    std::replace(destroyComponents_.begin(), destroyComponents_.end(), &c, static_cast<Component*>(nullptr));
}

void World::RunStarts() {
    // A Start may enable further components; they are appended and start in this same pass.
    for (std::size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i];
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
        for (std::size_t i = 0; i < destroyObjects_.size(); ++i) {
            GameObject* o = destroyObjects_[i];
            if (!o) continue;
            o->RunDisable();
            o->RunDestroy();
            std::unique_ptr<GameObject> owned = o->DetachFromParent();
            owned.reset();
        }
        destroyObjects_.clear();
    }
    Compact();
}

void World::Forget(GameObject& o) { std::replace(destroyObjects_.begin(), destroyObjects_.end(), &o, static_cast<GameObject*>(nullptr)); }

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
void DrawScene(World& world, const Camera& camera, DrawWriter& writer) {
    struct Item {
        const Renderer* R;
        float Distance;
        std::size_t Order;
    };
    std::vector<Item> items;
    Vec3 eye = camera.Object().GetTransform().Position();
    const auto& renderers = world.Sets().Of<Renderer>().Items();
    items.reserve(renderers.size());
    for (std::size_t i = 0; i < renderers.size(); ++i) {
        const Renderer* r = renderers[i];
        if (!(camera.CullingMask & (1u << (r->Layer & 31)))) continue;
        Vec3 d = r->SortPoint() - eye;
        items.push_back({r, glm::dot(d, d), i});
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.R->SortingOrder != b.R->SortingOrder) return a.R->SortingOrder < b.R->SortingOrder;
        return a.Distance > b.Distance;
    });
    SceneWriter scene(writer, camera);
    for (const Item& item : items) item.R->Emit(scene);
}

void BeginCameraPass(DrawWriter& writer, const Camera& camera) {
    DrawPass& pass = writer.BeginPass(camera.Target, camera.PixelSize());
    pass.Clear = camera.ClearColor;
    pass.ClearColor = camera.Background;
}
} // namespace

void World::BuildCameraDrawList(const Camera& camera, DrawList& out) {
    out.Reset();
    DrawWriter writer(out);
    writer.SetGlyphs(&Fonts());
    BeginCameraPass(writer, camera);
    DrawScene(*this, camera, writer);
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
        DrawScene(*this, *camera, writer);
    }
    DrawPass& ui = writer.BeginPass(nullptr, screenSize_);
    ui.Clear = !screenCleared;
    DrawInterface(writer);
}

} // namespace pg
