#pragma once
// A horizontal slider: pressing or dragging over its rectangle sets the value from the pointer's
// position; the fill rectangle's right anchor and the handle's anchors follow the value.
#include "engine/Event.h"
#include "engine/input/Pointer.h"
#include "engine/scene/Component.h"

namespace pg {
class RectTransform;
}

namespace pg::ui {

class Slider : public Component, public PointerHandler {
public:
    float MinValue = 0;
    float MaxValue = 1;
    bool WholeNumbers = false;
    bool Interactable = true;
    RectTransform* Fill = nullptr;
    RectTransform* Handle = nullptr;
    Event<float> OnValueChanged;

    float Value() const { return value_; }
    void SetValue(float value);
    float NormalizedValue() const;

    std::uint32_t Events() const override { return PointerDownEvent | BeginDragEvent | DragEvent; }
    void OnPointerDown(PointerEventData& e) override { FromPointer(e); }
    void OnBeginDrag(PointerEventData& e) override { FromPointer(e); }
    void OnDrag(PointerEventData& e) override { FromPointer(e); }

private:
    void FromPointer(const PointerEventData& e);
    void UpdateVisuals();
    float value_ = 0;
};

} // namespace pg::ui
