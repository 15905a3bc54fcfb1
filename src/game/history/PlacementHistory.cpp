/*
 * Moves placements between a done queue and an undone stack; Redo only hands a placement out, and
 * it rejoins the done queue when the caller pushes it with redoing set, which spares the remaining
 * redos.
 */
#include "game/history/PlacementHistory.h"

namespace pg {

void PlacementHistory::Push(PlacedStamp placement, bool redoing) {
    if (!redoing) undone_.clear();
    done_.push_back(std::move(placement));
    while (done_.size() > Limit) done_.pop_front();
}

bool PlacementHistory::Undo(PlacedStamp& out) {
    if (done_.empty()) return false;
    undone_.push_back(std::move(done_.back()));
    done_.pop_back();
    out = undone_.back();
    return true;
}

bool PlacementHistory::Redo(PlacedStamp& out) {
    if (undone_.empty()) return false;
    out = std::move(undone_.back());
    undone_.pop_back();
    return true;
}

void PlacementHistory::Clear() {
    done_.clear();
    undone_.clear();
}

} // namespace pg
