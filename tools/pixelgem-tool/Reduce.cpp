// pixelgem-tool reduce IN --colors K OUT: the game's colour reduction over a whole image.
#include "Command.h"
#include "OptionValues.h"

#include "create/TextureExtensions.h"
#include "platform/Files.h"
#include "platform/image/ImageCodec.h"

#include <cstdio>

namespace pg::tool {
namespace {

// Returns the exit status for a bad command line, so Run can print the text and leave with a
// single `return Usage()`.
int Usage() {
    std::fprintf(stderr, "usage: pixelgem-tool reduce IN.png --colors K OUT.png\n");
    return 2;
}

// Reads, decodes, reduces, encodes and writes in that order, stopping at the first step that
// fails. Returns 2 for bad arguments and 1 for a failed step.
int Run(const Args& args) {
    std::string in, out;
    // 0 means that `--colors` was not given; TakeNumber accepts 1 to 256, so a given value cannot
    // be mistaken for it.
    int colors = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--colors") {
            // On success TakeNumber leaves `i` on the value, and the loop's own step then moves
            // past it.
            if (!TakeNumber(args, i, colors, 1, 256)) return 2;
        } else if (args[i].starts_with("--")) {
            std::fprintf(stderr, "error: unknown option %s\n", args[i].c_str());
            return 2;
        } else if (in.empty()) in = args[i];
        else if (out.empty()) out = args[i];
        else return Usage();
    }
    if (in.empty() || out.empty() || colors == 0) return Usage();

    auto bytes = files::ReadAll(in);
    if (!bytes) {
        std::fprintf(stderr, "error: %s\n", bytes.Message().c_str());
        return 1;
    }
    auto image = image::Decode(*bytes);
    if (!image) {
        std::fprintf(stderr, "error: %s: %s\n", in.c_str(), image.Message().c_str());
        return 1;
    }
    // Alpha is ignored: the reduction sees only red, green and blue.
    if (!TextureExtensions::ReduceImageColors(*image, colors)) {
        std::fprintf(stderr, "error: %s: cannot reduce a %d x %d picture\n", in.c_str(), image->Width(), image->Height());
        return 1;
    }
    auto png = image::EncodePng(*image, image::PngFormat::Rgb);
    if (!png) {
        std::fprintf(stderr, "error: %s\n", png.Message().c_str());
        return 1;
    }
    // The output is touched only after every earlier step has succeeded, and IN is wholly in
    // memory by then, so both names may be the same file.
    if (auto written = files::WriteAtomic(out, *png); !written) {
        std::fprintf(stderr, "error: %s\n", written.Message().c_str());
        return 1;
    }
    return 0;
}

Registration reg{"reduce", "IN.png --colors K OUT.png  reduce a picture to at most K colours as photo pictures are", &Run};

} // namespace
} // namespace pg::tool
