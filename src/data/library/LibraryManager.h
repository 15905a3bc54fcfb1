#pragma once
// The application-wide holder of the current library. Every library the content loader hands
// over goes to the progress store, which rebuilds its picture lists from it, and then the screens
// are told through OnUpdate. Main thread only.
#include "data/library/LibraryInfo.h"
#include "engine/Event.h"
#include "platform/prefs/Prefs.h"

#include <functional>
#include <memory>
#include <string_view>

namespace pg {

class IDataManager;

// What the library manager asks of the progress store.
class ILibraryProgressStore {
public:
    virtual ~ILibraryProgressStore() = default;
    virtual bool Ready() const = 0;
    // userImages: the player's own pictures, or null while their library is not loaded.
    virtual void UpdateLibrary(const ImageList& images, const ImageList* userImages) = 0;
    virtual void ReorderLibrary() = 0;
    virtual void RemoveUserCreatedInfoFromLibrary(const ImageInfoPtr& imageInfo) = 0;
};

class LibraryManager {
public:
    // The layout version of the cached pages this build makes; the content loader does a full
    // refresh while the stored one ("library-version-key") differs.
    static constexpr int LIBRARY_VERSION = 1;
    static constexpr std::string_view LibraryVersionKey = "library-version-key";
    // The folder under the private folder that keeps the player's own library document.
    static constexpr std::string_view LibrariesFolder = "Libraries";

    // dataManager is kept for the services that reach the loader through this manager; the
    // store keeps libraryVersion.
    LibraryManager(ILibraryProgressStore* progressManager, IDataManager* dataManager,
                   prefs::PreferenceStore& preferences);

    // A library has arrived and the progress store is ready.
    bool Ready() const;
    const std::shared_ptr<LibraryInfo>& Library() const { return libraryInfo_; }
    IDataManager* DataManager() const { return dataManager_; }

    // Where the player's own pictures come from (their store, once it has loaded them).
    using UserLibrarySource = std::function<std::shared_ptr<const LibraryInfo>()>;
    void SetUserLibrarySource(UserLibrarySource source) { userLibrary_ = std::move(source); }

    // The content loader's callback: may come with the cached library and then the refreshed
    // one, and again at each new session. Stores it, rebuilds the progress lists, runs the daily
    // reordering and raises OnUpdate.
    void SetLibrary(std::shared_ptr<LibraryInfo> libraryInfo);
    // After an own picture was made or changed: rebuilds the lists (no reordering) and raises
    // OnUpdate. Nothing happens before the first library.
    void RefreshLibrary();
    void ReorderLibrary();
    // After an own picture was deleted. Nothing happens before the first library.
    void RemoveUserCreatedInfoFromLibrary(const ImageInfoPtr& imageInfo);

    // Raised after every change of the library as the screens see it.
    Event<> OnUpdate;

    // The layout version the cached pages were made with (0 until the first full refresh). The
    // content loader reads and writes it; keep to this one object so its cached value stays true.
    prefs::PrefsInt libraryVersion;

private:
    void UpdateProgressLists();

    std::shared_ptr<LibraryInfo> libraryInfo_;
    ILibraryProgressStore* progressManager_;
    IDataManager* dataManager_;
    UserLibrarySource userLibrary_;
};

} // namespace pg
