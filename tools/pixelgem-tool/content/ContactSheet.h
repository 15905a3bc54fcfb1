#pragma once
// A grid of pictures scaled up with nearest-neighbour sampling, for looking at many results at once.
#include "content/Raster.h"

#include <vector>

namespace pg::content {

struct SheetOptions {
    int Tile = 128;   // each picture is scaled by a whole factor to fit a square of this many pixels
    int Columns = 8;
    int Gap = 6;
};

Raster ContactSheet(const std::vector<Raster>& pictures, const SheetOptions& options = {});

} // namespace pg::content
