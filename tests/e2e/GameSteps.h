#pragma once
// Steps of playing a picture through the scripted program: waiting for it, opening a zone, finding
// the cells that take a diamond now and placing one by dragging the pen onto a cell; and the
// analytics events it sent.
#include "ScriptedProgram.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace pgtest {

// The names of the analytics events the program sent, in order.
inline std::vector<std::string> Events(const std::filesystem::path& dir) {
    std::ifstream in(dir / "analytics" / "secondary.jsonl");
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);) {
        auto at = line.find("\"event\":\"");
        if (at == std::string::npos) continue;
        at += 9;
        names.push_back(line.substr(at, line.find('"', at) - at));
    }
    return names;
}

// "x y" of the middle of a state rectangle.
inline std::string Centre(const pg::json::Value& rect) {
    return std::to_string(rect[0].get<int>() + rect[2].get<int>() / 2) + " " +
           std::to_string(rect[1].get<int>() + rect[3].get<int>() / 2);
}

inline bool GameReady(const pg::json::Value& state) { return state["game"].is_object() && state["game"]["ready"] == true; }

// Accepts the consent window of a first start and waits for the picture given with --open to be
// ready, or, for a key that opens nothing, for the menu.
inline void Consent(ScriptedProgram& program, bool opensAPicture = true) {
    auto started = [opensAPicture](const pg::json::Value& s) {
        return opensAPicture ? GameReady(s) : ScriptedProgram::MenuShown(s);
    };
    program.WaitUntil([&](const pg::json::Value& s) { return started(s) || ScriptedProgram::Widget(s, "acceptButton"); }, 30);
    if (program.TapWidget("acceptButton")) program.Ok("wait 1");
    program.WaitUntil(started, 30);
    program.Ok("wait 0.6");
}

// Taps the first unfinished zone of the overview (or the one of `index`) and waits for the pen
// to land. Pictures load on background reads, so a loaded machine takes more frames.
inline void OpenZone(ScriptedProgram& program, int index = -1) {
    program.WaitUntil(GameReady, 30);
    pg::json::Value game = program.State()["game"];
    ASSERT_TRUE(game.is_object());
    if (!game["openZone"].is_null()) return;
    for (const auto& z : game["zones"])
        if (!z["complete"].get<bool>() && (index < 0 || z["index"].get<int>() == index)) {
            program.Ok("tap " + Centre(z["rect"]));
            program.Ok("wait 2.6");
            program.WaitUntil([](const pg::json::Value& s) { return !s["game"]["openZone"].is_null(); }, 30);
            return;
        }
    FAIL() << "no zone to open";
}

struct Cell {
    int x, y;
    std::string rect;
};

// Cells of the selected number that take a diamond now, and the filled ones.
inline std::vector<Cell> Selectable(const pg::json::Value& game) {
    std::vector<Cell> out;
    for (const auto& c : game["cells"])
        if (c["selected"].get<bool>() && !c["filled"].get<bool>()) out.push_back({c["x"], c["y"], Centre(c["rect"])});
    return out;
}
inline std::set<std::pair<int, int>> Filled(const pg::json::Value& game) {
    std::set<std::pair<int, int>> out;
    for (const auto& c : game["cells"])
        if (c["filled"].get<bool>()) out.insert({c["x"].get<int>(), c["y"].get<int>()});
    return out;
}

// The cell nearest to the pen (a drag to it crosses no other cell that takes a diamond, so it
// places there alone: a drag places on every fitting cell it passes).
inline Cell Nearest(const pg::json::Value& game, const std::vector<Cell>& cells) {
    const auto& pen = game["pen"]["screen"];
    const double px = pen[0].get<double>(), py = pen[1].get<double>();
    Cell best = cells.front();
    double bestDistance = 1e18;
    for (const Cell& c : cells)
        for (const auto& v : game["cells"])
            if (v["x"] == c.x && v["y"] == c.y) {
                const auto& r = v["rect"];
                const double dx = r[0].get<double>() + r[2].get<double>() / 2 - px;
                const double dy = r[1].get<double>() + r[3].get<double>() / 2 - py;
                if (dx * dx + dy * dy < bestDistance) bestDistance = dx * dx + dy * dy, best = c;
            }
    return best;
}

// Presses at the pen, moves onto the cell and lets go, as a player would.
inline void DragPenTo(ScriptedProgram& program, const pg::json::Value& game, const std::string& cell) {
    const auto& pen = game["pen"]["screen"];
    const int px = pen[0].get<int>(), py = pen[1].get<int>();
    program.Ok("down " + std::to_string(px) + " " + std::to_string(py));
    int cx = 0, cy = 0;
    std::sscanf(cell.c_str(), "%d %d", &cx, &cy);
    // A cell under the pen itself: a little way off first, so that the drag begins.
    if ((cx - px) * (cx - px) + (cy - py) * (cy - py) < 12 * 12)
        program.Ok("move " + std::to_string(px + 14) + " " + std::to_string(py));
    program.Ok("move " + cell);
    program.Ok("wait 0.12");
    program.Ok("up " + cell);
    program.Ok("wait 0.05");
}

// The open zone's cells: [first x, first y, end x, end y].
inline std::array<int, 4> ZoneCells(const pg::json::Value& game) {
    for (const auto& z : game["zones"])
        if (z["index"] == game["openZone"]) {
            const auto& c = z["cells"];
            return {c[0].get<int>(), c[1].get<int>(), c[2].get<int>(), c[3].get<int>()};
        }
    return {0, 0, 0, 0};
}

} // namespace pgtest
