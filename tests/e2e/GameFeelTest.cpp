// The painting screen as a player meets it, through the real program: its music, what a drag
// does, the zone in view and the layouts the remote configuration may choose.
#include "GameSteps.h"
#include "model/ImageProgressData.h"
#include "model/PageArea.h"
#include "platform/Files.h"
#include "platform/image/ImageCodec.h"
#include "services/skins/SkinsInfo.h"

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

using namespace pgtest;
using pg::json::Value;

namespace {

// The 64 × 64 picture of the shipped library.
constexpr const char* kBigPicture = "1642896000000";

// What the disk audio driver has written so far, and whether a stretch of it is heard.
struct Recording {
    std::filesystem::path File;
    std::uintmax_t Size() const {
        std::error_code ec;
        auto n = std::filesystem::file_size(File, ec);
        return ec ? 0 : n;
    }
    // The loudest 16-bit sample between two sizes of the file.
    int Peak(std::uintmax_t from, std::uintmax_t to) const {
        std::ifstream in(File, std::ios::binary);
        in.seekg(std::streamoff(from & ~std::uintmax_t(1)));
        int peak = 0;
        for (std::uintmax_t at = from & ~std::uintmax_t(1); at + 1 < to; at += 2) {
            char b[2];
            if (!in.read(b, 2)) break;
            const int v = std::int16_t(std::uint16_t(std::uint8_t(b[0])) | std::uint16_t(std::uint8_t(b[1])) << 8);
            peak = std::max(peak, std::abs(v));
        }
        return peak;
    }
};

// Lets `seconds` of real time pass (the sound device plays in real time, the game stands still
// between commands) and returns the peak of what was written meanwhile.
int Listen(const Recording& r, double seconds) {
    // What a tap just before may still be playing is left out.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto from = r.Size();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const auto to = r.Size();
    EXPECT_GT(to, from + 20000) << "the sound device is writing";
    return r.Peak(from, to);
}


// The window point of a cell's middle, from the cells on screen (a column's and a row's middle
// are found from any cell of them).
struct CellGrid {
    std::map<int, double> Column, Row;
    explicit CellGrid(const Value& game) {
        for (const auto& c : game["cells"]) {
            const auto& r = c["rect"];
            Column[c["x"].get<int>()] = r[0].get<double>() + r[2].get<double>() / 2;
            Row[c["y"].get<int>()] = r[1].get<double>() + r[3].get<double>() / 2;
        }
    }
    bool Has(int x, int y) const { return Column.count(x) && Row.count(y); }
    std::pair<double, double> At(int x, int y) const { return {Column.at(x), Row.at(y)}; }
};

const Value* CellAt(const Value& game, int x, int y) {
    for (const auto& c : game["cells"])
        if (c["x"] == x && c["y"] == y) return &c;
    return nullptr;
}

std::string Point(double x, double y) {
    char b[64];
    std::snprintf(b, sizeof b, "%.1f %.1f", x, y);
    return b;
}

// Moves the held finger in a straight line to (x, y) at `speed` window pixels a second of play, as
// a phone reports a swipe (a move command takes two frames at 60 a second).
void Swipe(ScriptedProgram& program, double& x, double& y, double toX, double toY, double speed) {
    const double step = speed / 30, length = std::hypot(toX - x, toY - y);
    const int moves = std::max(1, int(std::ceil(length / step)));
    const double fromX = x, fromY = y;
    for (int i = 1; i <= moves; ++i) {
        x = fromX + (toX - fromX) * i / moves;
        y = fromY + (toY - fromY) * i / moves;
        program.Ok("move " + Point(x, y));
    }
}

} // namespace

TEST(GameFeel, MusicPlaysWhileAPictureIsOpenWithTheMusicSwitchOnAndNowhereElse) {
    auto dir = E2eFolder("music");
    Recording sound{dir / "sound.raw"};
    ScriptedProgram program(dir, {"--open", kBigPicture},
                            {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", sound.File.string()}});
    Consent(program);
    program.Ok("wait 1.2"); // the fade-in
    EXPECT_GT(Listen(sound, 1.0), 500) << "a picture is open with the music on";

    // The switch is followed live: off at once, on again while the picture stays open.
    auto toggleMusic = [&] {
        ASSERT_TRUE(program.TapWidget("settings_button"));
        program.Ok("wait 0.6");
        ASSERT_TRUE(program.TapWidget("musicElement"));
        program.Ok("key Escape");
        program.Ok("wait 0.6");
        ASSERT_EQ(program.State()["top"], "GameWindow");
    };
    toggleMusic();
    EXPECT_EQ(Listen(sound, 1.0), 0) << "the music switch is off";
    toggleMusic();
    EXPECT_GT(Listen(sound, 1.0), 500) << "the music switch is on again";

    // Leaving the picture fades the music out; the menu is silent.
    program.Ok("key Escape");
    program.Ok("wait 1.5");
    ASSERT_TRUE(program.WaitForMenu());
    EXPECT_EQ(Listen(sound, 1.0), 0) << "the menu has no music";
    EXPECT_EQ(program.Quit(), 0);
}

TEST(GameFeel, ADragPlacesFromItsFirstMoveAndASwipeFillsEveryLitCellItCrossesInTurn) {
    auto dir = E2eFolder("swipe");
    ScriptedProgram program(dir, {"--open", kBigPicture});
    Consent(program);
    OpenZone(program, 9);
    Value game = program.State()["game"];
    ASSERT_EQ(game["openZone"], 9);
    const std::array<int, 4> zone = ZoneCells(game);
    const int number = game["selectedNumber"];
    CellGrid grid(game);

    // One press on the pen and one move onto the nearest lit cell, as a quick flick sends them.
    {
        const auto& pen = game["pen"]["screen"];
        const double px = pen[0].get<double>(), py = pen[1].get<double>();
        std::optional<Cell> nearest;
        double best = 1e9;
        for (const Cell& c : Selectable(game)) {
            const auto [cx, cy] = grid.At(c.x, c.y);
            if (std::hypot(cx - px, cy - py) < best) best = std::hypot(cx - px, cy - py), nearest = c;
        }
        ASSERT_TRUE(nearest);
        program.Ok("down " + Point(px, py));
        program.Ok("move " + nearest->rect);
        program.Ok("up " + nearest->rect);
        program.Ok("wait 0.5");
        game = program.State()["game"];
        EXPECT_EQ((*CellAt(game, nearest->x, nearest->y))["filled"], true) << "the drag's first move placed";
        EXPECT_EQ(game["pen"]["cell"], Value::array({nearest->x, nearest->y}));
    }

    // Swipes at a phone's speed from just left of the zone (where nothing is lit) over lit cells:
    // along a row and up a diagonal. The finger first takes the pen out of the zone along its own
    // row, which the swipes leave alone.
    const int penRow = game["pen"]["cell"][1];
    auto lit = [&](int x, int y) {
        const Value* c = CellAt(game, x, y);
        return c && (*c)["selected"] == true && (*c)["filled"] == false;
    };
    struct Case {
        const char* what;
        std::pair<int, int> start;              // left of the zone
        std::vector<std::pair<int, int>> cells; // lit cells crossed, the finger ends on the last
        double speed;
    };
    Case row{"a row at 1000 px/s", {}, {}, 1000}, diagonal{"a diagonal at 1500 px/s", {}, {}, 1500};
    for (int y = zone[1]; y < zone[3]; ++y) {
        if (y == penRow) continue;
        std::vector<std::pair<int, int>> cells;
        for (int x = zone[0]; x < zone[2]; ++x)
            if (lit(x, y)) cells.push_back({x, y});
        // The row with the most lit cells, up to its last lit cell.
        if (cells.size() > row.cells.size()) row.cells = cells, row.start = {zone[0] - 1, y};
    }
    for (int y = zone[1]; y < zone[3]; ++y) {
        std::vector<std::pair<int, int>> up;
        for (int k = 0; zone[0] + k < zone[2] && y + k < zone[3] && y + k != penRow && y + k != row.start.second &&
                        lit(zone[0] + k, y + k);
             ++k)
            up.push_back({zone[0] + k, y + k});
        if (up.size() > diagonal.cells.size()) diagonal.cells = up, diagonal.start = {zone[0] - 1, y - 1};
    }
    ASSERT_GE(row.cells.size(), 8u);
    ASSERT_GE(diagonal.cells.size(), 4u);
    for (Case* c : {&row, &diagonal}) {
        SCOPED_TRACE(c->what);
        game = program.State()["game"];
        ASSERT_EQ(game["selectedNumber"], number);
        for (auto [cx, cy] : c->cells) ASSERT_TRUE(lit(cx, cy)) << cx << "," << cy << " is still to paint";
        ASSERT_TRUE(grid.Has(c->start.first, c->start.second));
        const auto& pen = game["pen"]["screen"];
        double x = pen[0].get<double>(), y = pen[1].get<double>();
        const auto [startX, startY] = grid.At(c->start.first, c->start.second);
        program.Ok("down " + Point(x, y));
        Swipe(program, x, y, startX, y, 300);
        Swipe(program, x, y, startX, startY, 300);
        program.Ok("wait 0.3");
        const auto [endX, endY] = grid.At(c->cells.back().first, c->cells.back().second);
        Swipe(program, x, y, endX, endY, c->speed);
        program.Ok("up " + Point(x, y));
        program.Ok("wait 1.5");
        game = program.State()["game"];
        for (auto [cx, cy] : c->cells) EXPECT_EQ((*CellAt(game, cx, cy))["filled"], true) << cx << "," << cy;
        EXPECT_EQ(game["pen"]["cell"], Value::array({c->cells.back().first, c->cells.back().second}))
            << "the stamp ends where the finger is";
    }
    EXPECT_EQ(program.Quit(), 0);
}

TEST(GameFeel, TheOverviewAndEveryCellOfTheTallestZonesLieBetweenTheTopPanelAndThePaletteBar) {
    // The shipped pictures' tallest zones: for each height of them, the widest and a picture; and
    // the picture tallest for its width, whose overview is the hardest to fit.
    std::map<int, std::pair<int, std::pair<std::string, int>>> byHeight; // height → width, picture, zone
    std::pair<double, std::pair<std::string, int>> narrowest{0, {}};      // height / width, picture, zone
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(PIXELGEM_SOURCE_DIR) / "assets" / "Images")) {
        std::ifstream in(entry.path(), std::ios::binary);
        unsigned char header[24] = {};
        if (!in.read(reinterpret_cast<char*>(header), 24)) continue;
        auto word = [&](int at) { return int(header[at]) << 24 | int(header[at + 1]) << 16 | int(header[at + 2]) << 8 | int(header[at + 3]); };
        const int width = word(16), height = word(20);
        const pg::PageArea area = pg::CreatePageInfos(width, height, pg::PageSize{10, 20});
        const pg::PageInfo* tallest = nullptr;
        for (const pg::PageInfo& p : area.Pages)
            if (!tallest || std::pair(p.YArea.Length(), p.XArea.Length()) > std::pair(tallest->YArea.Length(), tallest->XArea.Length()))
                tallest = &p;
        if (!tallest || width <= 0) continue;
        auto& widest = byHeight[tallest->YArea.Length()];
        if (tallest->XArea.Length() > widest.first)
            widest = {tallest->XArea.Length(), {entry.path().stem().string(), tallest->Index}};
        if (area.Pages.size() > 1 && double(height) / width > narrowest.first)
            narrowest = {double(height) / width, {entry.path().stem().string(), tallest->Index}};
    }
    ASSERT_GE(byHeight.size(), 5u);
    ASSERT_EQ(byHeight.rbegin()->first, 20) << "zones of 20 rows are among them";
    ASSERT_GT(narrowest.first, 2.0) << "a picture more than twice as tall as wide is among them";
    std::vector<std::pair<std::string, int>> pictures{narrowest.second};
    for (const auto& [height, widest] : byHeight)
        if (widest.second != narrowest.second) pictures.push_back(widest.second);
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.first + ", zone " + std::to_string(picture.second));
        auto dir = E2eFolder("zones_" + picture.first);
        ScriptedProgram program(dir, {"--open", picture.first});
        Consent(program);
        Value game = program.State()["game"];
        const int top = game["topPanel"][1].get<int>() + game["topPanel"][3].get<int>();
        const int bottom = game["paletteBar"][1].get<int>();
        // The overview shows every zone between the panels, so a tap on a zone's middle opens it.
        for (const auto& z : game["zones"]) {
            if (z["rect"].is_null()) continue;
            const auto& r = z["rect"];
            EXPECT_GE(r[1].get<int>(), top) << "zone " << z["index"] << " in the overview";
            EXPECT_LE(r[1].get<int>() + r[3].get<int>(), bottom) << "zone " << z["index"] << " in the overview";
        }
        OpenZone(program, picture.second);
        game = program.State()["game"];
        ASSERT_EQ(game["openZone"], picture.second);
        const std::array<int, 4> zone = ZoneCells(game);
        int seen = 0;
        for (const auto& c : game["cells"]) {
            const int x = c["x"], y = c["y"];
            if (x < zone[0] || x >= zone[2] || y < zone[1] || y >= zone[3]) continue;
            ++seen;
            const auto& r = c["rect"];
            EXPECT_GE(r[1].get<int>(), top) << x << "," << y << " under the top panel";
            EXPECT_LE(r[1].get<int>() + r[3].get<int>(), bottom) << x << "," << y << " under the palette bar";
            EXPECT_GE(r[0].get<int>(), 0) << x << "," << y;
            EXPECT_LE(r[0].get<int>() + r[2].get<int>(), 540) << x << "," << y;
        }
        EXPECT_EQ(seen, (zone[2] - zone[0]) * (zone[3] - zone[1])) << "every cell of the zone is on screen";
        program.Quit();
        std::filesystem::remove_all(dir);
    }
}

TEST(GameFeel, ThePaletteTurnsItsPageAtEverySwipeFromTheMomentAZoneOpens) {
    // A picture in progress of 28 numbers in two zones of 10 × 20, each holding every number, so
    // a zone's palette has pages.
    auto dir = E2eFolder("palette_pages");
    const std::string key = "1999999999997";
    std::filesystem::create_directories(dir / "Progress");
    std::filesystem::create_directories(dir / "Downloads/Images");
    pg::Image picture(20, 20, {0, 0, 0, 255});
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 20; ++y) {
            const int n = (x % 10 + 10 * y) % 28;
            picture.SetPixel(x, y, {std::uint8_t(30 + 8 * n), std::uint8_t(n % 2 ? 60 : 200), std::uint8_t(n % 4 < 2 ? 90 : 220), 255});
        }
    ASSERT_TRUE(pg::files::WriteAtomic(dir / "Downloads/Images" / (key + ".png"), *pg::image::EncodePng(picture)).Ok());
    pg::ImageProgressData record(key);
    record.Progress = pg::ProgressGrid(20, 20);
    record.Progress->Set(19, 19, true);
    record.UpdateProgress();
    ASSERT_TRUE(pg::files::WriteAtomic(dir / "Progress" / (key + ".sfs"), record.ToBytes()).Ok());

    ScriptedProgram program(dir, {"--open", key});
    Consent(program);
    Value game = program.State()["game"];
    ASSERT_EQ(game["key"], key);
    ASSERT_EQ(game["palette"].size(), 28u);
    const auto& zone = game["zones"][0]["rect"];
    program.Ok("tap " + Centre(zone));
    // The first palette number on screen, once the bar shows the zone's palette.
    auto first = [](const Value& s) {
        int number = 0;
        for (const auto& e : s["game"]["palette"])
            if (!e["rect"].is_null() && e["rect"][0].get<int>() >= 0 && e["rect"][0].get<int>() < 540 &&
                (number == 0 || e["number"].get<int>() < number))
                number = e["number"].get<int>();
        return number;
    };
    ASSERT_TRUE(program.WaitUntil([&](const Value& s) { return !s["game"]["openZone"].is_null() && first(s) > 0; }, 30));
    const int y = Value(program.State()["game"]["paletteBar"])[1].get<int>() + 60;
    // Swipes across the bar as a finger makes them, one after the other while the camera still
    // flies in and after: three pages on, then one back.
    int page = first(program.State());
    for (const auto& [from, to] : {std::pair{470, 120}, std::pair{470, 120}, std::pair{470, 120}, std::pair{120, 470}}) {
        program.Ok("drag " + std::to_string(from) + " " + std::to_string(y) + " " + std::to_string(to) + " " +
                   std::to_string(y) + " 0.25");
        program.Ok("wait 0.6");
        const int now = first(program.State());
        if (to < from) EXPECT_GT(now, page) << "a swipe to the left shows the next page";
        else EXPECT_LT(now, page) << "a swipe to the right shows the page before";
        page = now;
    }
    program.Quit();
    std::filesystem::remove_all(dir);
}

TEST(GameFeel, EveryLayoutTheRemoteConfigurationChoosesKeepsEveryButtonReachable) {
    for (const char* swap : {"0", "1"}) {
        SCOPED_TRACE(std::string("colors_and_tools_swap ") + swap);
        auto dir = E2eFolder(std::string("swap_") + swap, {{"tutorial_picture", "0"}, {"colors_and_tools_swap", swap}});
        ScriptedProgram program(dir, {"--open", kBigPicture});
        Consent(program);
        OpenZone(program, 9);
        Value state = program.State();
        int buttons = 0;
        for (const auto& w : state["widgets"]) {
            const std::string path = w["path"];
            if (path.rfind("GameWindow/", 0) != 0) continue;
            ++buttons;
            EXPECT_EQ(w["interactable"], true) << path;
        }
        EXPECT_GE(buttons, 5) << "back, settings, zoom, palette and tools";
        // The palette's background goes with its bar: at the top it stays within the top panel.
        const Value& bar = state["game"]["paletteBar"];
        const Value& top = state["game"]["topPanel"];
        if (std::string(swap) == "1") {
            EXPECT_LE(bar[1].get<int>() + bar[3].get<int>(), top[1].get<int>() + top[3].get<int>() + 2) << bar;
        }
        ASSERT_TRUE(program.TapWidget("top_parent/settings_button"));
        program.Ok("wait 0.6");
        EXPECT_EQ(program.State()["top"], "SettingsWindow");
        program.Ok("key Escape");
        program.Ok("wait 0.6");
        ASSERT_EQ(program.State()["top"], "GameWindow");
        ASSERT_TRUE(program.TapWidget("top_parent/back_button"));
        EXPECT_TRUE(program.WaitForMenu()) << "back leads to the menu";
        EXPECT_EQ(program.Quit(), 0);
        std::filesystem::remove_all(dir);
    }
}

// In the overview the zoom button in the bottom right corner covers no zone, whatever the
// picture's shape: a tall one of two zones side by side, a square one of many.
TEST(GameFeel, TheZoomButtonCoversNoZoneOfTheOverview) {
    for (const std::string& picture : {std::string("1641859200000"), std::string(kBigPicture)}) {
        SCOPED_TRACE(picture);
        auto dir = E2eFolder("overview_" + picture);
        ScriptedProgram program(dir, {"--open", picture});
        Consent(program);
        const Value state = program.State();
        const Value* zoom = ScriptedProgram::Widget(state, "zoom_button");
        ASSERT_NE(zoom, nullptr);
        const auto& b = (*zoom)["rect"];
        int zones = 0;
        for (const auto& z : state["game"]["zones"]) {
            if (z["rect"].is_null()) continue;
            ++zones;
            const auto& r = z["rect"];
            const bool apart = r[0].get<int>() + r[2].get<int>() <= b[0].get<int>() || b[0].get<int>() + b[2].get<int>() <= r[0].get<int>() ||
                               r[1].get<int>() + r[3].get<int>() <= b[1].get<int>() || b[1].get<int>() + b[3].get<int>() <= r[1].get<int>();
            EXPECT_TRUE(apart) << "zone " << z["index"] << " at " << r << " under the zoom button at " << b;
        }
        EXPECT_GE(zones, 2);
        EXPECT_EQ(program.Quit(), 0);
        std::filesystem::remove_all(dir);
    }
}

TEST(GameFeel, ZoomedInTheBoardPansUnderADragOffThePenAndTheWheelZoomsForwardIn) {
    auto dir = E2eFolder("pan");
    ScriptedProgram program(dir, {"--open", kBigPicture});
    Consent(program);
    OpenZone(program, 9);
    Value game = program.State()["game"];
    const int filled = int(Filled(game).size());
    const auto pen = game["pen"];
    auto cellRect = [](const Value& g, int x, int y) { return (*CellAt(g, x, y))["rect"]; };
    const int cx = pen["cell"][0], cy = pen["cell"][1];
    const int size = cellRect(game, cx, cy)[2];

    // Forward brings the board closer, back takes it away again, around the same pen.
    program.Ok("wheel 270 400 3");
    game = program.State()["game"];
    EXPECT_GT(cellRect(game, cx, cy)[2].get<int>(), size + 5) << "forward zooms in";
    program.Ok("wheel 270 400 -3");
    game = program.State()["game"];
    EXPECT_NEAR(cellRect(game, cx, cy)[2].get<int>(), size, 1) << "back zooms out to the zone's view";
    program.Ok("wheel 270 400 4");
    game = program.State()["game"];
    const Value before = cellRect(game, cx, cy);
    ASSERT_GT(before[2].get<int>(), size + 5);

    // A drag that starts well away from the pen takes the board with it and places nothing.
    const auto& at = game["pen"]["screen"];
    double x = at[0].get<double>() + 150, y = at[1].get<double>() + 120;
    program.Ok("down " + Point(x, y));
    Swipe(program, x, y, x - 90, y - 60, 600);
    program.Ok("up " + Point(x, y));
    program.Ok("wait 0.5");
    game = program.State()["game"];
    const Value after = cellRect(game, cx, cy);
    EXPECT_NEAR(after[0].get<int>() - before[0].get<int>(), -90, 3) << "the board followed the finger";
    EXPECT_NEAR(after[1].get<int>() - before[1].get<int>(), -60, 3);
    EXPECT_EQ(int(Filled(game).size()), filled) << "panning places nothing";
    EXPECT_EQ(game["pen"]["cell"], pen["cell"]) << "the pen stays on its cell";
    EXPECT_EQ(program.Quit(), 0);
}

TEST(GameFeel, TheGameScreenWearsTheSkin) {
    const pg::SkinsInfo skins =
        pg::SkinsInfo::Load(std::filesystem::path(PIXELGEM_SOURCE_DIR) / "assets/config/skins_info.json", nullptr);
    for (const char* theme : {"0", "1"}) {
        SCOPED_TRACE(std::string("app_thems ") + theme);
        const pg::SkinInfo* skin = skins[std::string(theme) == "1" ? pg::SkinType::wood : pg::SkinType::blue];
        ASSERT_TRUE(skin);
        auto dir = E2eFolder(std::string("skin_") + theme, {{"tutorial_picture", "0"}, {"app_thems", theme}});
        // The remote skin is taken from the second session on.
        for (int session = 0; session < 2; ++session) {
            ScriptedProgram program(dir);
            if (session == 0) {
                ASSERT_TRUE(program.AcceptConsent());
            }
            EXPECT_EQ(program.Quit(), 0);
        }
        ScriptedProgram program(dir, {"--open", kBigPicture});
        Consent(program);
        const Value overview = program.State()["game"];
        auto shot = [&](const std::string& name) {
            program.Ok("shot " + (dir / name).string());
            auto bytes = pg::files::ReadAll(dir / name);
            EXPECT_TRUE(bytes.Ok());
            auto image = bytes.Ok() ? pg::image::Decode(*bytes) : pg::Result<pg::Image>(pg::Error("no shot"));
            EXPECT_TRUE(image.Ok());
            return image.Ok() ? *image : pg::Image(1, 1);
        };
        auto expectColour = [](const pg::Image& image, int x, int y, pg::Color want, const char* what) {
            const pg::Rgba8 got = image.GetPixel(x, y);
            const int r = int(std::lround(want.r * 255)), g = int(std::lround(want.g * 255)), b = int(std::lround(want.b * 255));
            EXPECT_LE(std::abs(got.R - r) + std::abs(got.G - g) + std::abs(got.B - b), 12)
                << what << " at " << x << "," << y << ": " << int(got.R) << " " << int(got.G) << " " << int(got.B);
        };
        // Behind the picture, between the top panel and its first row.
        const pg::Image first = shot("overview.png");
        int pictureTop = 960;
        for (const auto& z : overview["zones"]) pictureTop = std::min(pictureTop, z["rect"][1].get<int>());
        const int below = overview["topPanel"][1].get<int>() + overview["topPanel"][3].get<int>();
        ASSERT_GT(pictureTop - below, 20);
        expectColour(first, 270, (below + pictureTop) / 2, skin->GetColor(pg::ChangeableElementType::GameBoard), "the board");

        OpenZone(program, 9);
        const Value state = program.State();
        const pg::Image zone = shot("zone.png");
        // The chosen tool's button and an unchosen one's, just inside their left edges.
        for (const auto& w : state["widgets"]) {
            const std::string path = w["path"];
            if (path.find("/tool_") == std::string::npos) continue;
            const auto& r = w["rect"];
            const bool chosen = path.back() == '2'; // the single cell is chosen on a first visit
            expectColour(zone, r[0].get<int>() + 6, r[1].get<int>() + r[3].get<int>() / 2,
                         skin->GetColor(chosen ? pg::ChangeableElementType::GameAccent : pg::ChangeableElementType::GameToolIdle),
                         path.c_str());
        }
        EXPECT_EQ(program.Quit(), 0);
        std::filesystem::remove_all(dir);
    }
}
