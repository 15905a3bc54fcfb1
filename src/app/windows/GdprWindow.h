#pragma once
// The consent window of the first start: a card with the text, links to the terms and the privacy
// policy, an options link that shows a warning block, and the accept button. The back key only
// hides the warning block; the window never closes by it.
#include "services/windows/BaseWindow.h"

namespace pg {

class AppServices;
namespace ui {
class Button;
}

class GdprWindow final : public BaseWindow {
public:
    GdprWindow() { Style = ActivateStyle::SetActive; }

    ui::Button* acceptButton = nullptr;
    ui::Button* termsButton = nullptr;
    ui::Button* privacyButton = nullptr;
    ui::Button* optionsButton = nullptr;
    GameObject* warningBlock = nullptr;
    ui::Button* okButton = nullptr;

    void Init();
    void Accept();
    void OnLink(std::string_view link);
    bool BackButtonClick() override;
    std::string GetName() const override { return "GdprWindow"; }

    // Builds the window under parent (the "gdpr_window" template).
    static GdprWindow& Create(GameObject& parent, AppServices& services);

private:
    AppServices* services_ = nullptr;
};

} // namespace pg
