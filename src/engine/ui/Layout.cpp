/*
 * Places child rectangles in rows and grids and lets a group take the size of its content. Enabled
 * groups register in the world's set; RunLayout gathers those at or under a root and calls
 * ApplyIfChanged on them deepest first, then again from the top down. That method compares the
 * size, child stamp and settings with those saved after the last run and calls Apply when one
 * differs. Apply counts positions from the parent's top-left corner, and Place turns them into
 * anchored positions.
 */
#include "engine/ui/Layout.h"

#include "engine/World.h"
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <cmath>

namespace pg::ui {
namespace {

std::vector<RectTransform*> LaidOutChildren(GameObject& o) {
    std::vector<RectTransform*> out;
    for (std::size_t i = 0; i < o.ChildCount(); ++i) {
        GameObject* c = o.Child(i);
        if (c->ActiveSelf() && c->Rect()) out.push_back(c->Rect());
    }
    return out;
}

// Puts a child's rectangle at (x, y) from the parent's top-left corner (y grows downwards).
void Place(RectTransform& rt, float x, float y, Vec2 size) {
    // Both anchors sit on the top-left corner, and anchored y grows upwards. At (10, 20) with size
    // (100, 40) and a centred pivot the anchored position is (60, -40).
    rt.SetAnchors({0, 1}, {0, 1});
    rt.SetSizeDelta(size);
    Vec2 p = rt.Pivot();
    rt.SetAnchoredPosition({x + size.x * p.x, -(y + size.y * (1 - p.y))});
}

// Free space may be negative: a child taller than the row then sticks out evenly on both sides
// with Center, and at the top with End.
float AlignOffset(Align a, float free) {
    return a == Align::Start ? 0 : a == Align::Center ? free * 0.5f : free;
}


} // namespace

void LayoutGroup::OnEnable() {
    // Forces a fresh layout, whatever was saved before the group was disabled.
    applied_ = false;
    GetWorld().Sets().Of<LayoutGroup>().Add(this);
}
void LayoutGroup::OnDisable() { GetWorld().Sets().Of<LayoutGroup>().Remove(this); }

LayoutGroup::Settings LayoutGroup::CurrentSettings() const { return {Pad.Left, Pad.Right, Pad.Top, Pad.Bottom}; }

bool LayoutGroup::ApplyIfChanged() {
    RectTransform* self = Object().Rect();
    if (!self) return false;
    const Settings settings = CurrentSettings();
    if (applied_ && self->Size() == appliedSize_ && Object().ChildrenLayoutStamp() == appliedStamp_ &&
        settings == appliedSettings_)
        return false;
    Apply();
    // Taken after applying: placing the children changes the stamp, and the size may follow
    // the content.
    applied_ = true;
    appliedSize_ = self->Size();
    appliedStamp_ = Object().ChildrenLayoutStamp();
    appliedSettings_ = settings;
    return true;
}

// Slots 0 to 3 hold the padding. A setting left out here can change without the group being laid
// out again.
HorizontalLayoutGroup::Settings HorizontalLayoutGroup::CurrentSettings() const {
    Settings s = LayoutGroup::CurrentSettings();
    s[4] = Spacing;
    s[5] = float(RowAlign);
    s[6] = float(ChildAlign);
    // The three flags get one bit each, so every combination is a different number: width control
    // with fitting is 1 + 4 = 5.
    s[7] = float(ControlChildWidth) + 2 * float(ControlChildHeight) + 4 * float(FitWidthToContent);
    return s;
}

GridLayoutGroup::Settings GridLayoutGroup::CurrentSettings() const {
    Settings s = LayoutGroup::CurrentSettings();
    s[4] = CellSize.x;
    s[5] = CellSize.y;
    s[6] = Spacing.x;
    s[7] = Spacing.y;
    s[8] = float(Columns);
    s[9] = float(RowAlign);
    s[10] = float(FitHeightToContent);
    return s;
}

void HorizontalLayoutGroup::Apply() {
    RectTransform* self = Object().Rect();
    if (!self) return;
    auto children = LaidOutChildren(Object());
    Vec2 inner = self->Size() - Vec2(Pad.Left + Pad.Right, Pad.Top + Pad.Bottom);
    float spacing = children.empty() ? 0 : Spacing * float(children.size() - 1);
    // Three children in 320 with spacing 10 get (320 - 20) / 3 = 100 each.
    float shared = children.empty() ? 0 : std::max(0.0f, (inner.x - spacing) / float(children.size()));
    float total = spacing;
    for (RectTransform* c : children) total += ControlChildWidth ? shared : c->Size().x;
    if (FitWidthToContent) {
        self->SetSizeWithCurrentAnchors(0, total + Pad.Left + Pad.Right);
        // After fitting, no free width is left, so RowAlign has no effect.
        inner.x = total;
    }
    float x = Pad.Left + AlignOffset(RowAlign, std::max(0.0f, inner.x - total));
    for (RectTransform* c : children) {
        Vec2 size = c->Size();
        if (ControlChildWidth) size.x = shared;
        if (ControlChildHeight) size.y = inner.y;
        float y = Pad.Top + AlignOffset(ChildAlign, inner.y - size.y);
        Place(*c, x, y, size);
        x += size.x + Spacing;
    }
}

int GridLayoutGroup::ColumnCount() const {
    if (Columns > 0) return Columns;
    RectTransform* self = Object().Rect();
    float inner = self ? self->Size().x - Pad.Left - Pad.Right : 0;
    // The last column needs no spacing after it, hence the one added: 320 wide with cells of 100
    // and spacing 10 gives 330 / 110 = 3. The result is at least 1 because Apply divides by it.
    return std::max(1, int(std::floor((inner + Spacing.x) / std::max(1e-3f, CellSize.x + Spacing.x))));
}

void GridLayoutGroup::Apply() {
    RectTransform* self = Object().Rect();
    if (!self) return;
    auto children = LaidOutChildren(Object());
    int columns = ColumnCount();
    // Rounds up: 7 children in 3 columns make 3 rows.
    int rows = (int(children.size()) + columns - 1) / columns;
    if (FitHeightToContent) {
        float h = rows > 0 ? rows * CellSize.y + (rows - 1) * Spacing.y : 0;
        self->SetSizeWithCurrentAnchors(1, h + Pad.Top + Pad.Bottom);
    }
    // The width of a full row, so a short last row starts at the same left edge as the others.
    float rowWidth = columns * CellSize.x + (columns - 1) * Spacing.x;
    float inner = self->Size().x - Pad.Left - Pad.Right;
    float x0 = Pad.Left + AlignOffset(RowAlign, std::max(0.0f, inner - rowWidth));
    for (std::size_t i = 0; i < children.size(); ++i) {
        int col = int(i) % columns, row = int(i) / columns;
        Place(*children[i], x0 + col * (CellSize.x + Spacing.x), Pad.Top + row * (CellSize.y + Spacing.y), CellSize);
    }
}

void RunLayout(GameObject& root) {
    const auto& groups = root.GetWorld().Sets().Of<LayoutGroup>().Items();
    if (groups.empty()) return; // nothing to lay out
    // The live groups under the root, deepest first: found from the set of groups rather than by
    // walking every object of the tree.
    struct Entry {
        int Depth;
        LayoutGroup* Group;
    };
    std::vector<Entry> under;
    for (LayoutGroup* g : groups) {
        GameObject& o = g->Object();
        if (&o != &root && !o.IsDescendantOf(root)) continue;
        int depth = 0;
        for (const GameObject* p = o.Parent(); p; p = p->Parent()) ++depth;
        under.push_back({depth, g});
    }
    std::stable_sort(under.begin(), under.end(), [](const Entry& a, const Entry& b) { return a.Depth > b.Depth; });
    for (const Entry& e : under) e.Group->ApplyIfChanged();
    // A group the first pass left settled costs just the comparison here; one resized by its
    // parent since then is applied again.
    for (auto it = under.rbegin(); it != under.rend(); ++it) it->Group->ApplyIfChanged();
}

} // namespace pg::ui
