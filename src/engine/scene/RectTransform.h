#pragma once
// Placement of an interface object inside its parent's rectangle, the usual anchor model:
// - AnchorMin/AnchorMax are fractions of the parent rectangle; the anchor rectangle spans them.
// - Size = anchor rectangle size + SizeDelta.
// - The pivot (a fraction of the own rectangle) sits at the anchor reference point (the anchor
//   rectangle interpolated at the pivot) plus AnchoredPosition.
// - OffsetMin/OffsetMax are the own corners relative to the anchor rectangle's corners.
// - LocalScale scales the object and its children about the pivot.
// An object under a Canvas is placed in canvas units; WorldRect() is in screen pixels. The
// transform's 3D position and rotation are not used for interface objects.
#include "base/Math.h"

namespace pg {

class GameObject;

class RectTransform {
public:
    explicit RectTransform(GameObject& owner) : owner_(&owner) {}
    RectTransform(const RectTransform&) = delete;
    RectTransform& operator=(const RectTransform&) = delete;

    Vec2 AnchorMin() const { return anchorMin_; }
    Vec2 AnchorMax() const { return anchorMax_; }
    Vec2 Pivot() const { return pivot_; }
    Vec2 AnchoredPosition() const { return anchoredPosition_; }
    Vec2 SizeDelta() const { return sizeDelta_; }
    Vec2 LocalScale() const { return scale_; }
    // Every change tells the parent object, so layout groups know to place their children again.
    void SetAnchorMin(Vec2 v) { Assign(anchorMin_, v); }
    void SetAnchorMax(Vec2 v) { Assign(anchorMax_, v); }
    void SetAnchors(Vec2 min, Vec2 max) { Assign(anchorMin_, min), Assign(anchorMax_, max); }
    void SetPivot(Vec2 v) { Assign(pivot_, v); }
    void SetAnchoredPosition(Vec2 v) { Assign(anchoredPosition_, v); }
    void SetSizeDelta(Vec2 v) { Assign(sizeDelta_, v); }
    void SetLocalScale(Vec2 v) { Assign(scale_, v); }

    Vec2 OffsetMin() const;
    Vec2 OffsetMax() const;
    void SetOffsetMin(Vec2 offset);
    void SetOffsetMax(Vec2 offset);
    // Anchors (0,0)-(1,1) with the given insets: the object fills its parent.
    void Stretch(Vec2 insetMin = {0, 0}, Vec2 insetMax = {0, 0});

    // Resizes along one axis (0 = x, 1 = y) keeping the pivot where it is.
    void SetSizeWithCurrentAnchors(int axis, float size);

    // The own rectangle in local units, relative to the pivot.
    Rect LocalRect() const;
    Vec2 Size() const { return LocalRect().Size(); }
    // The own rectangle in screen pixels (in canvas units times the scales above it).
    Rect WorldRect() const;
    // Local point (relative to the pivot) to screen pixels, and back.
    Vec2 LocalToWorld(Vec2 local) const;
    Vec2 WorldToLocal(Vec2 world) const;
    // The combined scale from local units to screen pixels.
    Vec2 WorldScale() const;

    // Where this object lands given where its parent landed, for walking a tree from the root
    // down in one step per object: its mapping to screen pixels and its own local rectangle.
    struct Placement {
        Vec2 Origin{0, 0};
        Vec2 Scale{1, 1};
        pg::Rect Local;
        pg::Rect World() const;
    };
    // `parent`: the parent's placement; null works it out from the ancestors.
    Placement PlaceUnder(const Placement* parent) const;

    // A Canvas makes its object the root of a screen: the rectangle covers the screen, one
    // canvas unit is `scale` pixels.
    void SetRoot(Vec2 screenSize, float scale);
    bool IsRoot() const { return root_; }

private:
    struct Mapping {
        Vec2 Origin{0, 0};
        Vec2 Scale{1, 1};
        Vec2 Apply(Vec2 p) const { return Origin + Scale * p; }
    };
    Rect ParentRect() const;
    Vec2 PivotInParent() const;
    Mapping ToWorld() const;
    // The mapping to screen pixels and the own local rectangle, in one walk of the ancestors.
    Mapping Resolve(Rect& localRect) const;
    const RectTransform* ParentRectTransform() const;
    void Assign(Vec2& field, Vec2 value) {
        if (field == value) return;
        field = value;
        Touched();
    }
    void Touched();

    GameObject* owner_;
    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 anchoredPosition_{0, 0};
    Vec2 sizeDelta_{100, 100};
    Vec2 scale_{1, 1};
    bool root_ = false;
    Vec2 rootScreen_{0, 0};
    float rootScale_ = 1;
};

} // namespace pg
