#pragma once
// The creation window: a live, already reduced camera preview; a shot or a gallery photo; one
// slider for the picture's size and colour count; "use" stores the picture and opens it.
//
//   manager.RegisterTemplate(WindowManager::Templates::CreatePicture,
//       [&](GameObject& parent) -> BaseWindow& { return CreatePictureWindow::Create(parent, context); });
#include "create/PhotoFlow.h"
#include "create/WebCameraController.h"
#include "engine/time/Lifetime.h"
#include "services/windows/BaseWindow.h"

namespace pg {
namespace ui {
class Button;
class CanvasGroup;
class Image;
class Text;
} // namespace ui

class CreatePictureWindow : public BaseWindow {
public:
    static constexpr double FadeTime = 0.2;

    CreatePictureWindow() { Style = ActivateStyle::Custom; }
    std::string GetName() const override { return "CreatePictureWindow"; }

    // Builds the window under `parent`; the context must outlive it.
    static CreatePictureWindow& Create(GameObject& parent, PhotoFlowContext& context);

    PhotoFlowContext* Context = nullptr;
    WebCameraController* webCameraController = nullptr;
    ui::Button* makePicture = nullptr;
    ui::Button* gallery = nullptr;
    ui::Button* turnCamera = nullptr;
    ui::Button* use = nullptr;
    ui::Button* remake = nullptr;
    ui::Button* close = nullptr;
    ui::Image* flare = nullptr;
    GameObject* setImage = nullptr;
    GameObject* confirmImage = nullptr;
    GameObject* noCameraHint = nullptr; // "no camera" over the dark preview
    ui::CanvasGroup* canvasGroup = nullptr;
    ui::Text* sizeLabel = nullptr;

    bool fromCamera = false;
    int retake = 0;

    void OnActivate(bool silent) override;
    void OnActivated() override;
    void OnDeactivate() override;

    void TakeShot();
    void Remake();
    void TurnCamera();
    void OpenGallery();
    // A photo chosen in the gallery or given at start (`pixelgem --photo FILE`): shown as the
    // still image; a file that is not a whole image gives "error_create_picture".
    bool UsePhotoFile(const std::string& path);
    void Use();
    // The "use" routine (tests wait for it).
    Task<> UseTask();
    bool Using() const { return using_; }

protected:
    void Awake() override;
    void Update(float dt) override;
    void OnDisable() override;
    Task<> CustomShow() override;
    Task<> CustomHide() override;

private:
    void ShowConfirm(bool confirm);
    void Flash();
    void FinishFlash();

    Lifetime flash_;
    Lifetime use_;
    bool using_ = false;
};

// The dialog a long press on an own picture opens: delete it (with its image and progress) or not.
class DeletePhotoWindow : public BaseWindow {
public:
    DeletePhotoWindow() { Style = ActivateStyle::SetActive; }
    std::string GetName() const override { return "DeletePhotoWindow"; }
    static DeletePhotoWindow& Create(GameObject& parent, PhotoFlowContext& context);

    PhotoFlowContext* Context = nullptr;
    ImageInfoPtr imageInfo;
    ui::Button* deleteButton = nullptr;
    ui::Button* cancelButton = nullptr;
    // Extra clean-up after a deletion (the picture's image file and progress), wired by start-up.
    std::function<void(const ImageInfoPtr&)> OnDeleted;

    void Init(ImageInfoPtr info) { imageInfo = std::move(info); }
    Task<> DeleteTask();
    bool Deleting() const { return deleting_; }

private:
    Lifetime delete_;
    bool deleting_ = false;
};

// The badge on the creation entry: shown while "badge_active" (default true) is set; a click clears it.
class UserCreateButton : public Component {
public:
    static constexpr std::string_view BadgeKey = "badge_active";
    static bool BadgeActive(prefs::PreferenceStore& preferences);
    static void ClearBadge(prefs::PreferenceStore& preferences);
    PhotoFlowContext* Context = nullptr;
    GameObject* badge = nullptr;
    void Click();

protected:
    void OnEnable() override;
};

} // namespace pg
