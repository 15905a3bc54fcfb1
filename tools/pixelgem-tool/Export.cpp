// pixelgem-tool export KEY [--data-dir DIR] [--cell N] OUT.png: a started or finished work as a
// picture of its diamonds, as the win window's "Save picture" writes it.
#include "Command.h"
#include "OptionValues.h"
#include "Work.h"

#include "game/art/WorkPicture.h"

#include <cstdio>

namespace pg::tool {
namespace {

int Usage() {
    std::fprintf(stderr, "usage: pixelgem-tool export KEY [--data-dir DIR] [--cell N] OUT.png\n");
    return 2;
}

int Run(const Args& args) {
    std::vector<std::string> plain;
    std::string dataDir;
    int cell = WorkPicture::DefaultCell;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--data-dir") {
            if (!TakeValue(args, i, dataDir)) return 2;
        } else if (args[i] == "--cell") {
            if (!TakeNumber(args, i, cell, WorkPicture::MinCell, WorkPicture::MaxCell)) return 2;
        } else if (args[i].starts_with("--")) {
            return Usage();
        } else {
            plain.push_back(args[i]);
        }
    }
    if (plain.size() != 2) return Usage();
    Result<Work> work = LoadWorkByKey(plain[0], dataDir);
    if (!work) {
        std::fprintf(stderr, "error: %s\n", work.Message().c_str());
        return 1;
    }
    if (auto saved = WorkPicture::Save(work->Info, plain[1], cell); !saved) {
        std::fprintf(stderr, "error: %s: %s\n", plain[1].c_str(), saved.Message().c_str());
        return 1;
    }
    return 0;
}

Registration reg{"export", "KEY [--data-dir DIR] [--cell N] OUT.png  a started or finished work as a PNG of its diamonds (N pixels a cell, default 16)",
                 &Run};

} // namespace
} // namespace pg::tool
