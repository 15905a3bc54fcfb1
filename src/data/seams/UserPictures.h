#pragma once
// The player's own pictures (from photos) as start-up and the camera tab see them. The
// user-picture store (src/create) implements IUserPictureStore and start-up plugs it in
// (AppServices::SetUserPictures) before "init library"; ICreatePictureFlow is the camera tab's
// "new picture" entry (hidden while Available() is false). The defaults hold no pictures.
#include "data/library/LibraryInfo.h"
#include "engine/time/Task.h"

#include <memory>

namespace pg {

class IUserPictureStore {
public:
    virtual ~IUserPictureStore() = default;
    // Loads the player's library; start-up waits for it.
    virtual Task<> Initialize() { co_return; }
    // The loaded library, or null while there is none.
    virtual std::shared_ptr<const LibraryInfo> Library() const { return nullptr; }
};

class ICreatePictureFlow {
public:
    virtual ~ICreatePictureFlow() = default;
    virtual bool Available() const { return false; }
    // Opens the creation window (camera or gallery).
    virtual void OpenCreateWindow() {}
    // The photo tab's long press; false when the flow has no dialog for it (the picture opener's
    // OpenDeletePhotoDialog is asked then).
    virtual bool OpenDeletePhotoDialog(const ImageInfoPtr& image) { (void)image; return false; }
    // The badge on the photo entry: shown until the player first goes for it, then never again.
    virtual bool BadgeActive() const { return false; }
    virtual void ClearBadge() {}
};

class NoUserPictures final : public IUserPictureStore {};
class NoCreatePictureFlow final : public ICreatePictureFlow {};

} // namespace pg
