#pragma once
// The program's command line:
//   --data-dir DIR                  the private folder (player data)
//   --offline                       behave as if there were no network
//   --locale L                      the interface language to use instead of the device's
//   --screenshot-after SECONDS FILE write the frame drawn after SECONDS as a PNG, then quit
//   --help                          print the usage and quit
#include "engine/Result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pg {

struct LaunchOptions {
    std::optional<std::filesystem::path> DataDir;
    bool Offline = false;
    std::string Locale; // empty: the device's
    std::optional<double> ScreenshotAfter;
    std::filesystem::path ScreenshotFile;
    bool Help = false;

    // The usage text: one line of synopsis, then one line per option.
    static std::string Usage();
    static Result<LaunchOptions> Parse(const std::vector<std::string>& args);
    // The options the program was started with (set once by main).
    static const LaunchOptions& Current();
    static void SetCurrent(LaunchOptions options);
};

} // namespace pg
