// The command line: --option=value forms and the log level.
#include "app/LaunchOptions.h"

#include <gtest/gtest.h>

using namespace pg;

// Both spellings must fill the same fields. --screenshot-after takes two values, and only the
// first is joined by the equals sign; the file name stays an argument of its own.
TEST(LaunchOptions, AValueMayFollowAnEqualsSign) {
    auto spaced = LaunchOptions::Parse({"--data-dir", "/tmp/a", "--screenshot-after", "2", "s.png", "--locale", "de"});
    auto joined = LaunchOptions::Parse({"--data-dir=/tmp/a", "--screenshot-after=2", "s.png", "--locale=de"});
    ASSERT_TRUE(spaced) << spaced.Message();
    ASSERT_TRUE(joined) << joined.Message();
    for (const LaunchOptions* o : {&*spaced, &*joined}) {
        EXPECT_EQ(o->DataDir, std::filesystem::path("/tmp/a"));
        EXPECT_EQ(o->ScreenshotAfter, 2.0);
        EXPECT_EQ(o->ScreenshotFile, "s.png");
        EXPECT_EQ(o->Locale, "de");
    }
    // Only the first '=' splits; a value may hold more.
    auto path = LaunchOptions::Parse({"--data-dir=/tmp/x=y"});
    ASSERT_TRUE(path);
    EXPECT_EQ(path->DataDir, std::filesystem::path("/tmp/x=y"));
    // An empty value is still missing, and a word that only looks like an option is refused.
    for (const char* bad : {"--data-dir=", "--offline=yes", "--=x", "-data-dir=/tmp"})
        EXPECT_FALSE(LaunchOptions::Parse({bad})) << bad;
}

// Both ends of the range are allowed: 200x16384 passes, while 199x720 and 1280x16385 fail.
TEST(LaunchOptions, WindowSizeIsTwoWholeSidesInRange) {
    auto given = LaunchOptions::Parse({"--window-size", "1280x720"});
    ASSERT_TRUE(given) << given.Message();
    EXPECT_EQ(given->WindowSize, std::pair(1280, 720));
    auto joined = LaunchOptions::Parse({"--window-size=200x16384"});
    ASSERT_TRUE(joined) << joined.Message();
    EXPECT_EQ(joined->WindowSize, std::pair(200, 16384));
    // Without the option the size stays empty, so a caller can tell "not given" from a real size.
    EXPECT_FALSE(LaunchOptions::Parse({})->WindowSize);
    // Besides missing sides, this refuses a fraction, a sign, a capital X and a third side.
    // 99999999999 does not fit a 32-bit int and must be refused, not wrapped into some other
    // width.
    for (const char* bad : {"", "1280", "1280x", "x720", "199x720", "1280x16385", "1280.5x720", "-1280x720", "1280X720",
                            "1280x720x2", "99999999999x720"})
        EXPECT_FALSE(LaunchOptions::Parse({"--window-size", bad})) << bad;
    EXPECT_FALSE(LaunchOptions::Parse({"--window-size"}));
}

// --verbose wins over the environment: with "error" set the level is still Debug. An unset
// variable and an empty one both give Info.
TEST(LaunchOptions, LogLevelComesFromVerboseThenTheEnvironment) {
    struct Case {
        bool verbose;
        const char* environment;
        LogLevel expected;
    };
    for (const Case& c : {Case{false, nullptr, LogLevel::Info}, Case{false, "", LogLevel::Info},
                          Case{false, "debug", LogLevel::Debug}, Case{false, "warning", LogLevel::Warning},
                          Case{false, "error", LogLevel::Error}, Case{true, "error", LogLevel::Debug}}) {
        auto o = LaunchOptions::Parse(c.verbose ? std::vector<std::string>{"--verbose"} : std::vector<std::string>{});
        ASSERT_TRUE(o);
        auto level = o->LogLevelFrom(c.environment);
        ASSERT_TRUE(level) << (c.environment ? c.environment : "unset");
        EXPECT_EQ(*level, c.expected) << (c.environment ? c.environment : "unset");
    }
    auto plain = LaunchOptions::Parse({});
    // "verbose" names the option, not a level, so it is refused here. The message has to name the
    // variable, so the user can see where the bad word came from.
    auto level = plain->LogLevelFrom("verbose");
    ASSERT_FALSE(level);
    EXPECT_NE(level.Message().find("PIXELGEM_LOG"), std::string::npos);
}
