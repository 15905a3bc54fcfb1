/*
 * Passes the game's sound and music requests to an AudioManager and its vibration requests to
 * VibroWrapper. Sound and music calls do nothing until Create has made the manager, while the
 * vibrator is installed for the whole lifetime of this object.
 */
#include "services/audio/GameAudio.h"

#include "engine/World.h"
#include "services/audio/VibroWrapper.h"

namespace pg {

GameAudio::GameAudio(World& world, ApplicationData& appData, haptics::Vibrator& vibrator, ScriptbleSounds sounds)
    : world_(world), appData_(appData), vibrator_(vibrator), sounds_(std::move(sounds)) {
    VibroWrapper::SetVibrator(&vibrator_);
}

// VibroWrapper is used through static calls and would otherwise keep a pointer to a vibrator that
// may be gone.
GameAudio::~GameAudio() { VibroWrapper::SetVibrator(nullptr); }

void GameAudio::Create() {
    // A repeated call keeps the existing manager, so there is no second set of audio sources.
    if (manager_) return;
    GameObject& object = world_.CreateObject("AudioManager");
    manager_ = &object.AddComponent<AudioManager>();
    manager_->Init(appData_, sounds_);
}

void GameAudio::Play(SoundId sound) {
    if (!manager_) return;
    switch (sound) {
    case SoundId::Tap: manager_->PlayOneShot(Sounds::Tap, 1); break;
    case SoundId::Flip: manager_->PlayOneShot(Sounds::Flip, 1); break;
    case SoundId::Place: manager_->PlayOneShot(Sounds::Place, 1); break;
    case SoundId::Complete: manager_->PlayOneShot(Sounds::Complete, 1); break;
    case SoundId::Win: manager_->PlayOneShot(Sounds::Win, 1); break;
    // Ids without a case above are ignored.
    default: break;
    }
}

void GameAudio::CheckBackgroundMusic(bool musicEnabled) {
    if (manager_) manager_->CheckBackgroundPlay(musicEnabled);
}

bool GameAudio::CanVibrate() const { return VibroWrapper::IsVibroAvailable(); }
void GameAudio::VibrateHeavy() { VibroWrapper::PlayVibroHeavy(); }
void GameAudio::VibrateLight() { VibroWrapper::PlayVibroLight(); }

void GameAudio::PlayBackground() {
    if (manager_) manager_->PlayBackground();
}

void GameAudio::StopBackground() {
    if (manager_) manager_->StopBackground();
}

} // namespace pg
