#include "app/script/ScriptCommand.h"

#include "app/LaunchOptions.h"
#include "base/Text.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace pg::script {
namespace {

std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && text::IsSpace(s[i])) ++i;
        std::size_t start = i;
        while (i < s.size() && !text::IsSpace(s[i])) ++i;
        if (i > start) words.push_back(s.substr(start, i - start));
    }
    return words;
}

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

constexpr Shape kShapes[] = {
    {"wait", CommandKind::Wait, 1, 0},        {"tap", CommandKind::Tap, 2, -1},
    {"drag", CommandKind::Drag, 5, 4},        {"down", CommandKind::Down, 2, -1},
    {"move", CommandKind::Move, 2, -1},       {"up", CommandKind::Up, 2, -1},
    {"wheel", CommandKind::Wheel, 3, -1},
    {"key", CommandKind::Key, -1, -1},        {"background", CommandKind::Background, 1, 0},
    {"resize", CommandKind::Resize, 2, -1},   {"shot", CommandKind::Shot, -1, -1},      {"state", CommandKind::State, -1, -1},
    {"quit", CommandKind::Quit, 0, -1},
};

bool Equal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// "ctrl+shift+z" → modifiers and "z". A "+" that ends the text is the key itself ("ctrl++"), and a
// part with a space before a "+" belongs to the name (SDL's "Keypad +/-").
Result<void> SplitChord(std::string_view chord, Command& command) {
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
    command.Text = std::string(chord);
    return {};
}

} // namespace

Result<std::optional<Command>> ParseCommand(std::string_view line) {
    line = text::Trim(line);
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
        if (rest.empty()) return Error(std::string(name) + " needs " + (shape->Kind == CommandKind::Key ? "a key name" : "a file"));
        if (shape->Kind == CommandKind::Key) {
            // The name itself is checked by the window, which knows the keyboard's names.
            if (auto split = SplitChord(rest, command); !split) return split.Err();
            return std::optional<Command>(std::move(command));
        }
        command.Text = std::string(rest);
        return std::optional<Command>(std::move(command));
    }
    std::vector<std::string_view> words = Words(rest);
    if (int(words.size()) != shape->Numbers)
        return Error(std::string(name) + " needs " + std::to_string(shape->Numbers) + " numbers, not " +
                     std::to_string(words.size()));
    for (std::string_view w : words) {
        auto v = Number(w);
        if (!v) return Error("\"" + std::string(w.substr(0, 40)) + "\" is not a number");
        command.Numbers.push_back(*v);
    }
    if (shape->Kind == CommandKind::Resize)
        for (double side : command.Numbers)
            if (side != std::floor(side) || side < kMinWindowSide || side > kMaxWindowSide)
                return Error("resize needs whole numbers from " + std::to_string(kMinWindowSide) + " to " +
                             std::to_string(kMaxWindowSide));
    if (shape->SecondsIndex >= 0) {
        double seconds = command.Numbers[std::size_t(shape->SecondsIndex)];
        if (seconds < 0) return Error("seconds cannot be negative");
        if (shape->Kind == CommandKind::Background && seconds > kMaxBackgroundSeconds)
            return Error("background is limited to 100 years");
    }
    return std::optional<Command>(std::move(command));
}

} // namespace pg::script
