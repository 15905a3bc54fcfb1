/*
 * Plays effects as one-shots on one source and looping music on another, finding clips by name in
 * the sound table. Effect clips are loaded on first use and kept. One tween handle drives the
 * music volume, and each start or stop replaces the fade before it, so a change of direction
 * continues from the present volume. Awake must have made both sources before any playback call.
 */
#include "services/audio/AudioManager.h"

#include "engine/World.h"
#include "engine/scene/GameObject.h"
#include "services/ApplicationData.h"

namespace pg {

std::string_view SoundName(Sounds sound) {
    switch (sound) {
    case Sounds::Tap: return "tap";
    case Sounds::Flip: return "flip";
    case Sounds::Place: return "place";
    case Sounds::Complete: return "complete";
    case Sounds::Win: return "win";
    }
    return "";
}

void AudioManager::Awake() {
    // Two players on the object: music loops on the music channel, effects play as one-shots.
    sourceBackgroundMusic_ = &Object().AddComponent<AudioSource>();
    sourceBackgroundMusic_->Loop = true;
    audioSource_ = &Object().AddComponent<AudioSource>();
}

void AudioManager::Init(ApplicationData& appData, ScriptbleSounds sounds) {
    appData_ = &appData;
    sounds_ = std::move(sounds);
    // On the very first launch the sound switch is offered at once; any change stops what plays.
    if (appData.FirstLaunchThisRun())
        firstLaunchLink_ = appData.SoundsEnabled.OnChange.Add([this] { Stop(); });
}

// Returns null for a name the table lacks; PlayOneShot then stays silent.
AudioClipPtr AudioManager::Load(std::string_view name) {
    const NamedSound* entry = sounds_.Find(name);
    if (!entry) return nullptr;
    return GetWorld().Audio().LoadClip(entry->Asset);
}

void AudioManager::PlayOneShot(Sounds sound, float volumeScale) {
    if (!appData_ || !appData_->SoundsEnabled.Value()) return;
    SoundUnit* unit = nullptr;
    for (auto& u : soundUnits_)
        if (u.Type == sound) unit = &u;
    // A clip that was not found is remembered as null too, so the lookup is not repeated for each
    // tap.
    if (!unit) unit = &soundUnits_.emplace_back(SoundUnit{sound, Load(SoundName(sound))});
    if (unit->Sound) audioSource_->PlayOneShot(*unit->Sound, volumeScale);
}

void AudioManager::PlayBackground() {
    sourceBackgroundMusic_->Stop();
    // Silence is set only the first time. Reopened during a fade-out that has reached 0.2, the
    // music rises from 0.2 to 0.4.
    if (!backgroundChosen_) {
        background_ = Load("background");
        backgroundChosen_ = true;
        sourceBackgroundMusic_->SetVolume(0);
    }
    // A fade-out left running would pull the volume down and remove the clip when it completes.
    fadeTweener_.Kill();
    AudioSource* music = sourceBackgroundMusic_;
    fadeTweener_ = GetWorld().Tweens().To<float>([music] { return music->Volume(); },
                                                 [music](const float& v) { music->SetVolume(v); }, BackgroundVolume,
                                                 TweenOptions(FadeSeconds).Ease(Ease::OutSine).Owner(Object().Token()));
    music->Clip = background_;
    music->Loop = true;
    // The clip and the fade are set up even with music switched off, so CheckBackgroundPlay can
    // start it later.
    if (appData_ && appData_->MusicEnabled.Value()) music->Play();
}

void AudioManager::StopBackground() {
    fadeTweener_.Kill();
    AudioSource* music = sourceBackgroundMusic_;
    fadeTweener_ = GetWorld().Tweens().To<float>(
        [music] { return music->Volume(); }, [music](const float& v) { music->SetVolume(v); }, 0.0f,
        TweenOptions(FadeSeconds).Ease(Ease::InSine).Owner(Object().Token()).OnComplete([this, music] {
            // The clip goes only when the fade has finished, which keeps the music audible until
            // then.
            music->Clip = nullptr;
            music->Stop();
            fadeTweener_ = Tween();
        }));
}

// Leaves the clip, the volume and a running fade as they are.
void AudioManager::CheckBackgroundPlay(bool value) {
    if (value)
        sourceBackgroundMusic_->Play();
    else
        sourceBackgroundMusic_->Stop();
}

void AudioManager::Stop() { audioSource_->Stop(); }

} // namespace pg
