/*
 * Builds one picture card and runs it through its life as a reusable cell. Init gives it a picture
 * and clears what the last one left, Activate works out the colouring from the player's progress
 * and asks the cache for a thumbnail, and Deactivate hides it again. These three raise request_,
 * which lets a late thumbnail reply be recognised and ignored. LongTapButton tells a hold from a
 * tap, and both end in handlers that do nothing until a texture is there.
 */
#include "menu/ImageView.h"

#include "services/skins/SkinElements.h"

#include "data/progress/ProgressManager.h"
#include "engine/World.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "menu/MenuContext.h"
#include "menu/ThumbnailCache.h"
#include "services/seams/AudioService.h"
#include "services/ui/Widgets.h"
#include "data/localization/LocalizedLabel.h"

namespace pg {

void LongTapButton::OnPointerDown(PointerEventData& e) {
    ui::Button::OnPointerDown(e);
    held_ = 0;
    // Also clears a long tap whose release brought no click, so it can't swallow the next one.
    longTapped_ = false;
}

void LongTapButton::OnPointerUp(PointerEventData& e) {
    ui::Button::OnPointerUp(e);
    // A negative value means not held, which stops the count in Update. longTapped_ is left alone
    // so that a click arriving after the release can still see it.
    held_ = -1;
}

void LongTapButton::OnPointerClick(PointerEventData& e) {
    // The click that ends a long press is swallowed once, so a single press doesn't trigger both
    // actions.
    if (!longTapped_) ui::Button::OnPointerClick(e);
    longTapped_ = false;
}

void LongTapButton::Update(float) {
    if (held_ < 0 || longTapped_) return;
    // Unscaled time keeps the hold equally long when the game's time is slowed or paused.
    held_ += float(GetWorld().GetClock().UnscaledDelta());
    if (held_ >= longPressTime) {
        // Set before the event is raised, so the hold fires once per press and the click that
        // follows is suppressed.
        longTapped_ = true;
        held_ = -1;
        onLongClick.Raise();
    }
}

bool ImageView::HasTexture() const { return _image && _image->Texture != nullptr; }

std::string ImageView::ScriptText() const { return imageInfo_ ? imageInfo_->Key : std::string(); }

void ImageView::Init(ImageInfoPtr imageInfo) {
    imageInfo_ = std::move(imageInfo);
    // Replies to requests made for the previous picture no longer match and are dropped.
    ++request_;
    // Keeps a reused cell from showing the old picture, and makes taps do nothing until the new
    // one arrives.
    if (_image) _image->Texture = nullptr;
    SetNewIndicator(false);
    if (_dailyNumber) _dailyNumber->SetActive(false);
    if (_placeholderNumber) _placeholderNumber->SetActive(false);
    // Activate sets this only for finished or started pictures, so an untouched one relies on the
    // reset.
    progress_ = 0;
}

// Does the fitting with anchors alone, so it holds at any cell size. A 200 by 100 picture has c =
// 2 and spans the full width and 0.25 to 0.75 of the height; a 100 by 200 one has c = 0.5 and
// spans 0.25 to 0.75 of the width.
void ImageView::UpdateImageAspect() {
    if (!_image || !_image->Texture) return;
    RectTransform* r = _image->Object().Rect();
    float c = float(_image->Texture->Width()) / float(std::max(1, _image->Texture->Height()));
    // Fit inside the square frame keeping the picture's proportions.
    r->SetSizeDelta({0, 0});
    if (c > 1) r->SetAnchors({0, 0.5f - 0.5f / c}, {1, 0.5f + 0.5f / c});
    else r->SetAnchors({0.5f - 0.5f * c, 0}, {0.5f + 0.5f * c, 1});
}

void ImageView::Activate() {
    Object().SetActive(true);
    active_ = true;
    if (!imageInfo_) {
        if (_loader) _loader->SetEnabled(true);
        return;
    }
    ProgressManager* progress = context_->Progress;
    ThumbnailColouring colouring = ThumbnailColouring::Pale;
    std::optional<std::vector<std::uint8_t>> mask;
    std::int64_t version = 0;
    if (progress && progress->Ready()) {
        if (progress->IsFinished(imageInfo_)) {
            colouring = ThumbnailColouring::Full;
            progress_ = 1;
            version = 1;
        } else if (progress->IsStarted(imageInfo_)) {
            if (ImageProgressPtr record = progress->GetImageProgressData(imageInfo_->Key)) {
                colouring = ThumbnailColouring::Partly;
                mask = record->Preview;
                // Bit 62 keeps a started picture's version apart from the 0 of an untouched and
                // the 1 of a finished one, while the change date makes it differ after further
                // colouring.
                version = record->DateChange | (std::int64_t(1) << 62);
                if (record->Progress && record->Progress->CellCount() > 0)
                    progress_ = float(record->Progress->FilledCount()) / float(record->Progress->CellCount());
            }
        }
    }
    if (_done) _done->SetActive(colouring == ThumbnailColouring::Full);
    if (_progressBar) {
        // Hidden at both ends: an untouched picture has no progress to show and a finished one has
        // the check mark.
        _progressBar->SetActive(progress_ > 0 && progress_ < 1);
        // The fill is at least 4% wide, so 1% progress is still visible.
        if (_progressFill) _progressFill->Rect()->SetAnchorMax({std::clamp(progress_, 0.04f, 1.0f), 1});
    }
    if (_loader) _loader->SetEnabled(true);
    std::uint64_t request = ++request_;
    std::string key = imageInfo_->Key;
    cache_->Get(key, version, colouring, std::move(mask), [this, request, life = Object().Token()](TexturePtr texture) {
        // The token is tested first, because request_ belongs to this view and may not be read
        // once the object is gone. Re-binding through the grid raises the counter three times, so
        // a reply to request 7 is dropped when the cell is at 10.
        if (life.Expired() || request != request_) return; // the cell moved on
        if (!texture) return;                             // no image: the loader stays
        _image->Texture = texture;
        _image->SetEnabled(true);
        if (_loader) _loader->SetEnabled(false);
        if (_placeholderNumber) _placeholderNumber->SetActive(false);
        UpdateImageAspect();
    });
}

bool ImageView::DoneShown() const { return _done && _done->ActiveSelf(); }

void ImageView::Deactivate() {
    active_ = false;
    if (_done) _done->SetActive(false);
    // A thumbnail still on its way must not land in a hidden cell. The picture info stays until
    // the next Init or OnDespawn.
    ++request_;
    if (_image) _image->Texture = nullptr;
    Object().SetActive(false);
}

void ImageView::SetNewIndicator(bool value) {
    if (_new) _new->SetActive(value);
}

// Call it after Init, which hides both numbers. The large placeholder number appears only while
// there is no texture, and the thumbnail's arrival in Activate hides it again.
void ImageView::SetDailyNumber(int day) {
    if (!_dailyNumber) return;
    _dailyNumber->SetActive(true);
    if (_dailyNumberText) _dailyNumberText->Content = std::to_string(day);
    if (_placeholderNumber && !HasTexture()) {
        _placeholderNumber->SetActive(true);
        if (_placeholderNumberText) _placeholderNumberText->Content = std::to_string(day);
    }
}

void ImageView::OnCreate() {
    Object().SetActive(false);
    // The default for cells; the library grid overwrites it with its own source in Layout.
    levelStartSource = LevelStartSource::daily;
}

void ImageView::OnSpawn() { Object().SetActive(true); }

void ImageView::OnDespawn() {
    Deactivate();
    imageInfo_.reset();
}

// Returns whether the tap was accepted: false, with no sound or event, while the thumbnail is
// missing. OnClick is raised even when there is no opener.
bool ImageView::InvokeClick() {
    if (!HasTexture() || !imageInfo_) return false;
    if (context_->Audio) context_->Audio->Play(SoundId::Tap);
    if (context_->Opener) context_->Opener->StartLevel(imageInfo_, levelStartSource);
    OnClick.Raise(imageInfo_);
    return true;
}

// Acts on the MyWorks and Camera tabs only. On other tabs a long press does nothing, and the
// button still suppresses the click that follows it.
void ImageView::InvokeLongClick() {
    if (!HasTexture() || !imageInfo_ || !context_->Opener) return;
    if (tab == MenuWindowTabType::MyWorks) {
        if (context_->Audio) context_->Audio->VibrateHeavy();
        context_->Opener->OpenRestartDialog(imageInfo_);
        OnClick.Raise(imageInfo_);
    } else if (tab == MenuWindowTabType::Camera) {
        if (context_->Audio) context_->Audio->VibrateHeavy();
        // CreatePicture gets the first chance at the dialog; the opener's is used when it is
        // absent or returns false.
        if (!context_->CreatePicture || !context_->CreatePicture->OpenDeletePhotoDialog(imageInfo_))
            context_->Opener->OpenDeletePhotoDialog(imageInfo_);
        OnClick.Raise(imageInfo_);
    }
}

ImageView& ImageView::Create(GameObject& parent, MenuContext& context, ThumbnailCache& cache, std::string name) {
    using namespace widgets;
    const Theme& theme = CurrentTheme();
    GameObject& root = Child(parent, std::move(name));
    // Anchored at the top middle to match the grid's coordinates, where x is 0 at the centre and y
    // goes negative downwards. Two columns with a pitch of 526 sit at -263 and 263.
    root.Rect()->SetAnchors({0.5f, 1}, {0.5f, 1});
    root.Rect()->SetPivot({0.5f, 1});

    // A soft edge under the card only (a full-size translucent layer would blend every pixel twice).
    GameObject& shadow = Child(root, "shadow");
    shadow.Rect()->SetAnchors({0, 0}, {1, 0});
    shadow.Rect()->SetPivot({0.5f, 0});
    shadow.Rect()->SetSizeDelta({-8, 40});
    shadow.Rect()->SetAnchoredPosition({0, -6});
    auto& shadowImage = AddPanel(shadow, Color(0.05f, 0.1f, 0.25f, 0.10f), 20);
    // The decorative images give up raycasts so that they don't take the pointer from the card.
    shadowImage.RaycastTarget = false;
    shadowImage.PixelsPerUnitMultiplier = 2;
    shadow.AddComponent<SkinChangeableSpriteElement>().Bind(ChangeableElementType::MenuImageShadow, &shadowImage);
    shadow.AddComponent<SkinChangeableColorElement>().Bind(ChangeableElementType::MenuImageShadow, &shadowImage);
    GameObject& card = Child(root, "card");
    card.Rect()->Stretch();
    auto& cardImage = AddPanel(card, theme.Panel, 30);

    GameObject& frame = Child(card, "frame");
    frame.Rect()->Stretch({22, 22}, {22, 22});
    // The loader panel sits on the frame itself, the picture's parent. It is therefore switched by
    // enabling the component; deactivating its object would hide the picture as well.
    auto& loader = AddPanel(frame, Color(0.89f, 0.92f, 0.98f, 1), 16);
    loader.RaycastTarget = false;
    GameObject& picture = Child(frame, "picture");
    picture.Rect()->Stretch();
    auto& raw = picture.AddComponent<ui::RawImage>();
    raw.RaycastTarget = false;
    GameObject& placeholder = Child(frame, "placeholderNumber");
    placeholder.Rect()->Stretch();
    ui::Text& placeholderText = AddLabel(placeholder, "text", "", 110, Color(0.55f, 0.62f, 0.78f, 1));
    placeholder.SetActive(false);

    GameObject& progress = Child(card, "progress");
    progress.Rect()->SetAnchors({0.2f, 0}, {0.8f, 0});
    progress.Rect()->SetPivot({0.5f, 0});
    progress.Rect()->SetSizeDelta({0, 12});
    progress.Rect()->SetAnchoredPosition({0, 10});
    AddPanel(progress, theme.Secondary, 6).RaycastTarget = false;
    GameObject& fill = Child(progress, "fill");
    fill.Rect()->SetAnchors({0, 0}, {0.5f, 1});
    // With no extra size the anchors alone set the width, so Activate only moves the right one:
    // 0.25 fills a quarter of the bar.
    fill.Rect()->SetSizeDelta({0, 0});
    AddPanel(fill, theme.Accent, 6).RaycastTarget = false;
    progress.SetActive(false);

    GameObject& mark = Child(card, "newMark");
    mark.Rect()->SetAnchors({0, 1}, {0, 1});
    mark.Rect()->SetPivot({0, 1});
    mark.Rect()->SetSizeDelta({120, 52});
    mark.Rect()->SetAnchoredPosition({10, -10});
    AddPanel(mark, Color(0.96f, 0.33f, 0.45f, 1), 26).RaycastTarget = false;
    AddLocalizedLabel(mark, "text", "new_label", 30, colors::White);
    mark.SetActive(false);

    // A finished picture: a check in a green disc in the lower right corner.
    GameObject& done = Child(card, "doneMark");
    done.Rect()->SetAnchors({1, 0}, {1, 0});
    done.Rect()->SetPivot({1, 0});
    done.Rect()->SetSizeDelta({72, 72});
    done.Rect()->SetAnchoredPosition({-12, 12});
    auto& doneBack = done.AddComponent<ui::Image>();
    doneBack.Sprite = CircleSprite();
    doneBack.Tint = Color(0.20f, 0.66f, 0.38f, 1);
    doneBack.RaycastTarget = false;
    AddLabel(done, "check", "\xE2\x9C\x93", 44, colors::White);
    done.SetActive(false);

    GameObject& day = Child(card, "dayNumber");
    day.Rect()->SetAnchors({0, 1}, {0, 1});
    day.Rect()->SetPivot({0, 1});
    day.Rect()->SetSizeDelta({76, 76});
    day.Rect()->SetAnchoredPosition({8, -8});
    auto& dayBack = day.AddComponent<ui::Image>();
    dayBack.Sprite = CircleSprite();
    dayBack.Tint = theme.Accent;
    dayBack.RaycastTarget = false;
    ui::Text& dayText = AddLabel(day, "text", "", 36, theme.AccentText);
    day.SetActive(false);

    auto& view = root.AddComponent<ImageView>();
    view.context_ = &context;
    view.cache_ = &cache;
    view._image = &raw;
    view._loader = &loader;
    view._new = &mark;
    view._done = &done;
    view._dailyNumber = &day;
    view._dailyNumberText = &dayText;
    view._placeholderNumber = &placeholder;
    view._placeholderNumberText = &placeholderText;
    view._progressBar = &progress;
    view._progressFill = &fill;
    auto& button = root.AddComponent<LongTapButton>();
    button.TargetGraphic = &cardImage;
    // The same colour the card's panel was created with, so the button at rest doesn't change its
    // look.
    button.NormalColor = theme.Panel;
    view._button = &button;
    button.OnClick.Add([&view] { view.InvokeClick(); });
    button.onLongClick.Add([&view] { view.InvokeLongClick(); });
    return view;
}

} // namespace pg
