/*
 * Turns a camera's view into a square texture in three stages: draw off screen, average down if
 * oversampled, then cut out the middle square. Pixels travel as tightly packed RGBA bytes with the
 * bottom row first. A failed drawing is passed on as an empty vector, which the later stages skip,
 * so the caller still gets a texture of the expected size.
 */
#include "game/Photograph.h"

#include "base/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/time/Routines.h"

#include <algorithm>
#include <cstring>

namespace pg {

namespace {

constexpr int MaxDrawingSide = 4096;

// The camera's drawing at `width` × `height` pixels, read back (row 0 at the bottom); empty when
// it could not be made.
std::vector<std::uint8_t> Draw(World& world, Camera& camera, RenderDevice* device, int width, int height) {
    if (!device) {
        Log::Error("[photograph] no device to draw with: the photograph is empty");
        return {};
    }
    const RenderTargetPtr ownTarget = camera.Target;
    const bool ownClear = camera.ClearColor;
    const Color ownBackground = camera.Background;
    camera.Target = RenderTarget::Create(width, height);
    camera.ClearColor = true;
    camera.Background = colors::Clear;
    auto pixels = RenderToPixels(world, camera, *device);
    // Put back before the result is examined, so a failed drawing also leaves the camera as it
    // was.
    camera.Target = ownTarget;
    camera.ClearColor = ownClear;
    camera.Background = ownBackground;
    if (pixels && pixels->size() >= std::size_t(width) * std::size_t(height) * 4) return std::move(*pixels);
    Log::Error("[photograph] " + (pixels ? std::string("too few pixels read back") : pixels.Message()));
    return {};
}

// Averages n × n blocks, weighted by alpha, so the colours at a see-through edge stay true.
std::vector<std::uint8_t> Shrink(const std::vector<std::uint8_t>& px, int width, int height, int n) {
    const int w = width / n, h = height / n;
    std::vector<std::uint8_t> out(std::size_t(w) * std::size_t(h) * 4, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t r = 0, g = 0, b = 0, a = 0;
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    const std::uint8_t* p = &px[(std::size_t(y * n + j) * std::size_t(width) + std::size_t(x * n + i)) * 4];
                    // Sixteen samples at most add up to 16 × 255 × 255 = 1,040,400, well within 32
                    // bits. One opaque sample of red 200 among three clear ones gives r = 51000
                    // and a = 255, so red stays 200 while alpha becomes 64.
                    r += p[0] * p[3], g += p[1] * p[3], b += p[2] * p[3], a += p[3];
                }
            std::uint8_t* q = &out[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
            // Where all samples are clear the colour stays zero, which also avoids dividing by
            // zero.
            if (a > 0) q[0] = std::uint8_t((r + a / 2) / a), q[1] = std::uint8_t((g + a / 2) / a), q[2] = std::uint8_t((b + a / 2) / a);
            q[3] = std::uint8_t((a + std::uint32_t(n * n) / 2) / std::uint32_t(n * n));
        }
    return out;
}

} // namespace

Task<TexturePtr> SimpleCaptureTransparentScreenshot(World& world, Camera& camera, RenderDevice* device, int width,
                                                    int height, int samples) {
    // The floor of 1 keeps the division by the longer side below valid. For 1080 × 1920 with 4
    // samples asked, 4096 / 1920 allows 2.
    width = std::max(1, width), height = std::max(1, height);
    // Never a drawing larger than renderers take on a side.
    samples = std::clamp(std::min(samples, MaxDrawingSide / std::max(width, height)), 1, 4);
    std::vector<std::uint8_t> drawn = Draw(world, camera, device, width * samples, height * samples);
    if (samples > 1 && !drawn.empty()) drawn = Shrink(drawn, width * samples, height * samples, samples);
    // The square of side width across the middle; rows beyond the drawing stay transparent.
    const std::size_t stride = std::size_t(width) * 4;
    std::vector<std::uint8_t> square(stride * std::size_t(width), 0);
    // Integer division rounds toward zero, so the negative case rounds by hand: 5 × 2 gives -2,
    // and the two drawn rows land in square rows 2 and 3.
    const int y0 = height >= width ? (height - width) / 2 : -((width - height + 1) / 2);
    for (int row = 0; row < width && !drawn.empty(); ++row) {
        const int from = y0 + row;
        if (from >= 0 && from < height) std::memcpy(&square[std::size_t(row) * stride], &drawn[std::size_t(from) * stride], stride);
    }
    TexturePtr image = Texture::Create(width, width, std::move(square), TextureFilter::Bilinear);
    // The world, camera and device are not used after this wait.
    co_await WaitTick();
    co_return image;
}

} // namespace pg
