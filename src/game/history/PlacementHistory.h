#pragma once
// The last placements of the open zone, newest last, for taking them back (undo) and putting them
// down again (redo). Each keeps what the stamp changed: its cells, the number and tool (so the
// record's counters of that shape can be taken down again), whether a use of a limited tool was
// spent, and whether the record had been started before it.
#include "model/GameToolType.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

namespace pg {

struct PlacedStamp {
    std::int32_t Zone = 0;
    std::int32_t Number = 0;
    GameToolType Tool = GameToolType::Single;
    // Centre first, as the pen stamped them.
    std::vector<std::pair<int, int>> Cells;
    bool ChargeUsed = false;
    bool RecordStarted = false;
};

class PlacementHistory {
public:
    static constexpr std::size_t Limit = 20;

    // A new placement: the oldest beyond the limit is forgotten, and so is everything undone
    // (unless the placement is a redo of it).
    void Push(PlacedStamp placement, bool redoing = false);
    // The newest placement, while the stamp that made it is still being applied.
    PlacedStamp* Newest() { return done_.empty() ? nullptr : &done_.back(); }
    // Takes the newest placement back (kept for a redo) into `out`; false when there is nothing
    // to undo.
    bool Undo(PlacedStamp& out);
    // The placement undone last, taken off the redo list into `out`; false when there is nothing
    // to redo.
    bool Redo(PlacedStamp& out);
    void Clear();
    std::size_t UndoCount() const { return done_.size(); }
    std::size_t RedoCount() const { return undone_.size(); }

private:
    std::deque<PlacedStamp> done_;
    std::vector<PlacedStamp> undone_;
};

} // namespace pg
