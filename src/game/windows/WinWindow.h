#pragma once
// The window that celebrates a finished picture: its photograph, fireworks, and what to paint
// next (up to two pictures, or a single button).
#include "data/seams/PictureOpener.h"
#include "engine/render/Texture.h"
#include "engine/time/Lifetime.h"
#include "game/GameServices.h"
#include "model/ImageInfoWithProgress.h"
#include "model/ImageViewInfo.h"
#include "services/windows/BaseWindow.h"

#include <functional>
#include <memory>
#include <vector>

namespace pg {

namespace ui {
class Button;
class CanvasGroup;
class RawImage;
class Text;
class Image;
} // namespace ui

class WinWindow : public BaseWindow {
public:
    static constexpr const char* ClassName = "WinWindow";
    std::string GetName() const override { return ClassName; }

    static WinWindow& Create(GameObject& parent, const GameServices& services, IPictureOpener* opener);

    void Init(LevelStartSource source, TexturePtr photo, const ImageInfoWithProgress& completed);
    void SetOnClose(std::function<void()> action) { onClose_ = std::move(action); }
    // The finished work for "Save picture" (none: the button is hidden).
    void SetWork(std::shared_ptr<const ImageViewInfo> work, std::string key);
    // Writes the work as a picture into the pictures folder and says where in a toast.
    void SavePicture();
    void NextPicture(const ImageInfoPtr& next);
    void GoToLibrary();
    void ElementClicked(const ImageInfoPtr& imageInfo);
    bool BackButtonClick() override;
    void OnDeactivate() override;

    bool SingleButtonLayout() const { return single_; }
    // Hands out the window's own list, not a copy: the reference lasts no longer than the window
    // and shows later changes to next_.
    const std::vector<ImageInfoPtr>& NextImages() const { return next_; }
    std::string SingleButtonText() const;
    bool LibraryAfterWinscreen() const { return libraryAfterWinscreen_; }

protected:
    Task<> CustomShow() override;
    void Update(float dt) override;

private:
    void Build();
    Task<> LaterInterstitial();
    void Firework();
    std::string Text(std::string_view key) const;

    GameServices services_;
    IPictureOpener* opener_ = nullptr;
    std::function<void()> onClose_;
    std::shared_ptr<const ImageViewInfo> work_;
    std::string workKey_;
    GameObject* saveButton_ = nullptr;
    std::vector<ImageInfoPtr> next_;
    bool single_ = true;
    bool libraryAfterWinscreen_ = false;
    LevelStartSource source_ = LevelStartSource::main;
    bool firstPicture_ = false; // the first picture finished: its window shows no interstitial

    ui::RawImage* image_ = nullptr;
    GameObject* imagePart_ = nullptr;
    GameObject* title_ = nullptr;
    GameObject* bottomPart_ = nullptr;
    GameObject* nextBlock_ = nullptr;
    GameObject* onlyMoreBlock_ = nullptr;
    ui::Text* onlyMoreText_ = nullptr;
    ui::Button* backButton_ = nullptr;
    // Two slots each, while next_ is a vector with no such bound, so code that walks next_ must
    // stop at index 1 here.
    ui::Button* nextButtons_[2] = {nullptr, nullptr};
    ui::RawImage* nextImages_[2] = {nullptr, nullptr};
    GameObject* nextWaiting_[2] = {nullptr, nullptr}; // a gem shown until the picture has loaded
    ui::CanvasGroup* backgroundGroup_ = nullptr;
    ui::CanvasGroup* titleGroup_ = nullptr;
    ui::CanvasGroup* shineGroup_ = nullptr;
    GameObject* salut_ = nullptr;
    double nextBurst_ = 0;
    int bursts_ = 0;
    // Declared last and therefore destroyed first, so what is tied to it ends while the other
    // members still exist.
    Lifetime life_;
};

// The small dialog a long press on a picture in the works opens: delete its progress, or start it
// again.
class RestartWindow : public BaseWindow {
public:
    static constexpr const char* ClassName = "RestartWindow";
    std::string GetName() const override { return ClassName; }
    bool UpdatePreviousOnExit() const override { return true; }

    static RestartWindow& Create(GameObject& parent, const GameServices& services, IPictureOpener* opener);
    // Until this runs imageInfo_ is empty, and Picture returns an empty pointer.
    void Init(const ImageInfoPtr& imageInfo) { imageInfo_ = imageInfo; }
    void Delete();
    void Reset();
    ImageInfoPtr Picture() const { return imageInfo_; }

private:
    GameServices services_;
    IPictureOpener* opener_ = nullptr;
    ImageInfoPtr imageInfo_;
};

} // namespace pg
