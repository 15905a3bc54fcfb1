#pragma once
// Opening a picture, as the menu screens ask for it: the painting game (src/game, `Gamer.StartLevel`)
// implements it and start-up plugs it in (AppServices::SetPictureOpener). Until then
// LoggingPictureOpener only logs the request. The long-press dialogs of the works and photo tabs
// go the same way.
#include "data/library/ImageInfo.h"

#include <cstdint>
#include <string_view>

namespace pg {

// Where a picture was opened from (sent with the game's events).
enum class LevelStartSource : std::int32_t { main = 0, win = 1, gdpr = 2, camera = 3, daily = 4 };
std::string_view LevelStartSourceName(LevelStartSource source);

class IPictureOpener {
public:
    virtual ~IPictureOpener() = default;
    // Shows an interstitial when one is due and opens the game window on the picture; false when
    // the picture could not be opened.
    virtual bool StartLevel(const ImageInfoPtr& image, LevelStartSource source) = 0;
    // The works tab's long press: the restart dialog for a picture.
    virtual void OpenRestartDialog(const ImageInfoPtr& image) { (void)image; }
    // The photo tab's long press: the delete-photo dialog for an own picture.
    virtual void OpenDeletePhotoDialog(const ImageInfoPtr& image) { (void)image; }
};

class LoggingPictureOpener final : public IPictureOpener {
public:
    bool StartLevel(const ImageInfoPtr& image, LevelStartSource source) override;
    void OpenRestartDialog(const ImageInfoPtr& image) override;
    void OpenDeletePhotoDialog(const ImageInfoPtr& image) override;
};

} // namespace pg
