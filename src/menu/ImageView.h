#pragma once
// One picture cell of a grid: the picture as a thumbnail (coloured where it is filled, pale
// elsewhere), a "new" mark, a progress bar for started pictures, a day number for daily cells.
// A tap opens the picture (once its thumbnail shows); a long press asks for the works tab's
// restart dialog or the photo tab's delete dialog.
#include "data/seams/PictureOpener.h"
#include "engine/Event.h"
#include "engine/scene/Component.h"
#include "services/script/ScriptWidget.h"
#include "services/windows/WindowTypes.h"
#include "engine/ui/Button.h"

#include <functional>
#include <optional>

namespace pg {

class ThumbnailCache;
struct MenuContext;
namespace ui {
class Image;
class RawImage;
class Text;
} // namespace ui

// A button that tells a long press from a click.
class LongTapButton final : public ui::Button {
public:
    float longPressTime = 0.6f;
    Event<> onLongClick;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerClick(PointerEventData& e) override;

protected:
    void Update(float dt) override;

private:
    float held_ = -1;
    bool longTapped_ = false;
};

class ImageView final : public Component, public script::ScriptWidget {
public:
    ui::RawImage* _image = nullptr;
    ui::Image* _loader = nullptr;
    GameObject* _new = nullptr;
    GameObject* _done = nullptr; // the finished picture's check mark
    GameObject* _dailyNumber = nullptr;
    ui::Text* _dailyNumberText = nullptr;
    // A day cell whose picture has no image (yet) shows its day's number large on the placeholder.
    GameObject* _placeholderNumber = nullptr;
    ui::Text* _placeholderNumberText = nullptr;
    GameObject* _progressBar = nullptr;
    GameObject* _progressFill = nullptr;
    LongTapButton* _button = nullptr;

    LevelStartSource levelStartSource = LevelStartSource::main;
    // Which tab the cell lives in (its long press depends on it).
    MenuWindowTabType tab = MenuWindowTabType::Library;
    Event<const ImageInfoPtr&> OnClick;

    const ImageInfoPtr& Info() const { return imageInfo_; }
    bool IsActive() const { return active_; }
    bool HasTexture() const;

    void Init(ImageInfoPtr imageInfo);
    void Activate();
    void Deactivate();
    void SetNewIndicator(bool value);
    void SetDailyNumber(int day);
    // As a pooled daily cell.
    void OnCreate();
    void OnSpawn();
    void OnDespawn();
    // Fraction of the picture filled: 0 not started, 1 finished.
    float Progress() const { return progress_; }
    bool DoneShown() const;
    bool InvokeClick();
    void InvokeLongClick();

    // Builds a cell under parent.
    static ImageView& Create(GameObject& parent, MenuContext& context, ThumbnailCache& cache, std::string name);

    std::string ScriptKind() const override { return "cell"; }
    std::string ScriptText() const override;
    json::Value ScriptValue() const override { return progress_; }

private:
    void UpdateImageAspect();
    MenuContext* context_ = nullptr;
    ThumbnailCache* cache_ = nullptr;
    ImageInfoPtr imageInfo_;
    std::uint64_t request_ = 0;
    float progress_ = 0;
    bool active_ = false;
};

} // namespace pg
