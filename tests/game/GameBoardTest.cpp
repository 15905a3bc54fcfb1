// The board's parts on their own: cell-view pool and zone layout, the zone suggestion, the border
// crossing, the palette strip's pages.
#include "GameFixture.h"
#include "engine/ui/Text.h"
#include "game/art/GameArt.h"
#include "game/views/GridBoardView.h"
#include "game/overview/PageBlock.h"

#include <map>
#include <set>

using namespace pg;
using namespace pgtest;

namespace {

// GoogleTest builds a fresh object for each TEST_F. A suite name can't mix TEST and TEST_F, so the
// tests below that need no fixture have suites of their own.
class GameBoard : public GameFixture {};

// A 30 × 60 picture splits into 3 × 3 zones of 10 × 20.
TexturePtr NineZones() { return Stripes(30, 60, 6); }

} // namespace

TEST_F(GameBoard, AZoneLaysOutItsOwnCellsAndItsNeighboursFromThePool) {
    pictures_["nine"] = NineZones();
    ASSERT_TRUE(Open("nine"));
    ASSERT_EQ(Area().Pages.size(), 9u);
    // Baseline: the overview has made the pool no larger than this.
    EXPECT_EQ(Grid().PoolSize(), 100u);
    // Page 0 is the bottom-left corner: itself and three neighbours.
    Game().OnClickGroup(0, true);
    // A zone is 10 × 20 = 200 cells. The corner shows itself, one zone beside it, one above and
    // one on the diagonal, so 800 views.
    EXPECT_EQ(Grid().EnabledCount(), 4u * 200u);
    EXPECT_EQ(Grid().PoolSize(), 800u); // grown from 100 in steps of 10
    // The centre zone: all nine; nothing of the previous zone is kept apart from overlaps.
    Game().OnClickGroup(4, true);
    // Zone 0's views must be reused or returned here; a leaked or doubled one would push the count
    // past 1800.
    EXPECT_EQ(Grid().EnabledCount(), 9u * 200u);
    EXPECT_EQ(Grid().ColorGroupsPage(), 4);
    // Only the zone's own cells can be highlighted; a neighbour's cell is shown but not selectable.
    Node* own = Grid().ExistingNode(10, 20);
    Node* near = Grid().ExistingNode(0, 0);
    ASSERT_TRUE(own && near);
    EXPECT_TRUE(near->DigitsShown);
    EXPECT_FALSE(near->IsSelected);
    // Back to the overview returns every view.
    Game().ZoomInOut();
    Settle();
    EXPECT_EQ(Grid().EnabledCount(), 0u);
}

TEST_F(GameBoard, NodeLooksFollowItsState) {
    Node n;
    n.Initialize(12, 100);
    n.ActivateView(true);
    n.SelectNode(true);
    EXPECT_TRUE(n.HighlightShown);
    EXPECT_FLOAT_EQ(n.DigitAlpha, 1);
    // The node is still selected at this point, so completing it has to drop the selection and the
    // digits without a SelectNode(false) first.
    n.SetComplete(true);
    EXPECT_FALSE(n.DigitsShown);
    EXPECT_FALSE(n.IsSelected);
    n.SelectNode(true); // a filled cell is never highlighted again
    EXPECT_FALSE(n.IsSelected);
    EXPECT_FALSE(n.HighlightShown);
    n.ResetNode();
    EXPECT_FALSE(n.isComplete);
    // The selected digit was opaque at 1; a reset one is dimmed to about 0.39.
    EXPECT_FLOAT_EQ(n.DigitAlpha, 100.0f / 255.0f);
}

TEST_F(GameBoard, TheSuggestedSheetRestsAfterAFewLoopsSoAStillOverviewDrawsNothingUntilTouched) {
    pictures_["nine"] = NineZones();
    ASSERT_TRUE(Open("nine"));
    GroupController& groups = *scene_.Groups;
    ASSERT_TRUE(groups.current);
    GroupViewItem& tip = *groups.current;
    world_.RunFor(5);
    EXPECT_TRUE(tip.TipAnimating()) << "it plays more than once";
    world_.RunFor(8);
    EXPECT_FALSE(tip.TipAnimating());
    // Stopping is not enough: a sheet halted in mid-bend would also stop animating, but would stay
    // curled.
    EXPECT_FLOAT_EQ(tip.deltaT, 0) << "it rests flat";
    // These frames let the step to the resting pose pass, so that the check compares two frames
    // drawn after it.
    world_.Frames(2);
    world_.Frame();
    EXPECT_FALSE(world_.DrawListChanged()) << "a still overview makes the same frame";
    // A finger on the overview wakes it.
    world_.PointerDown({270, 480});
    // The press takes effect when a frame runs, so the tip can't be checked straight after
    // PointerDown.
    world_.Frame();
    EXPECT_TRUE(tip.TipAnimating());
    world_.PointerUp({270, 480});
}

TEST_F(GameBoard, TheOverviewSuggestsAnUnfinishedZone) {
    pictures_["nine"] = NineZones();
    ASSERT_TRUE(Open("nine"));
    GroupController& groups = *scene_.Groups;
    // Nothing opened yet: the top-left zone (column 0, top row = page 2).
    ASSERT_TRUE(groups.current);
    // Zones are numbered up each column, then column by column to the right: index = column × 3 +
    // row, with row 0 at the bottom. That makes 4 the centre and 8 the top-right.
    EXPECT_EQ(groups.current->PageIndex, 2);
    EXPECT_TRUE(groups.current->TipAnimating());

    // Fills the counts in the model without painting a cell, which is enough because a zone's
    // completeness is judged from its ItemsInfo.
    auto complete = [&](std::initializer_list<int> pages) {
        for (int p : pages)
            for (ItemInfo& item : Area().Pages[std::size_t(p)].ItemsInfo) item.CompleteCount = item.Count;
    };
    // The last opened zone is complete: one of its unfinished neighbours is offered.
    groups.current = groups.GetPageByNumber(4);
    complete({4});
    // SelectLastZone takes current as the last opened zone and overwrites it with its suggestion.
    // That is why the test sets current by hand before each call.
    groups.SelectLastZone(Area());
    ASSERT_TRUE(groups.current);
    // Several neighbours are unfinished, so the test leaves open which one is offered.
    EXPECT_NE(groups.current->PageIndex, 4);
    // No unfinished neighbour: the unfinished zone furthest up and left.
    complete({0, 1, 2, 3, 5, 6, 7});
    groups.current = groups.GetPageByNumber(4);
    groups.SelectLastZone(Area());
    ASSERT_TRUE(groups.current);
    // Every other zone is complete by now, so 8 is the one possible answer.
    EXPECT_EQ(groups.current->PageIndex, 8);
}

TEST_F(GameBoard, TheSheetPoolGrowsAndIsReused) {
    pictures_["twelve"] = Stripes(40, 60, 4); // 4 × 3 zones
    ASSERT_TRUE(Open("twelve"));
    EXPECT_EQ(scene_.Groups->Pool().size(), 12u);
    pictures_["four"] = Stripes(20, 40, 4); // 2 × 2 zones
    ASSERT_TRUE(Open("four"));
    int active = 0;
    for (GroupViewItem* item : scene_.Groups->Pool()) active += item->Object().ActiveSelf();
    // The smaller picture needs 4 sheets; the other 8 stay in the pool, switched off, rather than
    // being destroyed.
    EXPECT_EQ(scene_.Groups->Pool().size(), 12u);
    EXPECT_EQ(active, 4);
}

TEST(BorderCrossing, FindsWhereTheLineFromTheCentreLeavesTheZone) {
    const SurfaceRect r{0, 0, 4, 2}; // x 0..4, z 0..2
    const Vec2 c{2, 1};
    struct Case {
        Vec2 to;
        std::optional<Vec2> expected;
    };
    // Worked example for the bottom edge: from (2, 1) to (3, -3) the step is (1, -4), which
    // reaches z = 0 after a quarter of the way, at x = 2.25. Towards (6, 3) the line meets x = 4
    // and z = 2 both at the halfway point, so neither edge claims it.
    const Case cases[] = {
        {{6, 1}, Vec2(4, 1)},     // right
        {{-2, 1}, Vec2(0, 1)},    // left
        {{2, 5}, Vec2(2, 2)},     // top
        {{3, -3}, Vec2(2.25f, 0)}, // bottom
        {{6, 3}, std::nullopt},   // exactly through the corner: no edge fits
    };
    for (const Case& k : cases) {
        auto got = BorderCrossing(r, c, k.to);
        // Must be an ASSERT: it guards reading k.expected below when a crossing was found but none
        // was expected.
        ASSERT_EQ(got.has_value(), k.expected.has_value()) << k.to.x << "," << k.to.y;
        if (got) {
            EXPECT_NEAR(got->x, k.expected->x, 1e-5);
            EXPECT_NEAR(got->y, k.expected->y, 1e-5);
        }
    }
}

TEST_F(GameBoard, InAZoneEveryDiamondShowsItsOwnLookAndSizeAndTheOverviewThePlainGem) {
    // Two zones of 20 × 20, the left one painted but for its top row.
    pictures_["two"] = Stripes(20, 20, 4);
    auto record = std::make_shared<ImageProgressData>("two");
    record->Progress = ProgressGrid(20, 20);
    // Paints 10 × 19 = 190 cells and leaves the 10 at y = 19 open, so the zone has diamonds to
    // look at but is not finished.
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 19; ++y) record->Progress->Set(x, y, true);
    record->UpdateProgress();
    GridBoardView& board = world_.CreateObject("board").AddComponent<GridBoardView>();
    board.grid = &Grid();
    ASSERT_TRUE(Open("two", record));
    world_.Frame();
    const GameArt& art = GameArt::Get();
    // Held by reference, so the checks after the zone opens read the renderer's current style and
    // cells.
    const GridRenderer& drawn = *board.Renderer();
    EXPECT_EQ(drawn.Style.Diamond, art.DiamondFlat) << "the overview";
    EXPECT_TRUE(drawn.Style.DiamondLooks.empty());

    Game().OnClickGroup(0, false);
    Settle();
    EXPECT_EQ(drawn.Style.Diamond, art.Diamonds) << "a zone";
    EXPECT_EQ(drawn.Style.DiamondLooks.size(), art.DiamondLooks.size());
    std::set<int> looks;
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 19; ++y) {
            const CellDiamond& d = Grid().Diamond(x, y);
            const GridCell& c = drawn.Cell(x, y);
            ASSERT_TRUE(c.HasDiamond);
            // The look is picked from a limited set by model, turn and shine, whereas the scale is
            // passed on exactly, cell by cell.
            EXPECT_EQ(c.DiamondLook, GameArt::DiamondLook(d.Model, d.Yaw, d.Smoothness));
            EXPECT_FLOAT_EQ(c.DiamondScale, d.Scale);
            EXPECT_FLOAT_EQ(d.Smoothness, PenManager::Smoothness(d.Color)) << "its colour's material";
            looks.insert(c.DiamondLook);
        }
    // A lower limit on variety; the exact spread of looks over the 190 cells is left free.
    EXPECT_GE(looks.size(), 4u) << "the diamonds are turned apart";

    // The nearest look drawn: a model's turns and shines.
    EXPECT_EQ(GameArt::DiamondLook(2, 0, 0.8f), GameArt::DiamondLookIndex(2, GameArt::DiamondTurns / 2, GameArt::DiamondShines - 1));
    // Yaw 0 is the middle turn, so turns lie on both sides of it and -5 falls on the first.
    // Smoothness 0.4 and 0.8 are the values PenManager gives black and white, here the first and
    // last shine.
    EXPECT_EQ(GameArt::DiamondLook(1, -5, 0.4f), GameArt::DiamondLookIndex(1, 0, 0));
    // Each argument is limited on its own, which keeps the index inside the table of looks.
    EXPECT_EQ(GameArt::DiamondLook(9, 99, 7), GameArt::DiamondLookIndex(GameArt::DiamondModels - 1, GameArt::DiamondTurns - 1, GameArt::DiamondShines - 1))
        << "out of range: the last";
}

TEST_F(GameBoard, TheHighlightBreathesFromItsNumbersColourAndTheFramesAreSizedFromTheStart) {
    pictures_["two"] = Stripes(20, 20, 4);
    GridBoardView& board = world_.CreateObject("board").AddComponent<GridBoardView>();
    board.grid = &Grid();
    ASSERT_TRUE(Open("two"));
    // The frames have their overview size before any zone was opened.
    auto& groups = *scene_.Groups;
    // The width is added once to each dimension, so it is the total for both sides together.
    const float wide = GroupController::FrameWidthZoomOut;
    for (GroupViewItem* item : groups.Pool())
        if (item->Object().ActiveSelf()) {
            EXPECT_FLOAT_EQ(item->FrameSize.x, item->size.x + wide);
            EXPECT_FLOAT_EQ(item->FrameSize.y, item->size.y + wide);
        }
    EXPECT_FLOAT_EQ(groups.WhiteFrameSize.x, groups.size.x + wide);

    Game().OnClickGroup(0, true);
    world_.Frame();
    // Right after the selection the lit cells wear their own number's colour, half a pulse later
    // the highlight colour.
    const ColorItemInfo* entry = Game().Model().GetColorItemInfoByNumber(scene_.ColorBar->SelectIndex);
    ASSERT_NE(entry, nullptr);
    // Reads the style anew at each call, since the colour changes from frame to frame. Vec3 drops
    // the alpha, which is checked separately.
    auto wash = [&] { return Vec3(board.Renderer()->Style.HighlightColor); };
    const ColorF from = entry->NumberColor, to = Grid().SelectNumberColor;
    // Not an exact match, because the pulse has already moved on by the frame that was run.
    EXPECT_LT(glm::distance(wash(), Vec3(from.R, from.G, from.B)), 0.05f);
    world_.RunFor(1.2);
    EXPECT_LT(glm::distance(wash(), Vec3(to.R, to.G, to.B)), 0.05f);
    EXPECT_GT(board.Renderer()->Style.HighlightColor.a, 0.8f) << "strongest at the highlight colour";
}

TEST_F(GameBoard, PaletteSplitsIntoPagesWithDots) {
    UIColorBar& bar = *scene_.ColorBar;
    PageInfo page;
    for (int n = 1; n <= 12; ++n) page.ItemsInfo.push_back({n, 10, n == 2 ? 10 : 0, false});
    bar.Initialize(page);
    // Also guards the division below.
    ASSERT_GT(bar.PageSize(), 0);
    const int perPage = bar.PageSize();
    // Rounds up: with 5 to a page, 12 numbers give 16 / 5 = 3 pages, the last one part full.
    EXPECT_EQ(bar.PageCount(), (12 + perPage - 1) / perPage);
    if (bar.PageCount() > 1) {
        EXPECT_TRUE(bar.Dots->Shown());
        EXPECT_EQ(bar.Dots->DotsCount(), bar.PageCount());
    }
    // Finished numbers go to the end (color_end_animation is 1).
    EXPECT_EQ(bar.ActiveItems().back()->Number, 2);
    EXPECT_TRUE(bar.ActiveItems().back()->Completed);
    // A page of m items is centred.
    EXPECT_FLOAT_EQ(UIColorBarItemsPage::SlotX(62, 3, 2, 0), -32.5f);
    EXPECT_FLOAT_EQ(UIColorBarItemsPage::SlotX(62, 3, 2, 1), 32.5f);

    // Few numbers: no dots, the plain strip.
    PageInfo few;
    few.ItemsInfo.push_back({1, 4, 0, false});
    few.ItemsInfo.push_back({3, 4, 0, false});
    // The same bar is filled again, so the dots and scrolling left from the 12 numbers have to be
    // switched off.
    bar.Initialize(few);
    EXPECT_EQ(bar.PageCount(), 1);
    EXPECT_FALSE(bar.Dots->Shown());
    EXPECT_FALSE(bar.Scroller->Enabled());

    // Progress shows from just over 1 % filled; selecting another number hides the old one's.
    bar.SetSelect(few.ItemsInfo[0]);
    UIColorBarItem* first = bar.GetColorBarByNumber(1);
    EXPECT_FALSE(first->ProgressView->ActiveSelf());
    few.ItemsInfo[0].CompleteCount = 1;
    // One cell of 4 gives a fill of 0.25, well past the threshold; with 0 of 4 the bar was hidden
    // even though the number was selected.
    bar.SendUseColor(few.ItemsInfo[0]);
    EXPECT_TRUE(first->ProgressView->ActiveSelf());
    EXPECT_FLOAT_EQ(first->ProgressFill, 0.25f);
    bar.SetSelect(few.ItemsInfo[1]);
    EXPECT_FALSE(first->ProgressView->ActiveSelf());
}

TEST_F(GameBoard, PaletteNumbersTakeTheInkThatReadsOnTheirSwatch) {
    UIColorBar& bar = *scene_.ColorBar;
    PageInfo page;
    page.ItemsInfo.push_back({1, 4, 0, false});
    bar.Initialize(page);
    UIColorBarItem& item = *bar.GetColorBarByNumber(1);
    struct Case {
        const char* name;
        ColorF swatch;
        bool darkDigits;
    };
    const Case cases[] = {
        {"white", {1, 1, 1, 1}, true},
        {"lemon", {1, 0.85f, 0.2f, 1}, true},
        {"golden yellow, not light enough to count as light", {0.98f, 0.72f, 0.05f, 1}, true},
        {"pale pink", {1, 0.78f, 0.82f, 1}, true},
        {"red", {0.93f, 0.16f, 0.29f, 1}, false},
        {"navy", {0.1f, 0.15f, 0.45f, 1}, false},
        {"black", {0, 0, 0, 1}, false},
    };
    for (const Case& c : cases) {
        item.SwatchColor = c.swatch;
        // The ink is chosen here from SwatchColor, so the swatch must be set first. One item
        // serves all cases, so a dark ink from an earlier case has to be replaced too.
        item.UpdateColor();
        const Color ink = c.darkDigits ? item.NumberColorForLight : item.NumberColorForDark;
        EXPECT_EQ(item.NumberText->Tint, ink) << c.name;
    }
}

TEST(PenMaterials, DarkerColoursShineLess) {
    EXPECT_FLOAT_EQ(PenManager::Smoothness({1, 1, 1, 1}), 0.8f);
    // A straight line from black to white would give 0.7 here, so shine does not fall evenly with
    // brightness.
    EXPECT_FLOAT_EQ(PenManager::Smoothness({0.75f, 0.75f, 0.75f, 1}), 0.6f);
    EXPECT_FLOAT_EQ(PenManager::Smoothness({0, 0, 0, 1}), 0.4f);
}

TEST(PageBlockMesh, IsAClosedSheetWithTheLatticeOnBothFaces) {
    struct Case {
        int W, H, D;
        bool Normalize;
    };
    for (const Case& c : {Case{5, 6, 1, true}, Case{1, 1, 1, false}, Case{3, 2, 4, true}}) {
        SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H) + "x" + std::to_string(c.D));
        PageBlock block;
        block.resolutionWidth = c.W;
        block.resolutionHeight = c.H;
        block.resolutionDepth = c.D;
        block.normalize = c.Normalize;
        block.Build();
        const std::size_t lattice = std::size_t(c.W + 1) * std::size_t(c.H + 1);
        // Depth adds no vertices: the sides are a single band joining the rims of the two
        // lattices. This must hold before the vertices are indexed below.
        ASSERT_EQ(block.vertices.size(), 2 * lattice);
        ASSERT_EQ(block.uvs.size(), 2 * lattice);
        // Each face has 2 triangles per cell, and the rim has 2 × (W + H) quads of 2 triangles.
        // For 5 × 6 that is 120 + 44 = 164 triangles, or 492 indices.
        EXPECT_EQ(block.triangles.size(), 3u * std::size_t(4 * c.W * c.H + 4 * (c.W + c.H)));
        // Depth is scaled too but doesn't count towards the longest side: 3 × 2 × 4 has s = 1/3
        // and its far corner at (1, -4/3, 2/3).
        const float s = c.Normalize ? 1.0f / float(std::max(c.W, c.H)) : 1.0f;
        const Vec3 far = block.vertices[block.At(c.W, c.H, true)];
        EXPECT_NEAR(far.x, s * float(c.W), 1e-5f);
        EXPECT_NEAR(far.y, -s * float(c.D), 1e-5f);
        EXPECT_NEAR(far.z, s * float(c.H), 1e-5f);
        // The faces share one texture across u: they meet at 0.5 on the x = W edge, and the back
        // runs on to 1 at x = 0, so it is mirrored.
        EXPECT_NEAR(block.uvs[block.At(c.W, 0)].x, 0.5f, 1e-6f);
        EXPECT_NEAR(block.uvs[block.At(c.W, 0, true)].x, 0.5f, 1e-6f);
        EXPECT_NEAR(block.uvs[block.At(0, c.H, true)].x, 1.0f, 1e-6f);
        EXPECT_NEAR(block.uvs[block.At(0, c.H)].y, 1.0f, 1e-6f);
        // Closed and wound one way: every edge is run once in each direction.
        std::map<std::pair<std::uint32_t, std::uint32_t>, int> runs;
        // Counts directed edges. Neighbouring triangles wound alike run their shared edge in
        // opposite directions, so a hole leaves an edge without a twin and a flipped triangle
        // repeats a direction.
        for (std::size_t t = 0; t < block.triangles.size(); t += 3)
            for (int e = 0; e < 3; ++e) ++runs[{block.triangles[t + e], block.triangles[t + (e + 1) % 3]}];
        for (const auto& [edge, count] : runs) {
            EXPECT_EQ(count, 1) << edge.first << "->" << edge.second;
            EXPECT_EQ(runs.count({edge.second, edge.first}), 1u) << edge.first << "->" << edge.second << " has no twin";
        }
        // The front face looks up.
        const auto& v = block.vertices;
        const auto& tr = block.triangles;
        // One triangle is enough: the edge check has shown that the winding agrees throughout, so
        // the first one settles which way the sheet faces.
        const Vec3 n = glm::cross(v[tr[1]] - v[tr[0]], v[tr[2]] - v[tr[0]]);
        EXPECT_GT(n.y, 0);
    }
}
