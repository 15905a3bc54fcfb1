#pragma once
// The seam to the backend that draws: it takes a finished draw list, and reads back what was
// drawn into an off-screen target. The engine never draws by itself.
#include "base/Result.h"
#include "engine/render/DrawList.h"

#include <cstdint>
#include <vector>

namespace pg {

class Camera;
class World;

class RenderDevice {
public:
    virtual ~RenderDevice() = default;
    // Draws every pass in order; passes into targets keep their pixels for ReadPixels.
    virtual void Draw(const DrawList& list) = 0;
    // RGBA8 pixels of the target, row 0 at the bottom.
    virtual Result<std::vector<std::uint8_t>> ReadPixels(const RenderTarget& target) = 0;
};

// Draws one camera into its target now (outside the frame loop) and reads the pixels back (RGBA8,
// row 0 at the bottom), or as a texture: the photograph of a finished picture. The camera must
// have a Target; it need not be enabled (a camera kept for photographs draws nothing otherwise).
Result<std::vector<std::uint8_t>> RenderToPixels(World& world, const Camera& camera, RenderDevice& device);
Result<TexturePtr> RenderToTexture(World& world, const Camera& camera, RenderDevice& device);

} // namespace pg
