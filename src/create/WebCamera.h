#pragma once
// The creation window's camera: picks at most two devices (front, then back), keeps the live image
// and the last still image (a shot or a gallery photo), and renders either into the small reduced
// picture for a slider value. Main thread only; frames arrive from the platform without waiting.
#include "create/PictureLimits.h"
#include "engine/Event.h"
#include "engine/render/Texture.h"
#include "platform/camera/CameraPlatform.h"
#include "base/Image.h"

#include <memory>
#include <optional>
#include <vector>

namespace pg {

class WebCamera {
public:
    WebCamera(camera::CameraPlatform& platform, PictureLimits limits);
    ~WebCamera();

    const PictureLimits& Limits() const { return limits_; }

    // Once: chooses the devices (nothing when they are known) and applies the one to use.
    void InitializeDevices(bool front);
    void ApplyNewDevice();
    // Next camera, wrapping; false (and nothing changes) with one camera or none.
    bool NextCamera();
    void StartRendering();
    void StopRendering();

    // Copies the newest live frame and turns it upright as the still image.
    void CaptureTextureFromCamera();
    void SetCaptureTexture(Image image);
    // Forgets the still and the picture rendered from it.
    void DropStill();

    // Takes a new live frame if one has arrived; call once per frame. True when one did.
    bool Poll();
    // The live frame scaled, cropped and reduced for slider value `value` into `texture` (made or
    // replaced when its size differs). False while no frame has arrived. Counts the frames
    // before TextureReady down.
    bool RenderToTexture(TexturePtr& texture, float value, float contrast);
    // The same from the still image; captures a shot first when there is none.
    bool PixelingCapturedTexture(TexturePtr& texture, float value, float contrast);

    void Dispose();

    const std::vector<camera::DeviceInfo>& Devices() const { return devices_; }
    bool DevicesKnown() const { return devicesKnown_; }
    int CameraIndex() const { return cameraIndex_; }
    bool IsFrontFacing() const;
    int RotationAngle() const;
    bool Active() const { return active_; }
    bool HasLiveFrame() const { return !liveFrame_.Empty(); }
    const std::optional<Image>& CapturedImage() const { return captured_; }
    int UpdatesBeforeReady() const { return needUpdatesTextureBeforeReady_; }
    // The last picture rendered (the one "use" stores).
    const Image& LastPicture() const { return lastPicture_; }

    Event<> TextureReady;

private:
    void Show(TexturePtr& texture, Image picture);

    camera::CameraPlatform& platform_;
    PictureLimits limits_;
    std::vector<camera::DeviceInfo> devices_;
    bool devicesKnown_ = false;
    int cameraIndex_ = 0;
    std::unique_ptr<camera::LiveCamera> live_;
    std::optional<camera::Resolution> requested_;
    Image liveFrame_;
    bool newFrameThisFrame_ = false;
    std::optional<Image> captured_;
    Image lastPicture_;
    bool active_ = false;
    int needUpdatesTextureBeforeReady_ = 0;
};

} // namespace pg
