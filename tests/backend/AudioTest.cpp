// Sound: with the dummy driver the mixer opens and plays; with no usable device the game keeps
// the silent device and runs on.
#include "BackendFixture.h"

#include "engine/audio/Audio.h"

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
