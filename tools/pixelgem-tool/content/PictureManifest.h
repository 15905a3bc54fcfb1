#pragma once
// The committed picture set under content/pictures/: PNG files (one pixel per cell) and
// manifest.json, which the content build reads to publish them.
//
// manifest.json:
//   { "format": 1,
//     "licences": { SET: { "licence", "copyright", "notice" } },
//     "tutorial": ENTRY,
//     "library": [ENTRY...],      // in publication order, oldest first
//     "daily": [ENTRY...] }       // one per day, by date
//   ENTRY: { "name", "file" (relative to the manifest), "set", "icon", "title", "category",
//            "width", "height", "colors", "difficulty", "licence", "date" (daily only, YYYY-MM-DD) }
#include "base/Result.h"

#include <filesystem>
#include <string>
#include <vector>

namespace pg::content {

struct ManifestEntry {
    std::string Name;
    std::string File;
    std::string Set;
    std::string Icon;
    std::string Title;
    std::string Category;
    int Width = 0;
    int Height = 0;
    int Colors = 0;
    std::string Licence;
    std::string Date; // daily pictures only
    bool operator==(const ManifestEntry&) const = default;
};

struct Manifest {
    ManifestEntry Tutorial;
    std::vector<ManifestEntry> Library;
    std::vector<ManifestEntry> Daily;
};

// Size class by cell count: below 400 "supereasy", to 1224 "easy", to 2499 "midi", else "hard".
const char* DifficultyName(int cells);

std::string ManifestJson(const Manifest& manifest);
// Refuses entries whose file is not a plain file name inside the manifest's folders.
Result<Manifest> ParseManifest(const std::string& json);
Result<Manifest> ReadManifest(const std::filesystem::path& path);

// The licence record of each source set.
struct SetLicence {
    const char* Set;
    const char* Licence;
    const char* Copyright;
    const char* Notice; // the licence file shipped under assets/licenses
};
const std::vector<SetLicence>& SetLicences();

} // namespace pg::content
