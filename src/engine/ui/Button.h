#pragma once
// Buttons and toggles: they take clicks while Interactable (and while no canvas group above them
// refuses input), and tint an optional target graphic by state.
#include "engine/Event.h"
#include "engine/input/Pointer.h"
#include "engine/scene/Component.h"
#include "base/Math.h"

namespace pg {
class GameObject;
}

namespace pg::ui {

class Graphic;

class Selectable : public Component, public PointerHandler {
public:
    bool Interactable = true;
    Graphic* TargetGraphic = nullptr;
    Color NormalColor = colors::White;
    Color PressedColor{0.78f, 0.78f, 0.78f, 1};
    Color DisabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    bool Pressed() const { return pressed_; }
    std::uint32_t Events() const override { return PointerDownEvent | PointerUpEvent | PointerClickEvent; }
    void OnPointerDown(PointerEventData&) override;
    void OnPointerUp(PointerEventData&) override;

protected:
    void LateUpdate(float dt) override;
    void OnDisable() override;

private:
    bool pressed_ = false;
};

class Button : public Selectable {
public:
    Event<> OnClick;
    void OnPointerClick(PointerEventData&) override;
};

class Toggle : public Selectable {
public:
    // Shown while on.
    GameObject* Checkmark = nullptr;
    Event<bool> OnValueChanged;

    bool IsOn() const { return on_; }
    // Raises OnValueChanged when the value changes, unless silent.
    enum class Notify { Yes, No };
    void SetIsOn(bool on, Notify notify = Notify::Yes);
    void OnPointerClick(PointerEventData&) override;

protected:
    void Start() override;

private:
    bool on_ = false;
};

} // namespace pg::ui
