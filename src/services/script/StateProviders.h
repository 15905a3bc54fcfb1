#pragma once
// Members of the scripted-play state (`pixelgem --script`, command `state FILE`). The state
// writer (src/app/script) writes "windows", "top", "toasts" and "widgets" itself and then one
// member per provider registered here, in registration order: the menu adds "menu", the painting
// screen "game", advertising "ads". A provider returns null when it has nothing to say (a closed
// screen). Main thread only.
//
//   registration_ = script::StateProviders::Add("game", [this] { return json::Value{...}; });
#include "platform/json/Json.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pg::script {

using StateProvider = std::function<json::Value()>;

// Removes its provider when destroyed. Move-only.
class StateRegistration {
public:
    StateRegistration() = default;
    explicit StateRegistration(std::uint64_t id) : id_(id) {}
    StateRegistration(StateRegistration&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
    StateRegistration& operator=(StateRegistration&& other) noexcept;
    ~StateRegistration() { Reset(); }
    void Reset();

private:
    std::uint64_t id_ = 0;
};

class StateProviders {
public:
    // A later provider under the same name replaces the earlier one's output.
    [[nodiscard]] static StateRegistration Add(std::string member, StateProvider provider);
    // Every registered member in registration order (later duplicates win in Collect).
    static void Collect(json::Value& state);
    static void Remove(std::uint64_t id);
};

} // namespace pg::script
