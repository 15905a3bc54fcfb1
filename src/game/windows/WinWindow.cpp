/*
 * Shows the celebration after a finished picture and offers what to play next, and also builds the
 * dialog that restarts or deletes a picture. Build lays out the whole screen once, Init then fills
 * it for one completed picture and picks between two layouts, and CustomShow animates the parts in
 * and starts the fireworks that Update fires. The buttons lead on through the picture opener, the
 * window manager or the progress store. Both windows are created inactive, and Init relies on the
 * objects that Build has made.
 */
#include "game/windows/WinWindow.h"
#include "game/windows/Sparks.h"

#include "data/daily/DailySearch.h"
#include "data/progress/DailyLibrary.h"
#include "data/progress/ProgressManager.h"
#include "base/Log.h"
#include "engine/World.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ObjectTweens.h"
#include "engine/time/Routines.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/art/GameArt.h"
#include "game/art/WorkPicture.h"
#include "game/windows/GameWindow.h"
#include "services/ApplicationData.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/config/GameConfig.h"
#include "services/config/RemoteConfigService.h"
#include "services/seams/AdsService.h"
#include "platform/Paths.h"
#include "services/skins/SkinElements.h"
#include "services/ui/Toasts.h"
#include "services/ui/Widgets.h"
#include "services/windows/WindowManager.h"

#include <cmath>
#include <random>

namespace pg {

namespace {

const Color kInk{0.27f, 0.18f, 0.45f, 1};
const Color kAccent{0.47f, 0.33f, 0.90f, 1};
const Color kPink{0.98f, 0.36f, 0.55f, 1};

GameObject& UiChild(GameObject& parent, const char* name) { return parent.GetWorld().CreateUiObject(name, &parent); }

// The design space of 540 × 960 units (half the canvas, scaled twice).
GameObject& DesignRoot(GameObject& parent) {
    // The anchors cover the lower left half of the parent each way and the scale of 2 from the
    // corner pivot stretches that over the whole parent. On a canvas of 1080 × 1920 the children
    // are therefore laid out in 540 × 960 units.
    GameObject& ui = UiChild(parent, "design");
    ui.Rect()->SetAnchors({0, 0}, {0.5f, 0.5f});
    ui.Rect()->SetPivot({0, 0});
    ui.Rect()->SetSizeDelta({0, 0});
    ui.Rect()->SetLocalScale({2, 2});
    return ui;
}

// Both anchors are the same point, so the size delta is the size itself and the position is the
// offset from that point to the pivot. With anchor and pivot both {0.5, 1} and position {0, -40},
// an object's top edge lies 40 units below the parent's top edge.
void Place(GameObject& o, Vec2 anchor, Vec2 size, Vec2 position, Vec2 pivot = {0.5f, 0.5f}) {
    o.Rect()->SetAnchors(anchor, anchor);
    o.Rect()->SetPivot(pivot);
    o.Rect()->SetSizeDelta(size);
    o.Rect()->SetAnchoredPosition(position);
}

} // namespace

// Builds everything before the root is switched off, so the pointers Init works with are set
// before the window is ever shown. The services are copied into the window, while the opener is
// kept as a plain pointer that must outlive it and may be null.
WinWindow& WinWindow::Create(GameObject& parent, const GameServices& services, IPictureOpener* opener) {
    GameObject& root = parent.GetWorld().CreateUiObject("win_window", &parent);
    root.Rect()->Stretch();
    auto& window = root.AddComponent<WinWindow>();
    window.Style = ActivateStyle::Custom;
    window.services_ = services;
    window.opener_ = opener;
    window.Build();
    root.SetActive(false);
    return window;
}

// Without a text service the key itself becomes the visible text, so labels are never left blank
// for that reason.
std::string WinWindow::Text(std::string_view key) const { return services_.Text ? services_.Text(key) : std::string(key); }

void WinWindow::Build() {
    GameObject& root = Object();
    const GameArt& art = GameArt::Get();
    // Background: a soft violet wash that takes every touch.
    using T = ChangeableElementType;
    GameObject& background = UiChild(root, "background");
    background.Rect()->Stretch();
    auto& bg = background.AddComponent<VerticalGradient>();
    background.AddComponent<SkinChangeableGradientElement>().Bind(T::WinWindowBackGrad, &bg);
    // The group exists so that CustomShow can fade the background on its own; the title and the
    // shine have their own groups for the same reason.
    backgroundGroup_ = &background.AddComponent<ui::CanvasGroup>();

    GameObject& ui = DesignRoot(root);
    // Drawn for a portrait screen: in a landscape window it keeps that shape.
    ui.AddComponent<widgets::PortraitFrame>();
    GameObject& shine = UiChild(ui, "shine");
    Place(shine, {0.5f, 0.62f}, {620, 620}, {0, 0});
    auto& shineImage = shine.AddComponent<ui::Image>();
    shineImage.Sprite = art.Spark;
    shineImage.Tint = Color(1, 0.95f, 0.7f, 1);
    shineImage.RaycastTarget = false;
    shineGroup_ = &shine.AddComponent<ui::CanvasGroup>();

    title_ = &UiChild(ui, "title");
    Place(*title_, {0.5f, 1}, {500, 110}, {0, -40}, {0.5f, 1});
    titleGroup_ = &title_->AddComponent<ui::CanvasGroup>();
    ui::Text& titleText = widgets::AddLabel(*title_, "text", Text("win_title"), 52, kAccent);
    titleText.Object().AddComponent<SkinChangeableColorElement>().Bind(T::WinWindowTitle, &titleText);

    imagePart_ = &UiChild(ui, "image_part");
    Place(*imagePart_, {0.5f, 0.62f}, {380, 380}, {0, 0});
    GameObject& card = UiChild(*imagePart_, "card");
    // Negative insets make the card larger than the photograph it frames: 380 units plus 16 on
    // each side gives 412.
    card.Rect()->Stretch({-16, -16}, {-16, -16});
    auto& cardImage = widgets::AddPanel(card, colors::White, 28);
    cardImage.RaycastTarget = false;
    cardImage.PixelsPerUnitMultiplier = 2;
    card.AddComponent<SkinChangeableSpriteElement>().Bind(T::WinWindowBackground, &cardImage);
    card.AddComponent<SkinChangeableColorElement>().Bind(T::WinWindowBackground, &cardImage);
    GameObject& photo = UiChild(*imagePart_, "photo");
    photo.Rect()->Stretch();
    image_ = &photo.AddComponent<ui::RawImage>();
    image_->RaycastTarget = false;

    // The layer for the sparks spans the design area, so Firework can give its centres directly in
    // design units. It is created after the photograph, which puts the sparks over it.
    salut_ = &UiChild(ui, "salut");
    salut_->Rect()->Stretch();

    bottomPart_ = &UiChild(ui, "bottom_part");
    Place(*bottomPart_, {0.5f, 0}, {540, 300}, {0, 0}, {0.5f, 0});

    nextBlock_ = &UiChild(*bottomPart_, "next_images");
    nextBlock_->Rect()->Stretch({12, 0}, {12, 6});
    auto& blockBack = widgets::AddPanel(*nextBlock_, colors::White, 26);
    blockBack.RaycastTarget = false;
    nextBlock_->AddComponent<SkinChangeableColorElement>().Bind(T::WinWindowNextBlockBackground, &blockBack);
    GameObject& descr = UiChild(*nextBlock_, "descr");
    Place(descr, {0.5f, 1}, {480, 30}, {0, -6}, {0.5f, 1});
    ui::Text& descrText = widgets::AddLabel(descr, "text", Text("may_be_like"), 20, kInk);
    descr.AddComponent<SkinChangeableColorElement>().Bind(T::WinWindowNextImagesDescr, &descrText);
    // The two cells stand 100 units left and right of the middle and are 170 wide, which leaves 30
    // units between them unless the skin changes their size. Everything laid over the button's
    // frame ignores touches, so a press anywhere in the cell reaches the button.
    for (int i = 0; i < 2; ++i) {
        GameObject& cell = UiChild(*nextBlock_, i == 0 ? "next_1" : "next_2");
        Place(cell, {0.5f, 1}, {170, 170}, {i == 0 ? -100.0f : 100.0f, -38}, {0.5f, 1});
        cell.AddComponent<SkinChangeableSizeElement>().Bind(T::WinWindowNextImage, cell.Rect());
        GameObject& cellShadow = UiChild(cell, "shadow");
        cellShadow.Rect()->Stretch({-4, -8}, {-4, 2});
        widgets::AddPanel(cellShadow, Color(0, 0, 0, 0.12f), 26).RaycastTarget = false;
        cell.AddComponent<SkinChangeableEnabledElement>().Bind(T::WinWindowNextImageShadow, &cellShadow);
        GameObject& cellBack = UiChild(cell, "back");
        cellBack.Rect()->Stretch({-5, -5}, {-5, -5});
        auto& cellBackImage = widgets::AddPanel(cellBack, kAccent, 28);
        cellBackImage.RaycastTarget = false;
        cellBack.AddComponent<SkinChangeableColorElement>().Bind(T::WinWindowNextImageBack, &cellBackImage);
        cell.AddComponent<SkinChangeableEnabledElement>().Bind(T::WinWindowNextImageBack, &cellBack);
        auto& frame = widgets::AddPanel(cell, colors::White, 24);
        nextButtons_[i] = &cell.AddComponent<ui::Button>();
        nextButtons_[i]->TargetGraphic = &frame;
        GameObject& pic = UiChild(cell, "picture");
        pic.Rect()->Stretch({14, 14}, {14, 14});
        nextImages_[i] = &pic.AddComponent<ui::RawImage>();
        nextImages_[i]->RaycastTarget = false;
        GameObject& waiting = UiChild(cell, "waiting");
        Place(waiting, {0.5f, 0.5f}, {72, 72}, {0, 0});
        auto& gem = waiting.AddComponent<ui::Image>();
        gem.Sprite = art.Diamond[0];
        gem.Tint = Color(kAccent.r, kAccent.g, kAccent.b, 0.35f);
        gem.RaycastTarget = false;
        nextWaiting_[i] = &waiting;
        // The handler keeps only the index and reads next_ at the moment of the click, because
        // Init refills that list after the buttons are built. The range check covers a list with
        // fewer than two pictures.
        nextButtons_[i]->OnClick.Add([this, i] {
            if (std::size_t(i) < next_.size()) ElementClicked(next_[std::size_t(i)]);
        });
    }
    // The more button: the skin's shape in its two colours, its label and the continue arrow.
    GameObject& moreObject = UiChild(*nextBlock_, "more_images");
    Place(moreObject, {0.5f, 0}, {320, 64}, {0, 14}, {0.5f, 0});
    moreObject.AddComponent<SkinChangeableAnchoredPositionElement>().Bind(T::WinWindowMoreButton, moreObject.Rect());
    auto& moreShape = moreObject.AddComponent<VerticalGradient>();
    moreShape.PixelsPerUnitMultiplier = 2.5f;
    moreObject.AddComponent<SkinChangeableSpriteElement>().Bind(T::WinWindowMoreButton, &moreShape);
    moreObject.AddComponent<SkinChangeableGradientElement>().Bind(T::WinWindowMoreButton, &moreShape);
    ui::Button& more = moreObject.AddComponent<ui::Button>();
    more.TargetGraphic = &moreShape;
    more.PressedColor = Color(0.85f, 0.85f, 0.85f, 1);
    GameObject& moreLabel = UiChild(moreObject, "label");
    moreLabel.Rect()->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    ui::Text& moreText = widgets::AddLabel(moreLabel, "text", Text("next_picture"), 28, colors::White);
    moreLabel.AddComponent<SkinChangeableColorElement>().Bind(T::WinWindowMoreButtonText, &moreText);
    moreLabel.AddComponent<SkinChangeableSizeElement>().Bind(T::WinWindowMoreButtonText, moreLabel.Rect());
    moreLabel.AddComponent<SkinChangeableAnchoredPositionElement>().Bind(T::WinWindowMoreButtonTextPos, moreLabel.Rect());
    GameObject& arrow = UiChild(moreObject, "arrow");
    Place(arrow, {1, 0.5f}, {40, 40}, {-16, 0}, {1, 0.5f});
    ui::Text& arrowText = widgets::AddLabel(arrow, "text", "\u203A", 40, colors::White);
    arrow.AddComponent<SkinChangeableColorElement>().Bind(T::WinWindowMoreButtonText, &arrowText);
    moreObject.AddComponent<SkinChangeableEnabledElement>().Bind(T::WinWindowContinueArrowDisabled, &arrow);
    // Asks the progress store for one picture at the moment of the click instead of taking one
    // from next_. The library opens when the remote setting asks for it, when there is no store,
    // or when the store has nothing to offer.
    more.OnClick.Add([this] {
        if (!libraryAfterWinscreen_ && services_.Progress) {
            auto next = services_.Progress->GetNextImages(1);
            if (!next.empty() && next[0]) {
                NextPicture(next[0]);
                return;
            }
        }
        GoToLibrary();
    });

    // The other layout of the bottom part, with one large button. Init shows either this block or
    // the next pictures, never both.
    onlyMoreBlock_ = &UiChild(*bottomPart_, "only_more");
    onlyMoreBlock_->Rect()->Stretch();
    ui::Button& single = widgets::AddButton(*onlyMoreBlock_, "more_button", Text("next_picture"), {360, 84}, colors::White,
                                            kAccent, 34);
    Place(single.Object(), {0.5f, 0}, {360, 84}, {0, 90}, {0.5f, 0});
    // The label that AddButton made is kept because Init chooses its text for each picture. This
    // lookup depends on the child being called "label".
    onlyMoreText_ = single.Object().FindChild("label")->GetComponent<ui::Text>();
    onlyMoreText_->Object().AddComponent<SkinChangeableColorElement>().Bind(T::WinWindowContinueButtonText, onlyMoreText_);
    // The same choice as the more button in the other layout, so the two must be changed together.
    single.OnClick.Add([this] {
        if (!libraryAfterWinscreen_ && services_.Progress) {
            auto next = services_.Progress->GetNextImages(1);
            if (!next.empty() && next[0]) {
                NextPicture(next[0]);
                return;
            }
        }
        GoToLibrary();
    });

    // Under the photograph: the finished work saved as a picture.
    ui::Button& save = widgets::AddButton(ui, "save_picture_button", Text("win_save_picture"), {260, 56}, colors::White,
                                          kAccent, 26);
    // Shares its anchor with the photograph, whose lower edge is at -190 as built; the button's
    // top edge is at -236 + 28 = -208, so 18 units stay free. Init and CustomShow move the
    // photograph but not this button, so a change to their offsets changes the gap.
    Place(save.Object(), {0.5f, 0.62f}, {260, 56}, {0, -236});
    save.OnClick.Add([this] { SavePicture(); });
    saveButton_ = &save.Object();
    // Stays hidden until SetWork supplies a work whose key gives a file name.
    saveButton_->SetActive(false);

    GameObject& backObject = UiChild(ui, "back_button");
    Place(backObject, {0, 1}, {56, 56}, {14, -14}, {0, 1});
    auto& backImage = widgets::AddPanel(backObject, colors::White, 28);
    backButton_ = &backObject.AddComponent<ui::Button>();
    backButton_->TargetGraphic = &backImage;
    GameObject& backIcon = UiChild(backObject, "icon");
    backIcon.Rect()->Stretch({8, 8}, {8, 8});
    auto& icon = backIcon.AddComponent<ui::Image>();
    icon.Sprite = art.Back;
    icon.Tint = kAccent;
    icon.RaycastTarget = false;
    backIcon.AddComponent<SkinChangeableSpriteElement>().Bind(T::BackButton, &icon);
    backIcon.AddComponent<SkinChangeableColorElement>().Bind(T::BackButton, &icon);
    backButton_->OnClick.Add([this] { BackButtonClick(); });

    // Settings (from here the window knows no game: home is the menu).
    GameObject& settingsObject = UiChild(ui, "settings_button");
    Place(settingsObject, {1, 1}, {56, 56}, {-14, -14}, {1, 1});
    auto& settingsBack = widgets::AddPanel(settingsObject, colors::White, 28);
    auto& settings = settingsObject.AddComponent<ui::Button>();
    settings.TargetGraphic = &settingsBack;
    GameObject& gear = UiChild(settingsObject, "icon");
    gear.Rect()->Stretch({10, 10}, {10, 10});
    auto& gearImage = gear.AddComponent<ui::Image>();
    gearImage.RaycastTarget = false;
    gear.AddComponent<SkinChangeableSpriteElement>().Bind(T::MainGameSettingsIcon, &gearImage);
    gear.AddComponent<SkinChangeableColorElement>().Bind(T::GameSettingsIcon, &gearImage);
    settings.OnClick.Add([this] {
        // With no manager, or if the opened window is not a settings window, the pointer ends up
        // null and the click does nothing further.
        WindowManager* manager = Manager();
        if (auto* s = manager ? dynamic_cast<SettingsWindowBase*>(manager->OpenSettingsWindow()) : nullptr) s->Init(false, nullptr);
    });
}

// Shares ownership of the work, so it can still be saved after the game has let go of it. Init
// does not touch the work or this button, so every new picture needs its own call.
void WinWindow::SetWork(std::shared_ptr<const ImageViewInfo> work, std::string key) {
    work_ = std::move(work);
    workKey_ = std::move(key);
    if (saveButton_) saveButton_->SetActive(work_ && !WorkPicture::FileName(workKey_).empty());
}

// Repeats the conditions under which SetWork shows the button, so a call without a work or a file
// name does nothing. Both outcomes of the save are reported to the player by a toast, and a
// failure also goes to the log with its cause.
void WinWindow::SavePicture() {
    const std::string name = WorkPicture::FileName(workKey_);
    if (!work_ || name.empty()) return;
    const std::filesystem::path path = paths::ScreenshotsFolder() / name;
    auto saved = WorkPicture::Save(*work_, path);
    if (!saved) {
        Log::Warning("[WinWindow] the picture could not be saved to " + path.string() + ": " + saved.Message());
        Toasts::Show(Text("win_save_failed"));
        return;
    }
    std::string text = Text("win_saved_picture");
    // The three characters of the placeholder are replaced by the path. A translation without the
    // placeholder still shows the path, added at the end after a space.
    if (auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, path.string());
    else text += " " + path.string();
    Toasts::Show(text);
}

std::string WinWindow::SingleButtonText() const { return onlyMoreText_ ? onlyMoreText_->Content : std::string(); }

// Sets up the window for one completed picture: the photograph, the layout, the suggestions and
// the delayed ad. It replaces the earlier suggestions entirely.
void WinWindow::Init(LevelStartSource source, TexturePtr photo, const ImageInfoWithProgress& completed) {
    source_ = source;
    // The celebration of the first picture (the tutorial) is the player's own: no ad covers it.
    firstPicture_ = source == LevelStartSource::gdpr ||
                    (completed.ImageInfo && completed.ImageInfo->Key == GameConfig::kTutorialPictureKey) ||
                    (services_.AppData && services_.AppData->CompletedImages.Value() <= 1);
    image_->Texture = std::move(photo);
    RemoteConfigService* remote = services_.Remote;
    // Without a remote configuration both switches are off, which gives the layout with two
    // pictures and a main button that goes straight to the next picture.
    const bool one = remote && remote->GetValueInt(RemoteConfigs::app_winscreen) == 1;
    libraryAfterWinscreen_ = remote && remote->GetValueInt(RemoteConfigs::library_after_winscreen) == 1;
    next_.clear();
    if (!one && source != LevelStartSource::gdpr && services_.Progress) {
        const ImageInfo* info = completed.ImageInfo.get();
        std::optional<DateTime> date = info && info->daily ? ParseDailyDate(info->dailyDate) : std::nullopt;
        if (date && services_.Clock) {
            // After a daily picture the suggestions come from the daily ones, searched from its
            // date. If there is at most one, general suggestions are added behind it: one daily
            // and two general make three, and the resize below drops the last.
            next_ = DailySearch::Of(*services_.Progress, *services_.Clock).GetNextImages(*date);
            if (next_.size() <= 1)
                for (auto& more : services_.Progress->GetNextImages(2)) next_.push_back(more);
        } else {
            next_ = services_.Progress->GetNextImages(2);
        }
    }
    // A null first entry counts as having no suggestions. A list with one valid picture still uses
    // the layout with cells, and the second cell is hidden.
    single_ = one || source == LevelStartSource::gdpr || next_.empty() || !next_[0];
    if (next_.size() > 2) next_.resize(2);
    nextBlock_->SetActive(!single_);
    onlyMoreBlock_->SetActive(single_);
    // The single layout has no back button, so its large button is the way on from the
    // celebration.
    backButton_->Object().SetActive(!single_);
    // This is the base position that CustomShow reads when it starts, and the photograph comes to
    // rest 20 units above it.
    imagePart_->Rect()->SetAnchoredPosition(single_ ? Vec2(0, -10) : Vec2(0, 30));
    // The library setting comes first, even for the gdpr source, because the button then leads to
    // the library and not to a picture.
    onlyMoreText_->Content = Text(libraryAfterWinscreen_ ? "continue"
                                  : source == LevelStartSource::gdpr ? "tutor_win_but"
                                                                     : "next_picture");
    for (int i = 0; i < 2; ++i) {
        const bool present = !single_ && std::size_t(i) < next_.size() && next_[std::size_t(i)];
        nextButtons_[i]->Object().SetActive(present);
        // A soft card with a gem until the picture arrives (it may never: offline, not yet downloaded).
        nextImages_[i]->Texture = nullptr;
        nextImages_[i]->Tint = Color(0.94f, 0.92f, 0.99f, 1);
        nextWaiting_[i]->SetActive(true);
        if (present && services_.GetImage) {
            ui::RawImage* target = nextImages_[i];
            GameObject* waiting = nextWaiting_[i];
            // The callback holds plain pointers to the cell's parts, so it also carries the window
            // object's token and checks it before touching them. A null texture leaves the gem in
            // place.
            LifetimeToken alive = Object().Token();
            services_.GetImage(next_[std::size_t(i)]->Key, [target, waiting, alive](TexturePtr t) {
                if (alive.Expired() || !t) return;
                target->Texture = std::move(t);
                target->Tint = colors::White;
                waiting->SetActive(false);
            });
        }
    }
    // Ends a wait still pending from an earlier Init before starting a new one, so that two calls
    // within a second do not ask for two ads.
    life_.Reset();
    StartRoutine(life_, LaterInterstitial());
}

// Gives the celebration a second to itself before asking for an ad. Init must set firstPicture_
// before starting this routine, and the first picture never gets as far as the request.
Task<> WinWindow::LaterInterstitial() {
    co_await Delay(1);
    if (services_.Ads && !firstPicture_) services_.Ads->ShowInterstitialIfReady("win_screen_shown");
}

// Puts every part at its starting place, then starts all the tweens together without waiting for
// them one by one. The delays of 0.1 and 0.4 seconds add up to the longest tween, so the routine
// ends when the parts have arrived.
Task<> WinWindow::CustomShow() {
    World& world = GetWorld();
    titleGroup_->Alpha = 0;
    title_->Rect()->SetAnchoredPosition({0, 70});
    // The pivot is at the bottom, so going down by the height and 100 more hides the part
    // completely: at a height of 300 it starts at -400, with its top edge 100 units below the
    // screen.
    bottomPart_->Rect()->SetAnchoredPosition({0, -100 - bottomPart_->Rect()->Size().y});
    const Vec2 imageAt = imagePart_->Rect()->AnchoredPosition();
    imagePart_->Rect()->SetAnchoredPosition(imageAt - Vec2(0, 600));
    shineGroup_->Alpha = 0;
    backgroundGroup_->Alpha = 0;
    // This easing runs a little past the target and settles back, which gives the title and the
    // photograph their bounce.
    const auto ease = TweenOptions(0.5).Ease(Ease::OutBack);
    TweenAnchoredPosition(*bottomPart_, {0, 0}, TweenOptions(0.5).Ease(Ease::OutCubic));
    TweenAlpha(*titleGroup_, 1, TweenOptions(0.5));
    TweenAnchoredPosition(*title_, {0, -40}, ease);
    // Rests 20 units above the position found at the start, so 30 becomes 50 and -10 becomes 10.
    TweenAnchoredPosition(*imagePart_, imageAt + Vec2(0, 20), ease);
    TweenAlpha(*backgroundGroup_, 1, TweenOptions(0.5));
    TweenAlpha(*shineGroup_, 0.2f, TweenOptions(0.3));
    co_await Delay(0.1);
    // Clears the value that OnDeactivate leaves behind, and sets the first burst due now, so the
    // next Update with the window active fires it.
    bursts_ = 0;
    nextBurst_ = world.Time();
    co_await Delay(0.4);
}

// Fireworks: bursts of sparks and stars flying out and fading, over the photograph.
void WinWindow::Firework() {
    // The fixed seed gives the same series of bursts in every run of the program. The generator is
    // static, so the series goes on from one showing to the next instead of starting again.
    static std::mt19937 random{2024};
    std::uniform_real_distribution<float> u(0, 1);
    const Color palette[] = {{1, 0.8f, 0.3f, 1}, {0.98f, 0.4f, 0.6f, 1}, {0.5f, 0.8f, 1, 1}, {0.6f, 1, 0.6f, 1}, {0.8f, 0.6f, 1, 1}};
    // Measured from the lower left corner: x runs from 60 to 480 and y from 520 to 880, which
    // keeps the centres in the upper part of the 540 × 960 space.
    const Vec2 centre{60 + u(random) * 420, 520 + u(random) * 360};
    // Multiplying by 4.99 and cutting off the fraction gives an index from 0 to 4, so it stays
    // inside the five colours.
    SparkBurst(*salut_, centre, palette[std::size_t(u(random) * 4.99f)], 24, 110 + u(random) * 60, 1.2f);
}

// Fires at most 12 bursts per showing, and only while the window is active. At 0.35 seconds apart
// the last comes about 3.85 seconds after the first.
void WinWindow::Update(float) {
    if (State() != WindowState::Active || bursts_ >= 12) return;
    const double now = GetWorld().Time();
    if (nextBurst_ > 0 && now >= nextBurst_) {
        Firework();
        ++bursts_;
        // Counted from the current time and not from the planned one, so a long frame delays the
        // remaining bursts instead of letting them pile up.
        nextBurst_ = now + 0.35;
    }
}

// Both callers check the picture for null first. The two events are sent even when there is no
// opener, since they record the player's tap.
void WinWindow::NextPicture(const ImageInfoPtr& next) {
    if (opener_) opener_->StartLevel(next, LevelStartSource::win);
    if (services_.Analytics) {
        services_.Analytics->SendEvent("app_more_pictures_tapped");
        services_.Analytics->SendEvent("app_winscreen_action", analytics::Params{{"choosing_next", std::string("next_picture")}});
    }
}

void WinWindow::GoToLibrary() {
    // The manager is fetched before CloseMe, so opening the menu does not depend on the state of
    // this window after closing. The placement is set before the menu opens, so it is already in
    // place by then.
    WindowManager* windows = Manager();
    CloseMe();
    MenuPlacement() = Placement::win;
    if (windows)
        if (MenuWindowBase* menu = windows->OpenMenuWindow()) menu->OpenHomeTab();
    if (services_.Analytics) {
        services_.Analytics->SendEvent("app_more_pictures_tapped");
        services_.Analytics->SendEvent("app_winscreen_action", analytics::Params{{"choosing_next", std::string("more_picture")}});
    }
}

// Handles a tap on one of the suggested pictures. The level is started first and this window is
// then closed silently; the event carries its own value to tell this choice from the main
// button's.
void WinWindow::ElementClicked(const ImageInfoPtr& imageInfo) {
    if (opener_ && imageInfo) opener_->StartLevel(imageInfo, LevelStartSource::win);
    CloseSilent();
    if (services_.Analytics)
        services_.Analytics->SendEvent("app_winscreen_action", analytics::Params{{"choosing_next", std::string("may_be_like")}});
}

// Serves the back button on the screen as well as the window's own back action. Unlike GoToLibrary
// it does not choose the home tab and sends no event.
bool WinWindow::BackButtonClick() {
    WindowManager* windows = Manager();
    CloseMe();
    MenuPlacement() = Placement::win;
    if (windows) windows->OpenMenuWindow();
    return true;
}

void WinWindow::OnDeactivate() {
    // Any value of 12 or more stops Update from firing; CustomShow sets the count back to 0 for
    // the next showing.
    bursts_ = 99;
    if (onClose_) onClose_();
}

// ---- restart dialog -----------------------------------------------------------------------------

RestartWindow& RestartWindow::Create(GameObject& parent, const GameServices& services, IPictureOpener* opener) {
    // The dimmed root fills the parent and the panel stands on its lower edge. The click handlers
    // refer to the window itself, which sits on the root above their buttons.
    GameObject& root = parent.GetWorld().CreateUiObject("restart_window", &parent);
    root.Rect()->Stretch();
    root.AddComponent<ui::Image>().Tint = Color(0, 0, 0, 0.4f);
    auto& window = root.AddComponent<RestartWindow>();
    window.Style = ActivateStyle::Bottom;
    window.services_ = services;
    window.opener_ = opener;
    GameObject& ui = DesignRoot(root);
    GameObject& panel = UiChild(ui, "content");
    Place(panel, {0.5f, 0}, {540, 300}, {0, 0}, {0.5f, 0});
    widgets::AddPanel(panel, colors::White, 30);
    window.Content = &panel;
    // Refers to the caller's services, which is enough because it is only used while the dialog is
    // being built.
    auto text = [&](std::string_view key) { return services.Text ? services.Text(key) : std::string(key); };
    ui::Button& reset = widgets::AddButton(panel, "reset", text("restart_yes"), {400, 74}, kAccent, colors::White, 30);
    // Heights and offsets work together: the buttons take up 40 to 114, 130 to 204 and 220 to 280
    // units from the top, with gaps of 16, and leave 20 free at the bottom of the 300 unit panel.
    Place(reset.Object(), {0.5f, 1}, {400, 74}, {0, -40}, {0.5f, 1});
    reset.OnClick.Add([&window] { window.Reset(); });
    ui::Button& del = widgets::AddButton(panel, "delete", text("delete"), {400, 74}, kPink, colors::White, 30);
    Place(del.Object(), {0.5f, 1}, {400, 74}, {0, -130}, {0.5f, 1});
    del.OnClick.Add([&window] { window.Delete(); });
    ui::Button& close = widgets::AddButton(panel, "close", text("cancel"), {400, 60}, Color(0.9f, 0.88f, 0.95f, 1), kInk, 26);
    Place(close.Object(), {0.5f, 1}, {400, 60}, {0, -220}, {0.5f, 1});
    close.OnClick.Add([&window] { window.CloseMe(); });
    root.SetActive(false);
    return window;
}

// Deletes the stored progress before closing. Without a picture it just closes, with nothing
// deleted and no event sent.
void RestartWindow::Delete() {
    if (services_.Progress && imageInfo_) services_.Progress->DeleteImageProgress(imageInfo_);
    CloseMe();
    if (services_.Analytics && imageInfo_)
        services_.Analytics->SendEvent("app_game_picture_delete",
                                       analytics::Params{{"picture_id", imageInfo_->Key}, {"user_created", imageInfo_->UserCreated}});
}

// Deletes the progress and opens the same picture again from the start. Without a picture it
// returns at once and the dialog stays open.
void RestartWindow::Reset() {
    if (!imageInfo_) return;
    if (services_.Progress) services_.Progress->DeleteImageProgress(imageInfo_);
    // Looked up after the deletion, so the game receives the entry as the store holds it now. If
    // the store no longer knows the key, the picture the dialog was given is used instead.
    ImageInfoPtr entry = services_.Progress ? services_.Progress->GetImageInfo(imageInfo_->Key) : imageInfo_;
    if (!entry) entry = imageInfo_;
    // Taken before CloseMe because the game window is opened through it afterwards; without a
    // manager the progress is still deleted, but no game opens.
    WindowManager* windows = Manager();
    CloseMe();
    if (!windows) return;
    if (auto* game = dynamic_cast<GameWindow*>(windows->OpenGameWindow())) game->Init(entry, LevelStartSource::main);
}

} // namespace pg
