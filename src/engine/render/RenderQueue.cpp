/*
 * Maintains a camera's draw order across frames: Update refills the items when the set's version
 * changes, refreshes their keys, and sorts if a neighbouring pair is out of order.
 */
#include "engine/render/RenderQueue.h"

#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"

#include <algorithm>

namespace pg {
namespace {
// Sequence differs between items, so no ties remain and std::sort, which is not stable, still
// gives one fixed order.
bool Before(const RenderQueue::Item& a, const RenderQueue::Item& b) {
    if (a.Order != b.Order) return a.Order < b.Order;
    if (a.Distance != b.Distance) return a.Distance > b.Distance;
    return a.Sequence < b.Sequence;
}
} // namespace

const std::vector<RenderQueue::Item>& RenderQueue::Update(const ComponentSet<Renderer>& renderers, const Camera& camera) {
    const auto& live = renderers.Items();
    if (renderers.Version() != setVersion_) {
        setVersion_ = renderers.Version();
        items_.resize(live.size());
        for (std::size_t i = 0; i < live.size(); ++i) items_[i] = {live[i], 0, 0, std::uint32_t(i), false};
    }
    // Keys are read again every frame: sorting orders, layers and positions are plain fields.
    const Vec3 eye = camera.Object().GetTransform().Position();
    const std::uint32_t mask = camera.CullingMask;
    bool sorted = true;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        Item& item = items_[i];
        const Vec3 d = item.R->SortPoint() - eye;
        item.Order = item.R->SortingOrder;
        // Squared distance orders the same as distance and saves the root.
        item.Distance = glm::dot(d, d);
        // The & 31 keeps the shift in range: layer 33 tests bit 1. Hidden items stay in the list.
        item.Visible = (mask & (1u << (item.R->Layer & 31))) != 0;
        if (sorted && i > 0 && Before(item, items_[i - 1])) sorted = false;
    }
    if (!sorted) {
        std::sort(items_.begin(), items_.end(), Before);
        ++sorts_;
    }
    return items_;
}

} // namespace pg
