// The rules that keep weak pictures out of the library.
#include "content/Quality.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace pg::content;

namespace {

const Rgba kWhite{255, 255, 255, 255};
const Rgba kRed{220, 30, 40, 255};
const Rgba kBlue{30, 60, 200, 255};
const Rgba kBlack{20, 20, 20, 255};

// A white picture with a filled rectangle drawn by `paint` (which may recolour cells inside it).
Raster Picture(int w, int h, int x0, int y0, int x1, int y1, const std::function<Rgba(int, int)>& paint) {
    Raster r(w, h, kWhite);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) r.At(x, y) = paint(x, y);
    return r;
}

} // namespace

TEST(ContentQuality, RejectionRules) {
    struct Case {
        const char* name;
        Raster picture;
        const char* reason; // fragment of the expected reason; empty for a picture that passes
    };
    auto redWithBlueEye = [](int x, int y) { return (x == 10 && y == 10) ? kBlue : (y < 6 ? kBlack : kRed); };
    Case cases[] = {
        {"clean subject", Picture(20, 20, 2, 2, 18, 18, redWithBlueEye), ""},
        {"tiny subject", Picture(20, 20, 8, 8, 12, 12, [](int, int) { return kRed; }), "subject too small"},
        {"one colour", Picture(20, 20, 2, 2, 18, 18, [](int, int) { return kRed; }), "colours"},
        {"narrow", Picture(10, 30, 1, 1, 9, 29, redWithBlueEye), "too narrow"},
        {"speckle", Picture(20, 20, 2, 2, 18, 18, [](int x, int y) { return (x + y) % 2 ? kRed : kBlue; }), "noisy"},
        // The outline is a near-white grey: the shape melts into the background.
        {"pale outline", Picture(20, 20, 2, 2, 18, 18, [](int x, int y) {
             return (x == 2 || y == 2 || x == 17 || y == 17) ? Rgba{246, 246, 246, 255} : (y < 8 ? kBlack : kRed);
         }), "merges into the background"},
        // Inside, an almost-white area that reads as the background colour.
        {"background inside", Picture(20, 20, 2, 2, 18, 18, [](int x, int y) {
             return (x > 5 && x < 14 && y > 5 && y < 14) ? Rgba{253, 253, 253, 255} : (y < 4 ? kBlack : kRed);
         }), "also a subject colour"},
    };
    for (const auto& c : cases) {
        std::string reason = RejectReason(Measure(c.picture, kWhite));
        if (std::string(c.reason).empty()) EXPECT_EQ(reason, "") << c.name;
        else EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
    }
}

TEST(ContentQuality, MeasuresIsolatedCellsAndOutline) {
    // A 10 x 10 red square with one blue cell inside and one black cell on its edge.
    Raster r = Picture(12, 12, 1, 1, 11, 11, [](int x, int y) {
        if (x == 5 && y == 5) return kBlue;
        if (x == 1 && y == 6) return kBlack;
        return kRed;
    });
    QualityReport q = Measure(r, kWhite);
    EXPECT_EQ(q.Cells, 144);
    EXPECT_EQ(q.SubjectCells, 100);
    EXPECT_EQ(q.Colors, 4);
    EXPECT_DOUBLE_EQ(q.IsolatedShare, 2.0 / 100);
    EXPECT_TRUE(IsIsolated(r, 5, 5));
    EXPECT_FALSE(IsIsolated(r, 6, 5));
    // The outline is the square's 36 border cells.
    EXPECT_EQ(OutlineCells(r, kWhite).size(), 36u);
    EXPECT_DOUBLE_EQ(q.WeakOutlineShare, 0);
}
