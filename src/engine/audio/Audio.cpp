/*
 * Turns a source's settings into calls on the world's current audio device, and hands out silent
 * clips when no real one is set.
 */
#include "engine/audio/Audio.h"

#include "engine/World.h"

#include <algorithm>
#include <atomic>

namespace pg {

AudioClipPtr SilentAudioDevice::LoadClip(std::string_view asset) {
    static std::atomic<std::uint64_t> next{1};
    // Every load takes a fresh Id, even for the same asset; counting from 1 keeps clear of the
    // default 0.
    return std::make_shared<const AudioClip>(AudioClip{next++, std::string(asset)});
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (Loop && playing_) GetWorld().Audio().SetMusicVolume(volume_);
}

void AudioSource::Play() {
    if (!Clip) return;
    if (Loop) {
        GetWorld().Audio().PlayMusic(*Clip, volume_, true);
        playing_ = true;
    } else {
        GetWorld().Audio().PlayOneShot(*Clip, volume_);
    }
}

void AudioSource::PlayOneShot(const AudioClip& clip, float volumeScale) {
    GetWorld().Audio().PlayOneShot(clip, std::clamp(volume_ * volumeScale, 0.0f, 1.0f));
}

void AudioSource::Stop() {
    // A looping source that is not playing leaves the shared music channel alone.
    if (Loop && playing_) GetWorld().Audio().StopMusic();
    if (!Loop) GetWorld().Audio().StopOneShots();
    playing_ = false;
}

void AudioSource::Start() {
    if (PlayOnStart) Play();
}

void AudioSource::OnDisable() { Stop(); }

} // namespace pg
