/*
 * Runs the painting screen from opening a picture to handing the finished one to the win window.
 * Create builds the scene, panels and buttons once; Init then starts a picture behind a cover,
 * LoadRoutine hands it to the DiamandGameManager, and Loaded uncovers the board and starts the
 * play clock. Play comes back through callbacks wired at the end of Build, and LevelFinished leads
 * to the photograph and the closing dialogs. The flags ready_, onAnimate_ and finishing_ decide
 * which input is taken, while localTime_ marks the stretch of play not yet added to the progress
 * record.
 */
#include "game/windows/GameWindow.h"

#include "services/skins/SkinElements.h"

#include "data/progress/ProgressManager.h"
#include "base/Log.h"
#include "engine/World.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ObjectTweens.h"
#include "engine/time/Routines.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Raycast.h"
#include "engine/ui/Text.h"
#include "game/DiamandGameManager.h"
#include "game/Photograph.h"
#include "game/art/GameArt.h"
#include "game/camera/CameraManager.h"
#include "game/grid/GridManager.h"
#include "game/overview/GroupController.h"
#include "game/overview/UITouchPanel.h"
#include "game/palette/UIColorBar.h"
#include "game/pen/PenManager.h"
#include "game/tools/GameToolType.h"
#include "game/tools/GameToolsManager.h"
#include "game/views/BoardViews.h"
#include "game/views/GridBoardView.h"
#include "model/PaletteSymbols.h"
#include "game/windows/GameToolViews.h"
#include "game/windows/WinWindow.h"
#include "game/windows/Sparks.h"
#include "services/ApplicationData.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/config/RemoteConfigService.h"
#include "services/seams/AdsService.h"
#include "services/seams/AudioService.h"
#include "services/ui/Widgets.h"
#include "services/windows/RateDialog.h"
#include "services/windows/WindowManager.h"

#include <cmath>
#include <memory>
#include <random>
#include <tuple>

namespace pg {

namespace {

// The window whose picture is open. Init sets it; OnDeactivate and OnDestroy clear it only while
// it still points at themselves, so a window that goes late cannot wipe out the one opened after
// it.
GameWindow* g_live = nullptr;

const Color kAccent{0.47f, 0.33f, 0.90f, 1};

GameObject& UiChild(GameObject& parent, const char* name) { return parent.GetWorld().CreateUiObject(name, &parent); }

// A sprite with a border is drawn sliced, so its corners keep their shape at any size. The sprite
// may be null: a plain tinted box, or an image a skin element fills in later. Images take no
// touches unless `hit` is given.
ui::Image& AddImage(GameObject& o, const SpritePtr& sprite, Color tint, bool hit = false) {
    auto& image = o.AddComponent<ui::Image>();
    image.Sprite = sprite;
    image.Tint = tint;
    image.RaycastTarget = hit;
    if (sprite && sprite->Border != Vec4(0)) image.Type = ui::ImageType::Sliced;
    return image;
}

// Replaces the first occurrence only; a text without the placeholder comes back unchanged.
std::string Replace(std::string text, std::string_view what, std::string_view with) {
    if (auto at = text.find(what); at != std::string::npos) text.replace(at, what.size(), with);
    return text;
}

} // namespace

// ---- tutorial hand ------------------------------------------------------------------------------

void TutorHand::FadeTo(float alpha, double seconds) {
    // The running fade is killed before the new one starts, or two tweens would write the same
    // Alpha. A time of 0 sets the value at once, which Update uses to take the hand away under
    // another window.
    if (!canvasGroup) return;
    fade_.Kill();
    if (seconds <= 0) canvasGroup->Alpha = alpha;
    else fade_ = TweenAlpha(*canvasGroup, alpha, TweenOptions(seconds));
}

void TutorHand::Show() {
    Object().SetActive(true);
    shown_ = true;
    // Update fades only when the covered state changes, so the state at the start has to be taken
    // here. A hand shown under another window stays at alpha 0 until that window goes.
    covered_ = covered && covered();
    if (canvasGroup) canvasGroup->Alpha = 0;
    if (!covered_) FadeTo(1, 0.3);
    // A gentle drag gesture, over and over.
    move_.Kill();
    phase_ = 0;
    // phase_ runs from 0 to 1 in 1.1 seconds and back again without end. The tween only moves this
    // number; Place turns it into a position, so the gesture follows a path that changes while it
    // plays.
    move_ = GetWorld().Tweens().FromTo<float>([this](const float& v) { phase_ = v; }, 0.0f, 1.0f,
                                              TweenOptions(1.1).Ease(Ease::InOutSine).Loops(TweenOptions::Endless, LoopType::Yoyo)
                                                  .Owner(Object().Token()));
    Place();
}

// The fingertip (the sprite's pivot) on the path, or the resting place with a sideways swing.
void TutorHand::Place() {
    RectTransform* r = Object().Rect();
    const auto way = path ? path() : std::nullopt;
    RectTransform* parent = Object().Parent() ? Object().Parent()->Rect() : nullptr;
    if (!way || !parent) {
        r->SetAnchoredPosition(RestPosition + Vec2(70 * phase_, 0));
        return;
    }
    // The path is in screen points. At phase 0.5 the fingertip is halfway between the two ends;
    // the result is turned into the parent's space and measured from its centre, because the hand
    // is anchored at the parent's middle (see Build).
    const Vec2 at = parent->WorldToLocal(glm::mix(way->first, way->second, phase_));
    r->SetAnchoredPosition(at - parent->LocalRect().Center());
}

// The move tween loops for ever, so it must be killed here and not just left to run out.
void TutorHand::Hide() {
    shown_ = false;
    covered_ = false;
    fade_.Kill();
    move_.Kill();
    Object().SetActive(false);
}

void TutorHand::Update(float) {
    if (!shown_) return;
    const bool coveredNow = covered && covered();
    if (coveredNow != covered_) {
        covered_ = coveredNow;
        // The hand vanishes in one frame when a window comes over it and returns over 0.3 seconds
        // when the window goes.
        FadeTo(covered_ ? 0.0f : 1.0f, covered_ ? 0.0 : 0.3);
    }
    if (covered_) return;
    Place();
    // The first press anywhere counts as the lesson learnt and is remembered in TutorShown, which
    // Init reads to decide whether the tools are shown. A press while the hand is covered does not
    // count, because of the return above.
    if (GetWorld().Input().PointerIsDown()) {
        if (appData) appData->TutorShown.Set(true);
        Hide();
    }
}

// ---- panels -------------------------------------------------------------------------------------

void GameWindowPanelsController::Apply() {
    // Apply may run at any time and as often as needed: it sets the whole layout anew from the
    // screen's shape, the remote switch and BannerSpace. A caller that changes BannerSpace must
    // call it afterwards.
    swapped_ = remote && remote->GetValueInt(RemoteConfigs::colors_and_tools_swap) == 1;
    // The shape is noted before the check for missing parts, so LateUpdate does not call Apply
    // again each frame while a part is not set. A square screen counts as portrait.
    const Vec2 screen = GetWorld().ScreenSize();
    landscape_ = screen.x > screen.y;
    if (!topParent || !bottomParent || !toolsPanel || !colorsPanel) return;
    GameObject& colors = colorsPanel->Object();
    RectTransform* bottom = bottomParent->Rect();
    RectTransform* tools = toolsPanel->Rect();
    if (landscape_) {
        // The column beside the board: the tools at its top, the palette's strip in its middle and
        // the palette's background under the whole column.
        const float topHeight = topParent->Rect()->Size().y;
        // The anchors span the parent's full height, so the height in SetSizeDelta is what is
        // taken off. With a top panel of 96 and a banner of 50 the column is 146 shorter than its
        // parent, starting 50 above its foot and ending 96 below its top.
        bottom->SetAnchors({1, 0}, {1, 1});
        bottom->SetPivot({1, 0});
        bottom->SetSizeDelta({SideWidth, -topHeight - BannerSpace});
        bottom->SetAnchoredPosition({0, BannerSpace});
        toolsPanel->SetParent(bottomParent);
        colors.SetParent(bottomParent);
        colors.Rect()->SetAnchoredPosition({0, 0});
        colors.Rect()->SetSizeDelta({0, 0});
        // First among the siblings means drawn first: the palette's background fills the whole
        // column and would otherwise lie over the tools.
        colors.SetAsFirstSibling();
        tools->SetAnchors({0.5f, 1}, {0.5f, 1});
        tools->SetPivot({0.5f, 1});
        tools->SetAnchoredPosition({0, -16});
        colorsPanel->ApplyPosition(true);
        if (zoomButton) zoomButton->Rect()->SetAnchoredPosition({-16 - SideWidth, 16 + BannerSpace});
        return;
    }
    // The portrait branch sets again what the landscape branch changed (anchors, pivots, sizes,
    // positions and parents), so turning the screen back leaves nothing of the column behind. A
    // value newly set in one branch needs its counterpart in the other.
    bottom->SetAnchors({0, 0}, {1, 0});
    bottom->SetPivot({0.5f, 0});
    bottom->SetSizeDelta({0, 118});
    bottom->SetAnchoredPosition({0, BannerSpace});
    tools->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    tools->SetPivot({0.5f, 0.5f});
    if (zoomButton) zoomButton->Rect()->SetAnchoredPosition({-16, 132 + BannerSpace});
    toolsPanel->SetParent(swapped_ ? bottomParent : topParent);
    colors.SetParent(swapped_ ? topParent : bottomParent);
    for (GameObject* o : {toolsPanel, &colors}) o->Rect()->SetAnchoredPosition({0, 0});
    // At the top the palette lies between the back and settings buttons, which stay over it.
    colors.Rect()->SetSizeDelta({swapped_ ? -2 * TopButtonsWidth : 0.0f, 0});
    // Over the panel's own background, under its buttons.
    int under = int(colors.Parent()->ChildCount()) - 1;
    for (std::size_t i = 0; i < colors.Parent()->ChildCount(); ++i)
        if (colors.Parent()->Child(i)->GetComponent<ui::Button>()) {
            under = int(i);
            break;
        }
    // Taking the palette out of its place moves the later siblings down by one. With the first
    // button at 4, a palette coming from 1 must go to 3 and one coming from 6 must go to 4; both
    // end up directly under the button. Without a button `under` stays at the last place.
    colors.SetSiblingIndex(colors.SiblingIndex() < under ? under - 1 : under);
    colorsPanel->ApplyPosition(!swapped_);
}

// The layout is redone only when the screen passes between landscape and portrait; a mere change
// of size is left to the anchors.
void GameWindowPanelsController::LateUpdate(float) {
    const Vec2 screen = GetWorld().ScreenSize();
    if ((screen.x > screen.y) != landscape_) Apply();
}

// ---- window -------------------------------------------------------------------------------------

GameWindow* GameWindow::Live() { return g_live; }

// The window is built once and then switched off. It shows nothing until it is activated and Init
// is given a picture.
GameWindow& GameWindow::Create(GameObject& parent, const GameServices& services) {
    GameObject& root = parent.GetWorld().CreateUiObject("game_window", &parent);
    root.Rect()->Stretch();
    auto& window = root.AddComponent<GameWindow>();
    window.Style = ActivateStyle::SetActive;
    window.Build(services);
    root.SetActive(false);
    return window;
}

void GameWindow::Build(const GameServices& services) {
    services_ = services;
    World& world = GetWorld();
    GameObject& root = Object();
    // Made before the scene because GameScene::Build takes it as an argument. Switching this one
    // object hides or shows the world content, which Loaded and OnDeactivate rely on.
    content3d_ = &world.CreateObject("game_content", &root);
    scene_ = GameScene::Build(world, root, services_, content3d_);
    GameObject& ui = *scene_.UiRoot;
    const GameArt& art = GameArt::Get();

    // World views.
    {
        GameObject& views = world.CreateObject("views", scene_.WorldRoot);
        auto& board = views.AddComponent<GridBoardView>();
        board_ = &board;
        board.grid = scene_.Grid;
        board.numberAlpha = scene_.Grid->numberAlpha;
        auto& origin = views.AddComponent<OriginView>();
        origin.grid = scene_.Grid;
        origin.SortingOrder = 1;
        auto& sheets = views.AddComponent<SheetsView>();
        sheets.groups = scene_.Groups;
        sheets.grid = scene_.Grid;
        sheets.SortingOrder = 2;
        auto& effects = views.AddComponent<EffectsView>();
        effects.grid = scene_.Grid;
        effects.SortingOrder = 3;
        auto& pen = views.AddComponent<PenView>();
        pen.pen = scene_.Pen;
        pen.grid = scene_.Grid;
        pen.SortingOrder = 4;
        // The sorting orders rise from the overview picture (1) over the sheets (2) and effects
        // (3) to the pen (4). The board view is a plain component that draws through its own
        // GridRenderer, so it is not in this list.
        for (Renderer* r : std::initializer_list<Renderer*>{&origin, &sheets, &effects, &pen}) r->Layer = GameScene::PlayLayer;
    }

    // Panels: tools at the top, the palette at the bottom (or swapped).
    GameObject& top = UiChild(ui, "top_parent");
    top.Rect()->SetAnchors({0, 1}, {1, 1});
    top.Rect()->SetPivot({0.5f, 1});
    top.Rect()->SetSizeDelta({0, 96});
    // The top panel in the skin's sprite and colour, with its shadow line below.
    using T = ChangeableElementType;
    GameObject& topShadow = UiChild(top, "top_shadow");
    topShadow.Rect()->Stretch({6, -6}, {6, 0});
    auto& topShadowImage = widgets::AddPanel(topShadow, Color(0, 0, 0, 0.15f), 18);
    topShadowImage.RaycastTarget = false;
    topShadow.AddComponent<SkinChangeableColorElement>().Bind(T::MainGameTopPanelShadow, &topShadowImage);
    GameObject& topBack = UiChild(top, "top_background");
    topBack.Rect()->Stretch({6, 2}, {6, 4});
    topPanel_ = &topBack;
    auto& topPanel = AddImage(topBack, nullptr, colors::White);
    topPanel.PixelsPerUnitMultiplier = 2;
    topBack.AddComponent<SkinChangeableSpriteElement>().Bind(T::MainGameTopPanel, &topPanel);
    topBack.AddComponent<SkinChangeableColorElement>().Bind(T::MainGameTopPanel, &topPanel);
    GameObject& bottom = UiChild(ui, "bottom_parent");
    bottom.Rect()->SetAnchors({0, 0}, {1, 0});
    bottom.Rect()->SetPivot({0.5f, 0});
    bottom.Rect()->SetSizeDelta({0, 118});

    GameObject& tools = UiChild(top, "tools_panel");
    tools.Rect()->SetSizeDelta({300, 90});
    toolViews_ = &tools.AddComponent<GameToolViewsManager>();
    toolViews_->tools = services_.Tools;
    IAdsService* ads = services_.Ads;
    // The service pointer is captured by value and may be null. Then the request fails at once, so
    // the tool that asked is not left waiting for an answer.
    toolViews_->showRewarded = [ads](std::function<void()> onReward, std::function<void()> onFail) {
        if (ads) ads->ShowReward("game_tools", std::move(onReward), std::move(onFail));
        else if (onFail) onFail();
    };
    toolViews_->Build();
    // Beside the tools: the hint and taking the last placement back.
    hintButton_ = &toolViews_->AddAction("hint_button", art.Hint);
    hintButton_->OnClick.Add([this] { HintClick(); });
    undoButton_ = &toolViews_->AddAction("undo_button", art.Undo);
    undoButton_->OnClick.Add([this] { UndoClick(); });

    // The palette bar's look.
    UIColorBar& bar = *scene_.ColorBar;
    bar.Background->Sprite = art.RoundedBox;
    bar.Background->Type = ui::ImageType::Sliced;
    bar.Background->Object().AddComponent<SkinChangeableColorElement>().Bind(T::GamePaletteBackground, bar.Background);
    bar.Background->Object().Rect()->Stretch({0, -30}, {0, 0});
    bar.art.Swatch = art.Round;
    bar.art.Frame = art.Ring;
    bar.art.Shadow = art.Shadow;
    bar.art.Check = art.Check;
    bar.art.Bar = art.RoundedBox;
    // The first place of the palette only: GameWindowPanelsController::Apply moves it between the
    // two panels by the remote switch and the screen's shape.
    bar.Object().SetParent(&bottom);
    bar.Object().Rect()->SetAnchors({0, 0}, {1, 1});
    bar.Object().Rect()->SetSizeDelta({0, 0});

    // The board is seen between the panel at the top and the one at the bottom (whichever holds
    // the palette, whose background reaches above its own bar).
    {
        GameObject *topPtr = &top, *bottomPtr = &bottom;
        UIColorBar* barPtr = &bar;
        // Gives the free part of the screen as two shares of its height, lower end first. On a
        // screen 1000 high, with the palette's background reaching up to 148 and the top panel
        // down to 904, the result is (0.148, 0.904). A screen without height yet gives the full
        // range (0, 1) and avoids a division by zero.
        scene_.CameraRig->FreeBand = [this, topPtr, bottomPtr, barPtr] {
            const float height = GetWorld().ScreenSize().y;
            if (!(height > 0)) return Vec2(0, 1);
            Rect topRect = topPtr->Rect()->WorldRect(), bottomRect = bottomPtr->Rect()->WorldRect();
            if (panels_ && panels_->Landscape()) {
                // The palette stands beside the board: the board reaches down to the column's foot.
                const float floor = bottomRect.Min.y;
                return Vec2(std::clamp(floor / height, 0.0f, 1.0f), std::clamp(topRect.Min.y / height, 0.0f, 1.0f));
            }
            const Rect palette = barPtr->Background ? barPtr->Background->Object().Rect()->WorldRect() : Rect{};
            // Asked anew on each call, because Apply can move the palette to the other panel. The
            // background then widens the panel it really lies in: it lowers the upper edge at the
            // top or raises the lower edge at the bottom.
            const bool paletteOnTop = barPtr->Object().Parent() == topPtr;
            float lowest = topRect.Min.y, highest = bottomRect.Max.y;
            if (barPtr->Background) {
                if (paletteOnTop) lowest = std::min(lowest, palette.Min.y);
                else highest = std::max(highest, palette.Max.y);
            }
            return Vec2(std::clamp(highest / height, 0.0f, 1.0f), std::clamp(lowest / height, 0.0f, 1.0f));
        };
    }

    // The pen stamps only cells the player sees: none under a panel, a button or the banner, none
    // off the screen (the board may be zoomed and panned).
    scene_.Pen->CanStampAt = [this](Vec3 point) {
        // A depth of 0 or less means the point is not in front of the camera; its x and y could
        // still fall inside the screen, so the depth is tested as well.
        const Vec3 at = scene_.GameCamera->WorldToScreenPoint(point);
        const Vec2 screen = GetWorld().ScreenSize();
        if (at.z <= 0 || at.x < 0 || at.y < 0 || at.x > screen.x || at.y > screen.y) return false;
        bool interactable = true;
        // The same raycast the interface uses decides what covers a cell, so an image with
        // RaycastTarget off, or under a group that blocks no raycasts, does not count as a cover.
        // The touch panel itself is let through.
        GameObject* over = ui::RaycastInterface(GetWorld(), Vec2(at), interactable);
        return !over || over == &scene_.Touch->Object();
    };

    // The band function above was given to the camera rig before this component existed, which is
    // why it tests panels_ for null.
    panels_ = &root.AddComponent<GameWindowPanelsController>();
    panels_->topParent = &top;
    panels_->bottomParent = &bottom;
    panels_->toolsPanel = &tools;
    panels_->colorsPanel = &bar;
    panels_->remote = services_.Remote;
    // The width a corner button takes: its margin of 14, its side of 56 and a gap of 6, together
    // 76. The back and settings buttons below use the same 14 and 56, so these numbers change
    // together.
    panels_->TopButtonsWidth = 14 + 56 + 6;
    panels_->zoomButton = &scene_.Zoom->Object();
    // Across, the board is seen left of the palette's column when it stands beside it.
    scene_.CameraRig->FreeBandX = [this, bottomPtr = &bottom] {
        // The counterpart for the width. On a screen 2000 wide with the column's left edge at 1600
        // the board gets (0, 0.8); in portrait it gets the whole width.
        const float width = GetWorld().ScreenSize().x;
        if (!(width > 0) || !panels_ || !panels_->Landscape()) return Vec2(0, 1);
        return Vec2(0, std::clamp(bottomPtr->Rect()->WorldRect().Min.x / width, 0.0f, 1.0f));
    };
    // The row of tools takes the width of the panel that holds it, between the back and settings
    // buttons when that is the top panel.
    {
        GameWindowPanelsController* panels = panels_;
        GameObject *topPtr = &top, *toolsPtr = &tools;
        // Read each frame by GameToolViewsManager::LateUpdate, so the holder is looked up anew
        // after Apply has moved the row. A top panel 600 wide leaves 600 - 152 = 448; the column
        // or the bottom panel gives its full width.
        toolViews_->FreeWidth = [panels, topPtr, toolsPtr] {
            GameObject* holder = toolsPtr->Parent();
            if (!holder) return 0.0f;
            const float width = holder->Rect()->LocalRect().Size().x;
            return holder == topPtr ? width - 2 * panels->TopButtonsWidth : width;
        };
    }

    // Back.
    GameObject& backObject = UiChild(top, "back_button");
    backObject.Rect()->SetAnchors({0, 0.5f}, {0, 0.5f});
    backObject.Rect()->SetPivot({0, 0.5f});
    backObject.Rect()->SetSizeDelta({56, 56});
    backObject.Rect()->SetAnchoredPosition({14, 0});
    auto& backImage = widgets::AddPanel(backObject, Color(1, 1, 1, 0.95f), 28);
    backToMenu_ = &backObject.AddComponent<ui::Button>();
    backToMenu_->TargetGraphic = &backImage;
    backToMenu_->NormalColor = Color(1, 1, 1, 0.95f);
    GameObject& backIcon = UiChild(backObject, "icon");
    backIcon.Rect()->Stretch({10, 10}, {10, 10});
    auto& backArrow = AddImage(backIcon, art.Back, kAccent);
    backIcon.AddComponent<SkinChangeableSpriteElement>().Bind(T::BackButton, &backArrow);
    backIcon.AddComponent<SkinChangeableColorElement>().Bind(T::BackButton, &backArrow);
    backToMenu_->OnClick.Add([this] { BackButtonClick(); });

    // Settings: the game's settings window (back to the zones when zoomed in, else home).
    GameObject& settingsObject = UiChild(top, "settings_button");
    settingsObject.Rect()->SetAnchors({1, 0.5f}, {1, 0.5f});
    settingsObject.Rect()->SetPivot({1, 0.5f});
    settingsObject.Rect()->SetSizeDelta({56, 56});
    settingsObject.Rect()->SetAnchoredPosition({-14, 0});
    auto& settingsBack = widgets::AddPanel(settingsObject, Color(1, 1, 1, 0.95f), 28);
    auto& settingsButton = settingsObject.AddComponent<ui::Button>();
    settingsButton.TargetGraphic = &settingsBack;
    settingsButton.NormalColor = Color(1, 1, 1, 0.95f);
    GameObject& gear = UiChild(settingsObject, "icon");
    gear.Rect()->Stretch({10, 10}, {10, 10});
    auto& gearImage = AddImage(gear, nullptr, kAccent);
    gear.AddComponent<SkinChangeableSpriteElement>().Bind(T::MainGameSettingsIcon, &gearImage);
    gear.AddComponent<SkinChangeableColorElement>().Bind(T::GameSettingsIcon, &gearImage);
    settingsButton.OnClick.Add([this] { OpenSettings(); });

    // Zoom button: a round button with the progress around it.
    GameObject& zoom = scene_.Zoom->Object();
    auto& zoomBack = AddImage(zoom, art.Round, colors::White, true);
    zoomClick_ = &zoom.AddComponent<ui::Button>();
    zoomClick_->TargetGraphic = &zoomBack;
    GameObject& ring = UiChild(zoom, "progress");
    // The negative insets let the ring stand out 5 units beyond the round button on each side.
    ring.Rect()->Stretch({-5, -5}, {-5, -5});
    zoomProgress_ = &AddImage(ring, art.Ring, kAccent);
    ring.AddComponent<SkinChangeableColorElement>().Bind(T::GameAccent, zoomProgress_);
    // The ring is drawn as a sector that starts at the top; UpdateZoomButton sets its FillAmount
    // each frame.
    zoomProgress_->Type = ui::ImageType::Filled;
    zoomProgress_->Fill = ui::FillMethod::Radial360;
    zoomProgress_->Origin = ui::FillOrigin::Top;
    GameObject& zoomIconObject = UiChild(zoom, "icon");
    zoomIconObject.Rect()->Stretch({12, 12}, {12, 12});
    zoomIcon_ = &AddImage(zoomIconObject, art.ZoomIn, kAccent);
    zoomIconObject.AddComponent<SkinChangeableColorElement>().Bind(T::GameAccent, zoomIcon_);
    // Behind the board and in its lit cells' pulse, the skin's colours.
    {
        Camera* cam = scene_.GameCamera;
        GridManager* grid = scene_.Grid;
        DiamandGameManager* game = scene_.Game;
        // The colours as they were before any skin touched them. The binding works from this copy
        // each time; working from ItemColors itself would multiply one skin's tint onto the last
        // one's.
        const std::vector<ColorF> pastels = game->ItemColors;
        zoom.AddComponent<SkinChangeableColorAction>().Bind(T::GameBoard, [cam, game, pastels](Color c) {
            cam->Background = c;
            // The numbers' cell colours take the board's tint (the pictures opened from now on).
            const Color base = GameScene::BoardTint;
            // Each channel is scaled by the skin colour over the default board tint and cut at 1.
            // A pastel channel of 0.8 with a skin value of 0.45 and a base of 0.9 gives 0.8 × 0.45
            // / 0.9 = 0.4; the alpha is kept.
            game->ItemColors.clear();
            for (const ColorF& p : pastels)
                game->ItemColors.push_back({std::min(1.0f, p.R * c.r / base.r), std::min(1.0f, p.G * c.g / base.g),
                                            std::min(1.0f, p.B * c.b / base.b), p.A});
        });
        UIColorBar* palette = scene_.ColorBar;
        zoom.AddComponent<SkinChangeableColorAction>().Bind(T::GameAccent, [palette](Color c) { palette->SetSelectionColor(c); });
        zoom.AddComponent<SkinChangeableColorAction>().Bind(T::GameHighlight,
                                                            [grid](Color c) { grid->SelectNumberColor = {c.r, c.g, c.b, c.a}; });
    }
    ZoomButton* zb = scene_.Zoom;
    zoomClick_->OnClick.Add([zb] { zb->Click(); });

    // Congratulation ribbon.
    GameObject& gratz = UiChild(ui, "gratz");
    gratz.Rect()->SetAnchors({0.5f, 0}, {0.5f, 0});
    gratz.Rect()->SetPivot({0.5f, 0});
    gratz.Rect()->SetSizeDelta({420, 120});
    gratz.Rect()->SetAnchoredPosition({0, 140});
    gratzGroup_ = &gratz.AddComponent<ui::CanvasGroup>();
    // The ribbon hangs over the board, so it must let touches through; otherwise it would also
    // count as a cover in CanStampAt and stop the pen beneath it.
    gratzGroup_->BlocksRaycasts = false;
    AddImage(gratz, art.Ribbon, colors::White);
    GameObject& star1 = UiChild(gratz, "star_left");
    star1.Rect()->SetAnchors({0, 1}, {0, 1});
    star1.Rect()->SetSizeDelta({50, 50});
    star1.Rect()->SetAnchoredPosition({58, -2});
    AddImage(star1, art.Star, Color(1.0f, 0.80f, 0.25f, 1));
    GameObject& star2 = UiChild(gratz, "star_right");
    star2.Rect()->SetAnchors({1, 1}, {1, 1});
    star2.Rect()->SetSizeDelta({50, 50});
    star2.Rect()->SetAnchoredPosition({-58, -2});
    AddImage(star2, art.Star, Color(1.0f, 0.80f, 0.25f, 1));
    GameObject& titleObject = UiChild(gratz, "title");
    titleObject.Rect()->Stretch({40, 50}, {40, 14});
    gratzText_ = &widgets::AddLabel(titleObject, "text", "", 40, colors::White);
    GameObject& countObject = UiChild(gratz, "count");
    countObject.Rect()->Stretch({40, 22}, {40, 68});
    completedGratzText_ = &widgets::AddLabel(countObject, "text", "", 26, Color(1, 1, 1, 0.92f));
    // The diamond at index 0 is what "<sprite=0>" stands for in the count text that
    // ShowGratzAnimation puts together.
    completedGratzText_->InlineSprites = {art.Diamond[0]};
    gratzView_ = &gratz;
    gratz.SetActive(false);

    // The palette and the ribbon stay above the advertising banner (its space is given back while
    // the player is ad-free); the banner's height is in canvas units, twice the design units.
    if (IAdsService* ads = services_.Ads) {
        RectTransform* gratzRect = gratz.Rect();
        // Run once now and again when the ad-free state changes. It needs panels_, which is why it
        // stands after the panels are made. A banner of 100 canvas units counts as 50 here and
        // puts the ribbon at 190.
        auto keepBannerSpace = [this, ads, gratzRect] {
            const float banner = ads->BannerHeightUnits() / 2;
            bannerUnits_ = banner;
            gratzRect->SetAnchoredPosition({0, 140 + banner});
            // The panels and the zoom button stand on it.
            panels_->BannerSpace = banner;
            panels_->Apply();
        };
        keepBannerSpace();
        bannerSpace_ = ads->AdFreeChanged.Add(keepBannerSpace);
    }

    // Tutorial hand.
    GameObject& hand = UiChild(ui, "tutor_hand");
    hand.Rect()->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    hand.Rect()->SetSizeDelta({96, 96});
    // The pivot is the point that Place moves, so it must stay on the drawn fingertip if the
    // hand's picture changes.
    hand.Rect()->SetPivot({0.41f, 0.97f}); // the fingertip
    AddImage(hand, art.Hand, colors::White);
    tutorHand_ = &hand.AddComponent<TutorHand>();
    tutorHand_->RestPosition = {-20, -20};
    // The gesture: press the stamp and drag it onto the nearest cell that takes a diamond.
    tutorHand_->path = [this]() -> std::optional<std::pair<Vec2, Vec2>> {
        const Camera* cam = scene_.GameCamera;
        // Without a ready board there is no path, and the hand swings at its RestPosition instead.
        if (!ready_ || !cam || !scene_.Pen || !scene_.Grid) return std::nullopt;
        auto screen = [cam](Vec3 p) {
            const Vec3 s = cam->WorldToScreenPoint(p);
            return Vec2(s.x, s.y);
        };
        const Vec2 pen = screen(scene_.Pen->Object().GetTransform().Position());
        std::optional<Vec2> to;
        // Keys compare by distance on the screen first, then by row, then by column. Two cells
        // equally far away thus always give the same one, whatever order EnabledNodes has them in,
        // and the hand does not jump between them.
        std::tuple<float, int, int> best{1e30f, 0, 0};
        for (const Node* node : scene_.Grid->EnabledNodes()) {
            // Only an empty cell of the selected number will do. When none is left, `to` stays
            // unset and the hand falls back to its resting place.
            if (!node->IsSelected || node->isComplete) continue;
            const Vec2 cell = screen(scene_.Grid->GetPosition(node->X, node->Y));
            const std::tuple<float, int, int> key{glm::distance(cell, pen), node->Y, node->X};
            if (key < best) best = key, to = cell;
        }
        if (!to) return std::nullopt;
        return std::pair{pen, *to};
    };
    tutorHand_->canvasGroup = &hand.AddComponent<ui::CanvasGroup>();
    // The hand lies right over the pen, so a press has to pass through it to reach what it points
    // at.
    tutorHand_->canvasGroup->BlocksRaycasts = false;
    tutorHand_->appData = services_.AppData;
    // Any window above this one counts as a cover, so the hand never points through a dialog.
    tutorHand_->covered = [this] { return Manager() && Manager()->TopWindow() != this; };
    hand.SetActive(false);

    // Developer buttons.
    if (services_.Developer) {
        GameObject& dev = UiChild(ui, "developer");
        dev.Rect()->SetAnchors({1, 1}, {1, 1});
        dev.Rect()->SetPivot({1, 1});
        dev.Rect()->SetSizeDelta({150, 220});
        dev.Rect()->SetAnchoredPosition({-8, -104});
        developer_ = &dev;
        struct Entry {
            const char* name;
            const char* label;
            std::function<void()> action;
        };
        DiamandGameManager* game = scene_.Game;
        const Entry entries[] = {
            {"fill_all", "Fill all", [this, game] { StartRoutine(work_, game->FillAllPages()); }},
            {"force_win", "Force win", [this, game] { StartRoutine(work_, game->ForceWin()); }},
            {"fill_page", "Fill zone", [this, game] { StartRoutine(work_, game->ForceFinishPage()); }},
            {"finish", "Finish", [this] {
                 // The record is marked as finished first, then the usual ending runs just as if
                 // the last diamond had been placed.
                 if (current_.ImageProgressData) current_.ImageProgressData->ForceFinish();
                 LevelFinished();
             }},
        };
        float y = 0;
        for (const Entry& e : entries) {
            ui::Button& b = widgets::AddButton(dev, e.name, e.label, {150, 44}, Color(0.2f, 0.2f, 0.25f, 0.75f),
                                               colors::White, 20);
            b.Object().Rect()->SetAnchors({0.5f, 1}, {0.5f, 1});
            b.Object().Rect()->SetPivot({0.5f, 1});
            b.Object().Rect()->SetAnchoredPosition({0, -y});
            // Copied because `e` and the table end with this block while the button lives on.
            auto action = e.action;
            b.OnClick.Add([action] { action(); });
            y += 52;
        }
    }

    // Cover and loader over everything.
    GameObject& cover = UiChild(ui, "cover");
    cover.Rect()->Stretch();
    cover_ = &cover.AddComponent<ui::CanvasGroup>();
    // The cover only hides the picture being loaded and blocks no touches; what must wait for the
    // load is held back by ready_.
    cover_->BlocksRaycasts = false;
    AddImage(cover, nullptr, Color(0.96f, 0.94f, 0.99f, 1));
    GameObject& loader = UiChild(cover, "loader");
    loader.Rect()->Stretch();
    widgets::AddLabel(loader, "text", "...", 48, kAccent);
    loader_ = &loader;

    // Wiring to the controller.
    DiamandGameManager& game = *scene_.Game;
    // These callbacks capture this window, and game code calls them during play. They are set once
    // here, not per picture, so they must work from the members as they stand at the time of the
    // call.
    game.window.LockUI = [this](bool a) { LockUI(a); };
    game.window.ShowGratzAnimation = [this](int c, int n, float d, float l) { ShowGratzAnimation(c, n, d, l); };
    game.window.StopGratzAnimation = [this] { StopGratzAnimation(); };
    game.window.SetToolsActive = [this](bool a) { toolViews_->SetToolsActive(a); };
    game.loadFailedCallback = [this] { LoadFailed(); };
    game.OnNeedTutorHand.Add([this] {
        if (tutorHand_) tutorHand_->Show();
    });
    game.NumberFinished.Add([this] {
        // The pen is put away for an advertisement only inside a zone; in the overview the routine
        // leaves it alone.
        StartRoutine(work_, NumberFinishedRoutine(!scene_.Groups->SelectionModeOn));
    });
    stateRegistration_ = script::StateProviders::Add("game", [this] { return ScriptState(); });
    keys_ = world.Input().OnKey.Add([this](const KeyInput& key) { OnKey(key); });
    // The world stays off until Loaded or a later OnActivate turns it on, so no half-built board
    // is drawn.
    content3d_->SetActive(false);
}

double GameWindow::Now() const { return GetWorld().Time(); }

// Without a text source the key itself is shown.
std::string GameWindow::Text(std::string_view key) const { return services_.Text ? services_.Text(key) : std::string(key); }

void GameWindow::Send(const std::string& name, analytics::Params params) {
    if (services_.Analytics) services_.Analytics->SendEvent(name, std::move(params));
}

// Parameters shared by the restart and continue events. A missing record is reported as supereasy
// and a missing picture as an empty key, so the set of names stays the same.
analytics::Params GameWindow::CommonParams() const {
    const ImageProgressData* r = current_.ImageProgressData.get();
    return {{"picture_id", GetPictureId()},
            {"placement", std::string(LevelStartSourceName(source_))},
            {"picture_completed_total", services_.AppData ? services_.AppData->CompletedImages.Value() : 0},
            {"difficulty", std::string(ToString(r ? r->GetDifficultyType() : DifficultyType::supereasy))},
            {"count_part", std::int32_t(scene_.Game->Model().PageArea.Pages.size())}};
}

std::string GameWindow::GetPictureId() const { return current_.ImageInfo ? current_.ImageInfo->Key : std::string(); }

void GameWindow::OnDestroy() {
    if (g_live == this) g_live = nullptr;
    BaseWindow::OnDestroy();
}

// The argument means "usable", not "locked": LockUI(false) starts the locked state and
// LockUI(true) ends it. onAnimate_ holds the opposite of the argument and is what the keys, back,
// settings and undo look at.
void GameWindow::LockUI(bool isActivate) {
    onAnimate_ = !isActivate;
    if (zoomClick_) zoomClick_->Interactable = isActivate;
}

// Puts the window back to its opening state for another picture, as the same window is used again
// and again. What the last picture left behind (tutorial hand, ribbon, load in progress, flags) is
// cleared before the new load starts.
void GameWindow::Init(const ImageInfoPtr& imageInfo, LevelStartSource source) {
    g_live = this;
    if (services_.Ads) services_.Ads->HoldInterstitials(QuietSecondsAfterOpening);
    LockUI(true);
    std::shared_ptr<ImageProgressData> record;
    if (services_.Progress && imageInfo) record = services_.Progress->GetImageProgressData(imageInfo->Key);
    // A picture never opened before has no stored record and starts with an empty one. Without
    // picture information there is no record at all, so later code has to test for null.
    if (!record && imageInfo) record = std::make_shared<ImageProgressData>(imageInfo->Key);
    if (record) {
        ProgressManager* progress = services_.Progress;
        ImageInfoPtr entry = imageInfo;
        // From here on a change reported by the record is saved under this picture's entry. Both
        // pointers are captured by value, since the listener is called long after Init has
        // returned.
        record->SetListener([progress, entry] {
            if (progress) progress->UpdateImageProgressAndSave(entry);
        });
    }
    current_ = {imageInfo, record};
    source_ = source;
    // A value of -1 means the play clock stands still. It starts in Loaded, so the loading time is
    // not counted as play, and the places that add time test for a value above 0.
    localTime_ = -1;
    coverTween_.Kill();
    cover_->Alpha = 1;
    cover_->Object().SetActive(true);
    ready_ = false;
    finishing_ = false;
    // Remembers that the picture was already finished when opened. FinishRoutine then skips the
    // counting and the events, so looking at it again does not raise the number of completed
    // pictures.
    openFinishedWork_ = record && record->Finished;
    tutorHand_->Hide();
    const bool tutorShown = services_.AppData && services_.AppData->TutorShown.Value();
    // Until the tutorial hand has been seen, the tool row stays hidden.
    toolViews_->SetActive(tutorShown);
    scene_.Zoom->SetActive(false);
    // A ribbon from the last picture is run to its end first, callbacks included, so none of its
    // steps can fire over the new picture.
    CompleteGratz();
    gratzView_->SetActive(false);
    activeGratz_ = false;
    // Drops a load still waiting for an earlier picture, which would otherwise hand the game the
    // wrong moment to start.
    loading_.Reset();
    StartRoutine(loading_, LoadRoutine());
    // The painting screen's music: it fades in while the picture loads (heard only while the music
    // switch is on, which the settings window follows live) and fades out when the screen goes.
    if (services_.Audio) services_.Audio->PlayBackground();
}

Task<> GameWindow::LoadRoutine() {
    scene_.CameraRig->LookToVoid();
    loader_->SetActive(true);
    scene_.ColorBar->ResetView();
    // Two frames pass so that the cover and the loader are on the screen before Initialize takes
    // over the thread.
    co_await NextFrame();
    co_await NextFrame();
    scene_.Game->Initialize(current_, [this](bool finished) { Loaded(finished); }, [this] { LevelFinished(); });
}

void GameWindow::Loaded(bool finished) {
    loader_->SetActive(false);
    content3d_->SetActive(true);
    coverTween_.Kill();
    coverTween_ = TweenAlpha(*cover_, 0, TweenOptions(0.5));
    // The faded cover is switched off so that it is no longer drawn; Init switches it on again.
    coverTween_.OnComplete([this] { cover_->Object().SetActive(false); });
    // Opens the window to input and releases FinishRoutine, which waits for this flag when the
    // picture was finished on opening.
    ready_ = true;
    localTime_ = Now();
    if (services_.Ads) services_.Ads->HoldInterstitials(QuietSecondsAfterOpening);
    scene_.Game->UpdateFrames();
    // A finished picture is only being looked at, so none of the start, continue or restart events
    // below is sent for it.
    if (finished) return;
    ApplicationData* app = services_.AppData;
    // Sent once per player at most, and only in the first session: the stored flag is set before
    // the event goes out.
    if (app && app->SessionIndex.Value() == 1 && !app->FirstImageOpened.Value()) {
        app->FirstImageOpened.Set(true);
        Send("app_first_image_opened", {{"picture_id", GetPictureId()}});
    }
    ImageProgressData* record = current_.ImageProgressData.get();
    bool restarted = false;
    // WasFinished marks a picture begun again after it was once completed. The flag is used up
    // here, so the restart is reported once, and the continue event is held back for this opening.
    if (record && record->WasFinished) {
        record->ResetWasFinished();
        Send("app_game_restart", CommonParams());
        restarted = true;
    }
    // A record already started ends here with "continue" at most. One not yet started goes on to
    // the start event, even just after a restart was reported.
    if (record && record->Started) {
        if (!restarted && !record->Finished) {
            auto p = CommonParams();
            p["picture_from"] = scene_.Game->CurrentImageSourse;
            Send("app_game_continue", p);
        }
        return;
    }
    const ImageInfo* info = current_.ImageInfo.get();
    Send("app_game_started", {{"picture_id", GetPictureId()},
                              {"placement", std::string(LevelStartSourceName(source_))},
                              {"picture_completed_total", app ? app->CompletedImages.Value() : 0},
                              {"difficulty", std::string(ToString(record ? record->GetDifficultyType()
                                                                         : DifficultyType(info ? std::int32_t(info->Complexity) : 0)))},
                              {"picture_from", PictureFrom()}});
    if (services_.Analytics) services_.Analytics->SendEventOnce("app_game_started_first", "first_level_started");
}

// Where the open picture came from, as the start and end events tell it: the player's own photo
// or the library.
std::string GameWindow::PictureFrom() const {
    return current_.ImageInfo && current_.ImageInfo->UserCreated ? "camera" : "gallery";
}

void GameWindow::LoadFailed() {
    // A picture that cannot be shown: back to the menu with a line in the log, never an empty board.
    Log::Error("[game] picture " + GetPictureId() + " could not be opened");
    loader_->SetActive(false);
    // Cleared before the window closes, so that SaveAsLeaving finds no record: nothing is saved
    // and no quit event is sent for a picture that was never shown.
    current_ = {};
    ready_ = false;
    if (WindowManager* m = Manager()) {
        m->CloseWindow(this, true);
        // The menu is opened only if closing this window left none; otherwise the player returns
        // to the window beneath.
        if (!m->TopWindow()) m->OpenMenuWindow();
    }
}

void GameWindow::HideWindowsBelow() {
    WindowManager* m = Manager();
    if (!m) return;
    // The list runs from the bottom up as far as this window. Only windows that are on now are
    // switched off and noted, so one hidden for another reason is not brought up later. Activate
    // and OnActivate both call this; the second call finds them off and notes nothing twice.
    for (BaseWindow* w : m->OpenedWindows()) {
        if (w == this) break;
        GameObject& o = w->Object();
        if (o.ActiveSelf()) {
            o.SetActive(false);
            hiddenBelow_.emplace_back(&o, o.Token());
        }
    }
}

void GameWindow::ShowWindowsBelow() {
    // The token tells whether a window was destroyed in the meantime; its pointer must not be used
    // then.
    for (auto& [o, alive] : hiddenBelow_)
        if (!alive.Expired()) o->SetActive(true);
    hiddenBelow_.clear();
}

void GameWindow::Activate() {
    BaseWindow::Activate();
    HideWindowsBelow();
}

void GameWindow::Deactivate() {
    ShowWindowsBelow();
    BaseWindow::Deactivate();
}

void GameWindow::OnActivate(bool) {
    HideWindowsBelow();
    if (ready_) content3d_->SetActive(true);
}

// FinishRoutine sets underDialog_ just before it opens the rate dialog, and the flag is used up by
// the one deactivation this causes. Without it the reset of work_ below would destroy
// FinishRoutine while it is still running, and the finished picture would vanish from under the
// dialog.
void GameWindow::OnDeactivate() {
    // Covered by the rate dialog of the finished picture: nothing is left yet.
    if (std::exchange(underDialog_, false)) return;
    // Saving comes first, while the picture, the model and the clock are still in place.
    SaveAsLeaving();
    if (services_.Audio) services_.Audio->StopBackground();
    content3d_->SetActive(false);
    ShowWindowsBelow();
    coverTween_.Kill();
    // Dropping the routines stops work that would otherwise go on acting on a screen the player
    // has left.
    work_.Reset();
    loading_.Reset();
    if (g_live == this) g_live = nullptr;
}

void GameWindow::SaveAsLeaving() {
    ImageProgressData* record = current_.ImageProgressData.get();
    // Only an unfinished picture whose clock runs is saved here. A finished one has its time added
    // and its progress written in FinishRoutine, which also stops the clock.
    if (localTime_ > 0 && record && !record->Finished) {
        record->AddTime(float(Now() - localTime_));
        record->UpdateProgress();
        const PageArea& area = scene_.Game->Model().PageArea;
        std::int32_t done = 0;
        // IsComplete adds 1 or 0, so this counts the finished zones.
        for (const PageInfo& p : area.Pages) done += p.IsComplete();
        Send("app_game_quit", {{"picture_id", GetPictureId()},
                               {"time", record->LevelTime},
                               {"count_part", std::int32_t(area.Pages.size())},
                               {"difficulty", std::string(ToString(record->GetImageComplexity()))},
                               {"part_done", done},
                               {"picture_from", scene_.Game->CurrentImageSourse}});
    }
    // Stopping the clock makes a second call harmless: no time is added twice and no second quit
    // event goes out.
    localTime_ = -1;
}

void GameWindow::OnApplicationPause(bool paused) {
    ImageProgressData* record = current_.ImageProgressData.get();
    if (!paused) {
        // The clock starts afresh on return, so the time spent away is not counted as play.
        localTime_ = Now();
        return;
    }
    // The system may end the game in the background without another word: every diamond placed so
    // far goes to disk now (while painting, only the save points write).
    if (record && ready_ && record->Progress && localTime_ > 0 && !record->Finished) {
        record->AddTime(float(Now() - localTime_));
        // Moved on at once because the time so far is now in the record. With a start at 100 and a
        // pause at 160, 60 seconds are added here; leaving later adds only what came after.
        localTime_ = Now();
        record->UpdateProgress();
    }
}

void GameWindow::OpenSettings() {
    if (!ready_ || onAnimate_) return;
    if (services_.Audio) services_.Audio->Play(SoundId::Tap);
    WindowManager* manager = Manager();
    // The cast gives null if the manager opens no window or one of another kind; then nothing is
    // set up.
    auto* settings = manager ? dynamic_cast<SettingsWindowBase*>(manager->OpenGameSettingsWindow()) : nullptr;
    if (!settings) return;
    settings->GameZoomedIn = [this] { return scene_.Groups && !scene_.Groups->SelectionModeOn; };
    settings->BackToZones = [this] {
        // The zoom is looked at again when the button is pressed, since a click on the zoom button
        // in the overview would open a zone instead of leaving one.
        if (scene_.Zoom && scene_.Groups && !scene_.Groups->SelectionModeOn) scene_.Zoom->Click();
    };
    settings->Init(true, nullptr);
}

// Returns true even when the press is ignored during an animation: it counts as handled and goes
// no further.
bool GameWindow::BackButtonClick() {
    if (onAnimate_) return true;
    MenuPlacement() = Placement::game;
    GoHome();
    return true;
}

// The way out that may show an advertisement first. The button in the top panel calls
// BackButtonClick directly and passes this step by.
void GameWindow::BackClick() {
    if (!ready_) return;
    if (services_.Ads) services_.Ads->ShowInterstitialIfReady("game_screen_left");
    BackButtonClick();
}

// ---- congratulation -----------------------------------------------------------------------------

void GameWindow::ShowGratzAnimation(int completed, int count, float delay, float length) {
    // Must come before the ribbon is shown: the last step of the earlier sequence switches the
    // view off and would hide the new one.
    CompleteGratz();
    gratzGroup_->Alpha = 0;
    gratzView_->SetActive(true);
    static std::mt19937 random{std::random_device{}()};
    // One of six texts, gratz_complete_0 to gratz_complete_5; each of these keys needs an entry.
    const int variant = std::uniform_int_distribution<int>(0, 5)(random);
    gratzText_->Content = Text("gratz_complete_" + std::to_string(variant));
    // For 3 of 10 this gives "3<sprite=0>10", a diamond between the two numbers, and it takes the
    // place of "{0}" in the translated sentence.
    const std::string counted = std::to_string(completed) + "<sprite=0>" + std::to_string(count);
    completedGratzText_->Content = Replace(Text("gratz_complete_count"), "{0}", counted);
    activeGratz_ = true;
    World& world = GetWorld();
    gratzTween_ = world.Tweens().CreateSequence(TweenOptions().Owner(Object().Token()));
    // The whole show lasts delay + 0.2 + length + 0.2 seconds. The ribbon is placed only after the
    // delay, when the camera has moved back; its position depends on where the picture then lies
    // on the screen.
    gratzTween_.AppendInterval(delay)
        .AppendCallback([this] { PlaceGratz(); })
        .Append(TweenAlpha(*gratzGroup_, 1, TweenOptions(0.2)))
        .AppendCallback([this] {
            // A sparkle from each star of the ribbon (not when the sequence is cut short).
            if (gratzCompleting_) return;
            const Vec2 size = gratzView_->Rect()->Size();
            // The bursts sit 58 units in from each side, like the stars: at 58 and 362 on a ribbon
            // 420 wide. Moving the stars in Build means changing these numbers too.
            for (float x : {58.0f, size.x - 58}) SparkBurst(*gratzView_, {x, size.y - 27}, Color(1.0f, 0.80f, 0.25f, 1), 14, 70, 0.9f);
        })
        .AppendInterval(length)
        .AppendCallback([this] { activeGratz_ = false; })
        .Append(TweenAlpha(*gratzGroup_, 0, TweenOptions(0.2)))
        .AppendCallback([this] { gratzView_->SetActive(false); });
    if (services_.Audio) services_.Audio->Play(SoundId::Complete);
}

// The ribbon goes into the middle of the space under the picture (the camera is back over the
// zones by now) when it fits there, else to its place just above the palette's space.
void GameWindow::PlaceGratz() {
    RectTransform* rect = gratzView_->Rect();
    const float rest = 140 + bannerUnits_;
    // The fallback place is set first, so each early return below leaves the ribbon somewhere
    // sensible and not where the last picture put it.
    rect->SetAnchoredPosition({0, rest});
    const Camera* cam = scene_.GameCamera;
    GameObject* parentObject = gratzView_->Parent();
    const ImageViewInfo& model = scene_.Game->Model();
    if (!cam || !parentObject || model.Width <= 0 || model.Height <= 0) return;
    const SurfaceRect s = scene_.Grid->CellsRect(0, model.Width, 0, model.Height);
    // The lowest of the four projected corners is the picture's lower edge on the screen,
    // whichever way the camera has them.
    float lowest = 1e30f;
    for (Vec3 p : {Vec3(s.X, 0, s.Y), Vec3(s.X + s.Width, 0, s.Y), Vec3(s.X, 0, s.Y + s.Height),
                   Vec3(s.X + s.Width, 0, s.Y + s.Height)})
        lowest = std::min(lowest, cam->WorldToScreenPoint(p).y);
    RectTransform* parent = parentObject->Rect();
    const float under = parent->WorldToLocal({0, lowest}).y - parent->LocalRect().Min.y;
    const float height = rect->Size().y, floor = bannerUnits_ + 8;
    // With no banner and a ribbon 120 high the floor is 8. For 300 free units, 292 is at least
    // 128, so the ribbon goes to 8 + (292 - 120) / 2 = 94. For 130 it does not fit and stays at
    // 140; for 500 the middle would be 194, and min keeps it at 140.
    if (under - floor >= height + 8) rect->SetAnchoredPosition({0, std::min(rest, floor + (under - floor - height) / 2)});
}

void GameWindow::CompleteGratz() {
    // Completing runs the remaining callbacks in one go. The flag tells the sparkle step to do
    // nothing then, while the others still hide the view and clear activeGratz_.
    gratzCompleting_ = true;
    gratzTween_.Complete(Callbacks::Run);
    gratzCompleting_ = false;
}

void GameWindow::StopGratzAnimation() {
    // Once the closing fade has begun activeGratz_ is false, so a stop asked for then does not
    // light the ribbon up again.
    if (!activeGratz_) return;
    gratzTween_.Kill();
    activeGratz_ = false;
    // The ribbon may have been caught while still fading in, so it goes to full and then fades out
    // over 0.2 seconds.
    gratzGroup_->Alpha = 1;
    gratzTween_ = GetWorld().Tweens().CreateSequence(TweenOptions().Owner(Object().Token()));
    gratzTween_.Append(TweenAlpha(*gratzGroup_, 0, TweenOptions(0.2))).AppendCallback([this] { gratzView_->SetActive(false); });
}

// ---- interstitial after a number ----------------------------------------------------------------

Task<> GameWindow::NumberFinishedRoutine(bool hidePen) {
    IAdsService* ads = services_.Ads;
    // Asked before the pen is touched: with no advertisement ready, play goes on without a break.
    if (!ads || !ads->InterstitialReady("number_finished")) co_return;
    if (hidePen) {
        scene_.Pen->Hide(1);
        co_await Delay(1);
    }
    // Shared because the callback can outlive this routine: leaving the screen resets work_, and a
    // plain local would be gone when the advertisement reports back.
    auto closed = std::make_shared<bool>(false);
    ads->ShowOfferBeforeInterstitial("number_finished", [closed] { *closed = true; });
    auto shownAndClosed = [closed] { return *closed; };
    co_await WaitUntil(shownAndClosed);
    if (hidePen) scene_.Pen->Show(1);
}

// ---- finishing ----------------------------------------------------------------------------------

void GameWindow::LevelFinished() {
    // The end can be reported more than once, for instance by the game and by the developer
    // button; only the first report starts the routine until the photograph has been taken.
    if (finishing_) return;
    finishing_ = true;
    StartRoutine(work_, FinishRoutine());
}

Task<> GameWindow::FinishRoutine() {
    scene_.Pen->SetNonActiveDiamondsGO();
    tutorHand_->Hide(); // nothing is left to point at
    ApplicationData* app = services_.AppData;
    if (app && !app->TutorialLevelComplited.Value()) app->TutorialLevelComplited.Set(true);
    if (services_.Store) {
        prefs::PrefsString second(*services_.Store, DiamandGameManager::kSecondPictureKey);
        // Written only if the key exists and says something else, so a player without the key does
        // not get one here.
        if (second.Exists() && second.Value() != "stop") second.Set("stop");
    }
    ImageProgressData* record = current_.ImageProgressData.get();
    if (!openFinishedWork_ && record) {
        // Adds the last stretch and stops the clock, so SaveAsLeaving cannot add it again when the
        // window closes.
        if (localTime_ > 0) record->AddTime(float(Now() - localTime_));
        localTime_ = -1;
        record->UpdateProgress();
        // Raised before the events below, so their totals include this picture and the first one
        // is reported as 1.
        if (app) app->CompletedImages.Set(app->CompletedImages.Value() + 1);
        const StampsAmount stamps = record->GetStampsAmount();
        // The play time in whole minutes, and in whole seconds for the progression score.
        const std::int32_t seconds = std::int32_t(std::floor(record->LevelTime)), minutes = seconds / 60;
        // Fractions are cut off, not rounded: 754.8 seconds are sent as 754 seconds and 12
        // minutes.
        Send("app_game_ended", {{"picture_id", GetPictureId()},
                                {"placement", std::string(LevelStartSourceName(source_))},
                                {"picture_completed_total", app ? app->CompletedImages.Value() : 0},
                                {"time", minutes},
                                {"time_second", seconds},
                                {"difficulty", std::string(ToString(record->GetDifficultyType()))},
                                {"count_part", std::int32_t(scene_.Game->Model().PageArea.Pages.size())},
                                {"stamp_1", stamps.amount1x1},
                                {"stamp_3_vertical", stamps.amount1x3},
                                {"stamp_3_horizontal", stamps.amount3x1},
                                {"picture_from", PictureFrom()}});
        // Milestones of finished pictures: the first (with its play time), the 2nd, 5th and 10th.
        const std::int32_t total = app ? app->CompletedImages.Value() : 0;
        if (total == 1) Send("app_game_ended_first", {{"time", minutes}, {"time_second", seconds}});
        else if (total == 2 || total == 5 || total == 10) Send("app_game_ended_" + std::to_string(total), {});
        co_await WaitTick();
    }
    auto ready = [this] { return ready_; };
    // A picture already finished can report its end before Loaded has run; the photograph must
    // wait for the uncovered scene.
    co_await WaitUntil(ready);
    // A finished picture opened again finishes at once: the photograph waits until the board
    // draws its cells (a few frames at most; never for ever).
    int waited = 0;
    // ShowsTheGrid tells that each changed cell has been written to the renderer. After 300 tries
    // the photograph is taken anyway. The counter lives in the coroutine's frame, so the reference
    // to it holds across the waits.
    auto drawn = [this, &waited] { return !board_ || board_->ShowsTheGrid() || ++waited > 300; };
    co_await WaitUntil(drawn);
    // The board as the overview showed it when the picture opened, in a square as wide as the
    // screen and a little more.
    const Vec2 screen = GetWorld().ScreenSize();
    // A portrait screen of 1080 by 1920 gives about 1134 by 1920, and so does the same screen
    // turned on its side.
    int shotWidth = int(1.05f * screen.x), shotHeight = int(screen.y);
    // A landscape window is photographed as a portrait phone's screen as tall as it is wide (the
    // screenshot camera looks as a portrait screen would), so the picture comes out the same.
    if (screen.x > screen.y) shotWidth = int(1.05f * screen.x * 9 / 16), shotHeight = int(screen.x);
    // A picture taller than wide would lose its top and bottom rows to the square: the view
    // opens up to hold them, with the margin its width has.
    if (shotHeight > 0)
        scene_.CameraRig->FitScreenshot(1.05f * float(scene_.Game->Model().Height) * GameScene::Spacing,
                                        float(shotWidth) / float(shotHeight));
    TexturePtr photo = co_await SimpleCaptureTransparentScreenshot(GetWorld(), *scene_.ScreenshotCamera, services_.Renderer,
                                                                  shotWidth, shotHeight, PhotographSamples);
    // Cleared only now, so no second finish could begin while the photograph was being taken.
    finishing_ = false;
    // The rate dialog comes first when it is due; the win window opens once it is closed.
    // The work as it was finished, for the win window's "Save picture".
    auto work = std::make_shared<const ImageViewInfo>(scene_.Game->Model());
    // The picture, its source and its cells are captured as copies, because this may run much
    // later, after the rate dialog has closed, when the members could already belong to another
    // picture.
    auto openWin = [this, photo, finished = current_, source = source_, work] {
        WindowManager* windows = Manager();
        auto* win = windows ? dynamic_cast<WinWindow*>(windows->OpenWinWindow()) : nullptr;
        if (!win) return;
        win->SetWork(work, finished.ImageInfo ? finished.ImageInfo->Key : std::string());
        if (services_.Audio) services_.Audio->Play(SoundId::Win);
        CameraManager* rig = scene_.CameraRig;
        win->SetOnClose([rig] { rig->StopTweens(); });
        win->Init(source, photo, finished);
    };
    WindowManager* windows = Manager();
    if (windows && app && services_.Remote && IsTimeForRateDialog(*app, *services_.Remote))
        // The dialog sits over the finished picture, which stays on screen under it.
        if (auto* rate = (underDialog_ = true, dynamic_cast<RateWindowBase*>(windows->OpenRateWindow()))) {
            // The rest of the ending is handed to the dialog, which gets openWin to call, so this
            // routine is done.
            rate->Init(openWin);
            co_return;
        }
    // If no rate dialog came up the flag must not stay set, or the window's next deactivation
    // would skip saving and clearing up.
    underDialog_ = false;
    openWin();
}

// ---- keyboard ----------------------------------------------------------------------------------

// In a zone the arrows walk the pen cell by cell (over the zone's edge into the neighbouring zone),
// Return or Space stamps where the pen stands, Tab and Shift+Tab pick the next or previous number
// and a digit the palette entry at that place of the page shown (1 is the first, 0 the tenth). Z
// is the zoom button; in the overview Return and Space are too (they open the suggested zone). H is
// the hint, Ctrl+Z undoes and Ctrl+Shift+Z or Ctrl+Y redoes.
void GameWindow::OnKey(const KeyInput& input) {
    // The keys work only while this window is active and on top, the picture is loaded and no
    // animation runs.
    if (State() != WindowState::Active || !ready_ || onAnimate_ || (Manager() && Manager()->TopWindow() != this)) return;
    // Undo and redo (repeating while held), and the hint.
    if (input.Is(Key::Z, KeyModCtrl)) return UndoClick();
    if (input.Is(Key::Z, KeyModCtrl | KeyModShift) || input.Is(Key::Y, KeyModCtrl)) return RedoClick();
    if (input.Is(Key::H)) return HintClick();
    const Key key = input.Code;
    const bool arrow = key == Key::Left || key == Key::Right || key == Key::Up || key == Key::Down;
    // A held key repeats only for the arrows and Tab; a held Return must not stamp again and
    // again. Undo and redo are handled above this line, so they repeat.
    if (input.Repeat && !arrow && key != Key::Tab) return;
    const bool plain = input.Mods == KeyModNone;
    auto zoom = [this] {
        // The key obeys the same limits as the button on the screen, hidden or disabled alike.
        if (scene_.Zoom->Object().ActiveSelf() && zoomClick_->Interactable) scene_.Zoom->Click();
    };
    if (key == Key::Z && plain) return zoom();
    if (!InZone()) {
        if ((key == Key::Return || key == Key::Space) && plain) zoom();
        return;
    }
    if (arrow && plain) {
        MovePenByCell(key == Key::Left ? -1 : key == Key::Right ? 1 : 0, key == Key::Down ? -1 : key == Key::Up ? 1 : 0);
        return;
    }
    if ((key == Key::Return || key == Key::Space) && plain) {
        scene_.Pen->StampHere();
        return;
    }
    UIColorBar& bar = *scene_.ColorBar;
    // No number can be picked while the palette is faded out, as the player would not see what was
    // chosen.
    if (bar.Alpha() <= 0.01f) return;
    if (key == Key::Tab && (plain || input.Mods == KeyModShift)) {
        StepNumber(input.Mods == KeyModShift ? -1 : 1);
        return;
    }
    // This relies on the key codes for 0 to 9 following one another. Any other key falls outside
    // 0..9 and is ignored.
    const int digit = int(key) - int(Key::Digit0);
    if (!plain || digit < 0 || digit > 9) return;
    const int page = bar.Scroller->Enabled() ? bar.Scroller->currentPage : 0;
    // Digits count within the page shown. On page 2 (counted from 0) with 10 places, the digit 3
    // gives 2 × 10 + 2 = 22 and the digit 0 gives 29.
    const std::size_t at = std::size_t(page * bar.PageSize() + (digit == 0 ? 9 : digit - 1));
    const auto& items = bar.ActiveItems();
    // The second test keeps a digit on its own page: with 8 places the digit 9 has offset 8, which
    // would already be the first entry of the next page.
    if (at < items.size() && (digit == 0 ? 9 : digit - 1) < bar.PageSize()) bar.UISelect(*items[at]);
}

// True only when a zone is open and neither the overview nor the pen's group selection is on; the
// arrow, stamp and number keys depend on it.
bool GameWindow::InZone() const {
    const PageInfo* page = scene_.Game->Model().PageArea.CurrentPage();
    return page && !scene_.Groups->SelectionModeOn && !scene_.Pen->IsGroupSelectMode;
}

void GameWindow::StepNumber(int direction) {
    UIColorBar& bar = *scene_.ColorBar;
    const auto& items = bar.ActiveItems();
    const int n = int(items.size());
    if (n == 0) return;
    // If the selected number is not in the bar the walk starts from the first entry.
    int at = 0;
    for (int i = 0; i < n; ++i)
        if (items[std::size_t(i)]->Number == bar.SelectIndex) at = i;
    // The next number still to paint, around the end of the bar.
    for (int step = 1; step <= n; ++step) {
        // The remainder of a negative number is negative in C++, so n is added before the second
        // one. With 5 entries, at the first and going back, (-1 % 5 + 5) % 5 = 4 is the last.
        // After a full round without an unfinished number, nothing changes.
        UIColorBarItem* item = items[std::size_t(((at + direction * step) % n + n) % n)];
        if (item->Completed || item->Number == bar.SelectIndex) continue;
        bar.UISelect(*item);
        return;
    }
}

void GameWindow::MovePenByCell(int dx, int dy) {
    DiamandGameManager& game = *scene_.Game;
    GridManager& grid = *scene_.Grid;
    PenManager& pen = *scene_.Pen;
    const PageInfo* page = game.Model().PageArea.CurrentPage();
    if (!page || pen.Hidden) return;
    // Steps count from where the pen is going, not from where it is drawn, so quick presses add up
    // even while it is still on its way.
    auto [x, y] = grid.GetIndexNode(pen.Destination());
    // A pen between cells (or just outside the zone) starts from the zone's nearest cell.
    x = std::clamp(x, page->XArea.First, page->XArea.End - 1);
    y = std::clamp(y, page->YArea.First, page->YArea.End - 1);
    const int nx = x + dx, ny = y + dy;
    // First belongs to the zone and End does not, as in the clamps above.
    auto inside = [nx, ny](const PageInfo& p) {
        return nx >= p.XArea.First && nx < p.XArea.End && ny >= p.YArea.First && ny < p.YArea.End;
    };
    if (inside(*page)) {
        const Vec3 from = grid.GetPosition(x, y), to = grid.GetPosition(nx, ny);
        // A step the pen refuses must not move the camera either.
        if (!pen.StepTo(to)) return;
        // Zoomed in, the view goes along when the pen would come within a cell of the screen's
        // edge or of a panel.
        CameraManager& rig = *scene_.CameraRig;
        if (!rig.ZoomedIn()) return;
        const Camera& cam = *scene_.GameCamera;
        const Vec3 at = cam.WorldToScreenPoint({to.x, 0, to.z});
        // The size of one step on the screen, taken from the two projected cells, so it fits the
        // present zoom and direction.
        const float cell = glm::distance(Vec2(cam.WorldToScreenPoint({from.x, 0, from.z})), Vec2(at));
        Rect free{{0, 0}, GetWorld().ScreenSize()};
        free.Max.y = std::min(free.Max.y, topPanel_->Rect()->WorldRect().Min.y);
        if (scene_.ColorBar->Background)
            free.Min.y = std::max(free.Min.y, scene_.ColorBar->Background->Object().Rect()->WorldRect().Max.y);
        // With a step of 60 pixels and a right edge at 1000, the view moves once the pen would
        // stand beyond 940. It shifts by the same world distance as the pen, so the pen keeps its
        // place on the screen.
        if (at.z <= 0 || at.x < free.Min.x + cell || at.x > free.Max.x - cell || at.y < free.Min.y + cell ||
            at.y > free.Max.y - cell)
            rig.PanTo(rig.ViewCentre() + Vec3(to.x - from.x, 0, to.z - from.z));
        return;
    }
    // Over the edge: the unfinished zone on the other side opens, and the pen lands on the cell
    // next to the one it left.
    for (const PageInfo& next : game.Model().PageArea.Pages) {
        // When no unfinished zone lies on the other side the loop ends and the pen stays where it
        // is.
        if (!inside(next) || next.IsComplete()) continue;
        if (!zoomClick_->Interactable) return; // the camera is still flying to the open zone
        const std::int32_t index = next.Index;
        game.OnClickGroup(index, false);
        // The click may not have opened the zone; the pen is moved only when the zone really is
        // the current one.
        if (game.Model().PageArea.CurrentPage() == &next) pen.MoveToPagePosition(grid.GetPosition(nx, ny), false);
        return;
    }
}

// ---- per frame ----------------------------------------------------------------------------------

void GameWindow::UpdateZoomButton() {
    ZoomButton* zb = scene_.Zoom;
    if (!zb->Object().ActiveSelf()) return;
    const GameArt& art = GameArt::Get();
    zoomProgress_->FillAmount = zb->Progress; // the finished share of the open zone, else of the picture
    zoomIcon_->Sprite = zb->IconValue > 0.5f ? art.ZoomIn : art.ZoomOut;
    // Written again each frame, so onAnimate_ has to be part of it; otherwise the lock set by
    // LockUI would last only until the next frame.
    zoomClick_->Interactable = zb->Interactable && !onAnimate_;
}

void GameWindow::Update(float) {
    UpdateZoomButton();
    // The button is dimmed when there is nothing to take back, and also while loading or
    // animating, when UndoClick would refuse anyway.
    if (undoButton_) undoButton_->Interactable = ready_ && !onAnimate_ && scene_.Game->History().UndoCount() > 0;
}

// ---- hint and undo ------------------------------------------------------------------------------

bool GameWindow::PlayAllowed() const { return ready_ && !onAnimate_ && !finishing_; }

void GameWindow::HintClick() {
    // The order of the tests matters: the hint is given only when play is allowed, and the tap is
    // heard only when there was a hint to give.
    if (PlayAllowed() && scene_.Game->Hint() && services_.Audio) services_.Audio->Play(SoundId::Tap);
}

void GameWindow::UndoClick() {
    if (PlayAllowed() && scene_.Game->Undo() && services_.Audio) services_.Audio->Play(SoundId::Tap);
}

void GameWindow::RedoClick() {
    if (PlayAllowed()) scene_.Game->Redo();
}

// ---- scripted play ------------------------------------------------------------------------------

json::Value GameWindow::ScriptState() const {
    // Null tells a script that no picture is on the screen; otherwise the state has the same keys
    // each time, with null for what does not apply now.
    if (State() != WindowState::Active || !current_.ImageInfo) return nullptr;
    const DiamandGameManager& game = *scene_.Game;
    const ImageViewInfo& model = game.Model();
    const World& world = GetWorld();
    const Vec2 screen = world.ScreenSize();
    auto toWindow = [this, screen](Vec2 p) {
        // The screen counts y upwards and the window downwards. Without a given conversion, y =
        // 200 on a screen 1000 high becomes 800.
        return services_.ToWindow ? services_.ToWindow(p) : Vec2(p.x, screen.y - p.y);
    };
    auto rectOf = [&](const Rect& r) {
        // Because y is turned round, the upper left corner is (Min.x, Max.y). A box from (100,
        // 200) to (300, 260) on that screen becomes [100, 740, 200, 60]: left, top, width, height.
        const Vec2 a = toWindow({r.Min.x, r.Max.y}), b = toWindow({r.Max.x, r.Min.y});
        return json::Value::array({std::lround(a.x), std::lround(a.y), std::lround(b.x - a.x), std::lround(b.y - a.y)});
    };
    const Camera* cam = scene_.GameCamera;
    // The smallest upright box around the four projected corners, so it also holds for a camera
    // that looks at the board at a slant.
    auto screenRect = [&](const SurfaceRect& s, float y) {
        Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
        for (Vec3 p : {Vec3(s.X, y, s.Y), Vec3(s.X + s.Width, y, s.Y), Vec3(s.X, y, s.Y + s.Height),
                       Vec3(s.X + s.Width, y, s.Y + s.Height)}) {
            const Vec3 q = cam->WorldToScreenPoint(p);
            lo = glm::min(lo, Vec2(q));
            hi = glm::max(hi, Vec2(q));
        }
        return Rect{lo, hi};
    };
    const Rect screenRect0{{0, 0}, screen};
    auto visible = [&](const Rect& r) { return !r.Intersect(screenRect0).Empty(); };

    json::Value out = json::Value::object();
    out["key"] = GetPictureId();
    out["ready"] = ready_;
    out["width"] = model.Width;
    out["height"] = model.Height;
    const PageInfo* page = model.PageArea.CurrentPage();
    const bool inZone = page && !scene_.Groups->SelectionModeOn && !scene_.Pen->IsGroupSelectMode;
    out["openZone"] = inZone ? json::Value(page->Index) : json::Value(nullptr);
    out["selectedNumber"] = scene_.ColorBar->SelectIndex;
    out["tutorHand"] = tutorHand_->Visible();
    out["zoomProgress"] = scene_.Zoom->Object().ActiveSelf() ? json::Value(zoomProgress_->FillAmount) : json::Value(nullptr);
    // Where the panels over the board lie: the top panel and the palette bar's background.
    out["topPanel"] = rectOf(topPanel_->Rect()->WorldRect());
    out["paletteBar"] = scene_.ColorBar->Background ? rectOf(scene_.ColorBar->Background->Object().Rect()->WorldRect())
                                                     : json::Value(nullptr);
    json::Value history = json::Value::object();
    history["undo"] = std::int64_t(game.History().UndoCount());
    history["redo"] = std::int64_t(game.History().RedoCount());
    out["history"] = std::move(history);
    out["tool"] = services_.Tools ? std::string(GameToolTypeName(services_.Tools->Selected().ToolType())) : "Single";
    json::Value zones = json::Value::array();
    for (const PageInfo& p : model.PageArea.Pages) {
        json::Value z = json::Value::object();
        z["index"] = p.Index;
        z["complete"] = p.IsComplete();
        z["cells"] = json::Value::array({p.XArea.First, p.YArea.First, p.XArea.End, p.YArea.End});
        // Zones have a place on the screen only in the overview, and a picture of one zone has no
        // choice to offer.
        if (!inZone && ready_ && model.PageArea.Pages.size() > 1) z["rect"] = rectOf(screenRect(p.RectArea, 0.12f));
        else z["rect"] = nullptr;
        zones.push_back(std::move(z));
    }
    out["zones"] = std::move(zones);
    const bool symbols = scene_.Grid->SymbolsShown();
    json::Value palette = json::Value::array();
    for (const ColorItemInfo& e : model.ColorsMas) {
        json::Value item = json::Value::object();
        item["number"] = e.Number;
        // Room for "#", six digits and the closing zero. The clamp keeps each channel at two
        // digits: 1.0 gives ff, and 0.5 is rounded from 127.5 to 128, which is 80.
        char hex[8];
        auto b = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
        std::snprintf(hex, sizeof hex, "#%02x%02x%02x", b(e.DiamandColor.R), b(e.DiamandColor.G), b(e.DiamandColor.B));
        item["color"] = hex;
        const ItemInfo* onPage = page ? page->GetItemInfoByNumber(e.Number) : nullptr;
        // In a zone this counts what is left in that zone, otherwise what is left in the whole
        // picture.
        item["remaining"] = inZone && onPage ? onPage->GetCurrentCount() : e.Count - e.CompleteCount;
        item["symbol"] = symbols ? json::Value(SymbolName(SymbolOf(e.Number))) : json::Value(nullptr);
        item["rect"] = nullptr;
        if (inZone)
            if (UIColorBarItem* view = const_cast<UIColorBar*>(scene_.ColorBar)->GetColorBarByNumber(e.Number))
                if (view->Object().ActiveInHierarchy() && scene_.ColorBar->Alpha() > 0.5f) {
                    const Rect r = view->Object().Rect()->WorldRect();
                    // A button partly scrolled off the edge is given by its visible part, so a
                    // script that aims at the middle of the box still hits the screen.
                    if (visible(r)) item["rect"] = rectOf(r.Intersect(screenRect0));
                }
        palette.push_back(std::move(item));
    }
    out["palette"] = std::move(palette);
    json::Value cells = json::Value::array();
    if (inZone) {
        const float h = scene_.Grid->spacing / 2;
        for (Node* node : scene_.Grid->EnabledNodes()) {
            const Vec3 c = scene_.Grid->GetPosition(node->X, node->Y);
            const Rect r = screenRect({c.x - h, c.z - h, 2 * h, 2 * h}, c.y);
            // Cells off the screen are left out, so the list shrinks when the player zooms in.
            // Outside a zone it is empty.
            if (!visible(r)) continue;
            json::Value cell = json::Value::object();
            cell["x"] = node->X;
            cell["y"] = node->Y;
            cell["number"] = node->Number;
            cell["filled"] = model.Cell(node->X, node->Y).isComplete;
            // The symbol drawn on the cell: its number's, while symbols are shown and it is unfilled.
            cell["symbol"] = symbols && !model.Cell(node->X, node->Y).isComplete
                                 ? json::Value(SymbolName(SymbolOf(node->Number)))
                                 : json::Value(nullptr);
            cell["selected"] = node->IsSelected;
            cell["rect"] = rectOf(r);
            cells.push_back(std::move(cell));
        }
    }
    out["cells"] = std::move(cells);
    json::Value pen = json::Value::object();
    const Vec3 p = scene_.Pen->Object().GetTransform().Position();
    const Vec3 sp = cam->WorldToScreenPoint(p);
    const Vec2 w = toWindow({sp.x, sp.y});
    pen["screen"] = json::Value::array({std::lround(w.x), std::lround(w.y)});
    const auto [cx, cy] = scene_.Grid->GetIndexNode(p);
    // The pen has a cell only while it is shown in an open zone and stands over the picture; the
    // index can lie outside it, hence the four range tests.
    if (inZone && cx >= 0 && cy >= 0 && cx < model.Width && cy < model.Height && !scene_.Pen->Hidden)
        pen["cell"] = json::Value::array({cx, cy});
    else
        pen["cell"] = nullptr;
    out["pen"] = std::move(pen);
    return out;
}

} // namespace pg
