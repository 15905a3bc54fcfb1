#pragma once
// One placement tool and its uses. A limited tool keeps its count in the preferences under
// "<TypeName>_gameTool"; an unlimited one neither shows nor spends a count.
#include "game/tools/GameToolType.h"
#include "engine/Event.h"
#include "platform/prefs/Prefs.h"

#include <memory>
#include <string>

namespace pg {

class GameTool {
public:
    GameTool(prefs::PreferenceStore& store, GameToolType type, std::int32_t defaultCount, bool unlimit);

    static std::string PrefsKey(GameToolType type);

    GameToolType ToolType() const { return type_; }
    std::int32_t Count() const { return count_; }
    bool Unlimit() const { return unlimit_; }

    bool CanUse() const { return unlimit_ || count_ > 0; }
    // Spends one use of a limited tool that has any left.
    void Use();
    // Gives a spent use back (a placement taken back); nothing for an unlimited tool.
    void GiveBack();
    // The count becomes `count` (it is not added).
    void Reward(std::int32_t count);
    void ApplyUnlim(bool unlimit);
    // Seeds the count from `count` while nothing is stored for this tool yet; a stored count
    // (including 0) is kept.
    void UpdateIfNotSaved(std::int32_t count);

    Event<> Updated;

private:
    void EnsureCounter(std::int32_t defaultCount);
    void Store(std::int32_t count);

    prefs::PreferenceStore& store_;
    GameToolType type_;
    std::int32_t count_ = 0;
    bool unlimit_;
    std::unique_ptr<prefs::PrefsInt> countPrefs_;
};

} // namespace pg
