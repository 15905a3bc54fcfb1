// Making pictures from vector art: grid size, majority colour per cell, palette limits and the
// background colour.
#include "create/palette/ColorSpace.h"
#include "content/PictureMaker.h"
#include "content/PngFile.h"
#include "platform/image/ImageCodec.h"

#include "tools/ContentTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace pg::content;
using pg::palette::Distance;

namespace {

const Rgba kWhite{255, 255, 255, 255};
const Rgba kRed{255, 0, 0, 255};

const char* kRedCircle = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
  <circle cx="50" cy="50" r="40" fill="#ff0000"/></svg>)";

PictureOptions Options(int size, int colors, int margin = 1) {
    PictureOptions o;
    o.Size = size;
    o.Colors = colors;
    o.MarginCells = margin;
    return o;
}

std::set<std::uint32_t> ColorsOf(const Raster& r) {
    std::set<std::uint32_t> out;
    for (Rgba p : r.Pixels) out.insert(p.Packed());
    return out;
}

} // namespace

TEST(ContentPicture, RedCircleFillsTheGridInsideAOneCellMarginOnWhite) {
    REQUIRE_RSVG();
    auto picture = MakePicture(kRedCircle, Options(20, 4));
    ASSERT_TRUE(picture.Ok()) << picture.Message();
    const Raster& img = picture->Image;
    ASSERT_EQ(img.Width, 20);
    ASSERT_EQ(img.Height, 20);
    EXPECT_EQ(picture->Background, kWhite);
    EXPECT_EQ(ColorsOf(img), (std::set<std::uint32_t>{kWhite.Packed(), kRed.Packed()}));
    // The margin row and column stay background; the middle is the circle's exact colour.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(img.At(i, 0), kWhite);
        EXPECT_EQ(img.At(0, i), kWhite);
        EXPECT_EQ(img.At(i, 19), kWhite);
    }
    EXPECT_EQ(img.At(10, 10), kRed);
    EXPECT_EQ(img.At(1, 10), kRed); // the circle touches the margin at its widest
    // A disc 18 cells across covers about pi * 81 = 254 cells.
    EXPECT_NEAR(picture->Quality.SubjectCells, 254, 12);
    // One subject colour is too plain a picture.
    EXPECT_FALSE(picture->Accepted());
    EXPECT_NE(picture->Rejection.find("colours"), std::string::npos) << picture->Rejection;
}

TEST(ContentPicture, EveryCellTakesTheColourMostOfItsPixelsHaveNeverABlend) {
    REQUIRE_RSVG();
    // 10 x 10 cells of 2 x 2 units. Every cell is a quarter red (a 0.5 unit stripe) and three
    // quarters blue; in column 3 green covers 1.5 of the 2 units instead.
    std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 20">
      <rect width="20" height="20" fill="#0000ff"/>)";
    for (int c = 0; c < 10; ++c) svg += "<rect x=\"" + std::to_string(2 * c) + "\" width=\"0.5\" height=\"20\" fill=\"#ff0000\"/>";
    svg += R"(<rect x="6" width="1.5" height="20" fill="#00ff00"/></svg>)";
    PictureOptions options = Options(10, 4, 0);
    auto picture = MakePicture(svg, options);
    ASSERT_TRUE(picture.Ok()) << picture.Message();
    const Raster& img = picture->Image;
    ASSERT_EQ(img.Width, 10);
    ASSERT_EQ(img.Height, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(img.At(x, y), (x == 3 ? Rgba{0, 255, 0, 255} : Rgba{0, 0, 255, 255})) << x << "," << y;
}

TEST(ContentPicture, ManyColoursReduceToAtMostTheAskedCountOfExactSourceColours) {
    REQUIRE_RSVG();
    std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 40 40">)";
    std::set<std::uint32_t> source;
    for (int i = 0; i < 40; ++i) {
        // A band of hues and lightnesses, one 1-unit stripe each.
        Rgba c{std::uint8_t(40 + i * 5), std::uint8_t(i % 2 ? 60 : 200), std::uint8_t(250 - i * 5), 255};
        char fill[16];
        std::snprintf(fill, sizeof fill, "#%02x%02x%02x", c.R, c.G, c.B);
        svg += "<rect x=\"" + std::to_string(i) + "\" width=\"1\" height=\"40\" fill=\"" + fill + "\"/>";
        source.insert(c.Packed());
    }
    svg += "</svg>";
    PictureOptions options = Options(40, 6, 0);
    auto first = MakePicture(svg, options);
    ASSERT_TRUE(first.Ok()) << first.Message();
    auto colors = ColorsOf(first->Image);
    EXPECT_GE(colors.size(), 3u);
    EXPECT_LE(colors.size(), 6u);
    for (std::uint32_t c : colors)
        if (c != first->Background.Packed()) {
            EXPECT_TRUE(source.count(c)) << std::hex << c << " is not a colour of the art";
        }
    // The same art and options give the same picture.
    auto second = MakePicture(svg, options);
    ASSERT_TRUE(second.Ok());
    EXPECT_EQ(first->Image.Pixels, second->Image.Pixels);
}

TEST(ContentPicture, ColoursTooCloseToTellApartBecomeOne) {
    REQUIRE_RSVG();
    // Left half #ff0000, right half a red one step off, a black bar across: two colours and white.
    const char* svg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 20">
      <rect width="10" height="20" fill="#ff0000"/><rect x="10" width="10" height="20" fill="#fc0303"/>
      <rect y="8" width="20" height="4" fill="#000000"/></svg>)";
    auto picture = MakePicture(svg, Options(20, 8, 0));
    ASSERT_TRUE(picture.Ok()) << picture.Message();
    auto colors = ColorsOf(picture->Image);
    EXPECT_EQ(colors.size(), 2u) << "no background cells, so black and one red";
    EXPECT_EQ(picture->Image.At(2, 2), picture->Image.At(17, 2));
}

TEST(ContentPicture, WhiteOutlineGetsABackgroundThatSetsItOffAndIsNoSubjectColour) {
    REQUIRE_RSVG();
    // A white disc with a red and a black spot: white cannot be the background.
    const char* svg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
      <circle cx="50" cy="50" r="45" fill="#ffffff"/><circle cx="35" cy="50" r="12" fill="#ff0000"/>
      <circle cx="65" cy="50" r="12" fill="#000000"/></svg>)";
    auto picture = MakePicture(svg, Options(24, 6));
    ASSERT_TRUE(picture.Ok()) << picture.Message();
    EXPECT_NE(picture->Background, kWhite);
    EXPECT_GE(Distance(picture->Background, kWhite), PictureOptions{}.OutlineContrast);
    EXPECT_TRUE(picture->Accepted()) << picture->Rejection;
    EXPECT_EQ(picture->Image.At(0, 0), picture->Background);
    EXPECT_EQ(picture->Image.At(12, 12), kWhite);
    EXPECT_EQ(ColorsOf(picture->Image).size(), 4u);
}

TEST(ContentPicture, UnreadableOrEmptyArtFailsWithAMessage) {
    REQUIRE_RSVG();
    auto broken = MakePicture("<svg this is not xml", {});
    EXPECT_FALSE(broken.Ok());
    auto empty = MakePicture(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"></svg>)", {});
    ASSERT_FALSE(empty.Ok());
    EXPECT_NE(empty.Message().find("no visible part"), std::string::npos) << empty.Message();
    auto badSize = MakePicture(kRedCircle, Options(2000, 6));
    EXPECT_FALSE(badSize.Ok());
}

TEST(ContentPicture, PngFilesKeepTheTopRowOnTopAndEveryColourExact) {
    // Raster row 0 is the top; the game reads the same file with row 0 at the bottom.
    Raster r(2, 3, kWhite);
    r.At(0, 0) = kRed;
    r.At(1, 2) = {1, 2, 3, 255};
    auto bytes = EncodePng(r);
    ASSERT_TRUE(bytes.Ok()) << bytes.Message();
    auto game = pg::image::DecodePng(*bytes);
    ASSERT_TRUE(game.Ok()) << game.Message();
    EXPECT_EQ(game->GetPixel(0, 2), (pg::Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(game->GetPixel(1, 0), (pg::Rgba8{1, 2, 3, 255}));
    auto back = DecodePng(*bytes);
    ASSERT_TRUE(back.Ok()) << back.Message();
    EXPECT_EQ(back->Pixels, r.Pixels);
}
