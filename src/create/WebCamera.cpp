/*
 * Plays at most one open camera and turns its frames, or a still, into the reduced picture.
 * InitializeDevices picks the devices and ApplyNewDevice opens the current one; StartRendering
 * plays it, Poll moves a new frame into liveFrame_, and RenderToTexture reduces that frame. A shot
 * goes through captured_ instead, which PixelingCapturedTexture renders. Both paths end in Show,
 * which updates the texture and lastPicture_ together. Poll has to run before RenderToTexture in a
 * frame, because the countdown to TextureReady moves only on a fresh frame.
 */
#include "create/WebCamera.h"

#include "create/TextureExtensions.h"
#include "create/WebCameraTools.h"

#include <cstring>

namespace pg {

namespace {

// The largest of min(width, height) over a camera's resolutions; none without a list.
std::optional<int> Score(const camera::DeviceInfo& d) {
    if (d.Resolutions.empty()) return std::nullopt;
    int best = 0;
    // Resolutions of 1920×1080 and 1280×960 count as 1080 and 960, so the camera scores 1080.
    for (const auto& r : d.Resolutions) best = std::max(best, std::min(r.Width, r.Height));
    return best;
}

// The first camera of the kind, replaced by the one with the highest score (first wins ties).
std::optional<camera::DeviceInfo> Best(const std::vector<camera::DeviceInfo>& all, bool front) {
    std::optional<camera::DeviceInfo> chosen;
    std::optional<int> chosenScore;
    for (const auto& d : all) {
        if (d.IsFrontFacing != front) continue;
        std::optional<int> score = Score(d);
        if (!chosen) {
            chosen = d;
            chosenScore = score;
        } else if (score && (!chosenScore || *score > *chosenScore)) {
            chosen = d;
            chosenScore = score;
        }
    }
    return chosen;
}

} // namespace

WebCamera::WebCamera(camera::CameraPlatform& platform, PictureLimits limits) : platform_(platform), limits_(limits) {}

WebCamera::~WebCamera() { Dispose(); }

void WebCamera::InitializeDevices(bool front) {
    if (devicesKnown_) return;
    std::vector<camera::DeviceInfo> all = platform_.Devices();
    devices_.clear();
    if (auto f = Best(all, true)) devices_.push_back(*f);
    if (auto b = Best(all, false)) devices_.push_back(*b);
    // An empty list leaves this false, so a later call asks the platform again.
    devicesKnown_ = !devices_.empty();
    if (devices_.empty()) return;
    // The front camera is pushed before the back one, so index 0 is the front and the last index
    // the back. With a single device both come to 0, whichever way it faces.
    cameraIndex_ = front ? 0 : int(devices_.size()) - 1;
    ApplyNewDevice();
}

void WebCamera::ApplyNewDevice() {
    if (devices_.empty()) return;
    const camera::DeviceInfo& device = devices_[std::size_t(cameraIndex_)];
    std::optional<camera::Resolution> smallest;
    // The areas are compared in 64 bits, as a product of two ints could overflow. Without a list,
    // smallest stays empty.
    for (const auto& r : device.Resolutions)
        if (!smallest || std::int64_t(r.Width) * r.Height < std::int64_t(smallest->Width) * smallest->Height) smallest = r;
    // Read before Stop, so that a playing camera is replaced by a playing one. NextCamera stops
    // rendering first, so after it the new device waits for StartRendering.
    bool wasPlaying = live_ && live_->IsPlaying();
    if (live_) live_->Stop();
    live_ = platform_.Open(device);
    liveFrame_ = Image();
    requested_ = smallest;
    if (live_ && wasPlaying) live_->Play(requested_);
}

bool WebCamera::NextCamera() {
    if (devices_.size() < 2) return false;
    int next = (cameraIndex_ + 1) % int(devices_.size());
    if (next == cameraIndex_) return false;
    StopRendering();
    cameraIndex_ = next;
    ApplyNewDevice();
    return true;
}

void WebCamera::StartRendering() {
    // TextureReady fires with the third fresh frame rendered after this call; rendering the same
    // frame again does not count.
    needUpdatesTextureBeforeReady_ = 3;
    newFrameThisFrame_ = false;
    active_ = true;
    if (live_ && !live_->IsPlaying()) live_->Play(requested_);
}

void WebCamera::StopRendering() {
    active_ = false;
    if (live_ && live_->IsPlaying()) live_->Stop();
}

bool WebCamera::IsFrontFacing() const {
    return !devices_.empty() && devices_[std::size_t(cameraIndex_)].IsFrontFacing;
}

int WebCamera::RotationAngle() const { return live_ ? live_->RotationAngle() : 0; }

bool WebCamera::Poll() {
    newFrameThisFrame_ = false;
    if (!live_ || !live_->IsPlaying()) return false;
    if (std::optional<Image> frame = live_->TakeFrame()) {
        liveFrame_ = std::move(*frame);
        newFrameThisFrame_ = true;
    }
    return newFrameThisFrame_;
}

void WebCamera::CaptureTextureFromCamera() {
    captured_.reset();
    if (liveFrame_.Empty()) return;
    captured_ = WebCameraTools::Rotate(liveFrame_, float(RotationAngle()), IsFrontFacing());
}

void WebCamera::SetCaptureTexture(Image image) { captured_ = std::move(image); }

void WebCamera::DropStill() {
    captured_.reset();
    lastPicture_ = Image();
}

void WebCamera::Show(TexturePtr& texture, Image picture) {
    // The picture is taken to be square: its width serves as both sides.
    const int n = picture.Width();
    std::vector<std::uint8_t> rgba(picture.Pixels().begin(), picture.Pixels().end());
    if (!texture || texture->Width() != n || texture->Height() != n)
        texture = Texture::Create(n, n, std::move(rgba), TextureFilter::Point);
    else
        texture->SetPixels(std::move(rgba));
    lastPicture_ = std::move(picture);
}

bool WebCamera::RenderToTexture(TexturePtr& texture, float value, float /*contrast*/) {
    if (liveFrame_.Empty()) return false;
    Show(texture, WebCameraTools::PixelatePhoto(liveFrame_, limits_, value));
    if (needUpdatesTextureBeforeReady_ > 0 && newFrameThisFrame_) {
        if (--needUpdatesTextureBeforeReady_ == 0) TextureReady();
    }
    return true;
}

bool WebCamera::PixelingCapturedTexture(TexturePtr& texture, float value, float /*contrast*/) {
    // The shot stays in captured_, so later slider values reduce the same still.
    if (!captured_) CaptureTextureFromCamera();
    if (!captured_ || captured_->Empty()) return false;
    Show(texture, WebCameraTools::PixelatePhoto(*captured_, limits_, value));
    return true;
}

void WebCamera::Dispose() {
    StopRendering();
    live_.reset();
    liveFrame_ = Image();
    captured_.reset();
}

} // namespace pg
