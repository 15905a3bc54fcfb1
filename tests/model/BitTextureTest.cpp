/*
 * Checks a grid of on/off cells packed into bits: the layout, the conversion to and from an image
 * through alpha, and the two stored forms. Saving picks the form by size and marks it in the
 * second byte, which loading uses to tell how to read the rest.
 */
#include "model/BitTexture.h"

#include <gtest/gtest.h>

using namespace pg;

namespace {

// Loading must consume exactly what was saved, or whatever follows in a stream would be misread.
BitTexture SavedAndLoaded(BitTexture& bits, bool* imageForm = nullptr) {
    binary::Writer writer;
    bits.Save(writer);
    if (imageForm) *imageForm = writer.Bytes()[1] == 1;
    binary::Reader reader(writer.Bytes());
    BitTexture back;
    EXPECT_TRUE(back.Load(reader).Ok());
    EXPECT_EQ(reader.Remaining(), 0u);
    return back;
}

} // namespace

TEST(BitTexture, PacksCellsLowBitFirstRowByRow) {
    BitTexture bits(3, 3);
    // The size is w * h / 8 + 1 in whole numbers: 9 cells take 2 bytes, while 16 cells take 3, one
    // of them spare.
    EXPECT_EQ(bits.bytes.size(), 2u);
    bits.SetValue(2, 1, true); // k = 1 * 3 + 2 = 5
    EXPECT_EQ(bits.bytes[0], 1 << 5);
    EXPECT_TRUE(bits.GetValue(2, 1));
    bits.SetValue(2, 2, true); // k = 8: byte 1, bit 0
    EXPECT_EQ(bits.bytes[1], 1);
    bits.SetValue(2, 1, false);
    EXPECT_EQ(bits.bytes[0], 0);
    // Without a range check, k = 0 * 3 + 3 = 3 would hit cell (0, 1) in the next row.
    bits.SetValue(3, 0, true); // outside: ignored
    EXPECT_FALSE(bits.GetValue(3, 0));
    EXPECT_EQ(BitTexture(8, 2).bytes.size(), 3u);
}

TEST(BitTexture, TextureIsWhiteWithAlphaFromTheBitsAndBack) {
    BitTexture bits(4, 2);
    bits.SetValue(0, 0, true);
    bits.SetValue(3, 1, true);
    Image texture = bits.CreateTexture();
    EXPECT_EQ(texture.GetPixel(0, 0), (Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(texture.GetPixel(1, 0), (Rgba8{255, 255, 255, 0}));
    EXPECT_EQ(texture.GetPixel(3, 1).A, 255);

    Image fromAlpha(2, 1);
    fromAlpha.SetPixel(0, 0, {0, 0, 0, 10});
    fromAlpha.SetPixel(1, 0, {0, 0, 0, 11});
    BitTexture other;
    other.SetFromTexture(fromAlpha);
    EXPECT_EQ(other.w, 2);
    EXPECT_FALSE(other.GetValue(0, 0)) << "alpha 10 is not above 10";
    EXPECT_TRUE(other.GetValue(1, 0));
    EXPECT_EQ(other.CreateTexture(), fromAlpha) << "the source image is kept as the texture";
}

TEST(BitTexture, SavesThePackedFormWhenSmallerAndTheImageFormOtherwise) {
    BitTexture small(3, 3);
    small.SetValue(1, 1, true);
    // Starts at the opposite value, so the check passes only if the helper writes it.
    bool imageForm = true;
    BitTexture back = SavedAndLoaded(small, &imageForm);
    EXPECT_FALSE(imageForm);
    EXPECT_EQ(back.bytes, small.bytes);
    EXPECT_EQ(back.w, 3);
    EXPECT_EQ(back.h, 3);

    BitTexture large(300, 200); // one block of set cells compresses far below 7501 bytes
    for (int x = 10; x < 50; ++x)
        for (int y = 20; y < 80; ++y) large.SetValue(x, y, true);
    back = SavedAndLoaded(large, &imageForm);
    EXPECT_TRUE(imageForm);
    EXPECT_EQ(back.bytes, large.bytes);
    EXPECT_EQ(back.w, 300);
}

TEST(BitTexture, CorruptStoredFormsAreRefused) {
    auto load = [](std::vector<std::uint8_t> bytes) {
        binary::Reader reader(bytes);
        BitTexture bits;
        return bits.Load(reader).Ok();
    };
    EXPECT_FALSE(load({}));
    // The packed form is two leading bytes, then width, height and byte count as four
    // little-endian bytes each, then the cells. Nine cells need 2 bytes, so a count of 1 is
    // refused.
    EXPECT_FALSE(load({0, 0, 3, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 0})) << "1 byte cannot hold 3 x 3 cells";
    EXPECT_FALSE(load({0, 0, 0xff, 0xff, 0xff, 0xff, 1, 0, 0, 0, 1, 0, 0, 0, 0})) << "negative width";
    EXPECT_FALSE(load({0, 0, 3, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 0})) << "truncated bytes";
    EXPECT_FALSE(load({0, 1, 4, 0, 0, 0, 1, 2, 3, 4})) << "image form that is not a PNG";
    // The same header with both cell bytes present loads, so the refusals above come from the
    // damage.
    EXPECT_TRUE(load({0, 0, 3, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 0, 0}));
}
