#pragma once
// Building blocks of the game's screens: rounded panels and buttons (nine-sliced sprites made
// once in memory), labels and the skin's colours. Sizes are canvas units (the canvas is
// 1080 × 1920 units at its reference size).
#include "services/SkinType.h"
#include "engine/render/Texture.h"
#include "base/Math.h"
#include "engine/time/Task.h"
#include "engine/ui/Text.h"

#include <string>

namespace pg {
class GameObject;
namespace ui {
class Button;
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

// A white rounded rectangle (corner radius in pixels of the sprite) for tinting and nine-slicing.
SpritePtr RoundedSprite(int radius = 24);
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
