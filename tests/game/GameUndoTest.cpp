// Taking placements back and putting them down again, and the hint, on a headless painting screen:
// what an undo restores (cells, counts, the record, tool uses, palette and progress views), the
// limits of the history, and that a hint moves the pen without placing anything.
#include "GameFixture.h"

using namespace pg;
using namespace pgtest;

namespace {

// 6 × 4, one page: number 1 (red) in columns 0–1, 2 (blue) in 2–3, 3 (yellow) in 4–5; a single
// blue cell at (0, 3) top left.
const std::vector<std::string> kSmall = {
    "babbcc",
    "aabbcc",
    "aabbcc",
    "aabbcc",
};

// Fixture for comparing whole game states. A test calls Take before and after a placement, then
// checks that Undo or Redo leads back to an equal Snapshot, so a side effect that is not reverted
// shows up even if the test never names it.
class GameUndo : public GameFixture {
protected:
    // Number 1 has to be the selected one here, because the tests stamp columns 0 and 1 next and
    // Take reads the zone counters of number 1. An ASSERT inside a helper returns from the helper
    // only, so the calling test still runs on after a failure.
    void OpenSmall() {
        pictures_["small"] = Picture(kSmall);
        ASSERT_TRUE(Open("small"));
        Settle();
        ASSERT_EQ(scene_.ColorBar->SelectIndex, 1);
    }
    // Everything an undo must give back, read from the model, the record, the tools and the views.
    struct Snapshot {
        // Cells are stored column by column, so cell (x, y) sits at index x * Height + y: in the 6
        // × 4 picture (1, 3) is entry 7. Model, record, highlight and diamond are kept apart
        // because an undo has to bring all four back together.
        std::vector<bool> filled, recordFilled, highlighted, diamonds;
        std::vector<std::int32_t> pageDone, pictureDone;
        StampsAmount stamps, zone, zoneOfNumber, zoneOfNumberTemp;
        std::int32_t columnUses = 0;
        // The ring and the palette fills are compared exactly, with no tolerance, so an undo must
        // arrive at the same float and not merely close to it.
        float zoomProgress = 0;
        std::vector<float> paletteFill;
        bool started = false;
        // The defaulted comparison picks up a newly added field by itself; PrintTo does not and
        // has to be extended by hand.
        bool operator==(const Snapshot&) const = default;
        // GoogleTest finds this friend through the argument type and uses it when an EXPECT_EQ on
        // two snapshots fails. Cells are printed as 1 or a dot, so the differing position can be
        // read off by eye.
        friend void PrintTo(const Snapshot& s, std::ostream* os) {
            auto bits = [os](const char* name, const std::vector<bool>& v) {
                *os << name << " ";
                for (bool b : v) *os << (b ? '1' : '.');
                *os << "; ";
            };
            bits("filled", s.filled);
            bits("record", s.recordFilled);
            bits("lit", s.highlighted);
            bits("diamonds", s.diamonds);
            *os << "done";
            for (auto n : s.pageDone) *os << " " << n;
            *os << " /";
            for (auto n : s.pictureDone) *os << " " << n;
            *os << "; stamps " << s.stamps.amount1x1 << "," << s.stamps.amount1x3 << "," << s.stamps.amount3x1
                << " zone " << s.zone.amount1x1 << "," << s.zone.amount1x3 << " of 1 " << s.zoneOfNumber.amount1x1
                << "," << s.zoneOfNumber.amount1x3 << " temp " << s.zoneOfNumberTemp.amount1x1 << ","
                << s.zoneOfNumberTemp.amount1x3 << "; column uses " << s.columnUses << "; zoom ring "
                << s.zoomProgress << "; palette";
            for (float f : s.paletteFill) *os << " " << f;
            *os << "; started " << s.started;
        }
    };
    // The values are copied out, so a snapshot stays as it was while the game goes on. It reads
    // page 0 and number 1 only, which suits one-page pictures.
    Snapshot Take() {
        Snapshot s;
        const ImageViewInfo& m = Game().Model();
        for (int x = 0; x < m.Width; ++x)
            for (int y = 0; y < m.Height; ++y) {
                s.filled.push_back(m.Cell(x, y).isComplete);
                s.recordFilled.push_back(record_->Progress->Get(x, y));
                const Node* n = Grid().ExistingNode(x, y);
                // A cell without a node counts as not highlighted.
                s.highlighted.push_back(n && n->IsSelected);
                s.diamonds.push_back(Grid().Diamond(x, y).Placed);
            }
        for (const ItemInfo& item : Area().Pages[0].ItemsInfo) s.pageDone.push_back(item.CompleteCount);
        for (const ColorItemInfo& e : m.ColorsMas) s.pictureDone.push_back(e.CompleteCount);
        s.stamps = record_->GetStampsAmount();
        ZoneStamps& zone = record_->GetZoneStamps(0);
        s.zone = zone.stamps;
        s.zoneOfNumber = zone.GetNumberStamps(1);
        s.zoneOfNumberTemp = zone.GetNumberTempStamps(1);
        s.columnUses = tools_->Tool(GameToolType::TripleVerctical).Count();
        s.zoomProgress = scene_.Zoom->Progress;
        for (const ItemInfo& item : Area().Pages[0].ItemsInfo)
            s.paletteFill.push_back(scene_.ColorBar->GetColorBarByNumber(item.Number)->ProgressFill);
        s.started = record_->Started;
        return s;
    }
    // Passing false selects the tool without marking it as the player's own change. The tool stays
    // selected afterwards, which later plain StampAt calls and the redo check rely on.
    void Stamp(GameToolType tool, int x, int y) {
        tools_->SetSelected(tools_->Tool(tool), false);
        StampAt(x, y);
    }
};

} // namespace

TEST_F(GameUndo, EachUndoGivesBackWhatItsPlacementChangedAndRedoPutsItDownAgain) {
    OpenSmall();
    const Snapshot untouched = Take();
    Stamp(GameToolType::TripleVerctical, 0, 1); // (0, 0), (0, 1), (0, 2): one use of the column tool
    const Snapshot afterColumn = Take();
    ASSERT_NE(afterColumn, untouched);
    // The column tool started with 5 uses and one placement costs one use, however many cells it
    // covers.
    ASSERT_EQ(afterColumn.columnUses, 4);
    Stamp(GameToolType::Single, 1, 3);
    ASSERT_EQ(record_->Progress->FilledCount(), 4);

    EXPECT_TRUE(Game().Undo());
    EXPECT_EQ(Take(), afterColumn);
    // The event's count is the number of cells taken back, not of placements: 1 for the single
    // cell here, 3 for the column below.
    EXPECT_EQ(std::get<std::int32_t>(Last("app_game_undo")->Params.at("count")), 1);
    EXPECT_TRUE(Game().Undo());
    EXPECT_EQ(Take(), untouched) << "the column tool has its use back and the record is as it was";
    EXPECT_EQ(std::get<std::int32_t>(Last("app_game_undo")->Params.at("count")), 3);
    EXPECT_EQ(std::get<std::string>(Last("app_game_undo")->Params.at("picture_id")), "small");
    EXPECT_FALSE(Game().Undo()) << "nothing left to take back";
    // The refused third call reported nothing.
    EXPECT_EQ(Count("app_game_undo"), 2);

    // Redo stamps the column again with its own tool, whichever is selected now.
    ASSERT_EQ(tools_->Selected().ToolType(), GameToolType::Single);
    EXPECT_TRUE(Game().Redo());
    // Redo's result is read after a few frames, whereas the undo above was checked at once.
    world_.Frames(8);
    EXPECT_EQ(Take(), afterColumn);
    // The column can be undone again, while the single cell at (1, 3) still waits to be redone.
    EXPECT_EQ(Game().History().UndoCount(), 1u);
    EXPECT_EQ(Game().History().RedoCount(), 1u);
    // A new placement forgets what was undone.
    Stamp(GameToolType::Single, 1, 0);
    EXPECT_EQ(Game().History().RedoCount(), 0u);
    EXPECT_FALSE(Game().Redo());
    // The undone state is what the next save point writes.
    EXPECT_TRUE(Game().Undo());
    record_->UpdateProgress();
    auto saved = ImageProgressData::FromBytes(record_->ToBytes());
    ASSERT_TRUE(saved);
    // The three cells are the column's; the stamp at (1, 0) was undone before saving.
    EXPECT_EQ(saved->Progress->FilledCount(), 3);
    EXPECT_FALSE(saved->Progress->Get(1, 0));
}

TEST_F(GameUndo, UndoingTheCellThatFinishedANumberOpensItAgain) {
    OpenSmall();
    // Number 2 has one cell outside its block: fill the whole of 2, then take its last cell back.
    Game().SelectNumber(2, {});
    // Nine cells: the eight of the block and the stray one at (0, 3). (3, 3) comes last, so it is
    // the one that completes the number and the one Undo removes.
    const std::vector<std::pair<int, int>> cells = {{0, 3}, {2, 0}, {2, 1}, {2, 2}, {2, 3}, {3, 0}, {3, 1}, {3, 2}, {3, 3}};
    for (auto [x, y] : cells) Stamp(GameToolType::Single, x, y);
    ASSERT_TRUE(Area().Pages[0].GetItemInfoByNumber(2)->IsComplete());
    ASSERT_NE(scene_.ColorBar->SelectIndex, 2) << "the next number was offered";
    world_.RunFor(1);
    ASSERT_TRUE(scene_.ColorBar->GetColorBarByNumber(2)->Completed);

    EXPECT_TRUE(Game().Undo());
    EXPECT_FALSE(Area().Pages[0].GetItemInfoByNumber(2)->IsComplete());
    EXPECT_EQ(scene_.ColorBar->SelectIndex, 2);
    EXPECT_FALSE(scene_.ColorBar->GetColorBarByNumber(2)->Completed);
    EXPECT_TRUE(Grid().ExistingNode(3, 3)->IsSelected) << "the cell lights up for the stamp again";
    // (0, 0) belongs to number 1, so the highlight has really moved back to number 2.
    EXPECT_FALSE(Grid().ExistingNode(0, 0)->IsSelected);
    StampAt(3, 3);
    EXPECT_TRUE(Area().Pages[0].GetItemInfoByNumber(2)->IsComplete());
}

TEST_F(GameUndo, TheHistoryKeepsTheLastTwentyPlacementsOfTheOpenZoneOnly) {
    // 10 × 8, one page of number 1 with a cell of 2 so the zone stays open.
    std::vector<std::string> rows(8, std::string(10, 'a'));
    // Row 0 is the top one, so the 'b' lies at (9, 7), out of reach of the 25 stamps, which end at
    // (4, 2).
    rows[0][9] = 'b';
    pictures_["wide"] = Picture(rows);
    ASSERT_TRUE(Open("wide"));
    Settle();
    for (int i = 0; i < 25; ++i) Stamp(GameToolType::Single, i % 10, i / 10);
    ASSERT_EQ(record_->Progress->FilledCount(), 25);
    int undone = 0;
    while (Game().Undo()) ++undone;
    EXPECT_EQ(undone, int(PlacementHistory::Limit));
    // 25 placed minus the 20 that could be undone.
    EXPECT_EQ(record_->Progress->FilledCount(), 5);

    // Leaving the zone forgets it; so does finishing it.
    for (int i = 0; i < 3; ++i) Game().Redo();
    world_.Frames(8);
    ASSERT_EQ(Game().History().UndoCount(), 3u);
    Game().MoveToSelectMode(false, "test");
    EXPECT_EQ(Game().History().UndoCount(), 0u);
    EXPECT_FALSE(Game().Undo());
}

TEST_F(GameUndo, TheLastPlacementOfAPictureIsNotTakenBack) {
    pictures_["tiny"] = Picture({"ab"});
    ASSERT_TRUE(Open("tiny"));
    Settle();
    StampAt(0, 0);
    // The first cell already completes number 1, yet its placement can still be undone; finishing
    // the picture is what closes the history.
    ASSERT_EQ(Game().History().UndoCount(), 1u);
    StampAt(1, 0);
    ASSERT_TRUE(record_->Finished);
    EXPECT_FALSE(Game().Undo());
    EXPECT_TRUE(record_->Progress->AllFilled());
}

TEST_F(GameUndo, AHintMovesThePenOntoTheNearestFreeCellOfTheNumberWithoutPlacing) {
    OpenSmall();
    Stamp(GameToolType::Single, 1, 1);
    const Vec3 before = Pen().Object().GetTransform().Position();
    const StampsAmount stamps = record_->GetStampsAmount();
    ASSERT_TRUE(Game().Hint());
    world_.RunFor(0.5);
    const auto [x, y] = Grid().GetIndexNode(Pen().Object().GetTransform().Position());
    EXPECT_NE(Pen().Object().GetTransform().Position(), before);
    EXPECT_EQ(Grid().ExistingNode(x, y)->Number, 1);
    EXPECT_FALSE(Game().Model().Cell(x, y).isComplete);
    // The free neighbours of number 1 are (0, 1), (1, 0) and (1, 2); any of them passes, while (2,
    // 1) is blue.
    EXPECT_EQ(std::abs(x - 1) + std::abs(y - 1), 1) << "a neighbour of the filled cell";
    EXPECT_EQ(record_->Progress->FilledCount(), 1);
    EXPECT_EQ(record_->GetStampsAmount(), stamps);
    // The one entry is the stamp at (1, 1); the hint adds none.
    EXPECT_EQ(Game().History().UndoCount(), 1u);
    EXPECT_EQ(std::get<std::string>(Last("app_game_hint")->Params.at("picture_id")), "small");
}

TEST_F(GameUndo, AHintInTheOverviewOpensTheNextUnfinishedZone) {
    pictures_["two"] = Stripes(20, 20, 4);
    ASSERT_TRUE(Open("two"));
    Settle();
    ASSERT_TRUE(scene_.Groups->SelectionModeOn);
    ASSERT_TRUE(Game().Hint());
    // The longer wait covers both the zone opening and the pen's move that follows it.
    Settle(3);
    EXPECT_FALSE(scene_.Groups->SelectionModeOn);
    ASSERT_NE(Area().CurrentPage(), nullptr);
    const auto [x, y] = Grid().GetIndexNode(Pen().Object().GetTransform().Position());
    const Node* node = Grid().ExistingNode(x, y);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->IsSelected) << "the pen went on to a cell of the selected number";
    EXPECT_EQ(record_->Progress->FilledCount(), 0);
}

TEST_F(GameUndo, AHintOutOfTheViewOfAZoomedInBoardBringsTheViewOverTheCell) {
    // 20 × 20 in two zones of 10 columns: number 1 fills columns 0–4 of the left zone.
    pictures_["two"] = Stripes(20, 20, 4);
    ASSERT_TRUE(Open("two"));
    Settle();
    Game().OnClickGroup(0, false);
    Settle();
    const Vec2 screen = world_.ScreenSize();
    // Projects through the camera as it stands at the call, so the answer changes when the view
    // moves.
    auto onScreen = [&](Vec3 p) {
        const Vec2 s = ScreenOf(p);
        return s.x >= 0 && s.y >= 0 && s.x <= screen.x && s.y <= screen.y;
    };
    Pen().CanStampAt = onScreen;
    // Close in and look at the far side of the zone, away from the number's cells and the pen.
    scene_.CameraRig->ZoomBy(4);
    ASSERT_TRUE(scene_.CameraRig->ZoomedIn());
    // (9, 19) is a corner of the left zone, columns away from number 1, so the hint has to move
    // the view.
    scene_.CameraRig->PanTo(Grid().GetPosition(9, 19));
    ASSERT_TRUE(Game().Hint());
    world_.RunFor(0.5);
    const Vec3 pen = Pen().Object().GetTransform().Position();
    const auto [x, y] = Grid().GetIndexNode(pen);
    ASSERT_NE(Grid().ExistingNode(x, y), nullptr);
    EXPECT_EQ(Grid().ExistingNode(x, y)->Number, scene_.ColorBar->SelectIndex);
    // The cell's own position is tested, not the pen's, so the view must really have come over it.
    EXPECT_TRUE(onScreen(Grid().GetPosition(x, y))) << "cell " << x << ", " << y;
    EXPECT_TRUE(scene_.CameraRig->ZoomedIn()) << "the player's zoom is kept";
}
