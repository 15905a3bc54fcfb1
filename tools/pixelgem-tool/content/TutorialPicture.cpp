#include "content/TutorialPicture.h"

#include <set>
#include <string_view>

namespace pg::content {
namespace {

// Light falls from the upper right: the shine sits on the right lobe, a darker band runs along
// the left and lower left inside the outline.
constexpr std::string_view kCells[kTutorialSide] = {
    "WWWWWWWWWWWWWWWWWWWWWWWWW",
    "WWWWOOOOOWWWWWWWOOOOOWWWW",
    "WWOODRRRROOWWWOORLSSLOOWW",
    "WODRRRRRRRROWORRRLSLRRROW",
    "WODRRRRRRRRRORRRRRLRRRROW",
    "WODRRRRRRRRRRRRRRRRRRRROW",
    "WODRRRRRRRRRRRRRRRRRRRROW",
    "WODRRRRRRRRRRRRRRRRRRRROW",
    "WODRRRRRRRRRRRRRRRRRRRROW",
    "WODRRRRRRRRRRRRRRRRRRRROW",
    "WWODRRRRRRRRRRRRRRRRRROWW",
    "WWODRRRRRRRRRRRRRRRRRROWW",
    "WWWODRRRRRRRRRRRRRRRROWWW",
    "WWWWODRRRRRRRRRRRRRROWWWW",
    "WWWWWODRRRRRRRRRRRROWWWWW",
    "WWWWWWODRRRRRRRRRROWWWWWW",
    "WWWWWWWODRRRRRRRROWWWWWWW",
    "WWWWWWWWODRRRRRROWWWWWWWW",
    "WWWWWWWWWODRRRROWWWWWWWWW",
    "WWWWWWWWWWODRROWWWWWWWWWW",
    "WWWWWWWWWWWODOWWWWWWWWWWW",
    "WWWWWWWWWWWWOWWWWWWWWWWWW",
    "WWWWWWWWWWWWWWWWWWWWWWWWW",
    "WWWWWWWWWWWWWWWWWWWWWWWWW",
    "WWWWWWWWWWWWWWWWWWWWWWWWW",
};

Rgba ColourOf(char cell) {
    switch (cell) {
    case 'O': return {168, 16, 56, 255};   // outline
    case 'D': return {206, 26, 62, 255};   // shadow side
    case 'R': return {238, 42, 74, 255};   // red
    case 'L': return {255, 116, 134, 255}; // glow around the shine
    case 'S': return {255, 200, 210, 255}; // shine
    default: return {255, 255, 255, 255};  // canvas
    }
}

} // namespace

Raster TutorialPicture() {
    Raster out(kTutorialSide, kTutorialSide);
    for (int y = 0; y < kTutorialSide; ++y)
        for (int x = 0; x < kTutorialSide; ++x) out.At(x, y) = ColourOf(kCells[y][std::size_t(x)]);
    return out;
}

ManifestEntry TutorialEntry() {
    std::set<char> colours;
    for (std::string_view row : kCells) colours.insert(row.begin(), row.end());
    ManifestEntry e;
    e.Name = "tutorial";
    e.File = "tutorial.png";
    e.Set = "pixelgem"; // the game's own art
    e.Icon = "red-heart";
    e.Title = "red-heart";
    e.Category = "Smileys & Emotion";
    e.Width = kTutorialSide;
    e.Height = kTutorialSide;
    e.Colors = int(colours.size());
    e.Licence = "LicenseRef-proprietary";
    return e;
}

} // namespace pg::content
