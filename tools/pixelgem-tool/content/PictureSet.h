#pragma once
// Plans and makes the game's picture set from a source folder: the library pictures (flat emoji),
// one daily picture for every day of a date range (Twemoji), and the tutorial picture (drawn in
// TutorialPicture.cpp), with manifest.json beside them (see PictureManifest.h).
//
// Every choice is a function of the art's name, so the same sources always give the same set.
#include "content/Batch.h"
#include "content/PictureManifest.h"

#include <filesystem>
#include <functional>
#include <string>

namespace pg::content {

struct PictureSetOptions {
    int LibraryCount = 640;
    std::string FirstDay = "2021-12-01";
    std::string LastDay = "2027-12-31";  // the last day that gets a picture of its own
    std::string CalendarEnd = "2030-12-31"; // days after LastDay up to this one repeat earlier pictures
    int Threads = 0;
    bool ListRejected = false; // report every rejected picture with its reason
};

inline constexpr const char* kLibrarySet = "fluent-emoji-flat";
inline constexpr const char* kDailySet = "twemoji";

// The sizes and colours a picture of this name gets, spread over the four size classes.
PictureJob PlanJob(const std::string& name, const SourceArt& source, const std::string& seed = {});

// Skin-tone variants repeat another graphic's shape; they come last, or not at all.
bool IsToneVariant(const SourceArt& art);
// A national flag of the daily set (a pair of regional indicator letters).
bool IsCountryFlag(const SourceArt& art);

// Makes the set under outDir (library/, daily/, tutorial.png, manifest.json). Log lines go to
// `report` when given.
Result<Manifest> BuildPictureSet(const std::filesystem::path& sourceDir, const std::filesystem::path& outDir,
                                 const PictureSetOptions& options,
                                 const std::function<void(const std::string&)>& report = {});

// Carries the daily calendar on from its last day to `lastDay` (YYYY-MM-DD) with the pictures it
// already has: a new day takes the picture of the same date four years earlier (so seasonal days and
// leap days line up), or, where that is missing or the same graphic as the day before, the next of
// the calendar's pictures in turn that differs from the day before. The new entries name the earlier
// day's file, so no picture file is added. Refused when the calendar is empty or has only one graphic.
Result<void> ExtendDailyCalendar(Manifest& manifest, const std::string& lastDay);

// Days from first to last inclusive as "YYYY-MM-DD"; empty when either does not parse.
std::vector<std::string> DaysBetween(const std::string& first, const std::string& last);

} // namespace pg::content
