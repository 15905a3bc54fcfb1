// pixelgem-tool create: a photo becomes an own picture in a private folder, as "use" stores it.
#include "data/library/LibraryInfo.h"
#include "data/serialization/Serializer.h"
#include "platform/Files.h"
#include "platform/image/ImageCodec.h"

#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace pg;

namespace {

// Runs the command-line tool as a process of its own and judges it by its exit status, its first
// printed line and what it leaves in a private folder made afresh for each test. Create() starts
// the tool on that folder; StoredKeys() and Pngs() read back the library and the picture files,
// which must agree with each other.
const fs::path kPhotos = fs::path(PIXELGEM_SOURCE_DIR) / "tests/create/photos";

struct CreateTool : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("pixelgem_create_tool_" + std::to_string(::getpid()));
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // The quotes keep paths with spaces whole. Error output is dropped, so Out holds only what the
    // tool prints as its result.
    test::ToolRun Create(const fs::path& photo, const std::string& value) {
        return test::RunCommand(std::string("'") + PIXELGEM_TOOL_PATH + "' create '" + photo.string() + "' --value " + value +
                                " --data-dir '" + dir.string() + "' 2>/dev/null");
    }
    std::vector<std::string> StoredKeys() const {
        LibraryInfo stored = Serializer::Deserialize<LibraryInfo>(dir / "Libraries/user_created_library.bin", LibraryInfo{});
        std::vector<std::string> keys;
        for (const auto& e : stored.Images) keys.push_back(e->Key);
        return keys;
    }
    std::size_t Pngs() const {
        std::size_t n = 0;
        std::error_code ec;
        // With the error code a missing folder counts as empty instead of throwing, as when
        // nothing was ever stored.
        for (const auto& e : fs::directory_iterator(dir / "Downloads/Images", ec)) n += e.path().extension() == ".png";
        return n;
    }
};

} // namespace

TEST_F(CreateTool, StoresTheSquareForTheSliderValueAndPrintsItsKey) {
    struct Case {
        const char* Photo;
        const char* Value;
        int Side;
        int MaxColours;
    };
    // Default limits: side 20 + 10 per step, colours 8 to 40 over 6 steps.
    const Case cases[] = {{"chelsea.png", "0", 20, 8}, {"rocket.jpg", "2.5", 40, 21}, {"chelsea.png", "6", 80, 40}};
    std::vector<std::string> keys;
    for (const Case& c : cases) {
        test::ToolRun run = Create(kPhotos / c.Photo, c.Value);
        ASSERT_EQ(run.Status, 0) << c.Photo;
        std::string key = run.Out.substr(0, run.Out.find('\n'));
        ASSERT_EQ(key.size(), 13u) << run.Out;
        keys.push_back(key);
        auto png = files::ReadAll(dir / "Downloads/Images" / (key + ".png"));
        ASSERT_TRUE(png.Ok()) << key;
        auto picture = image::Decode(*png);
        ASSERT_TRUE(picture.Ok());
        EXPECT_EQ(picture->Width(), c.Side);
        EXPECT_EQ(picture->Height(), c.Side);
        std::set<std::uint32_t> colours;
        for (int y = 0; y < c.Side; ++y)
            for (int x = 0; x < c.Side; ++x) colours.insert(picture->GetPixel(x, y).Packed());
        EXPECT_LE(int(colours.size()), c.MaxColours) << c.Value;
        // The lower bound catches a picture that has collapsed to a few colours, which the upper
        // bound alone would accept.
        EXPECT_GE(int(colours.size()), c.MaxColours / 2) << c.Value;
    }
    // The runs share one folder, so the library must keep earlier pictures and list the keys in
    // the order they were made.
    EXPECT_EQ(StoredKeys(), keys);
}

TEST_F(CreateTool, AFileThatIsNotAWholeImageStoresNothing) {
    auto whole = files::ReadAll(kPhotos / "chelsea.png");
    ASSERT_TRUE(whole.Ok());
    files::Bytes cut(whole->begin(), whole->begin() + long(whole->size() / 2));
    ASSERT_TRUE(files::WriteAtomic(dir / "cut.png", cut).Ok());
    ASSERT_TRUE(files::WriteAtomic(dir / "text.jpg", std::string_view("hello")).Ok());
    // Status 1 means the photo could not be used, status 2 that the value was not acceptable.
    EXPECT_EQ(Create(dir / "cut.png", "2").Status, 1);
    EXPECT_EQ(Create(dir / "text.jpg", "2").Status, 1);
    EXPECT_EQ(Create(kPhotos / "chelsea.png", "7").Status, 2);   // beyond the slider
    EXPECT_EQ(Create(kPhotos / "chelsea.png", "two").Status, 2);
    EXPECT_EQ(Pngs(), 0u);
    EXPECT_TRUE(StoredKeys().empty());
}
