#pragma once
// Light and heavy vibration pulses through the device's vibrator (none until start-up sets one).
// The pulses do not look at the vibration switch: callers do.
#include "platform/haptics/Vibrator.h"

namespace pg {

class VibroWrapper {
public:
    static constexpr int LightMilliseconds = 26;
    static constexpr int HeavyMilliseconds = 50;

    static void SetVibrator(haptics::Vibrator* vibrator) { vibrator_ = vibrator; }
    static void PlayVibroLight() { Pulse(LightMilliseconds); }
    static void PlayVibroHeavy() { Pulse(HeavyMilliseconds); }
    static bool IsVibroAvailable() { return vibrator_ && vibrator_->HasVibrator(); }

private:
    static void Pulse(int milliseconds) {
        if (!vibrator_) return;
        if (vibrator_->SystemVersion() >= 26)
            vibrator_->VibrateOneShot(milliseconds, haptics::Vibrator::DefaultAmplitude);
        else
            vibrator_->Vibrate(milliseconds);
    }
    static inline haptics::Vibrator* vibrator_ = nullptr;
};

} // namespace pg
