/*
 * Builds and runs the bar of colour swatches. Initialize fills activeItems_ from a zone's colours,
 * Distribute deals them out to pages as wide as the viewport, and the scroller slides the root
 * that holds the pages. Swatches and pages are pooled and reused from zone to zone, so each new
 * zone starts by resetting them. SetSelect and SendUseColor carry the zone's progress into the
 * swatches, and LateUpdate deals the pages again when the viewport's width changes. The order of
 * activeItems_ together with pageSize_ decides which page a colour is on.
 */
#include "game/palette/UIColorBar.h"

#include "engine/World.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ObjectTweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/art/GameArt.h"
#include "model/ColorUtility.h"
#include "model/PageArea.h"
#include "model/PaletteSymbols.h"
#include "services/config/RemoteConfigService.h"
#include "services/skins/SkinElements.h"

#include <algorithm>
#include <cmath>

namespace pg {

namespace {

GameObject& UiChild(GameObject& parent, const char* name) { return parent.GetWorld().CreateUiObject(name, &parent); }

// Relative luminance of an sRGB colour (0 black … 1 white).
float Luminance(float r, float g, float b) {
    // Undoes the sRGB curve, because the weights below apply to linear light: a channel of 0.5
    // counts as about 0.21. Values outside 0 to 1 are clamped first.
    auto linear = [](float c) {
        c = std::clamp(c, 0.0f, 1.0f);
        return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * linear(r) + 0.7152f * linear(g) + 0.0722f * linear(b);
}

// Runs from 1 for equal luminances to 1.05 / 0.05 = 21 for white against black, whichever comes
// first.
float Contrast(float a, float b) { return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f); }

} // namespace

// On pure yellow, luminance about 0.93, black ink reaches a contrast near 19.6 and white only
// about 1.07, so the dark ink wins. A tie goes to the light ink.
Color NumberColorOn(ColorF swatch, Color darkInk, Color lightInk) {
    const float l = Luminance(swatch.R, swatch.G, swatch.B);
    return Contrast(l, Luminance(darkInk.r, darkInk.g, darkInk.b)) > Contrast(l, Luminance(lightInk.r, lightInk.g, lightInk.b))
               ? darkInk
               : lightInk;
}

namespace {

// Images made here take no touches, so a tap on a swatch reaches the clear image on the item's own
// object. A sprite with a border is sliced, which keeps its rim unstretched when the image is
// resized; a null sprite is allowed.
ui::Image& AddImage(GameObject& o, const SpritePtr& sprite, Color tint) {
    auto& image = o.AddComponent<ui::Image>();
    image.Sprite = sprite;
    image.Tint = tint;
    image.RaycastTarget = false;
    if (sprite && sprite->Border != Vec4(0)) image.Type = ui::ImageType::Sliced;
    return image;
}

} // namespace

// ---- item -------------------------------------------------------------------------------------

void UIColorBarItem::SelectItem(bool isSelect) {
    // While the completion animation plays, a deselect is ignored altogether: that sequence fades
    // the frame and shadow itself, and a second tween would write the same alphas.
    if (!isSelect && CompleteTween.Active()) return;
    Selected = isSelect;
    // Changes the sibling order only. The slot on the page comes from the item's index in the
    // page's Items, so the swatch stays where it is.
    if (isSelect) Object().SetAsLastSibling();
    frameTween_.Kill();
    World& world = GetWorld();
    const float target = isSelect ? 1.0f : 0.0f;
    // Starts from the frame's present alpha, so a selection reversed halfway goes on from there
    // without a jump. The shadow follows at 0.35 of the frame: a frame at 0.5 gives a shadow of
    // 0.175.
    frameTween_ = world.Tweens().To<float>([this] { return Frame ? Frame->Tint.a : 0.0f; },
                                           [this](const float& a) {
                                               if (Frame) Frame->Tint.a = a;
                                               if (Shadow) Shadow->Tint.a = a * 0.35f;
                                           },
                                           target, TweenOptions(0.5).Ease(Ease::OutCirc).Owner(Object().Token()));
}

void UIColorBarItem::UpdateColor() {
    const ColorF c = SwatchColor;
    const bool light = ColorUtility::IsLightColor(ToColor(c)), dark = ColorUtility::IsDarkColor(ToColor(c));
    // The number and the check mark take whichever ink stands out more on this swatch, so a
    // yellow or a pale pink gets dark digits even where it is not light enough to count as light.
    const Color text = NumberColorOn(c, NumberColorForLight, NumberColorForDark);
    if (NumberText) NumberText->Tint = text;
    if (Symbol) Symbol->Tint = text;
    if (CompleteItem)
        if (auto* img = CompleteItem->GetComponent<ui::Image>()) img->Tint = text;
    Color fill, track;
    // Dark is tested first and wins if both tests hold. On dark and light swatches the track is
    // the swatch's own colour moved by 0.1 a channel, so it stays just visible beneath the fill.
    if (dark) {
        fill = colors::White;
        track = Color(c.R + 0.1f, c.G + 0.1f, c.B + 0.1f, 1);
    } else if (light) {
        fill = NumberColorForLight;
        track = Color(c.R - 0.1f, c.G - 0.1f, c.B - 0.1f, c.A);
    } else {
        ColorHSV hsv(ToColor(c));
        // For the colours in between, the fill keeps the hue and moves value and saturation by 0.3
        // towards the side with room: a value of 0.9 becomes 0.6, one of 0.5 becomes 0.8, and a
        // saturation of 0.2 becomes 0.5.
        hsv.V = std::clamp(hsv.V > 0.7f ? hsv.V - 0.3f : hsv.V + 0.3f, 0.0f, 1.0f);
        hsv.S = std::clamp(hsv.S < 0.3f ? hsv.S + 0.3f : hsv.S - 0.3f, 0.0f, 1.0f);
        fill = hsv.GetColor();
        track = Color(1, 1, 1, 200.0f / 255.0f);
    }
    if (Progress) Progress->Tint = fill;
    if (ProgressTrack) ProgressTrack->Tint = track;
    if (Swatch) Swatch->Tint = ToColor(c);
}

// The check mark and the number exclude each other. The symbol comes back only if it has a sprite,
// which ShowSymbol sets or clears, so a bar without symbols does not get an empty image switched
// on.
void UIColorBarItem::SetCompleteItem(bool isComplete) {
    Completed = isComplete;
    if (CompleteItem) CompleteItem->SetActive(isComplete);
    if (NumberText) NumberText->Object().SetActive(!isComplete);
    if (Symbol) Symbol->Object().SetActive(!isComplete && Symbol->Sprite);
}

void UIColorBarItem::ShowSymbol(bool shown) {
    if (!NumberText || !Symbol) return;
    // The layout is worked out from the item's size, so SetSize has to run before this. At 62 the
    // number shrinks from 27.9 to about 23.6 and its box gives up about 22.3 on the right to the
    // symbol.
    const float size = Object().Rect()->SizeDelta().x;
    if (shown) {
        Symbol->Sprite = GameArt::Glyphs().Symbol(GlyphIndex(SymbolOf(Number)));
        NumberText->Object().Rect()->Stretch({size * 0.08f, 0}, {size * 0.36f, 0});
        NumberText->FontSize = size * 0.38f;
    } else {
        Symbol->Sprite = nullptr;
        NumberText->Object().Rect()->Stretch();
        NumberText->FontSize = size * 0.45f;
    }
    Symbol->Object().SetActive(shown && !Completed);
}

void UIColorBarItem::SetProgress(float progress) {
    // The bar shows 1 - progress: a progress of 0.25 fills three quarters of the track. At 0.01 or
    // less the whole progress view is hidden. The width is set through the right anchor, so the
    // fill stays in proportion when the swatch is resized.
    const float f = 1 - progress;
    ProgressFill = f;
    if (f > 0.01f) {
        SetActiveProgress(true);
        if (Progress) {
            RectTransform* r = Progress->Object().Rect();
            r->SetAnchorMax({f, 1});
            r->SetSizeDelta({0, r->SizeDelta().y});
        }
    } else {
        SetActiveProgress(false);
    }
}

void UIColorBarItem::SetActiveProgress(bool active) {
    if (ProgressView) ProgressView->SetActive(active);
}

void UIColorBarItem::ResetState() {
    // The animation ends first, so the values written below are the last ones. Its callbacks are
    // skipped because they would mark the colour completed and show the check mark. Tints left by
    // the fade are written afresh by UpdateColor when Initialize prepares the item.
    CompleteTween.Complete(Callbacks::Skip);
    Selected = false;
    frameTween_.Kill();
    if (Frame) Frame->Tint.a = 0;
    if (Shadow) Shadow->Tint.a = 0;
    SetCompleteItem(false);
    SetActiveProgress(false);
    if (Content) Content->Rect()->SetLocalScale({IdleSize.x, IdleSize.y});
}

void UIColorBarItem::SetSize(float size) { Object().Rect()->SetSizeDelta({size, size}); }

void UIColorBarItem::OnDisable() {
    // An item switched off in the middle of its animation jumps to the end with its callbacks run,
    // so it comes back completed and not half faded.
    if (CompleteTween.Active()) CompleteTween.Complete(Callbacks::Run);
}

// Plays for one second: a wait of 0.1, the progress bar swelling and shrinking in 0.2 each,
// another 0.1, a joint fade of 0.2, then the check mark fading in for 0.2. A missing part is
// passed as null and its step does nothing but keep its time. The sequence is returned so that the
// caller can append to it, as SendUseColor does.
Sequence UIColorBarItem::AnimateItemCauseComplete() {
    World& world = GetWorld();
    GameObject& o = Object();
    RectTransform* progressRect = ProgressView ? ProgressView->Rect() : nullptr;
    auto scaleTo = [&world, &o](RectTransform* r, float to, double t, Ease ease) {
        return world.Tweens().To<Vec2>([r] { return r ? r->LocalScale() : Vec2(1); },
                                       [r](const Vec2& v) {
                                           if (r) r->SetLocalScale(v);
                                       },
                                       Vec2(to), TweenOptions(t).Ease(ease).Owner(o.Token()));
    };
    auto alphaOf = [&world, &o](ui::Graphic* g, float to, double t) {
        return world.Tweens().To<float>([g] { return g ? g->Tint.a : 0.0f; },
                                        [g](const float& a) {
                                            if (g) g->Tint.a = a;
                                        },
                                        to, TweenOptions(t).Ease(Ease::OutCubic).Owner(o.Token()));
    };
    CompleteTween = world.Tweens().CreateSequence(TweenOptions().Owner(o.Token()));
    CompleteTween.AppendInterval(0.1)
        .Append(scaleTo(progressRect, 1.2f, 0.2, Ease::InOutSine))
        .Append(scaleTo(progressRect, 1.0f, 0.2, Ease::InOutSine))
        .AppendInterval(0.1)
        .Append(alphaOf(Progress, 0, 0.2))
        .Join(alphaOf(ProgressTrack, 0, 0.2))
        .Join(alphaOf(NumberText, 0, 0.2))
        .Join(scaleTo(Content ? Content->Rect() : nullptr, IdleSize.x, 0.2, Ease::OutCubic))
        .Join(alphaOf(Frame, 0, 0.2))
        .Join(alphaOf(Shadow, 0, 0.2))
        .AppendCallback([this] {
            // The faded parts are hidden before their alphas go back up, so nothing flashes and
            // the item is ready for its next use.
            SetActiveProgress(false);
            if (NumberText) {
                NumberText->Object().SetActive(false);
                NumberText->Tint.a = 1;
            }
            if (Progress) Progress->Tint.a = 1;
            // The fade normally leaves the track at 0, which is replaced with 0.8, the alpha
            // MakeItem gives it; an alpha above 0 is kept.
            if (ProgressTrack) ProgressTrack->Tint.a = ProgressTrack->Tint.a > 0 ? ProgressTrack->Tint.a : 0.8f;
            Completed = true;
            if (CompleteItem) {
                CompleteItem->SetActive(true);
                // Switched on fully transparent, since the step appended next fades it in.
                if (auto* img = CompleteItem->GetComponent<ui::Image>()) img->Tint.a = 0;
            }
        });
    ui::Image* check = CompleteItem ? CompleteItem->GetComponent<ui::Image>() : nullptr;
    // Letting go of the handle marks the item as no longer animating, so SelectItem(false) works
    // again. The caller has its own handle, and whatever it appends runs after this.
    CompleteTween.Append(alphaOf(check, 1, 0.2)).AppendCallback([this] { CompleteTween = Sequence(); });
    return CompleteTween;
}

// ---- page -------------------------------------------------------------------------------------

void UIColorBarItemsPage::Setup(float viewportWidth, float cellSpace) {
    Object().SetActive(true);
    RectTransform* r = Object().Rect();
    r->SetSizeDelta({viewportWidth, r->SizeDelta().y});
    // Items is only a list of pointers to pooled swatches; clearing it destroys none of them.
    Items.clear();
    CellSpace = cellSpace;
}

void UIColorBarItemsPage::AddItem(UIColorBarItem& item) {
    Items.push_back(&item);
    item.Object().SetParent(&Object());
}

void UIColorBarItemsPage::Sort() {
    if (Items.empty()) return;
    // The first item's width stands for all of them, so the items of a page must share one size.
    // The count given to SlotX is the number really on the page, not the page's capacity.
    const float w = Items.front()->Object().Rect()->Size().x;
    const int m = int(Items.size());
    for (int i = 0; i < m; ++i) Items[std::size_t(i)]->Object().Rect()->SetAnchoredPosition({SlotX(w, CellSpace, m, i), 0});
}

Sequence UIColorBarItemsPage::SortSequence(double time) {
    Sequence s = GetWorld().Tweens().CreateSequence(TweenOptions().Owner(Object().Token()));
    if (Items.empty()) return s;
    const float w = Items.front()->Object().Rect()->Size().x;
    const int m = int(Items.size());
    for (int i = 0; i < m; ++i) {
        GameObject& o = Items[std::size_t(i)]->Object();
        // Each tween is inserted at time 0, so the swatches slide together and the sequence lasts
        // as long as one slide. An empty page gives back an empty sequence.
        s.Insert(0, TweenAnchoredPosition(o, {SlotX(w, CellSpace, m, i), 0}, TweenOptions(time).Ease(Ease::Linear)));
    }
    return s;
}

// ---- dots -------------------------------------------------------------------------------------

void UIDots::SetShown(bool shown) {
    shown_ = shown;
    Object().SetActive(shown);
}

// Dots are shown from two pages up. They are added when missing and never removed here: those
// beyond n are switched off and kept for a zone with more pages.
void UIDots::SetupDots(int n) {
    SetShown(n >= 2);
    active_ = n;
    while (int(dots_.size()) < n) {
        GameObject& d = Object().GetWorld().CreateUiObject("dot", &Object());
        d.Rect()->SetSizeDelta({12, 12});
        auto& img = d.AddComponent<ui::Image>();
        img.Tint = InactiveColor;
        img.RaycastTarget = false;
        dots_.push_back(&img);
    }
    for (int i = 0; i < int(dots_.size()); ++i) {
        dots_[std::size_t(i)]->Object().SetActive(i < n);
        // Spaces the row 22 apart and centres it: three dots stand at -22, 0 and 22, two at -11
        // and 11.
        dots_[std::size_t(i)]->Object().Rect()->SetAnchoredPosition({(float(i) - float(n - 1) / 2) * 22, 0});
    }
}

void UIDots::SetCurrentDot(int index) {
    // The old dot is dimmed before the new one is lit, so choosing the same index again leaves it
    // lit. An index outside the row is remembered but lights nothing.
    if (current_ >= 0 && current_ < int(dots_.size())) dots_[std::size_t(current_)]->Tint = InactiveColor;
    current_ = index;
    if (index >= 0 && index < int(dots_.size())) dots_[std::size_t(index)]->Tint = ActiveColor;
}

void UIDots::Next() { SetCurrentDot(active_ > 0 ? (current_ + 1) % active_ : current_ + 1); }
// The count is added before the remainder is taken because a negative left side would give a
// negative result in C++: with three dots, going back from 0 gives (0 - 1 + 3) % 3 = 2.
void UIDots::Prev() { SetCurrentDot(active_ > 0 ? (current_ - 1 + active_) % active_ : current_ - 1); }

// ---- scroller ---------------------------------------------------------------------------------

void UIColorBarScroller::Place() {
    if (ContentObject) ContentObject->Rect()->SetAnchoredPosition({value, 0});
}

// The offset runs from left, which is negative, up to 0. A viewport of 300 with three pages, 900
// in full, gives left = -600, the offset of the last page. The full size must not be below the
// viewport, or the clamp in OnDrag would get its limits the wrong way round.
void UIColorBarScroller::Setup(float viewportSize, float fullsize, int pageCount) {
    value = 0;
    right = 0;
    left = viewportSize - fullsize;
    pageSize = viewportSize;
    currentPage = 0;
    pages = pageCount;
    // A flick has to beat a fiftieth of the screen's width per frame: 21.6 on a screen 1080 wide.
    velocityMin = GetWorld().ScreenSize().x / 50;
    Place();
    if (Dots) {
        Dots->SetupDots(pageCount);
        Dots->SetCurrentDot(0);
    }
}

void UIColorBarScroller::OnBeginDrag(PointerEventData&) { recent_.clear(); }

void UIColorBarScroller::OnDrag(PointerEventData& e) {
    if (!Enabled()) return;
    const double now = GetWorld().Time();
    // The finger's raw motion is kept for the flick, while the content moves by the motion divided
    // by 2.3: 23 under the finger shifts the pages by 10. Samples older than FlickWindow are
    // dropped, which keeps the list short during a long drag.
    recent_.push_back({now, e.Delta.x});
    std::erase_if(recent_, [now](const Motion& m) { return m.At < now - FlickWindow; });
    value = std::clamp(value + e.Delta.x / 2.3f, left, right);
    Place();
}

float UIColorBarScroller::FlickSpeed(double now) const {
    // The finger's mean motion a frame over the end of the drag: a frame or two at rest before it
    // lifts (or a repeated position) leaves a swipe a swipe, a finger held still ends none.
    double first = now;
    float moved = 0;
    for (const Motion& m : recent_)
        if (m.At >= now - FlickWindow) {
            first = std::min(first, m.At);
            moved += m.Dx;
        }
    // Frames are counted as sixtieths of a second, whatever the real frame rate. A motion of 60
    // whose oldest sample is 0.05 s old spans 0.05 * 60 + 1 = 4 frames, a speed of 15. With no
    // samples the count is 1 and the speed 0.
    const double frames = std::clamp((now - first) * 60 + 1, 1.0, FlickWindow * 60 + 1);
    return float(moved / frames);
}

void UIColorBarScroller::OnEndDrag(PointerEventData&) {
    if (!Enabled()) return;
    // The speed has to be read before the samples are cleared.
    const float flick = FlickSpeed(GetWorld().Time());
    recent_.clear();
    int k = RoundHalfEven(-value / pageSize);
    // A flick turns the page only if rounding has not already done so. With pages 300 wide,
    // letting go at -90 on page 0 rounds to 0 and a leftward flick makes it 1; letting go at -180
    // rounds to 1 by itself and the flick adds nothing. The clamp below stops a flick at the first
    // and last page.
    if (flick > velocityMin && k == currentPage) k -= 1;
    else if (flick < -velocityMin && k == currentPage) k += 1;
    k = std::clamp(k, 0, std::max(0, pages - 1));
    Snap(-pageSize * float(k));
    if (Dots) Dots->SetCurrentDot(k);
    currentPage = k;
}

void UIColorBarScroller::Snap(float target) {
    // The running slide is dropped first, since two tweens would both write value. The new one
    // starts from wherever the content is now.
    snapTween_.Kill();
    snapTween_ = GetWorld().Tweens().To<float>([this] { return value; },
                                               [this](const float& v) {
                                                   value = v;
                                                   Place();
                                               },
                                               target, TweenOptions(0.5).Owner(Object().Token()));
}

// Only slides the content. currentPage and the dots keep their values here; MoveToCurrentNumber
// sets both itself.
void UIColorBarScroller::SelectPage(int page) { Snap(-pageSize * float(page)); }

// The dots are a child of the bar and not of the scroller's viewport, so they have to be shown and
// hidden along with the scroller by hand.
void UIColorBarScroller::OnEnable() {
    if (Dots) Dots->SetShown(Dots->DotsCount() >= 2);
}
void UIColorBarScroller::OnDisable() {
    if (Dots) Dots->SetShown(false);
}

// ---- bar --------------------------------------------------------------------------------------

void UIColorBar::Awake() {
    GameObject& self = Object();
    Group = &self.AddComponent<ui::CanvasGroup>();
    // The bar starts transparent and appears only when Show fades it in.
    Group->Alpha = 0;
    GameObject& back = UiChild(self, "background");
    back.Rect()->Stretch();
    Background = &AddImage(back, art.Background, Color(1, 1, 1, 0.96f));
    GameObject& viewport = UiChild(self, "viewport");
    // The inset of 20 leaves room at the bottom for the row of dots, which sits 14 above the bar's
    // lower edge.
    viewport.Rect()->Stretch({LeftOffset, 20}, {RigthOffset, 0});
    Viewport = &viewport;
    // A clear image over the whole viewport gives a drag something to land on in the gaps between
    // swatches.
    auto& hit = viewport.AddComponent<ui::Image>();
    hit.Tint = colors::Clear;
    Scroller = &viewport.AddComponent<UIColorBarScroller>();
    GameObject& root = UiChild(viewport, "root");
    // Anchored and pivoted on the left, so x = 0 shows the first page and a negative x brings in
    // the later ones, as the scroller's value expects.
    root.Rect()->SetAnchors({0, 0}, {0, 1});
    root.Rect()->SetPivot({0, 0.5f});
    root.Rect()->SetSizeDelta({100, 0});
    Root = &root;
    Scroller->ContentObject = &root;
    GameObject& dots = UiChild(self, "dots");
    dots.Rect()->SetAnchors({0.5f, 0}, {0.5f, 0});
    dots.Rect()->SetAnchoredPosition({0, 14});
    Dots = &dots.AddComponent<UIDots>();
    Dots->InactiveColor = Color(0.55f, 0.5f, 0.7f, 0.35f);
    Dots->ActiveColor = Color(0.45f, 0.33f, 0.85f, 1);
    Scroller->Dots = Dots;
    Dots->SetShown(false);
}

void UIColorBar::SetSelectionColor(Color color) {
    SelectionColor = color;
    // Only the hue is replaced. The alpha belongs to SelectItem, which uses it to show whether the
    // swatch is selected and may be fading it at this moment.
    for (auto& [number, item] : items_)
        if (item->Frame) item->Frame->Tint = Color(Vec3(color), item->Frame->Tint.a);
}

float UIColorBar::ViewportWidth() const { return Viewport ? Viewport->Rect()->Size().x : 0; }
float UIColorBar::Alpha() const { return Group ? Group->Alpha : 0; }

// When this holds, finished colours are kept at the end of the bar and a selection does not scroll
// to its page. Without a remote config it is false.
bool UIColorBar::EndAnimation() const {
    return remote && remote->GetValueInt(RemoteConfigs::color_end_animation) == 1;
}

// Builds one swatch, enters it in items_ and leaves it reset and switched off; Initialize switches
// on those a zone needs. The number is the key, so GetInstance must have found none before calling
// this.
UIColorBarItem& UIColorBar::MakeItem(std::int32_t number) {
    World& world = GetWorld();
    GameObject& o = world.CreateUiObject("color_" + std::to_string(number), Root);
    o.Rect()->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    o.Rect()->SetSizeDelta({ItemSize, ItemSize});
    auto& item = o.AddComponent<UIColorBarItem>();
    item.Number = number;
    auto& button = o.AddComponent<ui::Button>();
    // This clear image takes the taps for the whole cell, as the pictures above it let touches
    // through.
    auto& hit = o.AddComponent<ui::Image>();
    hit.Tint = colors::Clear;
    button.TargetGraphic = nullptr;
    button.OnClick.Add([this, &item] { UISelect(item); });

    GameObject& content = UiChild(o, "content");
    content.Rect()->Stretch();
    item.Content = &content;
    GameObject& shadow = UiChild(content, "shadow");
    shadow.Rect()->Stretch({-6, -10}, {-6, -2});
    item.Shadow = &AddImage(shadow, art.Shadow, Color(0, 0, 0, 0));
    GameObject& frame = UiChild(content, "frame");
    // Negative insets push the frame out beyond the swatch by 7 on each side, so a swatch of 62
    // has a frame of 76.
    frame.Rect()->Stretch({-7, -7}, {-7, -7});
    item.Frame = &AddImage(frame, art.Frame, Color(Vec3(SelectionColor), 0));
    GameObject& swatch = UiChild(content, "swatch");
    swatch.Rect()->Stretch();
    item.Swatch = &AddImage(swatch, art.Swatch, colors::White);
    swatch.AddComponent<SkinChangeableSpriteElement>().Bind(ChangeableElementType::ColorCell, item.Swatch);
    // A soft gloss along the swatch's upper rim where the skin has one, clear of the number.
    GameObject& gloss = UiChild(swatch, "mask");
    gloss.Rect()->SetAnchors({0.27f, 0.77f}, {0.73f, 0.91f});
    gloss.Rect()->SetSizeDelta({0, 0});
    AddImage(gloss, art.Swatch, Color(1, 1, 1, 0.3f));
    swatch.AddComponent<SkinChangeableEnabledElement>().Bind(ChangeableElementType::ColorCellMask, &gloss);
    GameObject& text = UiChild(content, "number");
    text.Rect()->Stretch();
    item.NumberText = &text.AddComponent<ui::Text>();
    item.NumberText->FontSize = ItemSize * 0.45f;
    item.NumberText->Horizontal = ui::HAlign::Center;
    item.NumberText->Vertical = ui::VAlign::Middle;
    item.NumberText->Wrap = false;
    item.NumberText->RaycastTarget = false;
    item.NumberText->Content = std::to_string(number);
    GameObject& symbol = UiChild(content, "symbol");
    symbol.Rect()->SetAnchors({1, 0.5f}, {1, 0.5f});
    symbol.Rect()->SetPivot({1, 0.5f});
    symbol.Rect()->SetAnchoredPosition({-ItemSize * 0.12f, 0});
    symbol.Rect()->SetSizeDelta({ItemSize * 0.34f, ItemSize * 0.34f});
    item.Symbol = &AddImage(symbol, nullptr, colors::White);
    symbol.SetActive(false);
    GameObject& check = UiChild(content, "check");
    check.Rect()->Stretch({12, 12}, {12, 12});
    AddImage(check, art.Check, colors::White);
    item.CompleteItem = &check;
    GameObject& progress = UiChild(content, "progress");
    // Inside the round swatch, under the number (lower, it would cross the swatch's rim).
    progress.Rect()->SetAnchors({0.24f, 0.2f}, {0.76f, 0.2f});
    progress.Rect()->SetSizeDelta({0, 6});
    item.ProgressView = &progress;
    item.ProgressTrack = &AddImage(progress, art.Bar, Color(1, 1, 1, 0.8f));
    GameObject& fill = UiChild(progress, "fill");
    // Pinned to the left end with no width; SetProgress moves the right anchor to make it grow.
    fill.Rect()->SetAnchors({0, 0}, {0, 1});
    fill.Rect()->SetPivot({0, 0.5f});
    fill.Rect()->SetSizeDelta({0, 0});
    item.Progress = &AddImage(fill, art.Bar, colors::White);
    items_[number] = &item;
    // Comes after every part has been assigned, because the reset skips parts that are still null
    // and would leave the check mark and progress bar showing.
    item.ResetState();
    o.SetActive(false);
    return item;
}

// Called from both Initialize and ResetView, and the flag makes the later calls do nothing. The
// objects are created under Root, so Awake must have run.
void UIColorBar::CreatePool() {
    if (isPoolCreate_) return;
    isPoolCreate_ = true;
    for (int n = 1; n <= DefaultCount; ++n) MakeItem(n);
    for (int i = 0; i < DefaultPagesCount; ++i) GetPage(i);
}

UIColorBarItem& UIColorBar::GetInstance(std::int32_t number) {
    auto it = items_.find(number);
    if (it != items_.end()) return *it->second;
    return MakeItem(number);
}

UIColorBarItemsPage& UIColorBar::GetPage(int index) {
    // Creates all pages up to and including the index. They are not put in place here: Initialize
    // and Paginate set their positions.
    while (int(pages_.size()) <= index) {
        GameObject& p = GetWorld().CreateUiObject("page_" + std::to_string(pages_.size()), Root);
        p.Rect()->SetAnchors({0, 0}, {0, 1});
        p.Rect()->SetPivot({0, 0.5f});
        p.Rect()->SetSizeDelta({ViewportWidth(), 0});
        auto& page = p.AddComponent<UIColorBarItemsPage>();
        p.SetActive(false);
        pages_.push_back(&page);
    }
    return *pages_[std::size_t(index)];
}

UIColorBarItem* UIColorBar::GetColorBarByNumber(std::int32_t number) {
    auto it = items_.find(number);
    return it == items_.end() ? nullptr : it->second;
}

void UIColorBar::ResetView() {
    CreatePool();
    hideSeq_.Kill(); // a fade still running from the last zone would bring the empty bar back
    if (Group) Group->Alpha = 0;
    for (auto& [n, item] : items_) {
        item->ResetState();
        // Swatches go back under Root before the pages are switched off; Distribute hands them to
        // pages again.
        item->Object().SetParent(Root);
        item->Object().SetActive(false);
    }
    for (UIColorBarItemsPage* page : pages_) {
        page->ResetState();
        page->Object().SetActive(false);
    }
}

// Deals the swatches out in the order of activeItems_: with six to a page, index 13 lands on page
// 2. A page is sized and switched on when it gets its first swatch. Positions within the page are
// left to the caller, through Sort or SortSequence.
void UIColorBar::Distribute(bool firstSibling) {
    const float vw = ViewportWidth();
    for (UIColorBarItemsPage* page : pages_) page->ResetState();
    for (std::size_t i = 0; i < activeItems_.size(); ++i) {
        const int k = int(i) / std::max(1, pageSize_);
        UIColorBarItemsPage& page = GetPage(k);
        if (page.Items.empty()) {
            page.Setup(vw, CellSpace);
            if (firstSibling) page.Object().SetAsFirstSibling();
        }
        page.AddItem(*activeItems_[i]);
    }
}

void UIColorBar::Initialize(const PageInfo& pageInfo) {
    CreatePool();
    ResetView();
    activeItems_.clear();
    step_ = ItemSize + 3;
    const float vw = ViewportWidth();
    // The offsets cancel out, so this is the same sum as in Paginate: a viewport of 400 and a step
    // of 65 give six to a page. The extra 0.2 keeps a swatch that fits exactly from being lost to
    // rounding. At least one always goes on a page, which also protects the divisions by
    // pageSize_.
    pageSize_ = std::max(1, int(std::floor((vw + LeftOffset + RigthOffset + 0.2f - LeftOffset - RigthOffset) / step_)));
    const int n = int(pageInfo.ItemsInfo.size());
    // Rounds up: 13 colours at six to a page make (13 + 5) / 6 = 3 pages. A zone without colours
    // still has one.
    pageCount_ = std::max(1, (n + pageSize_ - 1) / pageSize_);
    paginatedWidth_ = vw;
    const bool endAnimation = EndAnimation();
    std::size_t unfinished = 0;
    for (const ItemInfo& info : pageInfo.ItemsInfo) {
        UIColorBarItem& item = GetInstance(info.Number);
        item.SwatchColor = ColorOf ? ColorOf(info.Number) : ColorF{1, 1, 1, 1};
        if (item.NumberText) item.NumberText->Content = std::to_string(info.Number);
        item.Object().SetActive(true);
        item.SelectItem(false);
        item.UpdateColor();
        // The size comes first because ShowSymbol measures the item, and the symbol comes before
        // SetCompleteItem, which hides it again on a finished colour.
        item.SetSize(ItemSize);
        item.ShowSymbol(SymbolsShown && SymbolsShown());
        if (info.IsComplete()) item.SetCompleteItem(true);
        // Unfinished colours go in ahead of the finished ones, and both groups keep their order.
        // With 1 and 3 finished, the colours 1, 2, 3, 4 come out as 2, 4, 1, 3.
        if (endAnimation && !info.IsComplete()) activeItems_.insert(activeItems_.begin() + std::ptrdiff_t(unfinished++), &item);
        else activeItems_.push_back(&item);
    }
    Distribute(false);
    for (std::size_t k = 0; k < pages_.size(); ++k) {
        pages_[k]->Object().Rect()->SetAnchoredPosition({float(k) * vw, 0});
        pages_[k]->Sort();
    }
    Root->Rect()->SetSizeDelta({vw * float(pageCount_), 0});
    Root->Rect()->SetAnchoredPosition({0, 0});
    Show();
    Scroller->SetEnabled(pageCount_ > 1);
    // Setup also returns to the first page and makes the dots; a single page has nothing to
    // scroll, so the dots are hidden directly.
    if (pageCount_ > 1) Scroller->Setup(vw, vw * float(pageCount_), pageCount_);
    else Dots->SetShown(false);
}

void UIColorBar::LateUpdate(float) {
    const float vw = ViewportWidth();
    // Catches a viewport that gets its width, or a new one, after Initialize. Differences under
    // half a unit are ignored, so small layout jitter does not deal the pages again.
    if (activeItems_.empty() || vw <= 0 || std::abs(vw - paginatedWidth_) < 0.5f) return;
    Paginate();
}

// Unlike Initialize, this leaves the swatches' colours, selection and completion alone and only
// deals them out for the new width.
void UIColorBar::Paginate() {
    const float vw = ViewportWidth();
    paginatedWidth_ = vw;
    pageSize_ = std::max(1, int(std::floor((vw + 0.2f) / step_)));
    pageCount_ = std::max(1, (int(activeItems_.size()) + pageSize_ - 1) / pageSize_);
    Distribute(false);
    for (std::size_t k = 0; k < pages_.size(); ++k) {
        pages_[k]->Object().Rect()->SetAnchoredPosition({float(k) * vw, 0});
        pages_[k]->Object().Rect()->SetSizeDelta({vw, pages_[k]->Object().Rect()->SizeDelta().y});
        pages_[k]->Sort();
        // A wider viewport may need fewer pages, and those left empty are switched off.
        pages_[k]->Object().SetActive(!pages_[k]->Items.empty());
    }
    Root->Rect()->SetSizeDelta({vw * float(pageCount_), 0});
    Root->Rect()->SetAnchoredPosition({0, 0});
    Scroller->SetEnabled(pageCount_ > 1);
    if (pageCount_ > 1) {
        Scroller->Setup(vw, vw * float(pageCount_), pageCount_);
        // Has to follow Setup, which put the scroller back on page 0; the comparison with
        // currentPage then finds whether the selected colour is on another page.
        MoveToCurrentNumber();
    } else {
        Dots->SetShown(false);
    }
}

void UIColorBar::SetSelect(const ItemInfo& info) {
    // The old swatch is cleared before the new one is set, so selecting the same number again ends
    // with it selected.
    if (UIColorBarItem* old = GetColorBarByNumber(SelectIndex)) {
        old->SelectItem(false);
        old->SetActiveProgress(false);
    }
    SelectIndex = info.Number;
    UIColorBarItem& item = GetInstance(info.Number);
    item.SelectItem(true);
    item.SetActiveProgress(true);
    // Runs after the bar is switched on, because it may hide it again when almost nothing is left
    // to show.
    item.SetProgress(info.GetProgress());
    if (!EndAnimation()) MoveToCurrentNumber();
}

void UIColorBar::SendUseColor(const ItemInfo& info) {
    UIColorBarItem& item = GetInstance(info.Number);
    item.SetProgress(info.GetProgress());
    if (!info.IsComplete()) return;
    if (!EndAnimation()) {
        item.AnimateItemCauseComplete();
        return;
    }
    item.Object().SetAsFirstSibling();
    std::erase(activeItems_, &item);
    // The order changes at once, but the swatch stays in its slot until its animation is over;
    // only then does Reposition deal the pages again and slide everything into place.
    activeItems_.push_back(&item);
    Sequence done = item.AnimateItemCauseComplete();
    done.AppendCallback([this] {
        Reposition(0.3);
        if (UIColorBarItem* selected = GetColorBarByNumber(SelectIndex)) selected->Object().SetAsLastSibling();
    });
}

Sequence UIColorBar::Reposition(double time) {
    Sequence s = GetWorld().Tweens().CreateSequence(TweenOptions().Owner(Object().Token()));
    // The work sits in a callback, so pages and selection are read when the sequence runs and not
    // when it is made. If the selected number is not in the bar, the first page is shown.
    s.AppendCallback([this, time] {
        Distribute(true);
        int selectedPage = 0;
        for (std::size_t i = 0; i < activeItems_.size(); ++i)
            if (activeItems_[i]->Number == SelectIndex) selectedPage = int(i) / std::max(1, pageSize_);
        if (Scroller->Enabled()) Scroller->SelectPage(selectedPage);
        for (UIColorBarItemsPage* page : pages_) page->SortSequence(time);
    });
    return s;
}

void UIColorBar::MoveToCurrentNumber() {
    UIColorBarItem* item = GetColorBarByNumber(SelectIndex);
    if (!item || !Root) return;
    // Pages snap as a whole; keep the page that holds the selection in view.
    if (Scroller->Enabled()) {
        for (std::size_t i = 0; i < activeItems_.size(); ++i)
            if (activeItems_[i] == item) {
                const int page = int(i) / std::max(1, pageSize_);
                // Nothing moves if the page is already in view. With six to a page, a selection at
                // index 7 belongs to page 1.
                if (page != Scroller->currentPage) {
                    Scroller->SelectPage(page);
                    Scroller->currentPage = page;
                    if (Dots) Dots->SetCurrentDot(page);
                }
            }
    }
}

void UIColorBar::UISelect(UIColorBarItem& item) {
    // A tap only announces the choice; the highlight changes when SetSelect is called.
    OnSelectColor.Raise(item.Number, item.SwatchColor);
}

void UIColorBar::Show() {
    // A fade still running is finished first: calling this halfway through Hide takes the alpha to
    // 0 and then fades in from there over one second.
    hideSeq_.Complete(Callbacks::Run);
    if (Group) hideSeq_ = TweenAlpha(*Group, 1, TweenOptions(1));
}

void UIColorBar::Hide() {
    hideSeq_.Complete(Callbacks::Run);
    if (Group) hideSeq_ = TweenAlpha(*Group, 0, TweenOptions(1));
}

void UIColorBar::ApplyPosition(bool bottom) {
    LeftOffset = RigthOffset = bottom ? 16.0f : 10.0f;
    ItemSize = bottom ? 62.0f : 48.0f;
    if (Viewport) Viewport->Rect()->Stretch({LeftOffset, 20}, {RigthOffset, 0});
    // The background runs on past the bar's outer edge (under the bottom of the screen, or over
    // its top), never over the board.
    if (Background) Background->Object().Rect()->Stretch(bottom ? Vec2(0, -30) : Vec2(0, 0), bottom ? Vec2(0, 0) : Vec2(0, -30));
    // Swatches already in the pool are resized here; those made later take the new ItemSize in
    // MakeItem.
    for (auto& [n, item] : items_) item->SetSize(ItemSize);
}

} // namespace pg
