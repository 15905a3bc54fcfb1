// The include rules of src/: every quoted include is rooted at a layer ("base/Log.h"). The build
// lets a layer see only its own headers and those of the layers below it, but a quoted include is
// looked up beside the including file first, so "../game/X.h" or an absolute path would reach any
// folder unchecked. The picture model is pure data: it uses the base, never the engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The path of a quoted include on this line, if it is one.
std::optional<std::string_view> QuotedInclude(std::string_view line) {
    auto skipSpaces = [&] {
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    };
    skipSpaces();
    if (!line.starts_with('#')) return std::nullopt;
    line.remove_prefix(1);
    skipSpaces();
    if (!line.starts_with("include")) return std::nullopt;
    line.remove_prefix(7);
    skipSpaces();
    if (!line.starts_with('"')) return std::nullopt;
    line.remove_prefix(1);
    std::size_t end = line.find('"');
    if (end == std::string_view::npos) return std::nullopt;
    return line.substr(0, end);
}

// Why the include on this line of a file in `layer` breaks the rules, or nothing.
std::optional<std::string> Refusal(std::string_view layer, std::string_view line) {
    auto path = QuotedInclude(line);
    if (!path) return std::nullopt;
    if (path->starts_with('/')) return "an absolute include";
    fs::path p{std::string(*path)};
    for (const auto& part : p)
        if (part == "..") return "an include that climbs out of its folder";
    if (layer == "model" && path->starts_with("engine/")) return "the model includes the engine";
    return std::nullopt;
}

} // namespace

TEST(IncludeRules, RefusesClimbingAbsoluteAndModelToEngineIncludes) {
    struct Case {
        const char* Layer;
        const char* Line;
        bool Refused;
    } cases[] = {
        {"menu", "#include \"../game/GameWindow.h\"", true},
        {"menu", "  #  include \"menu/../game/GameWindow.h\"", true},
        {"menu", "#include \"/work/src/game/GameWindow.h\"", true},
        {"model", "#include \"engine/scene/GameObject.h\"", true},
        {"menu", "#include \"game/seams/PictureOpener.h\"", false},
        {"model", "#include \"base/Result.h\"", false},
        {"game", "#include \"engine/scene/GameObject.h\"", false},
        {"menu", "#include <glm/glm.hpp>", false},
        {"menu", "// #include \"../game/GameWindow.h\" is how not to do it", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        EXPECT_EQ(Refusal(c.Layer, c.Line).has_value(), c.Refused);
    }
}

TEST(IncludeRules, EverySourceUnderSrcKeepsThem) {
    const fs::path src = fs::path(PIXELGEM_SOURCE_DIR) / "src";
    ASSERT_TRUE(fs::is_directory(src));
    std::vector<std::string> broken;
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        ++files;
        const fs::path relative = fs::relative(entry.path(), src);
        const std::string layer = relative.begin()->string();
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number)
            if (auto why = Refusal(layer, line))
                broken.push_back(relative.string() + ":" + std::to_string(number) + ": " + *why + ": " + line);
    }
    EXPECT_GT(files, 100u);
    std::string list;
    for (const auto& b : broken) list += b + "\n";
    EXPECT_TRUE(broken.empty()) << list;
}
