#pragma once
// The filled-cell grid of one picture, indexed [x, y] with y = 0 the bottom row, with the number
// of filled cells kept beside it so "is anything filled" and "is everything filled" cost nothing.
#include <cstdint>
#include <vector>

namespace pg {

class ProgressGrid {
public:
    // Largest grid a record may hold (cells); the reader refuses anything bigger.
    static constexpr std::int64_t MaxCells = 4096ll * 4096ll;

    ProgressGrid() = default;
    // Sizes must be non-negative and width × height at most MaxCells; others give an empty grid.
    ProgressGrid(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    std::int64_t CellCount() const { return std::int64_t(cells_.size()); }
    std::int64_t FilledCount() const { return filled_; }
    bool AnyFilled() const { return filled_ > 0; }
    bool AllFilled() const { return filled_ == CellCount(); }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // (x, y) must lie inside the grid.
    bool Get(int x, int y) const { return cells_[Index(x, y)] != 0; }
    void Set(int x, int y, bool filled) {
        std::uint8_t& cell = cells_[Index(x, y)];
        filled_ += std::int64_t(filled) - std::int64_t(cell);
        cell = filled ? 1 : 0;
    }
    void Fill(bool filled);

    // One byte per cell (0 or 1), x outer and y inner: the order of the stored record.
    const std::vector<std::uint8_t>& Cells() const { return cells_; }
    // Replaces every cell from bytes in that order (non-zero is filled); the size must match.
    bool AssignCells(const std::uint8_t* bytes, std::size_t count);

    friend bool operator==(const ProgressGrid&, const ProgressGrid&) = default;

private:
    std::size_t Index(int x, int y) const { return std::size_t(x) * std::size_t(height_) + std::size_t(y); }

    int width_ = 0;
    int height_ = 0;
    std::int64_t filled_ = 0;
    std::vector<std::uint8_t> cells_;
};

} // namespace pg
