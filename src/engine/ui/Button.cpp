/*
 * Keeps the pressed and on/off state of controls. Pointer events change that state or raise
 * events, while the tint is chosen afresh in each LateUpdate, so a change to Interactable needs no
 * call.
 */
#include "engine/ui/Button.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"

namespace pg::ui {

void Selectable::OnPointerDown(PointerEventData&) { pressed_ = Interactable; }
void Selectable::OnPointerUp(PointerEventData&) { pressed_ = false; }
void Selectable::OnDisable() { pressed_ = false; }

void Selectable::LateUpdate(float) {
    if (TargetGraphic) TargetGraphic->Tint = !Interactable ? DisabledColor : pressed_ ? PressedColor : NormalColor;
}

void Button::OnPointerClick(PointerEventData&) {
    if (Interactable) OnClick.Raise();
}

void Toggle::SetIsOn(bool on, Notify notify) {
    if (Checkmark) Checkmark->SetActive(on);
    if (on_ == on) return;
    // Stored before raising, so a handler reads the new value and setting the same one again
    // raises nothing.
    on_ = on;
    if (notify == Notify::Yes) OnValueChanged.Raise(on_);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (Interactable) SetIsOn(!on_);
}

void Toggle::Start() {
    if (Checkmark) Checkmark->SetActive(on_);
}

} // namespace pg::ui
