/*
 * Builds the consent card and reacts to its buttons. Create makes the objects, stores the services
 * pointer and connects each button to Accept, to OnLink or to the warning block. Init and Accept
 * go through that pointer, so Create has to come first. The warning block is a child of the card
 * that is shown and hidden in place, while Accept is the path here that closes the window.
 */
#include "app/windows/GdprWindow.h"

#include "app/AppServices.h"
#include "app/windows/DialogWindow.h"
#include "engine/World.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "services/seams/Browser.h"

namespace pg {

// Hides the warning again, because a window that is reused could still have it open from the last
// time.
void GdprWindow::Init() {
    if (warningBlock) warningBlock->SetActive(false);
    services_->Analytics().SendEvent("app_gdpr1_shown");
}

// Consent goes to the advertising service and to the stored flag before the window closes, so code
// that runs on closing already finds both set.
void GdprWindow::Accept() {
    services_->Ads().SetConsentGiven();
    services_->AppData().GdprAccepted.Set(true);
    services_->Analytics().SendEvent("app_gdpr1_action");
    CloseMe();
}

// The three names are the ones Create passes from its buttons; another name does nothing.
void GdprWindow::OnLink(std::string_view link) {
    const GameConfig& config = services_->Config();
    if (link == "terms") browser::OpenUrl(config.TermsUrl);
    else if (link == "privacy") browser::OpenUrl(config.PrivacyUrl);
    else if (link == "options" && warningBlock) warningBlock->SetActive(true);
}

// Returns false in both cases, whether or not a warning was there to hide.
bool GdprWindow::BackButtonClick() {
    if (warningBlock && warningBlock->ActiveSelf()) warningBlock->SetActive(false);
    return false;
}

GdprWindow& GdprWindow::Create(GameObject& parent, AppServices& services) {
    using namespace widgets;
    const Theme& theme = CurrentTheme();
    auto dialog = CreateDialogWindow<GdprWindow>(parent, {"gdpr_window", DialogShape::Centered, {920, 1320}, "gdpr_title", 70, 76});
    GdprWindow& window = dialog.Self;
    GameObject& card = dialog.Card;
    window.services_ = &services;

    AddTopLocalizedLabel(card, "body", {780, 380}, 240, "gdpr_text", 44, theme.Text, ui::HAlign::Center, ui::VAlign::Top)
        .LineSpacing = 1.2f;

    // Returns a reference so that the caller can keep the button's address. The tops 650, 760 and
    // 870 are 110 apart for a height of 96, which leaves 14 units between buttons.
    auto link = [&](const char* name, const char* key, float y) -> ui::Button& {
        ui::Button& b = AddLocalizedButton(card, name, key, {560, 96}, theme.Secondary, theme.SecondaryText, 40);
        PlaceTop(b.Object(), {560, 96}, y);
        return b;
    };
    window.termsButton = &link("termsButton", "settings_terms", 650);
    window.privacyButton = &link("privacyButton", "settings_privacy", 760);
    window.optionsButton = &link("optionsButton", "gdpr_options", 870);
    window.termsButton->OnClick.Add([&window] { window.OnLink("terms"); });
    window.privacyButton->OnClick.Add([&window] { window.OnLink("privacy"); });
    window.optionsButton->OnClick.Add([&window] { window.OnLink("options"); });

    window.acceptButton = &AddLocalizedButton(card, "acceptButton", "gdpr_accept", {680, 150}, theme.Accent,
                                              theme.AccentText, 60);
    // The card is 1320 high, so this 150-unit button, 70 above the lower edge, begins 1100 below
    // the top, clear of the links.
    PlaceAtBottom(window.acceptButton->Object(), 70);
    window.acceptButton->OnClick.Add([&window] { window.Accept(); });

    GameObject& warning = Child(card, "warningBlock");
    warning.Rect()->Stretch();
    AddPanel(warning, theme.Panel, 48);
    AddTopLocalizedLabel(warning, "text", {780, 500}, 200, "gdpr_warning", 48, theme.Text);
    window.okButton = &AddLocalizedButton(warning, "okButton", "ok", {560, 150}, theme.Accent, theme.AccentText, 60);
    PlaceAtBottom(window.okButton->Object(), 70);
    // Holds the warning object by reference and only hides it, so the consent card beneath stays
    // open and still has to be accepted.
    window.okButton->OnClick.Add([&warning] { warning.SetActive(false); });
    warning.SetActive(false);
    window.warningBlock = &warning;
    return window;
}

} // namespace pg
