#pragma once
// The interface sounds and the painting screen's music, honouring the sound and music switches.
// It lives on the object "AudioManager" made at start-up, which survives scene changes. Music
// fades in to 0.4 over a second when the painting screen opens and out over a second when it
// closes; switching music off stops it at once, switching it on plays it at the current volume.
#include "engine/audio/Audio.h"
#include "engine/scene/Component.h"
#include "engine/tween/Tween.h"
#include "services/audio/SoundTable.h"

#include <vector>

namespace pg {

class ApplicationData;

// Tap and Flip are the interface sounds; the painting screen adds a diamond landing, a finished
// number or zone and a finished picture.
enum class Sounds { Tap = 0, Flip = 1, Place = 2, Complete = 3, Win = 4 };
std::string_view SoundName(Sounds sound);

class AudioManager : public Component {
public:
    static constexpr float BackgroundVolume = 0.4f;
    static constexpr double FadeSeconds = 1.0;

    // The switches and the sound table; call once right after adding the component.
    void Init(ApplicationData& appData, ScriptbleSounds sounds);

    void PlayOneShot(Sounds sound, float volumeScale = 1);
    void PlayBackground();
    void StopBackground();
    // The settings' music switch: plays the music player when true, stops it otherwise.
    void CheckBackgroundPlay(bool value);
    // Stops the effects player.
    void Stop();

    AudioSource* MusicPlayer() const { return sourceBackgroundMusic_; }
    AudioSource* EffectsPlayer() const { return audioSource_; }
    bool Fading() const { return fadeTweener_.Active(); }

protected:
    void Awake() override;

private:
    struct SoundUnit {
        Sounds Type;
        AudioClipPtr Sound;
    };
    AudioClipPtr Load(std::string_view name);

    ApplicationData* appData_ = nullptr;
    ScriptbleSounds sounds_;
    AudioSource* sourceBackgroundMusic_ = nullptr;
    AudioSource* audioSource_ = nullptr;
    std::vector<SoundUnit> soundUnits_;
    AudioClipPtr background_;
    bool backgroundChosen_ = false;
    Tween fadeTweener_;
    ScopedConnection firstLaunchLink_;
};

} // namespace pg
