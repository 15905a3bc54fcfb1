/*
 * Checks the JSON form of object graphs, both through the command-line tool's decode command and
 * by calling the reader and the JSON printer directly. Tool runs go through a shell, with exit
 * status, output and error text kept apart, so a failure can be shown to print nothing but an
 * error line. The last test builds its input byte by byte to get a chain of references far deeper
 * than a call stack could follow, then reads, prints and writes it.
 */
#include "NrbfTestFiles.h"

#include "data/serialization/NrbfJson.h"
#include "data/serialization/NrbfReader.h"
#include "support/ToolRun.h"
#include "data/serialization/NrbfWriter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

using namespace pg;

namespace {

struct ToolRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// Runs decode on one file. Standard error is sent to a temporary file, named by process id, so
// that it can be checked apart from the JSON. The path is put in single quotes for the shell and
// therefore must not contain one itself.
ToolRun Tool(const std::string& file) {
    std::string errPath = (std::filesystem::temp_directory_path() / ("pixelgem_nrbf_err_" + std::to_string(::getpid()))).string();
    test::ToolRun ran = test::RunCommand(std::string(PIXELGEM_TOOL_PATH) + " decode '" + file + "' 2>" + errPath);
    ToolRun run{ran.Status, std::move(ran.Out), {}};
    auto err = files::ReadText(errPath);
    // If the error file cannot be read, Err just stays empty.
    if (err.Ok()) run.Err = *err;
    std::filesystem::remove(errPath);
    return run;
}

} // namespace

TEST(NrbfTool, DecodePrintsTheGraphAsJson) {
    ToolRun run = Tool(test::NrbfSamplePath("tvarney_game_data.bin"));
    ASSERT_EQ(run.Status, 0) << run.Err;
    auto json = nlohmann::json::parse(run.Out);
    EXPECT_EQ(json["$class"], "TestData.GameData");
    EXPECT_EQ(json["$library"], "Program, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    EXPECT_EQ(json["$id"], 1);
    // Members in stream order, after the class, library and id.
    EXPECT_EQ(run.Out.find("{\"$class\": "), 0u);
    // Order is checked on the raw text, because nlohmann::json sorts the keys of an object and the
    // parsed value no longer shows it.
    EXPECT_LT(run.Out.find("\"$id\": 1"), run.Out.find("\"map\""));
    EXPECT_LT(run.Out.find("\"width\""), run.Out.find("\"height\""));
    EXPECT_LT(run.Out.find("\"map\""), run.Out.find("\"entities\""));
    const auto& tiles = json["map"]["tiles"];
    ASSERT_EQ(tiles.size(), 10u); // a 10 x 10 rectangular array as nested arrays
    ASSERT_EQ(tiles[0].size(), 10u);
    EXPECT_EQ(tiles[0][0]["$class"], "TestData.Tile");
    // Entities are printed where first met (inside a tile) and referred to afterwards.
    const auto& items = json["entities"]["_items"];
    ASSERT_EQ(items.size(), 4u);
    EXPECT_TRUE(items[0].contains("$ref"));
    EXPECT_TRUE(items[3].is_null());
    // Passes for a missing member as well as for a null one: operator[] on a mutable json object
    // adds an absent key as null.
    EXPECT_EQ(json["entities"]["$library"], nullptr);
}

TEST(NrbfTool, DecodeShowsPrimitivesAsNumbersAndBooleans) {
    auto graph = nrbf::ReadGraph(test::NrbfSample("tvarney_primitives.bin"));
    ASSERT_TRUE(graph.Ok());
    auto json = nlohmann::json::parse(nrbf::ToJson(*graph));
    EXPECT_EQ(json["bool_v"], true);
    EXPECT_EQ(json["long_v"].get<std::int64_t>(), -9122372936854775843);
    // Above 9223372036854775807, the largest signed 64-bit value, so it has to be printed as
    // unsigned.
    EXPECT_EQ(json["ulong_v"].get<std::uint64_t>(), 17446744973709521615ull);
    EXPECT_FLOAT_EQ(json["float_v"].get<float>(), 745.01f);
    EXPECT_TRUE(json["decimal_v"].is_number());
    auto strings = nrbf::ReadGraph(test::NrbfSample("tvarney_string_array.bin"));
    ASSERT_TRUE(strings.Ok());
    // The repeated "Hello World" is printed in full both times, not as a $ref, and null stays
    // distinct from "".
    EXPECT_EQ(nlohmann::json::parse(nrbf::ToJson(*strings)),
              nlohmann::json::parse(R"(["Hello World", "This is a test string", null, "", null, null, null, "Hello World", ""])"));
}

TEST(NrbfTool, DecodeOfADamagedGraphFailsWithOneLine) {
    auto bytes = test::NrbfSample("touki_list_int32.bin");
    // The start of the file stays intact, so reading gets under way and fails at the missing end.
    bytes.resize(bytes.size() - 10);
    auto path = std::filesystem::temp_directory_path() / ("pixelgem_nrbf_cut_" + std::to_string(::getpid()) + ".bin");
    ASSERT_TRUE(files::WriteAtomic(path, bytes).Ok());
    ToolRun run = Tool(path.string());
    EXPECT_EQ(run.Status, 1);
    // No partial JSON may come out before the damage is found.
    EXPECT_TRUE(run.Out.empty());
    EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
    EXPECT_NE(run.Err.find("error:"), std::string::npos) << run.Err;
    std::filesystem::remove(path);
}

TEST(NrbfTool, AVeryLongChainOfObjectsPrintsWithoutRecursion) {
    // 200,000 objects, each referring to the next: a hostile file must not exhaust the stack.
    std::vector<std::uint8_t> s = {0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0};
    // Appends the four bytes lowest first: 200000, which is 0x00030D40, becomes 40 0D 03 00.
    auto i32 = [&](std::int32_t v) {
        for (int k = 0; k < 4; ++k) s.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    };
    const std::int32_t count = 200000;
    s.push_back(2); // untyped class record: id 1, class "N", one member "n"
    i32(1);
    s.insert(s.end(), {1, 'N', 1, 0, 0, 0, 1, 'n'});
    // A reference record: the object's member "n" points ahead to id 2, which has not been read at
    // this point.
    s.push_back(9);
    i32(2);
    for (std::int32_t id = 2; id <= count; ++id) {
        s.push_back(1); // ClassWithId: same layout
        i32(id);
        // The second number names the object whose class layout is reused, here object 1.
        i32(1);
        if (id < count) {
            s.push_back(9);
            i32(id + 1);
        } else {
            // A null record ends the chain at the last object.
            s.push_back(10);
        }
    }
    s.push_back(11);
    auto graph = nrbf::ReadGraph(s);
    ASSERT_TRUE(graph.Ok()) << graph.Message();
    std::string json = nrbf::ToJson(*graph);
    EXPECT_NE(json.find("\"$id\": 200000, \"n\": null"), std::string::npos);
    // One brace per object: a $ref printed in place of an object would add a brace of its own and
    // upset the count.
    EXPECT_EQ(std::count(json.begin(), json.end(), '{'), count);
    // Writing walks the chain without recursion too.
    auto written = nrbf::WriteGraph(*graph);
    ASSERT_TRUE(written.Ok());
    // Byte equality means the writer keeps ids, record order and the reuse of the class layout
    // exactly as they were read.
    EXPECT_EQ(*written, s);
}
