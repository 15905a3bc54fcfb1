#pragma once
// Sound as the engine sees it: clips are handles the backend loads and plays; sources on objects
// play them as one-shots (effects) or as looping music. The backend implements AudioDevice; with
// no device (or a device that failed to open) the game is silent, never broken.
#include "engine/scene/Component.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace pg {

struct AudioClip {
    std::uint64_t Id = 0;
    std::string Name;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Loads a sound of the shipped content by its asset name; nothing when it cannot.
    virtual AudioClipPtr LoadClip(std::string_view asset) = 0;
    virtual void PlayOneShot(const AudioClip& clip, float volume) = 0;
    // Cuts every effect that is still sounding.
    virtual void StopOneShots() = 0;
    // One music channel: starting music replaces what plays.
    virtual void PlayMusic(const AudioClip& clip, float volume, bool loop) = 0;
    virtual void SetMusicVolume(float volume) = 0;
    virtual void StopMusic() = 0;
};

// Plays nothing; clips still get handles so game logic runs the same.
class SilentAudioDevice : public AudioDevice {
public:
    AudioClipPtr LoadClip(std::string_view asset) override;
    void PlayOneShot(const AudioClip&, float) override {}
    void StopOneShots() override {}
    void PlayMusic(const AudioClip&, float, bool) override {}
    void SetMusicVolume(float) override {}
    void StopMusic() override {}
};

class AudioSource : public Component {
public:
    AudioClipPtr Clip;
    bool Loop = false;     // looping sources play on the music channel
    bool PlayOnStart = false;

    float Volume() const { return volume_; }
    void SetVolume(float volume);
    void Play();
    void PlayOneShot(const AudioClip& clip, float volumeScale = 1);
    // Stops the music of a looping source; a one-shot source cuts the effects still sounding.
    void Stop();
    bool Playing() const { return playing_; }

protected:
    void Start() override;
    void OnDisable() override;

private:
    float volume_ = 1;
    bool playing_ = false;
};

} // namespace pg
