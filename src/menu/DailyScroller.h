#pragma once
// The daily tab's calendar: the months from December 2021 up to this one, newest first, each
// with a header (name, finished days of listed days, arrow) that folds out a grid (as many columns as the picture grids) of
// its days, newest day first; year labels separate the years. Today's picture is on the banner
// above, so the current month lists the days before today. Only the cells in view exist; they,
// the headers and the labels come from pools.
#include "engine/Event.h"
#include "engine/scene/Component.h"
#include "engine/tween/Tween.h"
#include "menu/ComponentPool.h"
#include "base/DateTime.h"
#include "services/script/ScriptWidget.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace pg {

class ImageView;
class ThumbnailCache;
struct MenuContext;
namespace ui {
class Button;
class Image;
class ScrollArea;
class Text;
} // namespace ui

class DailyMonthView final : public Component, public script::ScriptWidget {
public:
    ui::Text* _headerText = nullptr;
    ui::Text* _counterText = nullptr;
    ui::Text* _arrowIcon = nullptr;
    ui::Button* _clicker = nullptr;
    Color _activeColor;
    Color _inactiveColor = colors::Black;

    int year = 0, month = 0, daysCount = 0;
    GameObject* yearView = nullptr; // the year label placed below this header
    bool Active = false;            // expanded
    float positionInScroll = 0;
    Event<> OnActiveChange;

    void SetActive(bool active);
    Tween SetActiveTween(bool active);
    void SetPosition(float y);
    Tween SetPositionTween(float y);
    void SetCounts(int completed, int full);
    void SetHeader(int year, int month, bool showYear);

    void OnCreate() {}
    void OnSpawn();
    void OnDespawn();

    static DailyMonthView& Create(GameObject& container);

    std::string ScriptKind() const override { return "monthHeader"; }
    // {"expanded", "finished", "days"}
    json::Value ScriptValue() const override;

protected:
    void OnDisable() override;

private:
    void ShowState();
    Tween activeTween_, positionTween_;
    int finished_ = 0;
};

class YearView final : public Component {
public:
    ui::Text* _headerText = nullptr;
    void SetText(const std::string& text);
    float Height() const;
    void OnCreate() {}
    void OnSpawn();
    void OnDespawn();
    static YearView& Create(GameObject& container);
};

class DailyScroller final : public Component {
public:
    static constexpr float PictureDelta = 28;  // gap between cells
    static constexpr float HeaderHeight = 130; // a month header
    static constexpr float Edge = 14;          // above the first header and below the last
    static constexpr float AfterGrid = 40;     // below an open month's grid
    static constexpr float AfterLabel = 30;    // below a year label
    static constexpr int FirstYear = 2021, FirstMonth = 12;

    GameObject* _bannerShadow = nullptr;

    // Rebuilds the list when the library or progress changed since the last time.
    void Initialize();
    void MarkDirty() { dirty_ = true; }
    void MoveToTop() { ChangeScrollPosition(0); }
    void ChangeScrollPosition(float position);
    void UpdatePositions(bool fast);
    void UpdateVisiblePictures();

    float PictureHeight() const { return pictureHeight_; }
    const std::vector<DailyMonthView*>& Headers() const;
    // The day cells that exist now (the ones in view).
    std::vector<ImageView*> Cells() const;
    GameObject* Content() const { return content_; }
    ui::ScrollArea* Scroll() const { return scroll_; }

    static DailyScroller& Create(GameObject& parent, MenuContext& context, ThumbnailCache& cache);

protected:
    void LateUpdate(float dt) override;

private:
    void Build();
    void InitializeAllHeaders();
    DailyMonthView& SpawnHeader(int year, int month, int days, bool showYear);
    void UpdateShadow();

    MenuContext* context_ = nullptr;
    ThumbnailCache* cache_ = nullptr;
    ui::ScrollArea* scroll_ = nullptr;
    GameObject* content_ = nullptr;
    GameObject* poolContainer_ = nullptr;
    std::unique_ptr<ComponentPool<ImageView>> cells_;
    std::unique_ptr<ComponentPool<DailyMonthView>> headers_;
    std::unique_ptr<ComponentPool<YearView>> years_;
    std::map<int, ImageView*> activeImages_;
    std::set<int> deactiveImages_;
    std::vector<ScopedConnection> headerLinks_;
    std::optional<DateTime> current_;
    float pictureHeight_ = 0;
    float builtWidth_ = 0;
    int columns_ = 2;
    bool dirty_ = true;
    bool pending_ = false;
};

// The red dot on the daily tab's button on the first start of a new day; a tap on the button
// takes it away.
class DailyBadge final : public Component, public script::ScriptWidget {
public:
    GameObject* _badgeObject = nullptr;
    // A red dot on the button, shown when `shown`, hidden by the button's click.
    static DailyBadge& Create(ui::Button& button, bool shown, std::string name = "dailyBadge");

    std::string ScriptKind() const override { return "badge"; }
    bool ScriptInteractable() const override { return false; }

private:
    ScopedConnection click_;
};

} // namespace pg
