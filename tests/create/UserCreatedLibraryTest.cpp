// The player's own pictures: creation, deletion, and what a failed write leaves behind.
#include "create/UserCreatedLibrary.h"

#include "data/ProgressFixture.h"
#include "data/library/LibraryManager.h"
#include "platform/image/ImageCodec.h"
#include "platform/prefs/SqlitePreferenceStore.h"
#include "services/ui/Toasts.h"
#include "support/RealTimePump.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace pg::testing {
namespace {

// Saves picture images as files the way the content loader does (one PNG per key), so the test
// can see what is left on disk.
class FolderImages final : public IDataManager {
public:
    // Only saving and removing touch the disk here. GetImage answers at once with a null image,
    // and the two info requests never call back, so a test that waited for either would not
    // finish.
    explicit FolderImages(fs::path folder) : folder_(std::move(folder)) {}
    fs::path PathOf(const std::string& key) const { return folder_ / (key + ".png"); }
    void GetLibraryInfo(LibraryCallback) override {}
    void GetImage(std::string, ImageCallback callback) override { callback(nullptr); }
    Task<Result<void>> SaveImageAsync(std::string key, files::Bytes bytes) override { co_return files::WriteAtomic(PathOf(key), bytes); }
    Task<> RemoveImageAsync(std::string key) override {
        (void)files::Remove(PathOf(key));
        // There is nothing to await in this body, so this statement is what makes it a coroutine
        // and lets it return a Task.
        co_return;
    }
    void GetLockitInfo(LockitCallback) override {}

private:
    fs::path folder_;
};

// Red follows x and green follows y, so every pixel differs and a flipped or transposed picture
// would not compare equal. The steps of 6 stay within a byte up to side 43 (42 × 6 = 252); beyond
// that the values wrap.
Image Square(int side) {
    Image image(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) image.SetPixel(x, y, {std::uint8_t(x * 6), std::uint8_t(y * 6), 90, 255});
    return image;
}

// Fixture that joins a real ProgressManager and LibraryManager with images kept as plain files.
// Tests can therefore compare three places after each operation: the store's memory, the stored
// document and the image folder.
class UserLibrary : public ProgressTest {
protected:
    void SetUp() override {
        ProgressTest::SetUp();
        progress = &Create();
        library = std::make_unique<LibraryManager>(progress, nullptr, *preferences);
        images = std::make_unique<FolderImages>(Private() / "Downloads" / "Images");
        // Toasts are reached through static calls, so one left pending by an earlier test would
        // otherwise show up in Shown().
        Toasts::Clear();
    }
    // Teardown runs from user to used: the store holds raw pointers to the library and the images,
    // and the library was given the progress manager. The base class cleans up last.
    void TearDown() override {
        own.reset();
        library.reset();
        ProgressTest::TearDown();
    }

    // Builds the store under test but does not initialise it; tests that need the existing
    // document loaded run Initialize() themselves. The callbacks capture the fixture, and
    // forgetting a picture only records its key. Without an argument the clock function is empty.
    UserCreatedLibrary& Make(std::function<std::int64_t()> now = {}) {
        own = std::make_unique<UserCreatedLibrary>(UserCreatedLibrary::Context{
            .Library = library.get(),
            .Data = images.get(),
            .FindPicture = [this](std::string_view key) { return progress->GetImageInfo(key); },
            .ForgetCurrentPicture = [this](std::string_view key) { forgotten.emplace_back(key); },
            .NowMilliseconds = std::move(now),
            .Root = {},
        });
        return *own;
    }
    // Hands the library manager a server library with pictures "a" and "b". Creation is refused
    // until this has happened, so successful tests call it first.
    void ServerLibrary() {
        auto server = std::make_shared<LibraryInfo>();
        server->Images = Entries({"a", "b"});
        library->SetLibrary(server);
    }
    template <class T>
    T Run(Task<T> task) {
        EXPECT_TRUE(test::PumpUntilDone(task, scheduler_, clock_, 10.0));
        if constexpr (!std::is_void_v<T>) return std::move(task).Result();
    }
    fs::path Document() const { return Private() / "Libraries" / "user_created_library.bin"; }
    // Reads the document from disk again instead of asking the store, so a change made only in
    // memory does not pass for a saved one.
    std::vector<std::string> StoredKeys() const {
        LibraryInfo stored = Serializer::Deserialize<LibraryInfo>(Document(), LibraryInfo{});
        return KeysOf(stored.Images);
    }
    // With the error code overload a folder that does not exist yet yields an empty range, and the
    // count is 0 instead of an exception.
    std::size_t PngCount() const {
        std::size_t n = 0;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(Private() / "Downloads" / "Images", ec)) n += e.path().extension() == ".png";
        return n;
    }

    std::unique_ptr<prefs::SqlitePreferenceStore> preferences = prefs::SqlitePreferenceStore::OpenInMemory();
    ProgressManager* progress = nullptr;
    std::unique_ptr<LibraryManager> library;
    std::unique_ptr<FolderImages> images;
    std::unique_ptr<UserCreatedLibrary> own;
    // The toasts raised so far, oldest first.
    std::vector<std::string> Shown() {
        while (Toasts::HasPending()) shown_.push_back(Toasts::TakeNext());
        return shown_;
    }
    // Taking a toast removes it from the queue, so those already taken are kept here and repeated
    // calls to Shown() return the whole list.
    std::vector<std::string> shown_;
    std::vector<std::string> forgotten;
};

TEST_F(UserLibrary, FirstPictureOnAFreshInstallMakesTheFolderDocumentAndImage) {
    ServerLibrary();
    UserCreatedLibrary& store = Make();
    Run(store.Initialize());
    EXPECT_TRUE(fs::is_directory(Private() / "Libraries"));

    Image square = Square(40);
    auto [ok, entry] = Run(store.CreateNewGame(&square, 2.0f));
    ASSERT_TRUE(ok);
    ASSERT_NE(entry, nullptr);
    // Keys are millisecond times; 13 digits covers 2001 to 2286.
    EXPECT_EQ(entry->Key.size(), 13u);
    EXPECT_TRUE(std::all_of(entry->Key.begin(), entry->Key.end(), ::isdigit));
    EXPECT_TRUE(entry->UserCreated);
    EXPECT_EQ(entry->Complexity, ImageComplexity::midi); // 1600 cells
    EXPECT_EQ(StoredKeys(), std::vector<std::string>{entry->Key});
    EXPECT_TRUE(progress->GetUserCreatedImageInfosList().Contains(entry));

    auto png = files::ReadAll(images->PathOf(entry->Key));
    ASSERT_TRUE(png.Ok());
    // Byte 25 of a PNG is the colour type: 8 signature bytes, 8 for chunk length and name, 4 + 4
    // for the sides and 1 for the bit depth come before it. Type 2 has no alpha, which loses
    // nothing as Square is opaque.
    EXPECT_EQ((*png)[25], 2) << "RGB";
    EXPECT_TRUE(*image::Decode(*png) == square);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(UserLibrary, PicturesMadeInTheSameMillisecondGetTheirOwnKeys) {
    ServerLibrary();
    // The clock stands still, so the second picture finds its key taken and moves on to the next
    // number.
    UserCreatedLibrary& store = Make([] { return std::int64_t(1700000000000); });
    Image square = Square(20);
    auto first = Run(store.CreateNewGame(&square, 0));
    auto second = Run(store.CreateNewGame(&square, 0));
    ASSERT_TRUE(first.first && second.first);
    EXPECT_EQ(StoredKeys(), (std::vector<std::string>{"1700000000000", "1700000000001"}));
    EXPECT_EQ(PngCount(), 2u);
}

TEST_F(UserLibrary, AFailedDocumentWriteKeepsTheOldFileAndLeavesNoImage) {
    // An old document large enough that a file-size limit stops it but not a small picture.
    LibraryInfo previous;
    for (int i = 0; i < 300; ++i) {
        auto e = Entry("16000000" + std::to_string(10000 + i));
        e->UserCreated = true;
        previous.Images.push_back(e);
    }
    ASSERT_TRUE(Serializer::Serialize(Document(), previous));
    const files::Bytes before = *files::ReadAll(Document());
    // Guards the fixture itself: the document must be well above the 6000 limit below. The picture
    // stays under it, with 20 rows of 1 + 60 bytes, 1220 before compression.
    ASSERT_GT(before.size(), 8000u);

    ServerLibrary();
    UserCreatedLibrary& store = Make();
    Run(store.Initialize());
    Image square = Square(20);
    std::pair<bool, ImageInfoPtr> result;
    {
        // The limit covers only the creation; it ends with this block, before the files are read
        // back.
        DiskFullAfter limit(6000);
        result = Run(store.CreateNewGame(&square, 0));
    }
    EXPECT_FALSE(result.first);
    EXPECT_EQ(result.second, nullptr);
    EXPECT_EQ(Shown(), std::vector<std::string>{"error_create_picture"});
    EXPECT_EQ(*files::ReadAll(Document()), before);
    EXPECT_EQ(PngCount(), 0u);
    // The new entry must also be gone from memory, both in the store and in the progress manager's
    // list.
    EXPECT_EQ(store.libraryInfo()->Images.size(), 300u);
    EXPECT_EQ(progress->GetUserCreatedImageInfosList().ToList().size(), 300u);
}

TEST_F(UserLibrary, WithoutTheServerLibraryCreationFailsCleanly) {
    UserCreatedLibrary& store = Make();
    Run(store.Initialize());
    Image square = Square(20);
    auto [ok, entry] = Run(store.CreateNewGame(&square, 0));
    EXPECT_FALSE(ok);
    EXPECT_EQ(Shown(), std::vector<std::string>{"error_create_picture"});
    EXPECT_EQ(PngCount(), 0u);
    EXPECT_TRUE(StoredKeys().empty());
    // A null picture is refused too. It comes last so that it cannot affect the toasts compared
    // above.
    EXPECT_FALSE(Run(store.CreateNewGame(nullptr, 0)).first);
}

TEST_F(UserLibrary, ADamagedDocumentCountsAsEmptyAndIsReplaced) {
    Put(Document(), "not an object graph");
    ServerLibrary();
    UserCreatedLibrary& store = Make();
    Run(store.Initialize());
    // Checked before creating, since the next successful creation overwrites the damaged file.
    EXPECT_TRUE(store.libraryInfo()->Images.empty());
    Image square = Square(20);
    auto [ok, entry] = Run(store.CreateNewGame(&square, 0));
    ASSERT_TRUE(ok);
    EXPECT_EQ(StoredKeys(), std::vector<std::string>{entry->Key});
}

TEST_F(UserLibrary, DeletingTakesOnlyOwnPicturesAndMakesTheGameForgetIt) {
    ServerLibrary();
    UserCreatedLibrary& store = Make();
    Run(store.Initialize());
    Image square = Square(20);
    auto [ok, entry] = Run(store.CreateNewGame(&square, 0));
    ASSERT_TRUE(ok);
    const files::Bytes before = *files::ReadAll(Document());

    EXPECT_FALSE(Run(store.DeleteImage(progress->GetImageInfo("a"))));   // a server picture
    auto stranger = Entry("999");
    // The flag is set so that the refusal has to come from the missing list entry and not from the
    // picture being a server one.
    stranger->UserCreated = true;
    EXPECT_FALSE(Run(store.DeleteImage(stranger)));                        // not in the list
    EXPECT_EQ(*files::ReadAll(Document()), before);
    EXPECT_TRUE(forgotten.empty());

    EXPECT_TRUE(Run(store.DeleteImage(entry)));
    EXPECT_TRUE(StoredKeys().empty());
    EXPECT_EQ(forgotten, std::vector<std::string>{entry->Key});
    // The image file is the caller's to remove.
    EXPECT_EQ(PngCount(), 1u);
}

TEST_F(UserLibrary, AFailedDeleteWritePutsTheEntryBack) {
    LibraryInfo previous;
    for (int i = 0; i < 300; ++i) {
        auto e = Entry("16000000" + std::to_string(10000 + i));
        e->UserCreated = true;
        previous.Images.push_back(e);
    }
    ASSERT_TRUE(Serializer::Serialize(Document(), previous));
    ServerLibrary();
    UserCreatedLibrary& store = Make();
    Run(store.Initialize());
    ImageInfoPtr first = store.libraryInfo()->Images.front();
    // Starts as true, so the false expected below can only come from DeleteImage.
    bool deleted = true;
    {
        DiskFullAfter limit(2000);
        deleted = Run(store.DeleteImage(first));
    }
    EXPECT_FALSE(deleted);
    // The entry returns at the end of the list, not at the front where it was taken from.
    EXPECT_EQ(store.libraryInfo()->Images.back(), first);
    EXPECT_EQ(StoredKeys().size(), 300u);
}

} // namespace
} // namespace pg::testing
