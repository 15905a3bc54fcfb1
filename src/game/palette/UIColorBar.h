#pragma once
// The strip of colour numbers on the painting screen: one item per number of the open zone (a
// swatch with the number, a progress bar of that number's filled cells in the zone, a check mark
// once finished). A tap selects the number. When more items exist than fit across, they are split
// into pages the player swipes between, with page dots beneath.
#include "engine/Event.h"
#include "engine/input/Pointer.h"
#include "engine/scene/Component.h"
#include "base/Math.h"
#include "engine/tween/Sequence.h"
#include "model/PageInfo.h"
#include "base/Image.h"

#include <functional>
#include <map>
#include <vector>

namespace pg {

class GameObject;
class RemoteConfigService;
namespace ui {
class Image;
class Text;
class CanvasGroup;
class Button;
} // namespace ui

class UIColorBar;

// Of two inks, the one that reads better (higher contrast) on the swatch colour.
Color NumberColorOn(ColorF swatch, Color darkInk, Color lightInk);

class UIColorBarItem : public Component {
public:
    std::int32_t Number = 0;
    ColorF SwatchColor{1, 1, 1, 1};
    Vec3 IdleSize{1, 1, 1};
    Color NumberColorForLight{0.16f, 0.13f, 0.22f, 1};
    Color NumberColorForDark{1, 1, 1, 1};

    ui::Image* Swatch = nullptr;
    ui::Text* NumberText = nullptr;
    // The number's symbol beside it while symbols are shown.
    ui::Image* Symbol = nullptr;
    GameObject* CompleteItem = nullptr;
    ui::Image* Frame = nullptr;
    ui::Image* Shadow = nullptr;
    GameObject* ProgressView = nullptr;
    ui::Image* Progress = nullptr;
    ui::Image* ProgressTrack = nullptr;
    GameObject* Content = nullptr;
    Sequence CompleteTween;
    bool Selected = false;
    bool Completed = false;
    float ProgressFill = 0;

    void SelectItem(bool isSelect);
    void UpdateColor();
    void SetCompleteItem(bool isComplete);
    // Shows the number's symbol beside it (the number moves left to make room), or the number alone.
    void ShowSymbol(bool shown);
    void SetProgress(float progress);
    void SetActiveProgress(bool active);
    void ResetState();
    void SetSize(float size);
    Sequence AnimateItemCauseComplete();

protected:
    void OnDisable() override;

private:
    Tween frameTween_;
};

class UIColorBarItemsPage : public Component {
public:
    std::vector<UIColorBarItem*> Items;
    float CellSpace = 3;
    void Setup(float viewportWidth, float cellSpace);
    void ResetState() { Items.clear(); }
    void AddItem(UIColorBarItem& item);
    void Sort();
    Sequence SortSequence(double time);
    // Where item i of m sits.
    static float SlotX(float itemWidth, float cellSpace, int m, int i) {
        return (itemWidth + cellSpace) * float(1 - m) / 2 + (itemWidth + cellSpace) * float(i);
    }
};

class UIDots : public Component {
public:
    Color InactiveColor{1, 1, 1, 0.45f};
    Color ActiveColor{1, 1, 1, 1};
    void SetupDots(int count);
    void SetCurrentDot(int index);
    void Next();
    void Prev();
    int DotsCount() const { return active_; }
    int CurrentIndex() const { return current_; }
    bool Shown() const { return shown_; }
    void SetShown(bool shown);

private:
    std::vector<ui::Image*> dots_;
    int active_ = 0;
    int current_ = -1;
    bool shown_ = false;
};

class UIColorBarScroller : public Component, public PointerHandler {
public:
    GameObject* ContentObject = nullptr;
    UIDots* Dots = nullptr;
    int pages = 1;
    float value = 0, left = 0, right = 0, velocityMin = 10, pageSize = 1;
    int currentPage = 0;

    void Setup(float viewportSize, float fullsize, int pageCount);
    void SelectPage(int page);
    std::uint32_t Events() const override { return AllDragEvents; }
    void OnBeginDrag(PointerEventData&) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    // A drag that ends moving faster than velocityMin a frame turns the page that way: its mean
    // motion a frame (of 1/60 s) over the last FlickWindow seconds of the drag.
    static constexpr double FlickWindow = 0.1;
    float FlickSpeed(double now) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Place();
    void Snap(float target);
    Tween snapTween_;
    struct Motion {
        double At; // world time
        float Dx;
    };
    std::vector<Motion> recent_; // the drag's moves over the last FlickWindow
};

class UIColorBar : public Component {
public:
    // The ring around the selected number (the skin's colour).
    Color SelectionColor{0.45f, 0.33f, 0.85f, 1};
    void SetSelectionColor(Color color);
    static constexpr int DefaultCount = 20;
    static constexpr int DefaultPagesCount = 3;
    static constexpr float CellSpace = 3;

    float LeftOffset = 16, RigthOffset = 16;
    float shift = 200;
    float ItemSize = 62;
    std::int32_t SelectIndex = 0;
    RemoteConfigService* remote = nullptr;
    // The colour of a palette number.
    std::function<ColorF(std::int32_t)> ColorOf;
    // Whether the items show their numbers' symbols (read as the bar is filled); none: never.
    std::function<bool()> SymbolsShown;
    // The sprites of the items (none: plain rectangles).
    struct Art {
        std::shared_ptr<struct Sprite> Swatch, Frame, Shadow, Check, Bar, Dot, Background;
    } art;
    Event<std::int32_t, ColorF> OnSelectColor;

    // The visible strip and what it holds (built in Awake).
    GameObject* Viewport = nullptr;
    GameObject* Root = nullptr;
    ui::CanvasGroup* Group = nullptr;
    UIColorBarScroller* Scroller = nullptr;
    UIDots* Dots = nullptr;
    ui::Image* Background = nullptr;

    void Initialize(const PageInfo& page);
    void SetSelect(const ItemInfo& info);
    void SendUseColor(const ItemInfo& info);
    void UISelect(UIColorBarItem& item);
    void Show();
    void Hide();
    void ResetView();
    void ApplyPosition(bool bottom);
    UIColorBarItem& GetInstance(std::int32_t number);
    UIColorBarItemsPage& GetPage(int index);
    UIColorBarItem* GetColorBarByNumber(std::int32_t number);
    Sequence Reposition(double time);
    void MoveToCurrentNumber();

    const std::vector<UIColorBarItem*>& ActiveItems() const { return activeItems_; }
    int PageSize() const { return pageSize_; }
    int PageCount() const { return pageCount_; }
    float ViewportWidth() const;
    float Alpha() const;

protected:
    void Awake() override;
    // A strip of another width (the window resized) splits its items into pages again.
    void LateUpdate(float dt) override;

private:
    void CreatePool();
    // Pages for the strip's width, the items keeping their states, the selection's page in view.
    void Paginate();
    bool EndAnimation() const;
    void Distribute(bool firstSibling);
    UIColorBarItem& MakeItem(std::int32_t number);

    bool isPoolCreate_ = false;
    std::map<std::int32_t, UIColorBarItem*> items_;
    std::vector<UIColorBarItemsPage*> pages_;
    std::vector<UIColorBarItem*> activeItems_;
    int pageSize_ = 1;
    int pageCount_ = 1;
    float step_ = 65;
    float paginatedWidth_ = 0;
    Tween moveSeq_, hideSeq_;
};

} // namespace pg
