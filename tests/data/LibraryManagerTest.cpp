/*
 * Drives LibraryManager with a fake progress store and in-memory preferences. The store and the
 * OnUpdate handler append to one list of names, so a single comparison shows which calls were made
 * and in what order. SetLibrary updates the store, reorders and then notifies, while
 * RefreshLibrary leaves out the reordering and does nothing until a library is set.
 */
#include "data/library/LibraryManager.h"
#include "platform/prefs/SqlitePreferenceStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pg;

namespace {

// Keeps the address of the user images and not a copy, so a test can check that the very same list
// was passed.
class FakeProgressStore : public ILibraryProgressStore {
public:
    bool IsReady = true;
    std::vector<std::string> Calls;
    std::size_t LastImages = 0;
    const ImageList* LastUserImages = nullptr;

    bool Ready() const override { return IsReady; }
    void UpdateLibrary(const ImageList& images, const ImageList* userImages) override {
        Calls.push_back("UpdateLibrary");
        LastImages = images.size();
        LastUserImages = userImages;
    }
    void ReorderLibrary() override { Calls.push_back("ReorderLibrary"); }
    void RemoveUserCreatedInfoFromLibrary(const ImageInfoPtr& info) override {
        Calls.push_back("Remove " + info->Key);
    }
};

// Keys count up from "0", so the entry at index 1 has the key "1".
std::shared_ptr<LibraryInfo> Library(int entries) {
    auto library = std::make_shared<LibraryInfo>();
    for (int i = 0; i < entries; ++i) {
        auto e = std::make_shared<ImageInfo>();
        e->Key = std::to_string(i);
        library->Images.push_back(e);
    }
    return library;
}

// Member order matters: the manager is given the store and the preferences, so both are declared
// ahead of it and outlive it. The connection comes last and is dropped first. The handler captures
// this, so a Recorder has to stay where it was built.
struct Recorder {
    std::unique_ptr<prefs::SqlitePreferenceStore> preferences = prefs::SqlitePreferenceStore::OpenInMemory();
    FakeProgressStore store;
    LibraryManager manager{&store, nullptr, *preferences};
    int updates = 0;
    ScopedConnection connection = manager.OnUpdate.Add([this] {
        store.Calls.push_back("OnUpdate");
        ++updates;
    });
};

} // namespace

TEST(LibraryManager, NothingHappensBeforeTheFirstLibrary) {
    Recorder r;
    EXPECT_FALSE(r.manager.Ready());
    r.manager.RefreshLibrary();
    auto entry = std::make_shared<ImageInfo>();
    r.manager.RemoveUserCreatedInfoFromLibrary(entry);
    EXPECT_TRUE(r.store.Calls.empty());
    EXPECT_EQ(r.updates, 0);
}

TEST(LibraryManager, EachLibraryRebuildsTheListsReordersAndTellsTheScreens) {
    Recorder r;
    r.manager.SetLibrary(Library(3));
    EXPECT_EQ(r.store.Calls, (std::vector<std::string>{"UpdateLibrary", "ReorderLibrary", "OnUpdate"}));
    EXPECT_EQ(r.store.LastImages, 3u);
    EXPECT_EQ(r.store.LastUserImages, nullptr) << "no own pictures before their store has loaded";
    EXPECT_TRUE(r.manager.Ready());

    r.store.Calls.clear();
    r.manager.SetLibrary(Library(5)); // the refreshed library after the cached one
    EXPECT_EQ(r.store.LastImages, 5u);
    EXPECT_EQ(r.manager.Library()->Images.size(), 5u);
    EXPECT_EQ(r.updates, 2);

    // A library is still set, so Ready depends on the store as well.
    r.store.IsReady = false;
    EXPECT_FALSE(r.manager.Ready());
}

TEST(LibraryManager, RefreshPassesTheOwnPicturesWithoutReordering) {
    Recorder r;
    auto own = Library(2);
    // The source is a function, and the manager gets the own pictures by calling it. The log is
    // cleared after SetLibrary so that only the refresh is compared.
    r.manager.SetUserLibrarySource([own] { return own; });
    r.manager.SetLibrary(Library(4));
    r.store.Calls.clear();

    r.manager.RefreshLibrary();
    EXPECT_EQ(r.store.Calls, (std::vector<std::string>{"UpdateLibrary", "OnUpdate"}));
    ASSERT_NE(r.store.LastUserImages, nullptr);
    EXPECT_EQ(r.store.LastUserImages, &own->Images);

    r.store.Calls.clear();
    r.manager.RemoveUserCreatedInfoFromLibrary(own->Images[1]);
    EXPECT_EQ(r.store.Calls, (std::vector<std::string>{"Remove 1", "OnUpdate"}));
}

TEST(LibraryManager, WithoutAProgressStoreOnlyTheScreensAreTold) {
    auto preferences = prefs::SqlitePreferenceStore::OpenInMemory();
    LibraryManager manager(nullptr, nullptr, *preferences);
    int updates = 0;
    ScopedConnection c = manager.OnUpdate.Add([&] { ++updates; });
    manager.SetLibrary(Library(1));
    manager.RefreshLibrary();
    manager.ReorderLibrary();
    // Three calls give one update, the one from SetLibrary. With no store, refreshing and
    // reordering add none.
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(manager.Ready());
}

TEST(LibraryManager, TheLayoutVersionPersistsUnderItsKey) {
    auto preferences = prefs::SqlitePreferenceStore::OpenInMemory();
    {
        // This manager is gone at the end of the block, so the second one can get the value only
        // from the preferences.
        LibraryManager manager(nullptr, nullptr, *preferences);
        EXPECT_EQ(manager.libraryVersion.Value(), 0);
        manager.libraryVersion.Set(LibraryManager::LIBRARY_VERSION);
    }
    // The key's text is part of the stored data. Under another key an existing value would not be
    // found, and libraryVersion would start at 0 again.
    EXPECT_EQ(preferences->GetInt("library-version-key"), 1);
    LibraryManager again(nullptr, nullptr, *preferences);
    EXPECT_EQ(again.libraryVersion.Value(), 1);
}
