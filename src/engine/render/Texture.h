#pragma once
// Textures are RGBA8 pixels owned by the engine; the backend uploads a texture when it first sees
// it and again whenever its Version changes: only the rectangle of pixels changed since its last
// upload when it can (ChangedRect), the whole texture otherwise. Row 0 is the bottom row, as in
// screen space.
#include "base/Math.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace pg {

enum class TextureFilter { Point, Bilinear };

// A rectangle of whole pixels: X, Y of its bottom-left pixel (row 0 at the bottom), width, height.
struct PixelRect {
    int X = 0, Y = 0, Width = 0, Height = 0;
    bool Empty() const { return Width <= 0 || Height <= 0; }
    PixelRect Union(const PixelRect& o) const;
    bool operator==(const PixelRect&) const = default;
};

class Texture {
public:
    // Larger sizes are refused (an empty texture and a log line): no device draws them, and a
    // damaged size must not become a huge allocation.
    static constexpr int MaxSide = 16384;

    // Pixels are width × height × 4 bytes; a wrong count gives a transparent texture of that size.
    static std::shared_ptr<Texture> Create(int width, int height, std::vector<std::uint8_t> rgba,
                                           TextureFilter filter = TextureFilter::Bilinear);
    static std::shared_ptr<Texture> Solid(int width, int height, Color color,
                                          TextureFilter filter = TextureFilter::Point);

    std::uint64_t Id() const { return id_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    TextureFilter Filter() const { return filter_; }
    void SetFilter(TextureFilter filter) { filter_ = filter; ++version_; }
    const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
    // Bumped by every change, so the backend knows to upload again.
    std::uint64_t Version() const { return version_; }

    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color color);
    void SetPixels(std::vector<std::uint8_t> rgba);
    // Writes a block of pixels (width × height × 4 bytes, rows from the bottom) with its
    // bottom-left pixel at x, y; the part outside the texture is left out.
    void SetRegion(int x, int y, int width, int height, const std::uint8_t* rgba);

    // Every pixel has alpha 255 (worked out again after a change, when asked).
    bool Opaque() const;

    // The pixels changed since version `since`, when this texture can tell (the version its last
    // MarkUploaded saw): false when the whole texture must be taken. An empty rectangle with true
    // means no pixel changed (the filter may have).
    bool ChangedRect(std::uint64_t since, PixelRect& rect) const;
    // The backend has taken every change up to now.
    void MarkUploaded();

private:
    Texture() = default;
    std::uint64_t id_ = 0;
    int width_ = 0;
    int height_ = 0;
    TextureFilter filter_ = TextureFilter::Bilinear;
    void Changed(const PixelRect& rect, bool maybeTranslucent);
    std::vector<std::uint8_t> pixels_;
    std::uint64_t version_ = 1;
    std::uint64_t uploaded_ = 0; // the version MarkUploaded saw; dirty_ covers changes since
    PixelRect dirty_;
    mutable enum class Alpha : std::uint8_t { Unknown, Opaque, Translucent } alpha_ = Alpha::Unknown;
};

using TexturePtr = std::shared_ptr<Texture>;

// A region of a texture drawn as an image: pixel rectangle, pivot (fraction of the region),
// pixels per world unit, and nine-slice borders in pixels (left, bottom, right, top).
struct Sprite {
    TexturePtr Texture;
    pg::Rect Region;
    Vec2 Pivot{0.5f, 0.5f};
    float PixelsPerUnit = 100;
    Vec4 Border{0, 0, 0, 0};

    static std::shared_ptr<Sprite> FromTexture(TexturePtr texture, float pixelsPerUnit = 100);
    Vec2 Size() const { return Region.Size(); }
    // The region in texture coordinates (0..1).
    pg::Rect UvRect() const;
    // Whether the part inside the border (and the texels next to it, which filtering reaches)
    // is fully opaque: a sliced image's middle then needs no blending. Worked out once.
    bool CentreOpaque() const;

private:
    mutable std::int8_t centreOpaque_ = -1;
};

using SpritePtr = std::shared_ptr<Sprite>;

} // namespace pg
