// The screens at the window sizes players use, portrait and landscape, small to large: nothing cut
// by the window's edge, no two controls over each other, the menu's grid as wide as the window
// allows, the open zone between the panels; resizing while painting keeps the zone and the pen;
// a window resized after start draws what a fresh start at that size draws.
#include "GameSteps.h"

#include "platform/Files.h"
#include "platform/image/ImageCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace pgtest;
using pg::json::Value;

struct WindowSize {
    int W, H;
    std::string Name() const { return std::to_string(W) + "x" + std::to_string(H); }
};

struct Box {
    int X, Y, W, H;
    explicit Box(const Value& r) : X(r[0].get<int>()), Y(r[1].get<int>()), W(r[2].get<int>()), H(r[3].get<int>()) {}
    int Bottom() const { return Y + H; }
};

// No widget reaches beyond the window's edge and no two controls a tap could reach overlap (a
// pixel of rounding aside). Lists and carousels hold controls of their own, so they are left out.
void ExpectLaidOut(const Value& state, const std::string& screen) {
    SCOPED_TRACE(screen);
    std::vector<const Value*> controls;
    for (const auto& w : state["widgets"]) {
        EXPECT_FALSE(w["cut"].get<bool>()) << w["path"].get<std::string>() << " " << w["rect"].dump();
        const std::string kind = w["kind"].get<std::string>();
        if (w["interactable"].get<bool>() && kind != "scroll" && kind != "carousel") controls.push_back(&w);
    }
    for (std::size_t i = 0; i < controls.size(); ++i)
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            const Box a((*controls[i])["rect"]), b((*controls[j])["rect"]);
            const int across = std::min(a.X + a.W, b.X + b.W) - std::max(a.X, b.X);
            const int down = std::min(a.Bottom(), b.Bottom()) - std::max(a.Y, b.Y);
            EXPECT_FALSE(across > 1 && down > 1) << (*controls[i])["path"].get<std::string>() << " over "
                                                 << (*controls[j])["path"].get<std::string>();
        }
}

bool Overlap(const Box& a, const Box& b) {
    return std::min(a.X + a.W, b.X + b.W) - std::max(a.X, b.X) > 1 && std::min(a.Bottom(), b.Bottom()) - std::max(a.Y, b.Y) > 1;
}

// A rectangle of the board is on screen, below the top panel and clear of the palette (under the
// board in a portrait window, beside it in a landscape one).
void ExpectOnTheBoard(const Box& r, const Value& game, WindowSize size, const std::string& what) {
    EXPECT_GE(r.Y, Box(game["topPanel"]).Bottom() - 1) << what << " under the top panel";
    EXPECT_FALSE(Overlap(r, Box(game["paletteBar"]))) << what << " under the palette";
    EXPECT_TRUE(r.X >= -1 && r.Y >= -1 && r.X + r.W <= size.W + 1 && r.Bottom() <= size.H + 1) << what << " off the window";
}

// Every cell of the open zone is on the board.
void ExpectZoneOnTheBoard(const Value& game, WindowSize size) {
    ASSERT_TRUE(game["openZone"].is_number_integer());
    const std::array<int, 4> zone = ZoneCells(game);
    int seen = 0;
    for (const auto& c : game["cells"]) {
        const int x = c["x"], y = c["y"];
        if (x < zone[0] || x >= zone[2] || y < zone[1] || y >= zone[3]) continue;
        ++seen;
        ExpectOnTheBoard(Box(c["rect"]), game, size, "cell " + std::to_string(x) + "," + std::to_string(y));
    }
    EXPECT_EQ(seen, (zone[2] - zone[0]) * (zone[3] - zone[1])) << "every cell of the zone is on screen";
}

int Columns(const Value& menu) {
    std::set<int> lefts;
    for (const auto& c : menu["cells"]) lefts.insert(c["rect"][0].get<int>());
    return int(lefts.size());
}

TEST(Layout, EveryScreenFitsTheWindowAtEverySize) {
    for (WindowSize size : {WindowSize{360, 640}, {540, 960}, {1280, 720}, {1920, 1080}, {2560, 1440}}) {
        SCOPED_TRACE(size.Name());
        auto dir = E2eFolder("layout_" + size.Name());
        ScriptedProgram program(dir, {"--window-size", size.Name()});
        ASSERT_TRUE(program.AcceptConsent());
        program.Ok("wait 1");
        Value state = program.State();
        ExpectLaidOut(state, "menu");
        const bool landscape = size.W > size.H;
        EXPECT_EQ(Columns(state["menu"]) > 2, landscape) << "the grid has as many columns as fit";

        ASSERT_TRUE(program.TapWidget("settingsButton"));
        program.Ok("wait 0.6");
        state = program.State();
        EXPECT_EQ(state["top"], "SettingsWindow");
        ExpectLaidOut(state, "settings");
        program.Ok("key Escape");
        program.Ok("wait 0.6");

        // The first picture of the library: its overview, then its first zone.
        ASSERT_TRUE(program.WaitForMenu());
        state = program.State();
        ASSERT_FALSE(state["menu"]["cells"].empty());
        program.Ok("tap " + Centre(state["menu"]["cells"][0]["rect"]));
        ASSERT_TRUE(program.WaitUntil(GameReady, 30));
        program.Ok("wait 1.5");
        state = program.State();
        ExpectLaidOut(state, "overview");
        const Value& game = state["game"];
        for (const auto& z : game["zones"]) ExpectOnTheBoard(Box(z["rect"]), game, size, "zone " + z["index"].dump());
        OpenZone(program);
        state = program.State();
        ExpectLaidOut(state, "zone");
        ExpectZoneOnTheBoard(state["game"], size);
        // The palette: under the board in portrait, in a column beside it in landscape.
        const Box palette(state["game"]["paletteBar"]);
        EXPECT_EQ(palette.X > size.W / 2 && palette.H > size.H / 2, landscape) << state["game"]["paletteBar"].dump();
        program.Quit();
        std::filesystem::remove_all(dir);
    }
}

TEST(Layout, ResizingWhilePaintingKeepsTheZoneInViewAndThePenOnItsCell) {
    auto dir = E2eFolder("layout_resize_game");
    ScriptedProgram program(dir, {"--open", "1643112000000"});
    Consent(program);
    OpenZone(program);
    const Value before = program.State()["game"];
    ASSERT_TRUE(before["pen"]["cell"].is_array());
    for (WindowSize size : {WindowSize{1280, 720}, {360, 640}, {1000, 600}, {540, 960}}) {
        SCOPED_TRACE(size.Name());
        program.Ok("resize " + std::to_string(size.W) + " " + std::to_string(size.H));
        program.Ok("wait 0.3");
        const Value state = program.State();
        const Value& game = state["game"];
        EXPECT_EQ(game["openZone"], before["openZone"]);
        EXPECT_EQ(game["pen"]["cell"], before["pen"]["cell"]);
        const auto& pen = game["pen"]["screen"];
        EXPECT_TRUE(pen[0].get<double>() >= 0 && pen[0].get<double>() <= size.W && pen[1].get<double>() >= 0 &&
                    pen[1].get<double>() <= size.H);
        ExpectLaidOut(state, "zone");
        ExpectZoneOnTheBoard(game, size);
    }
    program.Quit();
    std::filesystem::remove_all(dir);
}

// The picture creation window is drawn for a portrait screen; in a landscape window its frame
// once lay over the title bar and took the close button's taps.
TEST(Layout, TheCreationWindowKeepsItsPortraitShapeInALandscapeWindow) {
    auto dir = E2eFolder("layout_create");
    const std::string photo = (std::filesystem::path(PIXELGEM_SOURCE_DIR) / "tests/create/photos/rocket.jpg").string();
    ScriptedProgram program(dir, {"--window-size", "1280x720", "--photo", photo});
    ASSERT_TRUE(program.WaitUntil([](const Value& s) { return ScriptedProgram::Widget(s, "acceptButton") != nullptr; }));
    ASSERT_TRUE(program.TapWidget("acceptButton"));
    ASSERT_TRUE(program.WaitUntil([](const Value& s) { return ScriptedProgram::Widget(s, "confirm_image/use") != nullptr; }));
    program.Ok("wait 0.5");
    for (const char* step : {"the photo to confirm", "shooting"}) {
        SCOPED_TRACE(step);
        const Value state = program.State();
        ExpectLaidOut(state, step);
        const Value* close = ScriptedProgram::Widget(state, "top/close");
        ASSERT_NE(close, nullptr);
        EXPECT_TRUE((*close)["interactable"].get<bool>()) << "a tap reaches the close button";
        if (std::string(step) == "shooting") break;
        ASSERT_TRUE(program.TapWidget("confirm_image/remake"));
        ASSERT_TRUE(program.WaitUntil([](const Value& s) { return ScriptedProgram::Widget(s, "set_image/gallery") != nullptr; }));
        program.Ok("wait 0.5");
    }
    program.Quit();
    std::filesystem::remove_all(dir);
}

// The menu as drawn at 540 × 960, the carousel's stripe left out (it moves on by itself).
struct Shot {
    pg::Image Pixels;
    int CarouselTop = 0, CarouselBottom = 0;
};

Shot MenuShot(ScriptedProgram& program, const std::filesystem::path& file) {
    // The thumbnails load off the main thread: wait until every cell on screen shows its picture.
    program.WaitUntil([](const Value& s) {
        if (!ScriptedProgram::MenuShown(s)) return false;
        return s["menu"]["thumbnails"].get<int>() >= int(s["menu"]["cells"].size());
    });
    program.Ok("wait 1");
    Shot shot;
    const Value state = program.State();
    for (const auto& w : state["widgets"])
        if (w["kind"] == "carousel") {
            shot.CarouselTop = w["rect"][1].get<int>();
            shot.CarouselBottom = shot.CarouselTop + w["rect"][3].get<int>() + 40; // and its dots
        }
    program.Ok("shot " + file.string());
    auto bytes = pg::files::ReadAll(file);
    auto image = bytes ? pg::image::DecodePng(*bytes) : pg::Result<pg::Image>(pg::Error("no shot"));
    if (image) shot.Pixels = std::move(*image);
    return shot;
}

TEST(Layout, AWindowResizedAfterStartDrawsWhatAFreshStartDraws) {
    struct Case {
        const char* Start;
        WindowSize End;
    };
    for (const Case& c : {Case{"1280x1000", {540, 960}}, Case{"1920x1200", {1280, 720}}}) {
        SCOPED_TRACE(std::string(c.Start) + " to " + c.End.Name());
        auto resizedDir = E2eFolder("layout_resized"), freshDir = E2eFolder("layout_fresh");
        ScriptedProgram resized(resizedDir, {"--window-size", c.Start});
        ASSERT_TRUE(resized.AcceptConsent());
        resized.Ok("resize " + std::to_string(c.End.W) + " " + std::to_string(c.End.H));
        const Shot a = MenuShot(resized, resizedDir / "menu.png");
        ScriptedProgram fresh(freshDir, {"--window-size", c.End.Name()});
        ASSERT_TRUE(fresh.AcceptConsent());
        const Shot b = MenuShot(fresh, freshDir / "menu.png");
        ASSERT_EQ(a.Pixels.Width(), c.End.W);
        ASSERT_EQ(b.Pixels.Width(), c.End.W);
        ASSERT_EQ(a.Pixels.Height(), b.Pixels.Height());
        EXPECT_EQ(a.CarouselTop, b.CarouselTop);
        int differ = 0, compared = 0;
        const int height = a.Pixels.Height();
        for (int y = 0; y < height; ++y) {
            if (y >= a.CarouselTop && y < a.CarouselBottom) continue;
            for (int x = 0; x < a.Pixels.Width(); ++x) {
                ++compared;
                // Image rows count from the bottom, window rows from the top.
                const pg::Rgba8 p = a.Pixels.GetPixel(x, height - 1 - y), q = b.Pixels.GetPixel(x, height - 1 - y);
                if (std::abs(int(p.R) - int(q.R)) > 24 || std::abs(int(p.G) - int(q.G)) > 24 ||
                    std::abs(int(p.B) - int(q.B)) > 24)
                    ++differ;
            }
        }
        EXPECT_LE(differ, compared / 500) << differ << " of " << compared << " pixels differ";
        resized.Quit();
        fresh.Quit();
        std::filesystem::remove_all(resizedDir);
        std::filesystem::remove_all(freshDir);
    }
}

} // namespace
