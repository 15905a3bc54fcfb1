// The creation window headless: live preview from recorded frames, shots, the slider, permissions,
// a camera-less machine, gallery files and "use".
#include "create/CreatePictureWindow.h"
#include "create/GalleryPickerWindow.h"
#include "create/UserCreatedLibrary.h"
#include "platform/camera/Gallery.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/TestWorld.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "platform/Files.h"
#include "platform/image/ImageCodec.h"
#include "platform/prefs/SqlitePreferenceStore.h"
#include "services/ApplicationData.h"
#include "services/ui/Toasts.h"
#include "services/windows/WindowManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace pg;
using camera::PermissionState;
using camera::RecordedCameraPlatform;

namespace {

class CreateWindow : public ::testing::Test {
protected:
    // Toasts sit in a shared queue, so leftovers of an earlier test are cleared first. The context
    // points to the fixture's own permissions, which tests can therefore change while a window is
    // open.
    void SetUp() override {
        Toasts::Clear();
        canvas.AddComponent<ui::Canvas>().ReferenceResolution = {1080, 1920};
        world.SetScreenSize({540, 960});
        manager = &canvas.AddComponent<WindowManager>();
        context.Permissions = &permissions;
        // With these limits the slider starts at 2 and gives a picture 40 wide; at its top, 6, the
        // width is 80.
        context.Limits = PictureLimits::Make(10, 20, 80, 40, 8, 40);
        context.StartLevel = [this](ImageInfoPtr entry) {
            started.push_back(entry);
            return true;
        };
        context.Vibrate = [this] { ++vibrations; };
    }
    void TearDown() override { fs::remove_all(dir); }

    // The fixture owns the platform and the context points to it. A second call destroys the first
    // platform, so windows that use it have to be closed beforehand, as the tests do with CloseAll
    // and a short run.
    void UseCameras(std::vector<RecordedCameraPlatform::Device> devices) {
        cameras = std::make_unique<RecordedCameraPlatform>(std::move(devices));
        context.Cameras = cameras.get();
    }
    // One device with one size and a single frame in one colour, so a pixel read later tells
    // whether the picture came from the camera.
    static RecordedCameraPlatform::Device Camera(int w, int h, Rgba8 colour = {30, 140, 210, 255}) {
        return {{"cam", false, {{w, h}}}, {Image(w, h, colour)}};
    }
    // Call UseCameras first, so the context has its cameras when the window starts. The 0.3
    // seconds let the fade-in end and the camera deliver its frames, so with a working camera the
    // loader is gone on return. The cast is unchecked and holds because this template builds a
    // CreatePictureWindow.
    CreatePictureWindow& Open() {
        manager->RegisterTemplate(WindowManager::Templates::CreatePicture, [this](GameObject& parent) -> BaseWindow& {
            return CreatePictureWindow::Create(parent, context);
        });
        window = static_cast<CreatePictureWindow*>(manager->OpenCreatePictureWindow());
        world.RunFor(0.3);
        return *window;
    }
    // Takes the pending toasts out of the queue, so a call reports what has appeared since the
    // previous one and a repeated call returns an empty list.
    std::vector<std::string> Shown() {
        std::vector<std::string> out;
        while (Toasts::HasPending()) out.push_back(Toasts::TakeNext());
        return out;
    }
    WebCameraController& Controller() { return *window->webCameraController; }

    TestWorld world;
    // Initialised from world, so world has to stay declared above it.
    GameObject& canvas = world.CreateUiObject("canvas");
    WindowManager* manager = nullptr;
    CreatePictureWindow* window = nullptr;
    camera::FixedPermissions permissions;
    std::unique_ptr<RecordedCameraPlatform> cameras;
    PhotoFlowContext context;
    std::vector<ImageInfoPtr> started;
    int vibrations = 0;
    fs::path dir = fs::temp_directory_path() / ("pixelgem_create_window_" + std::to_string(::getpid()));
};

TEST_F(CreateWindow, WideAndTallFramesGiveTheSquareForTheSliderThroughShotAndConfirm) {
    for (auto [w, h] : {std::pair{1280, 720}, {720, 1280}}) {
        UseCameras({Camera(w, h)});
        CreatePictureWindow& win = Open();
        EXPECT_EQ(win.State(), WindowState::Active);
        EXPECT_FALSE(Controller().LoaderShown()) << "three frames arrived";
        EXPECT_TRUE(Controller().rawImage->Object().ActiveSelf());
        EXPECT_EQ(Controller().PointTexture()->Width(), 40); // the default size
        EXPECT_TRUE(win.setImage->ActiveSelf());
        EXPECT_FALSE(win.confirmImage->ActiveSelf());

        win.TakeShot();
        EXPECT_TRUE(win.fromCamera);
        EXPECT_TRUE(win.confirmImage->ActiveSelf());
        EXPECT_FALSE(Controller().Camera()->Active());
        // Moving the slider while confirming renders the still again at the new size.
        Controller().slider->SetValue(6);
        world.Frame();
        EXPECT_EQ(Controller().TakeImage().Width(), 80);
        // The last column must have the frame's colour too: the square is filled to its edge, with
        // no empty band left by a wide or tall frame.
        EXPECT_EQ(Controller().TakeImage().GetPixel(79, 0), (Rgba8{30, 140, 210, 255}));

        const int retakes = win.retake;
        win.Remake();
        world.RunFor(0.2);
        EXPECT_EQ(win.retake, retakes + 1);
        EXPECT_TRUE(Controller().Camera()->Active());
        EXPECT_TRUE(win.setImage->ActiveSelf());
        win.CloseMe();
        world.RunFor(0.3);
        EXPECT_EQ(cameras->Playing(), 0) << "leaving the window stops the camera";
        manager->CloseAll();
        world.RunFor(0.3);
    }
}

TEST_F(CreateWindow, AShotBeforeTheCameraIsReadyDoesNothing) {
    UseCameras({Camera(640, 480)});
    // Opened by hand because Open runs 0.3 seconds, by which time the loader has gone. After 0.21
    // the camera has started but is not ready, and after 0.41 it is.
    manager->RegisterTemplate(WindowManager::Templates::CreatePicture, [this](GameObject& parent) -> BaseWindow& {
        return CreatePictureWindow::Create(parent, context);
    });
    window = static_cast<CreatePictureWindow*>(manager->OpenCreatePictureWindow());
    // The fade-in has not finished: the camera starts only then, with the loader up.
    world.RunFor(0.21);
    ASSERT_TRUE(Controller().LoaderShown());
    window->TakeShot();
    EXPECT_FALSE(window->confirmImage->ActiveSelf());
    world.RunFor(0.2);
    EXPECT_FALSE(Controller().LoaderShown());
}

TEST_F(CreateWindow, DeclinedPermissionAndMissingCameraAreToldAndTheGalleryStillWorks) {
    UseCameras({Camera(640, 480)});
    // SetState is what the platform reports before asking, and SetAnswer is what the request then
    // returns: here the user is asked and declines.
    permissions.SetState(camera::CameraPermission, PermissionState::ShouldAsk);
    permissions.SetAnswer(camera::CameraPermission, PermissionState::Denied);
    Open();
    EXPECT_EQ(Shown(), std::vector<std::string>{"cam_decline_permission"});
    EXPECT_FALSE(Controller().rawImage->Object().ActiveSelf());
    manager->CloseAll();
    world.RunFor(0.3);

    // An empty device list stands for a machine without a camera. Permission is granted this time,
    // so the toast must name the missing camera and not the permission.
    UseCameras({});
    permissions.SetState(camera::CameraPermission, PermissionState::Granted);
    Open();
    EXPECT_EQ(Shown(), std::vector<std::string>{"camera_no_exists"});
    EXPECT_FALSE(Controller().LoaderShown());
    // The dark preview says why it is dark; the shutter and the switch have nothing to work on.
    world.Frame();
    EXPECT_TRUE(window->noCameraHint->ActiveSelf());
    EXPECT_FALSE(window->makePicture->Interactable);
    EXPECT_FALSE(window->turnCamera->Interactable);
    fs::create_directories(dir);
    ASSERT_TRUE(files::WriteAtomic(dir / "photo.png", *image::EncodePng(Image(300, 200, {200, 10, 10, 255}))).Ok());
    ASSERT_TRUE(window->UsePhotoFile((dir / "photo.png").string()));
    world.Frame();
    EXPECT_FALSE(window->fromCamera);
    EXPECT_TRUE(window->confirmImage->ActiveSelf());
    EXPECT_EQ(Controller().TakeImage().Width(), 40);
    EXPECT_TRUE(Controller().rawImage->Object().ActiveSelf());
    EXPECT_FALSE(window->noCameraHint->ActiveSelf()) << "the still is on screen";
    // Retake with nothing to take a new photo with: the still goes, the well is dark again and
    // says why, and the gallery is offered once more.
    window->Remake();
    world.Frame();
    EXPECT_TRUE(Controller().TakeImage().Empty());
    EXPECT_FALSE(Controller().rawImage->Object().ActiveSelf());
    EXPECT_TRUE(window->noCameraHint->ActiveSelf());
    EXPECT_TRUE(window->setImage->ActiveSelf());
    Controller().slider->SetValue(6);
    world.Frame();
    EXPECT_FALSE(Controller().rawImage->Object().ActiveSelf()) << "the slider brings no old photo back";
}

// A whole, valid grey RGB PNG of any width (one row), written by hand with an uncompressed zlib
// stream, so it can be wider than the encoder would allow.
files::Bytes OneRowPng(std::uint32_t width) {
    // CRC-32 as PNG uses it, bit by bit from the low end. 0 - (crc & 1) is all ones when the
    // lowest bit is set and zero otherwise, so the polynomial is mixed in without a branch. A
    // decoder may refuse the file over a wrong sum, which would hide the width check.
    auto crc32 = [](const files::Bytes& data, std::size_t from) {
        std::uint32_t crc = 0xFFFFFFFFu;
        for (std::size_t i = from; i < data.size(); ++i) {
            crc ^= data[i];
            for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return crc ^ 0xFFFFFFFFu;
    };
    // PNG stores numbers with the high byte first: 256 is written as 0, 0, 1, 0.
    auto be32 = [](files::Bytes& out, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (24 - 8 * i)));
    };
    files::Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The length counts the data alone, while the checksum covers the four type letters and the
    // data.
    auto chunk = [&](const char* type, const files::Bytes& data) {
        be32(png, std::uint32_t(data.size()));
        files::Bytes body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        png.insert(png.end(), body.begin(), body.end());
        be32(png, crc32(body, 0));
    };
    files::Bytes header;
    be32(header, width);
    be32(header, 1);
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB
    chunk("IHDR", header);
    files::Bytes raw(1 + std::size_t(width) * 3, 128);
    raw[0] = 0; // no filter
    files::Bytes z = {0x78, 0x01};
    // Adler-32 over the uncompressed row, filter byte included. The second sum uses the first
    // one's new value, so the order of the two assignments counts.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t v : raw) a = (a + v) % 65521, b = (b + a) % 65521;
    // A stored block has a 16-bit length and holds at most 65535 bytes, so a longer row is split.
    // For 70000 bytes the blocks are 65535 with flag 0 and 4465 with flag 1, which marks the last.
    for (std::size_t at = 0; at < raw.size(); at += 65535) {
        std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        z.push_back(at + n == raw.size() ? 1 : 0);
        // The length and its complement go low byte first, unlike the numbers written by be32.
        z.insert(z.end(), {std::uint8_t(n), std::uint8_t(n >> 8), std::uint8_t(~n), std::uint8_t(~n >> 8)});
        z.insert(z.end(), raw.begin() + long(at), raw.begin() + long(at + n));
    }
    be32(z, (b << 16) | a);
    chunk("IDAT", z);
    chunk("IEND", {});
    return png;
}

TEST_F(CreateWindow, GalleryFilesThatAreNotWholeImagesAreRefused) {
    UseCameras({Camera(640, 480)});
    Open();
    fs::create_directories(dir);
    files::Bytes png = *image::EncodePng(Image(64, 64, {1, 2, 3, 255}));
    // Half of a valid file keeps the PNG signature, so a check of the first bytes alone would
    // accept it.
    png.resize(png.size() / 2);
    ASSERT_TRUE(files::WriteAtomic(dir / "cut.png", png).Ok());
    ASSERT_TRUE(files::WriteAtomic(dir / "notes.jpg", std::string_view("not a photo")).Ok());
    // One pixel wider than the decoders take; the same file at the widest size they take is fine.
    ASSERT_TRUE(files::WriteAtomic(dir / "wide.png", OneRowPng(Image::MaxSide + 1)).Ok());
    ASSERT_TRUE(files::WriteAtomic(dir / "widest.png", OneRowPng(Image::MaxSide)).Ok());
    // Shows that the hand-written PNG is readable in itself, so wide.png is refused for its width
    // and not for its encoding.
    ASSERT_TRUE(LoadPhoto((dir / "widest.png").string()).Ok());
    for (const char* name : {"cut.png", "notes.jpg", "missing.png", "wide.png"}) {
        EXPECT_FALSE(window->UsePhotoFile((dir / name).string())) << name;
        EXPECT_EQ(Shown(), std::vector<std::string>{"error_create_picture"}) << name;
    }
    EXPECT_FALSE(window->confirmImage->ActiveSelf());
}

TEST_F(CreateWindow, TheGalleryAsksForItsPermissionAndKeepsTheReturnOutOfANewSession) {
    // Blocks counts the calls of BlockNewSessions. An answer that leaves the permission at
    // ShouldAsk brings one more call than a grant or a clear denial.
    struct Case {
        PermissionState State, Answer;
        std::vector<std::string> Toasts;
        int Blocks;
        bool Picked;
    };
    const Case cases[] = {
        {PermissionState::Granted, PermissionState::Granted, {}, 2, true},
        {PermissionState::ShouldAsk, PermissionState::Granted, {}, 2, true},
        {PermissionState::ShouldAsk, PermissionState::Denied, {"library_decline_permission"}, 2, false},
        {PermissionState::ShouldAsk, PermissionState::ShouldAsk, {"library_decline_permission"}, 3, false},
    };
    UseCameras({Camera(640, 480)});
    Open();
    for (const Case& c : cases) {
        permissions.SetState(camera::GalleryPermission, c.State);
        permissions.SetAnswer(camera::GalleryPermission, c.Answer);
        int blocks = 0;
        bool picked = false;
        // The callbacks are replaced while the window is open, so it has to read this context
        // itself and not a copy. They capture locals of this pass and are set again in the next
        // one.
        context.BlockNewSessions = [&] { ++blocks; };
        context.PickPhoto = [&](auto answer) {
            picked = true;
            answer(std::nullopt); // cancelled: nothing changes
        };
        // Set to true so that the check below proves OpenGallery cleared it, even when no photo is
        // picked.
        window->fromCamera = true;
        window->OpenGallery();
        EXPECT_EQ(Shown(), c.Toasts) << int(c.Answer);
        EXPECT_EQ(blocks, c.Blocks) << int(c.Answer);
        EXPECT_EQ(picked, c.Picked) << int(c.Answer);
        EXPECT_FALSE(window->fromCamera);
        EXPECT_FALSE(window->confirmImage->ActiveSelf());
    }
}

TEST_F(CreateWindow, OneCameraTurnsNowhereAndShowsNoLoader) {
    UseCameras({Camera(640, 480)});
    Open();
    window->TurnCamera();
    EXPECT_FALSE(Controller().LoaderShown());
    EXPECT_TRUE(Controller().Camera()->Active());
}

TEST_F(CreateWindow, TheSliderVibratesWhenItCrossesAFifthOrReturnsToTheStart) {
    auto store = prefs::SqlitePreferenceStore::OpenInMemory();
    SystemWallClock clock;
    ApplicationData app(*store, clock, "test");
    context.AppData = &app;
    UseCameras({Camera(640, 480)});
    Open();
    ui::Slider& slider = *Controller().slider; // 0..6, bands of 1.2, starts at 2
    struct Step {
        float Value;
        int Vibrations;
    };
    // Counts add up over the steps. 2.3 stays in the band 1.2 to 2.4 where the slider starts, and
    // 2.5 leaves it. From 2.6 to 0.1 two borders are crossed but one vibration follows. 0 lies in
    // the same band as 0.1 and counts as the return to the start; setting it again changes
    // nothing.
    const Step steps[] = {{2.3f, 0}, {2.5f, 1}, {2.6f, 1}, {0.1f, 2}, {0, 3}, {0, 3}, {6, 4}};
    for (const Step& s : steps) {
        slider.SetValue(s.Value);
        EXPECT_EQ(vibrations, s.Vibrations) << s.Value;
    }
    app.VibroEnabled.Set(false);
    // 3 is in another band than 6, so the setting alone explains the silence.
    slider.SetValue(3);
    EXPECT_EQ(vibrations, 4);
}

TEST_F(CreateWindow, GalleryListsThePhotosOfTheFolderAndAnswersWithTheChosenOne) {
    fs::create_directories(dir);
    // The three files hold the same PNG data, so notes.txt is left out for its name, not its
    // content. b.jpg is written before a.png, yet the list must come back sorted.
    for (const char* name : {"b.jpg", "a.png", "notes.txt"})
        ASSERT_TRUE(files::WriteAtomic(dir / name, *image::EncodePng(Image(30, 20, {9, 9, 9, 255}))).Ok());
    manager->RegisterTemplate(GalleryPickerWindow::TemplateName, [this](GameObject& parent) -> BaseWindow& {
        return GalleryPickerWindow::Create(parent, context);
    });
    std::vector<std::optional<std::string>> answers;
    auto* picker = manager->OpenWindow<GalleryPickerWindow>(GalleryPickerWindow::TemplateName);
    ASSERT_NE(picker, nullptr);
    picker->Init([&](std::optional<std::string> path) { answers.push_back(path); }, dir);
    world.RunFor(0.5);
    ASSERT_EQ(picker->Photos().size(), 2u);
    EXPECT_EQ(picker->Photos()[0].filename(), "a.png");
    EXPECT_TRUE(picker->cells[1]->Object().ActiveSelf());
    EXPECT_FALSE(picker->cells[2]->Object().ActiveSelf());
    picker->Choose(1);
    world.RunFor(0.5);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], (dir / "b.jpg").string());
    EXPECT_NE(manager->TopWindow(), picker);

    picker = manager->OpenWindow<GalleryPickerWindow>(GalleryPickerWindow::TemplateName);
    picker->Init([&](std::optional<std::string> path) { answers.push_back(path); }, dir);
    // Leaving with the back key must answer too, with no path, or the caller would not learn that
    // the choice was cancelled.
    world.PressBack();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_FALSE(answers[1].has_value());
}

TEST_F(CreateWindow, APhotoDroppedOnTheWindowBecomesTheStill) {
    UseCameras({Camera(640, 480)});
    Open();
    fs::create_directories(dir);
    ASSERT_TRUE(files::WriteAtomic(dir / "drop.png", *image::EncodePng(Image(200, 100, {5, 200, 5, 255}))).Ok());
    gallery::PushDropped(dir / "drop.png");
    // The dropped path is picked up by the open window while frames run. The green pixel below
    // tells the photo from the camera's blue frame.
    world.Frames(2);
    EXPECT_TRUE(window->confirmImage->ActiveSelf());
    EXPECT_FALSE(window->fromCamera);
    EXPECT_EQ(Controller().TakeImage().GetPixel(0, 0), (Rgba8{5, 200, 5, 255}));
}

} // namespace
