// The first window fits the display; a remembered one comes back only where it can be reached.
#include "backend/WindowPlacement.h"

#include "platform/Files.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace pg::backend;

TEST(WindowPlacement, TheFirstWindowIsPortraitWithinNinetyPercentOfTheUsableHeight) {
    struct Case {
        WindowRect usable;
        WindowRect expected;
    };
    const Case cases[] = {
        // 1366 × 768 with a 40-point panel: the design's 960 would reach above the screen.
        {{0, 0, 1366, 728}, {499, 36, 368, 655}},
        {{0, 27, 1920, 1053}, {693, 80, 533, 947}},
        // Room for more: never larger than the design.
        {{0, 0, 2560, 1440}, {1010, 240, 540, 960}},
        // A second display to the right, and a narrow usable area that limits the width.
        {{1920, 0, 1080, 1920}, {2190, 480, 540, 960}},
        {{0, 0, 300, 1000}, {0, 233, 300, 533}},
    };
    for (const Case& c : cases) {
        WindowRect r = FirstWindow(c.usable, 540, 960);
        EXPECT_EQ(r, c.expected) << c.usable.W << "x" << c.usable.H << " gave " << r.X << "," << r.Y << " " << r.W << "x" << r.H;
        EXPECT_LE(r.H, 0.9 * c.usable.H + 1);
        EXPECT_GE(r.Y, c.usable.Y);
    }
}

TEST(WindowPlacement, ARememberedWindowReturnsOnlyWhereItsTopCanBeReached) {
    const std::vector<WindowRect> screens = {{0, 0, 1920, 1040}, {1920, 0, 1280, 1024}};
    struct Case {
        WindowRect saved;
        bool kept;
    };
    const Case cases[] = {
        {{100, 50, 540, 960}, true},
        {{2000, 10, 500, 900}, true},     // on the second display
        {{100, -96, 540, 960}, false},    // its title bar above the screen
        {{5000, 50, 540, 960}, false},    // a display that is gone
        {{100, 50, 540, 1100}, false},    // taller than any usable area
        {{100, 50, 20, 20}, false},       // too small to be a window left on purpose
    };
    for (const Case& c : cases) EXPECT_EQ(RememberedWindow(c.saved, screens).has_value(), c.kept) << c.saved.X << "," << c.saved.Y;
    EXPECT_FALSE(RememberedWindow(std::nullopt, screens));
}

TEST(WindowPlacement, TheWindowFileKeepsTheRectAndAnUnreadableOneIsNone) {
    auto file = std::filesystem::temp_directory_path() / ("pixelgem_window_" + std::to_string(::getpid())) / "window.json";
    EXPECT_FALSE(ReadWindowFile(file));
    WriteWindowFile(file, {10, 20, 500, 900});
    EXPECT_EQ(ReadWindowFile(file), (WindowRect{10, 20, 500, 900}));
    for (std::string_view junk : {"", "[]", R"({"x":1,"y":2,"w":3})", R"({"x":1,"y":2,"w":"3","h":4})", "{not json"}) {
        ASSERT_TRUE(pg::files::WriteAtomic(file, junk));
        EXPECT_FALSE(ReadWindowFile(file)) << junk;
    }
    std::filesystem::remove_all(file.parent_path());
}
