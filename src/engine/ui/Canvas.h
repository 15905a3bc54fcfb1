#pragma once
// The root of an interface: its object's rectangle covers the screen. With ScaleWithScreenSize
// one canvas unit is scaled so the reference resolution fits the screen, matching its width
// (Match 0), its height (Match 1) or a blend in between (logarithmic, as layout tools do). With
// Expand the reference fits inside the screen whole: the canvas is at least the reference in both
// directions and grows in the screen's longer one.
// Canvases draw after the 3D scene, in increasing SortingOrder; inside a canvas children draw
// in sibling order. The canvas must sit on an interface object (World::CreateUiObject).
#include "engine/scene/Component.h"
#include "base/Math.h"

namespace pg::ui {

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, Expand };

class Canvas : public Component {
public:
    ScaleMode Scaling = ScaleMode::ScaleWithScreenSize;
    Vec2 ReferenceResolution{1080, 1920};
    float Match = 0;        // 0 = width, 1 = height
    float ConstantScale = 1; // for ConstantPixelSize
    int SortingOrder = 0;

    float ScaleFactor() const;
    // Places the canvas over the world's screen; the world does this before drawing and
    // before routing input, code that reads rectangles right after a resize may call it too.
    void Refresh();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};

// Alpha multiplies down the tree; Interactable false makes the elements below refuse input (they
// still take the hit, so nothing behind them gets it); BlocksRaycasts false lets the pointer pass
// through them to whatever is behind.
class CanvasGroup : public Component {
public:
    float Alpha = 1;
    bool Interactable = true;
    bool BlocksRaycasts = true;
};

// Clips its object's subtree (itself included) to its rectangle.
class RectMask : public Component {};

} // namespace pg::ui
