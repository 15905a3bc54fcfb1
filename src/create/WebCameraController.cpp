/*
 * Connects the camera, its permission, the slider and the loader to the preview image. While the
 * camera is active, Update polls it and renders its frame; once it has stopped, Update renders the
 * still one time whenever dirtyShot_ is set. Both write pointTexture_, which ShowTexture puts on
 * screen. InitializeCamera makes the WebCamera and OnDisable drops it, so webCamera_ may be null
 * between them. The loader also acts as state: while it shows, the preview is hidden and
 * CaptureCamera refuses.
 */
#include "create/WebCameraController.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "platform/Files.h"
#include "platform/image/ImageCodec.h"
#include "services/ApplicationData.h"
#include "services/analytics/AnalyticsManager.h"

#include <cmath>

namespace pg {

Result<Image> LoadPhoto(const std::string& path) {
    // Decoders refuse images past their size limits; a file larger than any such image is not read.
    PG_TRY(bytes, files::ReadAll(path, 256ull << 20));
    return image::Decode(bytes);
}

namespace {
constexpr std::string_view kCamera = camera::CameraPermission;
}

void WebCameraController::Awake() {
    pointTexture_ = Texture::Create(1, 1, {0, 0, 0, 255}, TextureFilter::Point);
    ShowLoader(false);
}

void WebCameraController::Start() {
    if (slider) sliderConnection_ = slider->OnValueChanged.Add([this](float v) { OnSliderChanged(v); });
}

void WebCameraController::OnEnable() {
    ShowLoader(false);
    if (webCamera_) SetSliderRange();
    ShowTexture();
}

bool WebCameraController::HasCamera() const { return webCamera_ != nullptr; }

bool WebCameraController::CanSwitch() const { return webCamera_ && webCamera_->Devices().size() > 1; }

bool WebCameraController::LoaderShown() const { return loader && loader->ActiveSelf(); }

void WebCameraController::ShowLoader(bool shown) {
    if (loader) loader->SetActive(shown);
}

void WebCameraController::SetSliderRange() {
    if (!slider || !Context) return;
    const PictureLimits& l = Context->Limits;
    slider->MinValue = 0;
    slider->MaxValue = l.FullSize;
    // Setting the start value is not the player's move: no vibration.
    settingRange_ = true;
    slider->SetValue(l.DefaultValue());
    settingRange_ = false;
    // Read back from the slider, so that the vibration bands start from the value it really holds.
    lastSliderValue_ = slider->Value();
}

float WebCameraController::SliderValue() const {
    return slider ? slider->Value() : (Context ? Context->Limits.DefaultValue() : 0.0f);
}

bool WebCameraController::CheckPersmissionSilent() const {
    return Context && Context->Permissions && Context->Permissions->Check(kCamera) == camera::PermissionState::Granted;
}

// True only when the permission is already granted. Otherwise it asks and returns false even if
// the player agrees; the callback then opens and starts the camera itself, so callers have nothing
// to repeat.
bool WebCameraController::CheckPersmission() {
    if (!Context || !Context->Permissions) return false;
    if (CheckPersmissionSilent()) {
        InitializeCamera();
        return true;
    }
    Context->Permissions->Request(kCamera, [this](camera::PermissionState answer) {
        if (answer == camera::PermissionState::Denied) {
            Context->ShowToast("cam_decline_permission");
            return;
        }
        if (answer == camera::PermissionState::Granted && Context->Analytics) Context->Analytics->SendEvent("app_create_image_allow");
        // An answer that is neither Denied nor Granted also gets here. InitializeCamera checks the
        // permission again before it chooses devices.
        bool any = Context->Cameras && !Context->Cameras->Devices().empty();
        if (any) {
            InitializeCamera();
            if (webCamera_) webCamera_->StartRendering();
        } else {
            noCamera_ = true;
            if (!StillShown || !StillShown()) Context->ShowToast("camera_no_exists");
        }
    });
    return false;
}

// May be called repeatedly: the WebCamera is made once, and later calls only try the device choice
// again, which does nothing once devices are known. Without the permission the object is still
// made, with no devices, so that SetCustomTexture can keep a gallery photo in it.
void WebCameraController::InitializeCamera() {
    if (!Context || !Context->Cameras) return;
    if (!webCamera_) {
        webCamera_ = std::make_unique<WebCamera>(*Context->Cameras, Context->Limits);
        if (CheckPersmissionSilent()) webCamera_->InitializeDevices(true);
        SetSliderRange();
        ShowLoader(true);
        readyConnection_ = webCamera_->TextureReady.Add([this] { ShowLoader(false); });
    } else if (CheckPersmissionSilent()) {
        webCamera_->InitializeDevices(true);
    }
    if (webCamera_->Devices().empty()) {
        // Nothing will ever get ready: the gallery still works.
        noCamera_ = true;
        ShowLoader(false);
    }
}

void WebCameraController::EnableCamera() {
    if (CheckPersmission()) {
        if (webCamera_ && webCamera_->Devices().empty()) {
            noCamera_ = true;
            if (!StillShown || !StillShown()) Context->ShowToast("camera_no_exists");
            return;
        }
        if (webCamera_) webCamera_->StartRendering();
    }
}

void WebCameraController::DisableCamera() {
    if (webCamera_) webCamera_->StopRendering();
}

void WebCameraController::RemakePickture() {
    // CheckPersmission comes first because it can create webCamera_, which the next conditions
    // read.
    if (!CheckPersmission() || !webCamera_ || webCamera_->Devices().empty()) {
        // No live preview can take the photo's place: the photo goes and the well is empty.
        if (webCamera_) webCamera_->DropStill();
        // Left set, this would make Update render a still again, taking a new one from the last
        // live frame if there is one.
        dirtyShot_ = false;
        ShowTexture();
        return;
    }
    ShowLoader(true);
    webCamera_->StartRendering();
}

void WebCameraController::SwapCameras() {
    if (!webCamera_ || !CheckPersmissionSilent()) return;
    if (webCamera_->NextCamera()) {
        ShowLoader(true);
        webCamera_->StartRendering();
    }
}

bool WebCameraController::CaptureCamera() {
    if (!webCamera_ || !CheckPersmissionSilent() || LoaderShown() || !webCamera_->HasLiveFrame()) return false;
    webCamera_->CaptureTextureFromCamera();
    webCamera_->StopRendering();
    // The still has already been turned and mirrored by Rotate, so the mirroring scale of the live
    // preview must go, or a front camera shot would be flipped twice.
    ResetPreview();
    dirtyShot_ = true;
    return true;
}

void WebCameraController::SetCustomTexture(Image image) {
    InitializeCamera();
    if (!webCamera_) return;
    webCamera_->StopRendering();
    webCamera_->SetCaptureTexture(std::move(image));
    ResetPreview();
    // InitializeCamera may just have shown the loader, and a gallery photo brings no TextureReady
    // to hide it.
    ShowLoader(false);
    dirtyShot_ = true;
}

// The reference is to the camera's own picture, which the next render replaces and OnDisable
// destroys; copy it to keep it.
const Image& WebCameraController::TakeImage() const {
    static const Image none;
    return webCamera_ ? webCamera_->LastPicture() : none;
}

void WebCameraController::ResetPreview() {
    if (rawImage) rawImage->Object().Rect()->SetLocalScale({1, 1});
}

void WebCameraController::OrientPreview() {
    if (!rawImage || !webCamera_) return;
    // Desktop cameras deliver upright frames (angle 0); the front camera is shown mirrored.
    float angle = float(webCamera_->RotationAngle());
    Vec2 scale{1, 1};
    if (webCamera_->IsFrontFacing()) {
        // The angle only picks the axis to flip: 0 and 180 leave 0 and flip x, while 90 and 270
        // leave 90 and flip y. The margin of one degree at both ends lets 359.5, which leaves
        // 179.5, count as upright.
        float r = std::fmod(std::fabs(angle), 180.0f);
        scale = (r < 1.0f || r > 179.0f) ? Vec2{-1, 1} : Vec2{1, -1};
    }
    rawImage->Object().Rect()->SetLocalScale(scale);
}

void WebCameraController::ShowTexture() {
    if (!rawImage) return;
    rawImage->Texture = pointTexture_;
    bool visible = pointTexture_ && !LoaderShown() && !TakeImage().Empty();
    rawImage->Object().SetActive(visible);
}

void WebCameraController::Update(float) {
    if (!webCamera_) return;
    if (webCamera_->Active()) {
        webCamera_->Poll();
        if (webCamera_->RenderToTexture(pointTexture_, SliderValue(), 0)) {
            OrientPreview();
            ShowTexture();
        }
    } else if (dirtyShot_) {
        // Hidden before ShowTexture runs, which keeps the preview invisible while the loader is
        // shown.
        ShowLoader(false);
        webCamera_->PixelingCapturedTexture(pointTexture_, SliderValue(), 0);
        ShowTexture();
        dirtyShot_ = false;
    }
}

void WebCameraController::OnDisable() {
    // The connection is to an event inside webCamera_, so it is let go before the camera is
    // destroyed.
    readyConnection_ = {};
    webCamera_.reset();
    pointTexture_ = Texture::Create(1, 1, {0, 0, 0, 255}, TextureFilter::Point);
    if (rawImage) rawImage->Texture = nullptr;
}

void WebCameraController::OnSliderChanged(float value) {
    // Set ahead of the early returns, so the still is rendered again even when vibration is off or
    // the range is being set.
    dirtyShot_ = true;
    if (!Context || !slider || settingRange_) return;
    bool vibrate = Context->AppData ? Context->AppData->VibroEnabled.Value() : false;
    if (!vibrate) return;
    const float min = slider->MinValue, max = slider->MaxValue;
    const float width = (max - min) / 5.0f;
    if (width <= 0) return;
    // With a range of 0 to 100 a band is 20 wide: going from 39 to 41 moves from band 1 to band 2
    // and vibrates. 100 is a band of its own (5), so reaching the maximum vibrates too. Going from
    // 15 to 0 stays in band 0, which is why toMinimum is tested separately.
    auto band = [&](float x) { return int((x - min) / width); };
    bool crossed = band(lastSliderValue_) != band(value);
    bool toMinimum = !crossed && lastSliderValue_ > min && value == min;
    if (crossed || toMinimum) {
        if (Context->Vibrate) Context->Vibrate();
        lastSliderValue_ = value;
    }
}

} // namespace pg
