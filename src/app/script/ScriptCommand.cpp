/*
 * Reads one line of a script into a Command, or into none when the line asks for nothing.
 * ParseCommand looks the first word up in kShapes, and the row found decides how the rest is read:
 * as text, with extra tests for keys, buttons and axes, or as a fixed count of numbers. Range
 * tests come last, once the numbers are known to be there. Nothing is kept between calls, so lines
 * can be parsed in any order.
 */
#include "app/script/ScriptCommand.h"

#include "app/LaunchOptions.h"
#include "base/Text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace pg::script {
namespace {

// The words are views into s, not copies, so they are usable only while the text behind s lives.
// ParseCommand copies what it keeps into the Command.
std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && text::IsSpace(s[i])) ++i;
        std::size_t start = i;
        while (i < s.size() && !text::IsSpace(s[i])) ++i;
        // With blanks at the end of s, the last pass finds no word and start equals i; this test
        // keeps an empty word out.
        if (i > start) words.push_back(s.substr(start, i - start));
    }
    return words;
}

// The whole word has to be the number: "12px" stops early and is refused, and so is "+5", as
// from_chars takes no plus sign. "1e3" is 1000. from_chars also reads "inf" and "nan", which the
// isfinite test turns away.
std::optional<double> Number(std::string_view word) {
    double v = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

struct Shape {
    std::string_view Name;
    CommandKind Kind;
    int Numbers;        // how many numbers follow; -1: a text follows
    int SecondsIndex;   // which number is a duration (-1: none)
};

// A SecondsIndex must be below the row's Numbers, as it indexes the parsed list: "drag 10 20 30 40
// 0.5" has five numbers and its duration at index 4. pad-axis counts as text although it carries a
// number, because its first word is a name.
constexpr Shape kShapes[] = {
    {"wait", CommandKind::Wait, 1, 0},        {"tap", CommandKind::Tap, 2, -1},
    {"drag", CommandKind::Drag, 5, 4},        {"down", CommandKind::Down, 2, -1},
    {"move", CommandKind::Move, 2, -1},       {"up", CommandKind::Up, 2, -1},
    {"wheel", CommandKind::Wheel, 3, -1},
    {"key", CommandKind::Key, -1, -1},        {"background", CommandKind::Background, 1, 0},
    {"pad", CommandKind::Pad, -1, -1},        {"pad-axis", CommandKind::PadAxis, -1, -1},
    {"resize", CommandKind::Resize, 2, -1},   {"shot", CommandKind::Shot, -1, -1},      {"state", CommandKind::State, -1, -1},
    {"quit", CommandKind::Quit, 0, -1},
};

// SDL's names of a game controller's controls.
constexpr std::string_view kPadButtons[] = {"a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick",
                                            "leftshoulder", "rightshoulder", "dpup", "dpdown", "dpleft", "dpright",
                                            "misc1", "paddle1", "paddle2", "paddle3", "paddle4", "touchpad"};
constexpr std::string_view kPadAxes[] = {"leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"};

// Ignores case for modifier names. The sizes are compared first so that b[i] stays in range, and
// the casts are needed because std::tolower is undefined for negative char values.
bool Equal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// "ctrl+shift+z" → modifiers and "z". A "+" that ends the text is the key itself ("ctrl++"), and a
// part with a space before a "+" belongs to the name (SDL's "Keypad +/-").
Result<void> SplitChord(std::string_view chord, Command& command) {
    // Each pass cuts one modifier off the front, so the text shrinks until a break or an error.
    // "ctrl++" loses "ctrl+" and leaves "+", where plus == 0 stops the loop. Modifiers combine as
    // bits, so their order and repeats make no difference.
    while (true) {
        const std::size_t plus = chord.find('+');
        if (plus == std::string_view::npos || plus == 0 || plus + 1 == chord.size()) break;
        const std::string_view mod = chord.substr(0, plus);
        if (mod.find(' ') != std::string_view::npos) break;
        if (Equal(mod, "ctrl") || Equal(mod, "control")) command.Mods |= KeyModCtrl;
        else if (Equal(mod, "shift")) command.Mods |= KeyModShift;
        else if (Equal(mod, "alt")) command.Mods |= KeyModAlt;
        else return Error("unknown modifier \"" + std::string(mod.substr(0, 40)) + "\" (ctrl, shift or alt)");
        chord.remove_prefix(plus + 1);
    }
    // What is left keeps its case and is not checked here.
    command.Text = std::string(chord);
    return {};
}

} // namespace

Result<std::optional<Command>> ParseCommand(std::string_view line) {
    line = text::Trim(line);
    // A blank line or a comment is a success holding no command, which callers must tell apart
    // from an error.
    if (line.empty() || line.front() == '#') return std::optional<Command>();
    if (line.find('\0') != std::string_view::npos) return Error("the line holds a NUL character");
    std::size_t nameEnd = 0;
    while (nameEnd < line.size() && !text::IsSpace(line[nameEnd])) ++nameEnd;
    std::string_view name = line.substr(0, nameEnd);
    std::string_view rest = text::Trim(line.substr(nameEnd));

    const Shape* shape = nullptr;
    for (const Shape& s : kShapes)
        if (s.Name == name) shape = &s;
    if (!shape) return Error("unknown command \"" + std::string(name.substr(0, 40)) + "\"");

    Command command;
    command.Kind = shape->Kind;
    if (shape->Numbers < 0) {
        if (rest.empty()) return Error(std::string(name) + " needs " + (shape->Kind == CommandKind::Key         ? "a key name"
                                                  : shape->Kind == CommandKind::Pad    ? "a button name"
                                                  : shape->Kind == CommandKind::PadAxis ? "an axis and a value"
                                                                                        : "a file"));
        if (shape->Kind == CommandKind::Pad) {
            // All of the rest is compared, case included, so "pad A" and "pad a b" are both
            // refused.
            if (std::find(std::begin(kPadButtons), std::end(kPadButtons), rest) == std::end(kPadButtons))
                return Error("unknown button \"" + std::string(rest.substr(0, 40)) + "\" (a, b, x, y, leftshoulder, dpup, ...)");
        }
        if (shape->Kind == CommandKind::PadAxis) {
            std::vector<std::string_view> words = Words(rest);
            if (words.size() != 2) return Error("pad-axis needs an axis and a value");
            if (std::find(std::begin(kPadAxes), std::end(kPadAxes), words[0]) == std::end(kPadAxes))
                return Error("unknown axis \"" + std::string(words[0].substr(0, 40)) + "\" (leftx, lefty, rightx, righty, lefttrigger, righttrigger)");
            auto v = Number(words[1]);
            // v is tested before it is read, and both ends of the range are allowed.
            if (!v || *v < -1 || *v > 1) return Error("an axis stands from -1 to 1");
            command.Text = std::string(words[0]);
            command.Numbers.push_back(*v);
            return std::optional<Command>(std::move(command));
        }
        if (shape->Kind == CommandKind::Key) {
            // The name itself is checked by the window, which knows the keyboard's names.
            if (auto split = SplitChord(rest, command); !split) return split.Err();
            return std::optional<Command>(std::move(command));
        }
        // Buttons and file names arrive here. A file name keeps its inner blanks: "shot my
        // menu.png" gives "my menu.png".
        command.Text = std::string(rest);
        return std::optional<Command>(std::move(command));
    }
    std::vector<std::string_view> words = Words(rest);
    // The count must match exactly, so "quit now" is refused as well: quit takes 0 numbers and one
    // word was found. The indexing further down relies on this.
    if (int(words.size()) != shape->Numbers)
        return Error(std::string(name) + " needs " + std::to_string(shape->Numbers) + " numbers, not " +
                     std::to_string(words.size()));
    for (std::string_view w : words) {
        auto v = Number(w);
        if (!v) return Error("\"" + std::string(w.substr(0, 40)) + "\" is not a number");
        command.Numbers.push_back(*v);
    }
    // The limits are those of --window-size. Comparing with floor refuses 640.5 but lets 1280.0
    // through, so both sides can be turned into int without loss.
    if (shape->Kind == CommandKind::Resize)
        for (double side : command.Numbers)
            if (side != std::floor(side) || side < kMinWindowSide || side > kMaxWindowSide)
                return Error("resize needs whole numbers from " + std::to_string(kMinWindowSide) + " to " +
                             std::to_string(kMaxWindowSide));
    // Zero is allowed, and so is exactly kMaxBackgroundSeconds, 3162240000. The upper limit
    // applies to background alone; wait and drag have none here.
    if (shape->SecondsIndex >= 0) {
        double seconds = command.Numbers[std::size_t(shape->SecondsIndex)];
        if (seconds < 0) return Error("seconds cannot be negative");
        if (shape->Kind == CommandKind::Background && seconds > kMaxBackgroundSeconds)
            return Error("background is limited to 100 years");
    }
    return std::optional<Command>(std::move(command));
}

} // namespace pg::script
