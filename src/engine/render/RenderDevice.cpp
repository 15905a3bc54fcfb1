/*
 * Draws a single camera at once and hands back what landed in its target, as raw bytes or, built
 * on those, as a bilinear texture.
 */
#include "engine/render/RenderDevice.h"

#include "engine/World.h"
#include "engine/render/Camera.h"

namespace pg {

Result<std::vector<std::uint8_t>> RenderToPixels(World& world, const Camera& camera, RenderDevice& device) {
    // Checked before any drawing, because the target is dereferenced below.
    if (!camera.Target) return Error("RenderToTexture: the camera has no render target");
    DrawList list;
    world.BuildCameraDrawList(camera, list);
    device.Draw(list);
    return device.ReadPixels(*camera.Target);
}

Result<TexturePtr> RenderToTexture(World& world, const Camera& camera, RenderDevice& device) {
    PG_TRY(pixels, RenderToPixels(world, camera, device));
    return Texture::Create(camera.Target->Width(), camera.Target->Height(), std::move(pixels), TextureFilter::Bilinear);
}

} // namespace pg
