#pragma once
// Vibration through SDL's haptic devices: the first device that can rumble (a game pad, a phone's
// motor). Without one the vibrator reports none and ignores requests.
#include "platform/haptics/Vibrator.h"

struct _SDL_Haptic;

namespace pg::backend {

class SdlVibrator final : public haptics::Vibrator {
public:
    ~SdlVibrator() override;
    // Looks for a device; false (and a log line) when there is none.
    bool Open();

    bool HasVibrator() const override { return haptic_ != nullptr; }
    // Rumble takes a duration and a strength, like the effect devices.
    int SystemVersion() const override { return 26; }
    void Vibrate(std::int64_t milliseconds) override { VibrateOneShot(milliseconds, DefaultAmplitude); }
    void VibrateOneShot(std::int64_t milliseconds, int amplitude) override;

private:
    _SDL_Haptic* haptic_ = nullptr;
    bool subsystem_ = false;
};

} // namespace pg::backend
