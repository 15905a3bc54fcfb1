// pixelgem-tool content-pictures SOURCE_DIR OUT_DIR [--library N]
// pixelgem-tool content-tutorial PICTURES_DIR
// pixelgem-tool content-calendar PICTURES_DIR [--until YYYY-MM-DD]
#include "Command.h"
#include "OptionValues.h"
#include "content/PictureSet.h"
#include "content/PngFile.h"
#include "content/TutorialPicture.h"
#include "platform/Files.h"

#include <cstdio>
#include <limits>
#include <map>

namespace pg::tool {
namespace {

// Returns 2 for a bad command line, 1 when building fails and 0 on success. Progress and errors go
// to stderr, which leaves stdout with just the summary line.
int Run(const Args& args) {
    content::PictureSetOptions options;
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < args.size(); ++i) {
        bool ok = true;
        // The loop itself moves on by one argument, so the helper is handed i as well: the
        // option's value has to be stepped over, or it would be collected as a path. Counts below
        // 1 are outside the accepted range.
        if (args[i] == "--library") ok = TakeNumber(args, i, options.LibraryCount, 1, std::numeric_limits<int>::max());
        else if (args[i] == "--verbose") options.ListRejected = true;
        else if (args[i] == "--first-day") ok = TakeValue(args, i, options.FirstDay);
        else if (args[i] == "--last-day") ok = TakeValue(args, i, options.LastDay);
        else if (args[i] == "--calendar-end") ok = TakeValue(args, i, options.CalendarEnd);
        else if (args[i].starts_with("--")) {
            // Tested after the known options, so a misspelt one stops the run instead of being
            // taken for a folder. A folder whose name starts with two dashes has to be written as
            // ./--name.
            std::fprintf(stderr, "error: unknown option %s\n", args[i].c_str());
            return 2;
        } else paths.push_back(args[i]);
        if (!ok) return 2;
    }
    // Counted after the loop because options may stand between the paths: "SRC --library 100 OUT"
    // still gives two.
    if (paths.size() != 2) {
        std::fprintf(stderr, "usage: pixelgem-tool content-pictures SOURCE_DIR OUT_DIR [--library N] "
                             "[--first-day YYYY-MM-DD] [--last-day YYYY-MM-DD] [--calendar-end YYYY-MM-DD] [--verbose]\n");
        return 2;
    }
    auto manifest = content::BuildPictureSet(paths[0], paths[1], options,
                                             [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    if (!manifest) {
        std::fprintf(stderr, "error: %s\n", manifest.Message().c_str());
        return 1;
    }
    // Counts library pictures by difficulty, which is looked up from the cell count (25 x 25 gives
    // 625). The map prints the names in alphabetical order, not by size, and a class without
    // pictures does not appear.
    std::map<std::string, int> classes;
    for (const auto& e : manifest->Library) classes[content::DifficultyName(e.Width * e.Height)]++;
    std::printf("library %zu (", manifest->Library.size());
    for (const auto& [name, count] : classes) std::printf(" %s %d", name.c_str(), count);
    std::printf(" ), daily %zu, tutorial %dx%d in %d colours\n", manifest->Daily.size(), manifest->Tutorial.Width,
                manifest->Tutorial.Height, manifest->Tutorial.Colors);
    return 0;
}

// Draws the tutorial picture again into a picture set and updates its manifest entry, leaving the
// library and the daily pictures as they are (no vector art needed).
int RunTutorial(const Args& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: pixelgem-tool content-tutorial PICTURES_DIR\n");
        return 2;
    }
    const std::filesystem::path dir = args[0];
    auto manifest = content::ReadManifest(dir / "manifest.json");
    if (!manifest) {
        std::fprintf(stderr, "error: %s\n", manifest.Message().c_str());
        return 1;
    }
    // The whole entry is replaced before anything is written, because its File then names the PNG
    // to write and its size and colour count feed the summary.
    manifest->Tutorial = content::TutorialEntry();
    // The picture goes first: if this write fails, the manifest on disk keeps its old entry.
    if (auto written = content::WritePng(dir / manifest->Tutorial.File, content::TutorialPicture()); !written) {
        std::fprintf(stderr, "error: %s\n", written.Message().c_str());
        return 1;
    }
    const std::string json = content::ManifestJson(*manifest);
    if (auto written = files::WriteAtomic(dir / "manifest.json", std::string_view(json)); !written) {
        std::fprintf(stderr, "error: %s\n", written.Message().c_str());
        return 1;
    }
    std::printf("tutorial %dx%d in %d colours\n", manifest->Tutorial.Width, manifest->Tutorial.Height,
                manifest->Tutorial.Colors);
    return 0;
}

// Carries a picture set's daily calendar on to a later day with the pictures it has (no art needed).
int RunCalendar(const Args& args) {
    // Taken from the option defaults, so both commands agree on where the calendar ends unless
    // told otherwise.
    std::string until = content::PictureSetOptions{}.CalendarEnd;
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--until") {
            if (!TakeValue(args, i, until)) return 2;
        } else if (args[i].starts_with("--")) {
            std::fprintf(stderr, "error: unknown option %s\n", args[i].c_str());
            return 2;
        } else paths.push_back(args[i]);
    }
    if (paths.size() != 1) {
        std::fprintf(stderr, "usage: pixelgem-tool content-calendar PICTURES_DIR [--until YYYY-MM-DD]\n");
        return 2;
    }
    const std::filesystem::path dir = paths[0];
    auto manifest = content::ReadManifest(dir / "manifest.json");
    if (!manifest) {
        std::fprintf(stderr, "error: %s\n", manifest.Message().c_str());
        return 1;
    }
    // The calendar is extended in place, so its old length must be noted first for the summary.
    std::size_t before = manifest->Daily.size();
    // A refusal returns before the write below, leaving manifest.json as it was.
    if (auto extended = content::ExtendDailyCalendar(*manifest, until); !extended) {
        std::fprintf(stderr, "error: %s\n", extended.Message().c_str());
        return 1;
    }
    const std::string json = content::ManifestJson(*manifest);
    if (auto written = files::WriteAtomic(dir / "manifest.json", std::string_view(json)); !written) {
        std::fprintf(stderr, "error: %s\n", written.Message().c_str());
        return 1;
    }
    // back() needs a non-empty calendar, which holds here because an empty one is refused above.
    // The date shown is that of the last entry, not the one asked for. With one entry per day,
    // 2222 days from 2021-12-01 to 2027-12-31 carried on to 2030-12-31 print as 3318 days, 1096 of
    // them carried on.
    std::printf("daily %zu days to %s (%zu carried on)\n", manifest->Daily.size(), manifest->Daily.back().Date.c_str(),
                manifest->Daily.size() - before);
    return 0;
}

// Constructing these objects enters the commands in the table that main searches. Nothing else
// refers to them, so this file must be linked in for the commands to exist.
Registration reg{"content-pictures", "SOURCE_DIR OUT_DIR [--library N]  make the library, daily and tutorial pictures", &Run};
Registration calendarReg{"content-calendar",
                         "PICTURES_DIR [--until YYYY-MM-DD]  carry the daily calendar on to a later day with the pictures it has",
                         &RunCalendar};
Registration tutorialReg{"content-tutorial", "PICTURES_DIR  draw the tutorial picture again into a picture set", &RunTutorial};

} // namespace
} // namespace pg::tool
