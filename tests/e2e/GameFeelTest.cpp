// The painting screen as a player meets it, through the real program: its music, what a drag
// does, the zone in view and the layouts the remote configuration may choose.
#include "GameSteps.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <thread>

using namespace pgtest;
using pg::json::Value;

namespace {

// The 64 × 64 picture of the shipped library.
constexpr const char* kBigPicture = "1642896000000";

// What the disk audio driver has written so far, and whether a stretch of it is heard.
struct Recording {
    std::filesystem::path File;
    std::uintmax_t Size() const {
        std::error_code ec;
        auto n = std::filesystem::file_size(File, ec);
        return ec ? 0 : n;
    }
    // The loudest 16-bit sample between two sizes of the file.
    int Peak(std::uintmax_t from, std::uintmax_t to) const {
        std::ifstream in(File, std::ios::binary);
        in.seekg(std::streamoff(from & ~std::uintmax_t(1)));
        int peak = 0;
        for (std::uintmax_t at = from & ~std::uintmax_t(1); at + 1 < to; at += 2) {
            char b[2];
            if (!in.read(b, 2)) break;
            const int v = std::int16_t(std::uint16_t(std::uint8_t(b[0])) | std::uint16_t(std::uint8_t(b[1])) << 8);
            peak = std::max(peak, std::abs(v));
        }
        return peak;
    }
};

// Lets `seconds` of real time pass (the sound device plays in real time, the game stands still
// between commands) and returns the peak of what was written meanwhile.
int Listen(const Recording& r, double seconds) {
    // What a tap just before may still be playing is left out.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto from = r.Size();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const auto to = r.Size();
    EXPECT_GT(to, from + 20000) << "the sound device is writing";
    return r.Peak(from, to);
}

} // namespace

TEST(GameFeel, MusicPlaysWhileAPictureIsOpenWithTheMusicSwitchOnAndNowhereElse) {
    auto dir = E2eFolder("music");
    Recording sound{dir / "sound.raw"};
    ScriptedProgram program(dir, {"--open", kBigPicture},
                            {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", sound.File.string()}});
    Consent(program);
    program.Ok("wait 1.2"); // the fade-in
    EXPECT_GT(Listen(sound, 1.0), 500) << "a picture is open with the music on";

    // The switch is followed live: off at once, on again while the picture stays open.
    auto toggleMusic = [&] {
        ASSERT_TRUE(program.TapWidget("settings_button"));
        program.Ok("wait 0.6");
        ASSERT_TRUE(program.TapWidget("musicElement"));
        program.Ok("key Escape");
        program.Ok("wait 0.6");
        ASSERT_EQ(program.State()["top"], "GameWindow");
    };
    toggleMusic();
    EXPECT_EQ(Listen(sound, 1.0), 0) << "the music switch is off";
    toggleMusic();
    EXPECT_GT(Listen(sound, 1.0), 500) << "the music switch is on again";

    // Leaving the picture fades the music out; the menu is silent.
    program.Ok("key Escape");
    program.Ok("wait 1.5");
    ASSERT_TRUE(program.WaitForMenu());
    EXPECT_EQ(Listen(sound, 1.0), 0) << "the menu has no music";
    EXPECT_EQ(program.Quit(), 0);
}
