// The batch over a source folder, the picture set's manifest, its day range and the subcommand.
#include "content/Batch.h"
#include "content/PictureManifest.h"
#include "content/PictureSet.h"
#include "content/PngFile.h"
#include "content/TutorialPicture.h"
#include "platform/Files.h"

#include "tools/ContentTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace pg;
using namespace pg::content;

namespace {

// The process id in the name keeps test processes that run side by side apart, and remove_all
// clears what an earlier process with the same id left. Within one test `name` must be unique,
// since a second call with the same name empties the first folder. The caller deletes the folder;
// a failed ASSERT returns before that and leaves it behind.
fs::path TempFolder(const char* name) {
    fs::path dir = fs::temp_directory_path() / ("pixelgem_content_" + std::string(name) + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A face: yellow disc, dark eyes, red mouth; clean at any size.
const char* kFace = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
  <circle cx="16" cy="16" r="14" fill="#ffc83d"/><circle cx="11" cy="13" r="2.5" fill="#402a32"/>
  <circle cx="21" cy="13" r="2.5" fill="#402a32"/><rect x="10" y="20" width="12" height="3" fill="#d0312d"/></svg>)";

} // namespace

// Runs one drawable and one blank source at two sizes, so that accepted and rejected results
// interleave in the job list and the order of each result list can be checked.
TEST(ContentSet, BatchKeepsAcceptedPicturesInOrderAndSaysWhyOthersFailed) {
    REQUIRE_RSVG();
    fs::path dir = TempFolder("batch");
    ASSERT_TRUE(files::WriteAtomic(dir / "faces" / "face.svg", std::string_view(kFace)).Ok());
    // Well-formed SVG that draws nothing: it is listed as a source like any other and fails only
    // when its picture is made.
    ASSERT_TRUE(files::WriteAtomic(dir / "faces" / "blank.svg",
                                   std::string_view(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 9 9"/>)")).Ok());
    ASSERT_TRUE(files::WriteAtomic(dir / "faces" / "notes.txt", std::string_view("not art")).Ok());
    // The catalog describes only `face`; `blank` has no entry and must still be listed.
    ASSERT_TRUE(files::WriteAtomic(dir / "catalog.json",
                                   std::string_view(R"({"faces": {"face": {"title": "smiling face", "category": "Smileys"}}})")).Ok());

    auto sources = ListSources(dir, "faces");
    // Two, not three: notes.txt is passed over. The indexes below rely on the sources being sorted
    // by icon name, blank before face.
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0].Icon, "blank");
    EXPECT_EQ(sources[1].Icon, "face");
    EXPECT_EQ(sources[1].Title, "smiling face");
    EXPECT_EQ(sources[1].Category, "Smileys");

    // Sizes are the outer loop, so the jobs run blank24, face24, blank40, face40. PlanJob picks a
    // size of its own from the name, so the sizes are then set by index: 0 and 1 to 24, 2 and 3 to
    // 40.
    std::vector<PictureJob> jobs;
    for (int size : {24, 40})
        for (const auto& s : sources) jobs.push_back(PlanJob(s.Icon + std::to_string(size), s));
    jobs[0].Options.Size = jobs[1].Options.Size = 24;
    jobs[2].Options.Size = jobs[3].Options.Size = 40;
    BatchResult made = MakePictures(jobs, 2);
    // Each list keeps the order of the jobs: the two faces, jobs 1 and 3, come out as Accepted[0]
    // and Accepted[1].
    ASSERT_EQ(made.Accepted.size(), 2u);
    EXPECT_EQ(made.Accepted[0].Job.Name, "face24");
    EXPECT_EQ(made.Accepted[1].Job.Name, "face40");
    // Size sets the longer side of the grid, so the larger of the two dimensions is the one to
    // compare.
    EXPECT_EQ(std::max(made.Accepted[1].Result.Image.Width, made.Accepted[1].Result.Image.Height), 40);
    ASSERT_EQ(made.Rejected.size(), 2u);
    EXPECT_NE(made.Rejected[0].Reason.find("no visible part"), std::string::npos) << made.Rejected[0].Reason;
    fs::remove_all(dir);
}

// A face in the given colours (fill, eyes, mouth as #rrggbb).
std::string Face(const char* fill, const char* eyes, const char* mouth) {
    // Each swap replaces the first match, and 7 is the length of "#rrggbb". The eye colour occurs
    // twice, so the second identical call reaches the second eye. Swaps see the results of earlier
    // ones: a fill equal to the old eye colour, or eyes equal to the old mouth colour, would be
    // hit by a later swap. A colour that is not found makes replace throw std::out_of_range.
    std::string svg = kFace;
    auto swap = [&](const char* from, const char* to) { svg.replace(svg.find(from), 7, to); };
    swap("#ffc83d", fill);
    swap("#402a32", eyes);
    swap("#402a32", eyes);
    swap("#d0312d", mouth);
    return svg;
}

// Builds a small set over a folder with old content, checks the manifest against the files on
// disk, then runs a build that must fail and compares the folder before and after.
TEST(ContentSet, PictureSetFillsEveryDayAndWritesAReadableManifest) {
    REQUIRE_RSVG();
    fs::path src = TempFolder("set_src"), out = TempFolder("set_out");
    // ASSERT_TRUE inside a lambda returns from the lambda only, so a failed write is reported but
    // the test goes on.
    auto put = [&](const std::string& file, const std::string& text) {
        ASSERT_TRUE(files::WriteAtomic(src / file, std::string_view(text)).Ok()) << file;
    };
    // Of these four, the heart becomes the tutorial and the keycap is left out for its category,
    // which leaves the cat and the frog for the library. The three twemoji faces have to serve all
    // the days.
    put("fluent-emoji-flat/red-heart.svg", Face("#f8312f", "#ffffff", "#ca0b4a"));
    put("fluent-emoji-flat/cat.svg", Face("#ffb02e", "#402a32", "#d0312d"));
    put("fluent-emoji-flat/frog.svg", Face("#00d26a", "#402a32", "#d0312d"));
    put("fluent-emoji-flat/keycap.svg", Face("#998ea4", "#402a32", "#d0312d"));
    put("twemoji/1f600.svg", Face("#ffcc4d", "#664500", "#bb1a34"));
    put("twemoji/1f601.svg", Face("#ffac33", "#292f33", "#dd2e44"));
    put("twemoji/1f384.svg", Face("#5c913b", "#ffcc4d", "#dd2e44"));
    put("catalog.json", R"({"fluent-emoji-flat": {"red-heart": {"category": "Smileys"}, "cat": {"category": "Animals"},
                          "frog": {"category": "Animals"}, "keycap": {"category": "Symbols"}}, "twemoji": {}})");

    // What an earlier, larger set left in the folder; other files are not the set's to remove.
    for (const char* stale : {"library/old.png", "daily/2020-01-01.png", "library/notes.txt"})
        ASSERT_TRUE(files::WriteAtomic(out / stale, std::string_view("x")).Ok());

    // From the 23rd to the 27th is five days of pictures; CalendarEnd adds the 28th to the 31st,
    // which gives the nine daily entries expected below.
    PictureSetOptions options;
    options.LibraryCount = 5;
    options.FirstDay = "2022-12-23";
    options.LastDay = "2022-12-27";
    options.CalendarEnd = "2022-12-31";
    auto made = BuildPictureSet(src, out, options);
    ASSERT_TRUE(made.Ok()) << made.Message();
    auto manifest = ReadManifest(out / "manifest.json");
    ASSERT_TRUE(manifest.Ok()) << manifest.Message();

    EXPECT_EQ(manifest->Tutorial.Icon, "red-heart");
    // Signs stay out of the library, and the tutorial is not repeated in it.
    std::set<std::string> library;
    for (const auto& e : manifest->Library) library.insert(e.Icon);
    // Five library pictures were asked for and only two qualify; the build still succeeds with the
    // smaller library.
    EXPECT_EQ(library, (std::set<std::string>{"cat", "frog"}));
    // Five days with pictures of their own, carried on to the 31st with those pictures.
    ASSERT_EQ(manifest->Daily.size(), 9u);
    // The days run from 23 to 31, all with two digits, so to_string needs no padding.
    for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(manifest->Daily[i].Date, "2022-12-" + std::to_string(23 + i));
    // This compares text: "daily/2022-12-27.png" sorts before "daily/2022-12-28", while
    // "daily/2022-12-28.png" sorts after it as the longer string. It passes only if a carried-on
    // day names a file from the first five days.
    for (std::size_t i = 5; i < 9; ++i) EXPECT_TRUE(manifest->Daily[i].File < "daily/2022-12-28") << manifest->Daily[i].File;
    EXPECT_EQ(manifest->Daily[2].Icon, "1f384") << "Christmas day has its own picture";
    EXPECT_EQ(manifest->Daily[0].Licence, "CC-BY-4.0");
    EXPECT_EQ(manifest->Library[0].Licence, "MIT");

    // Two library entries, nine daily ones and the tutorial: every file the manifest names must
    // open and have the size stated there.
    std::vector<ManifestEntry> all = manifest->Library;
    all.insert(all.end(), manifest->Daily.begin(), manifest->Daily.end());
    all.push_back(manifest->Tutorial);
    for (const auto& e : all) {
        auto png = ReadPng(out / e.File);
        ASSERT_TRUE(png.Ok()) << e.File << ": " << png.Message();
        EXPECT_EQ(png->Width, e.Width) << e.File;
        EXPECT_EQ(png->Height, e.Height) << e.File;
        EXPECT_GE(e.Colors, 3) << e.File;
    }
    // A set, because carried-on days name the same file as their original day: twelve entries come
    // down to eight files. The comparison works both ways, so a leftover such as library/old.png
    // fails it just as a missing picture does. generic_string gives forward slashes, as in the
    // manifest.
    std::set<std::string> pngs, named;
    for (const auto& e : all) named.insert(e.File);
    for (const auto& entry : fs::recursive_directory_iterator(out))
        if (entry.path().extension() == ".png") pngs.insert(fs::relative(entry.path(), out).generic_string());
    EXPECT_EQ(pngs, named) << "the folder holds exactly the pictures built";
    EXPECT_TRUE(fs::exists(out / "library/notes.txt"));

    // A run that fails once pictures are made (a year of days for three daily graphics) leaves
    // the folder as it was, and makes no folder that was not there.
    auto tree = [](const fs::path& root) {
        // Maps each file's relative path to its content, so two trees are equal only if no file
        // was added, removed or rewritten. Empty folders do not show, and an unreadable file
        // counts as empty text.
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.is_regular_file()) files[fs::relative(entry.path(), root).generic_string()] = files::ReadText(entry.path()).ValueOr("");
        return files;
    };
    // With this text in place, a failing run that rewrites the tutorial shows up; the real picture
    // could be written again with the same bytes and go unnoticed.
    ASSERT_TRUE(files::WriteAtomic(out / "tutorial.png", std::string_view("an earlier set's")).Ok());
    auto before = tree(out);
    // The range is now 23 December 2022 to 27 December 2023, 370 days for three graphics.
    PictureSetOptions tooManyDays = options;
    tooManyDays.LibraryCount = 1;
    tooManyDays.LastDay = "2023-12-27";
    auto failed = BuildPictureSet(src, out, tooManyDays);
    ASSERT_FALSE(failed.Ok());
    EXPECT_NE(failed.Message().find("daily pictures for"), std::string::npos) << failed.Message();
    EXPECT_EQ(tree(out), before);
    // The trailing slash matters: such a path has an empty filename(), so a name for a sibling
    // folder cannot simply be taken from it.
    EXPECT_FALSE(BuildPictureSet(src, out.string() + "-new/", tooManyDays).Ok());
    EXPECT_FALSE(fs::exists(out.string() + "-new"));
    // Looks for any neighbour whose name contains that of the output folder, which catches work
    // folders with a prefix or a suffix. The source folder lies in the same place but has
    // "set_src" in its name, so it does not match.
    std::set<std::string> beside;
    for (const auto& entry : fs::directory_iterator(out.parent_path()))
        if (entry.path().filename().string().find(out.filename().string()) != std::string::npos)
            beside.insert(entry.path().filename().string());
    EXPECT_EQ(beside, std::set<std::string>{out.filename().string()}) << "nothing left beside it";
    fs::remove_all(src);
    fs::remove_all(out);
}

// The plan follows from the name, so 400 different names sample the whole spread of sizes and give
// the same result on every run.
TEST(ContentSet, PlannedJobsSpanTheSizeClassesWithinTheLimits) {
    std::set<std::string> classes;
    for (int i = 0; i < 400; ++i) {
        SourceArt art{"set", "icon" + std::to_string(i), {}, {}, {}};
        PictureJob job = PlanJob(art.Icon, art);
        EXPECT_GE(job.Options.Size, 20);
        EXPECT_LE(job.Options.Size, 64);
        EXPECT_GE(job.Options.Colors, 5);
        EXPECT_LE(job.Options.Colors, 24);
        for (int s : job.FallbackSizes) EXPECT_LE(s, 64);
        // Difficulty goes by the number of cells. Size 20 gives 400 cells and size 64 gives 4096,
        // so a square grid starts just above the 399 that still counts as "supereasy".
        classes.insert(DifficultyName(job.Options.Size * job.Options.Size));
        EXPECT_EQ(PlanJob(art.Icon, art).Options.Size, job.Options.Size) << "plans depend on the name only";
    }
    // Square grids reach every class but the smallest, which comes from art wider than high.
    EXPECT_EQ(classes, (std::set<std::string>{"easy", "midi", "hard"}));
    // 399 is one cell short of 20 x 20 and 1224 one short of 35 x 35; 2499 and 2500 lie on either
    // side of the 50 x 50 border between midi and hard.
    EXPECT_STREQ(DifficultyName(399), "supereasy");
    EXPECT_STREQ(DifficultyName(1224), "easy");
    EXPECT_STREQ(DifficultyName(2499), "midi");
    EXPECT_STREQ(DifficultyName(2500), "hard");
}

TEST(ContentSet, ToneVariantsAreRecognisedInBothSets) {
    struct Case {
        SourceArt art;
        bool variant;
    };
    // The daily set is named by code points, where 1f3fb to 1f3ff are the skin tone modifiers, and
    // one may stand in the middle of a sequence. The library set uses word endings, which count
    // only in "People & Body": new-moon-dark ends the same way but is no variant.
    Case cases[] = {
        {{kDailySet, "1f44d-1f3fb", {}, {}, {}}, true},
        {{kDailySet, "1f469-1f3fd-200d-1f373", {}, {}, {}}, true},
        {{kDailySet, "1f44d", {}, {}, {}}, false},
        {{kDailySet, "1f1e9-1f1ea", {}, {}, {}}, false},
        {{kLibrarySet, "thumbs-up-medium-dark", {}, "People & Body", {}}, true},
        {{kLibrarySet, "artist-light", {}, "People & Body", {}}, true},
        {{kLibrarySet, "thumbs-up", {}, "People & Body", {}}, false},
        {{kLibrarySet, "new-moon-dark", {}, "Travel & Places", {}}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsToneVariant(c.art), c.variant) << c.art.Icon;
    // A country flag is a pair of regional indicator letters, here D and E. The rainbow flag is a
    // joined sequence without such letters, a single letter is no flag, and a thumb with a tone is
    // a pair of another kind.
    EXPECT_TRUE(IsCountryFlag({kDailySet, "1f1e9-1f1ea", {}, {}, {}}));
    EXPECT_FALSE(IsCountryFlag({kDailySet, "1f3f3-fe0f-200d-1f308", {}, {}, {}}));
    EXPECT_FALSE(IsCountryFlag({kDailySet, "1f1e9", {}, {}, {}}));
    EXPECT_FALSE(IsCountryFlag({kDailySet, "1f44d-1f3fb", {}, {}, {}}));
}

TEST(ContentSet, DaysCoverTheRangeInclusiveWithLeapDays) {
    auto days = DaysBetween("2021-12-01", "2027-12-31");
    // 31 days of December 2021, five years of 365 days and the leap year 2024: 31 + 1825 + 366 =
    // 2222.
    ASSERT_EQ(days.size(), 2222u);
    EXPECT_EQ(days.front(), "2021-12-01");
    EXPECT_EQ(days.back(), "2027-12-31");
    EXPECT_NE(std::find(days.begin(), days.end(), "2024-02-29"), days.end());
    EXPECT_EQ(std::find(days.begin(), days.end(), "2023-02-29"), days.end());
    // A month that does not exist, text that is no date and a reversed range each give an empty
    // list, so callers must take empty as "no valid range".
    EXPECT_TRUE(DaysBetween("2021-13-01", "2022-01-01").empty());
    EXPECT_TRUE(DaysBetween("soon", "2022-01-01").empty());
    EXPECT_TRUE(DaysBetween("2022-01-02", "2022-01-01").empty());
}

namespace {

// The fields are filled by position, so their order in ManifestEntry matters. The file name holds
// the date, which lets a test see from which original day a carried-on entry took its picture.
ManifestEntry Day(const std::string& date, const std::string& icon) {
    return {date, "daily/" + date + ".png", kDailySet, icon, icon, "Animals", 20, 20, 5, "CC-BY-4.0", date};
}

// No day repeats the graphic of the day before, and the days run one after another.
void ExpectAnUnbrokenCalendar(const std::vector<ManifestEntry>& daily, const std::string& first, const std::string& last) {
    // The expected dates come from DaysBetween, and the size check comes first so that days[i]
    // stays in range. Neighbours are compared by Icon, not File, because two different files can
    // show the same graphic.
    std::vector<std::string> days = DaysBetween(first, last);
    ASSERT_EQ(daily.size(), days.size());
    for (std::size_t i = 0; i < daily.size(); ++i) {
        ASSERT_EQ(daily[i].Date, days[i]);
        EXPECT_EQ(daily[i].Name, days[i]);
        if (i > 0) { EXPECT_NE(daily[i].Icon, daily[i - 1].Icon) << days[i]; }
    }
}

} // namespace

TEST(ContentSet, TheDailyCalendarCarriesOnWithTheSameDateFourYearsEarlier) {
    Manifest m;
    // Five full years with a different graphic each day, so any repeat after the extension comes
    // from the carrying on, or from the one day changed below.
    for (const std::string& date : DaysBetween("2020-01-01", "2024-12-31")) m.Daily.push_back(Day(date, "g" + date));
    // 1 January 2021 shows the calendar's last day's graphic, so four years on it would repeat the day before.
    for (auto& e : m.Daily) {
        if (e.Date == "2021-01-01") e.Icon = "g2024-12-31";
    }
    ASSERT_TRUE(ExtendDailyCalendar(m, "2030-12-31").Ok());
    ExpectAnUnbrokenCalendar(m.Daily, "2020-01-01", "2030-12-31");
    auto on = [&](const std::string& date) {
        // The date must be in the calendar, as the iterator is dereferenced without a check.
        return *std::find_if(m.Daily.begin(), m.Daily.end(), [&](auto& e) { return e.Date == date; });
    };
    // By the plain rule this day would take 2021-01-01, which has the graphic of 2024-12-31, the
    // day before it. Another picture must step in, and the next day is back on the rule.
    EXPECT_NE(on("2025-01-01").File, "daily/2021-01-01.png");
    EXPECT_EQ(on("2025-01-02").File, "daily/2021-01-02.png");
    EXPECT_EQ(on("2028-02-29").File, "daily/2024-02-29.png") << "leap days line up";
    // Four years earlier is 2025-12-24, itself carried on from 2021-12-24, so the entry must name
    // the file of 2021.
    EXPECT_EQ(on("2029-12-24").File, "daily/2021-12-24.png") << "a carried-on day takes the original picture";

    // A short calendar comes round in turn; one graphic cannot avoid repeating itself.
    Manifest shortOne;
    // The days are out of order on purpose: the result must start at the 29th and run on sorted.
    // There is no date four years earlier to take from, so the three graphics rotate.
    shortOne.Daily = {Day("2022-12-30", "a"), Day("2022-12-31", "b"), Day("2022-12-29", "c")};
    ASSERT_TRUE(ExtendDailyCalendar(shortOne, "2023-01-20").Ok());
    ExpectAnUnbrokenCalendar(shortOne.Daily, "2022-12-29", "2023-01-20");
    Manifest oneGraphic;
    oneGraphic.Daily = {Day("2022-12-30", "a"), Day("2022-12-31", "a")};
    EXPECT_FALSE(ExtendDailyCalendar(oneGraphic, "2023-01-20").Ok());
    // 30 February is no date, so the extension must fail, as it must for a calendar with no day to
    // carry on from.
    EXPECT_FALSE(ExtendDailyCalendar(shortOne, "2023-02-30").Ok());
    Manifest none;
    EXPECT_FALSE(ExtendDailyCalendar(none, "2023-01-20").Ok());
}

// The committed set has a daily picture for every day to the end of 2030, each file present.
TEST(ContentSet, TheCommittedCalendarRunsToTheEndOf2030) {
    const fs::path pictures = fs::path(PIXELGEM_SOURCE_DIR) / "content/pictures";
    auto manifest = ReadManifest(pictures / "manifest.json");
    ASSERT_TRUE(manifest.Ok()) << manifest.Message();
    ASSERT_FALSE(manifest->Daily.empty());
    // The end passed here is the calendar's own last date, so this call checks for gaps and
    // repeats only; the next line checks how far it reaches. Dates written year first compare
    // correctly as text.
    ExpectAnUnbrokenCalendar(manifest->Daily, "2021-12-01", manifest->Daily.back().Date);
    EXPECT_GE(manifest->Daily.back().Date, "2030-12-31");
    std::set<std::string> files;
    for (const auto& e : manifest->Daily) files.insert(e.File);
    for (const auto& file : files) EXPECT_TRUE(fs::is_regular_file(pictures / file)) << file;
}

TEST(ContentSet, ManifestRoundTripsAndRefusesFilesOutsideItsFolders) {
    Manifest m;
    m.Tutorial = {"tutorial", "tutorial.png", kLibrarySet, "red-heart", "red-heart", "Smileys", 20, 18, 4, "MIT", ""};
    m.Library.push_back({"cat", "library/cat.png", kLibrarySet, "cat", "cat", "Animals", 32, 30, 9, "MIT", ""});
    m.Daily.push_back({"2022-03-05", "daily/2022-03-05.png", kDailySet, "1f431", "cat", "Animals", 48, 48, 12, "CC-BY-4.0", "2022-03-05"});
    std::string json = ManifestJson(m);
    // The cat has 32 x 30 = 960 cells, which is "easy". The opening quote in the search text keeps
    // the tutorial's 360 cells, "supereasy", from matching.
    EXPECT_NE(json.find("\"difficulty\":\"easy\""), std::string::npos);
    EXPECT_NE(json.find("Copyright (c) Microsoft Corporation"), std::string::npos);
    auto back = ParseManifest(json);
    ASSERT_TRUE(back.Ok()) << back.Message();
    EXPECT_EQ(back->Tutorial, m.Tutorial);
    EXPECT_EQ(back->Library, m.Library);
    EXPECT_EQ(back->Daily, m.Daily);

    // Only a bare name or one folder level is valid, as in the entries above. These try climbing
    // out, an absolute path, climbing out from an allowed folder, one level too many and no name
    // at all.
    for (const char* file : {"../secret.png", "/etc/passwd", "library/../../x.png", "a/b/c.png", ""}) {
        std::string hostile = R"({"library": [{"name": "x", "file": ")" + std::string(file) + R"(", "width": 4, "height": 4}]})";
        EXPECT_FALSE(ParseManifest(hostile).Ok()) << file;
    }
    EXPECT_FALSE(ParseManifest("<html>").Ok());
}

// Runs the real tool as a child process, so argument parsing, exit status and written files are
// tested together.
TEST(ContentSet, PictureFromSvgCommandWritesAcceptedPicturesOnly) {
    REQUIRE_RSVG();
    fs::path dir = TempFolder("command");
    ASSERT_TRUE(files::WriteAtomic(dir / "face.svg", std::string_view(kFace)).Ok());
    ASSERT_TRUE(files::WriteAtomic(dir / "dot.svg", std::string_view(
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><circle cx="5" cy="5" r="4" fill="#00f"/></svg>)")).Ok());
    auto run = [&](const std::string& args) {
        // The arguments go to the shell unquoted, so the paths must hold no spaces. Output is
        // discarded; the result is 0 only when the tool exits with status 0.
        std::string command = std::string(PIXELGEM_TOOL_PATH) + " picture-from-svg " + args + " >/dev/null 2>&1";
        return std::system(command.c_str());
    };
    EXPECT_EQ(run((dir / "face.svg").string() + " " + (dir / "face.png").string() + " --size 24 --colors 6"), 0);
    auto face = ReadPng(dir / "face.png");
    ASSERT_TRUE(face.Ok()) << face.Message();
    EXPECT_EQ(face->Width, 24);
    EXPECT_EQ(face->Height, 24);
    // A one-colour dot is rejected and leaves no file.
    EXPECT_NE(run((dir / "dot.svg").string() + " " + (dir / "dot.png").string() + " --size 24"), 0);
    EXPECT_FALSE(fs::exists(dir / "dot.png"));
    // A size that is not a number must end in an error, not fall back to a default.
    EXPECT_NE(run((dir / "face.svg").string() + " " + (dir / "x.png").string() + " --size big"), 0);
    fs::remove_all(dir);
}

// The committed tutorial picture (and its shipped copy) is the one drawn in code, so a change to
// the drawing cannot ship without its content being made again (pixelgem-tool content-tutorial,
// then content-build).
TEST(ContentSet, TheCommittedTutorialIsTheDrawnHeart) {
    const fs::path source = PIXELGEM_SOURCE_DIR;
    const Raster drawn = TutorialPicture();
    // Pixels are compared, not file bytes, so the two PNG files may be encoded differently.
    // EXPECT_TRUE around the comparison keeps a mismatch from printing both pixel lists.
    for (const fs::path& file : {source / "content/pictures/tutorial.png", source / "assets/Images/1643264137996.png"}) {
        auto png = ReadPng(file);
        ASSERT_TRUE(png.Ok()) << file << ": " << png.Message();
        EXPECT_EQ(png->Width, drawn.Width) << file;
        EXPECT_EQ(png->Height, drawn.Height) << file;
        EXPECT_TRUE(png->Pixels == drawn.Pixels) << file;
    }
    auto manifest = ReadManifest(source / "content/pictures/manifest.json");
    ASSERT_TRUE(manifest.Ok()) << manifest.Message();
    // The whole entry is compared, so a changed title, size or colour count in code also requires
    // a new manifest.
    EXPECT_EQ(manifest->Tutorial, TutorialEntry());
}
