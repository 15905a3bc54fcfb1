#include "engine/render/RenderDevice.h"

#include "engine/World.h"
#include "engine/render/Camera.h"

namespace pg {

Result<TexturePtr> RenderToTexture(World& world, const Camera& camera, RenderDevice& device) {
    if (!camera.Target) return Error("RenderToTexture: the camera has no render target");
    DrawList list;
    world.BuildCameraDrawList(camera, list);
    device.Draw(list);
    PG_TRY(pixels, device.ReadPixels(*camera.Target));
    return Texture::Create(camera.Target->Width(), camera.Target->Height(), std::move(pixels), TextureFilter::Bilinear);
}

} // namespace pg
