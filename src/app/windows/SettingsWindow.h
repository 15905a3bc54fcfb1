#pragma once
// The settings window: switches for music, sound effects, vibration and the colour symbols (each bound to its stored
// flag; a click flips the flag and the knob slides), links to the terms and the privacy policy
// (the desktop's browser), the remove-ads entry when advertising offers it, and close. The back
// key closes it like the close button.
#include "engine/Event.h"
#include "engine/time/Lifetime.h"
#include "platform/prefs/Prefs.h"
#include "services/script/ScriptWidget.h"
#include "services/windows/WindowManager.h"

#include <functional>
#include <optional>

namespace pg {

class AppServices;
namespace ui {
class Button;
class CanvasGroup;
class Image;
class Text;
} // namespace ui

// A two-state switch: the knob slides between its positions over switchTime and the track takes
// the state's colour. Clicks while it slides still flip the flag; the knob follows at the end.
class Switcher final : public Component, public script::ScriptWidget {
public:
    GameObject* pointer = nullptr;
    ui::Image* background = nullptr;
    // An optional layer in the skin's "on" colour, shown as the knob reaches the on side.
    ui::CanvasGroup* onLayer = nullptr;
    Vec2 enabledPosition{0, 0}, disabledPosition{0, 0};
    Color enabledColor, disabledColor;
    float switchTime = 0.2f;
    bool Locked = false;

    std::optional<bool> Value() const { return value_; }
    void SetState(bool value, bool fast);

    std::string ScriptKind() const override { return "switch"; }
    json::Value ScriptValue() const override { return value_ ? json::Value(*value_) : json::Value(); }

private:
    Task<> Slide(bool value);
    std::optional<bool> value_;
    Lifetime life_;
};

class SettingsWindow final : public SettingsWindowBase {
public:
    SettingsWindow() { Style = ActivateStyle::Custom; }
    std::string GetName() const override { return "SettingsWindow"; }
    bool UpdatePreviousOnExit() const override { return false; }

    void Init(bool isFromGame, std::function<void()> onClose) override;
    void Close();
    // From the game: back to its zones, or home to the menu.
    void Back();
    void Home();
    void UpdateButtons();
    // Shows the remove-ads entry while advertising offers it (online, not ad-free for good).
    void UpdateRemoveAds();
    bool BackButtonClick() override {
        Close();
        return true;
    }

    static SettingsWindow& Create(GameObject& parent, AppServices& services);

protected:
    Task<> CustomShow() override;
    Task<> CustomHide() override;
    // The game controller's name follows controllers being plugged in and out.
    void Update(float dt) override;

private:
    struct Element {
        prefs::PrefsBool* Flag = nullptr;
        Switcher* Switch = nullptr;
        ScopedConnection Link;
    };
    void Bind(Element& element, prefs::PrefsBool& flag, ui::Button& button, Switcher& switcher, bool music);
    void OnActivate(bool silent) override;

    AppServices* services_ = nullptr;
    bool isFromGame_ = false;
    std::function<void()> onClose_;
    Element music_, sound_, vibration_, symbols_;
    Element personalisedAds_, analytics_; // the consent window's options, changed here later
    GameObject* removeAds_ = nullptr;
    ScopedConnection adFreeLink_, connectionLink_;
    GameObject* home_ = nullptr;
    GameObject* back_ = nullptr;
    ui::Text* controller_ = nullptr;
    Lifetime life_;
};

} // namespace pg
