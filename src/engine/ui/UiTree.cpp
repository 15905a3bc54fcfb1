// Walking the interface trees: drawing them into the draw list and finding what the pointer hits.
// Both walks go canvas by canvas in sorting order, and inside a canvas depth-first in sibling
// order, so "drawn later" and "on top" are the same thing.
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Raycast.h"

#include <algorithm>

namespace pg {
namespace {

std::vector<ui::Canvas*> RootCanvases(World& world) {
    std::vector<ui::Canvas*> roots;
    for (ui::Canvas* c : world.Sets().Of<ui::Canvas>().Items()) {
        GameObject* parent = c->Object().Parent();
        if (parent && parent->GetComponentInParent<ui::Canvas>()) continue; // nested: drawn as part of its root
        if (c->Object().Rect()) roots.push_back(c);
    }
    std::stable_sort(roots.begin(), roots.end(),
                     [](const ui::Canvas* a, const ui::Canvas* b) { return a->SortingOrder < b->SortingOrder; });
    return roots;
}

template <class T>
T* LiveComponent(const GameObject& o) {
    T* t = o.GetComponent<T>();
    return t && t->IsActiveAndEnabled() ? t : nullptr;
}

// What a node's components say for drawing and hit-testing, found in one pass over them.
struct NodeParts {
    ui::CanvasGroup* Group = nullptr;
    bool Mask = false;
    bool HasGraphic = false;
};

NodeParts PartsOf(const GameObject& o) {
    NodeParts parts;
    for (std::size_t i = 0; i < o.ComponentCount(); ++i) {
        Component& c = o.ComponentAt(i);
        if (!c.IsActiveAndEnabled()) continue;
        if (auto* g = dynamic_cast<ui::Graphic*>(&c)) parts.HasGraphic = true, (void)g;
        else if (auto* group = dynamic_cast<ui::CanvasGroup*>(&c)) parts.Group = parts.Group ? parts.Group : group;
        else if (dynamic_cast<ui::RectMask*>(&c)) parts.Mask = true;
    }
    return parts;
}

bool Overlaps(const Rect& a, const Rect& b) {
    return a.Min.x < b.Max.x && b.Min.x < a.Max.x && a.Min.y < b.Max.y && b.Min.y < a.Max.y;
}

// `view` is what can be seen: the screen, narrowed by every mask above. A graphic whose rectangle
// lies wholly outside it is not drawn (its children are still visited: they may lie elsewhere).
void DrawNode(GameObject& o, DrawWriter& writer, float alpha, bool clipped, Rect clip, const Rect& view,
              const RectTransform::Placement* parentPlace) {
    if (!o.ActiveInHierarchy() || !o.Rect()) return;
    const NodeParts parts = PartsOf(o);
    if (parts.Group) alpha *= std::clamp(parts.Group->Alpha, 0.0f, 1.0f);
    if (alpha <= 0) return;
    // Placed from the parent's placement: one step per object, not a walk up from each.
    const RectTransform::Placement place = o.Rect()->PlaceUnder(parentPlace);
    Rect screen = place.World();
    Rect seen = view;
    if (parts.Mask) {
        clip = clipped ? clip.Intersect(screen) : screen;
        clipped = true;
        if (clip.Empty()) return;
        seen = seen.Intersect(clip);
    }
    if (parts.HasGraphic && Overlaps(screen, seen)) {
        writer.SetClip(clipped ? &clip : nullptr);
        Vec2 scale = glm::abs(place.Scale);
        ui::UiWriter out(writer, alpha);
        for (std::size_t i = 0; i < o.ComponentCount(); ++i) {
            auto* g = dynamic_cast<ui::Graphic*>(&o.ComponentAt(i));
            if (g && g->IsActiveAndEnabled()) g->Populate(out, screen, scale);
        }
    }
    for (std::size_t i = 0; i < o.ChildCount(); ++i) DrawNode(*o.Child(i), writer, alpha, clipped, clip, seen, &place);
}

struct HitSearch {
    Vec2 Point;
    GameObject* Hit = nullptr;
    bool Interactable = true;
};

void HitNode(GameObject& o, HitSearch& search, bool interactable, bool clipped, Rect clip) {
    if (!o.ActiveInHierarchy() || !o.Rect()) return;
    if (auto* group = LiveComponent<ui::CanvasGroup>(o)) {
        if (!group->BlocksRaycasts) return;
        interactable = interactable && group->Interactable;
    }
    Rect screen = o.Rect()->WorldRect();
    if (LiveComponent<ui::RectMask>(o)) {
        clip = clipped ? clip.Intersect(screen) : screen;
        clipped = true;
        if (!clip.Contains(search.Point)) return; // nothing below can be hit outside the mask
    }
    if (screen.Contains(search.Point) && (!clipped || clip.Contains(search.Point))) {
        for (std::size_t i = 0; i < o.ComponentCount(); ++i) {
            auto* g = dynamic_cast<ui::Graphic*>(&o.ComponentAt(i));
            if (g && g->IsActiveAndEnabled() && g->RaycastTarget) {
                search.Hit = &o;
                search.Interactable = interactable;
                break;
            }
        }
    }
    for (std::size_t i = 0; i < o.ChildCount(); ++i) HitNode(*o.Child(i), search, interactable, clipped, clip);
}

} // namespace

void World::RefreshCanvases() {
    for (ui::Canvas* c : RootCanvases(*this)) {
        c->Refresh();
        ui::RunLayout(c->Object());
    }
}

void World::DrawInterface(DrawWriter& writer) {
    for (ui::Canvas* c : RootCanvases(*this)) {
        c->Refresh();
        ui::RunLayout(c->Object());
        DrawNode(c->Object(), writer, 1.0f, false, {}, Rect{{0, 0}, screenSize_}, nullptr);
    }
    writer.SetClip(nullptr);
}

GameObject* ui::RaycastInterface(World& world, Vec2 screen, bool& interactable) {
    HitSearch search{screen};
    for (ui::Canvas* c : RootCanvases(world)) HitNode(c->Object(), search, true, false, {});
    interactable = search.Interactable;
    return search.Hit;
}

} // namespace pg
