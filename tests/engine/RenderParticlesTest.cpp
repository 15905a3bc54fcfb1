/*
 * Steps a small world frame by frame and compares what particle systems and audio sources produce
 * with known results. Particles are judged twice, by the live count of the system and by the quads
 * in the last draw list, which is only refreshed by running a frame. The audio test swaps in a
 * device that writes down its calls, so volumes and call order can be compared as text.
 */
#include "engine/audio/Audio.h"
#include "engine/render/Camera.h"
#include "engine/render/Particles.h"
#include "engine/scene/TestWorld.h"

#include <gtest/gtest.h>

using namespace pg;

namespace {
// The camera stands at z = 10 and the effect stays at the origin. With no start speed and no
// automatic play, nothing is emitted or moved until a test asks. `ps` belongs to its object, so it
// must not be used once that object is destroyed.
struct Fixture {
    TestWorld world;
    ParticleSystem* ps;
    Fixture() {
        GameObject& cam = world.CreateObject("camera");
        cam.GetTransform().SetPosition({0, 0, 10});
        cam.AddComponent<Camera>();
        GameObject& o = world.CreateObject("sparkle");
        ps = &o.AddComponent<ParticleSystem>();
        ps->PlayOnStart = false;
        ps->StartLifetime = 1;
        ps->StartSpeed = 0;
    }
    // A quad is two triangles, or six indices: 72 indices give 12 quads. Summing over the commands
    // keeps the result independent of batching.
    std::size_t DrawnQuads() const {
        std::size_t indices = 0;
        for (const DrawCommand& c : world.LastDrawList().Passes[0].Commands) indices += c.IndexCount;
        return indices / 6;
    }
};
} // namespace

TEST(RenderParticles, BurstLivesItsLifetimeAndIsDrawnAsOneBatch) {
    Fixture f;
    f.ps->Bursts = {{0, 12}};
    f.ps->StartColor = Color(1, 0, 0, 1);
    int finished = 0;
    ScopedConnection c = f.ps->OnFinished.Add([&] { ++finished; });
    f.ps->Play();
    f.world.Frame();
    EXPECT_EQ(f.ps->ParticleCount(), 12u);
    EXPECT_EQ(f.world.LastDrawList().Passes[0].Commands.size(), 1u);
    EXPECT_EQ(f.DrawnQuads(), 12u);
    // The first frame emits the burst; a second one gives the particles some age, so their alpha
    // has begun to drop.
    f.world.Frame();
    Color first = f.world.LastDrawList().Vertices[0].Tint;
    EXPECT_EQ(first.r, 1.0f);
    EXPECT_LT(first.a, 1.0f); // fading over its life
    // Two frames and 0.9 s stay below the 1 s lifetime; another 0.2 s passes it, so the end must
    // fall in between.
    f.world.RunFor(0.9);
    EXPECT_EQ(f.ps->ParticleCount(), 12u);
    EXPECT_EQ(finished, 0);
    f.world.RunFor(0.2);
    EXPECT_EQ(f.ps->ParticleCount(), 0u);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(f.ps->IsAlive());
}

TEST(RenderParticles, StreamEmitsAtItsRateAndStopsOnRequest) {
    Fixture f;
    f.ps->RatePerSecond = 60;
    f.ps->Looping = true;
    // Ten seconds outlast the whole test, so no particle dies and the count equals the number
    // emitted: 60 per second for one second.
    f.ps->StartLifetime = 10;
    f.ps->Play();
    f.world.RunFor(1.0);
    EXPECT_NEAR(double(f.ps->ParticleCount()), 60, 1);
    f.ps->Stop();
    f.world.RunFor(1.0);
    EXPECT_NEAR(double(f.ps->ParticleCount()), 60, 1); // stopping only ends emission
    f.ps->Stop(ParticleSystem::StopMode::StopEmittingAndClear);
    EXPECT_EQ(f.ps->ParticleCount(), 0u);
    f.ps->MaxParticles = 5;
    // Manual emission works on a stopped system but still obeys the cap: of 50 requested, 5
    // appear.
    f.ps->Emit(50);
    EXPECT_EQ(f.ps->ParticleCount(), 5u);
}

TEST(RenderParticles, GravityAndSpeedMoveParticles) {
    Fixture f;
    f.ps->StartSpeed = 2;
    f.ps->Shape = EmitShape::Cone;
    // A cone of zero width leaves no random spread, so the speed of 2 lies wholly along +X and
    // gives x = 2 · 0.5 s = 1.
    f.ps->ConeAngle = 0;
    f.ps->Direction = {1, 0, 0};
    f.ps->GravityModifier = 1;
    f.ps->Emit(1);
    f.world.Frames(50, 0.01f);
    // Semi-implicit Euler over 50 steps of 10 ms: x = 1, y = -g dt² (50 · 51 / 2).
    f.world.Frame(0);
    const DrawList& list = f.world.LastDrawList();
    ASSERT_EQ(f.DrawnQuads(), 1u);
    Vec2 centre(0, 0);
    // The four corners average to the quad's centre, so the particle's size does not matter.
    for (int i = 0; i < 4; ++i) centre += list.Vertices[i].Position * 0.25f;
    Camera* cam = f.world.MainCamera();
    Vec3 expected = cam->WorldToScreenPoint({1.0f, -9.81f * 0.0001f * 1275, 0});
    EXPECT_NEAR(centre.x, expected.x, 0.5);
    EXPECT_NEAR(centre.y, expected.y, 0.5);
}

TEST(RenderParticles, DestroyingTheObjectEndsTheEffect) {
    Fixture f;
    f.ps->Bursts = {{0, 3}};
    f.ps->Play();
    f.world.Frame();
    f.ps->Object().Destroy();
    f.world.Frame();
    EXPECT_EQ(f.DrawnQuads(), 0u);
}

TEST(Audio, SourcesPlayOneShotsAndLoopingMusicThroughTheDevice) {
    // Volumes are logged through std::to_string, which prints six decimals. The source's 0.5 times
    // the shot's 0.5 therefore reads "0.250000".
    struct Recording : AudioDevice {
        std::vector<std::string> calls;
        AudioClipPtr LoadClip(std::string_view asset) override {
            return std::make_shared<const AudioClip>(AudioClip{1, std::string(asset)});
        }
        void PlayOneShot(const AudioClip& c, float v) override { calls.push_back("shot " + c.Name + " " + std::to_string(v)); }
        void PlayMusic(const AudioClip& c, float v, bool loop) override {
            calls.push_back("music " + c.Name + " " + std::to_string(v) + (loop ? " loop" : ""));
        }
        void SetMusicVolume(float v) override { calls.push_back("volume " + std::to_string(v)); }
        void StopMusic() override { calls.push_back("stop"); }
        void StopOneShots() override { calls.push_back("stop effects"); }
    } device;
    TestWorld world;
    world.SetAudio(&device);
    GameObject& o = world.CreateObject("audio");
    auto& fx = o.AddComponent<AudioSource>();
    fx.SetVolume(0.5f);
    AudioClipPtr flip = world.Audio().LoadClip("flip");
    fx.PlayOneShot(*flip, 0.5f);
    auto& music = o.AddComponent<AudioSource>();
    music.Clip = world.Audio().LoadClip("theme");
    music.Loop = true;
    music.Play();
    music.SetVolume(2); // clamped
    o.SetActive(false); // disabled sources stop: the effects are cut, the music stops
    EXPECT_EQ(device.calls, (std::vector<std::string>{"shot flip 0.250000", "music theme 1.000000 loop",
                                                      "volume 1.000000", "stop effects", "stop"}));
    world.SetAudio(nullptr);
    fx.PlayOneShot(*flip); // silent device: nothing breaks
}
