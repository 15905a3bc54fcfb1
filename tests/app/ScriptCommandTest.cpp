// The scripted-play reader: every command's shape, and the lines it refuses.
#include "app/script/ScriptCommand.h"

#include <gtest/gtest.h>

using namespace pg::script;

TEST(ScriptCommand, ReadsEveryCommand) {
    // Fields a command does not use must come back empty, so every row compares all of them.
    // Blanks around the line and a final carriage return are dropped, but blanks inside a key name
    // or file name stay. Modifier names may be in either case, while the key keeps its own: "z"
    // and "Z" differ. In "ctrl++" the last plus is the key itself.
    struct Case {
        const char* Line;
        CommandKind Kind;
        std::vector<double> Numbers;
        std::string Text;
        std::uint8_t Mods = pg::KeyModNone;
    } cases[] = {
        {"wait 1.5", CommandKind::Wait, {1.5}, ""},
        {"tap 270 480", CommandKind::Tap, {270, 480}, ""},
        {"  drag\t10 20 30 40 0.5  ", CommandKind::Drag, {10, 20, 30, 40, 0.5}, ""},
        {"down 1 2", CommandKind::Down, {1, 2}, ""},
        {"move -3 2e2", CommandKind::Move, {-3, 200}, ""},
        {"up 0 0", CommandKind::Up, {0, 0}, ""},
        {"key Escape", CommandKind::Key, {}, "Escape"},
        {"key 7", CommandKind::Key, {}, "7"},
        {"key ctrl+z", CommandKind::Key, {}, "z", pg::KeyModCtrl},
        {"key Ctrl+Shift+Z", CommandKind::Key, {}, "Z", pg::KeyModCtrl | pg::KeyModShift},
        {"key shift+Tab", CommandKind::Key, {}, "Tab", pg::KeyModShift},
        {"key alt+Return", CommandKind::Key, {}, "Return", pg::KeyModAlt},
        {"key ctrl++", CommandKind::Key, {}, "+", pg::KeyModCtrl},
        {"key Keypad Enter", CommandKind::Key, {}, "Keypad Enter"},
        {"key Keypad +/-", CommandKind::Key, {}, "Keypad +/-"},
        {"pad leftshoulder", CommandKind::Pad, {}, "leftshoulder"},
        {"pad-axis lefty -0.75", CommandKind::PadAxis, {-0.75}, "lefty"},
        {"background 1801", CommandKind::Background, {1801}, ""},
        {"resize 1280 720", CommandKind::Resize, {1280, 720}, ""},
        {"shot out/my shot.png", CommandKind::Shot, {}, "out/my shot.png"},
        {"state s.json\r", CommandKind::State, {}, "s.json"},
        {"quit", CommandKind::Quit, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        auto parsed = ParseCommand(c.Line);
        ASSERT_TRUE(parsed) << parsed.Message();
        // The result has two layers: a failure means a malformed line, and a success without a
        // value means there was nothing to run.
        ASSERT_TRUE(parsed->has_value());
        EXPECT_EQ((*parsed)->Kind, c.Kind);
        EXPECT_EQ((*parsed)->Numbers, c.Numbers);
        EXPECT_EQ((*parsed)->Text, c.Text);
        EXPECT_EQ((*parsed)->Mods, c.Mods);
    }
}

// Such lines succeed without a command, so they can be told apart from errors.
TEST(ScriptCommand, EmptyAndCommentLinesAreNoCommand) {
    for (const char* line : {"", "   ", "# a note", "\t# tap 1 2"}) {
        auto parsed = ParseCommand(line);
        ASSERT_TRUE(parsed);
        EXPECT_FALSE(parsed->has_value()) << line;
    }
}

TEST(ScriptCommand, RefusesMalformedLines) {
    // Argument counts are exact, command names are case-sensitive, and numbers must be finite
    // decimals: 0x10 is refused although 2e2 is read. Durations may not be negative, an axis value
    // of 1.5 is too large, and resize refuses 199 and 16385.
    for (const char* line : {"jump 1", "wait", "wait -1", "wait 1 2", "wait nan", "wait inf", "tap 1", "tap 1 two",
                             "tap 0x10 5", "drag 1 2 3 4", "drag 1 2 3 4 -1", "key", "key meta+z", "key shift+super+z", "pad", "pad z", "pad A", "pad-axis leftx",
                             "pad-axis leftx 1.5", "pad-axis leftx one", "pad-axis stick 0", "pad-axis leftx 0 1", "shot",
                             "state   ", "quit now", "background 1e12", "WAIT 1", "resize 1280", "resize 1280.5 720",
                             "resize 199 720", "resize 1280 16385", "resize -540 960"}) {
        SCOPED_TRACE(line);
        auto parsed = ParseCommand(line);
        EXPECT_FALSE(parsed);
        // EXPECT_FALSE carries on after a failure, so this check keeps Message from being asked of
        // a successful result.
        if (!parsed) {
            EXPECT_FALSE(parsed.Message().empty());
        }
    }
}
