#pragma once
// Sound with SDL_mixer: clips are files of the shipped content (the asset name with or without
// its extension: .ogg, .wav, .mp3 are tried). Open() fails quietly when there is no audio device;
// the game then keeps its silent device.
#include "engine/audio/Audio.h"

#include <SDL_mixer.h>

#include <map>
#include <string>

namespace pg::backend {

class SdlAudio : public AudioDevice {
public:
    ~SdlAudio() override;
    bool Open();
    bool IsOpen() const { return open_; }

    AudioClipPtr LoadClip(std::string_view asset) override;
    void PlayOneShot(const AudioClip& clip, float volume) override;
    void StopOneShots() override;
    void PlayMusic(const AudioClip& clip, float volume, bool loop) override;
    void SetMusicVolume(float volume) override;
    void StopMusic() override;

private:
    struct Loaded {
        std::string Path;
        Mix_Chunk* Chunk = nullptr;
        Mix_Music* Music = nullptr;
    };
    bool open_ = false;
    std::uint64_t nextId_ = 1;
    std::map<std::uint64_t, Loaded> clips_;
    std::map<std::string, AudioClipPtr> byName_;
};

} // namespace pg::backend
