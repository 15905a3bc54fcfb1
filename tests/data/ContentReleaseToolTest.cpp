// The release folder content-build writes, and the static server that publishes it.
#include "ContentFixture.h"

#include "data/library/LibraryPageImageList.h"
#include "data/library/LibraryPagesInfo.h"
#include "data/storage/DocumentBytes.h"

#include "support/ToolRun.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <set>
#include <thread>

using namespace pg;
using namespace pg::testing;

namespace {

// Reads in binary, so the string holds the file's exact bytes. A file that cannot be opened gives
// an empty string, the same as an empty file.
std::string Text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Turns a folder into one comparable string: a line per regular file with its path and a hash of
// its bytes. The paths are relative to the root, so two builds in different folders compare equal
// when their files do. std::hash values need only agree within one run of the program, so the
// result must not be stored and compared later.
std::string Tree(const fs::path& root) {
    std::vector<std::string> lines;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            lines.push_back(fs::relative(entry.path(), root).generic_string() + " " +
                            std::to_string(std::hash<std::string>{}(Text(entry.path()))));
    // Directory iteration has no fixed order; without the sort two equal trees could give
    // different strings.
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const auto& line : lines) out += line + "\n";
    return out;
}

// `pixelgem-tool serve` on a free port, stopped when the test ends.
struct RunningServe {
    // Stays 0 when the tool could not be started, which the destructor checks for.
    int pid = 0;
    int port = 0;
    explicit RunningServe(const fs::path& folder) {
        {
            // The inner block ends the probe before the tool starts, because the tool has to
            // listen on that same port itself.
            test::TestHttpServer probe; // a port that is free now
            port = probe.Port();
        }
        // The shell puts the server in the background and prints its process id with `echo $!`.
        // The server's own output goes to /dev/null so that the id is the only thing in the pipe.
        // The server is a child of that shell and not of the test, so waitpid cannot be used on
        // it; the destructor polls Alive instead.
        std::string command = std::string(PIXELGEM_TOOL_PATH) + " serve '" + folder.string() + "' --port " +
                              std::to_string(port) + " > /dev/null 2>&1 & echo $!";
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe || std::fscanf(pipe, "%d", &pid) != 1) ADD_FAILURE() << "serve did not start";
        if (pipe) ::pclose(pipe);
        httplib::Client client("127.0.0.1", port);
        // Any HTTP answer ends the wait, an error status included, since only a failed connection
        // or exchange makes the result false. The pauses add up to 3 s before the start is
        // reported as failed.
        for (int i = 0; i < 300; ++i) {
            if (client.Get("/")) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "serve does not answer";
    }
    // A pid of 0 must not reach kill, which would then signal the test program's own process
    // group.
    ~RunningServe() {
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        // Waits up to about 5 s for the process to go, so that a following test does not normally
        // meet a server that is still shutting down.
        for (int i = 0; i < 500 && Alive(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Running (a process that ended but is not yet collected by its parent counts as gone).
    static bool Alive(int pid) {
        // The line reads like `1234 (name) S 1 ...`. The name may itself hold spaces or
        // parentheses, so the search is for the last ')', and the state letter stands two
        // characters after it. 'Z' is a process that has ended but is not yet collected.
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        // No such file, or nothing to read in it, means the process is gone.
        if (!std::getline(stat, line)) return false;
        std::size_t close = line.rfind(')');
        return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
    }
};

} // namespace

TEST_F(ContentTest, TheReleaseHoldsGrowingKeysAndRebuildsTheSame) {
    LibraryPagesInfo index;
    ASSERT_TRUE(index.Parse(ReadFile(Release() / "library/pages.json")));
    ASSERT_EQ(index.Pages.size(), 3u);
    std::vector<std::string> keys;
    // Keys are gathered in the order the index iterates its pages, so the checks after the loop
    // also need page 1 to come before page 2.
    for (const auto& [id, page] : index.Pages) {
        LibraryPageImageList list;
        ASSERT_TRUE(list.Parse(ReadFile(Release() / ("library/page_" + id + ".json")))) << id;
        EXPECT_EQ(page.ItemsCount, std::int32_t(list.Items.size()));
        for (const auto& item : list.Items) {
            // Keys of equal length sort as text in the same order as their numbers, which the
            // is_sorted check below relies on.
            EXPECT_EQ(item->Key.size(), 13u);
            // A page's timestamp is never older than a picture on it; otherwise a changed picture
            // could sit on a page that looks unchanged.
            EXPECT_LE(item->Modified, page.Timestamp);
            EXPECT_TRUE(fs::exists(Release() / ("images/" + item->Key + ".png"))) << item->Key;
            if (!item->daily) keys.push_back(item->Key);
            else EXPECT_TRUE(item->dailyDate.starts_with("2026-12-")) << item->dailyDate;
        }
    }
    ASSERT_EQ(keys.size(), std::size_t(kLibraryPictures + 1));
    EXPECT_EQ(keys[0], "1643264137996") << "the tutorial leads page 1";
    // The tutorial is left out of the order check: its key 1643264137996 is larger than the first
    // library key, 1640995200000, although it comes first.
    EXPECT_TRUE(std::is_sorted(keys.begin() + 1, keys.end())) << "keys grow in publication order";

    // The same sources give the same files.
    fs::path again = buildRoot / "again";
    // Any option that affects an output file has to match the fixture's own build, or the two
    // trees would differ for that reason alone.
    std::string command = std::string(PIXELGEM_TOOL_PATH) + " content-build " + (buildRoot / "pictures").string() + " " +
                          again.string() + " --config " + (Source() / "assets/config/game_config.json").string() +
                          " --now 2025-12-01 --server http://127.0.0.1:9/ > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(Tree(again), Tree(Release()));
}

TEST_F(ContentTest, ServeAnswersTheReleaseAndRefusesPathsOutsideIt) {
    RunningServe serve(Release());
    int port = serve.port;
    httplib::Client client("127.0.0.1", port);
    int status = 0;
    std::string body;
    // The status stays 0 until an answer arrives, so a server that never answers fails the check
    // for 200 below instead of hanging the test.
    for (int i = 0; i < 300 && status == 0; ++i) {
        if (auto index = client.Get("/release/library/pages.json")) {
            status = index->status;
            body = index->body;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    EXPECT_EQ(status, 200);
    EXPECT_EQ(body, ReadFile(Release() / "library/pages.json"));
    auto table = client.Get("/release/lockit/");
    ASSERT_TRUE(table);
    EXPECT_NE(table->body.find("\"localization\""), std::string::npos) << "the folder address gives the table";
    auto png = client.Get("/release/images/1643264137996.png");
    ASSERT_TRUE(png);
    EXPECT_EQ(png->get_header_value("Content-Type"), "image/png");
    // The same climb out of the folder in three spellings: plain dots, encoded dots (%2e is '.')
    // and encoded slashes (%2f is '/'). Any status from 400 up is accepted, but there has to be an
    // answer.
    for (const char* escape : {"/release/../ContentFixture.h", "/release/%2e%2e/x", "/..%2f..%2fetc/passwd"}) {
        auto refused = client.Get(escape);
        ASSERT_TRUE(refused) << escape;
        EXPECT_GE(refused->status, 400) << escape;
    }
}

namespace {

// A release of the tutorial, two library pictures and the daily pictures of two days in different
// months, built from the committed pictures.
fs::path TwoMonthPictures(const fs::path& root) {
    // The folder is made once per build root; a later call finds the manifest and returns it as it
    // stands.
    fs::path pictures = root / "two_months";
    if (fs::exists(pictures / "manifest.json")) return pictures;
    fs::create_directories(pictures);
    auto manifest = content::ReadManifest(fs::path(PIXELGEM_SOURCE_DIR) / "content/pictures/manifest.json");
    EXPECT_TRUE(manifest.Ok());
    manifest->Library.resize(2);
    // These are neighbouring days on either side of a month's end, so two pictures are enough to
    // give two daily pages, 202611 and 202612.
    std::erase_if(manifest->Daily, [](const content::ManifestEntry& e) { return e.Date != "2026-11-30" && e.Date != "2026-12-01"; });
    EXPECT_EQ(manifest->Daily.size(), 2u);
    EXPECT_TRUE(files::WriteAtomic(pictures / "manifest.json", content::ManifestJson(*manifest)).Ok());
    for (const char* name : {"library", "daily", "tutorial.png"})
        fs::create_symlink(fs::path(PIXELGEM_SOURCE_DIR) / "content/pictures" / name, pictures / name);
    return pictures;
}

// Writes the release and the shipped assets side by side under `out`. The `extra` text goes into
// the shell command as it is, so a case does its own quoting: `--server 'not a url'` passes one
// value with spaces in it. Error output is merged into Out, where the tests look for the messages.
test::ToolRun ContentBuild(const fs::path& pictures, const fs::path& out, const std::string& extra) {
    return test::RunCommand(std::string(PIXELGEM_TOOL_PATH) + " content-build '" + pictures.string() + "' '" +
                            (out / "release").string() + "' --assets '" + (out / "assets").string() + "' --config '" +
                            PIXELGEM_SOURCE_DIR + "/assets/config/game_config.json' " + extra + " 2>&1");
}

// A daily picture's key: its day's midnight (UTC) + 1 ms.
std::string DailyKey(int year, unsigned month, unsigned day) {
    // sys_days counts days since 1970-01-01. For 2026-12-01 that is 20788, and 20788 * 86400000 +
    // 1 gives 1796083200001. The count is widened to 64 bits before the multiplication, since the
    // product does not fit in 32.
    std::chrono::sys_days date{std::chrono::year(year) / std::chrono::month(month) / std::chrono::day(day)};
    return std::to_string(std::int64_t(date.time_since_epoch().count()) * 86400000 + 1);
}

// Lists the names directly in the folder, without descending. The error_code forms keep a missing
// folder from throwing: it gives an empty set, and the caller's comparison then shows the
// difference.
std::set<std::string> FilesUnder(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) names.insert(it->path().filename().string());
    return names;
}

} // namespace

TEST_F(ContentTest, ContentBuildRefusesBadValuesBeforeWritingAnything) {
    fs::path pictures = TwoMonthPictures(buildRoot);
    fs::path out = buildRoot / "refused";
    fs::path notATable = buildRoot / "not-a-table.json";
    // JSON that breaks off in the middle: the file exists and can be read, so only parsing can
    // refuse it.
    ASSERT_TRUE(files::WriteAtomic(notATable, std::string_view("{\"localization\": ")).Ok());
    // A case that gives only `extra` expects exit status 1 and a line starting with "error: ". The
    // command line's own refusals also name the status 2 and the message.
    struct Case {
        std::string extra;
        int status = 1; // 2: an argument the command line itself refuses
        const char* error = "error: ";
    } cases[] = {
        {"--now 2025-13-01"}, {"--now 25-12-01"}, {"--now 2025-02-30"}, {"--now 2025-12-01T24:00"},
        {"--now 2025-12-01T10:00:5"}, {"--now 2025-12-01x"},
        // well-formed, but the daily pictures (to 2026-12-01) end less than 12 months later
        {"--now 2025-12-02"}, {"--now 2026-06-01T08:00"},
        {"--now 2025-12-01 --server 'not a url'"}, {"--now 2025-12-01 --server ftp://host/"},
        {"--now 2025-12-01 --server http:///x/"}, {"--now 2025-12-01 --server http://host/cdn"},
        {"--now 2025-12-01 --server 'http://host/a b/'"},
        {"--now 2025-12-01 --lockit '" + notATable.string() + "'"},
        {"--now 2025-12-01 --lockit '" + (buildRoot / "missing.json").string() + "'"},
        {"--now 2025-12-01 --library abc", 2, "error: bad value for --library: \"abc\""},
        {"--now 2025-12-01 --library 5x", 2, "error: bad value for --library: \"5x\""},
        {"--now 2025-12-01 --library 0", 2, "error: bad value for --library: \"0\""},
        {"--now 2025-12-01 --shipped-pages -1", 2, "error: bad value for --shipped-pages: \"-1\""},
        {"--now 2025-12-01 --shipped-pages ' 1'", 2, "error: bad value for --shipped-pages"},
        {"--now", 2, "error: --now needs a value"},
        {"--now 2025-12-01 --server", 2, "error: --server needs a value"},
        {"--month 2026-12", 2, "error: unknown option --month"},
    };
    // All cases share one output folder, so a servers.json written by one of them would make the
    // later ones fail as well.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        test::ToolRun run = ContentBuild(pictures, out, c.extra);
        EXPECT_EQ(run.Status, c.status) << run.Out;
        // Exactly one newline means the refusal is a single line, with no usage text or second
        // message after it.
        EXPECT_EQ(std::count(run.Out.begin(), run.Out.end(), '\n'), 1) << run.Out;
        EXPECT_TRUE(run.Out.starts_with(c.error)) << run.Out;
        EXPECT_FALSE(fs::exists(out / "release/servers.json"));
    }
    EXPECT_EQ(ContentBuild(pictures, out, "--now 2025-12-01T23:59 --server https://cdn.example/pixelgem/").Status, 0);

    // Without --config the game's own configuration is read from its assets folder, wherever the
    // tool is run from; when there is none, the line names the file that was looked for.
    auto withoutConfig = [&](const std::string& environment, const fs::path& release) {
        // Running from / makes sure that a path relative to the source folder cannot find the
        // configuration by chance. The `environment` text stands directly before the program, so
        // the variable is set for that one command only.
        return test::RunCommand("cd / && " + environment + " '" PIXELGEM_TOOL_PATH "' content-build '" + pictures.string() +
                                "' '" + release.string() + "' --now 2025-11-01 2>&1");
    };
    test::ToolRun elsewhere = withoutConfig("", buildRoot / "elsewhere");
    EXPECT_EQ(elsewhere.Status, 0) << elsewhere.Out;
    // The folder exists but is empty, so what is missing is the configuration file and not the
    // assets folder.
    fs::create_directories(buildRoot / "no-assets");
    test::ToolRun missing = withoutConfig("PIXELGEM_ASSETS='" + (buildRoot / "no-assets").string() + "'", buildRoot / "missing");
    EXPECT_EQ(missing.Status, 1) << missing.Out;
    EXPECT_EQ(std::count(missing.Out.begin(), missing.Out.end(), '\n'), 1) << missing.Out;
    EXPECT_NE(missing.Out.find((buildRoot / "no-assets/config/game_config.json").string()), std::string::npos) << missing.Out;
    EXPECT_FALSE(fs::exists(buildRoot / "missing"));
}

TEST_F(ContentTest, TheShippedCopiesHoldEveryDailyPageAndLeaveNothingOfAnEarlierBuild) {
    fs::path pictures = TwoMonthPictures(buildRoot);
    fs::path out = buildRoot / "rebuilt";
    // Both planted names belong to January 2020, which this build does not produce: 1577836800001
    // is the daily key of 2020-01-01. If they are still there after the build, the folders were
    // not cleared.
    ASSERT_TRUE(files::WriteAtomic(out / "assets/Pages/page_202001.json", std::string_view("an earlier build's")).Ok());
    ASSERT_TRUE(files::WriteAtomic(out / "assets/Images/1577836800001.png", std::string_view("an earlier build's")).Ok());
    // Both daily months lie about a year after this date, and their pages must be shipped all the
    // same.
    test::ToolRun run = ContentBuild(pictures, out, "--now 2025-11-30");
    ASSERT_EQ(run.Status, 0) << run.Out;
    // Comparing whole sets catches a leftover file as well as a missing one.
    EXPECT_EQ(FilesUnder(out / "assets/Pages"), (std::set<std::string>{"page_1.json", "page_202611.json", "page_202612.json"}));
    // The tutorial, two library pictures and both days' pictures.
    EXPECT_EQ(FilesUnder(out / "assets/Images"),
              (std::set<std::string>{"1643264137996.png", "1640995200000.png", "1641016800000.png",
                                     DailyKey(2026, 11, 30) + ".png", DailyKey(2026, 12, 1) + ".png"}));
    std::string bytes = ReadFile(out / "assets/pages.json");
    // The span only views the string's memory, so `bytes` has to stay alive while the document is
    // decoded.
    auto shipped = storage::DecodeDocument<LibraryPagesInfo>(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(shipped.Ok());
    // Page 1 and the two daily pages, the same three whose files were found above.
    EXPECT_EQ(shipped->Pages.size(), 3u);
}

TEST_F(ContentTest, ServeRefusesAPortAnotherServerListensOn) {
    RunningServe first(Release());
    // Should the second server manage to listen, it would run on; `timeout` ends it after 10 s so
    // that the test fails instead of hanging.
    test::ToolRun second = test::RunCommand("timeout 10 " + std::string(PIXELGEM_TOOL_PATH) + " serve '" +
                                            Release().string() + "' --port " + std::to_string(first.port) + " 2>&1");
    EXPECT_EQ(second.Status, 1) << second.Out; // 124: it served beside the first one
    EXPECT_NE(second.Out.find("address in use"), std::string::npos) << second.Out;
    // The tool must not announce that it is serving before it really has the port.
    EXPECT_EQ(second.Out.find("serving"), std::string::npos) << second.Out;
}

TEST_F(ContentTest, ServeGivesOnlyRegularFilesWhoseRealPathIsInsideTheFolder) {
    fs::path folder = buildRoot / "linked";
    fs::create_directories(folder / "library");
    ASSERT_TRUE(files::WriteAtomic(folder / "library/pages.json", std::string_view("{}")).Ok());
    ASSERT_TRUE(files::WriteAtomic(buildRoot / "secret.txt", std::string_view("secret")).Ok());
    // A link inside the folder to a file outside it. The next one leads out through a linked
    // folder, so that the last part of the requested path is an ordinary file.
    fs::create_symlink(buildRoot / "secret.txt", folder / "leak.json");
    fs::create_symlink("/", folder / "root");
    // A relative link is resolved from the folder that holds it, so this one ends at a file inside
    // and is served.
    fs::create_symlink("library/pages.json", folder / "inside.json");
    // Opening a pipe for reading normally blocks until someone writes to it, so a server that
    // opened it like a file could hang on the request.
    ASSERT_EQ(::mkfifo((folder / "pipe.json").c_str(), 0600), 0);
    RunningServe serve(folder);
    httplib::Client client("127.0.0.1", serve.port);
    // Turns a request that hangs into a failed check after 5 s.
    client.set_read_timeout(5);
    struct Case {
        const char* path;
        int status;
    } cases[] = {
        {"/release/library/pages.json", 200}, {"/release/inside.json", 200}, {"/release/leak.json", 404},
        {"/leak.json", 404}, {"/release/root/etc/passwd", 404}, {"/release/pipe.json", 404},
        {"/release/library/", 404},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto answer = client.Get(c.path);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, c.status);
        // The body is checked for every case, so a 404 that still carried the file's text would be
        // noticed. "root:" is how /etc/passwd usually begins.
        EXPECT_EQ(answer->body.find("secret"), std::string::npos);
        EXPECT_EQ(answer->body.find("root:"), std::string::npos);
    }
}

TEST_F(ContentTest, ServeAnswersAtOnceWhileManyConnectionsIdle) {
    RunningServe serve(Release());
    // Connections that send nothing, and kept-alive ones that sent one request and then nothing.
    std::vector<int> idle;
    auto connecting = std::chrono::steady_clock::now();
    // These sockets connect and send nothing. connect returns once the system has completed the
    // handshake, whether or not the server has accepted the connection yet.
    for (int i = 0; i < 40; ++i) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(std::uint16_t(serve.port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        idle.push_back(fd);
    }
    // A connection the server's listen queue has no room for waits a second for its retry.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - connecting).count(), 0.9);
    // The clients are held until the test ends, because destroying one would close the connection
    // it keeps alive.
    std::vector<std::unique_ptr<httplib::Client>> kept;
    for (int i = 0; i < 10; ++i) {
        kept.push_back(std::make_unique<httplib::Client>("127.0.0.1", serve.port));
        kept.back()->set_keep_alive(true);
        ASSERT_TRUE(kept.back()->Get("/release/servers.json"));
    }
    // A new client each time forces a new connection, which has to be accepted and served beside
    // the 50 open ones.
    for (int i = 0; i < 5; ++i) {
        httplib::Client client("127.0.0.1", serve.port);
        // Longer than the 1 s limit below, so that a slow answer is measured and reported as slow
        // instead of as missing.
        client.set_read_timeout(10);
        auto start = std::chrono::steady_clock::now();
        auto answer = client.Get("/release/library/pages.json");
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        EXPECT_LT(seconds, 1.0) << "request " << i << " waited behind idle connections";
    }
    for (int fd : idle) ::close(fd);
}

// A picture the game cannot play, or one whose size is not what the manifest says (its difficulty
// comes from that size), is refused before anything is published.
TEST_F(ContentTest, ContentBuildRefusesPicturesTooLargeOrNotOfTheirListedSize) {
    // In the first case the manifest agrees with the PNG, so only the rule on playable pictures
    // can refuse it. In the second the two sizes differ, and the message has to name the listed
    // one.
    struct Case {
        int Width, Height;       // the PNG
        int Listed, ListedHeight; // the manifest
        const char* Error;
    } cases[] = {{300, 300, 300, 300, "is not a playable picture"}, {40, 40, 34, 34, "but the manifest lists it as 34 x 34"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Error);
        fs::path pictures = buildRoot / "oversize";
        // Both cases use the same folder, and create_symlink fails when the name is already there.
        // remove_all deletes the links themselves and does not follow them into the committed
        // pictures.
        fs::remove_all(pictures);
        fs::create_directories(pictures);
        auto manifest = content::ReadManifest(fs::path(PIXELGEM_SOURCE_DIR) / "content/pictures/manifest.json");
        ASSERT_TRUE(manifest.Ok());
        manifest->Library.resize(2);
        std::erase_if(manifest->Daily, [](const content::ManifestEntry& e) { return e.Date != "2026-12-01"; });
        // Only the second library entry is changed; the first one and the daily picture keep their
        // listed files.
        manifest->Library[1].File = "big.png";
        manifest->Library[1].Width = c.Listed;
        manifest->Library[1].Height = c.ListedHeight;
        ASSERT_TRUE(files::WriteAtomic(pictures / "manifest.json", content::ManifestJson(*manifest)).Ok());
        ASSERT_TRUE(files::WriteAtomic(pictures / "big.png", *image::EncodePng(Image(c.Width, c.Height, {9, 9, 9, 255}))).Ok());
        for (const char* name : {"library", "daily", "tutorial.png"})
            fs::create_symlink(fs::path(PIXELGEM_SOURCE_DIR) / "content/pictures" / name, pictures / name);
        fs::path out = buildRoot / "oversize_out";
        // The last daily picture is dated 2026-12-01, more than twelve months after this date, so
        // the date rule passes and the refusal has to come from the picture.
        test::ToolRun run = ContentBuild(pictures, out, "--now 2025-11-30");
        EXPECT_EQ(run.Status, 1) << run.Out;
        EXPECT_NE(run.Out.find(c.Error), std::string::npos) << run.Out;
        EXPECT_FALSE(fs::exists(out / "release/servers.json"));
    }
}

// Clients that send a request a byte at a time hold nothing but their own connection: with 200
// of them trickling (and 200 more idle) a new request is answered within 100 ms, and a request
// that has not all arrived 5 s after it began is let go.
TEST_F(ContentTest, ServeAnswersAtOnceWhileTwoHundredClientsTrickleTheirRequests) {
    RunningServe serve(Release());
    // Uses EXPECT because the ASSERT macros return without a value, which a function returning the
    // socket cannot do.
    auto connect = [&] {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(std::uint16_t(serve.port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        return fd;
    };
    std::vector<int> slow, idle;
    for (int i = 0; i < 200; ++i) {
        slow.push_back(connect());
        idle.push_back(connect());
        // A request line and one header without the blank line that ends the headers, so the
        // server has to go on waiting. The size is reduced by one to leave out the string's
        // terminating zero.
        const char partial[] = "GET /release/library/pages.json HTTP/1.1\r\nHost: x\r\n";
        ::send(slow.back(), partial, sizeof partial - 1, MSG_NOSIGNAL);
    }
    std::atomic<bool> done{false};
    // Adds one byte to each connection about every 100 ms, so none of them ever falls silent and a
    // time-out on silence alone would not end them. MSG_NOSIGNAL makes a send on a closed
    // connection fail instead of raising SIGPIPE. The thread reads `slow` without a lock, so the
    // vector must not change, nor its sockets be closed, before the join.
    std::thread trickle([&] {
        while (!done) {
            for (int fd : slow) ::send(fd, "X", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    // Gives the thread a few rounds first, so the timed requests meet connections that are already
    // trickling.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int i = 0; i < 5; ++i) {
        httplib::Client client("127.0.0.1", serve.port);
        client.set_read_timeout(10);
        auto start = std::chrono::steady_clock::now();
        auto answer = client.Get("/release/library/pages.json");
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // An ASSERT would return here and destroy a thread that is still joinable, which ends the
        // whole program through std::terminate.
        if (!answer) { // the trickling thread is still to be joined
            ADD_FAILURE() << "request " << i << " got no answer";
            continue;
        }
        EXPECT_EQ(answer->status, 200);
        EXPECT_LT(seconds, 0.1) << "request " << i << " waited behind slow clients";
    }
    // Well past the request time-out the trickling connections have been closed by the server.
    std::this_thread::sleep_for(std::chrono::milliseconds(5500));
    done = true;
    trickle.join();
    int closed = 0;
    for (int fd : slow) {
        char byte;
        // recv returns 0 only when the server has closed its side and nothing is left to read. A
        // connection still open with no data gives -1 because of MSG_DONTWAIT, so it is not
        // counted and the test does not block on it.
        if (::recv(fd, &byte, 1, MSG_DONTWAIT) == 0) ++closed;
    }
    EXPECT_EQ(closed, 200);
    // The sockets are closed only after the join; earlier, the thread could send to a descriptor
    // number already reused for something else.
    for (int fd : slow) ::close(fd);
    for (int fd : idle) ::close(fd);
}
