#pragma once
// An off-screen image that a camera can draw into. The backend keeps the pixels on its side;
// ReadPixels goes through the RenderDevice (see RenderDevice.h).
#include <cstdint>
#include <memory>

namespace pg {

class RenderTarget {
public:
    static std::shared_ptr<RenderTarget> Create(int width, int height);
    std::uint64_t Id() const { return id_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    RenderTarget() = default;
    std::uint64_t id_ = 0;
    int width_ = 0;
    int height_ = 0;
};

using RenderTargetPtr = std::shared_ptr<RenderTarget>;

} // namespace pg
