/*
 * Creates off-screen target records, each with its own id counted from 1, so the default 0 marks
 * none, and sides of at least 1.
 */
#include "engine/render/RenderTarget.h"

#include <algorithm>
#include <atomic>

namespace pg {

std::shared_ptr<RenderTarget> RenderTarget::Create(int width, int height, bool opaque) {
    static std::atomic<std::uint64_t> next{1};
    auto t = std::shared_ptr<RenderTarget>(new RenderTarget());
    t->id_ = next++;
    t->width_ = std::max(1, width);
    t->height_ = std::max(1, height);
    t->opaque_ = opaque;
    return t;
}

} // namespace pg
