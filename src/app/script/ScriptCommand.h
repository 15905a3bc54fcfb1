#pragma once
// One line of scripted play (`pixelgem --script FILE`), parsed. The reader is a plain function of
// the line's text so it can be tested and fuzzed on its own:
//
//   wait S | tap X Y | drag X1 Y1 X2 Y2 S | down X Y | move X Y | up X Y | key NAME  (NAME: Escape, Space, a letter or a digit)
//   background S | resize W H | shot FILE | state FILE | quit
//
// resize gives the window a new size in window points (whole numbers, 200 to 16384 each).
//
// Words are separated by spaces or tabs; numbers are decimal (finite; seconds not negative);
// FILE is the rest of the line. An empty line or one starting with "#" is no command.
#include "engine/Result.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pg::script {

enum class CommandKind { Wait, Tap, Drag, Down, Move, Up, Wheel, Key, Background, Resize, Shot, State, Quit };

struct Command {
    CommandKind Kind = CommandKind::Quit;
    std::vector<double> Numbers; // in the order written
    std::string Text;            // key name or file
};

// The longest stretch `background` may skip (a hundred years), so dates never overflow.
inline constexpr double kMaxBackgroundSeconds = 100.0 * 366 * 86400;

// None for an empty or comment line; an error names what is wrong.
Result<std::optional<Command>> ParseCommand(std::string_view line);

} // namespace pg::script
