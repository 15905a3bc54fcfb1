#pragma once
// The rate dialog offered after completed pictures: rate opens the store page in the desktop's
// browser and marks the player as having rated; not now closes. Whenever it is hidden its onClose
// runs.
#include "services/windows/RateDialog.h"

#include <functional>

namespace pg {

class AppServices;
namespace ui {
class Button;
}

class RateWindow final : public RateWindowBase {
public:
    RateWindow() { Style = ActivateStyle::Bottom; }
    std::string GetName() const override { return "RateWindow"; }
    bool UpdatePreviousOnExit() const override { return false; }

    ui::Button* submitButton = nullptr;
    ui::Button* cancelButton = nullptr;

    void Init(std::function<void()> onClose) override;
    void Submit();
    void Cancel();
    void OnDeactivate() override;

    static RateWindow& Create(GameObject& parent, AppServices& services);

private:
    AppServices* services_ = nullptr;
    std::function<void()> onClose_;
};

} // namespace pg
