#include "content/PngFile.h"

#include "platform/Files.h"

#include <png.h>

#include <algorithm>

namespace pg::content {

Result<std::vector<std::uint8_t>> EncodePng(const Raster& raster) {
    if (raster.Width <= 0 || raster.Height <= 0) return Error("cannot encode an empty raster");
    bool opaque = std::all_of(raster.Pixels.begin(), raster.Pixels.end(), [](Rgba p) { return p.A == 255; });
    int channels = opaque ? 3 : 4;
    std::vector<std::uint8_t> pixels;
    pixels.reserve(raster.Pixels.size() * channels);
    for (Rgba p : raster.Pixels) {
        pixels.insert(pixels.end(), {p.R, p.G, p.B});
        if (!opaque) pixels.push_back(p.A);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(raster.Width);
    image.height = png_uint_32(raster.Height);
    image.format = opaque ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr))
        return Error(std::string("cannot encode PNG: ") + image.message);
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr))
        return Error(std::string("cannot encode PNG: ") + image.message);
    out.resize(size);
    return out;
}

Result<Raster> DecodePng(std::span<const std::uint8_t> bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return Error(std::string("not a PNG image: ") + image.message);
    if (image.width == 0 || image.height == 0 || image.width > 4096 || image.height > 4096) {
        png_image_free(&image);
        return Error("PNG image size out of range");
    }
    image.format = PNG_FORMAT_RGBA;
    Raster raster(int(image.width), int(image.height));
    if (!png_image_finish_read(&image, nullptr, raster.Pixels.data(), 0, nullptr))
        return Error(std::string("cannot decode PNG: ") + image.message);
    return raster;
}

Result<void> WritePng(const std::filesystem::path& path, const Raster& raster) {
    PG_TRY(bytes, EncodePng(raster));
    return files::WriteAtomic(path, bytes);
}

Result<Raster> ReadPng(const std::filesystem::path& path) {
    PG_TRY(bytes, files::ReadAll(path, 64ull << 20));
    return DecodePng(bytes);
}

} // namespace pg::content
