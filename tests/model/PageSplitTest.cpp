/*
 * Checks how CreatePageInfos cuts a picture into pages, how those pages are indexed, and which
 * ones count as neighbours. Pages are stored column by column with the row running fastest, so
 * PagesInRaw() is the number of pages in one column and also the step from one column to the next.
 * ColumnBounds and RowBounds use that order to turn the page list back into edges.
 */
#include "model/PageArea.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace pg;

namespace {

std::vector<int> ColumnBounds(const PageArea& area) {
    std::vector<int> bounds{0};
    // The first page of column c sits at c * PagesInRaw(). For 25 x 25, which has 2 x 2 pages,
    // pages 0 and 2 supply the edges 12 and 25.
    for (int c = 0; c < area.PagesInColumn(); ++c) bounds.push_back(area.Pages[std::size_t(c * area.PagesInRaw())].XArea.End);
    return bounds;
}
std::vector<int> RowBounds(const PageArea& area) {
    std::vector<int> bounds{0};
    for (int r = 0; r < area.PagesInRaw(); ++r) bounds.push_back(area.Pages[std::size_t(r)].YArea.End);
    return bounds;
}

} // namespace

TEST(PageSplit, MatchesTheWorkedTable) {
    struct Case {
        int w, h, cols, rows;
        std::vector<int> columnBounds, rowBounds;
    };
    // Inner edges match rounded multiples of the exact page size: 26 / 3 gives 8.67 and 17.33, so
    // 9 and 17, while 25 / 2 gives 12.5, which goes to the even 12.
    const Case cases[] = {
        {8, 8, 1, 1, {0, 8}, {0, 8}},
        {15, 15, 2, 1, {0, 8, 15}, {0, 15}},
        {20, 20, 2, 1, {0, 10, 20}, {0, 20}},
        {25, 25, 2, 2, {0, 12, 25}, {0, 12, 25}},
        {26, 26, 3, 2, {0, 9, 17, 26}, {0, 13, 26}},
        {30, 30, 3, 2, {0, 10, 20, 30}, {0, 15, 30}},
        {50, 50, 5, 3, {0, 10, 20, 30, 40, 50}, {0, 17, 33, 50}},
        {64, 64, 6, 4, {0, 11, 21, 32, 43, 53, 64}, {0, 16, 32, 48, 64}},
        {100, 100, 10, 5, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, {0, 20, 40, 60, 80, 100}},
    };
    for (const auto& c : cases) {
        PageArea area = CreatePageInfos(c.w, c.h, {10, 20});
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_EQ(area.PagesInColumn(), c.cols);
        EXPECT_EQ(area.PagesInRaw(), c.rows);
        ASSERT_EQ(area.Pages.size(), std::size_t(c.cols * c.rows));
        EXPECT_EQ(ColumnBounds(area), c.columnBounds);
        EXPECT_EQ(RowBounds(area), c.rowBounds);
    }
}

TEST(PageSplit, PagesTileThePictureInIndexOrder) {
    for (int w : {1, 7, 13, 25, 37, 99, 301})
        for (int h : {1, 9, 21, 25, 41, 203}) {
            PageArea area = CreatePageInfos(w, h, {10, 20});
            const int rows = area.PagesInRaw();
            // One counter per cell: a gap between pages leaves 0 and an overlap gives 2, so all
            // ones proves an exact tiling.
            std::vector<int> covered(std::size_t(w * h), 0);
            for (std::size_t k = 0; k < area.Pages.size(); ++k) {
                const PageInfo& p = area.Pages[k];
                ASSERT_EQ(p.Index, int(k));
                EXPECT_EQ(p.Index, p.ColumnIndex * rows + p.RowIndex);
                EXPECT_GT(p.GetElementsCount(), 0);
                for (int x = p.XArea.First; x < p.XArea.End; ++x)
                    for (int y = p.YArea.First; y < p.YArea.End; ++y) ++covered[std::size_t(x * h + y)];
            }
            EXPECT_TRUE(std::all_of(covered.begin(), covered.end(), [](int n) { return n == 1; }))
                << w << "x" << h << " is not covered exactly once";
            EXPECT_EQ(area.Pages.back().XArea.End, w);
            EXPECT_EQ(area.Pages.back().YArea.End, h);
        }
}

TEST(PageSplit, SmallPictureIsOnePage) {
    PageArea area = CreatePageInfos(8, 8, {10, 20});
    ASSERT_EQ(area.Pages.size(), 1u);
    EXPECT_EQ(area.Pages[0].Index, 0);
    EXPECT_EQ(area.Pages[0].RowIndex, 0);
    EXPECT_EQ(area.Pages[0].ColumnIndex, 0);
    EXPECT_EQ(area.CurrentPage(), nullptr);
}

TEST(PageSplit, RoundsHalvesToEven) {
    struct Case {
        float v;
        int expected;
    };
    // Only exact halves go to the even neighbour, so 12.5 becomes 12 but 13.5 becomes 14. The
    // values just beside 2.5 round the usual way.
    for (Case c : {Case{12.5f, 12}, Case{13.5f, 14}, Case{0.5f, 0}, Case{1.5f, 2}, Case{2.4999f, 2}, Case{2.5001f, 3},
                   Case{16.666668f, 17}, Case{33.333336f, 33}})
        EXPECT_EQ(RoundHalfEven(c.v), c.expected) << c.v;
}

TEST(PageSplit, ClosestPagesAreTheEightNeighbourhood) {
    PageArea area = CreatePageInfos(30, 60, {10, 20}); // 3 × 3 pages
    ASSERT_EQ(area.PagesInColumn(), 3);
    ASSERT_EQ(area.PagesInRaw(), 3);
    auto indexes = [&](int page) {
        std::vector<int> out;
        for (PageInfo* p : area.GetClosestPages(area.Pages[std::size_t(page)])) out.push_back(p->Index);
        return out;
    };
    // The columns hold pages 0-2, 3-5 and 6-8. A corner has three neighbours, an edge page five
    // and the centre eight, listed by ascending index without the page itself.
    EXPECT_EQ(indexes(0), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(indexes(8), (std::vector<int>{4, 5, 7}));
    EXPECT_EQ(indexes(4), (std::vector<int>{0, 1, 2, 3, 5, 6, 7, 8}));
    EXPECT_EQ(indexes(3), (std::vector<int>{0, 1, 4, 6, 7}));
    EXPECT_EQ(area.GetPageByIndex(5)->RowIndex, 2);
    EXPECT_EQ(area.GetPageByIndex(9), nullptr);
}
