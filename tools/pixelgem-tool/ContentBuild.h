#pragma once
// The content release: from the committed picture set (content/pictures and its manifest) the
// folder a static HTTP server publishes, and the shipped copies that go inside the game.
//
// Release folder (document paths from the game configuration, relative to its release sub-path):
//   servers.json, library/pages.json, library/page_N.json, images/KEY.png,
//   lockit/index.html (the table, served for the folder address "lockit/"), lockit/meta.json,
//   remote_config.json
// Keys are 13-digit millisecond times that grow with publication: library picture i of the
// manifest (oldest first) gets kLibraryFirstKey + i × 6 h, daily pictures their day's midnight
// (UTC) + 1 ms, the tutorial its fixed key. Library pages hold 100 pictures (the tutorial first on
// page 1); daily pictures are paged by month (page YYYYMM).
//
// Shipped copies (--assets): the first library page(s) and every daily page with every daily
// picture, so that a device without a network has each day's picture for as long as the release
// lasts. A release whose daily pictures end less than 12 months after the build date is refused.
#include "base/Result.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pg::tool {

inline constexpr std::int64_t kLibraryFirstKey = 1640995200000;    // 2022-01-01 00:00 UTC
inline constexpr std::int64_t kLibraryKeyStep = 6 * 3600 * 1000;    // six hours
inline constexpr std::int64_t kDailyRunStart = 1638316800000;       // 2021-12-01 00:00 UTC
inline constexpr std::size_t kPageSize = 100;

struct ContentBuildOptions {
    std::filesystem::path ConfigFile;   // empty: the game's own, from its assets folder
    std::filesystem::path AssetsDir;    // empty: no shipped copies
    std::filesystem::path LockitFile;   // the table's JSON document; empty: a minimal English one
    std::vector<std::string> Servers;   // empty: the configured default address
    std::string Now;                    // the build date, "YYYY-MM-DD[THH:MM[:SS]]"; empty: the clock's
    std::size_t ShippedLibraryPages = 1;
    std::size_t LibraryLimit = 0;       // 0: every library picture of the manifest
};

struct ContentBuildReport {
    std::size_t LibraryPictures = 0;
    std::size_t DailyPictures = 0;
    std::size_t Pages = 0;
    std::size_t ShippedPictures = 0;
};

Result<ContentBuildReport> BuildContentRelease(const std::filesystem::path& sourceDir,
                                               const std::filesystem::path& releaseDir,
                                               const ContentBuildOptions& options);

// Milliseconds since 1970 of midnight UTC of a "YYYY-MM-DD" day; none for another text.
std::optional<std::int64_t> DayStartMs(const std::string& day);

// The day a release built on `buildDay` (YYYY-MM-DD) must at least reach with its daily pictures:
// the same date 12 months later (28 February for 29 February).
std::string LastDailyDayNeeded(const std::string& buildDay);

} // namespace pg::tool
