/*
 * Keeps one tool's uses in memory and in the preferences; a changed count is stored before Updated
 * is raised, so listeners read the new value.
 */
#include "game/tools/GameTool.h"

namespace pg {

GameTool::GameTool(prefs::PreferenceStore& store, GameToolType type, std::int32_t defaultCount, bool unlimit)
    : store_(store), type_(type), unlimit_(unlimit) {
    if (!unlimit_) {
        EnsureCounter(defaultCount);
        count_ = countPrefs_->Value();
    }
}

std::string GameTool::PrefsKey(GameToolType type) { return std::string(GameToolTypeName(type)) + "_gameTool"; }

void GameTool::EnsureCounter(std::int32_t defaultCount) {
    if (!countPrefs_) countPrefs_ = std::make_unique<prefs::PrefsInt>(store_, PrefsKey(type_), defaultCount);
}

void GameTool::Store(std::int32_t count) {
    count_ = count;
    // A tool that started unlimited has no counter until its first reward or seeding.
    EnsureCounter(count);
    countPrefs_->Set(count);
}

void GameTool::Use() {
    if (unlimit_ || count_ <= 0) return;
    Store(count_ - 1);
    Updated.Raise();
}

void GameTool::GiveBack() {
    if (unlimit_) return;
    Store(count_ + 1);
    Updated.Raise();
}

void GameTool::Reward(std::int32_t count) {
    Store(count);
    Updated.Raise();
}

void GameTool::ApplyUnlim(bool unlimit) {
    // The count stays as it was; when limiting a tool, call this before UpdateIfNotSaved, which
    // returns early while the tool is unlimited.
    unlimit_ = unlimit;
    Updated.Raise();
}

void GameTool::UpdateIfNotSaved(std::int32_t count) {
    if (unlimit_) return;
    // Taken before EnsureCounter, after which the pointer is always set and the stored count would
    // never be loaded.
    bool created = !countPrefs_;
    EnsureCounter(count);
    if (!countPrefs_->Exists()) {
        Store(count);
        Updated.Raise();
    } else if (created) {
        // The tool started unlimited, so its stored count was never read: take it now rather than
        // showing 0 uses until the next start.
        count_ = countPrefs_->Value();
        Updated.Raise();
    }
}

} // namespace pg
