#pragma once
// The photograph of a finished picture for the win window: what a camera sees, drawn off screen
// over a transparent background.
#include "engine/render/Texture.h"
#include "engine/time/Task.h"

namespace pg {

class Camera;
class RenderDevice;
class World;

// Draws `camera` into a temporary off-screen target of width × height cleared to transparent and
// copies the square of side `width` whose lower-left corner is (0, ⌊(height − width) / 2⌋) into an
// RGBA texture (rows outside the target stay transparent); the camera's own target and clear are
// put back. The texture comes back one tick later. Without a device, or when drawing fails
// (logged), the square is transparent.
//
// With `samples` above 1 the drawing is made that many times larger each way (at most 4, and no
// more than keeps it within 4096 pixels a side) and every pixel of the square is the average of
// its samples × samples pixels there (antialiasing; the board also shows the detailed look its
// cells have when seen that large).
Task<TexturePtr> SimpleCaptureTransparentScreenshot(World& world, Camera& camera, RenderDevice* device, int width,
                                                    int height, int samples = 1);

} // namespace pg
