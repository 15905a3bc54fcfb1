#pragma once
// Desktop cameras: Video4Linux2 capture devices (/dev/video*) through libv4l2, which converts the
// common pixel formats to RGB. Capture runs on a thread of its own per playing camera.
#include "platform/camera/CameraPlatform.h"

#include <filesystem>

namespace pg::camera {

class V4l2CameraPlatform final : public CameraPlatform {
public:
    // Looks for devices in `folder` (the system's /dev by default).
    explicit V4l2CameraPlatform(std::filesystem::path folder = "/dev") : folder_(std::move(folder)) {}
    // Capture devices in name order (video0, video1, ...). A device counts as front-facing when its
    // driver reports the front orientation; most desktop cameras do not say and count as back ones.
    std::vector<DeviceInfo> Devices() override;
    std::unique_ptr<LiveCamera> Open(const DeviceInfo& device) override;

private:
    std::filesystem::path folder_;
};

} // namespace pg::camera
