/*
 * Checks how a picture and its progress grid become a model of numbered colours, pages and cells.
 * The picture is split into pages, the hook may then change the grid, and a scan page by page
 * numbers each colour as it is first met and counts its cells and filled cells. These counts are
 * held twice, for the whole picture and for each page, and the two have to agree. The later tests
 * use the finished model: UseColor adds to both counts, and the page area chooses the page to work
 * on.
 */
#include "model/SourceImageHelper.h"

#include "base/Log.h"

#include <gtest/gtest.h>

#include <map>

using namespace pg;

namespace {

constexpr Rgba8 Blue{0, 0, 255, 255}, Red{255, 0, 0, 255}, Green{0, 255, 0, 255};
// Pages of 10 columns and 20 rows, so a picture 20 wide has two and one 30 wide has three.
constexpr PageSize Default{10, 20};
constexpr AutoSaveSteps Steps{100, 50};

// The grid is taken by value: whatever the hook changes, the caller's own grid stays as it was.
ImageViewInfo Build(const Image& img, ProgressGrid grid, SourceImageHelper::ModifyAfterPages hook = {}) {
    return SourceImageHelper::GetImageInfo(img, grid, Default, Steps, hook);
}
// Without a grid of its own, a picture gets an empty one of the same size.
ImageViewInfo Build(const Image& img) { return Build(img, ProgressGrid(img.Width(), img.Height())); }

// Colour of cell (x, y) for a w × h picture of `colours` distinct colours, scattered.
Image Scattered(int w, int h, int colours) {
    Image img(w, h);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            // Depends only on the position, so each run gives the same picture. The green channel,
            // 255 - k, keeps colours apart for up to 256 of them, even where the other channels
            // wrap.
            int k = (x * 7 + y * 13 + x * y) % colours;
            img.SetPixel(x, y, {std::uint8_t(k * 5), std::uint8_t(255 - k), std::uint8_t(k * 3), 255});
        }
    return img;
}

} // namespace

TEST(SourceImageHelper, NumbersColoursByFirstAppearanceInTheScan) {
    // One column, bottom to top: blue, red, blue, green, red (red is the most frequent).
    Image img(1, 5);
    Rgba8 column[] = {Blue, Red, Blue, Green, Red};
    for (int y = 0; y < 5; ++y) img.SetPixel(0, y, column[y]);
    ImageViewInfo info = Build(img);
    ASSERT_EQ(info.ColorsMas.size(), 3u);
    EXPECT_EQ(info.FindColorItem(Blue)->Number, 1);
    EXPECT_EQ(info.FindColorItem(Red)->Number, 2);
    EXPECT_EQ(info.FindColorItem(Green)->Number, 3);
    EXPECT_EQ(info.FindColorItem(Red)->Count, 2);
    EXPECT_EQ(info.GetColorItemInfoByNumber(3)->Color, Green);
    // Numbers run from 1 without gaps, so with three colours 4 finds nothing.
    EXPECT_EQ(info.GetColorItemInfoByNumber(4), nullptr);
}

TEST(SourceImageHelper, ScanRunsPageByPageAndColumnByColumn) {
    // 20 x 2 splits into pages x 0..10 and 10..20. Green (3, 1) comes before red (5, 0) because
    // columns are scanned whole; yellow and red on page 1 are met before blue there.
    constexpr Rgba8 Yellow{255, 255, 0, 255};
    Image img(20, 2, Blue);
    img.SetPixel(3, 1, Green);
    img.SetPixel(5, 0, Red);
    img.SetPixel(10, 0, Yellow);
    img.SetPixel(10, 1, Red);
    ImageViewInfo info = Build(img);
    ASSERT_EQ(info.PageArea.Pages.size(), 2u);
    EXPECT_EQ(info.FindColorItem(Blue)->Number, 1);
    EXPECT_EQ(info.FindColorItem(Green)->Number, 2);
    // A scan by rows would reach red at (5, 0) before green at (3, 1) and swap their numbers.
    EXPECT_EQ(info.FindColorItem(Red)->Number, 3);
    EXPECT_EQ(info.FindColorItem(Yellow)->Number, 4);
    // Page 1 met 4, 3, then 1; its items still run in ascending number.
    const auto& items = info.PageArea.Pages[1].ItemsInfo;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].Number, 1);
    EXPECT_EQ(items[1].Number, 3);
    EXPECT_EQ(items[2].Number, 4);
    // Page 1 has 10 * 2 = 20 cells, less one yellow and one red.
    EXPECT_EQ(items[0].Count, 18);
}

// Colours are compared by all four channels: one step of alpha makes a second entry.
TEST(SourceImageHelper, AlphaMakesADifferentColour) {
    Image img(2, 1, {10, 20, 30, 255});
    img.SetPixel(1, 0, {10, 20, 30, 254});
    EXPECT_EQ(Build(img).ColorsMas.size(), 2u);
}

// Counts everything again straight from the pixels and the grid, without pages, and compares. The
// sides are no multiples of the page size, so the cells do not divide evenly into full pages.
TEST(SourceImageHelper, CountsMatchCellsAndProgress) {
    Image img = Scattered(37, 45, 40);
    ProgressGrid grid(37, 45);
    for (int x = 0; x < 37; ++x)
        for (int y = 0; y < 45; ++y) grid.Set(x, y, (x + y) % 3 == 0);
    ImageViewInfo info = Build(img, grid);

    std::map<std::uint32_t, std::pair<int, int>> expected; // colour -> (count, filled)
    for (int x = 0; x < 37; ++x)
        for (int y = 0; y < 45; ++y) {
            auto& e = expected[img.GetPixel(x, y).Packed()];
            ++e.first;
            e.second += grid.Get(x, y);
            EXPECT_EQ(info.Cell(x, y).Color, img.GetPixel(x, y));
            EXPECT_EQ(info.Cell(x, y).isComplete, grid.Get(x, y));
        }
    ASSERT_EQ(info.ColorsMas.size(), expected.size());
    // Adds up each number's counts over all pages; the sums must equal the picture's totals.
    std::map<int, std::pair<int, int>> perNumber;
    for (const auto& page : info.PageArea.Pages)
        for (const auto& item : page.ItemsInfo) {
            perNumber[item.Number].first += item.Count;
            perNumber[item.Number].second += item.CompleteCount;
        }
    for (std::size_t k = 0; k < info.ColorsMas.size(); ++k) {
        const ColorItemInfo& entry = info.ColorsMas[k];
        // The entry at index k has number k + 1, so the list can be indexed by number - 1.
        EXPECT_EQ(entry.Number, int(k) + 1);
        EXPECT_EQ(entry.Count, expected[entry.Color.Packed()].first);
        EXPECT_EQ(entry.CompleteCount, expected[entry.Color.Packed()].second);
        EXPECT_EQ(perNumber[entry.Number], std::make_pair(entry.Count, entry.CompleteCount));
    }
}

TEST(SourceImageHelper, AFullGridCompletesEverything) {
    Image img = Scattered(30, 30, 6);
    ProgressGrid grid(30, 30);
    grid.Fill(true);
    ImageViewInfo info = Build(img, grid);
    for (const auto& entry : info.ColorsMas) EXPECT_EQ(entry.CompleteCount, entry.Count);
    EXPECT_TRUE(info.PageArea.IsComplete());
    EXPECT_EQ(info.PageArea.FirstWorkPage(), nullptr);
    // With every page complete there is none to work on, and the current page stays null. Callers
    // have to expect that.
    info.PageArea.InitWorkPageToGurrent();
    EXPECT_EQ(info.PageArea.CurrentPage(), nullptr);
}

TEST(SourceImageHelper, SaveStepGrowsWithTheSizeClass) {
    struct Case {
        int w, h, step;
    };
    // The step is 100 plus 50 for each size class above the smallest: 19 x 21 = 399 cells is still
    // the lowest class, 20 x 20 = 400 the next.
    for (Case c : {Case{19, 21, 100}, Case{20, 20, 150}, Case{35, 35, 200}, Case{50, 50, 250}})
        EXPECT_EQ(Build(Image(c.w, c.h, Red)).DiamondInRawStepSave, c.step) << c.w << "x" << c.h;
    EXPECT_EQ(Build(Image(20, 20, Red)).DiamondInRawForSave, 0);
}

TEST(SourceImageHelper, HookSeesPagesAndItsGridChangesAreCounted) {
    Image img(20, 20, Red);
    ProgressGrid grid(20, 20);
    int pagesSeen = 0;
    // The hook runs once the pages exist and before the cells are counted. Counting first would
    // leave CompleteCount at 0 instead of the 10 * 20 = 200 cells filled here.
    ImageViewInfo info = Build(img, grid, [&](ProgressGrid& g, const PageArea& pages) {
        pagesSeen = int(pages.Pages.size());
        // Fill every cell of page 1 (x 10..20).
        for (int x = 10; x < 20; ++x)
            for (int y = 0; y < 20; ++y) g.Set(x, y, true);
    });
    EXPECT_EQ(pagesSeen, 2);
    EXPECT_FALSE(info.PageArea.Pages[0].IsWorkStarted());
    EXPECT_TRUE(info.PageArea.Pages[1].IsComplete());
    EXPECT_EQ(info.ColorsMas[0].CompleteCount, 200);
    EXPECT_TRUE(info.Cell(15, 3).isComplete);
}

// A grid of another size is ignored as a whole, not applied to the corner it would cover, and its
// size goes to the log.
TEST(SourceImageHelper, GridOfTheWrongSizeReadsAsUnfilled) {
    LogCapture log;
    ProgressGrid wrong(3, 3);
    wrong.Fill(true);
    ImageViewInfo info = Build(Image(20, 20, Red), wrong);
    EXPECT_EQ(info.ColorsMas[0].CompleteCount, 0);
    EXPECT_TRUE(log.Contains("3x3"));
}

TEST(PictureModel, UseColorCountsOnPictureAndCurrentPageAndClamps) {
    Image img(20, 1, Red);
    img.SetPixel(0, 0, Blue);
    // Page 0 holds one blue cell (number 1) and nine red ones (number 2); page 1 holds ten more
    // red.
    ImageViewInfo info = Build(img);
    EXPECT_FALSE(info.UseColor(2)) << "no current page: nothing to count";
    EXPECT_EQ(info.ColorsMas[1].CompleteCount, 0);

    info.PageArea.SetSelectPage(&info.PageArea.Pages[0]);
    EXPECT_TRUE(info.UseColor(1)) << "the one blue cell completes blue on page 0";
    // Eight of the page's nine red cells; the ninth completes the colour there, although the
    // picture still has red left on page 1.
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(info.UseColor(2));
    EXPECT_TRUE(info.UseColor(2));
    EXPECT_TRUE(info.UseColor(2)) << "clamped, still complete";
    EXPECT_EQ(info.PageArea.Pages[0].GetItemInfoByNumber(2)->CompleteCount, 9);
    // The tenth use stops at 9 on the page but still counts on the picture, which has 19 red
    // cells.
    EXPECT_EQ(info.GetColorItemInfoByNumber(2)->CompleteCount, 10);
    EXPECT_TRUE(info.PageArea.Pages[0].IsComplete());
    EXPECT_FALSE(info.PageArea.IsComplete());
    EXPECT_FALSE(info.UseColor(7)) << "a number not on the page";

    ColorItemInfo entry;
    entry.Count = 2;
    EXPECT_FALSE(entry.UseColor());
    EXPECT_FALSE(entry.UseColor());
    // An entry on its own answers differently: the second use fills it and still gives false, and
    // only a use that finds it already full gives true.
    EXPECT_TRUE(entry.UseColor());
    EXPECT_EQ(entry.CompleteCount, 2);
}

TEST(PictureModel, WorkPageIsTheFirstStartedUnfinishedOne) {
    Image img(30, 20, Red); // three pages of 10 columns
    ProgressGrid grid(30, 20);
    grid.Set(15, 0, true); // page 1 started
    for (int x = 20; x < 30; ++x)
        for (int y = 0; y < 20; ++y) grid.Set(x, y, true); // page 2 complete
    ImageViewInfo info = Build(img, grid);
    info.PageArea.InitWorkPageToGurrent();
    ASSERT_NE(info.PageArea.CurrentPage(), nullptr);
    // Page 0 comes first but is untouched, and page 2 is complete, so the started page 1 is
    // chosen.
    EXPECT_EQ(info.PageArea.CurrentPage()->Index, 1);
    EXPECT_FLOAT_EQ(info.PageArea.Pages[1].GetProgress(), 1.0f / 200.0f);
    // The two measures run in opposite directions: a page's progress is the share filled, a colour
    // item's is the share still to fill.
    EXPECT_FLOAT_EQ(info.PageArea.Pages[1].ItemsInfo[0].GetProgress(), 199.0f / 200.0f);
    EXPECT_EQ(info.PageArea.Pages[1].ItemsInfo[0].GetCurrentCount(), 199);
    // The current page survives a copy of the model.
    ImageViewInfo copy = info;
    // The copy must point at its own page; a pointer carried over as it is would still lead into
    // the original model.
    EXPECT_EQ(copy.PageArea.CurrentPage(), &copy.PageArea.Pages[1]);
}
