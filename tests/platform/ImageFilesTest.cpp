/*
 * Runs a TextureCache over real files in a temporary folder and checks that decoding happens off
 * the calling thread. Each request returns unanswered; the test then drives its own scheduler
 * until the callback delivers a texture or null. A log capture tells a file that is merely absent
 * from one that is damaged.
 */
#include "platform/image/ImageFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "base/Log.h"
#include "engine/testing/RunUntilDone.h"
#include "engine/time/Routines.h"
#include "platform/Files.h"
#include "platform/image/ImageCodec.h"

using namespace pg;
namespace fs = std::filesystem;

TEST(ImageFiles, FilesAreDecodedInTheBackgroundIntoCachedTextures) {
    ManualClock clock;
    Scheduler scheduler;
    Scheduler* previous = scheduler.MakeCurrent();
    const fs::path dir = fs::temp_directory_path() / ("pixelgem_image_files_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const Image red(3, 2, {255, 0, 0, 255});
    ASSERT_TRUE(files::WriteAtomic(dir / "red.png", *image::EncodePng(red)));
    ASSERT_TRUE(files::WriteAtomic(dir / "broken.png", files::Bytes{1, 2, 3}));

    // A key's files in order: the downloaded copy first, then the shipped one.
    TextureCache cache(image::DecodeFilesInBackground([&](const std::string& key) {
        return std::vector<fs::path>{dir / "downloads" / (key + ".png"), dir / (key + ".png")};
    }), 8);
    struct Case {
        const char* Key;
        bool Texture;
        bool Warned;
    } cases[] = {{"red", true, false}, {"missing", false, false}, {"broken", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Key);
        LogCapture capture;
        bool answered = false;
        TexturePtr got;
        cache.Get(c.Key, [&](TexturePtr t) { answered = true, got = std::move(t); });
        EXPECT_FALSE(answered) << "decoded off the main thread, answered on a later frame";
        // The closure needs a name: the coroutine reads its captures from it after suspending, so
        // it must outlive `waiting`.
        auto wait = [&]() -> Task<> { co_await WaitUntil([&] { return answered; }); };
        Task<> waiting = wait();
        ASSERT_TRUE(RunUntilDone(waiting, scheduler, clock));
        EXPECT_EQ(bool(got), c.Texture);
        EXPECT_EQ(!capture.Lines().empty(), c.Warned);
        if (got) {
            EXPECT_EQ(got->Width(), 3);
            EXPECT_EQ(got->GetPixel(2, 1), Color(1, 0, 0, 1));
            EXPECT_EQ(cache.Cached(c.Key), got);
        }
    }
    // The scheduler is local, so the one that was current before must be put back.
    if (previous) previous->MakeCurrent();
    fs::remove_all(dir);
}
