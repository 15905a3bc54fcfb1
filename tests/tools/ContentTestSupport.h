#pragma once
// Shared by the picture-making tests.
#include <gtest/gtest.h>

// Rendering tests need librsvg; without it they are skipped, not failed.
#ifndef PIXELGEM_HAVE_RSVG
#define REQUIRE_RSVG() GTEST_SKIP() << "built without librsvg"
#else
#define REQUIRE_RSVG() (void)0
#endif
