// Runs the built pixelgem-tool on shipped pictures and written records.
#include "model/ImageProgressData.h"
#include "model/PageArea.h"
#include "platform/Files.h"
#include "platform/image/ImageCodec.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace pg;

namespace {

// A status of -1 means there is no exit code to report, because the command could not be started
// or did not exit normally. The tests expect 0, 1 or 2, so such a run can never pass for an
// expected result.
struct ToolRun {
    int status = -1;
    std::string out, err;
};

// The process id keeps two test programs running at once apart. Within one process each call
// returns the same folder and creates it if needed, so it can be called in the middle of an
// expression, and again after TearDown has removed the folder.
fs::path TempFolder() {
    fs::path dir = fs::temp_directory_path() / ("pixelgem_tool_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

// The arguments go to a shell as they stand, so callers put single quotes around each path
// themselves. popen carries one stream only: standard output comes through the pipe, and standard
// error is sent to a file in the temporary folder and read back afterwards.
ToolRun RunTool(const std::string& args) {
    fs::path errFile = TempFolder() / "stderr.txt";
    std::string command = std::string("'") + PIXELGEM_TOOL_PATH + "' " + args + " 2>'" + errFile.string() + "'";
    ToolRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    // pclose waits for the command to end, so the error file is complete when it is read below. It
    // returns a wait status rather than an exit code (on Linux an exit code of 2 arrives as 512),
    // which is why the macros are needed.
    int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = files::ReadText(errFile).ValueOr("");
    return run;
}

// The quotes are already part of the result, so it can be joined straight into a command line but
// cannot be opened as a path. Shipped, further down, returns its path without quotes.
std::string Picture(const char* name) { return std::string("'") + PIXELGEM_SOURCE_DIR + "/assets/pictures/" + name + "'"; }

// Each test's files go when it ends.
class Tool : public ::testing::Test {
protected:
    // GoogleTest calls this even when an ASSERT has ended the test body early, so a failed test
    // does not leave its files to the next one.
    void TearDown() override { fs::remove_all(TempFolder()); }
};

} // namespace

TEST_F(Tool, InspectJsonDescribesThePictureModel) {
    for (const char* name : {"heart.png", "house.png", "flower.png"}) {
        ToolRun run = RunTool("inspect " + Picture(name) + " --json");
        ASSERT_EQ(run.status, 0) << name << ": " << run.err;
        // The last argument turns parse exceptions off. Output that is not JSON becomes a
        // discarded value, which the is_object check reports together with the text.
        auto doc = nlohmann::json::parse(run.out, nullptr, false);
        ASSERT_TRUE(doc.is_object()) << run.out;
        const int w = doc["width"].get<int>();
        const int h = doc["height"].get<int>();
        EXPECT_EQ(doc["difficulty"], "easy") << name;
        // The expected pages come from the model's own function, given the size the tool reported
        // and pages 10 cells wide and 20 high. This checks that the tool passes the model on
        // faithfully; the layout itself is pinned by the literal text compared after the loop.
        PageArea area = CreatePageInfos(w, h, {10, 20});
        ASSERT_EQ(doc["pages"].size(), area.Pages.size());
        for (std::size_t k = 0; k < area.Pages.size(); ++k) {
            const auto& p = doc["pages"][k];
            EXPECT_EQ(p["index"], int(k));
            EXPECT_EQ(p["row"], area.Pages[k].RowIndex);
            EXPECT_EQ(p["column"], area.Pages[k].ColumnIndex);
            EXPECT_EQ(p["x"], nlohmann::json::array({area.Pages[k].XArea.First, area.Pages[k].XArea.End}));
            EXPECT_EQ(p["y"], nlohmann::json::array({area.Pages[k].YArea.First, area.Pages[k].YArea.End}));
        }
        // Palette numbers must start at 1 and rise without gaps, and the counts must add up to the
        // whole grid. For the 20 x 20 heart that is 400, so a cell left out of the palette or
        // counted twice would show.
        int cells = 0, number = 0;
        for (const auto& entry : doc["palette"]) {
            EXPECT_EQ(entry["number"], ++number);
            EXPECT_EQ(entry["color"].get<std::string>().size(), 9u);
            cells += entry["count"].get<int>();
        }
        EXPECT_EQ(cells, w * h) << name;
        EXPECT_GE(number, 3) << name;
    }
    // Exactly one object on one line, keys in the documented order.
    ToolRun heart = RunTool("inspect " + Picture("heart.png") + " --json");
    // The raw text is compared because parsing into nlohmann's default object type sorts the keys
    // and would hide their order. rfind with position 0 can match only at the start, so this is a
    // prefix test. The ranges are half-open: the first page has columns 0 to 9, written as [0,10].
    EXPECT_EQ(heart.out.rfind("{\"width\":20,\"height\":20,\"difficulty\":\"easy\",\"pages\":[{\"index\":0,\"row\":0,"
                              "\"column\":0,\"x\":[0,10],\"y\":[0,20]},",
                              0),
              0u)
        << heart.out;
    EXPECT_EQ(std::count(heart.out.begin(), heart.out.end(), '\n'), 1);
}

TEST_F(Tool, InspectTextAndErrors) {
    ToolRun text = RunTool("inspect " + Picture("heart.png"));
    EXPECT_EQ(text.status, 0);
    EXPECT_NE(text.out.find("20 x 20 cells"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("2 columns x 1 rows"), std::string::npos) << text.out;

    fs::path bad = TempFolder() / "bad.png";
    // The bytes begin with the real PNG signature, so the file gets past a check of the signature
    // alone and must fail in the decoding proper.
    ASSERT_TRUE(files::WriteAtomic(bad, std::string_view("\x89PNG\r\n\x1a\nnot really")).Ok());
    ToolRun broken = RunTool("inspect '" + bad.string() + "'");
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(std::count(broken.err.begin(), broken.err.end(), '\n'), 1) << broken.err;
    EXPECT_NE(broken.err.find("error:"), std::string::npos);
    // A missing argument is a usage error with status 2, while a file that is missing or cannot be
    // decoded gives status 1.
    EXPECT_EQ(RunTool("inspect").status, 2);
    EXPECT_EQ(RunTool("inspect '" + (TempFolder() / "missing.png").string() + "'").status, 1);
}

TEST_F(Tool, DecodePrintsAProgressRecord) {
    ImageProgressData data("house");
    // The grid has to exist before SetPixel can mark cells in it. Two different cells are set,
    // which gives the filled count of 2 expected below.
    data.Progress.emplace(30, 30);
    data.SetPixel(3, 4);
    data.SetPixel(5, 6);
    data.UpdateProgress();
    // 2.5 has an exact binary form, so it survives the way through float and JSON text and can be
    // compared with plain equality. The same would not hold for a value such as 2.4.
    data.LevelTime = 2.5f;
    // The argument is the highest index rather than the length: 3 gives the four entries checked
    // below.
    data.InitNumTime(3);
    data.GetStampsAmount().Increment(GameToolType::TripleHorizontal);
    data.GetZoneStamps(2).GetNumberStamps(1).Increment(GameToolType::Single);
    fs::path file = TempFolder() / "house.sfs";
    ASSERT_TRUE(files::WriteAtomic(file, data.ToBytes()).Ok());

    ToolRun run = RunTool("decode '" + file.string() + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    auto doc = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_TRUE(doc.is_object()) << run.out;
    EXPECT_EQ(doc["key"], "house");
    EXPECT_EQ(doc["grid"]["width"], 30);
    EXPECT_EQ(doc["grid"]["filled"], 2);
    EXPECT_EQ(doc["status"], "started");
    EXPECT_EQ(doc["started"], true);
    EXPECT_EQ(doc["finished"], false);
    EXPECT_EQ(doc["level_time"], 2.5);
    EXPECT_EQ(doc["number_time"].size(), 4u);
    EXPECT_EQ(doc["stamps"]["3x1"], 1);
    // Zone 2 is the only zone touched, and it comes first in the list. A zone is therefore found
    // by its "zone" field, not by its position in the array.
    EXPECT_EQ(doc["zones"][0]["zone"], 2);
    EXPECT_EQ(doc["zones"][0]["numbers"][0]["1x1"], 1);
    EXPECT_EQ(doc["preview"]["width"], 30);
    EXPECT_EQ(doc["preview"]["height"], 30);
    EXPECT_EQ(doc["date_change"]["ticks"], data.DateChange);

    auto bytes = data.ToBytes();
    // Half a record begins like a good one but ends too soon. The tool has to refuse it with
    // status 1 and a single line, rather than print the fields it managed to read.
    bytes.resize(bytes.size() / 2);
    fs::path cut = TempFolder() / "cut.sfs";
    ASSERT_TRUE(files::WriteAtomic(cut, bytes).Ok());
    ToolRun broken = RunTool("decode '" + cut.string() + "'");
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(std::count(broken.err.begin(), broken.err.end(), '\n'), 1) << broken.err;
    EXPECT_NE(broken.err.find("not a progress record"), std::string::npos) << broken.err;
}

TEST_F(Tool, HelpPrintsUsageAndSucceeds) {
    struct Case {
        const char* args;
        int status;
        // An empty text is found in any output, so for the two rows with status 2 only the exit
        // code is really tested.
        const char* out; // expected on standard output
    } cases[] = {
        {"--help", 0, "commands:"},
        {"help", 0, "  decode FILE"},
        {"help decode", 0, "usage: pixelgem-tool decode FILE"},
        {"inspect --help", 0, "usage: pixelgem-tool inspect PICTURE.png"},
        {"help nosuch", 2, ""},
        {"", 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        ToolRun run = RunTool(c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
    }
}

TEST_F(Tool, FilesThatAreNotWhatTheCommandReadsAreRefusedWithOneLine) {
    fs::path dir = TempFolder();
    // The helper writes a file and returns its quoted path. It is called while the case table
    // below is being built, so all inputs exist before the first command runs.
    auto put = [&](const char* name, const std::vector<std::uint8_t>& bytes) {
        EXPECT_TRUE(files::WriteAtomic(dir / name, bytes).Ok());
        return "'" + (dir / name).string() + "'";
    };
    ImageProgressData record("house");
    record.Progress.emplace(4, 4);
    std::vector<std::uint8_t> whole = record.ToBytes();
    // One extra byte after a complete record is enough to be refused. The same record without it
    // is decoded at the end of the test, which shows that the added byte is the cause.
    std::vector<std::uint8_t> trailing = whole;
    trailing.push_back(0);
    // Opening a pipe that has no writer normally blocks, so a tool that did not look at the kind
    // of file first would hang here instead of failing.
    ASSERT_EQ(::mkfifo((dir / "pipe.sfs").c_str(), 0600), 0);
    // A picture with more cells than a grid can hold (4097 x 4096 > 4096²), cheap to encode.
    Image huge(4097, 4096);
    auto hugePng = image::EncodePng(huge);
    ASSERT_TRUE(hugePng);

    // This path is never created. A command that opened its files before checking its options
    // would fail with status 1 over the missing file, so the expected status 2 also proves the
    // order of the checks.
    const std::string none = "'" + (dir / "none").string() + "'";
    // The defaults fit the usual refusal, one line and status 1, and a row spells out only what
    // differs. The contact-sheet row expects two lines for its one unusable input.
    struct Case {
        std::string args;
        const char* error;
        int lines = 1;  // on standard error
        int status = 1; // 2: an option value the command line refuses before reading anything
    } cases[] = {
        {"decode " + put("zeros.sfs", std::vector<std::uint8_t>(100, 0)), "not a progress record"},
        {"decode " + put("short-zeros.sfs", std::vector<std::uint8_t>(26, 0)), "no picture key"},
        {"decode " + put("trailing.sfs", trailing), "follow the record"},
        {"decode '" + (dir / "pipe.sfs").string() + "'", "not a regular file"},
        {"inspect '" + (dir / "pipe.sfs").string() + "'", "not a regular file"},
        {"decode '" + dir.string() + "'", "not a regular file"},
        {"inspect " + put("huge.png", *hugePng), "is not a playable picture"},
        {"contact-sheet '" + (dir / "sheet.png").string() + "' " + put("junk.bin", {1, 2, 3}), "none of the 1 inputs", 2},
        // Numbers are read whole and in range, never as far as they go.
        {"serve " + none + " --port 18642x", "error: bad value for --port: \"18642x\" (a whole number from 1 to 65535)", 1, 2},
        {"serve " + none + " --port 65536", "bad value for --port", 1, 2},
        {"serve " + none + " --port", "error: --port needs a value", 1, 2},
        {"reduce " + none + " --colors 1e2 " + none, "bad value for --colors", 1, 2},
        {"picture-from-svg " + none + " " + none + " --size 200", "bad value for --size: \"200\" (a whole number from 8 to 128)", 1, 2},
        {"contact-sheet " + none + " " + none + " --columns 0x10", "bad value for --columns", 1, 2},
        {"icon " + none + " " + none + " --size 3.5", "bad value for --size", 1, 2},
        {"create " + none + " --data-dir '" + dir.string() + "' --value nan", "bad value for --value", 1, 2},
        {"content-pictures " + none + " " + none + " --library abc", "bad value for --library", 1, 2},
        {"content-pictures " + none + " " + none + " --last-day", "error: --last-day needs a value", 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        ToolRun run = RunTool(c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), c.lines) << run.err;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        // A refusal must leave standard output empty, so that a script reading it does not take
        // part of a result for a whole one.
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
    // The contact-sheet case names this file as its output. With no usable input it must not be
    // created at all.
    EXPECT_FALSE(fs::exists(dir / "sheet.png"));
    ASSERT_TRUE(files::WriteAtomic(dir / "house.sfs", whole).Ok());
    EXPECT_EQ(RunTool("decode '" + (dir / "house.sfs").string() + "'").status, 0) << "a whole record still reads";
}

namespace {

std::string Shipped(const std::string& key) {
    return std::string(PIXELGEM_SOURCE_DIR) + "/assets/Images/" + key + ".png";
}

// Seven characters and the closing zero fill the buffer exactly. Red 255, green 0 and blue 16 give
// "#ff0010". Alpha is left out, so the text matches the colours in the chart legend, not the
// nine-character ones that inspect prints.
std::string Hex(Rgba8 c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.R, c.G, c.B);
    return text;
}

// A file that cannot be read or decoded gives a default image instead of an error. Callers
// therefore check the width straight afterwards, before they touch any pixel.
Image DecodeFile(const fs::path& path) {
    auto bytes = files::ReadAll(path);
    if (!bytes) return {};
    auto image = image::Decode(*bytes);
    return image ? std::move(*image) : Image();
}

bool HavePdfRenderer() { return std::system("command -v pdftoppm >/dev/null 2>&1") == 0; }

} // namespace

TEST_F(Tool, ChartPagesCoverEveryCellOnceAndTheLegendCountsThePicturesCells) {
    const std::string big = Shipped("1642896000000"); // the 64 × 64 library picture
    ToolRun inspect = RunTool("inspect '" + big + "' --json");
    ASSERT_EQ(inspect.status, 0) << inspect.err;
    const auto model = nlohmann::json::parse(inspect.out);
    // The palette counts reported by inspect serve as the reference for the chart's legend, so the
    // two commands have to agree on the same picture.
    std::map<int, int> counts;
    for (const auto& e : model["palette"]) counts[e["number"].get<int>()] = e["count"].get<int>();

    for (const char* paper : {"a4", "letter"}) {
        SCOPED_TRACE(paper);
        const fs::path pdf = TempFolder() / (std::string(paper) + ".pdf");
        ToolRun run = RunTool("chart '" + big + "' --paper " + paper + " --json '" + pdf.string() + "'");
        ASSERT_EQ(run.status, 0) << run.err;
        const auto doc = nlohmann::json::parse(run.out);
        ASSERT_GT(doc["pages"].size(), 1u) << "a 64 × 64 chart is split over pages";
        // Outside the overlap each cell is on exactly one page; the overlap repeats cells of the
        // page after it.
        std::vector<int> seen(64 * 64, 0);
        for (const auto& page : doc["pages"]) {
            // Both arrays hold left, top, right and bottom, with the last two exclusive. The
            // printed cells start at the same corner as the core and may reach further right and
            // down, which is where the overlap lies.
            const auto c = page["core"], s = page["cells"];
            EXPECT_EQ(s[0], c[0]);
            EXPECT_EQ(s[1], c[1]);
            EXPECT_GE(s[2].get<int>(), c[2].get<int>());
            EXPECT_GE(s[3].get<int>(), c[3].get<int>());
            for (int y = c[1].get<int>(); y < c[3].get<int>(); ++y)
                for (int x = c[0].get<int>(); x < c[2].get<int>(); ++x) ++seen[std::size_t(y * 64 + x)];
        }
        // Only entries of exactly 1 are counted. A cell missing from every core stays at 0 and one
        // in two cores reaches 2; either brings the total below 4096.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 64 * 64);
        ASSERT_EQ(doc["legend"].size(), counts.size());
        for (const auto& e : doc["legend"]) {
            // Looking up an unknown number adds it to the map with a count of 0. The sizes are
            // compared before this loop for that reason, as the map could grow during it.
            EXPECT_EQ(e["count"].get<int>(), counts[e["number"].get<int>()]) << e.dump();
            EXPECT_EQ(e["filled"], 0);
        }
        if (!HavePdfRenderer()) continue;
        // pdftoppm adds a dash, the page number and the extension to this prefix, as in
        // "a4-1.png". Counting names that start with "a4-" therefore leaves out "a4.pdf" in the
        // same folder.
        const fs::path pages = TempFolder() / paper;
        ASSERT_EQ(std::system(("pdftoppm -r 20 -png '" + pdf.string() + "' '" + pages.string() + "'").c_str()), 0);
        int rendered = 0;
        for (const auto& f : fs::directory_iterator(TempFolder()))
            if (f.path().filename().string().starts_with(std::string(paper) + "-")) ++rendered;
        EXPECT_EQ(rendered, doc["documentPages"].get<int>());
    }
    // The skip comes last, so without the renderer all the checks on the JSON have still run for
    // both paper sizes.
    if (!HavePdfRenderer()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed: the pages were not rendered";
}

TEST_F(Tool, ChartAndExportOfAKeyReadThePlayersProgressAndRefuseAKeyThatIsNoName) {
    const std::string key = "1641859200000"; // 14 × 20
    const Image picture = DecodeFile(Shipped(key));
    ASSERT_EQ(picture.Width(), 14);
    const fs::path data = TempFolder() / "data";
    fs::create_directories(data / "Progress");
    // The left column painted.
    ImageProgressData record(key);
    record.Progress.emplace(14, 20);
    std::map<std::string, int> filled;
    for (int y = 0; y < 20; ++y) {
        record.SetPixel(0, y);
        // The expected counts are taken from the picture's own pixels, grouped by colour, so the
        // test does not need to know which colours the left column has.
        ++filled[Hex(picture.GetPixel(0, y))];
    }
    ASSERT_TRUE(files::WriteAtomic(data / "Progress" / (key + ".sfs"), record.ToBytes()).Ok());

    ToolRun chart = RunTool("chart " + key + " --data-dir '" + data.string() + "' --json '" + (TempFolder() / "k.pdf").string() + "'");
    ASSERT_EQ(chart.status, 0) << chart.err;
    const auto doc = nlohmann::json::parse(chart.out);
    int total = 0;
    for (const auto& e : doc["legend"]) {
        // A legend colour that does not occur in the left column is not in the map, and the lookup
        // then gives 0, which is the right expectation. The total of 20 below makes sure that no
        // painted cell is lost.
        EXPECT_EQ(e["filled"].get<int>(), filled[e["color"].get<std::string>()]) << e.dump();
        total += e["filled"].get<int>();
    }
    EXPECT_EQ(total, 20);

    // The export shows the painted column as diamonds and the rest as grey numbered cells.
    const fs::path png = TempFolder() / "k.png";
    ToolRun exported = RunTool("export " + key + " --data-dir '" + data.string() + "' --cell 4 '" + png.string() + "'");
    ASSERT_EQ(exported.status, 0) << exported.err;
    const Image work = DecodeFile(png);
    ASSERT_EQ(work.Width(), 14 * 4);
    ASSERT_EQ(work.Height(), 20 * 4);
    // Channels may differ by up to 2, which allows for small rounding differences in a grey. The
    // loop starts at x = 4 because the painted column is one cell, and so four pixels, wide.
    auto grey = [](Rgba8 c) { return std::abs(c.R - c.G) < 3 && std::abs(c.G - c.B) < 3; };
    for (int y = 0; y < work.Height(); ++y)
        for (int x = 4; x < work.Width(); ++x) ASSERT_TRUE(grey(work.GetPixel(x, y))) << x << "," << y;

    // Keys become file names under the data folder, so a name with a slash or a parent folder in
    // it has to be refused before anything is written.
    for (const std::string& bad : std::vector<std::string>{"../" + key, "a/b", ".."}) {
        const fs::path out = TempFolder() / "bad.png";
        ToolRun refused = RunTool("export '" + bad + "' --data-dir '" + data.string() + "' '" + out.string() + "'");
        EXPECT_EQ(refused.status, 1) << bad;
        EXPECT_NE(refused.err.find("not a picture key"), std::string::npos) << refused.err;
        EXPECT_FALSE(fs::exists(out));
    }
    // The key is valid here and only the cell size is out of range, so this is a command line
    // error with status 2, unlike the refused keys above.
    EXPECT_EQ(RunTool("export " + key + " --cell 0 '" + png.string() + "'").status, 2);
}

TEST_F(Tool, ExportOfAFinishedPictureTakesThePicturesColoursInEveryCell) {
    const std::string key = "1642896000000";
    const Image picture = DecodeFile(Shipped(key));
    ASSERT_EQ(picture.Width(), 64);
    const fs::path data = TempFolder() / "data";
    fs::create_directories(data / "Progress");
    // The file is empty: its presence under this name is enough to mark the picture as finished,
    // and no record of painted cells is needed.
    ASSERT_TRUE(files::WriteAtomic(data / "Progress" / (key + ".cfs"), std::string_view()).Ok()); // finished
    const fs::path png = TempFolder() / "done.png";
    ToolRun run = RunTool("export " + key + " --data-dir '" + data.string() + "' --cell 6 '" + png.string() + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    const Image work = DecodeFile(png);
    ASSERT_EQ(work.Width(), 64 * 6);
    // The middle of each cell's block is the cell's colour; the gem's facets shade the rest of it.
    int wrong = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Cell 5 covers pixels 30 to 35 and is sampled at 5 * 6 + 3 = 33. Each channel may be
            // off by 2. Misses are counted rather than asserted one by one, so a general fault
            // gives one message instead of thousands.
            const Rgba8 middle = work.GetPixel(x * 6 + 3, y * 6 + 3), colour = picture.GetPixel(x, y);
            if (std::abs(middle.R - colour.R) > 2 || std::abs(middle.G - colour.G) > 2 || std::abs(middle.B - colour.B) > 2)
                ++wrong;
        }
    EXPECT_EQ(wrong, 0);
}
