// Slider limits, byte conversion, scale-and-crop and turning frames upright.
#include "create/PictureLimits.h"
#include "create/TextureExtensions.h"
#include "create/WebCameraTools.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pg;

TEST(PictureLimits, SliderValueGivesSideAndColourCount) {
    PictureLimits l = PictureLimits::Make(10, 20, 80, 40, 8, 40);
    EXPECT_EQ(l.FullSize, 6.0f);
    struct Case {
        float Value;
        int Side, Colors;
    };
    const Case cases[] = {
        {0, 20, 8},
        {6, 80, 40},
        {2.5f, 40, 21},  // 2.5 rounds to 2; 8 + 32 × 2.5 / 6 = 21.33
        {3.5f, 60, 27},  // 3.5 rounds to 4; 26.67 → 27
        {3, 50, 24},
        {1.5f, 40, 16},  // 1.5 rounds to 2; exactly 16
        {0.375f, 20, 10}, // 8 + 2 = 10
        {9, 110, 40},    // beyond the range: colours clamp
    };
    for (const Case& c : cases) {
        EXPECT_EQ(l.RequestedSize(c.Value), c.Side) << c.Value;
        EXPECT_EQ(l.ColorsFor(c.Value), c.Colors) << c.Value;
    }
    EXPECT_EQ(l.SideFor(6, 1280, 720), 80);
    EXPECT_EQ(l.SideFor(6, 50, 30), 30); // a small source gives a square of its shorter side
    EXPECT_FLOAT_EQ(l.DefaultValue(), 2.0f);
    // The default size is clamped into the range first.
    EXPECT_FLOAT_EQ(PictureLimits::Make(10, 20, 80, 200, 8, 40).DefaultValue(), 6.0f);
    // Half a colour rounds to even: 8 + 1 × 0.5 = 8.5 → 8.
    EXPECT_EQ(PictureLimits::Make(10, 20, 80, 40, 8, 9).ColorsFor(3), 8);
}

TEST(TextureBytes, RowsGoTopFirstAndComeBackOpaque) {
    Image image(2, 2);
    image.SetPixel(0, 1, {1, 2, 3, 10});   // top row
    image.SetPixel(1, 1, {4, 5, 6, 20});
    image.SetPixel(0, 0, {7, 8, 9, 30});   // bottom row
    image.SetPixel(1, 0, {10, 11, 12, 40});
    std::vector<std::uint8_t> bytes = TextureExtensions::ConvertColorsToBytes(image);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    Image back(2, 2);
    TextureExtensions::CopyBytesToColors(bytes, back);
    EXPECT_EQ(back.GetPixel(0, 1), (Rgba8{1, 2, 3, 255}));
    EXPECT_EQ(back.GetPixel(1, 0), (Rgba8{10, 11, 12, 255}));
}

namespace {

// A frame whose pixels name their own position: x in red + 256 × green, y in blue + 256 × alpha
// (alpha is overwritten by the crop, so y is read from blue only when it stays below 256).
Image PositionFrame(int w, int h, bool encodeY) {
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int v = encodeY ? y : x;
            image.SetPixel(x, y, {std::uint8_t(v & 255), std::uint8_t(v >> 8), 0, 255});
        }
    return image;
}

float Position(Rgba8 c) { return float(c.R) + 256.0f * float(c.G); }

} // namespace

TEST(ScaleAndCrop, WideAndTallFramesKeepTheirCentredSquare) {
    EXPECT_EQ(WebCameraTools::RendererSizeFor(1280, 720, 40).Width, 71);
    EXPECT_EQ(WebCameraTools::RendererSizeFor(1280, 720, 40).Height, 40);
    EXPECT_EQ(WebCameraTools::RendererSizeFor(720, 1280, 40).Width, 40);
    EXPECT_EQ(WebCameraTools::RendererSizeFor(720, 1280, 40).Height, 71);
    EXPECT_EQ(WebCameraTools::RendererSizeFor(300, 300, 40).Width, 40);

    // 1280 × 720 at 40: the copy is 71 wide and the square starts at its column 15, so result
    // column c samples the source around (15 + c + 0.5) × 1280 / 71 − 0.5.
    Image wide = WebCameraTools::RenderToTextureWithRescale(PositionFrame(1280, 720, false), 40);
    ASSERT_EQ(wide.Width(), 40);
    ASSERT_EQ(wide.Height(), 40);
    for (int c : {0, 20, 39}) {
        float expected = (15.0f + float(c) + 0.5f) * 1280.0f / 71.0f - 0.5f;
        EXPECT_NEAR(Position(wide.GetPixel(c, 7)), expected, 1.0f) << c;
    }
    EXPECT_EQ(wide.GetPixel(3, 3).A, 255);

    // 720 × 1280: rows instead, counted from the bottom.
    Image tall = WebCameraTools::RenderToTextureWithRescale(PositionFrame(720, 1280, true), 40);
    ASSERT_EQ(tall.Width(), 40);
    for (int r : {0, 39}) {
        float expected = (15.0f + float(r) + 0.5f) * 1280.0f / 71.0f - 0.5f;
        EXPECT_NEAR(Position(tall.GetPixel(5, r)), expected, 1.0f) << r;
    }
    EXPECT_TRUE(WebCameraTools::RenderToTextureWithRescale(Image(), 40).Empty());
}

namespace {

// 3 × 2 image, pixel value = its index in memory (row 0 first).
Image Numbered(int w, int h) {
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.SetPixel(x, y, {std::uint8_t(y * w + x), 0, 0, 255});
    return image;
}

std::vector<int> Order(const Image& image) {
    std::vector<int> out;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) out.push_back(image.GetPixel(x, y).R);
    return out;
}

} // namespace

TEST(RotateFrame, QuarterTurnsMirrorsAndSizes) {
    // Memory rows of the 3 × 2 source: [0 1 2] [3 4 5].
    struct Case {
        float Angle;
        bool Clockwise;
        int Width;
        std::vector<int> Expected;
    };
    const Case cases[] = {
        {0, false, 3, {0, 1, 2, 3, 4, 5}},
        {90, false, 2, {2, 5, 1, 4, 0, 3}},
        {180, false, 3, {5, 4, 3, 2, 1, 0}},
        {270, false, 2, {3, 0, 4, 1, 5, 2}},
        {-90, false, 2, {3, 0, 4, 1, 5, 2}}, // (−90 + 720) / 90 = 7 → 3
        {450, false, 2, {2, 5, 1, 4, 0, 3}},
        {0, true, 3, {2, 1, 0, 5, 4, 3}},    // mirror
        {90, true, 2, {5, 2, 4, 1, 3, 0}},
        {180, true, 3, {3, 4, 5, 0, 1, 2}},
        {270, true, 2, {0, 3, 1, 4, 2, 5}},
    };
    for (const Case& c : cases) {
        Image out = WebCameraTools::Rotate(Numbered(3, 2), c.Angle, c.Clockwise);
        EXPECT_EQ(out.Width(), c.Width) << c.Angle << c.Clockwise;
        EXPECT_EQ(Order(out), c.Expected) << c.Angle << " " << c.Clockwise;
    }
    // A square keeps its size on a quarter turn, and four of them give the image back.
    Image square = Numbered(3, 3);
    Image turned = square;
    for (int i = 0; i < 4; ++i) turned = WebCameraTools::Rotate(turned, 90, false);
    EXPECT_EQ(Order(turned), Order(square));
}
