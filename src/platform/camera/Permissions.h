#pragma once
// Runtime permissions (camera, photo library). The desktop grants everything; tests set answers.
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace pg::camera {

enum class PermissionState { Granted, Denied, ShouldAsk };

inline constexpr std::string_view CameraPermission = "android.permission.CAMERA";
inline constexpr std::string_view GalleryPermission = "android.permission.READ_EXTERNAL_STORAGE";

class PermissionsPlatform {
public:
    using Callback = std::function<void(PermissionState)>;
    virtual ~PermissionsPlatform() = default;
    virtual PermissionState Check(std::string_view permission) const = 0;
    // Asks the player; the answer may come later, on the main thread.
    virtual void Request(std::string_view permission, Callback answer) = 0;
};

// Every permission granted unless an answer is set for it; a request answers at once with the
// set answer (and a granted answer sticks).
class FixedPermissions final : public PermissionsPlatform {
public:
    void SetState(std::string_view permission, PermissionState state) { states_[std::string(permission)] = state; }
    void SetAnswer(std::string_view permission, PermissionState answer) { answers_[std::string(permission)] = answer; }

    PermissionState Check(std::string_view permission) const override {
        auto it = states_.find(std::string(permission));
        return it == states_.end() ? PermissionState::Granted : it->second;
    }
    void Request(std::string_view permission, Callback answer) override {
        ++requests;
        auto it = answers_.find(std::string(permission));
        PermissionState state = it == answers_.end() ? Check(permission) : it->second;
        if (state == PermissionState::Granted) states_[std::string(permission)] = state;
        if (answer) answer(state);
    }
    int requests = 0;

private:
    std::map<std::string, PermissionState> states_;
    std::map<std::string, PermissionState> answers_;
};

// PermissionsController.AskPermission: granted answers at once; otherwise the player is asked.
inline void AskPermission(PermissionsPlatform& platform, std::string_view permission, PermissionsPlatform::Callback callback) {
    if (platform.Check(permission) == PermissionState::Granted) {
        if (callback) callback(PermissionState::Granted);
        return;
    }
    platform.Request(permission, std::move(callback));
}

} // namespace pg::camera
