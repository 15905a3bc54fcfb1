// The player's data in the private folder, damaged or hostile, started through the real program:
// for each state the game comes to the menu, says what it did in one log line, and leaves every
// other picture's progress as it was.
#include "GameSteps.h"
#include "ScriptedProgram.h"

#include "model/ImageProgressData.h"
#include "platform/Files.h"
#include "support/ToolRun.h"

#include <cstdlib>
#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using pg::json::Value;
using pgtest::ScriptedProgram;

const std::string kTutorial = "1643264137996"; // 25 × 25
const std::string kTwoZones = "1641859200000"; // 14 × 20
// Folder writes records for the two pictures above but none for this one, so unless a setup puts a
// file here, what is later found under this key was written by the program under test.
const std::string kPlain = "1643090400000";    // 16 × 20

// A started record of `filled` cells (the first ones, column by column).
pg::files::Bytes Record(const std::string& key, int width, int height, int filled) {
    pg::ImageProgressData data(key);
    data.Progress.emplace(width, height);
    // Dividing by the height gives the column and the remainder gives the row. With 603 cells on
    // the 25 × 25 picture, columns 0 to 23 are full (600 cells) and rows 0 to 2 of column 24 are
    // set, which leaves 22 open.
    for (int i = 0; i < filled; ++i) data.Progress->Set(i / height, i % height, true);
    data.Started = true;
    // A fixed value and not the current time, so that equal arguments give equal bytes. The checks
    // that compare a file with a fresh Record call depend on it.
    data.DateChange = 638700000000000000;
    return data.ToBytes();
}

// Returns void because ASSERT_TRUE needs it. A failed assertion leaves only this helper; the
// calling test goes on.
void Put(const fs::path& file, const pg::files::Bytes& bytes) {
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(pg::files::WriteAtomic(file, bytes).Ok()) << file;
}

// A file that cannot be read gives empty bytes, so comparing the result with a non-empty record
// also proves that the file exists.
pg::files::Bytes Read(const fs::path& file) { return pg::files::ReadAll(file).ValueOr({}); }

// The record at `file` as the game reads it (none when it is not one).
std::optional<pg::ImageProgressData> Decode(const fs::path& file) {
    auto record = pg::ImageProgressData::FromBytes(Read(file));
    if (!record) return std::nullopt;
    return std::move(record).Value();
}
// Gives -1 when the file holds no record or the record has no grid, which keeps that apart from a
// grid with 0 filled cells.
std::int64_t FilledIn(const fs::path& file) {
    auto record = Decode(file);
    return record && record->Progress ? record->Progress->FilledCount() : -1;
}

// Lines of the program's log that contain the text.
int LogLines(const fs::path& dir, const std::string& text) {
    std::ifstream in(dir / "program.log");
    int count = 0;
    // The comparison adds 0 or 1, so a line counts once even if it contains the text several
    // times.
    for (std::string line; std::getline(in, line);) count += line.find(text) != std::string::npos;
    return count;
}

// A private folder one start old: the consent was given, the menu came up once.
const fs::path& Template() {
    // The static local makes the program run once per test process, at the first call; later calls
    // return the same folder. Callers must copy from it and leave it unchanged, since every later
    // copy starts from it.
    static const fs::path dir = [] {
        fs::path made = pgtest::E2eFolder("data_template");
        ScriptedProgram program(made);
        EXPECT_TRUE(program.AcceptConsent());
        EXPECT_EQ(program.Quit(), 0);
        // Without this the first run's lines would be copied into each folder, and LogLines would
        // count them along with those of the run under test.
        fs::remove(made / "program.log");
        for (const auto& entry : fs::directory_iterator(made))
            if (entry.path().filename().string().starts_with("state_")) fs::remove(entry.path());
        return made;
    }();
    return dir;
}

// A copy of the template with two pictures in progress.
fs::path Folder(const std::string& name) {
    // The process id keeps test processes that run at the same time apart. What an earlier process
    // with the same id left is removed before the copy.
    fs::path dir = fs::temp_directory_path() / ("pixelgem_e2e_data_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::copy(Template(), dir, fs::copy_options::recursive);
    // These two records come after the copy, so they are not in the template. The first has 603 of
    // 625 cells filled, the second 5 of 280.
    Put(dir / "Progress" / (kTutorial + ".sfs"), Record(kTutorial, 25, 25, 603));
    Put(dir / "Progress" / (kTwoZones + ".sfs"), Record(kTwoZones, 14, 20, 5));
    return dir;
}

// Comes to the menu, accepting the consent window when the state shows it again.
bool ToMenu(ScriptedProgram& program) {
    // The result of this first wait is not needed: it only ends as soon as one of three states
    // shows, and the wait at the end decides. GameReady counts too, because a program started with
    // --open goes to its picture and not to the menu.
    program.WaitUntil([](const Value& s) {
        return ScriptedProgram::MenuShown(s) || pgtest::GameReady(s) || ScriptedProgram::Widget(s, "acceptButton");
    });
    if (program.TapWidget("acceptButton")) program.Ok("wait 1");
    return program.WaitUntil([](const Value& s) { return ScriptedProgram::MenuShown(s) || pgtest::GameReady(s); });
}

// Places at least `count` diamonds in the open picture (a drag places on every fitting cell it
// crosses), leaves it and returns how many it placed.
std::size_t PaintAndLeave(ScriptedProgram& program, std::size_t count) {
    // The count is taken relative to what was filled on opening, since a record may already hold
    // cells: with 5 filled and a count of 2, dragging goes on until 7 are filled. One drag can
    // place several, so the returned number may be larger than the count, and callers compare with
    // it and not with what they asked for.
    pgtest::OpenZone(program);
    Value game = program.State()["game"];
    const std::size_t before = pgtest::Filled(game).size();
    // Each state is a snapshot, so it is fetched again after every drag; otherwise the next drag
    // would aim at a cell that is already filled. The limit of 20 ends the loop when drags place
    // nothing.
    for (int i = 0; i < 20 && pgtest::Filled(game).size() < before + count; ++i) {
        auto cells = pgtest::Selectable(game);
        if (cells.empty()) break;
        pgtest::DragPenTo(program, game, cells[0].rect);
        game = program.State()["game"];
    }
    program.Ok("wait 0.5"); // the last stamp lands
    game = program.State()["game"];
    const std::size_t placed = pgtest::Filled(game).size() - before;
    EXPECT_GE(placed, count);
    program.Ok("key Escape");
    // The picture has to be closed before the caller goes on, or the next step would still meet
    // the open game.
    program.WaitUntil([](const Value& s) { return s["game"].is_null(); });
    return placed;
}

std::string Tool(const std::string& args) {
    // Error output is joined to the normal output, so a failed command's message is in the
    // returned text. The exit status is dropped here; tests that need it call RunCommand
    // themselves.
    return pg::test::RunCommand(std::string(PIXELGEM_TOOL_PATH) + " " + args + " 2>&1").Out;
}

void MakeFifo(const fs::path& file) {
    fs::create_directories(file.parent_path());
    // mkfifo fails when the name exists, so whatever is there goes first, a folder with its
    // contents included. This also makes it harmless to pass the same name twice.
    fs::remove_all(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0) << file;
}

// Runs the statement directly on the preferences database, outside the game's own store. It is
// called from a setup, before the program starts.
void SetPrefKinds(const fs::path& dir, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "preferences.sqlite").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// One row of the table below. The rows fill the members by position, so a new member in the middle
// shifts the values in every row.
struct Case {
    std::string name;
    std::function<void(const fs::path&)> setup;
    std::string log;                 // what the one log line says; empty: nothing to say
    std::string open;                // a picture opened with --open
    std::size_t paint = 0;           // diamonds placed in it before leaving
    // When this is empty, no fault library is loaded and the error number below is not used.
    std::vector<std::string> faults; // paths (under the folder) whose opening fails
    int error = 0;                   // with this error number (EACCES when 0)
    // After the program ended, with the number of diamonds placed.
    std::function<void(const fs::path&, std::int64_t)> check;
};

} // namespace

// Each case gets its own folder, which is damaged by its setup, played by one run of the program
// and then checked from outside through the files and the log. The two records from Folder must
// come out byte for byte as they went in, whatever happened to the third picture.
TEST(PlayerData, DamagedAndHostileFoldersStartSayWhatHappenedAndKeepEveryOtherPicture) {
    const fs::path progress = "Progress";
    const auto plainRecord = Record(kPlain, 16, 20, 5);
    const auto noise = pg::files::Bytes{7, 'n', 'o', 'i', 's', 'e'};
    const Case cases[] = {
        {"misnamed",
         [](const fs::path& d) { fs::copy_file(d / "Progress" / (kTutorial + ".sfs"), d / "Progress" / (kPlain + ".sfs")); },
         "holds the record of another picture", kPlain, 2, {}, 0,
         [](const fs::path& d, std::int64_t placed) {
             // The foreign record has to be kept whole under the damaged copies, while the picture
             // gets a new record with its own key and width (16, not 25) and only the diamonds
             // placed in this run.
             EXPECT_EQ(Read(d / "Progress/Damaged" / (kPlain + ".sfs")), Record(kTutorial, 25, 25, 603));
             auto own = Decode(d / "Progress" / (kPlain + ".sfs"));
             ASSERT_TRUE(own);
             EXPECT_EQ(own->Key, kPlain);
             EXPECT_EQ(own->Progress->Width(), 16);
             EXPECT_EQ(own->Progress->FilledCount(), placed);
         }},
        {"flag byte 2",
         [](const fs::path& d) {
             auto bytes = Record(kPlain, 16, 20, 5);
             // The offsets follow the layout that ToBytes writes and must change with it. Two
             // bytes and the 13 characters of the key put this flag at 15; one flag byte, 8 more
             // bytes, 16 × 20 = 320 cells and the preview flag put Started at 345.
             bytes[1 + 1 + 13] = 2;                   // "has a grid"
             bytes[1 + 1 + 13 + 1 + 8 + 320 + 1] = 2; // Started, after the grid and "has a preview"
             Put(d / "Progress" / (kPlain + ".sfs"), bytes);
         },
         "", kPlain, 0, {}, 0,
         [](const fs::path& d, std::int64_t) { EXPECT_EQ(FilledIn(d / "Progress" / (kPlain + ".sfs")), 5); }},
        {"damaged twice",
         [&](const fs::path& d) {
             // The name for the damaged copy is already taken, so the second copy has to go to a
             // numbered name.
             Put(d / "Progress/Damaged" / (kPlain + ".sfs"), noise);
             Put(d / "Progress" / (kPlain + ".sfs"), std::vector<std::uint8_t>(200, 0));
         },
         "is damaged", kPlain, 1, {}, 0,
         [&](const fs::path& d, std::int64_t placed) {
             EXPECT_EQ(Read(d / "Progress/Damaged" / (kPlain + ".sfs")), noise) << "the first copy stays";
             EXPECT_EQ(Read(d / "Progress/Damaged" / (kPlain + ".2.sfs")), std::vector<std::uint8_t>(200, 0));
             EXPECT_EQ(FilledIn(d / "Progress" / (kPlain + ".sfs")), placed);
         }},
        {"no permission",
         [&](const fs::path& d) { Put(d / "Progress" / (kPlain + ".sfs"), plainRecord); },
         "cannot be read", kPlain, 2, {"Progress/" + kPlain + ".sfs"}, EACCES,
         [&](const fs::path& d, std::int64_t) { EXPECT_EQ(Read(d / "Progress/Damaged" / (kPlain + ".sfs")), plainRecord); }},
        {"input/output error",
         [&](const fs::path& d) { Put(d / "Progress" / (kPlain + ".sfs"), plainRecord); },
         "Input/output error", kPlain, 2, {"Progress/" + kPlain + ".sfs"}, EIO,
         [&](const fs::path& d, std::int64_t) { EXPECT_EQ(Read(d / "Progress/Damaged" / (kPlain + ".sfs")), plainRecord); }},
        {"unreadable and nowhere to put it",
         [&](const fs::path& d) {
             Put(d / "Progress" / (kPlain + ".sfs"), plainRecord);
             // With both the read and the move failing, the unread record must stay in place. The
             // two diamonds painted in this run are not expected in the file.
             Put(d / "Progress/Damaged", noise); // a file where the folder for damaged copies goes
         },
         "cannot be moved aside", kPlain, 2, {"Progress/" + kPlain + ".sfs"}, EIO,
         [&](const fs::path& d, std::int64_t) {
             EXPECT_EQ(Read(d / "Progress" / (kPlain + ".sfs")), plainRecord) << "never written over";
         }},
        {"unlistable progress folder",
         [&](const fs::path& d) { Put(d / "Progress" / (kPlain + ".sfs"), plainRecord); },
         "cannot list", kPlain, 2, {"Progress"}, EACCES,
         [&](const fs::path& d, std::int64_t placed) { EXPECT_EQ(FilledIn(d / "Progress" / (kPlain + ".sfs")), 5 + placed); }},
        {"folder at a record's name",
         [](const fs::path& d) { fs::create_directories(d / "Progress" / (kPlain + ".sfs") / "inside"); },
         "is a folder", kPlain, 2, {}, 0,
         [](const fs::path& d, std::int64_t placed) {
             // The inner folder shows that the whole tree was moved and not replaced by an empty
             // folder.
             EXPECT_TRUE(fs::is_directory(d / "Progress/Damaged" / (kPlain + ".sfs") / "inside"));
             EXPECT_EQ(FilledIn(d / "Progress" / (kPlain + ".sfs")), placed);
         }},
        {"link to a device at a record's name",
         [](const fs::path& d) { fs::create_symlink("/dev/zero", d / "Progress" / (kPlain + ".sfs")); },
         "is a device", "", 0, {}, 0, {}},
        {"named pipe at a record's name", [](const fs::path& d) { MakeFifo(d / "Progress" / (kPlain + ".sfs")); },
         "is a named pipe", "", 0, {}, 0, {}},
        {"temporary files of interrupted writes",
         [](const fs::path& d) {
             for (int i = 0; i < 40; ++i) {
                 char suffix[32];
                 // Gives ".tmp" and 16 hexadecimal digits, different for each i. 40 rounds with
                 // three files each make the 120 that the log line must report.
                 std::snprintf(suffix, sizeof suffix, ".tmp%016x", 0xa5a5 + i);
                 for (const char* file : {"Progress/1.sfs", "Downloads/Images/2.png", "remote_config.json"})
                     Put(d / (std::string(file) + suffix), {1});
             }
             // Ends in ".tmp" without the digits, so it is not a temporary name of the game: it
             // must survive and must not be counted.
             Put(d / "Progress/keep.tmp", {1});
         },
         "removed 120 temporary files", "", 0, {}, 0,
         [](const fs::path& d, std::int64_t) {
             std::size_t left = 0;
             for (const auto& e : fs::recursive_directory_iterator(d)) left += pg::files::IsTempFileName(e.path().filename().string());
             EXPECT_EQ(left, 0u);
             EXPECT_TRUE(fs::exists(d / "Progress/keep.tmp"));
         }},
        {"cut own-picture list",
         [](const fs::path& d) {
             for (int i = 0; i < 3; ++i)
                 Tool("create " + std::string(PIXELGEM_SOURCE_DIR) + "/tests/create/photos/chelsea.png --value 0 --data-dir " + d.string());
             // The images stay whole and only the list is cut short, so the three entries can be
             // found again from the image files.
             fs::resize_file(d / "Libraries/user_created_library.bin", 100);
         },
         "the list was rebuilt from 3 own-picture images", "", 0, {}, 0,
         [](const fs::path& d, std::int64_t) {
             // One more picture, and the list holds all four.
             const std::string photo = std::string(PIXELGEM_SOURCE_DIR) + "/tests/create/photos/chelsea.png";
             Tool("create " + photo + " --value 0 --data-dir " + d.string());
             const std::string listed = Tool("decode " + (d / "Libraries/user_created_library.bin").string());
             std::size_t keys = 0;
             // Each image's key is looked for in quotes, as the decoded list prints it. Four hits
             // mean that the rebuilt entries and the new one are together in the list.
             for (const auto& e : fs::directory_iterator(d / "Downloads/Images"))
                 keys += listed.find("\"" + e.path().stem().string() + "\"") != std::string::npos;
             EXPECT_EQ(keys, 4u) << listed;
         }},
        {"empty preferences",
         [](const fs::path& d) {
             // SQLite may keep committed rows in the write-ahead log. Emptying only the main file
             // could leave them to be recovered, so the side files go first.
             for (const char* side : {"-wal", "-shm"}) fs::remove(d / (std::string("preferences.sqlite") + side));
             fs::resize_file(d / "preferences.sqlite", 0);
         },
         "is empty; settings start from their defaults", "", 0, {}, 0, {}},
        {"preference rows of another kind",
         [](const fs::path& d) { SetPrefKinds(d, "UPDATE prefs SET kind = x'01'"); },
         "stored rows have no kind of value this game writes", "", 0, {}, 0, {}},
        {"old store in a link loop",
         [](const fs::path& d) {
             fs::create_directories(d / "Saves");
             // The target is relative to the link's own folder, so the link points at itself and
             // opening it fails with too many levels of links.
             fs::create_symlink("progress1.bin", d / "Saves/progress1.bin");
         },
         "the old store cannot be read (", "", 0, {}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's index in the array names its folder. This needs c to be a reference into the
        // array; a copy would give a meaningless distance.
        const fs::path dir = Folder(std::to_string(&c - cases));
        // Taken before the setup, so the comparison at the end covers the setup as well as the
        // run.
        const pg::files::Bytes tutorial = Read(dir / progress / (kTutorial + ".sfs"));
        const pg::files::Bytes twoZones = Read(dir / progress / (kTwoZones + ".sfs"));
        c.setup(dir);
        std::vector<std::pair<std::string, std::string>> env;
        if (!c.faults.empty()) {
            std::string paths;
            // Full paths joined by colons, with none before the first: two faults would give
            // "/dir/a:/dir/b".
            for (const std::string& f : c.faults) paths += (paths.empty() ? "" : ":") + (dir / f).string();
            // In a sanitizer build the shim comes before the sanitizer's runtime, which is fine here.
            const char* asan = std::getenv("ASAN_OPTIONS");
            // Passed to the started program only, so the test process itself still opens the same
            // paths normally. Sanitizer options that are already set are kept: "a=1" becomes
            // "a=1:verify_asan_link_order=0", and an empty value gets no leading colon.
            env = {{"LD_PRELOAD", PIXELGEM_IO_FAULT_PATH},
                   {"PIXELGEM_FAULT_PATHS", paths},
                   {"PIXELGEM_FAULT_ERRNO", std::to_string(c.error ? c.error : EACCES)},
                   {"ASAN_OPTIONS", std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "verify_asan_link_order=0"}};
        }
        std::vector<std::string> args;
        if (!c.open.empty()) args = {"--open", c.open};
        std::int64_t placed = 0;
        {
            // The program lives in this block only, so it has ended before its files and log are
            // read.
            ScriptedProgram program(dir, args, env);
            // A failure here leaves the whole test, so the cases after it do not run.
            ASSERT_TRUE(ToMenu(program)) << "the game did not start";
            if (!c.open.empty()) {
                ASSERT_TRUE(program.WaitUntil(pgtest::GameReady)) << "the picture did not open";
                if (c.paint > 0) placed = std::int64_t(PaintAndLeave(program, c.paint));
            }
            EXPECT_EQ(program.Quit(), 0);
        }
        if (c.check) c.check(dir, placed);
        if (!c.log.empty()) {
            // Exactly one: silence fails, and so does a message that is repeated.
            EXPECT_EQ(LogLines(dir, c.log), 1) << "said in one log line: " << c.log;
        }
        EXPECT_EQ(Read(dir / progress / (kTutorial + ".sfs")), tutorial);
        EXPECT_EQ(Read(dir / progress / (kTwoZones + ".sfs")), twoZones);
        // HasFailure speaks for the whole test so far. After the first failure that folder and the
        // folders of all later cases stay on disk for inspection.
        if (!::testing::Test::HasFailure()) fs::remove_all(dir);
    }
}

TEST(PlayerData, ASecondCopyOnTheSameFolderSaysSoAndEndsWhileTheFirstKeepsItsPainting) {
    const fs::path dir = Folder("two_copies");
    {
        ScriptedProgram first(dir, {"--open", kPlain});
        ASSERT_TRUE(first.WaitUntil(pgtest::GameReady));
        ScriptedProgram second(dir);
        // Exit status 1 is how the second copy reports the refusal. The first is still running
        // here and is painted in only afterwards, which shows that the second did not disturb it.
        EXPECT_EQ(second.Quit(), 1);
        EXPECT_EQ(LogLines(dir, "the game is already running with the folder " + dir.string()), 1);
        const std::size_t placed = PaintAndLeave(first, 3);
        EXPECT_EQ(first.Quit(), 0);
        EXPECT_EQ(FilledIn(dir / "Progress" / (kPlain + ".sfs")), std::int64_t(placed));
    }
    // The tools that write the folder wait their turn as well.
    {
        ScriptedProgram game(dir);
        ASSERT_TRUE(ToMenu(game));
        auto migrate = pg::test::RunCommand(std::string(PIXELGEM_TOOL_PATH) + " migrate --data-dir " + dir.string() + " 2>&1");
        EXPECT_EQ(migrate.Status, 1);
        EXPECT_NE(migrate.Out.find("the game is running with the folder"), std::string::npos) << migrate.Out;
        EXPECT_EQ(game.Quit(), 0);
    }
    // The same command succeeds once the game has quit, so the refusal above came from the running
    // game and not from the folder's contents.
    EXPECT_EQ(pg::test::RunCommand(std::string(PIXELGEM_TOOL_PATH) + " migrate --data-dir " + dir.string()).Status, 0);
    fs::remove_all(dir);
}

TEST(PlayerData, GoingToTheBackgroundWritesEveryPlacedDiamond) {
    const fs::path dir = Folder("background");
    std::size_t placed = 0;
    {
        ScriptedProgram program(dir, {"--open", kPlain});
        ASSERT_TRUE(program.WaitUntil(pgtest::GameReady));
        pgtest::OpenZone(program);
        // Two drags: the first diamond is a save point of its own, the rest are not.
        for (int drag = 0; drag < 2; ++drag) {
            Value game = program.State()["game"];
            pgtest::DragPenTo(program, game, pgtest::Selectable(game)[0].rect);
        }
        // The last stamps land (a drag's path may still be stamping): until a half second passes
        // without a new diamond.
        for (int tries = 0; tries < 20; ++tries) {
            // Counts of 3, 5 and 5 set placed to 3, then to 5, and end the loop at the third look.
            // If nothing was placed, the first look already equals 0 and the check below fails.
            program.Ok("wait 0.5");
            const std::size_t now = pgtest::Filled(program.State()["game"]).size();
            if (now == placed) break;
            placed = now;
        }
        // One diamond would be saved at its own save point anyway; a second is needed to show that
        // going to the background writes the rest.
        ASSERT_GE(placed, 2u);
        program.Ok("background 5");
        // The program must not be killed while writes are pending. Quit is left out on purpose,
        // since a normal end could save the diamonds by itself and hide a missing background save.
        program.WaitUntil([](const Value& s) { return s["saves"]["pending"] == 0; });
        // Ended here by the system, without another word (the program is killed).
    }
    EXPECT_EQ(FilledIn(dir / "Progress" / (kPlain + ".sfs")), std::int64_t(placed));
    fs::remove_all(dir);
}

TEST(PlayerData, NamedPipesAtEveryNameTheGameOpensDoNotHoldUpStartUp) {
    const fs::path dir = Folder("pipes");
    std::vector<fs::path> names = {"pixelgem.lock", "preferences.sqlite-wal", "Saves/progress1.bin",
                                   "Libraries/user_created_library.bin", "Progress/" + kPlain + ".sfs",
                                   "Downloads/library.json", "Downloads/pages.json", "Downloads/servers.json",
                                   "Downloads/lockit.json", "Downloads/Pages/page_1.json",
                                   "Downloads/Images/" + kPlain + ".png"};
    // And every file an earlier run left (preferences, analytics, notifications, remote values).
    for (const auto& entry : fs::recursive_directory_iterator(Template()))
        if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), Template()));
    // Opening a named pipe for reading normally blocks until someone opens it for writing, and
    // nobody does here. A plain open at any of these names would therefore hang the start and show
    // as a failed ToMenu.
    for (const fs::path& name : names) MakeFifo(dir / name);
    const pg::files::Bytes twoZones = Read(dir / "Progress" / (kTwoZones + ".sfs"));
    {
        // Without its preferences and remote values the game starts as on a first day.
        ScriptedProgram program(dir);
        ASSERT_TRUE(ToMenu(program)) << "start-up waited on a pipe";
        EXPECT_EQ(program.Quit(), 0);
    }
    EXPECT_EQ(Read(dir / "Progress" / (kTwoZones + ".sfs")), twoZones);
    if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}
