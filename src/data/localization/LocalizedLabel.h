#pragma once
// A label whose text is a localisation key, shown translated once the localisation exists.
#include "services/ui/Widgets.h"

namespace pg::widgets {

ui::Text& AddLocalizedLabel(GameObject& parent, std::string name, std::string key, float size, Color tint,
                            ui::HAlign horizontal = ui::HAlign::Center, ui::VAlign vertical = ui::VAlign::Middle);
// A button whose label is a localisation key.
ui::Button& AddLocalizedButton(GameObject& parent, std::string name, std::string key, Vec2 size, Color fill,
                               Color textColor, float fontSize = 44);

} // namespace pg::widgets
