/*
 * Loops a row of banners by sliding their common parent, then laying the row out again around the
 * new current banner, so the row never runs out. Activate starts Begin, which collects the banners
 * and hands over to AutoAdvance for the endless wait and slide. A press stops AutoAdvance, a drag
 * moves the content by hand, and the release slides it back or on to a neighbour through
 * ShowBanner, which starts the timer again.
 */
#include "menu/BannerScroller.h"

#include "engine/World.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Routines.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollArea.h"
#include "services/ui/Widgets.h"

#include <cmath>

namespace pg {

int BannerScroller::Wrap(int i) const {
    int n = int(banners_.size());
    // % keeps the sign of i, so n is added before the second %: with three banners -1 stays -1,
    // then becomes 2. An empty list gives 0 instead of a division by zero.
    return n == 0 ? 0 : ((i % n) + n) % n;
}

void BannerScroller::Activate() {
    StopMove();
    StartRoutine(startLife_, Begin());
}

void BannerScroller::Deactivate() {
    startLife_.Reset();
    StopMove();
}

void BannerScroller::StopMove() {
    moveLife_.Reset();
    slideLife_.Reset();
    // A SlideTo stopped half way never reaches its own last line, so the flag is cleared here;
    // left set, it would make OnPointerDown and LateUpdate return early.
    sliding_ = false;
}

Task<> BannerScroller::Begin() {
    auto wide = [this] { return Object().Rect()->Size().x > 0.001f; };
    // The width is the distance between banners, so nothing is placed until the object has one.
    co_await WaitUntil(wide);
    banners_.clear();
    for (std::size_t i = 0; i < _content->ChildCount(); ++i) {
        GameObject* child = _content->Child(i);
        for (std::size_t c = 0; c < child->ComponentCount(); ++c)
            if (dynamic_cast<IBanner*>(&child->ComponentAt(c))) {
                child->SetActive(true);
                banners_.push_back(child);
                break;
            }
    }
    screenWidth_ = Object().Rect()->Size().x;
    currentIndex_ = 0;
    if (_dots) {
        for (std::size_t i = 0; i < _dots->ChildCount(); ++i) _dots->Child(i)->SetActive(i < banners_.size() && banners_.size() > 1);
    }
    SetDot(0);
    PlaceBanners();
    if (banners_.size() > 1) StartRoutine(moveLife_, AutoAdvance());
}

void BannerScroller::PlaceBanners() {
    _content->Rect()->SetAnchoredPosition({0, 0});
    int n = int(banners_.size());
    // With three banners and currentIndex_ at 2, banners 2, 0 and 1 stand at 0, one and two
    // widths.
    for (int k = 0; k < n; ++k) banners_[std::size_t(Wrap(currentIndex_ + k))]->Rect()->SetAnchoredPosition({k * screenWidth_, 0});
    // With two or more banners the previous one waits on the left for a swipe back.
    if (n > 2) banners_[std::size_t(Wrap(currentIndex_ - 1))]->Rect()->SetAnchoredPosition({-screenWidth_, 0});
}

void BannerScroller::LateUpdate(float) {
    if (banners_.empty() || sliding_ || pointerDown_) return;
    const float width = Object().Rect()->Size().x;
    if (width <= 0 || std::abs(width - screenWidth_) < 0.5f) return;
    screenWidth_ = width;
    PlaceBanners();
}

void BannerScroller::SetDot(int index) {
    if (!_dots) return;
    const widgets::Theme& theme = widgets::CurrentTheme();
    for (std::size_t i = 0; i < _dots->ChildCount(); ++i)
        if (auto* image = _dots->Child(i)->GetComponent<ui::Image>())
            image->Tint = int(i) == index ? theme.Accent : theme.SwitchOff;
}

Task<> BannerScroller::SlideTo(float x, bool inOut) {
    sliding_ = true;
    float from = _content->Rect()->AnchoredPosition().x;
    for (float t = 0; t < _changeTime; t += GetWorld().DeltaTime()) {
        float k = Evaluate(inOut ? Ease::InOutQuad : Ease::OutQuad, t / _changeTime);
        _content->Rect()->SetAnchoredPosition({from + (x - from) * k, 0});
        co_await NextFrame();
    }
    // The loop can end short of k = 1, so the exact target is set here. A _changeTime of 0 skips
    // the loop and its division and lands at once.
    _content->Rect()->SetAnchoredPosition({x, 0});
    sliding_ = false;
}

Task<> BannerScroller::AutoAdvance() {
    while (true) {
        PlaceBanners();
        co_await Delay(_showTime);
        co_await SlideTo(-screenWidth_, true);
        currentIndex_ = Wrap(currentIndex_ + 1);
        // The banner that slid in stood one width right while the content stood one width left.
        // Now both are at 0, so nothing jumps on screen.
        PlaceBanners();
        co_await Delay(_changeTime / 2);
        SetDot(currentIndex_);
    }
}

void BannerScroller::ShowBanner(float position) {
    StopMove();
    auto run = [this, position]() -> Task<> {
        co_await SlideTo(position, false);
        StartRoutine(moveLife_, AutoAdvance());
    };
    StartRoutine(slideLife_, LambdaTask(run));
}

void BannerScroller::ShowNextBanner() {
    currentIndex_ = Wrap(currentIndex_ + 1);
    SetDot(currentIndex_);
    // The content sits where the finger left it; the new current banner is one step right of it.
    float x = _content->Rect()->AnchoredPosition().x;
    PlaceBanners();
    // With the content at -60 and a width of 1000, the new banner was seen at 940. Its place in
    // the row is now 0, so the content takes the 940 and slides from there.
    _content->Rect()->SetAnchoredPosition({x + screenWidth_, 0});
    ShowBanner(0);
}

void BannerScroller::ShowPreviousBanner() {
    currentIndex_ = Wrap(currentIndex_ - 1);
    SetDot(currentIndex_);
    float x = _content->Rect()->AnchoredPosition().x;
    PlaceBanners();
    _content->Rect()->SetAnchoredPosition({x - screenWidth_, 0});
    ShowBanner(0);
}

float BannerScroller::LocalX(Vec2 screen) const { return Object().Rect()->WorldToLocal(screen).x; }

void BannerScroller::OnPointerDown(PointerEventData& e) {
    if (pointerDown_ || sliding_) return;
    pointerDown_ = true;
    vertical_ = false;
    clickTime_ = GetWorld().GetClock().UnscaledTime();
    moveLife_.Reset();
    clickBannerPos_ = LocalX(e.Position);
}

void BannerScroller::OnBeginDrag(PointerEventData& e) {
    vertical_ = std::abs(e.Position.y - e.PressPosition.y) > std::abs(e.Position.x - e.PressPosition.x);
    if (vertical_ && _outerScroll) _outerScroll->OnBeginDrag(e);
}

void BannerScroller::OnDrag(PointerEventData& e) {
    if (vertical_) {
        if (_outerScroll) _outerScroll->OnDrag(e);
        return;
    }
    if (banners_.size() <= 1 || !pointerDown_) return;
    // The content follows the finger at 1/2.3 of its travel. OnPointerUp divides the same way, so
    // a _changeBannerOffset of 50 means 115 units of finger movement.
    float d = (clickBannerPos_ - LocalX(e.Position)) / 2.3f;
    _content->Rect()->SetAnchoredPosition({-d, 0});
    int neighbour = Wrap(currentIndex_ + (d > 0 ? 1 : -1));
    // With two banners the same one is neighbour on both sides, so it is moved to whichever side
    // the drag uncovers.
    banners_[std::size_t(neighbour)]->Rect()->SetAnchoredPosition({d > 0 ? screenWidth_ : -screenWidth_, 0});
}

void BannerScroller::OnEndDrag(PointerEventData& e) {
    if (vertical_ && _outerScroll) _outerScroll->OnEndDrag(e);
}

void BannerScroller::OnPointerUp(PointerEventData& e) {
    if (!pointerDown_) return;
    pointerDown_ = false;
    if (vertical_) {
        vertical_ = false;
        // A vertical drag has not moved the content, so no slide back is needed, just the timer
        // that the press stopped.
        if (banners_.size() > 1) StartRoutine(moveLife_, AutoAdvance());
        return;
    }
    float a = (clickBannerPos_ - LocalX(e.Position)) / 2.3f;
    if (std::abs(a) < _changeBannerOffset || banners_.size() <= 1) {
        double held = GetWorld().GetClock().UnscaledTime() - clickTime_;
        if (std::abs(a) < _clickOffset && held < 0.2 && !banners_.empty()) {
            GameObject* current = banners_[std::size_t(currentIndex_)];
            for (std::size_t c = 0; c < current->ComponentCount(); ++c)
                if (auto* banner = dynamic_cast<IBanner*>(&current->ComponentAt(c))) {
                    banner->OnClick(_placement);
                    break;
                }
        }
        // This runs after a tap as well, because OnPointerDown has stopped AutoAdvance and
        // ShowBanner is what starts it again.
        ShowBanner(0);
    } else if (a > 0) {
        ShowNextBanner();
    } else {
        ShowPreviousBanner();
    }
}

} // namespace pg
