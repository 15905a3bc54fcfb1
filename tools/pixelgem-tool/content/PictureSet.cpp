/*
 * Builds the picture set: plans a size and colour count for each piece of art, has the pictures
 * made, picks those for the library and for each day, and writes the PNG files and the manifest.
 * Choices that look random come from hashes of names, so they don't depend on a clock or a random
 * generator. BuildPictureSet runs the work in a staging folder and then moves the result to the
 * target. ExtendDailyCalendar adds later days that reuse the files of earlier ones, so several
 * entries can name one file.
 */
#include "content/PictureSet.h"

#include "content/PngFile.h"
#include "content/TutorialPicture.h"
#include "platform/Files.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <unistd.h>

namespace pg::content {
namespace {

// The shuffles and PlanJob rest on these values, so a change here reorders the library and the
// days and gives pictures other sizes. Arithmetic wraps at 32 bits, and reading bytes as unsigned
// keeps non-ASCII names independent of the sign of char.
std::uint32_t Hash(const std::string& text) {
    std::uint32_t h = 2166136261u; // FNV-1a
    for (unsigned char c : text) {
        h ^= c;
        h *= 16777619u;
    }
    h ^= h >> 15; // FNV's low bits mix poorly for short names
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    return h;
}

// Orders the art by a hash of seed and icon. The order is repeatable, another seed gives another
// one, and equal hashes keep their incoming order.
void ShuffleByName(std::vector<SourceArt>& arts, const std::string& seed) {
    std::stable_sort(arts.begin(), arts.end(), [&](const SourceArt& a, const SourceArt& b) {
        return Hash(seed + a.Icon) < Hash(seed + b.Icon);
    });
}

const char* kTones[] = {"-light", "-medium-light", "-medium", "-medium-dark", "-dark"};

std::string StripTones(std::string name) {
    // Repeats until no ending matches, which also covers names with two tones. "-light" is tried
    // before "-medium-light", so "hand-medium-light" first becomes "hand-medium" and needs the
    // second pass to reach "hand".
    for (bool stripped = true; stripped;) {
        stripped = false;
        for (const char* tone : kTones)
            if (name.ends_with(tone)) {
                name.resize(name.size() - std::char_traits<char>::length(tone));
                stripped = true;
                break;
            }
    }
    return name;
}

// The graphic a tone variant belongs to.
std::string BaseOf(const SourceArt& art) {
    if (art.Set == kDailySet) {
        std::string out, part;
        // Runs one step past the end so that the last part is closed like those before a dash.
        for (std::size_t i = 0; i <= art.Icon.size(); ++i) {
            if (i == art.Icon.size() || art.Icon[i] == '-') {
                // Drops the parts 1f3fb to 1f3ff, the skin-tone modifiers: "1f44b-1f3fd" becomes
                // "1f44b", while "1f468-200d-1f373" comes back unchanged.
                if (!(part.size() == 5 && part.starts_with("1f3f") && part[4] >= 'b' && part[4] <= 'f'))
                    out += (out.empty() ? "" : "-") + part;
                part.clear();
            } else {
                part += art.Icon[i];
            }
        }
        return out;
    }
    // Tone endings are cut for people alone, so an icon of another category that happens to end in
    // "-dark" keeps its full name.
    return art.Category == "People & Body" ? StripTones(art.Icon) : art.Icon;
}

// Size and colour count are taken from the finished picture, not from the job's options, since a
// picture may end up with fewer colours than it was allowed. Date stays empty; the daily loop sets
// it afterwards.
ManifestEntry EntryFor(const MadePicture& made, const std::string& file, const std::string& licence) {
    ManifestEntry e;
    e.Name = made.Job.Name;
    e.File = file;
    e.Set = made.Job.Source.Set;
    e.Icon = made.Job.Source.Icon;
    e.Title = made.Job.Source.Title;
    e.Category = made.Job.Source.Category;
    e.Width = made.Result.Image.Width;
    e.Height = made.Result.Image.Height;
    e.Colors = made.Result.Quality.Colors;
    e.Licence = licence;
    return e;
}

std::string LicenceOf(const std::string& set) {
    for (const auto& l : SetLicences())
        if (set == l.Set) return l.Licence;
    return "";
}

Result<void> Save(const std::filesystem::path& outDir, const ManifestEntry& entry, const Raster& image) {
    return WritePng(outDir / entry.File, image);
}

void Say(const std::function<void(const std::string&)>& report, const std::string& line) {
    if (report) report(line);
}

void ListRejected(const std::function<void(const std::string&)>& report, const BatchResult& made) {
    for (const auto& r : made.Rejected)
        Say(report, "rejected " + r.Job.Source.Set + "/" + r.Job.Source.Icon + " at " + std::to_string(r.Job.Options.Size) +
                        ": " + r.Reason);
}

std::string Summary(const char* what, const BatchResult& made) {
    std::map<std::string, int> reasons;
    // Counts by the text before " (", so reasons that differ just in the bracketed details fall
    // together. Without a bracket, find gives npos and substr keeps the whole reason.
    for (const auto& r : made.Rejected) reasons[r.Reason.substr(0, r.Reason.find(" ("))]++;
    std::string line = std::string(what) + ": " + std::to_string(made.Accepted.size()) + " accepted, " +
                       std::to_string(made.Rejected.size()) + " rejected";
    for (const auto& [reason, count] : reasons) line += "; " + reason + " " + std::to_string(count);
    return line;
}

// Day is compared with a date's text from its sixth character on, so it must keep both leading
// zeros. The order of Icons is the order in which the years take them.
struct Season {
    const char* Day; // MM-DD
    std::vector<const char*> Icons;
};

// Twemoji code points for the days that have their own pictures.
const std::vector<Season>& Seasons() {
    static const std::vector<Season> seasons = {
        {"01-01", {"1f386", "1f387", "1f389", "1f38a", "1f37e", "1f942", "1f973"}},             // fireworks, party
        {"02-14", {"2764", "1f496", "1f498", "1f49d", "1f48c", "1f339", "1f49e", "1f491"}},     // hearts, rose
        {"10-31", {"1f383", "1f47b", "1f987", "1f577", "1f9db", "1f480", "1f36c", "1f9d9"}},    // pumpkin, ghost
        {"12-24", {"1f381", "1f514", "1f56f", "1f36a", "1f95b", "2b50", "1f31f", "1f9e6", "1f9c1"}}, // gifts, bells
        {"12-25", {"1f384", "1f385", "26c4", "1f936", "1f98c", "2603", "1f9e3"}},               // tree, Santa
        {"12-31", {"23f0", "1f570", "231b", "23f3", "1f303", "1f30c", "1f319"}},                // clocks, night
    };
    return seasons;
}

} // namespace

bool IsToneVariant(const SourceArt& art) { return BaseOf(art) != art.Icon; }

bool IsCountryFlag(const SourceArt& art) {
    // Two regional indicator letters, U+1F1E6 to U+1F1FF.
    const std::string& i = art.Icon;
    // The length is tested first, which makes the fixed positions valid. In "1f1e6-1f1e8" the dash
    // is at 5, and positions 3 and 9 hold the 'e' or 'f' that tells the letters' range.
    return art.Set == kDailySet && i.size() == 11 && i.starts_with("1f1") && i.substr(5, 4) == "-1f1" &&
           (i[3] == 'e' || i[3] == 'f') && (i[9] == 'e' || i[9] == 'f');
}

// Derives size and colours from the hash of seed and icon, so the same pair gets the same plan and
// a new seed usually gives another. Of 100 buckets, 24 give size 20, 30 give 24 to 34, 26 give 36
// to 48 and 20 give 50 to 64; larger sizes get more colours.
PictureJob PlanJob(const std::string& name, const SourceArt& source, const std::string& seed) {
    std::uint32_t h = Hash(seed + source.Icon);
    // The bucket and r come from different digits of the hash, so the choice within a class isn't
    // tied to the class. For h = 12345, bucket is 45 and r is 123: size 24 + 3 * 2 = 30 and 7 + 3
    // = 10 colours.
    int bucket = int(h % 100), r = int((h / 100) % 997);
    PictureJob job{name, source, {}, {}};
    PictureOptions& o = job.Options;
    if (bucket < 24) {
        o.Size = 20;
        o.Colors = 5 + r % 4;
    } else if (bucket < 54) {
        o.Size = 24 + (r % 6) * 2;
        o.Colors = 7 + r % 5;
    } else if (bucket < 80) {
        o.Size = 36 + (r % 7) * 2;
        o.Colors = 10 + r % 6;
    } else {
        o.Size = 50 + (r % 8) * 2;
        o.Colors = 14 + r % 11;
    }
    // Size 30 lists 36, 42, 48, 54 and 60, of which the first three stay. From size 60 on the list
    // is empty, as the next step would pass 64.
    for (int s = o.Size + 6; s <= 64; s += 6) job.FallbackSizes.push_back(s);
    if (job.FallbackSizes.size() > 3) job.FallbackSizes.resize(3);
    return job;
}

// Lists the dates from first to last, both included. The result is empty when either date is
// invalid or last lies before first, and callers use that as their check.
std::vector<std::string> DaysBetween(const std::string& first, const std::string& last) {
    using namespace std::chrono;
    auto parse = [](const std::string& text, sys_days& out) {
        int y = 0;
        unsigned m = 0, d = 0;
        if (std::sscanf(text.c_str(), "%4d-%2u-%2u", &y, &m, &d) != 3) return false;
        year_month_day ymd{year{y}, month{m}, day{d}};
        // Refuses dates that aren't in the calendar, such as 2023-02-29.
        if (!ymd.ok()) return false;
        out = sys_days{ymd};
        return true;
    };
    sys_days a, b;
    std::vector<std::string> out;
    if (!parse(first, a) || !parse(last, b)) return out;
    // Counting in sys_days carries over month ends and leap days: 2024-02-28 to 2024-03-01 gives
    // three dates.
    for (sys_days d = a; d <= b; d += days{1}) {
        year_month_day ymd{d};
        char text[16];
        std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()));
        out.push_back(text);
    }
    return out;
}

// Appends one entry per day after the last daily picture up to lastDay, without drawing anything.
// Sorts manifest.Daily by date first, because back() and front() below stand for the latest and
// the earliest day.
Result<void> ExtendDailyCalendar(Manifest& manifest, const std::string& lastDay) {
    if (DaysBetween(lastDay, lastDay).empty()) return Error("bad last day \"" + lastDay + "\" (YYYY-MM-DD)");
    if (manifest.Daily.empty()) return Error("the picture set has no daily pictures to carry on");
    std::stable_sort(manifest.Daily.begin(), manifest.Daily.end(),
                     [](const ManifestEntry& a, const ManifestEntry& b) { return a.Date < b.Date; });
    // Dates written YYYY-MM-DD sort as text in calendar order, so plain string comparison is
    // enough.
    if (manifest.Daily.back().Date >= lastDay) return {};
    std::set<std::string> graphics;
    for (const auto& e : manifest.Daily) graphics.insert(e.Icon);
    // Two different graphics are also what lets the fallback search below end: it runs until it
    // meets one unlike the day before.
    if (graphics.size() < 2) return Error("the daily pictures have only one graphic; every day would repeat the one before");

    std::vector<std::string> days = DaysBetween(manifest.Daily.back().Date, lastDay);
    std::map<std::string, std::size_t> byDate;
    for (std::size_t i = 0; i < manifest.Daily.size(); ++i) byDate[manifest.Daily[i].Date] = i;
    // Fixed before anything is appended, so the fallback goes round the original pictures and not
    // the copies.
    const std::size_t made = manifest.Daily.size();
    // Starts at 1 because days[0] is the last day already present.
    for (std::size_t n = 1; n < days.size(); ++n) {
        const std::string& day = days[n];
        const std::string before = manifest.Daily.back().Icon;
        std::optional<std::size_t> source;
        // The same date four, eight, ... years earlier.
        for (int back = 4; !source; back += 4) {
            int year = std::stoi(day.substr(0, 4)) - back;
            // The search back stops before the year of the earliest picture. Steps of four years
            // let a 29 February find its like: 2028-02-29 takes the graphic of 2024-02-29.
            if (year < std::stoi(manifest.Daily.front().Date.substr(0, 4))) break;
            char text[16];
            std::snprintf(text, sizeof text, "%04d%s", year, day.substr(4).c_str());
            auto found = byDate.find(text);
            if (found != byDate.end() && manifest.Daily[found->second].Icon != before) source = found->second;
        }
        // With no usable date match, walks the original pictures from position n modulo made. With
        // 300 originals, day n = 301 starts at index 1 and moves to 2 if index 1 would repeat the
        // day before.
        for (std::size_t k = 0; !source; ++k) {
            std::size_t i = (made + n + k) % made;
            if (manifest.Daily[i].Icon != before) source = i;
        }
        // The copy keeps File, so the new day points at the PNG of the earlier one; just its name
        // and date change.
        ManifestEntry e = manifest.Daily[*source];
        e.Name = day;
        e.Date = day;
        // Added days are entered as well, so a day in 2032 can follow one that was itself carried
        // on to 2028.
        byDate[day] = manifest.Daily.size();
        manifest.Daily.push_back(std::move(e));
    }
    return {};
}

// Pictures in the set's folders that the manifest no longer names (an earlier, larger set) go, so
// the folder holds exactly what was built.
void RemoveStalePictures(const std::filesystem::path& outDir, const Manifest& manifest) {
    std::set<std::string> named;
    // Paths are normalised so that "./daily/a.png" in a manifest matches the "daily/a.png" put
    // together below.
    for (const auto* list : {&manifest.Library, &manifest.Daily})
        for (const auto& e : *list) named.insert(std::filesystem::path(e.File).lexically_normal().generic_string());
    for (const char* folder : {"library", "daily"}) {
        std::error_code ec;
        // A missing folder sets ec and the loop is skipped.
        for (std::filesystem::directory_iterator it(outDir / folder, ec), end; !ec && it != end; it.increment(ec)) {
            // A separate error code keeps a failed type check or removal from ending the walk,
            // which watches ec.
            std::error_code typeError;
            if (!it->is_regular_file(typeError) || it->path().extension() != ".png") continue;
            std::string relative = std::string(folder) + "/" + it->path().filename().string();
            if (!named.count(relative)) std::filesystem::remove(it->path(), typeError);
        }
    }
}

namespace {

// Makes the whole set in outDir, an empty folder.
Result<Manifest> MakePictureSet(const std::filesystem::path& sourceDir, const std::filesystem::path& outDir,
                                const PictureSetOptions& options,
                                const std::function<void(const std::string&)>& report) {
    std::vector<SourceArt> library = ListSources(sourceDir, kLibrarySet);
    std::vector<SourceArt> daily = ListSources(sourceDir, kDailySet);
    if (library.empty() || daily.empty())
        return Error("no art in " + sourceDir.string() + " (run tools/content/fetch-sources.sh first)");
    std::vector<std::string> days = DaysBetween(options.FirstDay, options.LastDay);
    if (days.empty()) return Error("bad day range " + options.FirstDay + " to " + options.LastDay);
    Manifest manifest;

    // The tutorial is drawn cell by cell; its subject stays out of the library.
    manifest.Tutorial = TutorialEntry();
    PG_TRY_VOID(Save(outDir, manifest.Tutorial, TutorialPicture()));

    // Library: whole objects, animals, food, places and faces; no flags, signs or skin-tone repeats.
    std::vector<SourceArt> pool;
    // Art without a category is left out too, so the library needs the catalog's data.
    for (const auto& a : library)
        if (a.Icon != manifest.Tutorial.Icon && a.Category != "Flags" && a.Category != "Symbols" && !a.Category.empty() &&
            !IsToneVariant(a))
            pool.push_back(a);
    ShuffleByName(pool, "library");
    std::vector<PictureJob> jobs;
    for (const auto& a : pool) jobs.push_back(PlanJob(a.Icon, a));
    auto progress = [&](std::size_t done, std::size_t total) {
        if (report && (done % 200 == 0 || done == total)) report("  " + std::to_string(done) + " / " + std::to_string(total));
    };
    // The whole pool is made, even when fewer pictures are wanted. Accepted keeps job order, so
    // the library is the start of one fixed sequence, and with the same art a higher LibraryCount
    // appends to it.
    BatchResult made = MakePictures(jobs, options.Threads, progress);
    Say(report, Summary("library", made));
    if (options.ListRejected) ListRejected(report, made);
    for (const auto& m : made.Accepted) {
        if (int(manifest.Library.size()) >= options.LibraryCount) break;
        manifest.Library.push_back(EntryFor(m, "library/" + m.Job.Name + ".png", LicenceOf(kLibrarySet)));
        PG_TRY_VOID(Save(outDir, manifest.Library.back(), m.Result.Image));
    }

    // Daily: a few days of the year get a fitting graphic each year (taken in turn).
    std::map<std::string, std::size_t> dayIndex;
    for (std::size_t i = 0; i < days.size(); ++i) dayIndex[days[i]] = i;
    // One slot per day; a slot still empty after the seasonal pass is filled from the everyday
    // pictures.
    std::vector<std::optional<MadePicture>> byDay(days.size());
    std::set<std::string> seasonal;
    std::vector<PictureJob> seasonJobs;
    for (const auto& season : Seasons())
        for (const char* icon : season.Icons) {
            auto art = std::find_if(daily.begin(), daily.end(), [&](const SourceArt& a) { return a.Icon == icon; });
            // An icon named under two days is made once. It enters seasonal when its art exists,
            // even if its picture is later rejected, and so stays out of the everyday pool.
            if (art != daily.end() && seasonal.insert(icon).second) seasonJobs.push_back(PlanJob(icon, *art, "season"));
        }
    BatchResult seasonMade = MakePictures(seasonJobs, options.Threads);
    Say(report, Summary("daily seasonal", seasonMade));
    for (const auto& season : Seasons()) {
        // Collected in the order of season.Icons. The pointers reach into seasonMade.Accepted,
        // which must not change while they are in use.
        std::vector<const MadePicture*> fitting;
        for (const char* icon : season.Icons)
            for (const auto& m : seasonMade.Accepted)
                if (m.Job.Source.Icon == icon) fitting.push_back(&m);
        if (fitting.empty()) continue;
        std::size_t turn = 0;
        // The turn advances with each matching date and wraps: with three fitting pictures, the
        // fourth year shows the first again. The picture is copied, since several years can share
        // it.
        for (const auto& day : days)
            if (day.substr(5) == season.Day) byDay[dayIndex[day]] = *fitting[turn++ % fitting.size()];
    }
    std::size_t open = std::count_if(byDay.begin(), byDay.end(), [](const auto& d) { return !d.has_value(); });

    // Every other day: each distinct graphic once, then one skin-tone variant of each person, then
    // the other variants, then flags; when days remain, graphics come round again at other sizes. The chosen
    // pictures are then spread over the days in a shuffled order.
    std::map<std::string, int> variantsSeen;
    std::vector<SourceArt> bases, tones;
    for (const auto& a : daily)
        if (a.Category != "Symbols" && !seasonal.count(a.Icon)) (IsToneVariant(a) ? tones : bases).push_back(a);
    ShuffleByName(bases, "daily");
    ShuffleByName(tones, "daily");
    std::vector<std::pair<int, SourceArt>> ranked;
    // Numbers the variants of one base in shuffled order: 0 for the first, 1 for the second.
    // Sorting by that number puts one variant of each base ahead of any second variant, and the
    // stable sort keeps the shuffle within a number.
    for (const auto& a : tones) ranked.push_back({variantsSeen[BaseOf(a)]++, a});
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    // Country flags come last: plenty of other graphics fill the days first.
    std::vector<SourceArt> order, flags;
    for (const auto& a : bases) (IsCountryFlag(a) ? flags : order).push_back(a);
    for (const auto& [rank, a] : ranked) order.push_back(a);
    order.insert(order.end(), flags.begin(), flags.end());

    std::vector<MadePicture> dailyMade;
    // Each round starts again at the head of order with its own seed, so a graphic that comes back
    // is planned afresh. Four rounds at most bound the work when too little art is accepted.
    for (int round = 0; dailyMade.size() < open && round < 4; ++round) {
        std::vector<PictureJob> dailyJobs;
        std::string seed = round == 0 ? "" : "round" + std::to_string(round);
        std::size_t wanted = open - dailyMade.size();
        for (const auto& a : order) {
            // Asks for a quarter more plus 20 to cover rejections: 100 missing days give up to 145
            // jobs.
            if (dailyJobs.size() >= wanted + wanted / 4 + 20) break;
            dailyJobs.push_back(PlanJob(a.Icon, a, seed));
        }
        BatchResult r = MakePictures(dailyJobs, options.Threads, progress);
        Say(report, Summary(("daily round " + std::to_string(round + 1)).c_str(), r));
        if (options.ListRejected) ListRejected(report, r);
        for (auto& m : r.Accepted) {
            if (dailyMade.size() >= open) break;
            dailyMade.push_back(std::move(m));
        }
    }
    // Past this check dailyMade holds exactly open pictures, as the loop above stops adding there.
    // The fill below therefore has one for every empty slot.
    if (dailyMade.size() < open)
        return Error("only " + std::to_string(dailyMade.size()) + " daily pictures for " + std::to_string(open) + " days");
    std::stable_sort(dailyMade.begin(), dailyMade.end(), [](const MadePicture& a, const MadePicture& b) {
        return Hash("days" + a.Job.Name + a.Job.Source.Icon) < Hash("days" + b.Job.Name + b.Job.Source.Icon);
    });
    std::size_t next = 0;
    for (auto& d : byDay)
        if (!d) d = std::move(dailyMade[next++]);
    for (std::size_t i = 0; i < days.size(); ++i) {
        MadePicture& made = *byDay[i];
        // Until here the name was the icon's, which may occur more than once; the date makes both
        // name and file unique.
        made.Job.Name = days[i];
        ManifestEntry e = EntryFor(made, "daily/" + days[i] + ".png", LicenceOf(kDailySet));
        e.Date = days[i];
        manifest.Daily.push_back(e);
        PG_TRY_VOID(Save(outDir, e, made.Result.Image));
    }
    // Runs after the daily pictures are saved; the added days refer to those files and need no
    // saving.
    if (!options.CalendarEnd.empty()) PG_TRY_VOID(ExtendDailyCalendar(manifest, options.CalendarEnd));
    PG_TRY_VOID(files::WriteAtomic(outDir / "manifest.json", ManifestJson(manifest)));
    return manifest;
}

// A rename doesn't copy between file systems, so both paths must be on the same one.
Result<void> Move(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ec;
    std::filesystem::rename(from, to, ec);
    if (ec) return Error("cannot move " + from.string() + " to " + to.string() + ": " + ec.message());
    return {};
}

// The made set replaces the one in target: a new folder is moved whole; into an existing one the
// pictures are moved one by one, the pictures of an earlier set go, and the manifest comes last.
Result<void> MoveIntoPlace(const std::filesystem::path& made, const std::filesystem::path& target,
                           const Manifest& manifest) {
    std::error_code ec;
    if (!std::filesystem::exists(target, ec)) return Move(made, target);
    // A carried-on day names an earlier day's file: each file moves once.
    std::set<std::string> files{manifest.Tutorial.File};
    for (const auto* list : {&manifest.Library, &manifest.Daily})
        for (const auto& e : *list) files.insert(e.File);
    // Errors aren't checked here; a folder that couldn't be made shows up as a failed Move below.
    for (const char* folder : {"library", "daily"}) std::filesystem::create_directories(target / folder, ec);
    for (const std::string& file : files) PG_TRY_VOID(Move(made / file, target / file));
    RemoveStalePictures(target, manifest);
    return Move(made / "manifest.json", target / "manifest.json");
}

} // namespace

// The set is made in a folder beside outDir and moved into place once it is whole, so a run that
// fails leaves outDir as it was.
Result<Manifest> BuildPictureSet(const std::filesystem::path& sourceDir, const std::filesystem::path& outDir,
                                 const PictureSetOptions& options,
                                 const std::function<void(const std::string&)>& report) {
    std::filesystem::path target = std::filesystem::absolute(outDir).lexically_normal();
    // A path with a trailing slash, such as "content/pictures/", has no file name; its parent is
    // the same folder without the slash. Otherwise the staging folder would land inside the
    // target.
    if (!target.has_filename()) target = target.parent_path();
    // For "content/pictures" and process 4242 this is "content/.pictures.building-4242". Lying
    // beside the target normally keeps it on the same file system, which Move needs, and the
    // process id keeps simultaneous runs apart.
    std::filesystem::path staging =
        target.parent_path() / ("." + target.filename().string() + ".building-" + std::to_string(::getpid()));
    std::error_code ec;
    // Clears what an earlier run with the same process id may have left, since MakePictureSet
    // expects an empty place.
    std::filesystem::remove_all(staging, ec);
    auto manifest = MakePictureSet(sourceDir, staging, options, report);
    if (manifest)
        if (auto moved = MoveIntoPlace(staging, target, *manifest); !moved) manifest = Error(moved.Err());
    // Runs on success and failure alike: it removes a half-made set or the emptied folders, and
    // finds nothing when the staging folder itself was moved.
    std::filesystem::remove_all(staging, ec);
    return manifest;
}

} // namespace pg::content
