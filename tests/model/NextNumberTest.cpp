/*
 * Checks how a page picks the number to work on next. Mode 0 searches upward from the selected
 * number and wraps around; mode 1 walks the cells and follows the first open one that has a view.
 * Page builds a small page and FakeCells supplies the views, while NumberOf turns a null result
 * into 0 so that answers compare as plain ints.
 */
#include "model/PageInfo.h"

#include <gtest/gtest.h>

#include <map>

using namespace pg;

namespace {

// Items 1..4 on a 3 × 2 page; `complete` lists the numbers already done.
PageInfo Page(std::initializer_list<int> complete) {
    PageInfo page;
    page.XArea = {0, 3};
    page.YArea = {0, 2};
    // Items are added in ascending order, so number n sits at index n - 1, which the next line
    // relies on.
    for (int n = 1; n <= 4; ++n) page.ItemsInfo.push_back({n, 5, 0, false});
    for (int n : complete) page.ItemsInfo[std::size_t(n - 1)].CompleteCount = 5;
    return page;
}

struct FakeCells : ICellViews {
    std::map<std::pair<int, int>, CellViewState> views;
    std::optional<CellViewState> GetCellView(int x, int y) const override {
        auto it = views.find({x, y});
        if (it == views.end()) return std::nullopt;
        return it->second;
    }
};

int NumberOf(const ItemInfo* item) { return item ? item->Number : 0; }

} // namespace

TEST(NextNumber, Mode0TakesTheNextOpenNumberFromTheSelectedOneAndWraps) {
    struct Case {
        std::initializer_list<int> complete;
        int selected, expected;
    };
    const Case cases[] = {
        {{}, 0, 1},         {{1}, 0, 2},     {{}, 3, 3},        {{3}, 3, 4},
        {{2, 3, 4}, 2, 1},  // nothing open at or above 2: wrap to the lowest open number
        {{1, 2}, 9, 3},     // selected above every number
        {{1, 2, 3, 4}, 0, 0}, // all complete: none
    };
    for (const auto& c : cases) {
        PageInfo page = Page(c.complete);
        page.SelectedIndex = c.selected;
        EXPECT_EQ(NumberOf(page.GetNextWorkMode0()), c.expected) << "selected " << c.selected;
    }
}

TEST(NextNumber, ModeOutsideZeroAndOneMeansZero) {
    PageInfo page = Page({1});
    FakeCells cells;
    // Number 1 is complete, so mode 0 answers 2, while the open cell at (0, 0) leads mode 1 to 4.
    // The answer therefore shows which rule ran.
    cells.views[{0, 0}] = {4, false};
    for (int mode : {0, 5, -1, 2}) EXPECT_EQ(NumberOf(page.GetNextWorkColorItem(&cells, mode)), 2) << mode;
    EXPECT_EQ(NumberOf(page.GetNextWorkColorItem(&cells, 1)), 4);
}

TEST(NextNumber, Mode1FollowsTheFirstOpenCellWithAView) {
    FakeCells cells;
    PageInfo fresh = Page({});
    // The views are still empty here, so this answer cannot come from a cell.
    EXPECT_EQ(NumberOf(fresh.GetNextWorkMode1(&cells)), 1) << "nothing complete: the lowest number";

    PageInfo page = Page({2});
    // Row by row from the bottom: (0,0) filled, (1,0) has no view, (2,0) open number 3.
    cells.views[{0, 0}] = {1, true};
    cells.views[{2, 0}] = {3, false};
    cells.views[{0, 1}] = {4, false};
    EXPECT_EQ(NumberOf(page.GetNextWorkMode1(&cells)), 3);
    cells.views[{2, 0}].IsComplete = true;
    EXPECT_EQ(NumberOf(page.GetNextWorkMode1(&cells)), 4);
    // Numbers 1, 3 and 4 are still open, but without views mode 1 gives null and does not fall
    // back to mode 0.
    cells.views.clear();
    EXPECT_EQ(page.GetNextWorkMode1(&cells), nullptr);
    EXPECT_EQ(page.GetNextWorkMode1(nullptr), nullptr);
}

TEST(NextNumber, PageQueries) {
    PageInfo page = Page({2, 4});
    EXPECT_EQ(page.GetCompleteColorCount(2), 2);
    EXPECT_EQ(page.GetMaxColorNumber(), 4);
    EXPECT_EQ(page.GetElementsCount(), 6);
    EXPECT_EQ(page.GetWorkColorItem(), nullptr);
    page.ItemsInfo[2].IsSelect = true;
    EXPECT_EQ(NumberOf(page.GetWorkColorItem()), 3);
    EXPECT_TRUE(page.IsWorkStarted());
    EXPECT_FALSE(page.IsComplete());
    EXPECT_TRUE(PageInfo{}.IsComplete()) << "a page without items is complete";
}
