// The finished picture's photograph: what the camera draws off screen over a transparent
// background, the square across its middle, the camera left as it was, and the tick before it
// is handed over.
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TestWorld.h"
#include "engine/time/Routines.h"
#include "game/Photograph.h"

#include <gtest/gtest.h>

using namespace pg;

namespace {

// Reads back every pixel with its row number in red, so the rows copied can be told apart; with
// stripes every other column is see-through black.
struct RowDevice : RenderDevice {
    std::vector<DrawPass> passes;
    bool fail = false;
    bool stripes = false;
    void Draw(const DrawList& list) override { passes.insert(passes.end(), list.Passes.begin(), list.Passes.end()); }
    Result<std::vector<std::uint8_t>> ReadPixels(const RenderTarget& t) override {
        if (fail) return Error("the device lost the target");
        std::vector<std::uint8_t> px(std::size_t(t.Width()) * std::size_t(t.Height()) * 4, 255);
        for (int y = 0; y < t.Height(); ++y)
            for (int x = 0; x < t.Width(); ++x) {
                std::uint8_t* p = &px[(std::size_t(y) * std::size_t(t.Width()) + std::size_t(x)) * 4];
                p[0] = std::uint8_t(y);
                if (stripes && x % 2 == 1) p[0] = p[1] = p[2] = p[3] = 0;
            }
        return px;
    }
};

struct Shot {
    TexturePtr image;
    int framesWaited = -1;
};

Task<> Take(World& world, Camera& camera, RenderDevice* device, int w, int h, Shot& out, int samples = 1) {
    const std::uint64_t before = world.FrameCount();
    out.image = co_await SimpleCaptureTransparentScreenshot(world, camera, device, w, h, samples);
    out.framesWaited = int(world.FrameCount() - before);
}

} // namespace

TEST(Photograph, TheMiddleSquareOfATransparentOffScreenDrawing) {
    struct Case {
        const char* what;
        int width, height;
        int firstRow; // the target's row in the square's bottom row (−1: outside, transparent)
        int lastRow;
        int samples = 1;
        int drawnScale = samples; // how much larger the drawing is made
    };
    const Case cases[] = {
        {"portrait: the rows from (h − w) / 2", 20, 31, 5, 24},
        {"square", 16, 16, 0, 15},
        {"landscape: rows beyond the target stay transparent", 20, 14, -1, -1},
        // Twice as large: square row y is the mean of rows 2y and 2y + 1 of the drawing (rounded up).
        {"drawn twice as large and shrunk", 10, 16, 7, 25, 2},
        // Rows past 255 wrap in the red channel: 2099 reads as 51.
        {"too large to draw twice as large", 2100, 2100, 0, 51, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld world;
        GameObject& o = world.CreateObject("shot");
        Camera& cam = o.AddComponent<Camera>();
        cam.Background = {0.2f, 0.3f, 0.4f, 1};
        cam.SetEnabled(false);
        RowDevice device;
        Shot shot;
        Lifetime life;
        StartRoutine(life, Take(world, cam, &device, c.width, c.height, shot, c.samples));
        ASSERT_EQ(device.passes.size(), 1u);
        EXPECT_TRUE(device.passes[0].Clear);
        EXPECT_EQ(device.passes[0].ClearColor, colors::Clear);
        ASSERT_TRUE(device.passes[0].Target);
        EXPECT_EQ(device.passes[0].Target->Width(), c.width * c.drawnScale);
        EXPECT_EQ(device.passes[0].Target->Height(), c.height * c.drawnScale);
        EXPECT_FALSE(cam.Target) << "the camera's own target is back";
        EXPECT_EQ(cam.Background, Color(0.2f, 0.3f, 0.4f, 1));
        EXPECT_FALSE(shot.image) << "handed over a tick later";
        world.Frames(3);
        ASSERT_TRUE(shot.image);
        EXPECT_EQ(shot.framesWaited, 1);
        ASSERT_EQ(shot.image->Width(), c.width);
        ASSERT_EQ(shot.image->Height(), c.width);
        if (c.firstRow >= 0) {
            EXPECT_EQ(shot.image->GetPixel(3, 0).r, c.firstRow / 255.0f);
            EXPECT_EQ(shot.image->GetPixel(3, c.width - 1).r, c.lastRow / 255.0f);
            EXPECT_EQ(shot.image->GetPixel(3, 0).a, 1);
        } else {
            // 14 rows in a 20-row square: three transparent rows below them, three above.
            EXPECT_EQ(shot.image->GetPixel(3, 2).a, 0);
            EXPECT_EQ(shot.image->GetPixel(3, 3).r, 0);
            EXPECT_EQ(shot.image->GetPixel(3, 3).a, 1);
            EXPECT_EQ(shot.image->GetPixel(3, 16).r, 13 / 255.0f);
            EXPECT_EQ(shot.image->GetPixel(3, 17).a, 0);
        }
    }
}

TEST(Photograph, ShrinkingWeighsColoursByTheirCover) {
    TestWorld world;
    Camera& cam = world.CreateObject("shot").AddComponent<Camera>();
    RowDevice device;
    device.stripes = true;
    Shot shot;
    Lifetime life;
    StartRoutine(life, Take(world, cam, &device, 8, 8, shot, 2));
    world.Frames(2);
    ASSERT_TRUE(shot.image);
    // Half of each block is see-through black: the colour stays the other half's, half covered.
    const Color c = shot.image->GetPixel(2, 3);
    EXPECT_EQ(c.r, 7 / 255.0f);
    EXPECT_EQ(c.g, 1.0f);
    EXPECT_NEAR(c.a, 0.5f, 0.01f);
}

TEST(Photograph, WithoutADeviceOrWhenDrawingFailsTheSquareIsTransparent) {
    TestWorld world;
    Camera& cam = world.CreateObject("shot").AddComponent<Camera>();
    RowDevice failing;
    failing.fail = true;
    for (RenderDevice* device : {static_cast<RenderDevice*>(nullptr), static_cast<RenderDevice*>(&failing)}) {
        Shot shot;
        Lifetime life;
        StartRoutine(life, Take(world, cam, device, 12, 20, shot));
        world.Frames(2);
        ASSERT_TRUE(shot.image);
        EXPECT_EQ(shot.image->Width(), 12);
        EXPECT_EQ(shot.image->GetPixel(6, 6).a, 0);
    }
}
