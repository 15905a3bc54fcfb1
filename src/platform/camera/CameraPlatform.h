#pragma once
// The device's cameras. A live camera captures on its own thread and never makes the caller wait:
// the main thread asks for the newest frame once per frame and gets one only when a new one has
// arrived since it last asked.
//
//   auto devices = cameras.Devices();
//   std::unique_ptr<camera::LiveCamera> live = cameras.Open(devices[0]);
//   live->Play(devices[0].Resolutions.front());
//   if (auto frame = live->TakeFrame()) texture->SetPixels(...);
#include "base/Image.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pg::camera {

struct Resolution {
    int Width = 0;
    int Height = 0;
    friend bool operator==(const Resolution&, const Resolution&) = default;
};

struct DeviceInfo {
    std::string Name;   // what the platform opens it by (a desktop camera: its /dev/video path)
    bool IsFrontFacing = false;
    std::vector<Resolution> Resolutions; // empty when the device does not say
};

class LiveCamera {
public:
    virtual ~LiveCamera() = default;
    // Starts capturing at the resolution nearest to the one asked for; false when the device
    // cannot be started (it is then not playing).
    virtual bool Play(std::optional<Resolution> requested) = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() const = 0;
    // The newest frame if one arrived since the last call, else nothing. Never blocks.
    virtual std::optional<Image> TakeFrame() = 0;
    // Degrees the image must be turned to stand upright (a phone's sensor orientation); 0 here.
    virtual int RotationAngle() const { return 0; }
};

class CameraPlatform {
public:
    virtual ~CameraPlatform() = default;
    virtual std::vector<DeviceInfo> Devices() = 0;
    // Nothing when the device cannot be opened.
    virtual std::unique_ptr<LiveCamera> Open(const DeviceInfo& device) = 0;
};

// Cameras fed from recorded frames: each device plays its frames in turn, one new frame each time
// the caller asks, over and over. For tests and for running the game without a camera.
class RecordedCameraPlatform final : public CameraPlatform {
public:
    struct Device {
        DeviceInfo Info;
        std::vector<Image> Frames;
    };
    explicit RecordedCameraPlatform(std::vector<Device> devices) : devices_(std::move(devices)) {}

    std::vector<DeviceInfo> Devices() override;
    std::unique_ptr<LiveCamera> Open(const DeviceInfo& device) override;
    // How many cameras are playing now.
    int Playing() const { return *playing_; }

private:
    std::vector<Device> devices_;
    std::shared_ptr<int> playing_ = std::make_shared<int>(0);
};

} // namespace pg::camera
