// The network quantiser stage by stage on fixtures small enough to follow by hand, then the whole
// reduction: its invariants and the choices that decide exact bytes.
#include "create/NeuQuant.h"
#include "create/TextureExtensions.h"
#include "create/WebCameraTools.h"
#include "platform/Files.h"
#include "platform/image/ImageCodec.h"

#include "support/NeuQuantReference.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <cstdlib>
#include <random>
#include <set>

using pg::NeuQuant;

namespace {

std::vector<std::uint8_t> Gray(std::initializer_list<int> levels) {
    std::vector<std::uint8_t> bytes;
    for (int v : levels) bytes.insert(bytes.end(), 3, std::uint8_t(v));
    return bytes;
}

int Channel(const NeuQuant& q, int neuron) { return q.Network()[std::size_t(neuron)][0]; }

} // namespace

TEST(NeuQuantSchedule, StepsSamplesAndRateIntervalFollowThePictureLength) {
    struct Case {
        int Length, SampleFactor, AlphaDec, SamplePixels, Delta, Step;
    };
    const Case cases[] = {
        {19200, 10, 33, 640, 6, 3 * 499},                    // 80 × 80
        {3, 1, 30, 1, 1, 3},                                 // one pixel: factor 1, interval 0 → 1
        {1506, 1, 30, 502, 5, 3},                            // below 1509 bytes: every pixel in turn
        {1509, 10, 33, 50, 1, 3 * 499},                      // the smallest sampled picture
        {2994, 10, 33, 99, 1, 3 * 491},                      // a multiple of 499
        {3 * 499 * 491, 10, 33, 24500, 245, 3 * 487},        // of 499 and 491
        {3 * 499 * 491 * 487, 10, 33, 11931938, 119319, 3 * 503},
    };
    for (const Case& c : cases) {
        NeuQuant::Schedule s = NeuQuant::PlanFor(c.Length);
        EXPECT_EQ(s.SampleFactor, c.SampleFactor) << c.Length;
        EXPECT_EQ(s.AlphaDec, c.AlphaDec) << c.Length;
        EXPECT_EQ(s.SamplePixels, c.SamplePixels) << c.Length;
        EXPECT_EQ(s.Delta, c.Delta) << c.Length;
        EXPECT_EQ(s.Step, c.Step) << c.Length;
    }
}

TEST(NeuQuantSchedule, RadiusPowersFallWithTheSquareOfTheDistance) {
    EXPECT_EQ(NeuQuant::RadiusPowers(1024, 3), (std::vector<int>{262144, 232448, 145408}));
    EXPECT_EQ(NeuQuant::RadiusPowers(990, 2), (std::vector<int>{253440, 190080}));
    EXPECT_TRUE(NeuQuant::RadiusPowers(1024, 0).empty());
}

TEST(NeuQuantNetwork, StartsAsAGreyRampWithEqualFrequencies) {
    std::vector<std::uint8_t> none;
    NeuQuant five(none, 5);
    for (int i = 0; i < 5; ++i) {
        const int expected[] = {0, 819, 1638, 2457, 3276};
        EXPECT_EQ(five.Network()[std::size_t(i)][0], expected[i]);
        EXPECT_EQ(five.Network()[std::size_t(i)][1], expected[i]);
        EXPECT_EQ(five.Network()[std::size_t(i)][2], expected[i]);
        EXPECT_EQ(five.Freq()[std::size_t(i)], 13107);
        EXPECT_EQ(five.Bias()[std::size_t(i)], 0);
    }
    NeuQuant forty(none, 40);
    EXPECT_EQ(Channel(forty, 39), 3993);
}

TEST(NeuQuantNetwork, ContestReturnsTheBiasedWinnerAndPenalisesTheNearest) {
    std::vector<std::uint8_t> none;
    NeuQuant q(none, 2); // neurons at 0 and 2048
    EXPECT_EQ(q.Contest(3200, 3200, 3200), 1);
    EXPECT_EQ(q.Freq(), (std::vector<int>{32736, 32800}));
    EXPECT_EQ(q.Bias(), (std::vector<int>{32768, -32768}));

    // Neuron 1 is nearer (3066 against 3078), but the biases (+8 and −8) make neuron 0 win; the
    // penalty still goes to the nearest one.
    EXPECT_EQ(q.Contest(1026, 1026, 1026), 0);
    EXPECT_EQ(q.Freq(), (std::vector<int>{32705, 32832}));
    EXPECT_EQ(q.Bias(), (std::vector<int>{64512, -65536}));
}

TEST(NeuQuantNetwork, AlterSingleMovesTowardTheColourTruncatingTowardZero) {
    struct Case {
        int Alpha, From, Toward, Expected;
    };
    const Case cases[] = {
        {1024, 1000, 0, 0},     // full rate: lands on the colour
        {512, 1000, 0, 500},
        {512, 0, 3, 1},         // −1536 / 1024 is −1 (toward zero), not −2
        {990, 2048, 4000, 3935},
        {990, 4000, 0, 133},    // 4000 − 3867
    };
    std::vector<std::uint8_t> none;
    for (const Case& c : cases) {
        NeuQuant q(none, 1);
        q.Network()[0] = {c.From, c.From, c.From, 0};
        q.AlterSingle(c.Alpha, 0, c.Toward, c.Toward, c.Toward);
        EXPECT_EQ(Channel(q, 0), c.Expected) << c.Alpha << " " << c.From << " " << c.Toward;
    }
}

TEST(NeuQuantNetwork, AlterNeighboursReachesRadiusMinusOneAndStopsAtTheEnds) {
    std::vector<std::uint8_t> none;
    const std::vector<int> power = NeuQuant::RadiusPowers(1024, 3);
    auto after = [&](int centre) {
        NeuQuant q(none, 8); // neurons at 512 × i
        q.AlterNeighbours(power, 3, centre, 0, 0, 0);
        std::vector<int> out;
        for (int i = 0; i < 8; ++i) out.push_back(Channel(q, i));
        return out;
    };
    // Distance 1 moves by 227/256 of the way, distance 2 by 142/256, distance 3 not at all.
    EXPECT_EQ(after(4), (std::vector<int>{0, 512, 456, 174, 2048, 290, 1368, 3584}));
    EXPECT_EQ(after(0), (std::vector<int>{0, 58, 456, 1536, 2048, 2560, 3072, 3584}));
    EXPECT_EQ(after(7), (std::vector<int>{0, 512, 1024, 1536, 2048, 1140, 348, 3584}));
}

TEST(NeuQuantLearning, TwoPixelsFollowTheRateScheduleAndUnbiasTruncates) {
    // Sample 1: neuron 0 takes (10) exactly at rate 1024; the rate drops to 990 (1024 / 30 = 34);
    // sample 2 moves neuron 1 from 2048 to 3935 toward 4000, and 3935 >> 4 is 245 (rounding would
    // give 246).
    std::vector<std::uint8_t> bytes = Gray({10, 250});
    NeuQuant q(bytes, 2);
    q.Learn();
    EXPECT_EQ(Channel(q, 0), 160);
    EXPECT_EQ(Channel(q, 1), 3935);
    q.Unbias();
    EXPECT_EQ(Channel(q, 1), 245);

    pg::TextureExtensions::ReduceColors(bytes, 2, 1, 2);
    EXPECT_EQ(bytes, Gray({10, 245}));
}

TEST(NeuQuantLearning, NetworksBelowSixteenMoveOnlyTheWinner) {
    // One black pixel. With 16 neurons the radius is 2 and neuron 1 moves 3/4 of the way to black
    // (256 → 64, shown as 4); with 8 the radius 1 counts as 0 and neuron 1 stays at 512 (32).
    std::vector<std::uint8_t> black = Gray({0});
    NeuQuant sixteen(black, 16);
    sixteen.Run();
    std::vector<std::uint8_t> map16 = sixteen.ColorMap();
    EXPECT_EQ(map16[3], 4);
    EXPECT_EQ(map16[6], 32);

    NeuQuant eight(black, 8);
    eight.Run();
    std::vector<std::uint8_t> map8 = eight.ColorMap();
    EXPECT_EQ(map8[0], 0);
    EXPECT_EQ(map8[3], 32);
    EXPECT_EQ(map8[6], 64);
}

class NeuQuantIndex : public ::testing::Test {
protected:
    NeuQuantIndex() : q(none, 4) {
        q.Network() = {{10, 200, 10, 0}, {50, 50, 50, 1}, {0, 100, 0, 2}, {255, 50, 255, 3}};
        q.BuildIndex();
    }
    std::vector<std::uint8_t> none;
    NeuQuant q;
};

TEST_F(NeuQuantIndex, SortsOnTheMiddleChannelAndPointsIntoEachRun) {
    std::vector<int> order;
    for (const auto& n : q.Network()) order.push_back(n[3]);
    EXPECT_EQ(order, (std::vector<int>{1, 3, 2, 0}));
    const std::pair<int, int> index[] = {{0, 0}, {49, 0}, {50, 1}, {51, 2}, {99, 2}, {100, 2}, {101, 3}, {200, 3}, {255, 3}};
    for (auto [g, at] : index) EXPECT_EQ(q.NetIndex()[std::size_t(g)], at) << g;
}

TEST_F(NeuQuantIndex, SearchFindsTheNearestAndKeepsTheFirstOfEqualOnes) {
    EXPECT_EQ(q.Search(50, 50, 50), 1);
    EXPECT_EQ(q.Search(255, 60, 255), 3);
    // Entries 1 and 2 are both 75 away; the search meets 2 first (upward from netIndex[75]).
    EXPECT_EQ(q.Search(25, 75, 25), 2);
    EXPECT_EQ(q.Search(0, 255, 0), 0);
}

// Every square the creation slider can make (side 1 to 80, as small photos give squares of their
// shorter side; 1 to 40 colours) from a real photo, plus buffers of other lengths that pick the
// other prime steps, against the separate rendering of the quantiser, byte for byte.
TEST(ReduceColors, MatchesTheReferenceQuantiserForEverySliderSquare) {
    auto photo = pg::image::Decode(*pg::files::ReadAll(std::filesystem::path(PIXELGEM_SOURCE_DIR) / "tests/create/photos/chelsea.png"));
    ASSERT_TRUE(photo.Ok());
    auto check = [&](std::vector<std::uint8_t> bytes, int width, int height, int k) {
        std::vector<std::uint8_t> expected = bytes;
        pgtest::neuquant_reference::Reduce(expected, k);
        pg::TextureExtensions::ReduceColors(bytes, width, height, k);
        return bytes == expected;
    };
    for (int side = 1; side <= 80; ++side) {
        const std::vector<std::uint8_t> square =
            pg::TextureExtensions::ConvertColorsToBytes(pg::WebCameraTools::RenderToTextureWithRescale(*photo, side));
        for (int k = 1; k <= 40; ++k) ASSERT_TRUE(check(square, side, side, k)) << side << " × " << side << ", " << k << " colours";
    }
    // Pictures whose byte count is a multiple of 499 (step 491) and of 499 and 491 (step 487).
    std::mt19937 random(3);
    for (auto [w, h] : {std::pair{499, 2}, {499, 491}}) {
        std::vector<std::uint8_t> bytes(std::size_t(w) * std::size_t(h) * 3);
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t((i / 3 % 251) * 3 + random() % 7);
        for (int k : {8, 40}) ASSERT_TRUE(check(bytes, w, h, k)) << w << " × " << h << ", " << k << " colours";
    }
    // Uniform pictures, below and above the sampled size.
    for (int side : {5, 80}) {
        std::vector<std::uint8_t> bytes;
        for (int i = 0; i < side * side; ++i) bytes.insert(bytes.end(), {17, 200, 96});
        for (int k : {8, 40}) ASSERT_TRUE(check(bytes, side, side, k)) << "uniform " << side;
    }
}

TEST(ReduceColors, EveryPixelTakesItsNearestMapEntryAndAtMostKColoursRemain) {
    std::mt19937 random(7);
    for (auto [side, k] : {std::pair{80, 40}, {20, 8}, {13, 5}, {40, 16}}) {
        std::vector<std::uint8_t> bytes(std::size_t(side * side * 3));
        for (int i = 0; i < side * side; ++i) {
            // Smooth colour areas plus noise, like a photo.
            int x = i % side, y = i / side;
            bytes[std::size_t(i * 3)] = std::uint8_t(std::min(255, x * 255 / side + int(random() % 20)));
            bytes[std::size_t(i * 3 + 1)] = std::uint8_t(std::min(255, y * 255 / side + int(random() % 20)));
            bytes[std::size_t(i * 3 + 2)] = std::uint8_t((x * y) % 256);
        }
        const std::vector<std::uint8_t> original = bytes;
        NeuQuant q(original, k);
        q.Run();
        const std::vector<std::uint8_t> map = q.ColorMap();
        pg::TextureExtensions::ReduceColors(bytes, side, side, k);

        std::set<std::uint32_t> colours;
        for (std::size_t i = 0; i < bytes.size(); i += 3) {
            colours.insert(std::uint32_t(bytes[i]) << 16 | std::uint32_t(bytes[i + 1]) << 8 | bytes[i + 2]);
            int best = 1 << 30;
            for (std::size_t e = 0; e < map.size(); e += 3) {
                int d = std::abs(map[e] - original[i]) + std::abs(map[e + 1] - original[i + 1]) + std::abs(map[e + 2] - original[i + 2]);
                best = std::min(best, d);
            }
            int got = std::abs(bytes[i] - original[i]) + std::abs(bytes[i + 1] - original[i + 1]) + std::abs(bytes[i + 2] - original[i + 2]);
            ASSERT_EQ(got, best) << side << " pixel " << i / 3;
        }
        EXPECT_LE(int(colours.size()), k) << side;
        EXPECT_GE(int(colours.size()), 2) << side;
    }
}

TEST(ReduceColors, AUniformPictureKeepsItsOneColour) {
    for (auto [side, k] : {std::pair{80, 40}, {10, 8}, {1, 8}}) {
        std::vector<std::uint8_t> bytes;
        for (int i = 0; i < side * side; ++i) bytes.insert(bytes.end(), {200, 30, 117});
        pg::TextureExtensions::ReduceColors(bytes, side, side, k);
        for (std::size_t i = 0; i < bytes.size(); i += 3)
            ASSERT_EQ((std::array<int, 3>{bytes[i], bytes[i + 1], bytes[i + 2]}), (std::array<int, 3>{200, 30, 117})) << side;
    }
}

TEST(ReduceColors, ShortBufferEmptySizeOrColourCountOutsideOneTo256IsRefused) {
    std::vector<std::uint8_t> bytes = Gray({1, 2, 3});
    const std::vector<std::uint8_t> before = bytes;
    EXPECT_FALSE(pg::TextureExtensions::ReduceColors(bytes, 2, 2, 2));
    EXPECT_FALSE(pg::TextureExtensions::ReduceColors(bytes, 0, 3, 2));
    for (int colours : {0, -1, 257, 100000}) EXPECT_FALSE(pg::TextureExtensions::ReduceColors(bytes, 3, 1, colours)) << colours;
    EXPECT_EQ(bytes, before);
    EXPECT_TRUE(pg::TextureExtensions::ReduceColors(bytes, 3, 1, 256));
}
