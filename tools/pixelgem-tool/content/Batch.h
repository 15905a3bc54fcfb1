#pragma once
// Many pictures at once, for the content build: list the art in a source folder (as written by
// tools/content/fetch-sources.sh), make a picture of each job on all cores, keep the accepted ones.
//
//   auto sources = ListSources(sourceDir, "fluent");
//   std::vector<PictureJob> jobs = ...;        // one per picture wanted, with its options
//   BatchResult made = MakePictures(jobs);    // made.Accepted in job order
#include "content/PictureMaker.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace pg::content {

// One piece of art: its set folder ("fluent", "twemoji"), its name in the set and its file.
struct SourceArt {
    std::string Set;
    std::string Icon;
    std::string Title;    // readable name when the catalog knows one, else empty
    std::string Category; // the set's category when the catalog knows one, else empty
    std::filesystem::path Svg;
};

// Every SVG in sourceDir/set, sorted by name, with catalog.json's category and title when present.
std::vector<SourceArt> ListSources(const std::filesystem::path& sourceDir, const std::string& set);

struct PictureJob {
    std::string Name; // unique; the picture's file is Name + ".png"
    SourceArt Source;
    PictureOptions Options;
    // Larger sizes to try, in order, when the picture is rejected at Options.Size (detail that is
    // too fine for a small grid often comes out clean on a larger one).
    std::vector<int> FallbackSizes;
};

struct MadePicture {
    PictureJob Job;   // Options.Size is the size that was accepted
    Picture Result;
};

struct RejectedPicture {
    PictureJob Job;
    std::string Reason;
};

struct BatchResult {
    std::vector<MadePicture> Accepted;     // in job order
    std::vector<RejectedPicture> Rejected; // in job order
};

// threads 0 uses every core. progress, when given, is called on the calling thread now and then
// with (done, total).
BatchResult MakePictures(const std::vector<PictureJob>& jobs, int threads = 0,
                         const std::function<void(std::size_t, std::size_t)>& progress = {});

} // namespace pg::content
