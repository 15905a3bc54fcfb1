/*
 * Lays pictures out row by row on a dark grey sheet, each enlarged by a whole factor and centred
 * in its square tile.
 */
#include "content/ContactSheet.h"

#include <algorithm>

namespace pg::content {

Raster ContactSheet(const std::vector<Raster>& pictures, const SheetOptions& options) {
    int columns = std::max(1, std::min(options.Columns, int(pictures.size())));
    // Rounds up: 10 pictures in 4 columns need 3 rows.
    int rows = (int(pictures.size()) + columns - 1) / columns;
    int cell = options.Tile + options.Gap;
    Raster sheet(std::max(1, columns * cell + options.Gap), std::max(1, rows * cell + options.Gap), {60, 60, 66, 255});
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const Raster& p = pictures[i];
        if (p.Width <= 0 || p.Height <= 0) continue;
        // A 30x20 picture in a 100 tile is scaled by 3 to 90x60.
        int scale = std::max(1, options.Tile / std::max(p.Width, p.Height));
        int ox = options.Gap + int(i % columns) * cell + (options.Tile - p.Width * scale) / 2;
        int oy = options.Gap + int(i / columns) * cell + (options.Tile - p.Height * scale) / 2;
        for (int y = 0; y < p.Height * scale; ++y)
            for (int x = 0; x < p.Width * scale; ++x) {
                int sx = ox + x, sy = oy + y;
                // A picture larger than its tile keeps scale 1 and may reach past the sheet's
                // edge.
                if (sx < 0 || sy < 0 || sx >= sheet.Width || sy >= sheet.Height) continue;
                sheet.At(sx, sy) = p.At(x / scale, y / scale);
            }
    }
    return sheet;
}

} // namespace pg::content
