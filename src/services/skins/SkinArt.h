#pragma once
// The skins' sprites, drawn in code the first time a name is asked for and kept: backgrounds
// (a soft blue wash, wooden planks), icons (gear, back arrow, close, the four tab icons in their
// normal and highlighted forms), panels (tab bar, top panel, win card, buttons, switcher) and the
// shadow under menu pictures. Names are "skin/what" ("wood/background", "blue/tab_daily_on").
#include "engine/render/Texture.h"

#include <string>
#include <vector>

namespace pg::skinart {

// The sprite of that name, or none for a name this art does not know.
SpritePtr Sprite(const std::string& name);
// Every name Sprite knows.
std::vector<std::string> Names();

} // namespace pg::skinart
