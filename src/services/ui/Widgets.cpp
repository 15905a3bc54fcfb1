/*
 * Builds the common pieces of the interface from code: themed colours, rounded, ring and circle
 * sprites, panels, labels, buttons and scroll areas, plus two components that refit their
 * rectangle to the parent. The builders stack on each other: a button is a child object with a
 * panel and a label, and a panel takes its corners from a cached sprite. The current skin and the
 * sprite caches are process-wide statics without a lock, so calls must stay on one thread.
 */
#include "services/ui/Widgets.h"

#include "engine/World.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/time/Routines.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollArea.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace pg::widgets {
namespace {

// Takes 0xRRGGBB: 0x3d6fd8 gives 61, 111 and 216, each divided by 255.
Color Hex(std::uint32_t rgb, float alpha = 1) {
    return Color(float((rgb >> 16) & 0xff) / 255.0f, float((rgb >> 8) & 0xff) / 255.0f, float(rgb & 0xff) / 255.0f, alpha);
}

SkinType& Skin() {
    static SkinType skin = SkinType::blue;
    return skin;
}

// Coverage of a pixel by a rounded rectangle of size×size with corner radius r (4×4 samples).
std::vector<std::uint8_t> RoundedPixels(int size, float r) {
    // Pixels start white and opaque, and only alpha is rewritten, so a tint can colour the shape.
    // A sample counts when it lies within r of the nearest point of the rectangle inset by r, so
    // size must be at least 2r. With size 4 and r 1 the corner pixel has 13 of 16 samples inside,
    // and its alpha is 13 * 255 / 16 = 207.
    std::vector<std::uint8_t> rgba(std::size_t(size) * size * 4, 255);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int covered = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    float px = x + (sx + 0.5f) / 4, py = y + (sy + 0.5f) / 4;
                    float cx = std::clamp(px, r, size - r), cy = std::clamp(py, r, size - r);
                    float dx = px - cx, dy = py - cy;
                    if (dx * dx + dy * dy <= r * r) ++covered;
                }
            rgba[(std::size_t(y) * size + x) * 4 + 3] = std::uint8_t(covered * 255 / 16);
        }
    return rgba;
}

} // namespace

const Theme& ThemeFor(SkinType skin) {
    // The colours are positional and must follow the order of Theme's members, in both tables.
    static const Theme blue{
        Hex(0xeef3fb), Hex(0x3d6fd8), Hex(0xffffff), Hex(0xffffff), Hex(0x3d6fd8), Hex(0xffffff),
        Hex(0xe3eaf7), Hex(0x3d6fd8), Hex(0x24324d), Hex(0x7a879f), Hex(0x0b1430, 0.55f), Hex(0xc5cedd),
    };
    static const Theme wood{
        Hex(0xf6efe4), Hex(0x9a6a3f), Hex(0xfff8ee), Hex(0xfffaf3), Hex(0xb5773f), Hex(0xffffff),
        Hex(0xefe2cf), Hex(0x8a5a2e), Hex(0x4a3220), Hex(0x957a62), Hex(0x2a1a0c, 0.55f), Hex(0xd8c8b3),
    };
    return skin == SkinType::wood ? wood : blue;
}

const Theme& CurrentTheme() { return ThemeFor(Skin()); }

void ScreenCanvas(ui::Canvas& canvas, int sortingOrder) {
    canvas.Scaling = ui::ScaleMode::Expand;
    canvas.ReferenceResolution = {1080, 1440};
    canvas.SortingOrder = sortingOrder;
}
// Only stores the value: widgets already built keep the colours they were given, and a Theme
// reference taken earlier still shows the old skin.
void SetCurrentSkin(SkinType skin) { Skin() = skin; }

void PortraitFrame::LateUpdate(float) {
    GameObject* parent = Object().Parent();
    RectTransform* r = Object().Rect();
    // Written as !(x > 0) so that NaN is turned away along with zero and negative sizes.
    if (!parent || !parent->Rect() || !r || !(Design.x > 0) || !(Design.y > 0) || !(Scale > 0)) return;
    const Vec2 room = parent->Rect()->Size();
    if (!(room.x > 0) || !(room.y > 0)) return;
    // Compares the two aspect ratios without dividing. A room at least as tall in proportion as
    // Design is filled completely: the anchors make the rectangle 1 / Scale of the room, and the
    // local scale brings it back to full size from the bottom-left pivot.
    if (room.y * Design.x >= room.x * Design.y) {
        r->SetAnchors({0, 0}, {1 / Scale, 1 / Scale});
        r->SetPivot({0, 0});
        r->SetSizeDelta({0, 0});
        r->SetAnchoredPosition({0, 0});
        r->SetLocalScale({Scale, Scale});
    } else {
        // A wider room fits Design by height and centres it: 1080×1440 in a room of 1600×1200 gets
        // scale 0.833 and is 900 wide, with 350 free on each side.
        const float scale = room.y / Design.y;
        r->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        r->SetPivot({0.5f, 0.5f});
        r->SetSizeDelta(Design);
        r->SetAnchoredPosition({0, 0});
        r->SetLocalScale({scale, scale});
    }
}

void FitInParent::LateUpdate(float) {
    RectTransform* rect = Object().Rect();
    GameObject* parent = Object().Parent();
    if (!rect || !parent || !parent->Rect()) return;
    const Vec2 size = rect->Size(), room = parent->Rect()->Size();
    if (!(size.x > 0) || !(size.y > 0) || !(room.x > 0) || !(room.y > 0)) return;
    // The 1 means it shrinks but does not enlarge: 800×600 in a room of 400×600 gets 0.5.
    const float scale = std::min({1.0f, room.x / size.x, room.y / size.y});
    if (rect->LocalScale() != Vec2(scale, scale)) rect->SetLocalScale({scale, scale});
}

SpritePtr RoundedSprite(int radius) {
    static std::map<int, SpritePtr> cache;
    // Clamped before the cache lookup, so 200 and 128 share one entry. Callers share the sprite
    // too, and changing its Border would change it for all of them.
    radius = std::clamp(radius, 1, 128);
    if (auto it = cache.find(radius); it != cache.end()) return it->second;
    // Two pixels remain between the borders as the part that stretches: radius 32 gives 66 = 32 +
    // 2 + 32.
    int size = radius * 2 + 2;
    auto texture = Texture::Create(size, size, RoundedPixels(size, float(radius)), TextureFilter::Bilinear);
    auto sprite = Sprite::FromTexture(texture);
    sprite->Border = {float(radius), float(radius), float(radius), float(radius)};
    cache[radius] = sprite;
    return sprite;
}

SpritePtr RingSprite(int radius, int thickness) {
    static std::map<std::pair<int, int>, SpritePtr> cache;
    radius = std::clamp(radius, 2, 128);
    thickness = std::clamp(thickness, 1, radius);
    if (auto it = cache.find({radius, thickness}); it != cache.end()) return it->second;
    const int size = radius * 2 + 2;
    std::vector<std::uint8_t> outer = RoundedPixels(size, float(radius));
    // The inner edge: the same shape drawn `thickness` pixels in, cut out of the outer one.
    const int inner = size - 2 * thickness;
    // For radius 10 and thickness 3 the outer shape is 22 wide, the hole 16 with radius 7.
    // Subtracting coverage keeps both edges smooth. At thickness equal to radius a 2×2 hole still
    // remains.
    std::vector<std::uint8_t> hole = RoundedPixels(inner, float(radius - thickness));
    for (int y = 0; y < inner; ++y)
        for (int x = 0; x < inner; ++x) {
            std::uint8_t& a = outer[(std::size_t(y + thickness) * size + std::size_t(x + thickness)) * 4 + 3];
            a = std::uint8_t(std::max(0, int(a) - int(hole[(std::size_t(y) * inner + x) * 4 + 3])));
        }
    auto sprite = Sprite::FromTexture(Texture::Create(size, size, std::move(outer), TextureFilter::Bilinear));
    sprite->Border = {float(radius), float(radius), float(radius), float(radius)};
    cache[{radius, thickness}] = sprite;
    return sprite;
}

SpritePtr CircleSprite() {
    static SpritePtr sprite = [] {
        const int size = 96;
        return Sprite::FromTexture(Texture::Create(size, size, RoundedPixels(size, size / 2.0f), TextureFilter::Bilinear));
    }();
    return sprite;
}

GameObject& Child(GameObject& parent, std::string name) { return parent.GetWorld().CreateUiObject(std::move(name), &parent); }

ui::Image& AddPanel(GameObject& object, Color tint, float radius) {
    auto& image = object.AddComponent<ui::Image>();
    image.Tint = tint;
    if (radius > 0) {
        image.Sprite = RoundedSprite(32);
        image.Type = ui::ImageType::Sliced;
        // The border divided by this gives the wanted corner: for radius 48, 32 / (32 / 48) = 48,
        // so one sprite serves every radius.
        image.PixelsPerUnitMultiplier = 32.0f / radius;
    }
    return image;
}

ui::Text& AddLabel(GameObject& parent, std::string name, std::string content, float size, Color tint,
                   ui::HAlign horizontal, ui::VAlign vertical) {
    GameObject& o = Child(parent, std::move(name));
    o.Rect()->Stretch();
    auto& text = o.AddComponent<ui::Text>();
    text.Content = std::move(content);
    text.FontSize = size;
    text.Tint = tint;
    text.Horizontal = horizontal;
    text.Vertical = vertical;
    // Keeps the text from taking the pointer away from what lies under it, such as the button it
    // labels.
    text.RaycastTarget = false;
    return text;
}

ui::Button& AddButton(GameObject& parent, std::string name, std::string label, Vec2 size, Color fill, Color textColor,
                      float fontSize) {
    GameObject& o = Child(parent, std::move(name));
    o.Rect()->SetSizeDelta(size);
    // A button 80 high gets corners of 40 and so round ends; above 96 the radius stays at 48.
    auto& image = AddPanel(o, fill, std::min(size.y / 2, 48.0f));
    auto& button = o.AddComponent<ui::Button>();
    button.TargetGraphic = &image;
    button.NormalColor = fill;
    button.PressedColor = Color(fill.r * 0.85f, fill.g * 0.85f, fill.b * 0.85f, fill.a);
    AddLabel(o, "label", std::move(label), fontSize, textColor);
    return button;
}

Task<> Fade(ui::CanvasGroup* group, float from, float to, float seconds) {
    if (!group) co_return;
    group->Alpha = from;
    // With 0.1 s frames, a fade from 0 to 1 over 0.25 s shows 0, 0.4 and 0.8, then exactly 1. Zero
    // seconds skips the loop and its division. The group is used after each wait, so it must
    // outlive the task.
    for (float t = 0; t < seconds; t += group->GetWorld().DeltaTime()) {
        group->Alpha = from + (to - from) * (t / seconds);
        co_await NextFrame();
    }
    group->Alpha = to;
}

void PlaceTop(GameObject& object, Vec2 size, float top) {
    RectTransform* r = object.Rect();
    r->SetAnchors({0.5f, 1}, {0.5f, 1});
    r->SetPivot({0.5f, 1});
    r->SetSizeDelta(size);
    // The anchor is the parent's top edge and y grows upwards, so a positive top moves the object
    // down.
    r->SetAnchoredPosition({0, -top});
}

ui::ScrollArea& AddVerticalScroll(GameObject& parent, std::string name) {
    GameObject& root = Child(parent, std::move(name));
    root.Rect()->Stretch();
    root.AddComponent<ui::RectMask>();
    root.AddComponent<ui::Image>().Tint = colors::Clear; // takes the drags between the children
    GameObject& content = Child(root, "content");
    content.Rect()->SetAnchors({0, 1}, {1, 1});
    content.Rect()->SetPivot({0.5f, 1});
    // As wide as the viewport but with no height yet; children belong under this object, reached
    // through the returned Content.
    content.Rect()->SetSizeDelta({0, 0});
    auto& scroll = root.AddComponent<ui::ScrollArea>();
    scroll.Content = &content;
    scroll.Viewport = &root;
    scroll.Vertical = true;
    scroll.Horizontal = false;
    return scroll;
}

ui::Text& AddTopLabel(GameObject& parent, std::string name, Vec2 size, float top, std::string content, float fontSize,
                      Color tint, ui::HAlign horizontal, ui::VAlign vertical) {
    GameObject& block = Child(parent, std::move(name));
    PlaceTop(block, size, top);
    // The returned text fills the block, so to move or resize the label later, change its parent
    // object.
    return AddLabel(block, "text", std::move(content), fontSize, tint, horizontal, vertical);
}

} // namespace pg::widgets
