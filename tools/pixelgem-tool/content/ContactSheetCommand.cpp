// pixelgem-tool contact-sheet OUT.png PICTURE.png... [--tile PX] [--columns N]
#include "Command.h"
#include "OptionValues.h"
#include "content/ContactSheet.h"
#include "content/PngFile.h"

#include <cstdio>
#include <string>

namespace pg::tool {
namespace {

// Options and paths may be mixed in any order; the first path is the output and the rest are
// inputs. Returns 2 for a bad command line, 1 when no input can be read or the sheet can't be
// written, and 0 otherwise, even if some inputs were skipped with a warning.
int Run(const Args& args) {
    content::SheetOptions options;
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--tile" || args[i] == "--columns") {
            if (!TakeNumber(args, i, args[i] == "--tile" ? options.Tile : options.Columns, 1, 1024)) return 2;
        } else if (args[i].starts_with("--")) {
            std::fprintf(stderr, "error: unknown option %s\n", args[i].c_str());
            return 2;
        } else {
            paths.push_back(args[i]);
        }
    }
    if (paths.size() < 2) {
        std::fprintf(stderr, "usage: pixelgem-tool contact-sheet OUT.png PICTURE.png... [--tile PX] [--columns N]\n");
        return 2;
    }
    std::vector<content::Raster> pictures;
    std::size_t read = 0;
    for (std::size_t i = 1; i < paths.size(); ++i) {
        auto p = content::ReadPng(paths[i]);
        if (!p) {
            std::fprintf(stderr, "warning: %s: %s\n", paths[i].c_str(), p.Message().c_str());
            // An input that can't be read leaves an empty raster, so the pictures after it keep
            // their places: if the second of three fails, the third is still at index 2.
            pictures.emplace_back();
            continue;
        }
        pictures.push_back(std::move(*p));
        ++read;
    }
    // The placeholders keep the list from being empty, so successful reads are counted separately.
    if (read == 0) {
        std::fprintf(stderr, "error: none of the %zu inputs is a picture; %s was not written\n", paths.size() - 1,
                     paths[0].c_str());
        return 1;
    }
    if (auto written = content::WritePng(paths[0], content::ContactSheet(pictures, options)); !written) {
        std::fprintf(stderr, "error: %s\n", written.Message().c_str());
        return 1;
    }
    return 0;
}

Registration reg{"contact-sheet", "OUT.png PICTURE.png... [--tile PX] [--columns N]  lay pictures out in one image", &Run};

} // namespace
} // namespace pg::tool
