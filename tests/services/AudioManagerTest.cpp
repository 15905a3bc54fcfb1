/*
 * Drives the audio manager, the game's audio service and the vibration wrapper against devices
 * that write down their calls. The fixture puts a manager into a test world, and RunFor advances
 * that world so that music fades can be measured without real waiting. Effects and music ask the
 * settings in ApplicationData before they reach the device. Clips are loaded on first use and then
 * reused. Vibration goes through one shared vibrator that has to be set first.
 */
#include "engine/scene/TestWorld.h"
#include "platform/prefs/SqlitePreferenceStore.h"
#include "services/ApplicationData.h"
#include "services/audio/AudioManager.h"
#include "services/audio/GameAudio.h"
#include "services/audio/VibroWrapper.h"

#include <gtest/gtest.h>

using namespace pg;

namespace {

// Every mixer call, in order.
class RecordingAudio final : public AudioDevice {
public:
    std::vector<std::string> Calls;
    std::vector<std::string> Loads;
    // Starts at -1, a value no fade produces, so an untouched volume differs from silence at 0.
    float MusicVolume = -1;
    bool MusicPlaying = false;

    AudioClipPtr LoadClip(std::string_view asset) override {
        Loads.emplace_back(asset);
        // An asset with "missing" in its name stands for one that cannot be loaded. The attempt is
        // still listed in Loads.
        if (asset.find("missing") != std::string_view::npos) return nullptr;
        return std::make_shared<AudioClip>(AudioClip{Loads.size(), std::string(asset)});
    }
    void PlayOneShot(const AudioClip& clip, float volume) override {
        // Three characters of the text are kept, so 0.5 is recorded as "0.5" and not "0.500000".
        Calls.push_back("effect " + clip.Name + " " + std::to_string(volume).substr(0, 3));
    }
    void StopOneShots() override { Calls.push_back("stop effects"); }
    void PlayMusic(const AudioClip& clip, float volume, bool loop) override {
        Calls.push_back("music " + clip.Name + (loop ? " loop" : ""));
        MusicVolume = volume;
        MusicPlaying = true;
    }
    // Not added to Calls: a fade changes the volume again and again, which would bury the starts
    // and stops that tests compare.
    void SetMusicVolume(float volume) override { MusicVolume = volume; }
    void StopMusic() override {
        Calls.push_back("stop music");
        MusicPlaying = false;
    }
};

class Audio : public ::testing::Test {
protected:
    // The device is handed to the world before the manager exists, and one frame is run after Init
    // so that tests begin with a manager that has been through a frame.
    Audio() {
        world_.SetAudio(&device_);
        auto& object = world_.CreateObject("AudioManager");
        audio_ = &object.AddComponent<AudioManager>();
        audio_->Init(*app_, ScriptbleSounds::Default());
        world_.Frame();
    }
    // The order of these members matters. They are destroyed from the bottom up, so the world goes
    // first, while the device, settings and store its objects point to are still alive.
    std::unique_ptr<prefs::SqlitePreferenceStore> store_ = prefs::SqlitePreferenceStore::OpenInMemory();
    ManualWallClock clock_{DateTime::FromParts(2024, 3, 13, 10, 0, 0, DateTimeKind::Utc)};
    std::unique_ptr<ApplicationData> app_ = std::make_unique<ApplicationData>(*store_, clock_, "3.0");
    RecordingAudio device_;
    TestWorld world_;
    // Not owned: the component belongs to the object in the world.
    AudioManager* audio_ = nullptr;
};

TEST_F(Audio, SoundsOffPlaysNoEffectAndLoadsNoClip) {
    app_->SoundsEnabled.Set(false);
    device_.Calls.clear(); // the first launch's switch handler cut the effects
    audio_->PlayOneShot(Sounds::Tap, 1);
    audio_->PlayOneShot(Sounds::Flip, 1);
    EXPECT_TRUE(device_.Calls.empty());
    // The switch is consulted before the clip is fetched, so silent players do not pay for
    // loading.
    EXPECT_TRUE(device_.Loads.empty());
}

TEST_F(Audio, EachEffectIsLoadedOnceAndPlaysItsOwnClip) {
    audio_->PlayOneShot(Sounds::Flip, 1);
    audio_->PlayOneShot(Sounds::Tap, 0.5f);
    audio_->PlayOneShot(Sounds::Flip, 1);
    EXPECT_EQ(device_.Calls, (std::vector<std::string>{"effect sounds/flip 1.0", "effect sounds/tap 0.5",
                                                       "effect sounds/flip 1.0"}));
    // Three plays need two loads, because the second flip reuses the first one's clip.
    EXPECT_EQ(device_.Loads, (std::vector<std::string>{"sounds/flip", "sounds/tap"}));
}

TEST_F(Audio, AMissingClipPlaysNothing) {
    // Replaces the default table by one with a single entry. That covers a clip that fails to
    // load, an effect without an entry and a background without one; none of them may reach the
    // device.
    ScriptbleSounds sounds{{{"tap", "sounds/missing_tap"}}};
    audio_->Init(*app_, sounds);
    audio_->PlayOneShot(Sounds::Tap, 1);
    audio_->PlayOneShot(Sounds::Flip, 1); // not in the table at all
    audio_->PlayBackground();
    world_.RunFor(1.5);
    EXPECT_TRUE(device_.Calls.empty());
}

TEST_F(Audio, MusicFadesInToFourTenthsOverASecondAndOutAgain) {
    audio_->PlayBackground();
    EXPECT_EQ(device_.Calls, (std::vector<std::string>{"music sounds/background loop"}));
    EXPECT_FLOAT_EQ(device_.MusicVolume, 0) << "starts silent";
    world_.RunFor(0.5);
    float half = device_.MusicVolume;
    EXPECT_GT(half, 0.1f);
    EXPECT_LT(half, 0.4f);
    // 0.5 and 0.6 make 1.1 seconds, a little more than the fade, so rounding of frame times cannot
    // leave it unfinished.
    world_.RunFor(0.6);
    EXPECT_FLOAT_EQ(device_.MusicVolume, 0.4f);
    EXPECT_FALSE(audio_->Fading());

    audio_->StopBackground();
    world_.RunFor(0.5);
    // While fading out the music keeps playing. The device is stopped and the clip released when
    // the volume has reached 0.
    EXPECT_TRUE(device_.MusicPlaying);
    EXPECT_LT(device_.MusicVolume, 0.4f);
    world_.RunFor(0.6);
    EXPECT_FALSE(device_.MusicPlaying);
    EXPECT_FLOAT_EQ(device_.MusicVolume, 0);
    EXPECT_EQ(audio_->MusicPlayer()->Clip, nullptr);
}

TEST_F(Audio, OpeningThePaintingScreenAgainRestartsTheMusicWithAFreshFade) {
    audio_->PlayBackground();
    world_.RunFor(0.3);
    float before = device_.MusicVolume;
    device_.Calls.clear();
    audio_->PlayBackground();
    EXPECT_EQ(device_.Calls, (std::vector<std::string>{"stop music", "music sounds/background loop"}));
    EXPECT_FLOAT_EQ(device_.MusicVolume, before) << "the restart continues from where the volume was";
    // 0.8 seconds on, 1.1 have passed since the first call, when the original fade would have been
    // complete. A volume still below 0.4 proves that the second call began a new fade; another 0.3
    // seconds complete that one.
    world_.RunFor(0.8);
    EXPECT_LT(device_.MusicVolume, 0.4f) << "a fresh one-second fade";
    world_.RunFor(0.3);
    EXPECT_FLOAT_EQ(device_.MusicVolume, 0.4f);
    EXPECT_EQ(device_.Loads, (std::vector<std::string>{"sounds/background"})) << "the clip is chosen once";
}

TEST_F(Audio, TheMusicSwitchStopsAtOnceAndResumesAtTheCurrentVolume) {
    audio_->PlayBackground();
    world_.RunFor(1.2);
    device_.Calls.clear();
    app_->MusicEnabled.Set(false);
    // Changing the setting and telling the manager are separate steps here: the setting is stored
    // first, then the manager is called to stop or resume. Neither direction fades, so 0.4 is back
    // without running a frame.
    audio_->CheckBackgroundPlay(false);
    EXPECT_EQ(device_.Calls, (std::vector<std::string>{"stop music"}));
    app_->MusicEnabled.Set(true);
    audio_->CheckBackgroundPlay(true);
    EXPECT_TRUE(device_.MusicPlaying);
    EXPECT_FLOAT_EQ(device_.MusicVolume, 0.4f);

    // With music off the painting screen stays silent.
    app_->MusicEnabled.Set(false);
    audio_->CheckBackgroundPlay(false);
    device_.Calls.clear();
    audio_->PlayBackground();
    world_.RunFor(1.2);
    // Looks at the beginning of the call, so "stop music" is allowed and just a start of music
    // fails.
    for (const auto& call : device_.Calls) EXPECT_EQ(call.rfind("music", 0), std::string::npos) << call;
}

TEST_F(Audio, OnTheFirstLaunchChangingTheSoundSwitchCutsTheEffects) {
    ASSERT_TRUE(app_->FirstLaunchThisRun());
    audio_->PlayOneShot(Sounds::Tap, 1);
    app_->SoundsEnabled.Set(false);
    EXPECT_EQ(device_.Calls.back(), "stop effects");

    // A later launch leaves the effects alone.
    auto later = std::make_unique<ApplicationData>(*store_, clock_, "3.0");
    ASSERT_FALSE(later->FirstLaunchThisRun());
    audio_->Init(*later, ScriptbleSounds::Default());
    device_.Calls.clear();
    later->SoundsEnabled.Set(true);
    EXPECT_TRUE(device_.Calls.empty());
}

// Records which of the two ways of vibrating was used, "vibrate" for the plain one and "effect"
// for the one with an amplitude. Version and Has are set by the test to play different phones.
class RecordingVibrator final : public haptics::Vibrator {
public:
    int Version = 0;
    bool Has = true;
    std::vector<std::string> Calls;
    bool HasVibrator() const override { return Has; }
    int SystemVersion() const override { return Version; }
    void Vibrate(std::int64_t ms) override { Calls.push_back("vibrate " + std::to_string(ms)); }
    void VibrateOneShot(std::int64_t ms, int amplitude) override {
        Calls.push_back("effect " + std::to_string(ms) + (amplitude == DefaultAmplitude ? " default" : " custom"));
    }
};

// 25 and 26 sit on either side of the boundary. The light pulse also happens to last 26
// milliseconds, which has nothing to do with the version number; the heavy one lasts 50.
TEST(Vibro, PulsesUseEffectsFromSystemVersion26AndPlainDurationsBefore) {
    struct Case {
        int Version;
        std::vector<std::string> Want;
    };
    const Case cases[] = {
        {0, {"vibrate 26", "vibrate 50"}},
        {25, {"vibrate 26", "vibrate 50"}},
        {26, {"effect 26 default", "effect 50 default"}},
        {33, {"effect 26 default", "effect 50 default"}},
    };
    for (const Case& c : cases) {
        RecordingVibrator vibrator;
        vibrator.Version = c.Version;
        // The wrapper keeps this pointer in static state, beyond the life of the local vibrator.
        // It is therefore set anew in each round and cleared to null at the end of the test.
        VibroWrapper::SetVibrator(&vibrator);
        VibroWrapper::PlayVibroLight();
        VibroWrapper::PlayVibroHeavy();
        EXPECT_EQ(vibrator.Calls, c.Want) << "version " << c.Version;
        EXPECT_TRUE(VibroWrapper::IsVibroAvailable());
    }
    haptics::NoVibrator none;
    VibroWrapper::SetVibrator(&none);
    EXPECT_FALSE(VibroWrapper::IsVibroAvailable());
    VibroWrapper::SetVibrator(nullptr);
    VibroWrapper::PlayVibroLight(); // nothing set: nothing happens
    EXPECT_FALSE(VibroWrapper::IsVibroAvailable());
}

} // namespace

namespace {

// The service makes no sound until Create has run, and a request before that is dropped, not
// queued: the tap asked for early does not turn up in the list below.
TEST_F(Audio, TheGameServiceMakesItsManagerAtStartUpAndRoutesRequests) {
    RecordingVibrator vibrator;
    vibrator.Version = 30;
    GameAudio service(world_, *app_, vibrator);
    service.Play(SoundId::Tap); // before the start-up step: nothing yet
    EXPECT_TRUE(device_.Calls.empty());
    service.Create();
    ASSERT_NE(world_.Find("AudioManager"), nullptr);
    service.Play(SoundId::Tap);
    service.Play(SoundId::Flip);
    service.Play(SoundId::Place);
    service.Play(SoundId::Complete);
    service.Play(SoundId::Win);
    service.Play(SoundId::Pop); // no sound of its own
    // Six requests give five calls at full volume, since Pop is accepted but has nothing to play.
    EXPECT_EQ(device_.Calls, (std::vector<std::string>{"effect sounds/tap 1.0", "effect sounds/flip 1.0",
                                                       "effect sounds/place 1.0", "effect sounds/complete 1.0",
                                                       "effect sounds/win 1.0"}));
    EXPECT_TRUE(service.CanVibrate());
    service.VibrateLight();
    service.VibrateHeavy();
    // Version 30 is above the boundary of 26, so both pulses take the effect route.
    EXPECT_EQ(vibrator.Calls, (std::vector<std::string>{"effect 26 default", "effect 50 default"}));
}

} // namespace
