/*
 * Sizes the root rectangle of an interface to the world's screen and registers the canvas in the
 * world's set of canvases while it is enabled.
 */
#include "engine/ui/Canvas.h"

#include "base/Log.h"
#include "engine/World.h"

#include <algorithm>
#include <cmath>

namespace pg::ui {

float Canvas::ScaleFactor() const {
    if (Scaling == ScaleMode::ConstantPixelSize) return ConstantScale > 0 ? ConstantScale : 1;
    Vec2 screen = GetWorld().ScreenSize();
    if (ReferenceResolution.x <= 0 || ReferenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    if (Scaling == ScaleMode::Expand) return std::min(screen.x / ReferenceResolution.x, screen.y / ReferenceResolution.y);
    float w = std::log2(screen.x / ReferenceResolution.x);
    float h = std::log2(screen.y / ReferenceResolution.y);
    // Blending logarithms makes Match 0.5 the geometric mean of both ratios: a 1080 × 2400 screen
    // against 1080 × 1920 has ratios 1 and 1.25 and gives about 1.118.
    return std::exp2(w + (h - w) * std::clamp(Match, 0.0f, 1.0f));
}

void Canvas::Refresh() {
    if (RectTransform* rt = Object().Rect()) rt->SetRoot(GetWorld().ScreenSize(), ScaleFactor());
}

void Canvas::Awake() {
    if (!Object().Rect()) Log::Error("Canvas on '" + Object().Name() + "', which is not an interface object");
    Refresh();
}

void Canvas::OnEnable() { GetWorld().Sets().Of<Canvas>().Add(this); }
void Canvas::OnDisable() { GetWorld().Sets().Of<Canvas>().Remove(this); }

} // namespace pg::ui
