#pragma once
// A label whose text is a localisation key, shown translated once the localisation exists.
#include "services/ui/Widgets.h"

namespace pg::widgets {

ui::Text& AddLocalizedLabel(GameObject& parent, std::string name, std::string key, float size, Color tint,
                            ui::HAlign horizontal = ui::HAlign::Center, ui::VAlign vertical = ui::VAlign::Middle);
// AddTopLabel with a localisation key.
ui::Text& AddTopLocalizedLabel(GameObject& parent, std::string name, Vec2 size, float top, std::string key, float fontSize,
                               Color tint, ui::HAlign horizontal = ui::HAlign::Center,
                               ui::VAlign vertical = ui::VAlign::Middle);
// A button whose label is a localisation key.
ui::Button& AddLocalizedButton(GameObject& parent, std::string name, std::string key, Vec2 size, Color fill,
                               Color textColor, float fontSize = 44);

// A dialog: a full-screen shade (it takes the touches meant for what is behind) named rootName,
// and on it the card "content" with its translated title "title". Centred cards take their size;
// a bottom sheet spans the width with the given height. Returns the card.
enum class DialogShape { Centered, BottomSheet };
GameObject& AddDialog(GameObject& parent, std::string rootName, DialogShape shape, Vec2 size, std::string titleKey,
                      float titleTop, float titleSize);

} // namespace pg::widgets
