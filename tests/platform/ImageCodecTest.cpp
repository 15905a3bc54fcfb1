/*
 * Builds PNG and JPEG bytes in memory, with libpng, libjpeg and the project's own encoder, and
 * checks what the decoders and the scaler make of them. The helpers come first: some draw source
 * images, some write layouts the encoder does not offer, and some patch the size fields of a
 * finished file so that its header disagrees with its data. The tests then cover exact PNG round
 * trips, near matches for lossy JPEG, truncated or damaged input, and the size limits, where the
 * error text shows which check refused the file. Row 0 of an Image is the bottom row while both
 * file formats store the top row first, so many expectations depend on that flip.
 */
#include "platform/image/ImageCodec.h"
#include "platform/image/ImageScale.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <string>

using namespace pg;
using image::Bytes;

namespace {

// Gives each channel its own formula, so swapped channels or mirrored axes show up in a
// comparison. Values wrap at 256: at (36, 22) alpha is 255 - 792 = -537, stored as 231. Alpha
// therefore varies as well, which the exact round trip relies on.
Image Gradient(int w, int h) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.SetPixel(x, y, {std::uint8_t(x * 7), std::uint8_t(y * 11), std::uint8_t(x + y), std::uint8_t(255 - x * y)});
    return img;
}

// Writes a PNG with libpng directly, so the decoder sees layouts our encoder never makes.
// `rows` are top row first, already packed for the colour type and bit depth.
Bytes WriteRawPng(int w, int h, int colorType, int bitDepth, const std::vector<std::vector<std::uint8_t>>& rows,
                  bool interlaced = false, std::vector<png_color> palette = {}, std::vector<png_byte> trns = {}) {
    // `rows` must hold at least `h` entries, each long enough for `w` pixels at the given depth,
    // because libpng reads through the bare pointers without knowing their lengths.
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng hands over its output in pieces of varying size; the callback appends each one to
    // `out`, reached through the io pointer. The last argument is the flush callback, which a
    // memory target does not need.
    png_set_write_fn(
        png, &out, [](png_structp p, png_bytep d, png_size_t n) {
            auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
            o->insert(o->end(), d, d + n);
        },
        nullptr);
    png_set_IHDR(png, info, w, h, bitDepth, colorType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The palette goes in before tRNS, whose entries are alpha values for palette indices. `trns`
    // may be shorter than the palette; the colours left over are opaque.
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!trns.empty()) png_set_tRNS(png, info, trns.data(), int(trns.size()), nullptr);
    png_write_info(png, info);
    std::vector<png_bytep> pointers;
    for (auto& r : rows) pointers.push_back(const_cast<png_bytep>(r.data()));
    // Takes the whole image at once, so libpng runs the seven Adam7 passes itself when
    // `interlaced` is set. The rows are only read, which makes the const_cast above acceptable.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Stores `v` most significant byte first, as PNG does; each assignment keeps the low 8 bits of the
// shifted value. 16385 (0x4001) becomes 0, 0, 0x40, 1. The four bytes must already exist in `b`.
void PutBE32(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = v >> 24; b[at + 1] = v >> 16; b[at + 2] = v >> 8; b[at + 3] = v;
}

// A PNG whose header claims w × h but whose data is a few bytes: the CRC is made right, so only
// the size checks can refuse it.
Bytes PngClaiming(std::uint32_t w, std::uint32_t h) {
    // The signature takes 8 bytes and the IHDR length 4, so the chunk type is at 12, width at 16,
    // height at 20 and the CRC at 29. The CRC covers the type and 13 data bytes, 17 in all, and
    // has to be computed after both sizes are written.
    Bytes png = *image::EncodePng(Image(2, 2, {1, 2, 3, 4}));
    PutBE32(png, 16, w);
    PutBE32(png, 20, h);
    PutBE32(png, 29, std::uint32_t(crc32(0, png.data() + 12, 17)));
    return png;
}

// Options for WriteJpeg. The defaults give a baseline colour file with full-resolution chroma and
// the least loss, so a test names only what it changes.
struct JpegLayout {
    bool gray = false;
    bool subsampled = false;  // 2 x 2 luma blocks for each chroma block, as cameras write
    bool progressive = false;
    bool optimized = false;   // Huffman tables fitted to the picture: a flat one gets 1-bit codes
    bool arithmetic = false;
    int restartRows = 0;
    int quality = 100;
};

Bytes WriteJpeg(const Image& img, JpegLayout layout = {}) {
    const bool gray = layout.gray;
    jpeg_compress_struct info{};
    jpeg_error_mgr err{};
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    // A null buffer makes libjpeg allocate and grow its own with malloc. Ownership passes to this
    // function, which must release it with free; jpeg_destroy_compress does not.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = img.Width();
    info.image_height = img.Height();
    info.input_components = gray ? 1 : 3;
    info.in_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
    // Needs the input colour space set above and overwrites the other parameters, so every layout
    // choice has to come after it and before jpeg_start_compress.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, layout.quality, TRUE);
    // The defaults for colour sample luma at 2 x 2; setting all factors to 1 keeps chroma at full
    // resolution.
    if (!gray && !layout.subsampled)
        for (int c = 0; c < 3; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    if (layout.progressive) jpeg_simple_progression(&info);
    info.optimize_coding = layout.optimized;
    info.arith_code = layout.arithmetic;
    info.restart_in_rows = layout.restartRows;
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> row(std::size_t(img.Width()) * 3);
    while (info.next_scanline < info.image_height) {
        // JPEG scanlines run from the top while Image rows run from the bottom. For a height of
        // 64, scanline 0 is taken from y = 63 and scanline 63 from y = 0.
        int y = img.Height() - 1 - int(info.next_scanline);
        for (int x = 0; x < img.Width(); ++x) {
            Rgba8 c = img.GetPixel(x, y);
            // Gray uses the red channel alone and fills just the first third of the row buffer.
            // Alpha is dropped in both cases.
            if (gray) row[x] = c.R;
            else row[x * 3] = c.R, row[x * 3 + 1] = c.G, row[x * 3 + 2] = c.B;
        }
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&info, &p, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // `buffer` and `size` hold their final values only once jpeg_finish_compress has flushed the
    // output.
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// Rewrites the frame header's height and width (baseline or progressive).
Bytes WithFrameSize(Bytes jpeg, std::uint16_t h, std::uint16_t w) {
    // Looks for the first start-of-frame marker: c0 baseline, c2 progressive, c9 and ca their
    // arithmetic-coded forms. After the two marker bytes come a 2-byte length and a 1-byte
    // precision, which puts height at i + 5 and width at i + 7. Without such a marker the copy is
    // returned unchanged.
    for (std::size_t i = 2; i + 8 < jpeg.size(); ++i)
        if (jpeg[i] == 0xff && (jpeg[i + 1] == 0xc0 || jpeg[i + 1] == 0xc2 || jpeg[i + 1] == 0xc9 || jpeg[i + 1] == 0xca)) {
            jpeg[i + 5] = h >> 8; jpeg[i + 6] = std::uint8_t(h);
            jpeg[i + 7] = w >> 8; jpeg[i + 8] = std::uint8_t(w);
            break;
        }
    return jpeg;
}

// 16 × 16: the top half red, the bottom half blue.
Image RedOverBlue() {
    // The colours change at y = 8, on the edge of an 8 x 8 block, so without subsampling no block
    // mixes the two and lossy coding keeps each half nearly pure.
    Image img(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) img.SetPixel(x, y, y >= 8 ? Rgba8{255, 0, 0, 255} : Rgba8{0, 0, 255, 255});
    return img;
}

// Colour channels may differ by up to `tolerance`, but alpha must be equal: JPEG stores none, so
// there is no coding loss to allow for there.
bool Near(Rgba8 a, Rgba8 b, int tolerance) {
    return std::abs(a.R - b.R) <= tolerance && std::abs(a.G - b.G) <= tolerance && std::abs(a.B - b.B) <= tolerance &&
           a.A == b.A;
}

} // namespace

// An odd, non-square size makes a swapped width and height or a wrong row stride visible.
TEST(ImageCodec, PngRoundTripKeepsEveryChannelExactly) {
    Image original = Gradient(37, 23);
    auto png = image::EncodePng(original);
    ASSERT_TRUE(png.Ok()) << png.Message();
    auto decoded = image::Decode(*png);
    ASSERT_TRUE(decoded.Ok()) << decoded.Message();
    EXPECT_EQ(*decoded, original);
}

// Fixes the orientation on its own. A round trip cannot do that, since an encoder and decoder that
// both forgot the flip would still agree.
TEST(ImageCodec, RowZeroIsTheBottomRowOfTheFile) {
    // A 1 × 2 PNG written top row first: red on top, green below.
    Bytes png = WriteRawPng(1, 2, PNG_COLOR_TYPE_RGB, 8, {{255, 0, 0}, {0, 255, 0}});
    auto img = image::DecodePng(png);
    ASSERT_TRUE(img.Ok()) << img.Message();
    EXPECT_EQ(img->GetPixel(0, 0), (Rgba8{0, 255, 0, 255}));
    EXPECT_EQ(img->GetPixel(0, 1), (Rgba8{255, 0, 0, 255}));
    // And the encoder writes it back the same way up.
    auto again = image::DecodePng(*image::EncodePng(*img, image::PngFormat::Rgb));
    EXPECT_EQ(*again, *img);
}

// Rgb drops alpha, which comes back as 255; Alpha drops colour, which comes back as white. Pixel
// (3, 2) is (21, 22, 5, 249), so the two files decode to (21, 22, 5, 255) and (255, 255, 255,
// 249). An image without pixels cannot be encoded.
TEST(ImageCodec, RgbAndAlphaEncodingsKeepWhatTheySay) {
    Image original = Gradient(9, 5);
    auto rgb = image::DecodePng(*image::EncodePng(original, image::PngFormat::Rgb));
    auto alpha = image::DecodePng(*image::EncodePng(original, image::PngFormat::Alpha));
    ASSERT_TRUE(rgb.Ok() && alpha.Ok());
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x) {
            Rgba8 c = original.GetPixel(x, y);
            EXPECT_EQ(rgb->GetPixel(x, y), (Rgba8{c.R, c.G, c.B, 255}));
            EXPECT_EQ(alpha->GetPixel(x, y), (Rgba8{255, 255, 255, c.A}));
        }
    EXPECT_FALSE(image::EncodePng(Image()).Ok());
}

TEST(ImageCodec, PngLayoutsExpandToRgba8) {
    struct Case {
        const char* name;
        Bytes png;
        Rgba8 topLeft, topRight;
    };
    std::vector<png_color> palette = {{10, 20, 30}, {200, 100, 50}};
    // Each file is two pixels wide and one high. The 1-bit row 0x40 is binary 01 and then padding:
    // black, white. The single tRNS entry makes palette colour 0 transparent and leaves colour 1
    // opaque. 16-bit samples shrink to 8 bits, so 0x8000 becomes 128.
    Case cases[] = {
        {"gray 1-bit", WriteRawPng(2, 1, PNG_COLOR_TYPE_GRAY, 1, {{0x40}}), {0, 0, 0, 255}, {255, 255, 255, 255}},
        {"gray+alpha", WriteRawPng(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {{7, 8, 9, 10}}), {7, 7, 7, 8}, {9, 9, 9, 10}},
        {"palette with tRNS", WriteRawPng(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {{0, 1}}, false, palette, {0}),
         {10, 20, 30, 0}, {200, 100, 50, 255}},
        {"16-bit rgb", WriteRawPng(2, 1, PNG_COLOR_TYPE_RGB, 16, {{0xff, 0xff, 0, 0, 0x80, 0x00, 0, 0, 0, 0, 0xff, 0xff}}),
         {255, 0, 128, 255}, {0, 0, 255, 255}},
        {"interlaced rgba", WriteRawPng(2, 1, PNG_COLOR_TYPE_RGBA, 8, {{1, 2, 3, 4, 5, 6, 7, 8}}, true), {1, 2, 3, 4},
         {5, 6, 7, 8}},
    };
    for (const auto& c : cases) {
        auto img = image::DecodePng(c.png);
        ASSERT_TRUE(img.Ok()) << c.name << ": " << img.Message();
        EXPECT_EQ(img->GetPixel(0, 0), c.topLeft) << c.name;
        EXPECT_EQ(img->GetPixel(1, 0), c.topRight) << c.name;
    }
}

TEST(ImageCodec, MalformedPngIsAnErrorAtEveryCut) {
    // A PNG ends with an empty IEND chunk of 12 bytes: length, type and CRC, 4 each. Cuts stop
    // before it because by then all pixel data is present.
    Bytes png = *image::EncodePng(Gradient(20, 20));
    // Every prefix shorter than the image data's end must fail, never crash.
    std::size_t iend = png.size() - 12;
    for (std::size_t cut = 0; cut < iend; ++cut) {
        Bytes part(png.begin(), png.begin() + std::ptrdiff_t(cut));
        EXPECT_FALSE(image::Decode(part).Ok()) << "prefix of " << cut << " bytes decoded";
    }
    Bytes flipped = png;
    flipped[40] ^= 0x55; // inside the image data: its checksum no longer matches
    EXPECT_FALSE(image::DecodePng(flipped).Ok());
    // Keeps the 8-byte signature so the bytes get past format detection and fail at the first
    // chunk.
    Bytes garbage(200, 0xab);
    std::memcpy(garbage.data(), png.data(), 8);
    EXPECT_FALSE(image::DecodePng(garbage).Ok());
}

TEST(ImageCodec, OversizedImagesAreRefusedBeforeAllocating) {
    struct Case {
        std::uint32_t w, h;
    };
    // The first two break the side limit of 16384 by one; the next two keep to it but exceed
    // 67108864 pixels, 8192 x 8193 by a single row. The last would overflow a 32-bit product.
    for (Case c : {Case{16385, 1}, Case{1, 16385}, Case{16384, 16384}, Case{8192, 8193}, Case{8192, 8192},
                   Case{0x7fffffff, 0x7fffffff}}) {
        auto png = image::DecodePng(PngClaiming(c.w, c.h));
        ASSERT_FALSE(png.Ok()) << c.w << "x" << c.h;
        // A size over the limits is refused by name, not as a damaged header (8192² is allowed but
        // its data is missing).
        if (!Image::SizeAllowed(c.w, c.h)) {
            EXPECT_NE(png.Message().find(std::to_string(c.w) + " x " + std::to_string(c.h) + " pixels is larger"),
                      std::string::npos)
                << png.Message();
        }
    }
    // The limits themselves.
    EXPECT_TRUE(Image::SizeAllowed(16384, 4096));
    // 8192 x 8192 and 16384 x 4096 are both exactly 67108864 pixels, the largest count allowed. An
    // Image constructed beyond the limits ends up empty.
    EXPECT_TRUE(Image::SizeAllowed(8192, 8192));
    EXPECT_FALSE(Image::SizeAllowed(8192, 8193));
    EXPECT_FALSE(Image::SizeAllowed(16385, 1));
    EXPECT_TRUE(Image(16385, 1).Empty());
}

TEST(ImageCodec, JpegDecodesUprightAndCloseToTheSource) {
    auto img = image::Decode(WriteJpeg(RedOverBlue()));
    ASSERT_TRUE(img.Ok()) << img.Message();
    ASSERT_EQ(img->Width(), 16);
    ASSERT_EQ(img->Height(), 16);
    // y = 2 lies in the lower half, hence blue, and y = 13 in the upper, hence red; an upside-down
    // decode would swap them.
    EXPECT_TRUE(Near(img->GetPixel(3, 2), {0, 0, 255, 255}, 8));
    EXPECT_TRUE(Near(img->GetPixel(3, 13), {255, 0, 0, 255}, 8));

    Image grayIn(8, 8, {90, 90, 90, 255});
    auto gray = image::DecodeJpeg(WriteJpeg(grayIn, {.gray = true}));
    ASSERT_TRUE(gray.Ok()) << gray.Message();
    EXPECT_TRUE(Near(gray->GetPixel(4, 4), {90, 90, 90, 255}, 2));
}

TEST(ImageCodec, BrokenJpegIsAnError) {
    Bytes jpeg = WriteJpeg(Gradient(64, 64));
    // The cuts fall in the first markers, the headers, the pixel data and just before the end.
    // libjpeg by itself only warns about missing data and fills in the rest, whereas here a
    // failure is required.
    for (std::size_t cut : {std::size_t(3), std::size_t(20), jpeg.size() / 3, jpeg.size() / 2, jpeg.size() - 10}) {
        Bytes part(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(cut));
        EXPECT_FALSE(image::DecodeJpeg(part).Ok()) << "prefix of " << cut << " bytes decoded";
    }
    // The frame header's size: too wide, and within each side limit but too many pixels.
    auto wide = image::DecodeJpeg(WithFrameSize(jpeg, 64, 20000));
    ASSERT_FALSE(wide.Ok());
    EXPECT_NE(wide.Message().find("20000 x 64 pixels is larger"), std::string::npos) << wide.Message();
    EXPECT_FALSE(image::DecodeJpeg(WithFrameSize(jpeg, 16384, 16384)).Ok());
    EXPECT_FALSE(image::Decode(Bytes{0xff, 0xd8, 0xff, 0xe0, 0, 0}).Ok());
    EXPECT_FALSE(image::Decode(Bytes{'G', 'I', 'F', '8', '9', 'a'}).Ok());
}

TEST(ImageCodec, JpegOfEveryLayoutDecodes) {
    struct Case {
        const char* name;
        JpegLayout layout;
    };
    const Case cases[] = {
        {"baseline", {}},
        {"subsampled", {.subsampled = true, .quality = 75}},
        {"gray", {.gray = true}},
        {"progressive", {.subsampled = true, .progressive = true}},
        {"restart markers", {.subsampled = true, .restartRows = 1}},
        {"arithmetic", {.arithmetic = true}},
        // A flat picture with fitted tables spends exactly two bits a block: the least there is.
        {"optimized", {.subsampled = true, .optimized = true}},
        {"optimized gray", {.gray = true, .optimized = true}},
    };
    // The flat image gives the smallest files: subsampled, it has 16384 luma and 8192 chroma
    // blocks, about 6144 bytes at two bits each. A length check that is too strict would refuse
    // it. 97 x 83 is no multiple of 8 or 16, so its edge blocks are only partly used.
    const Image flat(1024, 1024, {120, 120, 120, 255});
    const Image odd = Gradient(97, 83);
    for (const Case& c : cases) {
        for (const Image* source : {&flat, &odd}) {
            Bytes jpeg = WriteJpeg(*source, c.layout);
            auto img = image::DecodeJpeg(jpeg);
            ASSERT_TRUE(img.Ok()) << c.name << " " << source->Width() << ": " << img.Message();
            EXPECT_EQ(img->Width(), source->Width()) << c.name;
            EXPECT_EQ(img->Height(), source->Height()) << c.name;
        }
        // Colour is compared on the flat image alone; the gradient's sharp wraps and its lost
        // chroma would not survive these layouts closely.
        auto img = image::DecodeJpeg(WriteJpeg(flat, c.layout));
        EXPECT_TRUE(Near(img->GetPixel(700, 300), {120, 120, 120, 255}, 2)) << c.name;
    }
}

TEST(ImageCodec, JpegDeclaringMorePixelsThanItsDataCanHoldIsRefusedBeforeAllocating) {
    // A small file whose frame header was damaged into a large size: refused from its length,
    // without first taking the memory of the size it declares.
    for (JpegLayout layout : {JpegLayout{}, JpegLayout{.subsampled = true}, JpegLayout{.gray = true},
                              JpegLayout{.subsampled = true, .progressive = true},
                              JpegLayout{.subsampled = true, .optimized = true, .restartRows = 2}}) {
        Bytes jpeg = WriteJpeg(Gradient(64, 64), layout);
        // Shows that the untouched file decodes, so the failures below come from the changed size
        // alone.
        ASSERT_TRUE(image::DecodeJpeg(jpeg).Ok());
        // Pairs are height, then width. All three sizes are within Image's limits, which leaves
        // the length check to refuse them. Even at two bits a block, 4096 x 4096 in gray needs 512
        // x 512 blocks, or 65536 bytes, far more than a 64 x 64 picture takes.
        for (auto [h, w] : {std::pair{8192, 8192}, std::pair{4096, 16384}, std::pair{4096, 4096}}) {
            auto img = image::DecodeJpeg(WithFrameSize(jpeg, std::uint16_t(h), std::uint16_t(w)));
            ASSERT_FALSE(img.Ok()) << w << "x" << h;
            EXPECT_NE(img.Message().find("too short"), std::string::npos) << w << "x" << h << ": " << img.Message();
        }
    }
}

TEST(ImageScale, BilinearKeepsSameSizeAndBlendsNeighbours) {
    Image source = Gradient(6, 4);
    EXPECT_EQ(image::Scale(source, 6, 4), source);

    Image two(2, 1);
    two.SetPixel(0, 0, {0, 0, 0, 255});
    two.SetPixel(1, 0, {200, 100, 40, 255});
    // Halving the width blends both pixels equally: (0 + 200) / 2 = 100, and likewise 50 and 20.
    Image one = image::Scale(two, 1, 1);
    EXPECT_EQ(one.GetPixel(0, 0), (Rgba8{100, 50, 20, 255}));

    Image wide = image::Scale(two, 4, 1);
    // Edges clamp to the source pixels; the middle rises steadily.
    EXPECT_EQ(wide.GetPixel(0, 0).R, 0);
    EXPECT_LT(wide.GetPixel(1, 0).R, wide.GetPixel(2, 0).R);
    EXPECT_EQ(wide.GetPixel(3, 0).R, 200);

    // Point picks a source pixel without blending: columns 0 and 1 repeat the first pixel, 2 and 3
    // the second. An empty source or a zero target side gives an empty image.
    Image point = image::Scale(two, 4, 2, image::Filter::Point);
    EXPECT_EQ(point.GetPixel(1, 1), two.GetPixel(0, 0));
    EXPECT_EQ(point.GetPixel(2, 0), two.GetPixel(1, 0));
    EXPECT_TRUE(image::Scale(Image(), 4, 4).Empty());
    EXPECT_TRUE(image::Scale(source, 0, 4).Empty());
}

// The size a header declares is read without decoding, and a decode limit refuses a larger image
// before its pixels are decoded: an arithmetic-coded JPEG (no length check can catch it) or a PNG
// that claims a large size, and a real image just over the limit.
TEST(ImageCodec, ADecodeLimitRefusesFromTheHeader) {
    // At most 256 pixels a side and 65536 in all. The claimed 16384 x 4096 is within Image's own
    // limits, so only this limit can produce the expected message.
    const image::DecodeLimit limit{256, 256 * 256};
    Bytes arithmetic = WriteJpeg(Gradient(64, 64), JpegLayout{.progressive = true, .arithmetic = true});
    Bytes hugeJpeg = WithFrameSize(arithmetic, 4096, 16384);
    Bytes hugePng = PngClaiming(16384, 4096);
    for (const Bytes* huge : {&hugeJpeg, &hugePng}) {
        auto size = image::ReadSize(*huge);
        ASSERT_TRUE(size.Ok()) << size.Message();
        EXPECT_EQ(size->Width, 16384);
        EXPECT_EQ(size->Height, 4096);
        auto img = image::Decode(*huge, limit);
        ASSERT_FALSE(img.Ok());
        EXPECT_NE(img.Message().find("larger than allowed (256 a side"), std::string::npos) << img.Message();
    }
    // 257 x 3 is just 771 pixels, so the side limit alone refuses it, and without a limit the same
    // bytes decode. The unpatched arithmetic JPEG passes, which shows that its coding is not what
    // was refused.
    Bytes over = *image::EncodePng(Image(257, 3, {1, 2, 3, 255}));
    EXPECT_FALSE(image::Decode(over, limit).Ok());
    EXPECT_TRUE(image::Decode(over).Ok());
    EXPECT_TRUE(image::Decode(arithmetic, limit).Ok());
    EXPECT_FALSE(image::ReadSize(Bytes{1, 2, 3}).Ok());
}
