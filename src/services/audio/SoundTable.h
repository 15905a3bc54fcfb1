#pragma once
// The game's sounds by name: the two interface sounds and the painting screen's music. A clip is
// loaded from its asset the first time it is played.
#include <string>
#include <string_view>
#include <vector>

namespace pg {

struct NamedSound {
    std::string Name;  // "tap", "flip", "background"
    std::string Asset; // shipped file, without extension: "sounds/tap"
};

struct ScriptbleSounds {
    std::vector<NamedSound> Clips;

    // The first entry of that name, or nothing.
    const NamedSound* Find(std::string_view name) const {
        for (const auto& c : Clips)
            if (c.Name == name) return &c;
        return nullptr;
    }

    // The shipped table: assets/sounds/{tap,flip,background}.ogg.
    static ScriptbleSounds Default() {
        return {{{"tap", "sounds/tap"}, {"flip", "sounds/flip"}, {"background", "sounds/background"}}};
    }
};

} // namespace pg
