// JPEG through libjpeg-turbo. Its fatal errors longjmp back to DecodeInto, which keeps only
// trivially destructible locals; the image it fills lives in the caller's frame.
#include "platform/image/ImageCodec.h"

#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <string>

namespace pg::image {
namespace {

struct JpegError {
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnFatal(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, error->Message);
    std::longjmp(error->Jump, 1);
}

// Warnings are ignored except the ones that mean the data ran out: libjpeg would otherwise pad a
// truncated file with grey and call it a picture.
void OnMessage(j_common_ptr info, int level) {
    if (level >= 0) return;
    int code = info->err->msg_code;
    if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) OnFatal(info);
}

// Huffman-coded data spends at least one code of at least a bit on every 8 x 8 block of every
// component (its DC value): a file shorter than that cannot hold the picture its header declares.
// Checked before decoding starts, as the decoder takes memory for the whole picture first (for a
// picture of several scans its coefficients, for one of a single scan our pixels). Arithmetic
// coding has no such minimum.
std::uint64_t HuffmanBytesAtLeast(const jpeg_decompress_struct& info) {
    std::uint64_t blocks = 0;
    for (int c = 0; c < info.num_components; ++c)
        blocks += std::uint64_t(info.comp_info[c].width_in_blocks) * info.comp_info[c].height_in_blocks;
    return blocks / 8;
}

bool DecodeInto(jpeg_decompress_struct& info, JpegError& error, std::span<const std::uint8_t> bytes, Image& image,
                const DecodeLimit& limit) {
    info.err = jpeg_std_error(&error.Manager);
    error.Manager.error_exit = OnFatal;
    error.Manager.emit_message = OnMessage;
    error.Message[0] = '\0';
    if (setjmp(error.Jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    // Working memory beyond this fails instead of growing (libjpeg has no backing store here). A
    // progressive or arithmetic-coded image keeps every coefficient (2 bytes a sample, up to three
    // full-size components) until its last scan, so a smaller limit lowers the cap with it.
    const std::int64_t limitPixels = std::min(limit.MaxPixels, std::int64_t(limit.MaxSide) * limit.MaxSide);
    info.mem->max_memory_to_use = long(std::min<std::int64_t>(400ll << 20, limitPixels * 4 * 3 + (16ll << 20)));
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (!limit.Allows(info.image_width, info.image_height)) {
        limit.Describe(info.image_width, info.image_height, error.Message, sizeof error.Message);
        jpeg_destroy_decompress(&info);
        return false;
    }
    if (!info.arith_code && HuffmanBytesAtLeast(info) > bytes.size()) {
        std::snprintf(error.Message, sizeof error.Message, "image data is too short for the image size");
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    if (info.output_components != 4 || info.output_width == 0 || info.output_height == 0) {
        std::snprintf(error.Message, sizeof error.Message, "unsupported pixel layout");
        jpeg_destroy_decompress(&info);
        return false;
    }
    const int height = int(info.output_height);
    image = Image(int(info.output_width), height);
    while (info.output_scanline < info.output_height) {
        // JPEG scanlines run from the top; our row 0 is the bottom one.
        JSAMPROW row = image.Row(height - 1 - int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

bool LooksLikeJpeg(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff;
}

Result<Image> DecodeJpeg(std::span<const std::uint8_t> bytes, const DecodeLimit& limit) {
    if (!LooksLikeJpeg(bytes)) return Error("not a JPEG image");
    jpeg_decompress_struct info{};
    JpegError error{};
    Image image;
    if (!DecodeInto(info, error, bytes, image, limit)) return Error(std::string("bad JPEG image: ") + error.Message);
    return image;
}

namespace {
bool HeaderInto(jpeg_decompress_struct& info, JpegError& error, std::span<const std::uint8_t> bytes, ImageSize& size) {
    info.err = jpeg_std_error(&error.Manager);
    error.Manager.error_exit = OnFatal;
    error.Manager.emit_message = OnMessage;
    error.Message[0] = '\0';
    if (setjmp(error.Jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    size = {int(std::min<JDIMENSION>(info.image_width, 0x7fffffff)), int(std::min<JDIMENSION>(info.image_height, 0x7fffffff))};
    jpeg_destroy_decompress(&info);
    return true;
}
} // namespace

Result<ImageSize> ReadJpegSize(std::span<const std::uint8_t> bytes) {
    if (!LooksLikeJpeg(bytes)) return Error("not a JPEG image");
    jpeg_decompress_struct info{};
    JpegError error{};
    ImageSize size;
    if (!HeaderInto(info, error, bytes, size)) return Error(std::string("bad JPEG image: ") + error.Message);
    return size;
}

} // namespace pg::image
