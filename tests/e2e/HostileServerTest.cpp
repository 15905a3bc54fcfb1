// The real program online against a local content server (127.0.0.1) that sends what the game
// must not take: remote values far outside what a photo picture can be, and library pictures far
// larger than the game plays.
#include "GameSteps.h"
#include "ScriptedProgram.h"

#include "platform/image/ImageCodec.h"
#include "LocalRelease.h"

#include <cstdio>
#include <sstream>
#include <jpeglib.h>

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
#define PIXELGEM_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PIXELGEM_UNDER_ASAN 1
#endif
#endif
#ifndef PIXELGEM_UNDER_ASAN
#define PIXELGEM_UNDER_ASAN 0
#endif

namespace {

const fs::path kSource = PIXELGEM_SOURCE_DIR;
using pgtest::PublishRelease;
using pgtest::ReadFile;

// The remote configuration as the server answers it: the release's values with these replaced.
void ServeRemoteValues(pg::test::TestHttpServer& server, const pgtest::RemoteValues& values) {
    auto remote = pg::json::Parse(ReadFile(kSource / "content/release/remote_config.json"));
    for (const auto& [key, value] : values) (*remote)[key] = value;
    server.Serve("/release/remote_config.json", 200, remote->dump(), "application/json");
}

// A real arithmetic-coded JPEG of one grey: a few hundred bytes however large it is.
std::string FlatArithmeticJpeg(int width, int height) {
    jpeg_compress_struct info{};
    jpeg_error_mgr err{};
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    info.arith_code = TRUE;
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> row(std::size_t(width), 128);
    while (info.next_scanline < info.image_height) {
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&info, &p, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}

// A PNG of one colour: its pixels compress to a few dozen KB.
std::string FlatPng(int width, int height) {
    auto png = pg::image::EncodePng(pg::Image(width, height, {200, 40, 40, 255}));
    return png.Ok() ? std::string(png->begin(), png->end()) : std::string();
}

// The program's peak resident memory in MB (VmHWM), -1 when unreadable.
long PeakResidentMb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6) / 1024;
    return -1;
}

} // namespace

// Camera limits far outside what a picture can be, fetched from the server at start: the photo
// creation window opens with the shipped limits, each refused value is logged, the program ends
// normally.
TEST(HostileServer, RemoteCameraLimitsOutOfRangeFallBackToTheDefaults) {
    auto dir = pgtest::E2eFolder("hostile_remote", {});
    pg::test::TestHttpServer server;
    fs::path assets = PublishRelease(server, dir);
    ServeRemoteValues(server, {{"tutorial_picture", "0"}, {"camera_min_colors", "100000"}, {"camera_max_colors", "100000"},
                               {"camera_min_size", "400"}, {"camera_default_size", "400"}, {"camera_max_size", "400"}});
    pgtest::ScriptedProgram program(dir, {"--photo", (kSource / "tests/create/photos/rocket.jpg").string()},
                                    {{"PIXELGEM_ASSETS", assets.string()}}, true);
    ASSERT_TRUE(program.WaitUntil([](const pg::json::Value& s) {
        return pgtest::ScriptedProgram::Widget(s, "acceptButton") != nullptr;
    }));
    ASSERT_TRUE(program.TapWidget("acceptButton"));
    EXPECT_TRUE(program.WaitUntil([](const pg::json::Value& s) {
        return pgtest::ScriptedProgram::Widget(s, "confirm_image/use") != nullptr;
    }));
    pg::json::Value state = program.State();
    EXPECT_EQ(state["top"], "CreatePictureWindow") << state["windows"];
    EXPECT_EQ(program.Quit(), 0);
    EXPECT_GE(server.Hits("/release/remote_config.json"), 1);
    std::string log = *pg::files::ReadText(dir / "program.log");
    for (const char* refused : {"camera_min_colors = \"100000\"", "camera_max_colors = \"100000\"",
                                "camera_min_size = \"400\"", "camera_default_size = \"400\"", "camera_max_size = \"400\""})
        EXPECT_NE(log.find(refused), std::string::npos) << refused;
    if (!::testing::Test::HasFailure()) fs::remove_all(dir); // kept to look into
}

// Two library pictures whose small files declare huge sizes, newest of the library so they are
// the first cells: scrolling the menu over them and back refuses each from its header with a log
// line, keeps no copy in the download folder, and never takes the memory or the frame time their
// pixels would.
TEST(HostileServer, HugeLibraryPicturesAreRefusedFromTheirHeaders) {
    struct Case {
        std::string key;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"1700000000001", FlatArithmeticJpeg(16384, 4096)},
        {"1700000000000", FlatPng(4096, 4096)},
    };
    ASSERT_LT(cases[0].bytes.size(), 1000u);
    auto dir = pgtest::E2eFolder("hostile_pictures");
    pg::test::TestHttpServer server;
    fs::path assets = PublishRelease(server, dir);
    ServeRemoteValues(server, {{"tutorial_picture", "0"}});
    // A new page of the library holding the two pictures.
    pg::json::Value page = pg::json::Value::array();
    for (const Case& c : cases) {
        pg::json::Value item = pg::json::Value::object();
        item["key"] = c.key;
        item["origin_key"] = c.key;
        item["level"] = 1;
        item["modified"] = std::stoll(c.key);
        page.push_back(item);
        server.Serve("/release/images/" + c.key + ".png", 200, c.bytes, "image/png");
    }
    auto pages = pg::json::Parse(ReadFile(kSource / "content/release/library/pages.json"));
    pg::json::Value entry = pg::json::Value::object();
    entry["page"] = 8;
    entry["modified"] = std::stoll(cases[0].key);
    entry["items"] = int(cases.size());
    (*pages)["8"] = entry;
    server.Serve("/release/library/pages.json", 200, pages->dump(), "application/json");
    server.Serve("/release/library/page_8.json", 200, page.dump(), "application/json");

    pgtest::ScriptedProgram program(dir, {}, {{"PIXELGEM_ASSETS", assets.string()}}, true);
    ASSERT_TRUE(program.AcceptConsent());
    auto hasCase = [&](const pg::json::Value& s) {
        for (const auto& cell : s["menu"]["cells"])
            if (cell["key"] == cases[0].key) return true;
        return false;
    };
    ASSERT_TRUE(program.WaitUntil(hasCase)) << "the new page's pictures lead the library";
    double longestMs = 0;
    auto requested = [&](const pg::json::Value& s) {
        longestMs = std::max(longestMs, s["frames"]["longestMs"].get<double>());
        for (const Case& c : cases)
            if (server.Hits("/release/images/" + c.key + ".png") == 0) return false;
        return true;
    };
    program.State(); // the frames from here on
    EXPECT_TRUE(program.WaitUntil(requested, 30));
    for (int i = 0; i < 3; ++i) program.Ok("drag 270 700 270 200 0.1");
    program.Ok("wait 1");
    requested(program.State());
    for (int i = 0; i < 3; ++i) program.Ok("drag 270 200 270 700 0.1");
    program.Ok("wait 2");
    requested(program.State());
    EXPECT_LT(longestMs, 100.0);
    long peakMb = PeakResidentMb(program.Pid());
    EXPECT_GT(peakMb, 0);
#if !PIXELGEM_UNDER_ASAN
    // A sanitizer build keeps shadow memory and freed blocks around: only a plain build's figure
    // says what a player's machine would hold.
    EXPECT_LT(peakMb, 300);
#endif
    EXPECT_TRUE(pgtest::ScriptedProgram::MenuShown(program.State()));
    EXPECT_EQ(program.Quit(), 0);

    std::string log = *pg::files::ReadText(dir / "program.log");
    for (const Case& c : cases) {
        EXPECT_NE(log.find("the image of picture " + c.key + " does not decode"), std::string::npos) << c.key;
        EXPECT_FALSE(fs::exists(dir / "Downloads/Images" / (c.key + ".png"))) << c.key;
    }
    if (!::testing::Test::HasFailure()) fs::remove_all(dir); // kept to look into
}
