// Sound: with the dummy driver the mixer opens and plays; with no usable device the game keeps
// the silent device and runs on.
#include "BackendFixture.h"

#include "engine/audio/Audio.h"
#include "platform/Paths.h"

#include <SDL_mixer.h>

namespace pg::backendtest {

TEST(Audio, NoDeviceLeavesTheGameSilentNotBroken) {
    const char* before = std::getenv("SDL_AUDIODRIVER");
    std::string saved = before ? before : "";
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    {
        TestWorld world;
        auto app = backend::SdlApp::Create(world, backend::AppOptions());
        ASSERT_TRUE(app) << app.Message();
        EXPECT_NE(dynamic_cast<SilentAudioDevice*>(&world.Audio()), nullptr);
        AudioClipPtr clip = world.Audio().LoadClip("sounds/none");
        ASSERT_TRUE(clip);
        world.Audio().PlayOneShot(*clip, 1);
        (*app)->Step(TestWorld::FrameTime);
    }
    ::setenv("SDL_AUDIODRIVER", saved.empty() ? "dummy" : saved.c_str(), 1);
}

TEST_F(Headless, DummyDriverOpensTheMixerAndMissingSoundsAreNothing) {
    EXPECT_EQ(dynamic_cast<SilentAudioDevice*>(&world.Audio()), nullptr);
    EXPECT_EQ(world.Audio().LoadClip("sounds/no_such_sound"), nullptr);
    world.Audio().StopMusic();
}

} // namespace pg::backendtest

namespace pg::backendtest {

// The shipped sounds decode through the mixer and stay what the game needs: short effects without
// a long tail (the placement one sounds with every diamond), and a music loop long enough not to tire.
TEST_F(Headless, TheShippedSoundsDecodeAtTheirLengths) {
    struct Case {
        const char* Asset;
        double MinSeconds, MaxSeconds;
    };
    const Case cases[] = {{"sounds/tap", 0.03, 0.2},      {"sounds/flip", 0.08, 0.35}, {"sounds/place", 0.03, 0.2},
                          {"sounds/complete", 0.3, 1.0}, {"sounds/win", 0.8, 2.5},    {"sounds/background", 12, 60}};
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 1);
    const int bytesPerFrame = channels * (SDL_AUDIO_BITSIZE(format) / 8);
    for (const Case& c : cases) {
        ASSERT_TRUE(world.Audio().LoadClip(c.Asset)) << c.Asset;
        auto file = paths::AssetsFolder() / (std::string(c.Asset) + ".ogg");
        Mix_Chunk* chunk = Mix_LoadWAV(file.string().c_str());
        ASSERT_NE(chunk, nullptr) << c.Asset << ": " << Mix_GetError();
        double seconds = double(chunk->alen) / bytesPerFrame / frequency;
        EXPECT_GE(seconds, c.MinSeconds) << c.Asset;
        EXPECT_LE(seconds, c.MaxSeconds) << c.Asset;
        Mix_FreeChunk(chunk);
    }
}

} // namespace pg::backendtest
