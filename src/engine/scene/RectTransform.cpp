/*
 * Turns anchors, pivot, offsets and scales into rectangles and a mapping to screen pixels. Resolve
 * does the arithmetic over the chain of ancestors, and LocalRect, ToWorld and WorldRect take their
 * answers from it; PlaceUnder applies a single step of it to a parent placement the caller already
 * has. Nothing is cached, so a query walks the chain again and sees the current fields. The
 * setters here change fields directly and call Touched to report the change to the owner object.
 */
#include "engine/scene/RectTransform.h"

#include "engine/scene/GameObject.h"

#include <vector>

namespace pg {

const RectTransform* RectTransform::ParentRectTransform() const {
    GameObject* parent = owner_->Parent();
    return parent ? parent->Rect() : nullptr;
}

Rect RectTransform::ParentRect() const {
    // A root measures against the screen in canvas units, centred on zero: 1920x1080 at scale 2
    // gives (-480,-270) to (480,270).
    if (root_) {
        Vec2 size = rootScreen_ / rootScale_;
        return {-size * 0.5f, size * 0.5f};
    }
    const RectTransform* parent = ParentRectTransform();
    return parent ? parent->LocalRect() : Rect{};
}

Rect RectTransform::LocalRect() const {
    Rect local;
    Resolve(local);
    return local;
}

// The result is relative to the parent's pivot, because the parent rectangle is too.
Vec2 RectTransform::PivotInParent() const {
    if (root_) return {0, 0};
    Rect parent = ParentRect();
    Vec2 anchorLo = parent.Min + anchorMin_ * parent.Size();
    Vec2 anchorHi = parent.Min + anchorMax_ * parent.Size();
    return anchorLo + (anchorHi - anchorLo) * pivot_ + anchoredPosition_;
}

RectTransform::Mapping RectTransform::ToWorld() const {
    Rect unused;
    return Resolve(unused);
}

RectTransform::Mapping RectTransform::Resolve(Rect& localRect) const {
    // One walk up to the root, then down again: every level's rectangle is computed once from
    // its parent's (a recursive definition would redo the whole chain at every level).
    // Interface trees are shallow; the stack array covers them, deeper ones spill to the heap.
    const RectTransform* inlineChain[32];
    std::vector<const RectTransform*> deepChain;
    const RectTransform** chain = inlineChain;
    int n = 0;
    // Collects this object first and the outermost last, stopping at a root even if that object
    // has a parent.
    for (const RectTransform* at = this; at; at = at->root_ ? nullptr : at->ParentRectTransform()) {
        if (n == 32 && deepChain.empty()) deepChain.assign(inlineChain, inlineChain + 32);
        if (n >= 32) {
            deepChain.push_back(at);
            // Fetched again after each push, since growing the vector can move its storage.
            chain = deepChain.data();
        } else {
            inlineChain[n] = at;
        }
        ++n;
    }
    Rect parent{};
    Mapping map{};
    // Without a root the walk starts from an empty rectangle and an identity mapping, so the
    // outermost size is just its sizeDelta_.
    for (int i = n - 1; i >= 0; --i) {
        const RectTransform& rt = *chain[i];
        if (rt.root_) {
            Vec2 size = rt.rootScreen_ / rt.rootScale_;
            parent = {-size * 0.5f, size * 0.5f};
        }
        Vec2 anchorLo = parent.Min + rt.anchorMin_ * parent.Size();
        Vec2 anchorHi = parent.Min + rt.anchorMax_ * parent.Size();
        Vec2 size = (anchorHi - anchorLo) + rt.sizeDelta_;
        Rect own{-size * rt.pivot_, size * (Vec2(1) - rt.pivot_)};
        if (rt.root_) map = {rt.rootScreen_ * 0.5f, rt.rootScale_ * rt.scale_};
        else map = {map.Apply(anchorLo + (anchorHi - anchorLo) * rt.pivot_ + rt.anchoredPosition_), map.Scale * rt.scale_};
        parent = own;
    }
    localRect = parent;
    return map;
}

Vec2 RectTransform::LocalToWorld(Vec2 local) const { return ToWorld().Apply(local); }

Vec2 RectTransform::WorldToLocal(Vec2 world) const {
    Mapping m = ToWorld();
    // Keeps the sign for mirrored scales and replaces a zero scale by 1e-12, so the division below
    // never divides by zero.
    Vec2 scale = glm::max(glm::abs(m.Scale), Vec2(1e-12f)) * glm::sign(m.Scale + Vec2(1e-30f));
    return (world - m.Origin) / scale;
}

Vec2 RectTransform::WorldScale() const { return ToWorld().Scale; }

Rect RectTransform::Placement::World() const {
    Vec2 a = Origin + Scale * Local.Min, b = Origin + Scale * Local.Max;
    // A negative scale swaps the corners; min and max put them back in order.
    return {glm::min(a, b), glm::max(a, b)};
}

RectTransform::Placement RectTransform::PlaceUnder(const Placement* parent) const {
    Placement out;
    // A root takes its rectangle from the screen, so a given parent placement is ignored.
    if (root_ || !parent) {
        Mapping m = Resolve(out.Local);
        out.Origin = m.Origin;
        out.Scale = m.Scale;
        return out;
    }
    // One step of Resolve's walk down.
    const Rect& p = parent->Local;
    Vec2 anchorLo = p.Min + anchorMin_ * p.Size();
    Vec2 anchorHi = p.Min + anchorMax_ * p.Size();
    Vec2 size = (anchorHi - anchorLo) + sizeDelta_;
    out.Local = {-size * pivot_, size * (Vec2(1) - pivot_)};
    out.Origin = parent->Origin + parent->Scale * (anchorLo + (anchorHi - anchorLo) * pivot_ + anchoredPosition_);
    out.Scale = parent->Scale * scale_;
    return out;
}

Rect RectTransform::WorldRect() const {
    Rect local;
    Mapping m = Resolve(local);
    Vec2 a = m.Apply(local.Min);
    Vec2 b = m.Apply(local.Max);
    return {glm::min(a, b), glm::max(a, b)};
}

Vec2 RectTransform::OffsetMin() const {
    Rect parent = ParentRect();
    Vec2 anchorLo = parent.Min + anchorMin_ * parent.Size();
    return PivotInParent() + LocalRect().Min - anchorLo;
}

Vec2 RectTransform::OffsetMax() const {
    Rect parent = ParentRect();
    Vec2 anchorHi = parent.Min + anchorMax_ * parent.Size();
    return PivotInParent() + LocalRect().Max - anchorHi;
}

void RectTransform::SetOffsetMin(Vec2 offset) {
    Vec2 delta = offset - OffsetMin();
    sizeDelta_ -= delta;
    // Moves the pivot so the max corner stays put. With pivot 0.5 and size 100, a delta of 10
    // gives size 90 and a pivot shift of 5: the edges go from -50 and 50 to -40 and 50.
    anchoredPosition_ += delta * (Vec2(1) - pivot_);
    Touched();
}

void RectTransform::SetOffsetMax(Vec2 offset) {
    Vec2 delta = offset - OffsetMax();
    sizeDelta_ += delta;
    anchoredPosition_ += delta * pivot_;
    Touched();
}

void RectTransform::Stretch(Vec2 insetMin, Vec2 insetMax) {
    anchorMin_ = {0, 0};
    anchorMax_ = {1, 1};
    pivot_ = {0.5f, 0.5f};
    sizeDelta_ = -(insetMin + insetMax);
    // Unequal insets shift the centre: 10 and 30 in a parent from -100 to 100 give size 160 around
    // -10, so -90 to 70.
    anchoredPosition_ = (insetMin - insetMax) * 0.5f;
    Touched();
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    Rect parent = ParentRect();
    float anchorSize = (anchorMax_[axis] - anchorMin_[axis]) * parent.Size()[axis];
    // The anchor span already counts towards the size: anchors 0.25 to 0.75 in a 400 wide parent
    // span 200, so a size of 150 stores -50.
    sizeDelta_[axis] = size - anchorSize;
    Touched();
}

void RectTransform::Touched() { owner_->NoteLayoutChange(); }

void RectTransform::SetRoot(Vec2 screenSize, float scale) {
    if (root_ && rootScreen_ == screenSize && rootScale_ == (scale > 0 ? scale : 1)) return;
    Touched();
    root_ = true;
    rootScreen_ = screenSize;
    rootScale_ = scale > 0 ? scale : 1;
    pivot_ = {0.5f, 0.5f};
    // Coinciding anchors span nothing, so the size comes from sizeDelta_ alone.
    anchorMin_ = anchorMax_ = {0.5f, 0.5f};
    anchoredPosition_ = {0, 0};
    sizeDelta_ = rootScreen_ / rootScale_;
}

} // namespace pg
