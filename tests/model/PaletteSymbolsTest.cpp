#include "model/PaletteSymbols.h"

#include <gtest/gtest.h>

#include <set>

using namespace pg;

// The camera's largest palette the remote configuration allows, and a little more.
constexpr int kLargestPalette = 300;

TEST(PaletteSymbols, NeighboursDifferInShapeAndNoTwoNumbersShareASymbol) {
    std::set<std::string> names;
    for (int n = 1; n <= kLargestPalette; ++n) {
        const PaletteSymbol a = SymbolOf(n), b = SymbolOf(n + 1);
        EXPECT_NE(a.Shape, b.Shape) << n << " and " << n + 1;
        EXPECT_TRUE(names.insert(SymbolName(a)).second) << n << " repeats " << SymbolName(a);
    }
    // The first palette fills every shape solid before any outline appears.
    EXPECT_EQ(SymbolName(SymbolOf(1)), "circle");
    EXPECT_EQ(SymbolName(SymbolOf(SymbolShapes + 1)), "circle-outline");
    EXPECT_EQ(SymbolName(SymbolOf(SymbolShapes * SymbolFills + 2)), "square-2");
    EXPECT_EQ(SymbolOf(0), SymbolOf(1));
}

TEST(PaletteSymbols, EveryShapeIsAClosedOutlineInsideTheUnitSquareAroundItsCentre) {
    for (int shape = 0; shape < SymbolShapes; ++shape) {
        const auto& outline = SymbolOutline(shape);
        ASSERT_GE(outline.size(), 3u) << shape;
        // The centre (where the dot goes) lies inside the outline: count crossings of a ray.
        const SymbolPoint c = SymbolCentre(shape);
        bool inside = false;
        double area = 0;
        for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
            const SymbolPoint a = outline[i], b = outline[j];
            EXPECT_LE(std::abs(a.X), 1.0f) << shape;
            EXPECT_LE(std::abs(a.Y), 1.0f) << shape;
            if ((a.Y > c.Y) != (b.Y > c.Y) && c.X < (b.X - a.X) * (c.Y - a.Y) / (b.Y - a.Y) + a.X) inside = !inside;
            area += double(b.X) * a.Y - double(a.X) * b.Y;
        }
        EXPECT_TRUE(inside) << SymbolName({shape});
        EXPECT_GT(area / 2, 0.4) << SymbolName({shape}) << " runs clockwise or is too thin";
    }
}
