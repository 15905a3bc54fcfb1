/*
 * Turns a folder of pictures and its manifest into a release the game can download, and on request
 * into the copies shipped in its assets folder. The input is checked first, and only then are old
 * output folders removed and new files written. Tutorial, library and daily pictures all become
 * entries on one list of pages, from which both the JSON release and the stored copies are made,
 * so the two agree on keys, difficulty and timestamps. The newest page timestamp also serves as
 * the version of the localisation table. The first failure ends the build and is returned as the
 * error.
 */
#include "ContentBuild.h"

#include "services/config/GameConfig.h"
#include "services/config/RemoteConfigs.h"
#include "content/PictureManifest.h"
#include "data/content/ContentAddress.h"
#include "data/localization/LockitInfo.h"
#include "data/content/RemoteConfigHttpFetcher.h"
#include "data/library/LibraryInfo.h"
#include "data/library/LibraryPageImageList.h"
#include "data/library/LibraryPagesInfo.h"
#include "data/library/MetaInfo.h"
#include "data/library/ServersInfo.h"
#include "data/storage/DocumentBytes.h"
#include "model/PictureBounds.h"
#include "model/SizeClass.h"
#include "platform/Files.h"
#include "platform/json/Json.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>

namespace pg::tool {
namespace fs = std::filesystem;

// Milliseconds from 1970 to the start of the day in UTC: 2025-01-01 is day 20089, which gives
// 1735689600000. Returns nothing for a day that does not exist, such as 2025-02-30.
std::optional<std::int64_t> DayStartMs(const std::string& day) {
    int y = 0, m = 0, d = 0;
    char tail = 0;
    // The extra %c matches only if text is left over, so a result of exactly 3 means the day was
    // followed by nothing.
    if (day.size() != 10 || std::sscanf(day.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3) return std::nullopt;
    std::chrono::year_month_day date{std::chrono::year(y), std::chrono::month(unsigned(m)), std::chrono::day(unsigned(d))};
    if (!date.ok()) return std::nullopt;
    auto days = std::chrono::sys_days(date).time_since_epoch().count();
    return std::int64_t(days) * 86400000;
}

// The same day one year on, as text: 2025-03-10 gives 2026-03-10. Expects a day that has already
// been checked, since std::stoi throws on text without a number.
std::string LastDailyDayNeeded(const std::string& buildDay) {
    int y = std::stoi(buildDay.substr(0, 4)) + 1;
    std::string rest = buildDay.substr(4);
    // The year after a leap year has no 29 February, so 2024-02-29 gives 2025-02-28.
    if (rest == "-02-29") rest = "-02-28";
    char text[16];
    std::snprintf(text, sizeof text, "%04d%s", y, rest.c_str());
    return text;
}

namespace {

struct Published {
    ImageInfoPtr Info;
    fs::path Png;
};

// Items and Pngs run in parallel: Pngs[i] is the source file of Items[i], so both must be added to
// or reordered together.
struct Page {
    std::string Id;
    LibraryPageInfo Info;
    ImageList Items;
    std::vector<fs::path> Pngs;
};

// The result of making the folder is not looked at here; the caller learns of a failure from the
// write itself.
Result<void> WriteText(const fs::path& path, const std::string& text) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    return files::WriteAtomic(path, text);
}

// Writes a document in the stored form instead of JSON. Encoding comes first, so a document that
// cannot be encoded leaves no folder or file behind.
template <class T>
Result<void> WriteGraph(const fs::path& path, const T& document) {
    PG_TRY(bytes, storage::EncodeDocument(document));
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    return files::WriteAtomic(path, bytes);
}

// The bytes are passed on unchanged, so the published picture is identical to the one that was
// checked.
Result<void> CopyPng(const fs::path& from, const fs::path& to) {
    PG_TRY(bytes, files::ReadAll(from));
    std::error_code ec;
    fs::create_directories(to.parent_path(), ec);
    return files::WriteAtomic(to, bytes);
}

// key and modified are separate because daily pictures share one modification time while each has
// a key of its own.
ImageInfoPtr Entry(std::int64_t key, std::int64_t modified, const content::ManifestEntry& entry) {
    auto info = std::make_shared<ImageInfo>();
    info->Key = std::to_string(key);
    info->OriginKey = info->Key;
    // Widened before multiplying: 50000 x 50000 is 2500000000, more than 32 bits can hold with a
    // sign.
    info->Complexity = GetComplexity(std::int64_t(entry.Width) * entry.Height);
    info->Modified = modified;
    return info;
}

// Fills in the count and the newest modification time from the items. Call it once the page has
// all its pictures and before its Info is copied into an index.
void Close(Page& page) {
    page.Info.ItemsCount = std::int32_t(page.Items.size());
    for (const auto& item : page.Items) page.Info.Timestamp = std::max(page.Info.Timestamp, item->Modified);
}

// The texts used when no localisation file is given; a given file is parsed into this same table.
LockitInfo MinimalTable() {
    LockitInfo table;
    table.Localization["en"] = {
        {"error_create_picture", "The picture could not be made"},
        {"cam_decline_permission", "Camera access was declined"},
        {"camera_no_exists", "No camera found"},
        {"library_decline_permission", "Photo library access was declined"},
    };
    return table;
}

// The day of "YYYY-MM-DD" or "YYYY-MM-DDTHH:MM[:SS]"; none for another text.
std::optional<std::string> BuildDay(const std::string& text) {
    // A shorter text is simply taken whole and then fails the day check.
    std::string day = text.substr(0, 10);
    if (!DayStartMs(day)) return std::nullopt;
    if (text.size() == 10) return day;
    int h = 0, m = 0, sec = 0;
    char tail = 0;
    std::string time = text.substr(10);
    // The fixed length together with the leftover test forces two digits for each part: T09:30:00
    // passes, T9:30:00 does not.
    bool withSeconds = time.size() == 9 && std::sscanf(time.c_str(), "T%2d:%2d:%2d%c", &h, &m, &sec, &tail) == 3;
    bool withoutSeconds = time.size() == 6 && std::sscanf(time.c_str(), "T%2d:%2d%c", &h, &m, &tail) == 2;
    // The time only has to be valid, up to 23:59:59; it is then dropped, so 2025-03-01T09:30 and
    // 2025-03-01 build the same release.
    if ((!withSeconds && !withoutSeconds) || h > 23 || m > 59 || sec > 59 || h < 0 || m < 0 || sec < 0) return std::nullopt;
    return day;
}

// A server address the game can use as a base: http or https, a host, and a path (if any) that
// ends with "/" so that the release path is joined below it rather than in place of its last part.
Result<void> CheckServer(const std::string& url) {
    auto bad = [&](const std::string& why) { return Error("--server \"" + url + "\" " + why); };
    std::string rest;
    if (url.starts_with("http://")) rest = url.substr(7);
    else if (url.starts_with("https://")) rest = url.substr(8);
    else return bad("is not an http:// or https:// address");
    // Read as unsigned, the bytes of a non-ASCII letter are 0x80 or more and are caught by the
    // second comparison.
    for (unsigned char c : url)
        if (c <= ' ' || c >= 0x7f || c == '\\' || c == '"') return bad("holds a space, a quote or a character outside ASCII");
    std::size_t slash = rest.find('/');
    // Without a slash this is the whole rest. A port stays part of the host, so host:8080 passes,
    // while :8080 alone or a user name before @ is refused.
    std::string host = rest.substr(0, slash);
    if (host.empty() || host.front() == ':' || host.find('@') != std::string::npos) return bad("names no host");
    if (rest.find_first_of("?#") != std::string::npos) return bad("has a query or fragment");
    if (slash != std::string::npos && !rest.ends_with("/"))
        return bad("must end with \"/\" (its last part would be replaced by the release path)");
    return {};
}

// The first folder of a file-name format ("Images/{0}.png" -> "Images"); empty when it has none.
fs::path OwnedFolder(const std::string& format) {
    // Normalised first, so that a path like a/../b is judged by where it really leads.
    fs::path path = fs::path(format).lexically_normal();
    if (path.is_absolute() || path.begin() == path.end()) return {};
    fs::path first = *path.begin();
    // The result is handed to remove_all, so it must name a folder strictly below the root. A bare
    // file name gives nothing, and neither does a path that climbs out with "..".
    if (first == path || first == ".." || first == ".") return {};
    return first;
}

// In UTC, like DayStartMs, so the build day does not depend on the machine's time zone.
std::string Today() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday);
    return text;
}

// The given configuration, or the one the game itself reads from its assets folder.
Result<GameConfig> LoadConfig(const fs::path& file) {
    // A file named by the caller is the only one tried; if it fails, its own error is returned and
    // the assets folder is not used instead.
    if (!file.empty()) return GameConfig::LoadFile(file);
    auto config = GameConfig::LoadFile(GameConfig::DefaultFile());
    if (config) return config;
    return Error("no game configuration: " + config.Message() +
                 " (the assets folder is $PIXELGEM_ASSETS, else assets/ beside the program, else the installed "
                 "share/pixelgem, else the source tree's; --config FILE names another)");
}

} // namespace

// Everything that can be refused from the input alone is tested before the first remove_all, so a
// bad manifest, picture or date leaves an existing release as it was. New checks belong there too.
Result<ContentBuildReport> BuildContentRelease(const fs::path& sourceDir, const fs::path& releaseDir,
                                               const ContentBuildOptions& options) {
    std::optional<std::string> buildDay = options.Now.empty() ? Today() : BuildDay(options.Now);
    if (!buildDay) return Error("--now \"" + options.Now + "\" is not a date of the form YYYY-MM-DD[THH:MM[:SS]]");
    for (const std::string& server : options.Servers) PG_TRY_VOID(CheckServer(server));
    PG_TRY(config, LoadConfig(options.ConfigFile));
    PG_TRY(manifest, content::ReadManifest(sourceDir / "manifest.json"));
    LockitInfo table = MinimalTable();
    if (!options.LockitFile.empty()) {
        PG_TRY(text, files::ReadText(options.LockitFile));
        if (!table.Parse(text)) return Error("the localisation table " + options.LockitFile.string() + " is not a table");
    }
    ContentBuildReport report;

    // Library pages: the tutorial first, then the library in publication order.
    std::vector<Page> pages;
    // Only the last page is compared, so pictures of one page must arrive next to each other. Days
    // from January, February and January again would open three pages, two of them with the same
    // id.
    auto addToPage = [&](std::vector<Page>& list, const std::string& id, std::int32_t index, ImageInfoPtr info,
                         fs::path png) {
        if (list.empty() || list.back().Id != id) {
            list.push_back({.Id = id, .Info = {.PageIndex = index}, .Items = {}, .Pngs = {}});
        }
        list.back().Items.push_back(std::move(info));
        list.back().Pngs.push_back(std::move(png));
    };
    // Every picture is playable and has the size the manifest gives it (its difficulty comes from
    // that size), read from its header before anything is published.
    auto checkPicture = [&](const content::ManifestEntry& entry, const fs::path& png) -> Result<void> {
        PG_TRY(bytes, files::ReadAll(png, 64ull << 20));
        auto size = PictureBounds::Check(bytes);
        if (!size) return Error(png.string() + ": " + size.Message());
        if (size->Width != entry.Width || size->Height != entry.Height)
            return Error(png.string() + " is " + std::to_string(size->Width) + " x " + std::to_string(size->Height) +
                         " but the manifest lists it as " + std::to_string(entry.Width) + " x " + std::to_string(entry.Height));
        return {};
    };
    // The whole library is checked, including entries that LibraryLimit later leaves out.
    PG_TRY_VOID(checkPicture(manifest.Tutorial, sourceDir / manifest.Tutorial.File));
    for (const auto& entry : manifest.Library) PG_TRY_VOID(checkPicture(entry, sourceDir / entry.File));
    for (const auto& entry : manifest.Daily) PG_TRY_VOID(checkPicture(entry, sourceDir / entry.File));

    std::vector<std::pair<ImageInfoPtr, fs::path>> library;
    // The tutorial has a fixed key of its own, which also serves as its modification time; it does
    // not come from the library's numbering.
    const std::int64_t tutorialKey = std::stoll(std::string(GameConfig::kTutorialPictureKey));
    library.emplace_back(Entry(tutorialKey, tutorialKey, manifest.Tutorial), sourceDir / manifest.Tutorial.File);
    // A limit of 0 means no limit. The tutorial is not counted in it, so a limit of 10 publishes
    // up to 11 pictures.
    std::size_t count = options.LibraryLimit ? std::min(options.LibraryLimit, manifest.Library.size()) : manifest.Library.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The key follows from the place in the manifest: the first picture gets kLibraryFirstKey,
        // the third two steps more. Inserting or removing an entry shifts the keys of all that
        // follow, so new pictures keep the old keys only when added at the end.
        std::int64_t key = kLibraryFirstKey + std::int64_t(i) * kLibraryKeyStep;
        library.emplace_back(Entry(key, key, manifest.Library[i]), sourceDir / manifest.Library[i].File);
    }
    for (std::size_t i = 0; i < library.size(); ++i) {
        // Pages count from 1. The tutorial sits at i = 0, so page 1 holds one library picture
        // fewer than kPageSize.
        std::int32_t index = std::int32_t(i / kPageSize + 1);
        addToPage(pages, std::to_string(index), index, library[i].first, library[i].second);
    }
    // Marks the border in the list: pages before this index are library pages, the rest daily
    // ones. The choice of shipped pages below relies on it.
    std::size_t libraryPages = pages.size();
    // Daily pages by month.
    for (const auto& entry : manifest.Daily) {
        std::optional<std::int64_t> start = DayStartMs(entry.Date);
        if (!start) return Error("daily picture " + entry.Name + " has no valid date");
        // The key is the day's first millisecond plus one, so 2025-01-01 gets 1735689600001. The
        // shared modification time keeps a daily page's timestamp the same however many days are
        // added.
        ImageInfoPtr info = Entry(*start + 1, kDailyRunStart, entry);
        info->daily = true;
        info->dailyDate = entry.Date;
        // Year and month without the dash: 2025-01-31 goes to page 202501, and the same number is
        // its page index.
        std::string id = entry.Date.substr(0, 4) + entry.Date.substr(5, 2);
        addToPage(pages, id, std::stoi(id), std::move(info), sourceDir / entry.File);
    }
    for (Page& page : pages) Close(page);
    report.LibraryPictures = library.size();
    report.DailyPictures = manifest.Daily.size();
    report.Pages = pages.size();

    // The daily pictures must last a year from the build: a shipped copy outlives its build by that long.
    std::string lastDaily;
    // Days written as YYYY-MM-DD sort as text in calendar order, so the greatest text is the last
    // day.
    for (const auto& entry : manifest.Daily) lastDaily = std::max(lastDaily, entry.Date);
    const std::string needed = LastDailyDayNeeded(*buildDay);
    // Reaching exactly the needed day is enough. With no daily pictures lastDaily is empty, which
    // sorts before any day, so the build is refused here as well.
    if (lastDaily < needed)
        return Error("the daily pictures end " + (lastDaily.empty() ? std::string("before they begin (there are none)") : "on " + lastDaily) +
                     ", less than 12 months after the build date " + *buildDay + " (they must reach " + needed +
                     "; carry the calendar on with pixelgem-tool content-calendar)");

    // The folders this build owns start empty, so a rebuild leaves nothing stale.
    for (const std::string* format : {&config.ServerPageSuburlFormat, &config.ServerImageSuburlFormat,
                                      &config.ServerPagesSuburl, &config.ServerLockitSuburl})
        if (fs::path owned = OwnedFolder(*format); !owned.empty()) fs::remove_all(releaseDir / owned);

    LibraryPagesInfo index;
    // The newest timestamp over library and daily pages; it becomes the version of the table and
    // its meta file below.
    std::int64_t greatest = 0;
    for (const Page& page : pages) {
        index.Set(page.Id, page.Info);
        greatest = std::max(greatest, page.Info.Timestamp);
        LibraryPageImageList list;
        list.Items = page.Items;
        PG_TRY_VOID(WriteText(releaseDir / content::FormatPath(config.ServerPageSuburlFormat, page.Id), list.ToJson() + "\n"));
        for (std::size_t i = 0; i < page.Items.size(); ++i)
            PG_TRY_VOID(CopyPng(page.Pngs[i], releaseDir / content::FormatPath(config.ServerImageSuburlFormat, page.Items[i]->Key)));
    }
    // Written after the pages and pictures it lists, so the new index appears only when they are
    // all in place.
    PG_TRY_VOID(WriteText(releaseDir / config.ServerPagesSuburl, index.ToJson() + "\n"));

    ServersInfo servers;
    // The same list goes into the release and, further down, into the shipped assets.
    servers.Servers = options.Servers.empty() ? std::vector<std::string>{config.DefaultServerApiUrl} : options.Servers;
    PG_TRY_VOID(WriteText(releaseDir / config.ServerServersSuburl, servers.ToJson() + "\n"));

    // The table's version and the meta file's timestamp must be the same number, as they describe
    // the same table. This is set before either copy of the table is written.
    table.Version = greatest;
    MetaInfo meta;
    meta.Timestamp = greatest;
    fs::path lockitFolder = releaseDir / config.ServerLockitSuburl;
    // The table's address is the folder itself; static servers answer it with the folder's index.
    PG_TRY_VOID(WriteText(lockitFolder / "index.html", table.ToJson() + "\n"));
    PG_TRY_VOID(WriteText(lockitFolder / config.MetaSubUrl, meta.ToJson() + "\n"));

    // Publishes the configuration's default values under their remote names, so the document
    // starts out equal to the built-in defaults.
    json::Value remote = json::Value::object();
    for (const auto& [key, value] : config.RemoteConfigDefaultValues) remote[std::string(RemoteConfigName(key))] = value;
    PG_TRY_VOID(WriteText(releaseDir / RemoteConfigHttpFetcher::kDocumentPath, json::Dump(remote) + "\n"));

    if (options.AssetsDir.empty()) return report;

    // Shipped copies: the first library pages and every daily page, in the stored form.
    const fs::path& assets = options.AssetsDir;
    for (const std::string* format : {&config.ImageFileNameFormat, &config.PageFileNameFormat})
        if (fs::path owned = OwnedFolder(*format); !owned.empty()) fs::remove_all(assets / owned);
    LibraryPagesInfo shippedIndex;
    LibraryInfo shippedLibrary;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const Page& page = pages[p];
        // With 5 library pages and ShippedLibraryPages = 2, pages 0 and 1 are shipped along with
        // every daily page from index 5 on.
        bool shipped = (p < libraryPages && p < options.ShippedLibraryPages) || p >= libraryPages;
        if (!shipped) continue;
        shippedIndex.Set(page.Id, page.Info);
        // Covers the shipped pages only, so this version can be lower than the release's newest
        // timestamp when later library pages are left out.
        shippedIndex.Version = std::max(shippedIndex.Version, page.Info.Timestamp);
        LibraryPageImageList list;
        list.Items = page.Items;
        list.Version = page.Info.Timestamp;
        auto fileName = content::FormatPath(config.PageFileNameFormat, page.Id);
        PG_TRY_VOID(WriteGraph(assets / fileName, list));
        for (std::size_t i = 0; i < page.Items.size(); ++i)
            PG_TRY_VOID(CopyPng(page.Pngs[i], assets / content::FormatPath(config.ImageFileNameFormat, page.Items[i]->Key)));
        // Adds the same shared entries, not copies of them, so the library file and the page files
        // describe each picture alike.
        shippedLibrary.Images.insert(shippedLibrary.Images.end(), page.Items.begin(), page.Items.end());
        report.ShippedPictures += page.Items.size();
    }
    // Greatest key first. Keys are compared as text, which equals the order by number among keys
    // with the same number of digits.
    std::sort(shippedLibrary.Images.begin(), shippedLibrary.Images.end(),
              [](const ImageInfoPtr& a, const ImageInfoPtr& b) { return a->Key > b->Key; });
    PG_TRY_VOID(WriteGraph(assets / config.PagesFileName, shippedIndex));
    PG_TRY_VOID(WriteGraph(assets / config.LibraryFileName, shippedLibrary));
    PG_TRY_VOID(WriteGraph(assets / config.ServersFileName, servers));
    PG_TRY_VOID(WriteGraph(assets / config.LockitFileName, table));
    return report;
}

} // namespace pg::tool
