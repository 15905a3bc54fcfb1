/*
 * Checks the easing curves in two ways: a table compares single points with known values, and a
 * loop over the enumeration checks what the curves have in common. The loop covers the end points,
 * clamped input and the way from an ease to its name and back. The names also label failures, so a
 * broken curve can be told from the output.
 */
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct EaseCase {
    pg::Ease Ease;
    float T;
    float Expected;
};

TEST(EaseTest, ValuesAtKnownPoints) {
    const EaseCase cases[] = {
        {pg::Ease::Linear, 0.25f, 0.25f},
        {pg::Ease::InSine, 0.5f, 0.2928932f},    {pg::Ease::OutSine, 0.5f, 0.7071068f},
        {pg::Ease::InOutSine, 0.25f, 0.1464466f},
        {pg::Ease::InQuad, 0.5f, 0.25f},         {pg::Ease::OutQuad, 0.5f, 0.75f},
        {pg::Ease::InOutQuad, 0.25f, 0.125f},    {pg::Ease::InOutQuad, 0.75f, 0.875f},
        {pg::Ease::InCubic, 0.5f, 0.125f},       {pg::Ease::OutCubic, 0.5f, 0.875f},
        {pg::Ease::InOutCubic, 0.25f, 0.0625f},  {pg::Ease::InOutCubic, 0.75f, 0.9375f},
        {pg::Ease::InQuart, 0.5f, 0.0625f},      {pg::Ease::OutQuart, 0.5f, 0.9375f},
        {pg::Ease::InOutQuart, 0.25f, 0.03125f},
        {pg::Ease::InQuint, 0.5f, 0.03125f},     {pg::Ease::OutQuint, 0.5f, 0.96875f},
        {pg::Ease::InOutQuint, 0.75f, 0.984375f},
        {pg::Ease::InExpo, 0.5f, 0.03125f},      {pg::Ease::OutExpo, 0.5f, 0.96875f},
        {pg::Ease::InOutExpo, 0.25f, 0.015625f},
        {pg::Ease::InCirc, 0.5f, 0.1339746f},    {pg::Ease::OutCirc, 0.5f, 0.8660254f},
        {pg::Ease::InOutCirc, 0.25f, 0.0669873f},
        {pg::Ease::InBack, 0.5f, -0.0876975f},   {pg::Ease::OutBack, 0.5f, 1.0876975f},
        {pg::Ease::InOutBack, 0.25f, -0.0996818f},
        {pg::Ease::InElastic, 0.5f, -0.015625f}, {pg::Ease::OutElastic, 0.5f, 1.015625f},
        {pg::Ease::InOutElastic, 0.25f, 0.0119694f},
        {pg::Ease::InBounce, 0.5f, 0.234375f},   {pg::Ease::OutBounce, 0.5f, 0.765625f},
        {pg::Ease::InOutBounce, 0.25f, 0.1171875f},
    };
    for (const EaseCase& c : cases)
        EXPECT_NEAR(pg::Evaluate(c.Ease, c.T), c.Expected, 1e-5f) << pg::EaseName(c.Ease) << " at " << c.T;
}

TEST(EaseTest, EveryEaseRunsFromZeroToOneAndClampsItsInput) {
    // Relies on InOutBounce being the last value; an ease added after it would go untested.
    for (int i = 0; i <= static_cast<int>(pg::Ease::InOutBounce); ++i) {
        const auto ease = static_cast<pg::Ease>(i);
        const std::string name(pg::EaseName(ease));
        EXPECT_NEAR(pg::Evaluate(ease, 0), 0, 1e-6f) << name;
        EXPECT_NEAR(pg::Evaluate(ease, 1), 1, 1e-6f) << name;
        // Compared exactly, unlike the end points above, which allow for rounding.
        EXPECT_EQ(pg::Evaluate(ease, -2), 0) << name;
        EXPECT_EQ(pg::Evaluate(ease, 3), 1) << name;
        // Every in-out ease passes through its middle.
        if (name.rfind("InOut", 0) == 0) {
            EXPECT_NEAR(pg::Evaluate(ease, 0.5f), 0.5f, 1e-5f) << name;
        }
        EXPECT_EQ(pg::EaseFromName(name), ease);
    }
    EXPECT_EQ(pg::EaseFromName("outquad"), pg::Ease::OutQuad);
    EXPECT_FALSE(pg::EaseFromName("OutWobble").has_value());
}

} // namespace
