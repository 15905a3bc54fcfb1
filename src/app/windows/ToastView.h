#pragma once
// Draws the toasts (services/ui/Toasts.h) one at a time near the bottom of the screen: a dark
// rounded label that fades in, stays for Toasts::ShowTime seconds and fades out. Texts that are
// localisation keys are shown translated.
#include "engine/scene/Component.h"

namespace pg {

namespace ui {
class CanvasGroup;
class Text;
} // namespace ui

class ToastView final : public Component {
public:
    static constexpr float FadeTime = 0.2f;

    // Builds the view on its own canvas above everything.
    static ToastView& Create(World& world);

protected:
    void Update(float dt) override;

private:
    GameObject* panel_ = nullptr;
    ui::CanvasGroup* group_ = nullptr;
    ui::Text* text_ = nullptr;
    float shown_ = -1; // seconds the current toast has been up; below 0: none
};

} // namespace pg
