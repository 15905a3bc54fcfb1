#pragma once
// The single entry that opens a picture from anywhere (the menu's grids, the win window, the
// restart dialog, `--open KEY`): it shows an interstitial when one is due and opens the game
// window on the picture. Also registers the game's windows on every window manager.
#include "data/seams/PictureOpener.h"
#include "game/GameServices.h"

#include <functional>

namespace pg {

class Gamer final : public IPictureOpener {
public:
    explicit Gamer(GameServices services) : services_(std::move(services)) {}

    bool StartLevel(const ImageInfoPtr& image, LevelStartSource source) override;
    void OpenRestartDialog(const ImageInfoPtr& image) override;

    // The game, win and restart windows, on every window manager now and later. `opener` is what
    // those windows open pictures with (normally this Gamer); it must outlive the managers.
    // The services are asked for when a window is made (after start-up).
    static void RegisterWindows(std::function<GameServices()> services, IPictureOpener* opener);

private:
    GameServices services_;
};

} // namespace pg
