#pragma once
// The sound and vibration service of the running game: at the start-up step "init audio" it puts
// the object "AudioManager" (which survives scene changes) into the world with the shipped sound
// table, and routes the screens' requests to it and to the vibrator.
#include "platform/haptics/Vibrator.h"
#include "services/audio/AudioManager.h"
#include "services/seams/AudioService.h"

namespace pg {

class World;

class GameAudio final : public IAudioService {
public:
    GameAudio(World& world, ApplicationData& appData, haptics::Vibrator& vibrator,
              ScriptbleSounds sounds = ScriptbleSounds::Default());
    ~GameAudio() override;

    void Create() override;
    // Every id but Pop has a sound; Pop stays silent.
    void Play(SoundId sound) override;
    void CheckBackgroundMusic(bool musicEnabled) override;
    bool CanVibrate() const override;
    void VibrateHeavy() override;
    void VibrateLight() override;
    void PlayBackground() override;
    void StopBackground() override;

    AudioManager* Manager() const { return manager_; }

private:
    World& world_;
    ApplicationData& appData_;
    haptics::Vibrator& vibrator_;
    ScriptbleSounds sounds_;
    AudioManager* manager_ = nullptr;
};

} // namespace pg
