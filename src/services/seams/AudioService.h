#pragma once
// Sound and vibration as the shell and the screens use them. The audio manager (src/ads or its own
// folder) implements it and start-up plugs it in at the "init audio" step (AppServices::SetAudio);
// until then SilentAudioService plays nothing and reports no vibrator.
namespace pg {

// Place: a diamond lands; Flip: a zone's film is peeled; Complete: a zone or number is done.
enum class SoundId { Tap, Pop, Win, Place, Flip, Complete };

class IAudioService {
public:
    virtual ~IAudioService() = default;
    // Start-up step "init audio".
    virtual void Create() {}
    virtual void Play(SoundId sound) { (void)sound; }
    // The music switch changed (the background music follows it).
    virtual void CheckBackgroundMusic(bool musicEnabled) { (void)musicEnabled; }
    virtual bool CanVibrate() const { return false; }
    virtual void VibrateHeavy() {}
    virtual void VibrateLight() {}
    // The painting screen's music: fades in when its window opens, out when it is hidden.
    virtual void PlayBackground() {}
    virtual void StopBackground() {}
};

class SilentAudioService final : public IAudioService {};

} // namespace pg
