#include "engine/scene/RectTransform.h"

#include "engine/scene/GameObject.h"

namespace pg {

const RectTransform* RectTransform::ParentRectTransform() const {
    GameObject* parent = owner_->Parent();
    return parent ? parent->Rect() : nullptr;
}

Rect RectTransform::ParentRect() const {
    if (root_) {
        Vec2 size = rootScreen_ / rootScale_;
        return {-size * 0.5f, size * 0.5f};
    }
    const RectTransform* parent = ParentRectTransform();
    return parent ? parent->LocalRect() : Rect{};
}

Rect RectTransform::LocalRect() const {
    Rect parent = ParentRect();
    Vec2 anchorSize = (anchorMax_ - anchorMin_) * parent.Size();
    Vec2 size = anchorSize + sizeDelta_;
    return {-size * pivot_, size * (Vec2(1) - pivot_)};
}

Vec2 RectTransform::PivotInParent() const {
    if (root_) return {0, 0};
    Rect parent = ParentRect();
    Vec2 anchorLo = parent.Min + anchorMin_ * parent.Size();
    Vec2 anchorHi = parent.Min + anchorMax_ * parent.Size();
    return anchorLo + (anchorHi - anchorLo) * pivot_ + anchoredPosition_;
}

RectTransform::Mapping RectTransform::ToWorld() const {
    if (root_) {
        // Scale is the canvas factor times the canvas object's own scale, origin the screen centre.
        return {rootScreen_ * 0.5f, rootScale_ * scale_};
    }
    const RectTransform* parent = ParentRectTransform();
    Mapping outer = parent ? parent->ToWorld() : Mapping{};
    return {outer.Apply(PivotInParent()), outer.Scale * scale_};
}

Vec2 RectTransform::LocalToWorld(Vec2 local) const { return ToWorld().Apply(local); }

Vec2 RectTransform::WorldToLocal(Vec2 world) const {
    Mapping m = ToWorld();
    Vec2 scale = glm::max(glm::abs(m.Scale), Vec2(1e-12f)) * glm::sign(m.Scale + Vec2(1e-30f));
    return (world - m.Origin) / scale;
}

Vec2 RectTransform::WorldScale() const { return ToWorld().Scale; }

Rect RectTransform::WorldRect() const {
    Mapping m = ToWorld();
    Rect local = LocalRect();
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
    anchoredPosition_ += delta * (Vec2(1) - pivot_);
}

void RectTransform::SetOffsetMax(Vec2 offset) {
    Vec2 delta = offset - OffsetMax();
    sizeDelta_ += delta;
    anchoredPosition_ += delta * pivot_;
}

void RectTransform::Stretch(Vec2 insetMin, Vec2 insetMax) {
    anchorMin_ = {0, 0};
    anchorMax_ = {1, 1};
    pivot_ = {0.5f, 0.5f};
    sizeDelta_ = -(insetMin + insetMax);
    anchoredPosition_ = (insetMin - insetMax) * 0.5f;
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    Rect parent = ParentRect();
    float anchorSize = (anchorMax_[axis] - anchorMin_[axis]) * parent.Size()[axis];
    sizeDelta_[axis] = size - anchorSize;
}

void RectTransform::SetRoot(Vec2 screenSize, float scale) {
    root_ = true;
    rootScreen_ = screenSize;
    rootScale_ = scale > 0 ? scale : 1;
    pivot_ = {0.5f, 0.5f};
    anchorMin_ = anchorMax_ = {0.5f, 0.5f};
    anchoredPosition_ = {0, 0};
    sizeDelta_ = rootScreen_ / rootScale_;
}

} // namespace pg
