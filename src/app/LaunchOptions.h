#pragma once
// The program's command line:
//   --data-dir DIR                  the private folder (player data)
//   --offline                       behave as if there were no network
//   --locale L                      the interface language to use instead of the device's
//   --screenshot-after SECONDS FILE write the frame drawn after SECONDS as a PNG, then quit
//   --script FILE|-                 scripted play: commands from FILE (or standard input)
//   --fixed-step                    every frame advances the clocks by exactly 1/60 s
//   --window-size WxH               the window's size in window points (not the remembered one)
//   --notification 0|1              start as if opened from a notification with that data
//   --open KEY                      once start-up has run, open the game window on that picture
//   --developer                     show the game window's developer buttons
//   --ads-fill always|never|flaky   house ads load always, never, or fail every other time
//   --photo FILE                    open the picture creation window with FILE as the photo
//   --camera-frames FILE[,FILE...]  a camera that plays these images instead of the real ones
//   --now YYYY-MM-DDTHH:MM[:SS]     the game's clock starts at this local date and time
//   --verbose                       debug lines in the log too (PIXELGEM_LOG=debug does the same)
//   --version                       print the version and quit
//   --help                          print the usage and quit
// Every option with a value may also be written --option=value.
#include "base/Log.h"
#include "base/Result.h"
#include "base/DateTime.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pg {

// The sides a window may be given (by --window-size and scripted play's resize), in window points.
inline constexpr int kMinWindowSide = 200;
inline constexpr int kMaxWindowSide = 16384;
// "WxH" with whole numbers in that range; an error names what is wrong.
Result<std::pair<int, int>> ParseWindowSize(const std::string& text);

struct LaunchOptions {
    std::optional<std::filesystem::path> DataDir;
    bool Offline = false;
    bool AssumeOnline = false;
    std::string Locale; // empty: the device's
    std::optional<double> ScreenshotAfter;
    std::filesystem::path ScreenshotFile;
    std::optional<std::string> Script;
    bool FixedStep = false;
    std::optional<std::pair<int, int>> WindowSize; // --window-size WxH: width and height in window points
    std::optional<std::string> Notification;
    std::optional<std::string> Open;
    bool Developer = false;
    std::string AdsFill = "always";
    std::optional<std::filesystem::path> Photo;       // --photo FILE: open it in the creation window
    std::vector<std::filesystem::path> CameraFrames;  // --camera-frames A,B: a camera playing these
    std::optional<DateTime> Now;                      // --now: where the game's clock starts (local)
    bool Verbose = false;
    bool Version = false;
    bool Help = false;

    // The usage text: one line of synopsis, then one line per option.
    static std::string Usage();
    static Result<LaunchOptions> Parse(const std::vector<std::string>& args);
    // The log level: debug with --verbose, else PIXELGEM_LOG's (debug, info, warning, error; empty
    // or unset: info). An unknown name is an error.
    Result<LogLevel> LogLevelFrom(const char* environment) const;
    // The options the program was started with (set once by main).
    static const LaunchOptions& Current();
    static void SetCurrent(LaunchOptions options);
};

} // namespace pg
