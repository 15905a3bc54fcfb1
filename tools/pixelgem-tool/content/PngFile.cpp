/*
 * Carries pictures between top-down rasters and PNG bytes by way of the game's bottom-up images.
 * Writing picks RGB or RGBA from the alpha values, flips the rows, encodes and then stores the
 * bytes; reading decodes and flips back. Both directions use the same row formula, so a round trip
 * keeps every row in its place.
 */
#include "content/PngFile.h"

#include "platform/Files.h"
#include "platform/image/ImageCodec.h"

#include <algorithm>

namespace pg::content {
namespace {

// Rasters keep rows from the top, the game's images from the bottom.
Image ToImage(const Raster& raster) {
    Image image(raster.Width, raster.Height);
    for (int y = 0; y < raster.Height; ++y)
        for (int x = 0; x < raster.Width; ++x) {
            Rgba p = raster.At(x, y);
            // In a picture 3 rows high, row 0 goes to 2, row 1 stays and row 2 goes to 0.
            image.SetPixel(x, raster.Height - 1 - y, {p.R, p.G, p.B, p.A});
        }
    return image;
}

} // namespace

Result<std::vector<std::uint8_t>> EncodePng(const Raster& raster) {
    if (raster.Width <= 0 || raster.Height <= 0) return Error("cannot encode an empty raster");
    // A single pixel with alpha 254 is enough to keep the alpha channel.
    bool opaque = std::all_of(raster.Pixels.begin(), raster.Pixels.end(), [](Rgba p) { return p.A == 255; });
    return image::EncodePng(ToImage(raster), opaque ? image::PngFormat::Rgb : image::PngFormat::Rgba);
}

Result<Raster> DecodePng(std::span<const std::uint8_t> bytes) {
    PG_TRY(image, image::DecodePng(bytes));
    Raster raster(image.Width(), image.Height());
    for (int y = 0; y < raster.Height; ++y)
        for (int x = 0; x < raster.Width; ++x) {
            Rgba8 p = image.GetPixel(x, raster.Height - 1 - y);
            raster.At(x, y) = {p.R, p.G, p.B, p.A};
        }
    return raster;
}

Result<void> WritePng(const std::filesystem::path& path, const Raster& raster) {
    // Encoding comes first, so a raster that cannot be encoded never touches the file.
    PG_TRY(bytes, EncodePng(raster));
    return files::WriteAtomic(path, bytes);
}

Result<Raster> ReadPng(const std::filesystem::path& path) {
    PG_TRY(bytes, files::ReadAll(path, 64ull << 20));
    return DecodePng(bytes);
}

} // namespace pg::content
