/*
 * Builds the consent card and turns its taps into stored choices. Create lays out the card with
 * the options block hidden and sets services_, which Init and the handlers use, so it has to come
 * first. The three link buttons meet in OnLink, which tells them apart by a short key, and Accept
 * is what closes the window.
 */
#include "app/windows/GdprWindow.h"

#include "app/AppServices.h"
#include "app/windows/DialogWindow.h"
#include "engine/World.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "services/seams/Browser.h"
#include "data/localization/LocalizedLabel.h"

namespace pg {

void GdprWindow::Init() {
    if (warningBlock) warningBlock->SetActive(false);
    services_->Analytics().SendEvent("app_gdpr1_shown");
}

// Consent reaches the ads service and the stored flag before the window closes, so whatever
// follows the closing finds both set.
void GdprWindow::Accept() {
    services_->Ads().SetConsentGiven();
    services_->AppData().GdprAccepted.Set(true);
    services_->Analytics().SendEvent("app_gdpr1_action");
    CloseMe();
}

void GdprWindow::OnLink(std::string_view link) {
    const GameConfig& config = services_->Config();
    // The keys are the literals given to the buttons in Create; an unknown key does nothing.
    if (link == "terms") browser::OpenUrl(config.TermsUrl);
    else if (link == "privacy") browser::OpenUrl(config.PrivacyUrl);
    else if (link == "options" && warningBlock) warningBlock->SetActive(true);
}

bool GdprWindow::BackButtonClick() {
    if (warningBlock && warningBlock->ActiveSelf()) warningBlock->SetActive(false);
    // The result is false whether or not the block was open, so the caller cannot tell the two
    // cases apart by it.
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

    // The rows are 96 high and start 110 apart (650, 760, 870), which leaves gaps of 14.
    auto link = [&](const char* name, const char* key, float y) -> ui::Button& {
        ui::Button& b = AddLocalizedButton(card, name, key, {560, 96}, theme.Secondary, theme.SecondaryText, 40);
        PlaceTop(b.Object(), {560, 96}, y);
        return b;
    };
    window.termsButton = &link("termsButton", "settings_terms", 650);
    window.privacyButton = &link("privacyButton", "settings_privacy", 760);
    window.optionsButton = &link("optionsButton", "gdpr_options", 870);
    // Capturing window by reference binds the component, not this local name, so the handlers stay
    // usable after Create returns for as long as the window exists.
    window.termsButton->OnClick.Add([&window] { window.OnLink("terms"); });
    window.privacyButton->OnClick.Add([&window] { window.OnLink("privacy"); });
    window.optionsButton->OnClick.Add([&window] { window.OnLink("options"); });

    window.acceptButton = &AddLocalizedButton(card, "acceptButton", "gdpr_accept", {680, 150}, theme.Accent,
                                              theme.AccentText, 60);
    PlaceAtBottom(window.acceptButton->Object(), 70);
    window.acceptButton->OnClick.Add([&window] { window.Accept(); });

    GameObject& warning = Child(card, "warningBlock");
    warning.Rect()->Stretch();
    AddPanel(warning, theme.Panel, 48);
    AddTopLocalizedLabel(warning, "text", {780, 300}, 170, "gdpr_warning", 48, theme.Text);
    // The options: each a row with its switch, kept at once.
    ApplicationData& app = services.AppData();
    struct Option {
        const char* Name;
        const char* Key;
        // Points into the application data, which therefore has to outlive the window.
        prefs::PrefsBool* Flag;
    } options[] = {{"personalisedAdsOption", "gdpr_option_ads", &app.ConsentPersonalisedAds},
                   {"analyticsOption", "gdpr_option_analytics", &app.ConsentAnalytics}};
    float y = 520;
    for (const Option& option : options) {
        GameObject& row = Child(warning, option.Name);
        PlaceTop(row, {780, 140}, y);
        y += 170;
        AddPanel(row, theme.Background, 36);
        GameObject& label = Child(row, "label");
        // The 200 kept free on the right holds the switch: 160 wide plus its margin of 36 makes
        // 196.
        label.Rect()->Stretch({40, 0}, {200, 0});
        AddLocalizedLabel(label, "text", option.Key, 44, theme.Text, ui::HAlign::Left);
        GameObject& box = Child(row, "switch");
        box.Rect()->SetAnchors({1, 0.5f}, {1, 0.5f});
        box.Rect()->SetPivot({1, 0.5f});
        box.Rect()->SetSizeDelta({160, 84});
        box.Rect()->SetAnchoredPosition({-36, 0});
        auto& track = AddPanel(box, theme.SwitchOff, 42);
        GameObject& offKnob = Child(box, "knob");
        offKnob.Rect()->SetAnchors({0, 0.5f}, {0, 0.5f});
        offKnob.Rect()->SetPivot({0, 0.5f});
        offKnob.Rect()->SetSizeDelta({68, 68});
        // A knob of 68 in a track of 84 leaves 8 above and below; the same 8 at the side makes the
        // margin even.
        offKnob.Rect()->SetAnchoredPosition({8, 0});
        auto& offKnobImage = offKnob.AddComponent<ui::Image>();
        offKnobImage.Sprite = CircleSprite();
        offKnobImage.RaycastTarget = false;
        // The "on" layer fills the track and has its own knob at the right end. As the toggle's
        // checkmark it covers the grey track and the left knob when the option is on, so nothing
        // has to move.
        GameObject& on = Child(box, "on");
        on.Rect()->Stretch();
        AddPanel(on, theme.Accent, 42).RaycastTarget = false;
        GameObject& knob = Child(on, "knob");
        knob.Rect()->SetAnchors({1, 0.5f}, {1, 0.5f});
        knob.Rect()->SetPivot({1, 0.5f});
        knob.Rect()->SetSizeDelta({68, 68});
        knob.Rect()->SetAnchoredPosition({-8, 0});
        auto& knobImage = knob.AddComponent<ui::Image>();
        knobImage.Sprite = CircleSprite();
        knobImage.RaycastTarget = false;
        auto& toggle = box.AddComponent<ui::Toggle>();
        toggle.TargetGraphic = &track;
        toggle.NormalColor = theme.SwitchOff;
        toggle.Checkmark = &on;
        // Shows the stored value without notifying, so that building the window writes nothing
        // back to the preference.
        toggle.SetIsOn(option.Flag->Value(), ui::Toggle::Notify::No);
        // The pointer is copied because option and the options array are gone by the time the
        // handler runs; capturing option by reference would leave it dangling.
        prefs::PrefsBool* flag = option.Flag;
        toggle.OnValueChanged.Add([flag](bool value) { flag->Set(value); });
    }
    window.okButton = &AddLocalizedButton(warning, "okButton", "ok", {560, 150}, theme.Accent, theme.AccentText, 60);
    PlaceAtBottom(window.okButton->Object(), 70);
    // There is nothing to save here, since each switch has already written its flag.
    window.okButton->OnClick.Add([&warning] { warning.SetActive(false); });
    warning.SetActive(false);
    window.warningBlock = &warning;
    return window;
}

} // namespace pg
