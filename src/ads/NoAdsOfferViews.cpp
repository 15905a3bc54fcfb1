/*
 * Turns the video counter and the ad-free state into bars and captions. A view listens to both
 * from Start until OnDestroy, and a change in either runs its Refresh, which pushes the target and
 * then the count into an IntegerSlider and rewrites the caption. For the today view, Refresh also
 * starts a routine that keeps the remaining time current. The builder at the end wires the parts
 * together and keeps the shared context by pointer, so the context must outlive the views.
 */
#include "ads/NoAdsOfferViews.h"

#include "engine/World.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RectTransform.h"
#include "engine/time/Routines.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "services/ui/Widgets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pg {
namespace {

// "{0}" in the format replaced by the value.
std::string Fill(std::string format, const std::string& value) {
    // The search resumes behind the inserted text, so a value that itself contains "{0}" is not
    // expanded again and the loop ends.
    for (std::size_t at = format.find("{0}"); at != std::string::npos; at = format.find("{0}", at + value.size()))
        format.replace(at, 3, value);
    return format;
}

} // namespace

// ---- IntegerSlider ----------------------------------------------------------------------------

void IntegerSlider::SetRange(int minimum, int maximum) {
    min_ = minimum;
    // A maximum below the minimum is raised to it, because std::clamp needs ordered bounds. The
    // current value is then clamped again: 30 becomes 26 in 0 to 26, and listeners hear of it.
    max_ = std::max(minimum, maximum);
    SetValue(value_);
}

// Redraws before raising the event, so listeners find the bar up to date. Setting the same clamped
// value again redraws but raises nothing.
void IntegerSlider::SetValue(int value) {
    viewSet_ = true;
    int clamped = std::clamp(value, min_, max_);
    bool changed = clamped != value_;
    value_ = clamped;
    Refresh();
    if (changed) OnValueChanged.Raise(value_);
}

// On a 650-unit track with the default 20-unit minimum, 3 of 6 gives 20 + 630 * 3 / 6 = 335. The
// early return also keeps an empty range from dividing by zero.
float IntegerSlider::FillWidth() const {
    if (value_ <= min_ || max_ == min_) return 0;
    float track = Track ? Track->Size().x : 0;
    return MinFillWidth + (track - MinFillWidth) * float(value_ - min_) / float(max_ - min_);
}

std::string IntegerSlider::ScriptText() const { return std::to_string(value_) + "/" + std::to_string(max_); }

void IntegerSlider::Start() {
    // A bar starts at its minimum unless its view has already set it.
    if (!viewSet_) SetValue(min_);
}

// The width depends on the track's size, which can change without a call to SetValue.
void IntegerSlider::LateUpdate(float) { Refresh(); }

void IntegerSlider::Refresh() {
    if (Fill) {
        Fill->Rect()->SetSizeDelta({FillWidth(), Fill->Rect()->SizeDelta().y});
        Fill->SetActive(FillWidth() > 0);
    }
    if (Label) Label->Content = ScriptText();
}

// ---- NoAdsProgressView ------------------------------------------------------------------------

std::string NoAdsProgressView::Clock(double seconds) {
    // Negative times count as zero and fractions are dropped: 3725.9 gives 01:02:05.
    long long s = std::max(0LL, (long long)std::floor(seconds));
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
    return text;
}

void NoAdsProgressView::Start() {
    if (Context && Context->Counter) link_ = Context->Counter->OnCountChanged.Add([this] { Refresh(); });
    if (Context && Context->AdFree) adFreeLink_ = Context->AdFree->OnChanged.Add([this] { Refresh(); });
    Refresh();
}

// Tick ends when the object is hidden, so the today view has to start it again when shown.
void NoAdsProgressView::OnEnable() {
    if (ViewKind == Kind::Today) Refresh();
}

void NoAdsProgressView::OnDestroy() {
    link_.Disconnect();
    adFreeLink_.Disconnect();
}

void NoAdsProgressView::Refresh() {
    if (!Context || !Context->Counter) return;
    const bool today = ViewKind == Kind::Today;
    const int target = today ? AdsVideoCounter::TodayTarget : AdsVideoCounter::ForeverTarget;
    if (Slider) {
        // The range goes first: the count would otherwise be clamped to the old one. Counts past
        // the target stay at it, so 9 videos of 6 read "6/6".
        Slider->SetRange(0, target);
        Slider->SetValue(today ? Context->Counter->WatchedRewardsTodayCount() : Context->Counter->WatchedRewardsCount());
    }
    auto text = [this](std::string_view key) { return Context->Text ? Context->Text(key) : std::string(key); };
    if (Target) Target->Content = Fill(text(today ? "target_today" : "target_forever"), std::to_string(target));
    if (!today || !Privilege) return;
    Privilege->Content.clear();
    if (Context->AdFree && Context->AdFree->IsTimed() && Object().ActiveInHierarchy()) {
        // Ends the previous Tick, since Refresh can run many times and two routines would write
        // the same label.
        life_.Reset();
        StartRoutine(life_, Tick());
    }
}

Task<> NoAdsProgressView::Tick() {
    auto text = [this](std::string_view key) { return Context->Text ? Context->Text(key) : std::string(key); };
    while (Object().ActiveInHierarchy()) {
        double left = Context->AdFree->SecondsLeft();
        if (left < 0.9) break;
        Privilege->Content = Fill(text("privilege_active"), Clock(left));
        co_await Delay(0.1);
    }
    Privilege->Content.clear();
}

NoAdsProgressView& AddNoAdsProgressView(GameObject& parent, const char* name, NoAdsProgressView::Kind kind, float top,
                                        const NoAdsOfferContext& context) {
    using namespace widgets;
    const Theme& theme = CurrentTheme();
    GameObject& row = Child(parent, name);
    PlaceTop(row, {800, 190}, top);
    GameObject& caption = Child(row, "target");
    caption.Rect()->SetAnchors({0, 1}, {1, 1});
    caption.Rect()->SetPivot({0.5f, 1});
    caption.Rect()->SetSizeDelta({0, 60});
    ui::Text& target = AddLabel(caption, "text", "", 38, theme.Text, ui::HAlign::Left);

    GameObject& track = Child(row, "bar");
    track.Rect()->SetAnchors({0, 1}, {1, 1});
    track.Rect()->SetPivot({0.5f, 1});
    // In the 800-unit row the bar is 650 wide, and the shift of -75 puts its left edge on the
    // row's. That leaves 10 units before the 140-unit count at the right.
    track.Rect()->SetSizeDelta({-150, 44});
    track.Rect()->SetAnchoredPosition({-75, -74});
    AddPanel(track, theme.SwitchOff, 22);
    GameObject& fill = Child(track, "fill");
    fill.Rect()->SetAnchors({0, 0}, {0, 1});
    fill.Rect()->SetPivot({0, 0.5f});
    // Anchored to the track's left edge and stretched to its height, so the x that the slider
    // writes here is the width itself.
    fill.Rect()->SetSizeDelta({0, 0});
    AddPanel(fill, theme.Accent, 22);
    GameObject& count = Child(row, "count");
    count.Rect()->SetAnchors({1, 1}, {1, 1});
    count.Rect()->SetPivot({1, 1});
    count.Rect()->SetSizeDelta({140, 60});
    count.Rect()->SetAnchoredPosition({0, -66});
    ui::Text& label = AddLabel(count, "text", "", 40, theme.MutedText, ui::HAlign::Right);

    auto& slider = track.AddComponent<IntegerSlider>();
    slider.Track = track.Rect();
    slider.Fill = &fill;
    slider.Label = &label;

    auto& view = row.AddComponent<NoAdsProgressView>();
    view.ViewKind = kind;
    view.Slider = &slider;
    view.Target = &target;
    view.Context = &context;
    if (kind == NoAdsProgressView::Kind::Today) {
        GameObject& privilege = Child(row, "privilege");
        privilege.Rect()->SetAnchors({0, 1}, {1, 1});
        privilege.Rect()->SetPivot({0.5f, 1});
        privilege.Rect()->SetSizeDelta({0, 56});
        privilege.Rect()->SetAnchoredPosition({0, -130});
        view.Privilege = &AddLabel(privilege, "text", "", 38, theme.Accent, ui::HAlign::Left);
    }
    return view;
}

} // namespace pg
