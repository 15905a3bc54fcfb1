/*
 * Clamps a value set directly or taken from the pointer, then moves the fill and handle anchors to
 * match before listeners hear of a change.
 */
#include "engine/ui/Slider.h"

#include "engine/scene/GameObject.h"

#include <algorithm>
#include <cmath>

namespace pg::ui {

float Slider::NormalizedValue() const {
    return MaxValue > MinValue ? (value_ - MinValue) / (MaxValue - MinValue) : 0;
}

void Slider::SetValue(float value) {
    // std::clamp needs an ordered pair, so limits given backwards (10 and 0) still bound the value
    // to 0..10.
    float lo = std::min(MinValue, MaxValue), hi = std::max(MinValue, MaxValue);
    value = std::clamp(value, lo, hi);
    if (WholeNumbers) value = std::nearbyint(value);
    bool changed = value != value_;
    value_ = value;
    UpdateVisuals();
    if (changed) OnValueChanged.Raise(value_);
}

void Slider::UpdateVisuals() {
    float t = NormalizedValue();
    if (Fill) {
        Fill->SetAnchorMin({0, Fill->AnchorMin().y});
        Fill->SetAnchorMax({t, Fill->AnchorMax().y});
    }
    if (Handle) {
        Handle->SetAnchorMin({t, Handle->AnchorMin().y});
        Handle->SetAnchorMax({t, Handle->AnchorMax().y});
    }
}

void Slider::FromPointer(const PointerEventData& e) {
    RectTransform* rt = Object().Rect();
    if (!Interactable || !rt) return;
    pg::Rect r = rt->WorldRect();
    // Guards the division below, since a rectangle without width gives no pointer fraction.
    if (r.Width() <= 0) return;
    float t = std::clamp((e.Position.x - r.Min.x) / r.Width(), 0.0f, 1.0f);
    SetValue(MinValue + t * (MaxValue - MinValue));
}

} // namespace pg::ui
