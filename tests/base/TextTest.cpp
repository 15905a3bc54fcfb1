/*
 * Checks two text helpers on small inputs: trimming strips both ends but keeps inner spaces, and
 * integer parsing gives a number when the whole string is one that fits the type.
 */
#include "base/Text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

using namespace pg;

TEST(Text, TrimTakesSpacesTabsAndLineEndsFromBothEnds) {
    EXPECT_EQ(text::Trim(" \t0.05\r\n"), "0.05");
    EXPECT_EQ(text::Trim("a b"), "a b");
    EXPECT_EQ(text::Trim(" \n\t "), "");
    EXPECT_EQ(text::Trim(""), "");
}

TEST(Text, ParseIntReadsOnlyAWholeNumberInRange) {
    struct Case {
        const char* Text;
        std::optional<std::int32_t> Value;
    } cases[] = {
        {"60", 60},          {"-3", -3},        {"+4", 4},          {"2147483647", 2147483647},
        {"2147483648", {}},  {"-2147483649", {}}, {"", {}},         {"+", {}},
        {"+-1", {}},         {" 5", {}},        {"5 ", {}},         {"5abc", {}},
        {"2.5", {}},         {"0x10", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(text::ParseInt<std::int32_t>(c.Text), c.Value);
    }
    // The lowest 64-bit value has no positive counterpart, so reading the digits first and
    // negating afterwards would overflow.
    EXPECT_EQ(text::ParseInt<std::int64_t>("-9223372036854775808"), INT64_MIN);
}
