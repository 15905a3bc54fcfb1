#pragma once
// The state scripted play writes with `state FILE`: one JSON object with
//   "windows"  the window stack bottom to top by class name (the splash last while it shows)
//   "top"      the top window's class name, or null
//   "toasts"   the texts of the toasts on screen
//   "widgets"  every active, visible element that takes pointer input or shows text, in drawing
//              order: {"path", "kind", "text", "rect": [x, y, w, h], "interactable", "value"}
//   ...        then one member per registered state provider ("menu", "game", ...)
// Rectangles are in window pixels with the origin top left (the pixels `tap` uses).
#include "base/Math.h"
#include "platform/json/Json.h"

#include <functional>

namespace pg {
class World;
}

namespace pg::script {

// Screen pixels (bottom-left origin) to window pixels (top-left origin).
using ToWindowPixels = std::function<Vec2(Vec2 screen)>;

json::Value WidgetsState(World& world, const ToWindowPixels& toWindow);
json::Value BuildState(World& world, const ToWindowPixels& toWindow);
// A screen rectangle as [x, y, w, h] in window pixels, rounded to whole pixels.
json::Value WindowRect(const Rect& screen, const ToWindowPixels& toWindow);

} // namespace pg::script
