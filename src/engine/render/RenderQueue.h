#pragma once
// The renderers one camera draws, in painter's order (SortingOrder, then far to near by the
// distance of their sort point, then the order they became live), kept from frame to frame. Each
// frame the keys are read again and checked in one pass; the list is sorted only when renderers
// came or went or the order no longer holds, so a still scene of many sprites is never re-sorted.
#include "engine/scene/ComponentSet.h"
#include "base/Math.h"

#include <cstdint>
#include <vector>

namespace pg {

class Camera;
class Renderer;

class RenderQueue {
public:
    struct Item {
        const Renderer* R = nullptr;
        int Order = 0;
        float Distance = 0;
        std::uint32_t Sequence = 0; // place in the set: the last tie-break
        bool Visible = false;       // on a layer the camera draws
    };

    // Brings the order up to date for this frame; draw the visible items in the order given.
    const std::vector<Item>& Update(const ComponentSet<Renderer>& renderers, const Camera& camera);
    // How many times the list was sorted (for tests and benchmarks).
    std::uint64_t Sorts() const { return sorts_; }

private:
    std::vector<Item> items_;
    std::uint64_t setVersion_ = ~std::uint64_t(0);
    std::uint64_t sorts_ = 0;
};

} // namespace pg
