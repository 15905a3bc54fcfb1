// Darkness, hue/saturation/value and grey colours.
#include "model/ColorUtility.h"

#include <gtest/gtest.h>

using namespace pg;

// The two limits lie apart, so a colour can be neither light nor dark. Light ends somewhere
// between 0.0114, the darkness of the slightly yellow white, and green's 0.413; dark begins
// between red's 0.701 and blue's 0.886.
TEST(ColorUtility, DarknessDecidesLightAndDark) {
    EXPECT_FLOAT_EQ(ColorUtility::GetDarkness({1, 1, 1, 1}), 0.0f);
    EXPECT_FLOAT_EQ(ColorUtility::GetDarkness({0, 0, 0, 1}), 1.0f);
    EXPECT_NEAR(ColorUtility::GetDarkness({0, 1, 0, 1}), 0.413f, 1e-6);
    EXPECT_TRUE(ColorUtility::IsLightColor({1, 1, 0.9f, 1}));
    EXPECT_FALSE(ColorUtility::IsLightColor({0, 1, 0, 1}));
    EXPECT_TRUE(ColorUtility::IsDarkColor({0, 0, 1, 1}));   // blue: darkness 0.886
    EXPECT_FALSE(ColorUtility::IsDarkColor({1, 0, 0, 1}));  // red: 0.701
}

// The last row worked by hand: maximum 0.8 and minimum 0.2 give S = 0.6 / 0.8 = 0.75 and H = 60 *
// (0.4 - 0.2) / 0.6 = 20.
TEST(ColorHSV, ConvertsBothWaysInEverySector) {
    struct Case {
        Color Rgb;
        float H, S, V;
    };
    const Case cases[] = {
        {{1, 0, 0, 1}, 0, 1, 1},
        {{1, 1, 0, 1}, 60, 1, 1},
        {{0, 1, 0, 1}, 120, 1, 1},
        {{0, 0.5f, 0.5f, 1}, 180, 1, 0.5f},
        {{0, 0, 1, 1}, 240, 1, 1},
        {{1, 0, 0.5f, 1}, 330, 1, 1},   // red is the maximum, hue negative before adding 360
        {{0.8f, 0.4f, 0.2f, 1}, 20, 0.75f, 0.8f},
    };
    for (const Case& c : cases) {
        ColorHSV hsv(c.Rgb);
        EXPECT_NEAR(hsv.H, c.H, 1e-4) << c.H;
        EXPECT_NEAR(hsv.S, c.S, 1e-6) << c.H;
        EXPECT_NEAR(hsv.V, c.V, 1e-6) << c.H;
        Color back = hsv.GetColor();
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], c.Rgb[i], 1e-5) << c.H << " channel " << i;
        EXPECT_EQ(back.a, 1.0f);
    }
    // Black has no hue, and H says so with -1, a value outside the circle. Alpha is not carried
    // through HSV: the grey goes in with 0.5 and comes out opaque.
    EXPECT_EQ(ColorHSV(Color{0, 0, 0, 1}).H, -1.0f);
    Color grey = ColorHSV(Color{0.3f, 0.3f, 0.3f, 0.5f}).GetColor();
    EXPECT_EQ(grey, (Color{0.3f, 0.3f, 0.3f, 1}));
    // A grey made more saturated (the palette bar's progress fill) turns red, never into no
    // colour; a hue at the end of the circle reads as its start.
    ColorHSV saturated(Color{0.5f, 0.5f, 0.5f, 1});
    saturated.S = 0.3f;
    // V stays 0.5, so the two lower channels become V * (1 - S) = 0.5 * 0.7 = 0.35.
    Color tinted = saturated.GetColor();
    EXPECT_NEAR(tinted.r, 0.5f, 1e-6);
    EXPECT_NEAR(tinted.g, 0.35f, 1e-6);
    EXPECT_NEAR(tinted.b, 0.35f, 1e-6);
    EXPECT_EQ(ColorHSV(360, 1, 1).GetColor(), (Color{1, 0, 0, 1}));
}

TEST(ColorExtensions, GreyscaleFadesFromWhiteByOpacity) {
    Color origin{1, 0, 0, 0.25f};
    EXPECT_EQ(ColorExtensions::GetGrayscaleColor(origin, 0), (Color{1, 1, 1, 0.25f}));
    Color full = ColorExtensions::GetGrayscaleColor(origin, 1);
    // Red weighs 0.2627 here but 0.299 in GetDarkness (1 - 0.701), so the two formulas cannot
    // share their weights.
    EXPECT_NEAR(full.r, 0.2627f, 1e-6);
    EXPECT_EQ(full.r, full.g);
    EXPECT_EQ(full.a, 0.25f);
    EXPECT_NEAR(ColorExtensions::GetGrayscaleColor(origin, 0.5f).b, (1 + 0.2627f) / 2, 1e-6);
}
