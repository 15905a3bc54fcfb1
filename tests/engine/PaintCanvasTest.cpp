// Art drawn in code: what the texture keeps around a shape's edge.
#include "engine/render/PaintCanvas.h"

#include <gtest/gtest.h>

namespace {

// A filtered texture mixes the clear texels beside a shape into its edge: they must carry the
// shape's colour (not black), or every shape drawn smaller or larger gets a dark rim.
TEST(PaintCanvas, ClearTexelsBesideAShapeTakeItsColourAndStayClear) {
    pg::paint::Canvas c(6, 1);
    c.Shape([](float x, float) { return x - 2; }, pg::Color(1.0f, 0.5f, 0.0f, 1)); // texels 0 and 1
    pg::TexturePtr texture = c.ToTexture();
    const std::vector<std::uint8_t>& p = texture->Pixels();
    auto texel = [&p](int x) { return std::vector<int>(p.begin() + x * 4, p.begin() + x * 4 + 4); };
    EXPECT_EQ(texel(1), (std::vector<int>{255, 128, 0, 255}));
    EXPECT_EQ(texel(2), (std::vector<int>{255, 128, 0, 0}));
    EXPECT_EQ(texel(4)[3], 0);
}

} // namespace
