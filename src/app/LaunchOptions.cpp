/*
 * Turns the words of the command line into one LaunchOptions value and holds the value the program
 * reads later. Parse first splits the --option=value words, then walks the resulting list once,
 * each branch taking its own values and moving the index past them. A word or value that fails its
 * test ends the walk with an error, so no half-filled options are handed back. Parse stores
 * nothing: SetCurrent has to be given its result before Current shows it, and until then Current
 * gives the defaults.
 */
#include "app/LaunchOptions.h"

#include "engine/NumberText.h"

#include <limits>

namespace pg {

namespace {
// The object is built on the first call, so the defaults can be read before anything was set.
// Current and SetCurrent both go through it: a reference taken from Current stays valid and shows
// the new values after a later SetCurrent.
LaunchOptions& Stored() {
    static LaunchOptions options;
    return options;
}
} // namespace

Result<std::pair<int, int>> ParseWindowSize(const std::string& text) {
    auto bad = [&text] {
        return Error("bad value for --window-size: \"" + text.substr(0, 40) + "\" (WxH, each from " +
                     std::to_string(kMinWindowSide) + " to " + std::to_string(kMaxWindowSide) + ", such as 1280x720)");
    };
    // The first x splits: "1280x720" gives "1280" and "720", while "1x2x3" leaves "2x3" as the
    // second side, which the digits test refuses. A capital X does not separate.
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return bad();
    int side[2] = {0, 0};
    const std::string parts[2] = {text.substr(0, x), text.substr(x + 1)};
    for (int k = 0; k < 2; ++k) {
        const std::string& p = parts[k];
        // These tests must come before std::stoi, which throws on text without digits and on
        // values too large for an int. Five digits make at most 99999, which fits. A sign, a space
        // or a decimal point is refused; leading zeros pass, so 00200 is 200.
        if (p.empty() || p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos) return bad();
        side[k] = std::stoi(p);
        if (side[k] < kMinWindowSide || side[k] > kMaxWindowSide) return bad();
    }
    return std::pair{side[0], side[1]};
}

const LaunchOptions& LaunchOptions::Current() { return Stored(); }
void LaunchOptions::SetCurrent(LaunchOptions options) { Stored() = std::move(options); }

// The limits 200 and 16384 are typed into this text by hand, so a change of kMinWindowSide or
// kMaxWindowSide has to be repeated here. In the same way an option added to Parse shows up in the
// help only when it is added here too.
std::string LaunchOptions::Usage() {
    return "usage: pixelgem [--data-dir DIR] [--offline] [--assume-online] [--locale L] [--screenshot-after SECONDS FILE]\n"
           "                [--script FILE|-] [--fixed-step] [--window-size WxH] [--notification 0|1] [--open KEY]\n"
           "                [--developer]"
           "                [--ads-fill always|never|flaky]\n"
           "                [--photo FILE] [--camera-frames FILE[,FILE...]] [--now YYYY-MM-DDTHH:MM[:SS]]\n"
           "                [--verbose] [--version] [--help]\n"
           "  --data-dir DIR                   keep every player file in DIR (default: the XDG data, config,\n"
           "                                   cache and state folders, ~/.local/share/pixelgem and so on)\n"
           "  --offline                        behave as if there were no network\n"
           "  --assume-online                  the connection check always finds a network (requests still\n"
           "                                   follow --offline); the remove-ads offer needs one\n"
           "  --locale L                       interface language: a language tag such as de, de-DE or pt_BR\n"
           "                                   (a language without texts shows English)\n"
           "  --screenshot-after SECONDS FILE  write the frame drawn after SECONDS as a PNG file, then quit\n"
           "  --script FILE|-                  scripted play: commands from FILE (or standard input)\n"
           "  --fixed-step                     every frame advances the clocks by exactly 1/60 s\n"
           "  --window-size WxH                open the window W x H window points large (from 200 x 200 to\n"
           "                                   16384 x 16384), instead of the size it was left at\n"
           "  --notification 0|1               start as if opened from a notification with that data\n"
           "  --open KEY                       once start-up has run, open the game on that picture\n"
           "  --developer                      show the game window's developer buttons\n"
           "  --ads-fill always|never|flaky    house ads load always, never, or fail every other time\n"
           "  --photo FILE                     open the picture creation window with FILE as the photo\n"
           "  --camera-frames FILE[,FILE...]   a camera that plays these images instead of the real ones\n"
           "  --now YYYY-MM-DDTHH:MM[:SS]      the game's clock starts at this local date and time and runs on\n"
           "                                   from there (every date the game reads comes from it)\n"
           "  --verbose                        debug lines in the log too (as PIXELGEM_LOG=debug)\n"
           "  --version                        print the version and quit\n"
           "  --help                           print this and quit\n"
           "An option's value may also follow an equals sign: --data-dir=DIR.\n"
           "PIXELGEM_LOG=debug|info|warning|error: the least important log lines written (default info).\n"
           "Without a display: SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy pixelgem --screenshot-after 2 menu.png\n";
}

Result<LogLevel> LaunchOptions::LogLevelFrom(const char* environment) const {
    // Checked first, so with --verbose the environment is not looked at and an unknown name in it
    // gives no error.
    if (Verbose) return LogLevel::Debug;
    // A std::string must not be built from a null pointer, so null becomes the empty name and ends
    // as Info. Names are compared exactly: "Debug" is an error.
    const std::string name = environment ? environment : "";
    if (name.empty() || name == "info") return LogLevel::Info;
    if (name == "debug") return LogLevel::Debug;
    if (name == "warning") return LogLevel::Warning;
    if (name == "error") return LogLevel::Error;
    return Error("PIXELGEM_LOG=" + name + " is not a log level (debug, info, warning or error)");
}

Result<LaunchOptions> LaunchOptions::Parse(const std::vector<std::string>& given) {
    // --option=value is the option and its value as two words; the first '=' splits.
    std::vector<std::string> args;
    for (const std::string& a : given) {
        std::size_t equals = a.find('=');
        // Only words starting with "--" are split, so a plain value such as a=b stays whole.
        // "--data-dir=/a=b" becomes "--data-dir" and "/a=b". The equals > 2 test asks for at least
        // one letter of a name: "--=x" stays one word and is refused as unknown. A switch without
        // a value does not accept one: "--offline=1" leaves "1" behind as an unknown argument.
        if (a.starts_with("--") && equals != std::string::npos && equals > 2) {
            args.push_back(a.substr(0, equals));
            args.push_back(a.substr(equals + 1));
        } else {
            args.push_back(a);
        }
    }
    LaunchOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // True when count more words follow the option at i. With three words and i at 1, need(1)
        // holds (2 < 3) and need(2) does not. Each branch asks this before it reads args[i + 1].
        auto need = [&](std::size_t count) { return i + count < args.size(); };
        if (a == "--data-dir") {
            // The test for an empty word catches "--data-dir=", which the split above turns into
            // the name and an empty value.
            if (!need(1) || args[i + 1].empty()) return Error("--data-dir needs a folder");
            o.DataDir = args[++i];
        } else if (a == "--help" || a == "-h") {
            o.Help = true;
        } else if (a == "--version") {
            o.Version = true;
        } else if (a == "--verbose") {
            o.Verbose = true;
        } else if (a == "--offline") {
            o.Offline = true;
        } else if (a == "--assume-online") {
            o.AssumeOnline = true;
        } else if (a == "--locale") {
            if (!need(1) || args[i + 1].empty()) return Error("--locale needs a language code");
            o.Locale = args[++i];
        } else if (a == "--screenshot-after") {
            if (!need(2)) return Error("--screenshot-after needs SECONDS and FILE");
            // The number is read before the file name is tested, and i moves only after both
            // values are stored, so the indexes here all count from the option itself.
            PG_TRY(seconds, NumberOption("--screenshot-after", args[i + 1], 0.0, std::numeric_limits<double>::max()));
            if (args[i + 2].empty()) return Error("--screenshot-after needs a FILE");
            o.ScreenshotAfter = seconds;
            o.ScreenshotFile = args[i + 2];
            i += 2;
        } else if (a == "--script") {
            if (!need(1) || args[i + 1].empty()) return Error("--script needs a FILE (or - for standard input)");
            o.Script = args[++i];
        } else if (a == "--fixed-step") {
            o.FixedStep = true;
        } else if (a == "--window-size") {
            if (!need(1)) return Error("--window-size needs WxH (such as 1280x720)");
            // No test for an empty value is needed here: ParseWindowSize finds no x in it and
            // returns its own error.
            PG_TRY(size, ParseWindowSize(args[++i]));
            o.WindowSize = size;
        } else if (a == "--notification") {
            if (!need(1) || (args[i + 1] != "0" && args[i + 1] != "1")) return Error("--notification needs 0 or 1");
            // Kept as the text "0" or "1", not as a number or a bool, so an unset option stays
            // distinct from "0".
            o.Notification = args[++i];
        } else if (a == "--open") {
            if (!need(1) || args[i + 1].empty()) return Error("--open needs a picture KEY");
            o.Open = args[++i];
        } else if (a == "--developer") {
            o.Developer = true;
        } else if (a == "--ads-fill") {
            if (!need(1) || (args[i + 1] != "always" && args[i + 1] != "never" && args[i + 1] != "flaky"))
                return Error("--ads-fill needs always, never or flaky");
            o.AdsFill = args[++i];
        } else if (a == "--photo") {
            if (!need(1) || args[i + 1].empty()) return Error("--photo needs an image FILE");
            o.Photo = args[++i];
        } else if (a == "--camera-frames") {
            if (!need(1) || args[i + 1].empty()) return Error("--camera-frames needs FILE[,FILE...]");
            const std::string& list = args[++i];
            // Each pass takes the piece up to the next comma, or to the end of the list, then
            // starts just after it. For "a.png,,b.png" the pieces are "a.png", an empty one and
            // "b.png". After the last piece start is list.size() + 1, which ends the loop.
            for (std::size_t start = 0; start <= list.size();) {
                std::size_t comma = list.find(',', start);
                if (comma == std::string::npos) comma = list.size();
                // Empty pieces are skipped, so a trailing comma adds no frame. Frames are
                // appended: giving the option twice joins both lists, whereas a repeated option
                // with a single value keeps the last one.
                if (comma > start) o.CameraFrames.emplace_back(list.substr(start, comma - start));
                start = comma + 1;
            }
        } else if (a == "--now") {
            if (!need(1) || args[i + 1].empty()) return Error("--now needs a value");
            auto now = DateTime::ParseIsoLocal(args[i + 1]);
            if (!now) return Error("bad value for --now: \"" + args[i + 1] + "\" (YYYY-MM-DDTHH:MM or YYYY-MM-DDTHH:MM:SS)");
            o.Now = *now;
            // Moves on only now, because the error above still quotes the value as args[i + 1].
            ++i;
        } else {
            return Error("unknown argument \"" + a + "\"");
        }
    }
    // Help and Version are only flags at this point and do not stop the walk, so an unknown
    // argument after --help is still an error.
    return o;
}

} // namespace pg
