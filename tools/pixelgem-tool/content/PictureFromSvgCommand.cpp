// pixelgem-tool picture-from-svg IN.svg OUT.png [--size N] [--colors K] [--force]
#include "Command.h"
#include "OptionValues.h"
#include "content/PictureMaker.h"
#include "content/PngFile.h"
#include "platform/Files.h"

#include <cstdio>

namespace pg::tool {
namespace {

// Takes exactly two paths. Returns 2 for a bad command line, 1 when reading, drawing or writing
// fails or the picture is rejected without --force, and 0 once the PNG is written.
int Run(const Args& args) {
    std::vector<std::string> paths;
    content::PictureOptions options;
    bool force = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--size") {
            if (!TakeNumber(args, i, options.Size, content::kPictureSizes.Min, content::kPictureSizes.Max)) return 2;
        } else if (a == "--colors") {
            if (!TakeNumber(args, i, options.Colors, content::kPictureColours.Min, content::kPictureColours.Max)) return 2;
        } else if (a == "--force") {
            force = true;
        } else if (!a.starts_with("--")) {
            // Anything that doesn't start with two dashes is a path, so a word with a single dash
            // counts towards the two as well.
            paths.push_back(a);
        } else {
            std::fprintf(stderr, "error: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    if (paths.size() != 2) {
        std::fprintf(stderr, "usage: pixelgem-tool picture-from-svg IN.svg OUT.png [--size N] [--colors K] [--force]\n");
        return 2;
    }
    // The size limit passed is 16 MiB (16 shifted left by 20 is 16777216 bytes).
    auto text = files::ReadText(paths[0], 16u << 20);
    if (!text) {
        std::fprintf(stderr, "error: %s\n", text.Message().c_str());
        return 1;
    }
    auto picture = content::MakePicture(*text, options);
    if (!picture) {
        std::fprintf(stderr, "error: %s: %s\n", paths[0].c_str(), picture.Message().c_str());
        return 1;
    }
    // The measurements go to stdout before the verdict is acted on, so a rejected picture still
    // reports its numbers. Errors go to stderr, which leaves stdout as one JSON object.
    const auto& q = picture->Quality;
    std::printf("{\"width\": %d, \"height\": %d, \"colors\": %d, \"subject_share\": %.3f, \"isolated_share\": %.3f, "
                "\"background_contrast\": %.3f, \"weak_outline_share\": %.3f, \"accepted\": %s}\n",
                picture->Image.Width, picture->Image.Height, q.Colors, q.SubjectShare, q.IsolatedShare,
                q.BackgroundContrast, q.WeakOutlineShare, picture->Accepted() ? "true" : "false");
    // --force only overrides a rejection. Art that can't be read or drawn has already returned
    // above, because then there is no image to write.
    if (!picture->Accepted() && !force) {
        std::fprintf(stderr, "error: %s: rejected: %s (--force writes it anyway)\n", paths[0].c_str(),
                     picture->Rejection.c_str());
        return 1;
    }
    if (auto written = content::WritePng(paths[1], picture->Image); !written) {
        std::fprintf(stderr, "error: %s\n", written.Message().c_str());
        return 1;
    }
    return 0;
}

Registration reg{"picture-from-svg", "IN.svg OUT.png [--size N] [--colors K] [--force]  make one picture from vector art", &Run};

} // namespace
} // namespace pg::tool
