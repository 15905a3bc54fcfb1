#pragma once
// An off-screen image that a camera can draw into. The backend keeps the pixels on its side;
// ReadPixels goes through the RenderDevice (see RenderDevice.h).
#include <cstdint>
#include <memory>

namespace pg {

class RenderTarget {
public:
    // Opaque: only its colours matter, so the backend may keep it in the screen's own format
    // (copied to the screen fastest) and drop its alpha.
    static std::shared_ptr<RenderTarget> Create(int width, int height, bool opaque = false);
    std::uint64_t Id() const { return id_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Opaque() const { return opaque_; }

    // The backend lost what was drawn into it (its graphics device reset the targets): whoever
    // keeps a picture in it must draw it again, into a new target.
    bool ContentsLost() const { return lost_; }
    void MarkContentsLost() { lost_ = true; }

private:
    RenderTarget() = default;
    std::uint64_t id_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool opaque_ = false;
    bool lost_ = false;
};

using RenderTargetPtr = std::shared_ptr<RenderTarget>;

} // namespace pg
