#pragma once
// The device's vibrator. Devices from system version 26 on take vibration effects (a one-shot of
// some milliseconds at an amplitude); older ones take a plain duration. A device without one
// reports so and ignores every request.
#include <cstdint>

namespace pg::haptics {

class Vibrator {
public:
    static constexpr int DefaultAmplitude = -1; // the device's own strength

    virtual ~Vibrator() = default;
    virtual bool HasVibrator() const = 0;
    // The system version; 0 when it cannot be read.
    virtual int SystemVersion() const = 0;
    virtual void Vibrate(std::int64_t milliseconds) = 0;
    virtual void VibrateOneShot(std::int64_t milliseconds, int amplitude) = 0;
};

class NoVibrator final : public Vibrator {
public:
    bool HasVibrator() const override { return false; }
    int SystemVersion() const override { return 0; }
    void Vibrate(std::int64_t) override {}
    void VibrateOneShot(std::int64_t, int) override {}
};

} // namespace pg::haptics
