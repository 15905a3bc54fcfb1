// pixelgem-tool reduce: the game's reduction over a whole picture, written as RGB PNG.
#include "create/TextureExtensions.h"
#include "platform/Files.h"
#include "platform/image/ImageCodec.h"

#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace pg;

namespace {

const fs::path kPhotos = fs::path(PIXELGEM_SOURCE_DIR) / "tests/create/photos";

struct ReduceTool : ::testing::Test {
    // The process id keeps test runs going on at the same time out of each other's folders. Within
    // one process the tests share the name, so TearDown has to empty it for the next.
    fs::path dir = fs::temp_directory_path() / ("pixelgem_reduce_" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    // The arguments go into a shell command as they are, so callers must put quotes round each
    // path themselves. Error output is dropped and only the result of the run is looked at.
    test::ToolRun Reduce(const std::string& args) {
        return test::RunCommand(std::string("'") + PIXELGEM_TOOL_PATH + "' reduce " + args + " 2>/dev/null");
    }
};

} // namespace

TEST_F(ReduceTool, WritesExactlyTheGameReductionAsRgb) {
    for (const char* name : {"chelsea.png", "rocket.jpg"}) {
        fs::path out = dir / "out.png";
        ASSERT_EQ(Reduce("'" + (kPhotos / name).string() + "' --colors 12 '" + out.string() + "'").Status, 0) << name;

        auto source = image::Decode(*files::ReadAll(kPhotos / name));
        ASSERT_TRUE(source.Ok());
        Image expected = *source;
        TextureExtensions::ReduceImageColors(expected, 12);

        auto bytes = files::ReadAll(out);
        ASSERT_TRUE(bytes.Ok());
        // In a PNG the signature takes 8 bytes, the IHDR length and name 8, width and height 8 and
        // the bit depth 1, so the colour type sits at offset 25. The size check keeps that index
        // in range.
        ASSERT_GT(bytes->size(), 26u);
        EXPECT_EQ((*bytes)[25], 2) << "colour type: RGB";
        auto written = image::Decode(*bytes);
        ASSERT_TRUE(written.Ok());
        EXPECT_TRUE(*written == expected) << name;

        std::set<std::uint32_t> colours;
        for (int y = 0; y < written->Height(); ++y)
            for (int x = 0; x < written->Width(); ++x) colours.insert(written->GetPixel(x, y).Packed());
        EXPECT_LE(colours.size(), 12u);
        EXPECT_GE(colours.size(), 8u) << "a photo uses most of its palette";
    }
}

// Status 2 stands for bad arguments (no --colors, zero, trailing letters) and 1 for input that
// cannot be decoded. All four runs name the same output, so the final check covers each of them.
TEST_F(ReduceTool, RefusesBadArgumentsAndFilesThatAreNotImages) {
    fs::path junk = dir / "junk.png";
    ASSERT_TRUE(files::WriteAtomic(junk, std::string_view("not a picture")).Ok());
    const std::string photo = "'" + (kPhotos / "chelsea.png").string() + "'";
    const std::string out = "'" + (dir / "o.png").string() + "'";
    EXPECT_EQ(Reduce(photo + " " + out).Status, 2);
    EXPECT_EQ(Reduce(photo + " --colors 0 " + out).Status, 2);
    EXPECT_EQ(Reduce(photo + " --colors 12x " + out).Status, 2);
    EXPECT_EQ(Reduce("'" + junk.string() + "' --colors 8 " + out).Status, 1);
    EXPECT_FALSE(fs::exists(dir / "o.png"));
}
