/*
 * Holds RGBA8 pixels in memory and tracks what an uploader still has to take. The pixel setters
 * write bytes and then call Changed, which raises the version, grows the dirty rectangle and drops
 * what was known about opacity. An uploader passes the version it holds to ChangedRect, copies
 * that rectangle or the whole texture, then calls MarkUploaded to start a new rectangle. Opacity
 * is scanned only when asked for and remembered until a change puts it in doubt. Sprites read the
 * texture's size and pixels to get texture coordinates and to tell whether their middle needs
 * blending.
 */
#include "engine/render/Texture.h"

#include "base/Log.h"
#include "engine/LiveCounts.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace pg {
namespace {
// Counts up from 1 and never hands an id out twice, even when textures are created on several
// threads.
std::uint64_t NextId() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}
std::atomic<std::size_t> liveTextures{0};
// Clamps before scaling, so values outside 0..1 cannot wrap around in the byte, and rounds to
// nearest: 0.5 gives 127.5, stored as 128.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
} // namespace

std::size_t LiveTextureCount() { return liveTextures.load(); }

std::shared_ptr<Texture> Texture::Create(int width, int height, std::vector<std::uint8_t> rgba, TextureFilter filter) {
    ++liveTextures;
    // The custom deleter pairs with the increment above, so the count drops when the last owner
    // lets go.
    auto t = std::shared_ptr<Texture>(new Texture(), [](Texture* dead) {
        delete dead;
        --liveTextures;
    });
    t->id_ = NextId();
    if (width > MaxSide || height > MaxSide) {
        Log::Error("Texture::Create: " + std::to_string(width) + "x" + std::to_string(height) +
                   " is larger than " + std::to_string(MaxSide) + " pixels a side; using an empty texture");
        width = height = 0;
        rgba.clear();
    }
    t->width_ = std::max(0, width);
    t->height_ = std::max(0, height);
    t->filter_ = filter;
    std::size_t expected = static_cast<std::size_t>(t->width_) * t->height_ * 4;
    if (rgba.size() != expected) {
        if (!rgba.empty())
            Log::Error("Texture::Create: " + std::to_string(rgba.size()) + " bytes for " + std::to_string(width) +
                       "x" + std::to_string(height) + " pixels; using a transparent texture");
        // An empty buffer lands here without a log line: it is the way to ask for a cleared
        // texture, and Solid uses it.
        rgba.assign(expected, 0);
    }
    t->pixels_ = std::move(rgba);
    return t;
}

std::shared_ptr<Texture> Texture::Solid(int width, int height, Color color, TextureFilter filter) {
    auto t = Create(width, height, {}, filter);
    for (int y = 0; y < t->height_; ++y)
        for (int x = 0; x < t->width_; ++x) t->SetPixel(x, y, color);
    return t;
}

Color Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return colors::Clear;
    const std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    return Color(p[0], p[1], p[2], p[3]) / 255.0f;
}

// An empty rectangle adds nothing, so its X and Y must not pull the result towards 0, 0. Otherwise
// the result is the bounding box: {0,0,2,2} with {5,1,1,1} gives {0,0,6,2}, including pixels in
// neither.
PixelRect PixelRect::Union(const PixelRect& o) const {
    if (Empty()) return o;
    if (o.Empty()) return *this;
    int x0 = std::min(X, o.X), y0 = std::min(Y, o.Y);
    int x1 = std::max(X + Width, o.X + o.Width), y1 = std::max(Y + Height, o.Y + o.Height);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Every pixel write after creation must end here, or the uploader keeps stale pixels and Opaque a
// stale answer.
void Texture::Changed(const PixelRect& rect, bool maybeTranslucent) {
    ++version_;
    dirty_ = dirty_.Union(rect);
    // Opaque pixels written into an opaque texture keep it opaque; otherwise it is looked at again.
    if (maybeTranslucent || alpha_ != Alpha::Opaque) alpha_ = Alpha::Unknown;
}

void Texture::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
    Changed({x, y, 1, 1}, p[3] != 255);
    // One translucent pixel settles the question, so the next Opaque call needs no scan.
    if (p[3] != 255) alpha_ = Alpha::Translucent;
}

void Texture::SetPixels(std::vector<std::uint8_t> rgba) {
    if (rgba.size() != pixels_.size()) {
        Log::Error("Texture::SetPixels: wrong pixel count; texture left unchanged");
        return;
    }
    pixels_ = std::move(rgba);
    Changed({0, 0, width_, height_}, true);
}

// Clips the block to the texture but keeps stepping through the source by its full width. With x =
// -2 and width 5 on a wide enough texture, x0 is 0 and x1 is 3: each row copies 12 bytes, starting
// two pixels into the source row.
void Texture::SetRegion(int x, int y, int width, int height, const std::uint8_t* rgba) {
    if (!rgba || width <= 0 || height <= 0) return;
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    int x1 = std::min(x + width, width_), y1 = std::min(y + height, height_);
    if (x1 <= x0 || y1 <= y0) return;
    const std::size_t row = std::size_t(x1 - x0) * 4;
    for (int ty = y0; ty < y1; ++ty)
        std::copy_n(rgba + (std::size_t(ty - y) * std::size_t(width) + std::size_t(x0 - x)) * 4, row,
                    &pixels_[(std::size_t(ty) * std::size_t(width_) + std::size_t(x0)) * 4]);
    Changed({x0, y0, x1 - x0, y1 - y0}, true);
}

// Scans alpha bytes up to the first one below 255 and keeps the answer. A texture without pixels
// counts as opaque, since nothing contradicts it.
bool Texture::Opaque() const {
    if (alpha_ == Alpha::Unknown) {
        alpha_ = Alpha::Opaque;
        for (std::size_t i = 3; i < pixels_.size(); i += 4)
            if (pixels_[i] != 255) {
                alpha_ = Alpha::Translucent;
                break;
            }
    }
    return alpha_ == Alpha::Opaque;
}

bool Texture::ChangedRect(std::uint64_t since, PixelRect& rect) const {
    // dirty_ only describes changes since uploaded_, so a caller holding another version must take
    // everything. 0 means nothing was uploaded yet.
    if (since == 0 || since != uploaded_) return false;
    rect = dirty_;
    return true;
}

void Texture::MarkUploaded() {
    uploaded_ = version_;
    dirty_ = {};
}

std::shared_ptr<Sprite> Sprite::FromTexture(TexturePtr texture, float pixelsPerUnit) {
    auto s = std::make_shared<Sprite>();
    if (texture) s->Region = Rect{{0, 0}, {float(texture->Width()), float(texture->Height())}};
    s->Texture = std::move(texture);
    s->PixelsPerUnit = pixelsPerUnit;
    return s;
}

bool Sprite::CentreOpaque() const {
    if (centreOpaque_ >= 0) return centreOpaque_ != 0;
    // Unlike Texture::Opaque, a missing or empty texture answers false here.
    bool opaque = Texture && Texture->Width() > 0 && Texture->Height() > 0;
    if (opaque) {
        int w = Texture->Width(), h = Texture->Height();
        // Widens the middle by one texel on each side, within the texture. A region from 0 to 32
        // with borders of 8 checks columns 7 to 24. Region and Border must be set before the first
        // call, because the result is kept.
        int x0 = std::max(0, int(Region.Min.x + Border.x) - 1), x1 = std::min(w, int(Region.Max.x - Border.z) + 1);
        int y0 = std::max(0, int(Region.Min.y + Border.y) - 1), y1 = std::min(h, int(Region.Max.y - Border.w) + 1);
        const std::vector<std::uint8_t>& px = Texture->Pixels();
        opaque = x0 < x1 && y0 < y1 && px.size() >= std::size_t(w) * std::size_t(h) * 4;
        for (int y = y0; opaque && y < y1; ++y)
            for (int x = x0; opaque && x < x1; ++x) opaque = px[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4 + 3] == 255;
    }
    centreOpaque_ = opaque ? 1 : 0;
    return opaque;
}

Rect Sprite::UvRect() const {
    // Without a size there is nothing to divide by, so the full 0..1 range stands in.
    if (!Texture || Texture->Width() == 0 || Texture->Height() == 0) return {{0, 0}, {1, 1}};
    Vec2 size(float(Texture->Width()), float(Texture->Height()));
    return {Region.Min / size, Region.Max / size};
}

} // namespace pg
