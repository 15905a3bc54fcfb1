// pixelgem-tool content-build SOURCE_DIR RELEASE_DIR [--assets DIR] [--config FILE] [--lockit FILE]
//                              [--server URL]... [--now YYYY-MM-DD] [--library N] [--shipped-pages N]
#include "Command.h"
#include "ContentBuild.h"
#include "OptionValues.h"

#include <cstdio>
#include <filesystem>
#include <limits>

namespace pg::tool {
namespace {

// Exit status: 2 for a bad command line, 1 when the release could not be built, 0 once the summary
// is printed. Options and the two folders may come in any order, and each --server appends one
// more address.
int Run(const Args& args) {
    ContentBuildOptions options;
    std::vector<std::string> paths;
    // No upper bound on either count. --library starts at 1 because a LibraryLimit of 0 already
    // means every picture, while --shipped-pages takes 0 as a real count.
    constexpr std::size_t kAny = std::numeric_limits<std::size_t>::max();
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        bool ok = true;
        if (a == "--assets") ok = TakeValue(args, i, options.AssetsDir);
        else if (a == "--config") ok = TakeValue(args, i, options.ConfigFile);
        else if (a == "--lockit") ok = TakeValue(args, i, options.LockitFile);
        else if (a == "--server") ok = TakeValue(args, i, options.Servers.emplace_back());
        else if (a == "--now") ok = TakeValue(args, i, options.Now);
        else if (a == "--library") ok = TakeNumber<std::size_t>(args, i, options.LibraryLimit, 1, kAny);
        else if (a == "--shipped-pages") ok = TakeNumber<std::size_t>(args, i, options.ShippedLibraryPages, 0, kAny);
        else if (a.starts_with("--")) {
            std::fprintf(stderr, "error: unknown option %s\n", a.c_str());
            return 2;
        } else paths.push_back(a);
        if (!ok) return 2;
    }
    // The game's own table, so a rebuild never replaces it with the minimal one by accident.
    if (options.LockitFile.empty()) {
        // PIXELGEM_SOURCE_DIR is fixed when the tool is compiled, so this looks in the source tree
        // it was built from, whatever the working directory. If the file is absent there,
        // LockitFile stays empty and the minimal English table is used.
        std::filesystem::path source = std::filesystem::path(PIXELGEM_SOURCE_DIR) / "content/localization/lockit.json";
        if (std::filesystem::exists(source)) options.LockitFile = source;
    }
    if (paths.size() != 2) {
        std::fprintf(stderr, "usage: pixelgem-tool content-build SOURCE_DIR RELEASE_DIR [--assets DIR] [--config FILE] "
                             "[--lockit FILE] [--server URL]... [--now YYYY-MM-DD] [--library N] [--shipped-pages N]\n");
        return 2;
    }
    auto report = BuildContentRelease(paths[0], paths[1], options);
    if (!report) {
        std::fprintf(stderr, "error: %s\n", report.Message().c_str());
        return 1;
    }
    std::printf("release %s: %zu library pictures, %zu daily pictures, %zu pages", paths[1].c_str(),
                report->LibraryPictures, report->DailyPictures, report->Pages);
    // The shipped count means something only when an assets folder was given, so the line is
    // finished in two steps.
    if (!options.AssetsDir.empty())
        std::printf("; shipped %zu pictures into %s", report->ShippedPictures, options.AssetsDir.c_str());
    std::printf("\n");
    return 0;
}

// Constructed at program start, which ties the command name and its help text to Run.
Registration reg{"content-build",
                 "SOURCE_DIR RELEASE_DIR [--assets DIR] [--config FILE] [--lockit FILE] [--server URL]... "
                 "[--now YYYY-MM-DD] [--library N] [--shipped-pages N]  write the content server's release folder",
                 &Run};

} // namespace
} // namespace pg::tool
