/*
 * Builds the rate sheet and reports the player's answer. Submit and Cancel both end in CloseMe and
 * leave the onClose callback to OnDeactivate, so it also runs when the window is hidden some other
 * way. Create has to come before Init, which uses the services_ pointer set there.
 */
#include "app/windows/RateWindow.h"

#include "app/AppServices.h"
#include "app/windows/DialogWindow.h"
#include "engine/World.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "services/seams/Browser.h"

namespace pg {

void RateWindow::Init(std::function<void()> onClose) {
    services_->Analytics().SendEvent("app_rr_shown");
    // Stores the number of completed pictures at the moment of showing, whatever the player then
    // answers.
    services_->AppData().LastLevelRateShown.Set(services_->AppData().CompletedImages.Value());
    onClose_ = std::move(onClose);
}

void RateWindow::Submit() {
    services_->Audio().Play(SoundId::Tap);
    services_->Analytics().SendEvent("app_rr_action", analytics::Params{{"action", std::string("rate")}});
    services_->AppData().Rated.Set(true);
    browser::OpenUrl("market://details?id=" + std::string(kApplicationPackage));
    CloseMe();
}

void RateWindow::Cancel() {
    services_->Audio().Play(SoundId::Tap);
    CloseMe();
    services_->Analytics().SendEvent("app_rr_action", analytics::Params{{"action", std::string("cancel")}});
}

void RateWindow::OnDeactivate() {
    // The callback is taken out before it is called, so it runs once per Init even if it leads to
    // another deactivation; an empty one is skipped.
    if (auto done = std::exchange(onClose_, nullptr)) done();
}

RateWindow& RateWindow::Create(GameObject& parent, AppServices& services) {
    using namespace widgets;
    const Theme& theme = CurrentTheme();
    auto dialog = CreateDialogWindow<RateWindow>(parent, {"rate_window", DialogShape::BottomSheet, {0, 760}, "rate_title", 70, 64});
    RateWindow& window = dialog.Self;
    GameObject& sheet = dialog.Card;
    window.services_ = &services;
    // Five stars to tap: any of them rates the game, as the submit button does.
    GameObject& stars = Child(sheet, "stars");
    PlaceTop(stars, {900, 130}, 190);
    for (int i = 0; i < 5; ++i) {
        ui::Button& star = AddButton(stars, "star_" + std::to_string(i + 1), "\u2605", {150, 130}, Color(1, 1, 1, 0),
                                     Color(1.0f, 0.76f, 0.18f, 1), 90);
        star.Object().Rect()->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        // The offsets are -340, -170, 0, 170 and 340; stars 150 wide therefore stand 20 apart
        // around the middle.
        star.Object().Rect()->SetAnchoredPosition({float(i - 2) * 170, 0});
        star.OnClick.Add([&window] { window.Submit(); });
    }
    AddTopLocalizedLabel(sheet, "text", {860, 120}, 320, "rate_text", 44, theme.MutedText);

    window.Content = &sheet;
    window.submitButton = &AddLocalizedButton(sheet, "submitButton", "rate_submit", {640, 140}, theme.Accent, theme.AccentText, 56);
    PlaceTop(window.submitButton->Object(), {640, 140}, 470);
    window.cancelButton = &AddLocalizedButton(sheet, "cancelButton", "rate_cancel", {640, 100}, Color(1, 1, 1, 0), theme.MutedText, 44);
    // The submit button ends at 470 + 140 = 610 and this one at 720, inside the sheet's height of
    // 760.
    PlaceTop(window.cancelButton->Object(), {640, 100}, 620);
    window.submitButton->OnClick.Add([&window] { window.Submit(); });
    window.cancelButton->OnClick.Add([&window] { window.Cancel(); });
    return window;
}

} // namespace pg
