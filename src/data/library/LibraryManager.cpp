/*
 * Holds the current library and passes changes on to the progress store before raising OnUpdate,
 * so that listeners find the store's lists already rebuilt. A plain reorder request goes straight
 * to the store and raises nothing.
 */
#include "data/library/LibraryManager.h"

namespace pg {

LibraryManager::LibraryManager(ILibraryProgressStore* progressManager, IDataManager* dataManager,
                               prefs::PreferenceStore& preferences)
    : libraryVersion(preferences, std::string(LibraryVersionKey), 0),
      progressManager_(progressManager),
      dataManager_(dataManager) {}

bool LibraryManager::Ready() const {
    return libraryInfo_ && progressManager_ && progressManager_->Ready();
}

// Dereferences the store and the library unchecked, so callers test both first. The local `own`
// keeps the player's library alive while the store reads its list through a raw pointer.
void LibraryManager::UpdateProgressLists() {
    std::shared_ptr<const LibraryInfo> own = userLibrary_ ? userLibrary_() : nullptr;
    progressManager_->UpdateLibrary(libraryInfo_->Images, own ? &own->Images : nullptr);
}

void LibraryManager::SetLibrary(std::shared_ptr<LibraryInfo> libraryInfo) {
    if (!libraryInfo) return;
    libraryInfo_ = std::move(libraryInfo);
    if (progressManager_) {
        UpdateProgressLists();
        // Comes after the rebuild, so that the store reorders the new library's pictures.
        progressManager_->ReorderLibrary();
    }
    OnUpdate();
}

void LibraryManager::RefreshLibrary() {
    if (!progressManager_ || !libraryInfo_) return;
    UpdateProgressLists();
    OnUpdate();
}

void LibraryManager::ReorderLibrary() {
    if (progressManager_) progressManager_->ReorderLibrary();
}

void LibraryManager::RemoveUserCreatedInfoFromLibrary(const ImageInfoPtr& imageInfo) {
    if (!progressManager_ || !libraryInfo_) return;
    progressManager_->RemoveUserCreatedInfoFromLibrary(imageInfo);
    OnUpdate();
}

} // namespace pg
