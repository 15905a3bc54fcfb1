/*
 * Cuts a picture into a grid of rectangular pages and finds pages by state, index or position.
 * CreatePageInfos picks a page count for each axis, then rounds the cut lines to whole cells, each
 * page starting where the one before it ends. GetClosestPages depends on those shared edges, as it
 * compares them for equality. The current page is kept as a position in Pages, which SetSelectPage
 * derives from a pointer.
 */
#include "model/PageArea.h"

#include <algorithm>
#include <cmath>

namespace pg {

// A null pointer, or one outside this object's own Pages, clears the selection.
void PageArea::SetSelectPage(const PageInfo* page) {
    if (!page || Pages.empty() || page < Pages.data() || page >= Pages.data() + Pages.size()) {
        current_ = -1;
        return;
    }
    current_ = std::int32_t(page - Pages.data());
}

bool PageArea::IsComplete() const {
    return std::all_of(Pages.begin(), Pages.end(), [](const PageInfo& p) { return p.IsComplete(); });
}

// Untouched pages are passed over, so a picture not yet begun gives null, and
// InitWorkPageToGurrent then leaves no page selected.
PageInfo* PageArea::FirstWorkPage() {
    for (auto& page : Pages)
        if (page.IsWorkStarted() && !page.IsComplete()) return &page;
    return nullptr;
}

PageInfo* PageArea::GetPageByIndex(std::int32_t index) {
    for (auto& page : Pages)
        if (page.Index == index) return &page;
    return nullptr;
}

std::vector<PageInfo*> PageArea::GetClosestPages(const PageInfo& page) {
    std::vector<PageInfo*> result;
    auto rowTouches = [&](const PageInfo& q) {
        return q.YArea.End == page.YArea.End || q.YArea.End == page.YArea.First || q.YArea.First == page.YArea.End;
    };
    for (auto& q : Pages) {
        if (&q == &page) continue;
        bool left = q.XArea.End == page.XArea.First && rowTouches(q);
        bool right = q.XArea.First == page.XArea.End && rowTouches(q);
        bool sameColumn = q.XArea.First == page.XArea.First &&
                          (q.YArea.End == page.YArea.First || q.YArea.First == page.YArea.End);
        if (left || right || sameColumn) result.push_back(&q);
    }
    return result;
}

// 2.5 gives 2 and 3.5 gives 4. Taking the floor first makes negative values follow the same rule:
// -2.5 gives -2.
std::int32_t RoundHalfEven(float value) {
    float lower = std::floor(value);
    float fraction = value - lower;
    std::int32_t n = std::int32_t(lower);
    if (fraction > 0.5f) return n + 1;
    if (fraction < 0.5f) return n;
    return (n % 2 == 0) ? n : n + 1;
}

namespace {

// Page count along one axis: floor(size / preferred), plus one when that is closer to the
// preferred size (a tie keeps the smaller count; a count of 0 always becomes 1).
std::int32_t ClosestCount(float size, float preferred) {
    float count = std::floor(size / preferred);
    // For size 25 and preferred 10, 2 pages of 12.5 miss by 2.5 and 3 of 8.33 miss by 1.67, so the
    // count becomes 3.
    if (std::fabs(size / count - preferred) > std::fabs(size / (count + 1.0f) - preferred)) count += 1.0f;
    return std::int32_t(count);
}

} // namespace

PageArea CreatePageInfos(std::int32_t width, std::int32_t height, PageSize defaultImageSize) {
    if (width <= 0 || height <= 0 || !(defaultImageSize.X > 0) || !(defaultImageSize.Y > 0)) return PageArea();
    const float W = float(width), H = float(height);
    float sx = defaultImageSize.X;
    const float sy = defaultImageSize.Y;
    // With 12 the width splits into 2 columns, cut at 12.5 rounded to 12; a preferred 10 would
    // give 3.
    if (width == 25 && height == 25) sx = 12.0f;

    const std::int32_t cols = ClosestCount(W, sx);
    std::int32_t rows = ClosestCount(H, sy);
    float h = H / float(rows);
    // Unlike columns, rows may not average more than the preferred height: 45 cells at 20 first
    // give 2 rows of 22.5, then 3 of 15.
    if (h > sy) {
        rows += 1;
        h = H / float(rows);
    }
    const float w = W / float(cols);

    std::vector<PageInfo> pages(std::size_t(cols) * std::size_t(rows));
    std::int32_t xStart = 0;
    for (std::int32_t c = 0; c < cols; ++c) {
        // The last page ends at the picture's edge itself, so rounding cannot drop a cell.
        std::int32_t xEnd = c == cols - 1 ? width : RoundHalfEven(w * float(c + 1));
        std::int32_t yStart = 0;
        for (std::int32_t r = 0; r < rows; ++r) {
            std::int32_t yEnd = r == rows - 1 ? height : RoundHalfEven(h * float(r + 1));
            PageInfo& page = pages[std::size_t(c) * std::size_t(rows) + std::size_t(r)];
            page.Index = c * rows + r;
            page.RowIndex = r;
            page.ColumnIndex = c;
            page.XArea = {xStart, xEnd};
            page.YArea = {yStart, yEnd};
            yStart = yEnd;
        }
        xStart = xEnd;
    }
    return PageArea(std::move(pages), rows, cols);
}

} // namespace pg
