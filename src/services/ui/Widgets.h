#pragma once
// Building blocks of the game's screens: rounded panels and buttons (nine-sliced sprites made
// once in memory), labels and the skin's colours. Sizes are canvas units: the screen's canvas is
// at least 1080 units wide and 1440 tall (1080 × 1920 in a portrait phone's shape, 2560 × 1440 in a
// 16:9 landscape window), so a unit is as large in pixels in either orientation.
#include "services/SkinType.h"
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"
#include "base/Math.h"
#include "engine/time/Task.h"
#include "engine/ui/Text.h"

#include <string>

namespace pg {
class GameObject;
namespace ui {
class Button;
class Canvas;
class CanvasGroup;
class Image;
class ScrollArea;
} // namespace ui
} // namespace pg

namespace pg::widgets {

// The colours of a skin.
struct Theme {
    Color Background;     // screen background
    Color Header;         // title bar
    Color HeaderText;
    Color Panel;          // cards and dialogs
    Color Accent;         // main buttons, active tab
    Color AccentText;
    Color Secondary;      // secondary buttons
    Color SecondaryText;
    Color Text;           // body text
    Color MutedText;
    Color Shade;          // dimming behind dialogs
    Color SwitchOff;
};
const Theme& ThemeFor(SkinType skin);
// The skin in use (the settings and menu read it when they build).
const Theme& CurrentTheme();
void SetCurrentSkin(SkinType skin);

// Scales its object down (never up), keeping its shape, so that it fits inside its parent: a
// dialog or a sheet taller than a short landscape window stays whole on screen.
class FitInParent final : public Component {
protected:
    void LateUpdate(float dt) override;
};

// Keeps a screen drawn for a portrait frame of `Design` units (shown `Scale` times larger) in that
// shape: in a window of that shape or taller the frame covers its parent (the object is anchored to
// the parent's lower left corner and 1 / Scale of its size), in a wider one (a landscape window) it
// is the design's shape, as tall as the parent and centred, so its parts never run into each other.
class PortraitFrame final : public Component {
public:
    Vec2 Design{540, 960};
    float Scale = 2;

protected:
    void LateUpdate(float dt) override;
};

// Makes a canvas one of the screen's: the scaling and reference above, drawn in `sortingOrder`.
void ScreenCanvas(ui::Canvas& canvas, int sortingOrder);

// A white rounded rectangle (corner radius in pixels of the sprite) for tinting and nine-slicing.
SpritePtr RoundedSprite(int radius = 24);
// A white rounded outline `thickness` pixels wide, for nine-slicing (the keyboard focus ring).
SpritePtr RingSprite(int radius = 24, int thickness = 6);
// A white disc.
SpritePtr CircleSprite();

// An interface object under parent (Stretch() to fill it).
GameObject& Child(GameObject& parent, std::string name);
// A tinted rounded panel on the object; radius in canvas units.
ui::Image& AddPanel(GameObject& object, Color tint, float radius = 24);
// A label filling its own new child object.
ui::Text& AddLabel(GameObject& parent, std::string name, std::string content, float size, Color tint,
                   ui::HAlign horizontal = ui::HAlign::Center, ui::VAlign vertical = ui::VAlign::Middle);
// A rounded button of `size` with a centred label child named "label".
ui::Button& AddButton(GameObject& parent, std::string name, std::string label, Vec2 size, Color fill, Color textColor,
                      float fontSize = 44);
// Fades a group's opacity from `from` to `to` over `seconds` of the world's time, one step a frame.
Task<> Fade(ui::CanvasGroup* group, float from, float to, float seconds);

// Places an object anchored at the top centre of its parent, `top` units below the top edge.
void PlaceTop(GameObject& object, Vec2 size, float top);
// A list's scroll area: a new child `name` filling its parent, clipping what it holds and taking
// the drags between its children, that scrolls its child "content" (anchored at the top, as tall
// as its owner makes it) up and down.
ui::ScrollArea& AddVerticalScroll(GameObject& parent, std::string name);

// A new child `name` of `size` placed as PlaceTop does, holding the label "text".
ui::Text& AddTopLabel(GameObject& parent, std::string name, Vec2 size, float top, std::string content, float fontSize,
                      Color tint, ui::HAlign horizontal = ui::HAlign::Center, ui::VAlign vertical = ui::VAlign::Middle);

} // namespace pg::widgets
