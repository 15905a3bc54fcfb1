#pragma once
// The carousel at the top of the library: the game's own banners one at a time, the width of the
// carousel each, moving to the next every _showTime seconds; a swipe of _changeBannerOffset units
// or more shows the next or previous one, a short tap opens the visible one. Page dots show which
// banner is visible. Vertical drags pass to the scroll area around it.
#include "engine/input/Pointer.h"
#include "engine/scene/Component.h"
#include "engine/time/Lifetime.h"
#include "engine/time/Task.h"
#include "services/script/ScriptWidget.h"

#include <string>
#include <vector>

namespace pg {

class ImageView;
namespace ui {
class Image;
class ScrollArea;
class Text;
} // namespace ui

// A banner of the carousel.
class IBanner {
public:
    virtual ~IBanner() = default;
    virtual void OnClick(const std::string& placement) = 0;
};

class BannerScroller final : public Component, public PointerHandler, public script::ScriptWidget {
public:
    GameObject* _content = nullptr;
    GameObject* _dots = nullptr;
    ui::ScrollArea* _outerScroll = nullptr; // where vertical drags go
    std::string _placement = "library";
    float _showTime = 3;
    float _changeTime = 0.5f;
    float _changeBannerOffset = 50;
    float _clickOffset = 10;

    void Activate();
    void Deactivate();
    void ShowNextBanner();
    void ShowPreviousBanner();
    void ShowBanner(float position);
    int CurrentIndex() const { return currentIndex_; }
    std::size_t BannerCount() const { return banners_.size(); }

    std::uint32_t Events() const override { return PointerDownEvent | PointerUpEvent | AllDragEvents; }
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;

    std::string ScriptKind() const override { return "carousel"; }
    json::Value ScriptValue() const override { return currentIndex_; }

protected:
    // A new width (the window resized) places the banners again, once no slide or swipe runs.
    void LateUpdate(float dt) override;

private:
    Task<> Begin();
    Task<> AutoAdvance();
    Task<> SlideTo(float x, bool inOut);
    void StopMove();
    void PlaceBanners();
    void SetDot(int index);
    float LocalX(Vec2 screen) const;
    int Wrap(int i) const;

    std::vector<GameObject*> banners_;
    int currentIndex_ = 0;
    float screenWidth_ = 0;
    bool pointerDown_ = false;
    bool vertical_ = false;
    double clickTime_ = 0;
    float clickBannerPos_ = 0;
    bool sliding_ = false;
    Lifetime startLife_, moveLife_, slideLife_;
};

} // namespace pg
