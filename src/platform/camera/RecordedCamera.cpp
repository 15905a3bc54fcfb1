/*
 * Plays stored frames as if they came from a camera. Open copies a device's frames into a new
 * RecordedCamera and shares the platform's counter with it, and Play and Stop keep that counter
 * equal to the number of active cameras.
 */
#include "platform/camera/CameraPlatform.h"

namespace pg::camera {
namespace {

class RecordedCamera final : public LiveCamera {
public:
    RecordedCamera(std::vector<Image> frames, std::shared_ptr<int> playing)
        : frames_(std::move(frames)), playing_(std::move(playing)) {}
    ~RecordedCamera() override { Stop(); }

    bool Play(std::optional<Resolution>) override {
        if (frames_.empty()) return false;
        // Counts only the change from stopped to playing, so a second Play does not add again.
        if (!active_) ++*playing_;
        active_ = true;
        return true;
    }
    void Stop() override {
        if (active_) --*playing_;
        active_ = false;
    }
    bool IsPlaying() const override { return active_; }
    std::optional<Image> TakeFrame() override {
        if (!active_ || frames_.empty()) return std::nullopt;
        // With 3 frames, calls give frames 0, 1, 2, 0. Stop leaves next_ alone, so a later Play
        // carries on from there.
        const Image& frame = frames_[next_ % frames_.size()];
        ++next_;
        return frame;
    }

private:
    std::vector<Image> frames_;
    // Shared ownership keeps the counter valid if the camera outlives its platform.
    std::shared_ptr<int> playing_;
    std::size_t next_ = 0;
    bool active_ = false;
};

} // namespace

std::vector<DeviceInfo> RecordedCameraPlatform::Devices() {
    std::vector<DeviceInfo> out;
    for (const Device& d : devices_) out.push_back(d.Info);
    return out;
}

std::unique_ptr<LiveCamera> RecordedCameraPlatform::Open(const DeviceInfo& device) {
    for (const Device& d : devices_)
        if (d.Info.Name == device.Name) return std::make_unique<RecordedCamera>(d.Frames, playing_);
    return nullptr;
}

} // namespace pg::camera
