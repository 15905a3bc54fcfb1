#pragma once
// One line of scripted play (`pixelgem --script FILE`), parsed. The reader is a plain function of
// the line's text so it can be tested and fuzzed on its own:
//
//   wait S | tap X Y | drag X1 Y1 X2 Y2 S | down X Y | move X Y | up X Y | wheel X Y N
//   key [MOD+]...NAME  (NAME: an SDL key name such as Escape, Return, Tab, Left, F11, a letter or a
//                       digit; MOD: ctrl, shift or alt, any case: ctrl+z, shift+Tab, ctrl+shift+z)
//   pad BUTTON         (a game controller's button by SDL's name: a, b, x, y, back, start,
//                       leftshoulder, rightshoulder, dpup, dpdown, dpleft, dpright, ...)
//   pad-axis AXIS V    (leftx, lefty, rightx, righty, lefttrigger, righttrigger; V from -1 to 1)
//   background S | resize W H | shot FILE | state FILE | quit
//
// resize gives the window a new size in window points (whole numbers, 200 to 16384 each).
//
// Words are separated by spaces or tabs; numbers are decimal (finite; seconds not negative);
// FILE is the rest of the line. An empty line or one starting with "#" is no command.
#include "base/Result.h"
#include "engine/input/Pointer.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pg::script {

enum class CommandKind { Wait, Tap, Drag, Down, Move, Up, Wheel, Key, Pad, PadAxis, Background, Resize, Shot, State, Quit };

struct Command {
    CommandKind Kind = CommandKind::Quit;
    std::vector<double> Numbers; // in the order written
    std::string Text;            // key, button or axis name, or file
    std::uint8_t Mods = KeyModNone; // key: the modifiers held (KeyMod bits)
};

// The longest stretch `background` may skip (a hundred years), so dates never overflow.
inline constexpr double kMaxBackgroundSeconds = 100.0 * 366 * 86400;

// None for an empty or comment line; an error names what is wrong.
Result<std::optional<Command>> ParseCommand(std::string_view line);

} // namespace pg::script
