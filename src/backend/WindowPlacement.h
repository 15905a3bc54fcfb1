#pragma once
// Where the game's window opens on a desktop: a portrait window that fits the display's usable
// area (the screen without panels and docks), or the size and place the player left it in.
#include <filesystem>
#include <optional>
#include <vector>

namespace pg::backend {

struct WindowRect {
    int X = 0, Y = 0, W = 0, H = 0;
    bool operator==(const WindowRect&) const = default;
};

// The design size (width × height, portrait) scaled down, keeping its shape, to at most 90 % of
// the usable height and the usable width; centred in the usable area. Never larger than the design.
WindowRect FirstWindow(const WindowRect& usable, int designWidth, int designHeight);

// The remembered window when its title bar area lies on one of the usable areas and it is not
// larger than that area; otherwise none (a display that went away, a smaller screen).
std::optional<WindowRect> RememberedWindow(const std::optional<WindowRect>& saved, const std::vector<WindowRect>& usable);

// The remembered window, kept as {"x":..,"y":..,"w":..,"h":..}; none when missing or unreadable.
std::optional<WindowRect> ReadWindowFile(const std::filesystem::path& file);
void WriteWindowFile(const std::filesystem::path& file, const WindowRect& rect);

} // namespace pg::backend
