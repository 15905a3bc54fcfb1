/*
 * Builds the settings card and keeps its switches in step with the stored preferences. A tap on a
 * row writes the preference, never the switch; the preference's change event then moves the row's
 * Switcher, so a change made elsewhere shows as well. Create builds the tree with its optional
 * parts hidden and has to come before Init, which decides which of them appear. Back, Home and
 * Close take onClose_ out before calling it, so it runs at most once per Init.
 */
#include "app/windows/SettingsWindow.h"

#include "app/AppServices.h"
#include "app/windows/DialogWindow.h"
#include "data/localization/LocalizedLabel.h"
#include "data/net/InternetManager.h"
#include "engine/World.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Routines.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "services/seams/Browser.h"
#include "services/skins/SkinElements.h"

#include <algorithm>

namespace pg {

void Switcher::SetState(bool value, bool fast) {
    // value_ is empty until the first call, so that call gets through whatever its value. A call
    // for the value already held, or during a slide, changes nothing.
    if ((value_ && *value_ == value) || Locked) return;
    value_ = value;
    if (fast) {
        if (pointer) pointer->Rect()->SetAnchoredPosition(value ? enabledPosition : disabledPosition);
        if (background) background->Tint = value ? enabledColor : disabledColor;
        if (onLayer) onLayer->Alpha = value ? 1.0f : 0.0f;
        return;
    }
    // Locked before the routine starts, because Slide gives up control at each frame and a second
    // slide would fight over the same knob. Slide unlocks at its end.
    Locked = true;
    StartRoutine(life_, Slide(value));
}

Task<> Switcher::Slide(bool value) {
    // The slide runs between the two fixed ends and not from where the knob happens to be, which
    // holds because no slide starts during another.
    Vec2 from = value ? disabledPosition : enabledPosition, to = value ? enabledPosition : disabledPosition;
    Color fromColor = value ? disabledColor : enabledColor, toColor = value ? enabledColor : disabledColor;
    float timer = 0;
    while (timer < switchTime) {
        co_await NextFrame();
        timer += GetWorld().DeltaTime();
        // Halfway through switchTime t is 0.5, which puts a knob travelling from -38 to 38 at 0.
        // The clamp keeps a long last frame from carrying it past the end.
        float t = std::clamp(timer / switchTime, 0.0f, 1.0f);
        if (pointer) pointer->Rect()->SetAnchoredPosition(from + (to - from) * t);
        if (background) background->Tint = fromColor + (toColor - fromColor) * t;
        if (onLayer) onLayer->Alpha = value ? t : 1 - t;
    }
    // Sets the exact end state, also when switchTime is zero and the loop never runs.
    if (pointer) pointer->Rect()->SetAnchoredPosition(to);
    if (background) background->Tint = toColor;
    if (onLayer) onLayer->Alpha = value ? 1.0f : 0.0f;
    Locked = false;
}

void SettingsWindow::Bind(Element& element, prefs::PrefsBool& flag, ui::Button& button, Switcher& switcher, bool music) {
    element.Flag = &flag;
    element.Switch = &switcher;
    // Both handlers keep a reference to element, so it must stay at its address while they are
    // connected; Create passes members of the window.
    element.Link = flag.OnChange.Add([&element] { element.Switch->SetState(element.Flag->Value(), false); });
    button.OnClick.Add([this, &element, music] {
        bool value = !element.Flag->Value();
        element.Flag->Set(value);
        // Only the music row needs this: the background music has to be told of the new value,
        // while the other rows just store theirs.
        if (music) services_->Audio().CheckBackgroundMusic(value);
        services_->Audio().Play(SoundId::Tap);
    });
}

void SettingsWindow::OnActivate(bool) {
    // SetState ignores the value it already holds, so a plain call would repaint nothing. With the
    // flag on, the pair of calls sets off and then on, both at once without a slide. A sliding
    // switch is passed over because SetState would refuse it anyway.
    for (Element* e : {&music_, &sound_, &vibration_, &symbols_, &personalisedAds_, &analytics_})
        if (e->Switch && e->Flag && !e->Switch->Locked) {
            e->Switch->SetState(!e->Flag->Value(), true); // forget the shown state
            e->Switch->SetState(e->Flag->Value(), true);
        }
}

void SettingsWindow::Init(bool isFromGame, std::function<void()> onClose) {
    isFromGame_ = isFromGame;
    onClose_ = std::move(onClose);
    UpdateRemoveAds();
    // The entry follows the connection's return and the ad-free state while the window exists.
    // (Asking whether the device is online starts the watch for the connection's return.)
    if (!adFreeLink_.Connected()) adFreeLink_ = services_->Ads().AdFreeChanged.Add([this] { UpdateRemoveAds(); });
    // The check keeps a repeated Init from adding a second handler for the same event.
    if (!connectionLink_.Connected())
        connectionLink_ = InternetManager::Instance().OnInternetConnected.Add([this] { UpdateRemoveAds(); });
    UpdateButtons();
}

void SettingsWindow::UpdateRemoveAds() {
    if (removeAds_) removeAds_->SetActive(services_->Ads().RemoveAdsAvailable());
}

void SettingsWindow::UpdateButtons() {
    // GameZoomedIn may be unset, which counts as not zoomed. Home and back share one corner, and
    // these conditions never show both: in a game it is back when zoomed and home otherwise, and
    // outside a game neither.
    bool zoomed = isFromGame_ && GameZoomedIn && GameZoomedIn();
    if (home_) home_->SetActive(isFromGame_ && !zoomed);
    if (back_) back_->SetActive(isFromGame_ && zoomed);
}

void SettingsWindow::Back() {
    // The view goes back to the zones before onClose runs and the window closes.
    if (BackToZones) BackToZones();
    if (auto done = std::exchange(onClose_, nullptr)) done();
    CloseMe();
}

void SettingsWindow::Home() {
    if (LibraryManager* library = services_->Library()) library->RefreshLibrary();
    if (auto done = std::exchange(onClose_, nullptr)) done();
    services_->Ads().ShowInterstitialIfReady("game_screen_left");
    // Set before GoHome, so that the menu it leads to can already read where the player came from.
    MenuPlacement() = Placement::game;
    GoHome();
}

void SettingsWindow::Close() {
    services_->Audio().Play(SoundId::Tap);
    if (auto done = std::exchange(onClose_, nullptr)) done();
    // Fetched before CloseMe, so the test below does not depend on what closing does to the
    // window's link to its manager. While the manager unwinds for a new session no advertisement
    // is asked for.
    WindowManager* manager = Manager();
    CloseMe();
    if (!manager || !manager->UnwindingForNewSession()) services_->Ads().ShowInterstitialIfReady("settings_closed");
}

Task<> SettingsWindow::CustomShow() { co_await widgets::Fade(Object().GetComponent<ui::CanvasGroup>(), 0, 1, 0.2f); }

Task<> SettingsWindow::CustomHide() {
    co_await widgets::Fade(Object().GetComponent<ui::CanvasGroup>(), 1, 0, 0.2f);
    // Comes after the fade, since deactivating first would make the window vanish at once instead
    // of over 0.2 seconds.
    DeactivateFull();
}

void SettingsWindow::Update(float) {
    if (!controller_) return;
    const std::string& name = GetWorld().Input().GamepadName;
    // AddTopLabel puts the text in an object of its own, and that parent is what gets hidden when
    // no controller is named.
    GameObject& line = *controller_->Object().Parent();
    if (line.ActiveSelf() != !name.empty()) line.SetActive(!name.empty());
    // Compared first so that a frame without a change assigns nothing to the label.
    if (controller_->Content != name) controller_->Content = name;
}

SettingsWindow& SettingsWindow::Create(GameObject& parent, AppServices& services) {
    using namespace widgets;
    const Theme& theme = CurrentTheme();
    auto dialog = CreateDialogWindow<SettingsWindow>(parent, {"settings_window", DialogShape::Centered, {920, 1400}, "settings_title", 50, 70});
    SettingsWindow& window = dialog.Self;
    GameObject& card = dialog.Card;
    window.services_ = &services;
    GameObject& root = *card.Parent();
    // CustomShow and CustomHide fade this group, so it has to be on the same object as the window
    // component.
    root.AddComponent<ui::CanvasGroup>();
    using T = ChangeableElementType;
    ui::Button& close = AddButton(card, "closeButton", "", {110, 110}, colors::Clear, theme.SecondaryText, 54);
    close.PressedColor = Color(0, 0, 0, 0.06f);
    GameObject& cross = Child(close.Object(), "icon");
    cross.Rect()->Stretch();
    auto& crossImage = cross.AddComponent<ui::Image>();
    crossImage.RaycastTarget = false;
    cross.AddComponent<SkinChangeableSpriteElement>().Bind(T::CloseButton, &crossImage);
    close.Object().Rect()->SetAnchors({1, 1}, {1, 1});
    close.Object().Rect()->SetPivot({1, 1});
    close.Object().Rect()->SetAnchoredPosition({-30, -40});
    close.OnClick.Add([&window] { window.Close(); });

    auto corner = [&](const char* name, const char* glyph) {
        ui::Button& b = AddButton(card, name, glyph, {110, 110}, theme.Secondary, theme.SecondaryText, 54);
        b.Object().Rect()->SetAnchors({0, 1}, {0, 1});
        b.Object().Rect()->SetPivot({0, 1});
        b.Object().Rect()->SetAnchoredPosition({30, -40});
        // Both corner buttons start hidden in the same place until UpdateButtons picks one.
        b.Object().SetActive(false);
        return &b;
    };
    ui::Button* home = corner("homeButton", "\u2302");
    ui::Button* back = corner("backButton", "");
    GameObject& arrow = Child(back->Object(), "icon");
    auto& arrowImage = arrow.AddComponent<ui::Image>();
    arrowImage.RaycastTarget = false;
    arrow.AddComponent<SkinChangeableSpriteElement>().Bind(T::BackButton, &arrowImage);
    arrow.AddComponent<SkinChangeableColorElement>().Bind(T::BackButton, &arrowImage);
    arrow.AddComponent<SkinChangeableSizeElement>().Bind(T::BackButton, arrow.Rect());
    home->OnClick.Add([&window] { window.Home(); });
    back->OnClick.Add([&window] { window.Back(); });
    window.home_ = &home->Object();
    window.back_ = &back->Object();

    ApplicationData& app = services.AppData();
    struct Row {
        const char* Name;
        const char* Key;
        prefs::PrefsBool* Flag;
        // Points to a member of the window, not into this local table, so the handlers made in
        // Bind can go on using it after the loop.
        Element* Target;
        bool Music;
    } rows[] = {{"musicElement", "settings_music", &app.MusicEnabled, &window.music_, true},
                {"soundElement", "settings_sound", &app.SoundsEnabled, &window.sound_, false},
                {"vibrationElement", "settings_vibration", &app.VibroEnabled, &window.vibration_, false},
                {"symbolsElement", "settings_symbols", &app.SymbolsShown, &window.symbols_, false},
                {"personalisedAdsElement", "gdpr_option_ads", &app.ConsentPersonalisedAds, &window.personalisedAds_, false},
                {"analyticsElement", "gdpr_option_analytics", &app.ConsentAnalytics, &window.analytics_, false}};
    float y = 230;
    for (const Row& row : rows) {
        GameObject& element = Child(card, row.Name);
        PlaceTop(element, {800, 130}, y);
        AddPanel(element, theme.Background, 36);
        auto& button = element.AddComponent<ui::Button>();
        button.TargetGraphic = element.GetComponent<ui::Image>();
        button.NormalColor = theme.Background;
        GameObject& label = Child(element, "label");
        label.Rect()->Stretch({40, 0}, {220, 0});
        AddLocalizedLabel(label, "text", row.Key, 48, theme.Text, ui::HAlign::Left);
        GameObject& track = Child(element, "switch");
        track.Rect()->SetAnchors({1, 0.5f}, {1, 0.5f});
        track.Rect()->SetPivot({1, 0.5f});
        track.Rect()->SetSizeDelta({160, 84});
        track.Rect()->SetAnchoredPosition({-36, 0});
        auto& trackImage = AddPanel(track, theme.SwitchOff, 42);
        trackImage.RaycastTarget = false;
        GameObject& on = Child(track, "on");
        on.Rect()->Stretch();
        auto& onImage = AddPanel(on, theme.Accent, 42);
        onImage.RaycastTarget = false;
        on.AddComponent<SkinChangeableColorElement>().Bind(T::SettingTogColor, &onImage);
        auto& onGroup = on.AddComponent<ui::CanvasGroup>();
        GameObject& knob = Child(track, "knob");
        knob.Rect()->SetSizeDelta({68, 68});
        auto& knobImage = knob.AddComponent<ui::Image>();
        knobImage.Sprite = CircleSprite();
        knobImage.RaycastTarget = false;
        auto& switcher = track.AddComponent<Switcher>();
        switcher.pointer = &knob;
        switcher.background = &trackImage;
        switcher.onLayer = &onGroup;
        // The track is 160 wide and the knob 68, so its centre could move (160 - 68) / 2 = 46
        // either way; 38 leaves a margin of 8.
        switcher.enabledPosition = {38, 0};
        switcher.disabledPosition = {-38, 0};
        // Both colours are the same on purpose of the layering: the track stays grey and the
        // accent layer above it fades in and out through onLayer.
        switcher.enabledColor = theme.SwitchOff;
        switcher.disabledColor = theme.SwitchOff;
        window.Bind(*row.Target, *row.Flag, button, switcher, row.Music);
        // Bind reacts to later changes only, so the stored value is shown here once, without a
        // slide.
        switcher.SetState(row.Flag->Value(), true);
        // A row left out (vibration on a device that cannot vibrate) leaves no gap.
        if (row.Flag == &app.VibroEnabled && !services.Audio().CanVibrate()) element.SetActive(false);
        else y += 145;
    }
    auto link = [&](const char* name, const char* key, std::string url, float top) {
        ui::Button& b = AddLocalizedButton(card, name, key, {620, 110}, theme.Secondary, theme.SecondaryText, 42);
        PlaceTop(b.Object(), {620, 110}, top);
        // The address is captured by value because the parameter is gone long before the click.
        b.OnClick.Add([url] { browser::OpenUrl(url); });
        return &b;
    };
    // The connected game controller, by the name it gives itself (none: nothing shows).
    ui::Text& controller = AddTopLabel(card, "controllerName", {800, 56}, y - 6, "", 34, theme.MutedText);
    controller.Object().Parent()->SetActive(false);
    window.controller_ = &controller;
    link("termsButton", "settings_terms", services.Config().TermsUrl, y + 50);
    link("privacyButton", "settings_privacy", services.Config().PrivacyUrl, y + 175);
    ui::Button& removeAds = AddLocalizedButton(card, "removeAdsButton", "settings_remove_ads", {620, 120}, theme.Accent,
                                               theme.AccentText, 44);
    PlaceTop(removeAds.Object(), {620, 120}, y + 305);
    removeAds.OnClick.Add([&services] { services.Ads().OpenRemoveAdsOffer(); });
    window.removeAds_ = &removeAds.Object();
    // Stays hidden until Init asks the ads service whether the offer is available.
    removeAds.Object().SetActive(false);
    // Nothing wakes the game to remind the player: reminders wait for it to run.
    AddTopLocalizedLabel(card, "remindersNote", {800, 110}, y + 440, "settings_reminders_note", 34, theme.MutedText);
    // The card ends under the note, however many rows it holds.
    card.Rect()->SetSizeDelta({card.Rect()->SizeDelta().x, y + 580});
    return window;
}

} // namespace pg
