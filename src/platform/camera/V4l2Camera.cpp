/*
 * Finds video capture nodes in a folder and reads RGB frames from a chosen one on a background
 * thread. Devices opens each node briefly to query it; Open only stores the path, and Play opens
 * the node, settles the format and starts Capture. Capture converts each frame and leaves it in a
 * single slot guarded by a mutex, where TakeFrame picks it up, so a slow caller skips frames
 * instead of queueing them. Stop must join the thread before it closes the descriptor, since
 * Capture reads from it.
 */
#include "platform/camera/V4l2Camera.h"

#include "base/Log.h"

#include <libv4l2.h>
#include <linux/videodev2.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <thread>

namespace pg::camera {
namespace {

// A signal can interrupt the call before it has done anything; that is no answer from the device,
// so the request is repeated.
int Ioctl(int fd, unsigned long request, void* arg) {
    int r;
    do r = v4l2_ioctl(fd, request, arg);
    while (r == -1 && errno == EINTR);
    return r;
}

bool IsCaptureDevice(int fd) {
    v4l2_capability cap{};
    if (Ioctl(fd, VIDIOC_QUERYCAP, &cap) != 0) return false;
    // capabilities covers the whole physical device, device_caps just this node. One webcam may
    // own a video node and a metadata node, and only device_caps tells them apart.
    std::uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
    return (caps & V4L2_CAP_VIDEO_CAPTURE) != 0;
}

// The orientation control, where the driver reports it (front means facing the user); a device
// that does not say counts as a back camera.
bool FacesTheUser(int fd) {
    v4l2_control control{};
    control.id = V4L2_CID_CAMERA_ORIENTATION;
    return Ioctl(fd, VIDIOC_G_CTRL, &control) == 0 && control.value == V4L2_CAMERA_ORIENTATION_FRONT;
}

// Discrete sizes come one per index until the driver refuses the next one, with 64 as the ceiling.
// A stepwise or continuous range is a single entry, so its two ends stand for it: 160x120 to
// 1920x1080 gives those two sizes. The list stays empty when the driver does not enumerate.
std::vector<Resolution> FrameSizes(int fd) {
    std::vector<Resolution> sizes;
    v4l2_frmsizeenum size{};
    size.pixel_format = V4L2_PIX_FMT_RGB24;
    for (size.index = 0; Ioctl(fd, VIDIOC_ENUM_FRAMESIZES, &size) == 0 && size.index < 64; ++size.index) {
        if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
            sizes.push_back({int(size.discrete.width), int(size.discrete.height)});
        } else {
            sizes.push_back({int(size.stepwise.min_width), int(size.stepwise.min_height)});
            sizes.push_back({int(size.stepwise.max_width), int(size.stepwise.max_height)});
            break;
        }
    }
    return sizes;
}

class V4l2Camera final : public LiveCamera {
public:
    explicit V4l2Camera(std::string path) : path_(std::move(path)) {}
    // Destroying a std::thread that is still joinable ends the program, and Capture uses the
    // members, so it has to be joined first.
    ~V4l2Camera() override { Stop(); }

    bool Play(std::optional<Resolution> requested) override {
        if (IsPlaying()) return true;
        int fd = v4l2_open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            Log::Warning("[camera] cannot open " + path_ + ": " + std::strerror(errno));
            return false;
        }
        v4l2_format format{};
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        format.fmt.pix.width = std::uint32_t(requested ? requested->Width : 640);
        format.fmt.pix.height = std::uint32_t(requested ? requested->Height : 480);
        format.fmt.pix.pixelformat = V4L2_PIX_FMT_RGB24;
        format.fmt.pix.field = V4L2_FIELD_ANY;
        // The driver may adjust the request instead of failing and writes back what it chose, so
        // the pixel format is checked again and the size is taken from the reply, not from the
        // caller.
        if (Ioctl(fd, VIDIOC_S_FMT, &format) != 0 || format.fmt.pix.pixelformat != V4L2_PIX_FMT_RGB24 ||
            !Image::SizeAllowed(format.fmt.pix.width, format.fmt.pix.height) || format.fmt.pix.width == 0) {
            Log::Warning("[camera] " + path_ + " gives no RGB frames");
            v4l2_close(fd);
            return false;
        }
        width_ = int(format.fmt.pix.width);
        height_ = int(format.fmt.pix.height);
        // Rows may be padded. At width 640 a row holds 1920 bytes of pixels; a reported 2048 makes
        // Capture step over 128 more, and a reported 0 falls back to 1920.
        stride_ = std::max<int>(int(format.fmt.pix.bytesperline), width_ * 3);
        // The descriptor, sizes and stop flag are set before the thread starts, so Capture can
        // read the sizes without the lock.
        fd_ = fd;
        stop_ = false;
        thread_ = std::thread([this] { Capture(); });
        return true;
    }

    void Stop() override {
        // A thread that has already returned after a read error is still joinable, so its
        // descriptor is closed here too. A second Stop does nothing.
        if (!thread_.joinable()) return;
        stop_ = true;
        thread_.join();
        v4l2_close(fd_);
        fd_ = -1;
    }

    bool IsPlaying() const override { return thread_.joinable(); }

    std::optional<Image> TakeFrame() override {
        std::lock_guard lock(mutex_);
        if (!fresh_) return std::nullopt;
        // Clearing the flag keeps the moved-out image from being handed over again.
        fresh_ = false;
        return std::move(latest_);
    }

private:
    // The capture thread: waits for a frame at most 10 ms at a time, so Stop (on the main thread,
    // e.g. when a shot is taken) waits no longer than about one frame.
    void Capture() {
        std::vector<std::uint8_t> buffer(std::size_t(stride_) * std::size_t(height_));
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            int ready = ::poll(&p, 1, 10);
            if (ready <= 0) continue;
            ssize_t n = v4l2_read(fd_, buffer.data(), buffer.size());
            // A 640x480 frame needs 921600 bytes; a shorter read is dropped and the loop waits
            // again. EAGAIN and EINTR are passing conditions, while other errors end the thread.
            if (n < ssize_t(std::size_t(width_) * 3 * std::size_t(height_))) {
                if (n < 0 && errno != EAGAIN && errno != EINTR) {
                    Log::Warning("[camera] " + path_ + " stopped: " + std::strerror(errno));
                    return;
                }
                continue;
            }
            // Rows arrive top first; images keep the bottom row first.
            Image frame(width_, height_);
            for (int y = 0; y < height_; ++y) {
                const std::uint8_t* in = buffer.data() + std::size_t(y) * std::size_t(stride_);
                // With 480 rows, input row 0 goes to image row 479.
                std::uint8_t* out = frame.Row(height_ - 1 - y);
                for (int x = 0; x < width_; ++x, in += 3, out += 4) {
                    out[0] = in[0];
                    out[1] = in[1];
                    out[2] = in[2];
                    out[3] = 255;
                }
            }
            // The conversion is finished before the lock is taken, so TakeFrame waits at most for
            // a move.
            std::lock_guard lock(mutex_);
            latest_ = std::move(frame);
            fresh_ = true;
        }
    }

    std::string path_;
    int fd_ = -1;
    int width_ = 0, height_ = 0, stride_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    Image latest_;
    bool fresh_ = false;
};

} // namespace

std::vector<DeviceInfo> V4l2CameraPlatform::Devices() {
    std::vector<std::string> paths;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
        std::string name = entry.path().filename().string();
        if (name.starts_with("video")) paths.push_back(entry.path().string());
    }
    // video2 before video10.
    std::sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    std::vector<DeviceInfo> devices;
    for (const std::string& path : paths) {
        int fd = v4l2_open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        // A node that cannot be opened, for example for lack of permission, is left out and the
        // search goes on.
        if (fd < 0) continue;
        if (IsCaptureDevice(fd)) devices.push_back({path, FacesTheUser(fd), FrameSizes(fd)});
        v4l2_close(fd);
    }
    return devices;
}

std::unique_ptr<LiveCamera> V4l2CameraPlatform::Open(const DeviceInfo& device) {
    return std::make_unique<V4l2Camera>(device.Name);
}

} // namespace pg::camera
