// Choosing cameras, switching them, the live and still renderings and the ready countdown.
#include "create/WebCamera.h"

#include <gtest/gtest.h>

using namespace pg;
using camera::DeviceInfo;
using camera::RecordedCameraPlatform;

namespace {

Image Frame(int w, int h, Rgba8 colour) { return Image(w, h, colour); }

// An empty size list stands for a device that reports no resolutions. Unless a test passes its own
// frames, the camera delivers a single plain 64 × 48 one.
RecordedCameraPlatform::Device Cam(std::string name, bool front, std::vector<camera::Resolution> sizes,
                                   std::vector<Image> frames = {Frame(64, 48, {200, 40, 40, 255})}) {
    return {{std::move(name), front, std::move(sizes)}, std::move(frames)};
}

std::vector<std::string> Names(const WebCamera& c) {
    std::vector<std::string> out;
    for (const auto& d : c.Devices()) out.push_back(d.Name);
    return out;
}

// With these limits the size arguments used below give sides of 20 for 0, 40 for 2 and 80 for 6.
const PictureLimits kLimits = PictureLimits::Make(10, 20, 80, 40, 8, 40);

} // namespace

// At most one camera per side is kept, front before back, and the index points at the preferred
// side or at 0 if only one side exists. In the first case back2 and back3 both have 2,073,600
// pixels, so the earlier one stays; back2 counts by its 1920 × 1080 mode, as its 320 × 240 one
// would lose to back1.
TEST(WebCameraDevices, BestFrontThenBestBackWithTheFirstWinningTies) {
    struct Case {
        const char* What;
        std::vector<RecordedCameraPlatform::Device> Cameras;
        bool Front;
        std::vector<std::string> Devices;
        int Index;
    };
    const std::vector<Case> cases = {
        {"front and back",
         {Cam("back1", false, {{640, 480}}), Cam("front1", true, {{320, 240}}), Cam("front2", true, {{1280, 720}}),
          Cam("back2", false, {{1920, 1080}, {320, 240}}), Cam("back3", false, {{1080, 1920}})},
         true, {"front2", "back2"}, 0},
        {"back preferred is the last entry", {Cam("f", true, {{640, 480}}), Cam("b", false, {{640, 480}})}, false, {"f", "b"}, 1},
        {"back cameras only", {Cam("b1", false, {{320, 240}}), Cam("b2", false, {{640, 480}})}, true, {"b2"}, 0},
        {"no list: the first stays unless one has a score", {Cam("a", true, {}), Cam("b", true, {})}, true, {"a"}, 0},
        {"a scored camera replaces one without", {Cam("a", true, {}), Cam("b", true, {{10, 10}})}, true, {"b"}, 0},
    };
    for (const Case& c : cases) {
        RecordedCameraPlatform platform(c.Cameras);
        WebCamera cam(platform, kLimits);
        cam.InitializeDevices(c.Front);
        EXPECT_EQ(Names(cam), c.Devices) << c.What;
        EXPECT_EQ(cam.CameraIndex(), c.Index) << c.What;
    }
}

// A refused turn leaves the only camera playing. A successful one stops playback, so the caller
// has to start rendering again; the second turn shows that the index wraps from 1 to 0 and that
// turning also works while stopped.
TEST(WebCameraDevices, TurningNeedsASecondCameraAndStopsRendering) {
    RecordedCameraPlatform one({Cam("only", false, {{640, 480}})});
    WebCamera single(one, kLimits);
    single.InitializeDevices(true);
    single.StartRendering();
    EXPECT_FALSE(single.NextCamera());
    EXPECT_TRUE(single.Active());
    EXPECT_EQ(one.Playing(), 1);

    RecordedCameraPlatform two({Cam("f", true, {{640, 480}}), Cam("b", false, {{640, 480}})});
    WebCamera both(two, kLimits);
    both.InitializeDevices(true);
    both.StartRendering();
    EXPECT_TRUE(both.NextCamera());
    EXPECT_EQ(both.CameraIndex(), 1);
    EXPECT_FALSE(both.Active());
    EXPECT_EQ(two.Playing(), 0);
    EXPECT_TRUE(both.NextCamera());
    EXPECT_EQ(both.CameraIndex(), 0);
}

TEST(WebCameraRendering, ReadyAfterThreeNewFramesAndSquareOfTheFrame) {
    for (auto [w, h] : {std::pair{1280, 720}, {720, 1280}}) {
        RecordedCameraPlatform platform({Cam("c", false, {{w, h}}, {Frame(w, h, {10, 120, 200, 255})})});
        WebCamera cam(platform, kLimits);
        int ready = 0;
        // The connection has to stay in scope for as long as the signal is to be counted.
        ScopedConnection c = cam.TextureReady.Add([&] { ++ready; });
        cam.InitializeDevices(true);
        TexturePtr texture = Texture::Create(1, 1, {0, 0, 0, 255}, TextureFilter::Point);
        EXPECT_FALSE(cam.RenderToTexture(texture, 6, 0)) << "no frame before rendering starts";
        cam.StartRendering();
        for (int frame = 0; frame < 5; ++frame) {
            // Each Poll brings a new frame and the render after it counts down from 3, so the
            // signal comes in the third round (frame 2). The count stays at 1 in the two rounds
            // after that, as it fires once per start.
            cam.Poll();
            ASSERT_TRUE(cam.RenderToTexture(texture, 6, 0));
            EXPECT_EQ(ready, frame >= 2 ? 1 : 0) << frame;
        }
        EXPECT_EQ(texture->Width(), 80);
        EXPECT_EQ(texture->Height(), 80);
        EXPECT_EQ(texture->Filter(), TextureFilter::Point);
        // The frame has one colour, so cropping and scaling must return it exactly; the centre
        // pixel is enough to tell.
        EXPECT_EQ(cam.LastPicture().GetPixel(40, 40), (Rgba8{10, 120, 200, 255}));
        // Rendering again without a new frame does not count.
        cam.StartRendering();
        cam.RenderToTexture(texture, 0, 0);
        EXPECT_EQ(cam.UpdatesBeforeReady(), 3);
        EXPECT_EQ(texture->Width(), 20);
    }
}

// Red numbers the pixels 0, 1, 2 in the first row and 3, 4, 5 in the second. A 2 at the origin
// therefore means mirrored left to right only: unmirrored would give 0, and upside down 3 or 5.
TEST(WebCameraRendering, ShotIsTheUprightLiveFrameAndStaysAfterStopping) {
    Image frame(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) frame.SetPixel(x, y, {std::uint8_t(y * 3 + x), 0, 0, 255});
    RecordedCameraPlatform platform({Cam("front", true, {{3, 2}}, {frame})});
    WebCamera cam(platform, kLimits);
    cam.InitializeDevices(true);
    cam.StartRendering();
    cam.Poll();
    cam.CaptureTextureFromCamera();
    cam.StopRendering();
    ASSERT_TRUE(cam.CapturedImage().has_value());
    // The front camera's shot is mirrored (angle 0, clockwise).
    EXPECT_EQ(cam.CapturedImage()->GetPixel(0, 0).R, 2);
    TexturePtr texture;
    EXPECT_TRUE(cam.PixelingCapturedTexture(texture, 6, 0));
    // Argument 6 asks for 80, but a shot is never enlarged, so its shorter side caps the result.
    // The 300 × 300 picture below is large enough for its argument 2 to give the full 40.
    EXPECT_EQ(texture->Width(), 2); // the shorter side of a 3 × 2 shot

    cam.SetCaptureTexture(Image(300, 300, {1, 2, 3, 255}));
    EXPECT_TRUE(cam.PixelingCapturedTexture(texture, 2, 0));
    EXPECT_EQ(texture->Width(), 40);
    EXPECT_EQ(cam.LastPicture().GetPixel(0, 0), (Rgba8{1, 2, 3, 255}));
}
