/*
 * Handles the whole-grid changes, each of which sets filled_ anew to match cells_.
 */
#include "model/ProgressGrid.h"

#include <algorithm>

namespace pg {

ProgressGrid::ProgressGrid(int width, int height) {
    // Leaving early keeps both sides at 0, in step with the empty cells_.
    if (width < 0 || height < 0 || std::int64_t(width) * height > MaxCells) return;
    width_ = width;
    height_ = height;
    cells_.assign(std::size_t(width) * std::size_t(height), 0);
}

void ProgressGrid::Fill(bool filled) {
    std::fill(cells_.begin(), cells_.end(), filled ? 1 : 0);
    filled_ = filled ? CellCount() : 0;
}

bool ProgressGrid::AssignCells(const std::uint8_t* bytes, std::size_t count) {
    if (count != cells_.size()) return false;
    std::int64_t filled = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // Set subtracts the old cell value from filled_, so a 7 stored as is would upset the
        // count.
        std::uint8_t v = bytes[i] != 0;
        cells_[i] = v;
        filled += v;
    }
    filled_ = filled;
    return true;
}

} // namespace pg
