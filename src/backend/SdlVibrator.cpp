/*
 * Holds the first haptic device that accepts simple rumble, from a successful Open until
 * destruction; without one, pulse requests return before reaching SDL.
 */
#include "backend/SdlVibrator.h"

#include "base/Log.h"

#include <SDL.h>

#include <algorithm>

namespace pg::backend {

bool SdlVibrator::Open() {
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
        Log::Info(std::string("[vibro] no haptic support: ") + SDL_GetError());
        return false;
    }
    // Set before the search, so the destructor balances the subsystem's start even when no device
    // is found.
    subsystem_ = true;
    for (int i = 0; i < SDL_NumHaptics(); ++i) {
        SDL_Haptic* haptic = SDL_HapticOpen(i);
        if (!haptic) continue;
        if (SDL_HapticRumbleSupported(haptic) == SDL_TRUE && SDL_HapticRumbleInit(haptic) == 0) {
            haptic_ = haptic;
            Log::Info(std::string("[vibro] vibrating through ") + (SDL_HapticName(i) ? SDL_HapticName(i) : "a haptic device"));
            return true;
        }
        SDL_HapticClose(haptic);
    }
    Log::Info("[vibro] no device that can vibrate");
    return false;
}

SdlVibrator::~SdlVibrator() {
    // The device closes first, since its handle belongs to the subsystem that quits next.
    if (haptic_) SDL_HapticClose(haptic_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

void SdlVibrator::VibrateOneShot(std::int64_t milliseconds, int amplitude) {
    if (!haptic_ || milliseconds <= 0) return;
    // Amplitudes run 1..255; the default is a medium pulse.
    float strength = amplitude == DefaultAmplitude ? 0.6f : std::clamp(amplitude, 1, 255) / 255.0f;
    // The cap of ten seconds also keeps the 64-bit duration within Uint32. Amplitude 51 gives
    // strength 0.2.
    if (SDL_HapticRumblePlay(haptic_, strength, Uint32(std::min<std::int64_t>(milliseconds, 10'000))) != 0)
        Log::Warning(std::string("[vibro] pulse failed: ") + SDL_GetError());
}

} // namespace pg::backend
