#pragma once
// Comparisons of engine vectors and rectangles for the engine's tests.
#include "base/Math.h"

#include <gtest/gtest.h>

namespace pg::testing {

inline void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

inline void ExpectRect(const Rect& r, Vec2 min, Vec2 max, float eps = 1e-3f) {
    EXPECT_NEAR(r.Min.x, min.x, eps);
    EXPECT_NEAR(r.Min.y, min.y, eps);
    EXPECT_NEAR(r.Max.x, max.x, eps);
    EXPECT_NEAR(r.Max.y, max.y, eps);
}

} // namespace pg::testing
