/*
 * Plays sound effects and music through SDL_mixer. Looking up a clip finds its file and hands out
 * an id; the sound itself is loaded at its first play, kept under that id and freed in the
 * destructor. Playing, stopping and volume changes do nothing until Open has succeeded, while
 * lookups work without it.
 */
#include "backend/SdlAudio.h"

#include "base/Log.h"
#include "platform/Files.h"
#include "platform/Paths.h"

#include <SDL.h>

#include <algorithm>
#include <filesystem>

namespace pg::backend {

namespace {
// Rounds to the nearest mixer step: with a maximum of 128, 0.7 gives 89.6, plus 0.5 is 90.1, cut
// to 90.
int MixVolume(float v) { return int(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }
} // namespace

bool SdlAudio::Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("[audio] no audio device, the game stays silent: ") + SDL_GetError());
        return false;
    }
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Log::Warning(std::string("[audio] the mixer failed to open, the game stays silent: ") + Mix_GetError());
        // Undoes the steps above here, because the destructor returns at once while open_ is
        // false.
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(16);
    open_ = true;
    return true;
}

SdlAudio::~SdlAudio() {
    if (!open_) return;
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    for (auto& [id, c] : clips_) {
        if (c.Chunk) Mix_FreeChunk(c.Chunk);
        if (c.Music) Mix_FreeMusic(c.Music);
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

AudioClipPtr SdlAudio::LoadClip(std::string_view asset) {
    std::string name(asset);
    // Keyed by the name as given, so "a" and "a.ogg" become separate clips. Misses are not kept: a
    // missing file is searched for and warned about at each call.
    if (auto it = byName_.find(name); it != byName_.end()) return it->second;
    std::filesystem::path base = paths::AssetsFolder() / name;
    std::string path;
    for (const char* ext : {"", ".ogg", ".wav", ".mp3"}) {
        std::filesystem::path candidate = base;
        // Appends rather than replaces, so "step.one" is tried as "step.one.ogg".
        candidate += ext;
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec)) {
            path = candidate.string();
            break;
        }
    }
    if (path.empty()) {
        Log::Warning("[audio] no sound file for \"" + name + "\"");
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>(AudioClip{nextId_++, name});
    clips_[clip->Id].Path = path;
    byName_[name] = clip;
    return clip;
}

void SdlAudio::PlayOneShot(const AudioClip& clip, float volume) {
    auto it = clips_.find(clip.Id);
    if (!open_ || it == clips_.end()) return;
    Loaded& c = it->second;
    // A failed load leaves the pointer null, so the next play tries again.
    if (!c.Chunk && files::IsRegularFile(c.Path)) c.Chunk = Mix_LoadWAV(c.Path.c_str());
    if (!c.Chunk) return;
    // A free channel gets its volume before the sound starts, so no sample plays at the level of
    // the channel's previous sound; with every channel busy the oldest one is taken.
    int channel = Mix_GroupAvailable(-1);
    if (channel < 0) channel = Mix_GroupOldest(-1);
    if (channel < 0) return;
    Mix_Volume(channel, MixVolume(volume));
    Mix_PlayChannel(channel, c.Chunk, 0);
}

void SdlAudio::StopOneShots() {
    if (open_) Mix_HaltChannel(-1);
}

void SdlAudio::PlayMusic(const AudioClip& clip, float volume, bool loop) {
    auto it = clips_.find(clip.Id);
    if (!open_ || it == clips_.end()) return;
    Loaded& c = it->second;
    if (!c.Music && files::IsRegularFile(c.Path)) c.Music = Mix_LoadMUS(c.Path.c_str());
    if (!c.Music) return;
    Mix_VolumeMusic(MixVolume(volume));
    // For music the count is the number of plays, -1 meaning without end; for Mix_PlayChannel it
    // counts repeats, so 0 there already plays once.
    Mix_PlayMusic(c.Music, loop ? -1 : 1);
}

void SdlAudio::SetMusicVolume(float volume) {
    if (open_) Mix_VolumeMusic(MixVolume(volume));
}

void SdlAudio::StopMusic() {
    if (open_) Mix_HaltMusic();
}

} // namespace pg::backend
