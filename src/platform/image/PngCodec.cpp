// PNG through libpng. libpng reports errors by longjmp; every function that calls into it keeps
// only trivially destructible locals, and the objects it fills live in the caller's frame.
#include "platform/image/ImageCodec.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

namespace pg::image {
namespace {

constexpr std::uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Deflate cannot shrink data by more than about 1032:1, so image data that needs more raw bytes
// than this many times the whole file cannot be complete; refuse it before allocating.
constexpr std::uint64_t MaxDeflateRatio = 1040;

// State shared between one libpng run and its callbacks, which get it both as error pointer and as
// I/O pointer. Reading uses Input, Position and Limit; writing uses Output. It must outlive the
// png struct, and Error must still be readable after the longjmp.
struct PngContext {
    std::span<const std::uint8_t> Input;
    std::size_t Position = 0;
    Bytes* Output = nullptr;
    char Error[256] = {};
    DecodeLimit Limit;
};

// Must not return, as libpng cannot carry on after an error. The text is copied first because it
// may sit in a buffer of a frame that the jump abandons, as the size message in ReadPng does.
void OnError(png_structp png, png_const_charp message) {
    auto* context = static_cast<PngContext*>(png_get_error_ptr(png));
    std::snprintf(context->Error, sizeof context->Error, "%s", message ? message : "unknown error");
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnRead(png_structp png, png_bytep out, png_size_t count) {
    auto* context = static_cast<PngContext*>(png_get_io_ptr(png));
    // Position never passes the end of Input, so comparing with what is left cannot wrap, as
    // adding count to Position could. With 100 bytes and Position 90, a request for 20 exceeds the
    // 10 left and fails.
    if (count > context->Input.size() - context->Position) png_error(png, "file is truncated");
    std::memcpy(out, context->Input.data() + context->Position, count);
    context->Position += count;
}

void OnWrite(png_structp png, png_bytep data, png_size_t count) {
    auto* context = static_cast<PngContext*>(png_get_io_ptr(png));
    context->Output->insert(context->Output->end(), data, data + count);
}

// Output goes straight into memory, so there is nothing to flush.
void OnFlush(png_structp) {}

// Returns false with context.Error set on failure.
bool ReadPng(PngContext& context, Image& image, std::vector<png_bytep>& rows) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, OnError, OnWarning);
    if (!png) {
        std::snprintf(context.Error, sizeof context.Error, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(context.Error, sizeof context.Error, "out of memory");
        return false;
    }
    // From here on a png_error, raised by libpng, a callback or this function, lands in this block
    // with context.Error already filled. png and info are set before the setjmp and not changed
    // until they are destroyed, so their values are still valid here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &context, OnRead);
    // The size is checked below, once the header is read, with a message that names it.
    png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
    // Bounds the memory one ancillary chunk, such as compressed text, can claim; the pixel limits
    // do not cover those.
    png_set_chunk_malloc_max(png, 16u << 20);
    // Reads up to the first image data, so the palette and transparency chunks are known when the
    // conversions are chosen below.
    png_read_info(png, info);

    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    int bitDepth = png_get_bit_depth(png, info);
    int colorType = png_get_color_type(png, info);
    if (!context.Limit.Allows(width, height)) {
        char message[160];
        context.Limit.Describe(width, height, message, sizeof message);
        png_error(png, message);
    }
    int channels = png_get_channels(png, info);
    // Each row is one filter byte plus its pixels packed to whole bytes: 10 pixels of 1-bit grey
    // take 1 + 2 = 3 bytes. The 64-bit arithmetic keeps large sizes from overflowing.
    std::uint64_t rawBytes = std::uint64_t(height) * (1 + (std::uint64_t(width) * channels * bitDepth + 7) / 8);
    // A 100-byte file may claim at most 1040 * 100 + 4096 = 108096 raw bytes. A 200 x 200 RGBA
    // picture needs 200 * 801 = 160200, so it is refused. The 4096 is slack for tiny files.
    if (rawBytes > MaxDeflateRatio * context.Input.size() + 4096)
        png_error(png, "image data is too short for the image size");

    // These conversions bring the accepted layouts to 8-bit RGBA. A 2-bit grey picture without
    // transparency is widened to 8 bits, spread to three channels, then given alpha 255.
    if (bitDepth == 16) png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    // Kept for the alpha step below: colorType still describes the file, so it would not show that
    // tRNS already supplies an alpha channel.
    bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (hasTransparency) png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !hasTransparency) png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Applies the requested conversions to info, so the row size checked next is that of the
    // output, not of the file.
    png_read_update_info(png, info);
    // libpng writes whole rows through bare pointers, so a row longer than width * 4 would run
    // over its neighbour. This has to be settled before any row is read.
    if (png_get_rowbytes(png, info) != std::size_t(width) * 4) png_error(png, "unsupported pixel layout");

    image = Image(int(width), int(height));
    if (image.Empty()) png_error(png, "image has no pixels");
    // The pointers lead into the image's own buffer, so image must not be resized or replaced
    // until reading ends. With height 3, rows[0] is Row(2) and rows[2] is Row(0).
    rows.resize(height);
    // PNG stores the top row first; our row 0 is the bottom one.
    for (png_uint_32 i = 0; i < height; ++i) rows[i] = image.Row(int(height - 1 - i));
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Expects rows from the top down, 8 bits a channel, in the layout colorType names. After a failure
// Output may hold part of a file, which EncodePng discards.
bool WritePng(PngContext& context, int width, int height, int colorType, std::vector<png_bytep>& rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, OnError, OnWarning);
    if (!png) {
        std::snprintf(context.Error, sizeof context.Error, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(context.Error, sizeof context.Error, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &context, OnWrite, OnFlush);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

// The length test comes first so that memcmp stays within short input.
bool LooksLikePng(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= sizeof PngSignature && std::memcmp(bytes.data(), PngSignature, sizeof PngSignature) == 0;
}

Result<Image> DecodePng(std::span<const std::uint8_t> bytes, const DecodeLimit& limit) {
    if (!LooksLikePng(bytes)) return Error("not a PNG image");
    PngContext context;
    context.Input = bytes;
    context.Limit = limit;
    // image and rows live here, not in ReadPng, so a longjmp skips no destructor and both are
    // released normally on failure.
    Image image;
    std::vector<png_bytep> rows;
    if (!ReadPng(context, image, rows)) return Error(std::string("bad PNG image: ") + context.Error);
    return image;
}

Result<Bytes> EncodePng(const Image& image, PngFormat format) {
    if (image.Empty()) return Error("cannot encode an empty image as PNG");
    const int width = image.Width(), height = image.Height();
    int colorType = PNG_COLOR_TYPE_RGBA;
    int channels = 4;
    if (format == PngFormat::Rgb) colorType = PNG_COLOR_TYPE_RGB, channels = 3;
    if (format == PngFormat::Alpha) colorType = PNG_COLOR_TYPE_GRAY_ALPHA, channels = 2;

    // Holds the repacked pixels for Rgb and Alpha. rows points into it, so it has to live until
    // WritePng returns.
    std::vector<std::uint8_t> converted;
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    if (channels == 4) {
        // RGBA needs no repacking, so the rows point at the image itself; the cast only satisfies
        // libpng's type, as writing does not alter them.
        for (int i = 0; i < height; ++i) rows[i] = const_cast<png_bytep>(image.Row(height - 1 - i));
    } else {
        const std::size_t stride = std::size_t(width) * channels;
        // Sized in full before any pointer is taken, since growing it later would leave earlier
        // entries of rows dangling.
        converted.resize(stride * std::size_t(height));
        for (int i = 0; i < height; ++i) {
            const std::uint8_t* in = image.Row(height - 1 - i);
            std::uint8_t* out = &converted[stride * i];
            rows[i] = out;
            for (int x = 0; x < width; ++x, in += 4) {
                // A pixel (10, 20, 30, 40) becomes 10, 20, 30 as Rgb and 255, 40 as Alpha.
                if (channels == 3) {
                    *out++ = in[0]; *out++ = in[1]; *out++ = in[2];
                } else {
                    *out++ = 255; *out++ = in[3];
                }
            }
        }
    }
    Bytes output;
    output.reserve(1024);
    PngContext context;
    context.Output = &output;
    if (!WritePng(context, width, height, colorType, rows)) return Error(std::string("PNG encoding failed: ") + context.Error);
    return output;
}

// The leading bytes decide, so a JPEG stored under a .png name still decodes.
Result<Image> Decode(std::span<const std::uint8_t> bytes, const DecodeLimit& limit) {
    if (LooksLikePng(bytes)) return DecodePng(bytes, limit);
    if (LooksLikeJpeg(bytes)) return DecodeJpeg(bytes, limit);
    return Error("not a PNG or JPEG image");
}

// Reports the tighter of the two limits, as Allows enforces both: a MaxSide of 20000 is shown as
// 16384.
void DecodeLimit::Describe(std::int64_t width, std::int64_t height, char* out, std::size_t size) const {
    std::snprintf(out, size, "image of %lld x %lld pixels is larger than allowed (%d a side, %lld pixels in all)",
                  static_cast<long long>(width), static_cast<long long>(height), std::min(MaxSide, Image::MaxSide),
                  static_cast<long long>(std::min(MaxPixels, Image::MaxPixels)));
}

Result<ImageSize> ReadSize(std::span<const std::uint8_t> bytes) {
    if (LooksLikePng(bytes)) {
        // The signature, then the IHDR chunk: length, type, width and height (big-endian).
        if (bytes.size() < 24 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) return Error("bad PNG image: no header");
        // The 24-byte check above covers the last read, at 20 to 23. Each byte is widened before
        // shifting, so a high top byte cannot reach a sign bit. Bytes 0, 0, 1, 0 give 256.
        auto be32 = [&](std::size_t at) {
            return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 | std::uint32_t(bytes[at + 2]) << 8 |
                   std::uint32_t(bytes[at + 3]);
        };
        const std::uint32_t width = be32(16), height = be32(20);
        // Sizes above 0x7fffffff would not fit the int fields. No DecodeLimit applies here, so a
        // size returned may still be refused by a decode.
        if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu) return Error("bad PNG image: bad size");
        return ImageSize{int(width), int(height)};
    }
    if (LooksLikeJpeg(bytes)) return ReadJpegSize(bytes);
    return Error("not a PNG or JPEG image");
}

} // namespace pg::image
