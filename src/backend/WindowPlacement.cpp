/*
 * Computes a centred first window, and stores, reloads and checks a remembered one. ReadWindowFile
 * checks only that four integers are present; RememberedWindow then judges them against the
 * displays' usable areas.
 */
#include "backend/WindowPlacement.h"

#include "base/Log.h"
#include "platform/Files.h"
#include "platform/json/Json.h"

#include <algorithm>
#include <cmath>

namespace pg::backend {

WindowRect FirstWindow(const WindowRect& usable, int designWidth, int designHeight) {
    // Starting at 1 and only taking minima prevents enlarging; an area side of zero sets no limit.
    // A 1080 × 1920 design in a 1920 × 1000 area scales by 0.46875 to 506 × 900, placed at offset
    // 707, 50.
    double scale = 1.0;
    if (usable.H > 0) scale = std::min(scale, 0.9 * usable.H / designHeight);
    if (usable.W > 0) scale = std::min(scale, double(usable.W) / designWidth);
    WindowRect r;
    r.W = std::max(1, int(std::floor(designWidth * scale)));
    r.H = std::max(1, int(std::floor(designHeight * scale)));
    r.X = usable.X + (usable.W - r.W) / 2;
    r.Y = usable.Y + (usable.H - r.H) / 2;
    return r;
}

std::optional<WindowRect> RememberedWindow(const std::optional<WindowRect>& saved, const std::vector<WindowRect>& usable) {
    if (!saved || saved->W < 64 || saved->H < 64) return std::nullopt;
    // More than 32 pixels of width must overlap the area: with the area starting at x = 0, a
    // 400-wide window passes at x = -367 but not at -368. The bottom may hang below.
    for (const WindowRect& area : usable) {
        // The top edge (where the title bar is) must be reachable to move the window.
        const bool topInside = saved->Y >= area.Y && saved->Y < area.Y + area.H && saved->X + saved->W > area.X + 32 &&
                               saved->X < area.X + area.W - 32;
        if (topInside && saved->W <= area.W && saved->H <= area.H) return saved;
    }
    return std::nullopt;
}

std::optional<WindowRect> ReadWindowFile(const std::filesystem::path& file) {
    if (!files::Exists(file)) return std::nullopt;
    auto text = files::ReadText(file, 4096);
    if (!text) return std::nullopt;
    auto doc = json::Parse(*text);
    if (!doc || !doc->is_object()) return std::nullopt;
    WindowRect r;
    for (auto [name, field] : {std::pair{"x", &r.X}, std::pair{"y", &r.Y}, std::pair{"w", &r.W}, std::pair{"h", &r.H}}) {
        auto it = doc->find(name);
        // One missing or non-integer field, such as 1.5, discards the whole rectangle.
        if (it == doc->end() || !it->is_number_integer()) return std::nullopt;
        *field = it->get<int>();
    }
    return r;
}

void WriteWindowFile(const std::filesystem::path& file, const WindowRect& rect) {
    json::Value doc = json::Value::object();
    doc["x"] = rect.X;
    doc["y"] = rect.Y;
    doc["w"] = rect.W;
    doc["h"] = rect.H;
    // A failed write is only logged, so callers get no sign of it.
    if (auto written = files::WriteAtomic(file, doc.dump()); !written)
        Log::Warning("[backend] cannot keep the window's place: " + written.Message());
}

} // namespace pg::backend
