#pragma once
// The parts the two ad-free offers share: the integer bar, and the progress views towards an
// ad-free day ("today": 6 videos in a day) and ad-free play for good ("forever": 26 in total).
#include "ads/AdsVideoCounter.h"
#include "engine/Event.h"
#include "engine/scene/Component.h"
#include "engine/time/Lifetime.h"
#include "engine/time/Task.h"
#include "services/ads/AdFreeState.h"
#include "services/script/ScriptWidget.h"

#include <functional>
#include <string>

namespace pg {

class AdsManager;
class AnalyticsManager;
class IAudioService;
class RectTransform;
namespace ui {
class Text;
}

// What the offer windows need; start-up fills it once.
struct NoAdsOfferContext {
    AdsManager* Ads = nullptr;
    AdsVideoCounter* Counter = nullptr;
    AdFreeState* AdFree = nullptr;
    AnalyticsManager* Analytics = nullptr;
    IAudioService* Audio = nullptr;
    // The text of a localisation key (the key itself when none).
    std::function<std::string(std::string_view)> Text;
};

// An integer bar: the value is kept within [Minimum, Maximum]; the fill is 0 wide at the minimum
// and otherwise MinFillWidth + (track width - MinFillWidth) * (value - min) / (max - min) units;
// the label reads "value/maximum".
class IntegerSlider final : public Component, public script::ScriptWidget {
public:
    float MinFillWidth = 20;
    RectTransform* Track = nullptr;
    GameObject* Fill = nullptr;
    ui::Text* Label = nullptr;

    int Minimum() const { return min_; }
    int Maximum() const { return max_; }
    int Value() const { return value_; }
    void SetRange(int minimum, int maximum);
    void SetValue(int value);
    // The fill's width for the current value and track.
    float FillWidth() const;

    Event<int> OnValueChanged;

    std::string ScriptKind() const override { return "slider"; }
    std::string ScriptText() const override;
    json::Value ScriptValue() const override { return json::Value(value_); }

protected:
    void Start() override;
    void LateUpdate(float dt) override;

private:
    void Refresh();
    int min_ = 0, max_ = 100, value_ = 0;
    bool viewSet_ = false;
};

// One progress view of an offer. The today view also shows, while the player is ad-free for
// the day, "privilege_active" with the time left as hh:mm:ss (every 100 ms while shown, cleared
// once less than 0.9 s remain).
class NoAdsProgressView final : public Component {
public:
    enum class Kind { Today, Forever };
    Kind ViewKind = Kind::Today;
    IntegerSlider* Slider = nullptr;
    ui::Text* Target = nullptr;    // "target_today" / "target_forever"
    ui::Text* Privilege = nullptr; // today only
    const NoAdsOfferContext* Context = nullptr;

    void Refresh();

    // "hh:mm:ss" of whole seconds (hours may pass 99).
    static std::string Clock(double seconds);

protected:
    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    Task<> Tick();
    ScopedConnection link_, adFreeLink_;
    Lifetime life_;
};

// Builds a view under parent (a card row of the given height at `top` units below its top).
NoAdsProgressView& AddNoAdsProgressView(GameObject& parent, const char* name, NoAdsProgressView::Kind kind, float top,
                                        const NoAdsOfferContext& context);

} // namespace pg
