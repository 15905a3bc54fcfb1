/*
 * Stores one bit per cell and converts the grid to and from images and the progress stream.
 * SetValue and GetValue share one bit layout, and the image conversions go through them. Save and
 * Load must keep the same field order: version, form flag, then either a PNG or the raw size and
 * bytes. cached_ holds the last image, so whatever changes the cells has to drop or replace it.
 */
#include "model/BitTexture.h"

#include "model/ProgressGrid.h"
#include "platform/image/ImageCodec.h"

#include <string>

namespace pg {
namespace {

std::size_t PackedSize(std::int32_t width, std::int32_t height) {
    // The product is taken in 64 bits so that it cannot overflow. A 10 × 10 grid needs 100 / 8 + 1
    // = 13 bytes; a 4 × 4 grid gets 3, one of them spare.
    return std::size_t(std::int64_t(width) * height / 8 + 1);
}

} // namespace

BitTexture::BitTexture(std::int32_t width, std::int32_t height) {
    // A negative or too large size leaves an empty 0 × 0 grid with no bytes.
    if (width < 0 || height < 0 || std::int64_t(width) * height > ProgressGrid::MaxCells) return;
    w = width;
    h = height;
    bytes.assign(PackedSize(w, h), 0);
}

void BitTexture::SetValue(int x, int y, bool value) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    std::size_t k = std::size_t(y) * std::size_t(w) + std::size_t(x);
    // w, h and bytes are public and may disagree, so the byte index is checked as well. With w =
    // 10, cell (3, 2) is k = 23, which is bit 7 of byte 2.
    if (k / 8 >= bytes.size()) return;
    std::uint8_t bit = std::uint8_t(1u << (k % 8));
    bytes[k / 8] = value ? (bytes[k / 8] | bit) : (bytes[k / 8] & ~bit);
    cached_.reset();
}

bool BitTexture::GetValue(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    std::size_t k = std::size_t(y) * std::size_t(w) + std::size_t(x);
    return k / 8 < bytes.size() && (bytes[k / 8] >> (k % 8) & 1) != 0;
}

void BitTexture::SetFromTexture(const Image& image) {
    *this = BitTexture(image.Width(), image.Height());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (image.GetPixel(x, y).A > 10) SetValue(x, y, true);
    // This has to follow the loop, since each SetValue clears cached_. CreateTexture then returns
    // the source image with its own colours, not a white one.
    cached_ = image;
}

Image BitTexture::CreateTexture() {
    if (cached_) return *cached_;
    Image image(w, h, Rgba8{255, 255, 255, 0});
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            if (GetValue(x, y)) image.SetPixel(x, y, {255, 255, 255, 255});
    cached_ = image;
    return image;
}

void BitTexture::Save(binary::Writer& writer) {
    writer.U8(version);
    auto png = image::EncodePng(CreateTexture(), image::PngFormat::Alpha);
    // The PNG is used only when it is no larger than the packed bytes; a failed encoding also
    // falls through to the raw form.
    if (png && png->size() <= bytes.size()) {
        writer.Bool(true);
        writer.I32(std::int32_t(png->size()));
        writer.Raw(*png);
        return;
    }
    writer.Bool(false);
    writer.I32(w);
    writer.I32(h);
    writer.I32(std::int32_t(bytes.size()));
    writer.Raw(bytes);
}

Result<void> BitTexture::Load(binary::Reader& reader) {
    reader.U8(); // version, not used
    bool imageForm = reader.Bool();
    if (!reader.Ok()) return Error("not a bit grid: " + reader.ErrorText());
    if (imageForm) {
        std::int32_t count = reader.ReadCount(1, "image byte");
        auto png = reader.Raw(std::size_t(count));
        if (!reader.Ok()) return Error("not a bit grid: " + reader.ErrorText());
        auto decoded = image::DecodePng(png);
        if (!decoded) return Error("bit grid image: " + decoded.Message());
        // Checked here because the constructor would silently turn an oversized image into an
        // empty grid.
        if (decoded->Width() * std::int64_t(decoded->Height()) > ProgressGrid::MaxCells)
            return Error("bit grid image is too large");
        SetFromTexture(*decoded);
        return {};
    }
    std::int32_t width = reader.I32();
    std::int32_t height = reader.I32();
    if (reader.Ok() && (width < 0 || height < 0 || std::int64_t(width) * height > ProgressGrid::MaxCells))
        reader.Fail("bad bit grid size " + std::to_string(width) + "x" + std::to_string(height));
    std::int32_t count = reader.ReadCount(1, "bit grid byte");
    // Extra bytes are accepted, too few are not. The size was checked above, so PackedSize never
    // sees a negative one here.
    if (reader.Ok() && std::size_t(count) < PackedSize(width, height))
        reader.Fail("bit grid of " + std::to_string(count) + " bytes cannot hold " + std::to_string(width) + "x" +
                    std::to_string(height) + " cells");
    auto packed = reader.Raw(std::size_t(count));
    if (!reader.Ok()) return Error("not a bit grid: " + reader.ErrorText());
    // Members change only after every check has passed, so a failed load leaves the grid as it
    // was.
    w = width;
    h = height;
    bytes.assign(packed.begin(), packed.end());
    cached_.reset();
    return {};
}

} // namespace pg
