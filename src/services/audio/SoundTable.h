#pragma once
// The game's sounds by name: the interface sounds, the painting screen's effects and its music. A
// clip is loaded from its asset the first time it is played.
#include <string>
#include <string_view>
#include <vector>

namespace pg {

struct NamedSound {
    std::string Name;  // "tap", "flip", "place", "complete", "win", "background"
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

    // The shipped table: assets/sounds/{tap,flip,place,complete,win,background}.ogg.
    static ScriptbleSounds Default() {
        return {{{"tap", "sounds/tap"},
                 {"flip", "sounds/flip"},
                 {"place", "sounds/place"},
                 {"complete", "sounds/complete"},
                 {"win", "sounds/win"},
                 {"background", "sounds/background"}}};
    }
};

} // namespace pg
