#pragma once
#include <functional>
// The creation window's camera logic: permissions, the live preview rendered at the slider value
// each frame, shots and gallery photos as still images, camera turning, and the slider.
#include "create/PhotoFlow.h"
#include "create/WebCamera.h"
#include "engine/Event.h"
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"

#include <memory>

namespace pg {
class GameObject;
namespace ui {
class RawImage;
class Slider;
} // namespace ui

class WebCameraController : public Component {
public:
    PhotoFlowContext* Context = nullptr;
    ui::RawImage* rawImage = nullptr;
    ui::Slider* slider = nullptr;
    GameObject* loader = nullptr;

    bool CheckPersmission();
    bool CheckPersmissionSilent() const;
    void InitializeCamera();
    void EnableCamera();
    void DisableCamera();
    void RemakePickture();
    void SwapCameras();
    bool CaptureCamera();
    void SetCustomTexture(Image image);
    // The picture shown now (what "use" stores); empty before anything was rendered.
    const Image& TakeImage() const;
    float SliderValue() const;

    WebCamera* Camera() const { return webCamera_.get(); }
    const TexturePtr& PointTexture() const { return pointTexture_; }
    bool LoaderShown() const;
    bool DirtyShot() const { return dirtyShot_; }
    // The device has no camera at all (known once the cameras were looked for).
    bool NoCamera() const { return noCamera_; }
    // More than one camera to switch between.
    bool CanSwitch() const;
    // A still is on screen (a picked photo): the missing camera is not told then, it would only
    // cover the still's buttons.
    std::function<bool()> StillShown;

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void Update(float dt) override;
    void OnDisable() override;

private:
    void SetSliderRange();
    void ShowLoader(bool shown);
    void ShowTexture();
    void OrientPreview();
    void ResetPreview();
    void OnSliderChanged(float value);
    bool HasCamera() const;

    std::unique_ptr<WebCamera> webCamera_;
    bool noCamera_ = false;
    TexturePtr pointTexture_;
    bool dirtyShot_ = false;
    float lastSliderValue_ = 0;
    bool settingRange_ = false;
    ScopedConnection sliderConnection_;
    ScopedConnection readyConnection_;
};

} // namespace pg
