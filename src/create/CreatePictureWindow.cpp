/*
 * Builds the photo window and the delete dialog in code, and runs what their buttons do. In the
 * photo window a picture comes from the camera, the gallery or a dropped file and ends up in the
 * camera controller; ShowConfirm then swaps the shooting buttons for the confirm buttons, and Use
 * turns the controller's image into a new game and opens it. Longer work runs as routines, with
 * using_ and deleting_ keeping a second press from starting it twice. Both windows borrow a
 * PhotoFlowContext, whose services are mostly tested for null before use.
 */
#include "create/CreatePictureWindow.h"

#include "create/UserCreatedLibrary.h"
#include "data/library/LibraryManager.h"
#include "base/Log.h"
#include "engine/World.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Routines.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "model/SizeClass.h"
#include "platform/camera/Gallery.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/ui/Widgets.h"
#include "services/windows/WindowManager.h"

#include <algorithm>
#include <cmath>

namespace pg {

// ---- building blocks of the photo screens ----

namespace {

// The number of different colours of the image.
int CountColours(const Image& image) {
    // Packs each pixel into one 32-bit key, so that sorting puts equal colours side by side and
    // unique leaves one of each: red, blue, red gives 2. Alpha is part of the key, so one RGB with
    // two alphas counts twice. An empty image gives 0.
    const auto px = image.Pixels();
    std::vector<std::uint32_t> colours;
    colours.reserve(px.size() / 4);
    for (std::size_t i = 0; i + 3 < px.size(); i += 4)
        colours.push_back(std::uint32_t(px[i]) | std::uint32_t(px[i + 1]) << 8 | std::uint32_t(px[i + 2]) << 16 |
                          std::uint32_t(px[i + 3]) << 24);
    std::sort(colours.begin(), colours.end());
    return int(std::unique(colours.begin(), colours.end()) - colours.begin());
}

// Colours of the current skin, so the photo screens match the menu.
struct Palette {
    Color Background, Ink, Accent, AccentText, Soft, SoftText, Frame, Muted, Shade;
};
// The theme's fields are matched to Palette by position. All are colours, so a swapped pair would
// still compile; keep this list in the order of the members.
Palette Colours() {
    const widgets::Theme& t = widgets::CurrentTheme();
    return {t.Background, t.Text, t.Accent, t.AccentText, t.Secondary, t.SecondaryText, t.Panel, t.MutedText, t.Shade};
}

// A child with a tinted image. circle wins over radius, and radius 0 without circle leaves a plain
// rectangle with no sprite. Sliced stretching keeps the rounded corners in shape at different
// sizes.
GameObject& Panel(GameObject& parent, const std::string& name, Color tint, int radius, bool circle = false) {
    GameObject& o = widgets::Child(parent, name);
    auto& image = o.AddComponent<ui::Image>();
    image.Tint = tint;
    if (circle) {
        image.Sprite = widgets::CircleSprite();
    } else if (radius > 0) {
        image.Sprite = widgets::RoundedSprite(radius);
        image.Type = ui::ImageType::Sliced;
    }
    return o;
}

ui::Text& Label(GameObject& parent, const std::string& name, const std::string& content, float size, Color tint) {
    ui::Text& text = widgets::AddLabel(parent, name, content, size, tint);
    // Text lies on top of buttons, so it is kept out of hit testing and leaves presses to the
    // graphic below.
    text.RaycastTarget = false;
    return text;
}

ui::Button& Button(GameObject& parent, const std::string& name, const std::string& label, Vec2 size, Vec2 at, Color fill,
                   Color ink, int radius, float fontSize = 52) {
    // A square no wider than twice its radius gets the circle sprite: 130 x 130 with radius 65 is
    // a circle, while 360 x 150 with radius 75 is a rounded bar.
    GameObject& o = Panel(parent, name, fill, radius, size.x == size.y && size.x <= 2.0f * float(radius));
    o.Rect()->SetSizeDelta(size);
    o.Rect()->SetAnchoredPosition(at);
    auto& button = o.AddComponent<ui::Button>();
    button.TargetGraphic = o.GetComponent<ui::Image>();
    button.NormalColor = fill;
    Label(o, "label", label, fontSize, ink);
    return button;
}

} // namespace

// ---- creation window ----

CreatePictureWindow& CreatePictureWindow::Create(GameObject& parent, PhotoFlowContext& context) {
    World& world = parent.GetWorld();
    const Palette p = Colours();
    GameObject& root = world.CreateUiObject(WindowManager::Templates::CreatePicture, &parent);
    root.Rect()->Stretch();
    root.AddComponent<ui::Image>().Tint = p.Background;
    auto& group = root.AddComponent<ui::CanvasGroup>();
    auto& window = root.AddComponent<CreatePictureWindow>();
    // The context is kept by address, here and in the camera controller, so it must outlive the
    // window.
    window.Context = &context;
    window.canvasGroup = &group;

    // Title bar.
    GameObject& top = world.CreateUiObject("top", &root);
    top.Rect()->SetAnchors({0, 1}, {1, 1});
    top.Rect()->SetPivot({0.5f, 1});
    top.Rect()->SetSizeDelta({0, 200});
    top.Rect()->SetAnchoredPosition({0, -40});
    Label(top, "title", context.Text("camera_title"), 64, p.Ink).Object().Rect()->Stretch({150, 0}, {150, 0});
    window.close = &Button(top, "close", "\u2715", {130, 130}, {440, 0}, p.Soft, p.SoftText, 65, 60);

    // The preview in a white frame, with its flash and the loader.
    GameObject& frame = Panel(root, "frame", p.Frame, 40);
    frame.Rect()->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    frame.Rect()->SetSizeDelta({900, 900});
    frame.Rect()->SetAnchoredPosition({0, 300});
    GameObject& well = Panel(frame, "well", p.Ink, 24);
    well.Rect()->Stretch({30, 30}, {30, 30});
    GameObject& preview = world.CreateUiObject("preview", &well);
    preview.Rect()->Stretch();
    auto& raw = preview.AddComponent<ui::RawImage>();
    raw.RaycastTarget = false;
    GameObject& loader = world.CreateUiObject("loader", &well);
    loader.Rect()->Stretch();
    Label(loader, "text", context.Text("camera_loading"), 56, Color(1, 1, 1, 0.85f));
    // Without a camera the dark preview says so; the gallery below still works.
    GameObject& hint = world.CreateUiObject("no_camera", &well);
    hint.Rect()->Stretch({60, 60}, {60, 60});
    Label(hint, "text", context.Text("camera_no_exists"), 52, Color(1, 1, 1, 0.85f));
    // Starts hidden; Update shows it when the controller reports no camera.
    hint.SetActive(false);
    window.noCameraHint = &hint;
    // Added after the preview, the loader and the hint so that it follows them among the well's
    // children. It stays inactive except during Flash.
    GameObject& flareObject = Panel(well, "flare", colors::White, 24);
    flareObject.Rect()->Stretch();
    window.flare = flareObject.GetComponent<ui::Image>();
    window.flare->RaycastTarget = false;
    flareObject.SetActive(false);

    // The slider: side length and colour count together.
    GameObject& sliderBlock = world.CreateUiObject("slider_block", &root);
    sliderBlock.Rect()->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    sliderBlock.Rect()->SetSizeDelta({900, 220});
    sliderBlock.Rect()->SetAnchoredPosition({0, -300});
    GameObject& caption = world.CreateUiObject("caption", &sliderBlock);
    caption.Rect()->SetAnchors({0, 1}, {1, 1});
    caption.Rect()->SetPivot({0.5f, 1});
    caption.Rect()->SetSizeDelta({0, 80});
    // Left empty here because Update writes the text.
    window.sizeLabel = &Label(caption, "text", "", 44, p.Ink);
    GameObject& track = Panel(sliderBlock, "track", p.Soft, 20);
    track.Rect()->SetAnchors({0, 0.5f}, {1, 0.5f});
    track.Rect()->SetSizeDelta({0, 40});
    track.Rect()->SetAnchoredPosition({0, -30});
    GameObject& fill = Panel(track, "fill", p.Accent, 20);
    fill.Rect()->SetAnchors({0, 0}, {0.5f, 1});
    fill.Rect()->SetSizeDelta({0, 0});
    GameObject& handleArea = world.CreateUiObject("handle_area", &track);
    handleArea.Rect()->Stretch();
    GameObject& handle = Panel(handleArea, "handle", colors::White, 50, true);
    handle.Rect()->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    handle.Rect()->SetSizeDelta({100, 100});
    GameObject& knob = Panel(handle, "knob", p.Accent, 30, true);
    knob.Rect()->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    knob.Rect()->SetSizeDelta({60, 60});
    auto& slider = track.AddComponent<ui::Slider>();
    slider.Fill = fill.Rect();
    slider.Handle = handle.Rect();

    // Shooting controls and confirm controls share the bottom.
    GameObject& shooting = world.CreateUiObject("set_image", &root);
    shooting.Rect()->SetAnchors({0.5f, 0}, {0.5f, 0});
    shooting.Rect()->SetSizeDelta({1000, 300});
    shooting.Rect()->SetAnchoredPosition({0, 260});
    window.gallery = &Button(shooting, "gallery", context.Text("camera_gallery"), {270, 130}, {-345, 0}, p.Soft, p.SoftText, 65, 42);
    // The ring is 220 across and the button on it 170, which leaves a 25 wide band of accent
    // colour around the shutter.
    GameObject& ring = Panel(shooting, "shot_ring", p.Accent, 110, true);
    ring.Rect()->SetSizeDelta({220, 220});
    window.makePicture = &Button(ring, "make_picture", "", {170, 170}, {0, 0}, colors::White, p.Ink, 85);
    window.turnCamera = &Button(shooting, "turn_camera", context.Text("camera_switch"), {290, 130}, {345, 0}, p.Soft, p.SoftText, 65, 32);

    GameObject& confirming = world.CreateUiObject("confirm_image", &root);
    confirming.Rect()->SetAnchors({0.5f, 0}, {0.5f, 0});
    confirming.Rect()->SetSizeDelta({1000, 300});
    confirming.Rect()->SetAnchoredPosition({0, 260});
    window.remake = &Button(confirming, "remake", context.Text("camera_retake"), {400, 160}, {-230, 0}, p.Soft, p.SoftText, 80);
    window.use = &Button(confirming, "use", context.Text("camera_create"), {400, 160}, {230, 0}, p.Accent, p.AccentText, 80);

    // These two groups have the same anchors, size and position, so one of them must be hidden at
    // any time; ShowConfirm sees to that.
    window.setImage = &shooting;
    window.confirmImage = &confirming;

    auto& controller = root.AddComponent<WebCameraController>();
    controller.Context = &context;
    controller.rawImage = &raw;
    controller.slider = &slider;
    controller.loader = &loader;
    window.webCameraController = &controller;
    // Lets the controller ask whether the confirm buttons are up, without knowing about the
    // window.
    controller.StillShown = [&window] { return window.confirmImage && window.confirmImage->ActiveSelf(); };

    // The handlers hold the window by reference. That works because the buttons hang below the
    // same root object that carries the window component.
    window.makePicture->OnClick.Add([&window] { window.TakeShot(); });
    window.remake->OnClick.Add([&window] { window.Remake(); });
    window.turnCamera->OnClick.Add([&window] { window.TurnCamera(); });
    window.gallery->OnClick.Add([&window] { window.OpenGallery(); });
    window.use->OnClick.Add([&window] { window.Use(); });
    window.close->OnClick.Add([&window] { window.CloseMe(); });
    // The window is drawn for a portrait screen: in a landscape one its parts keep that shape.
    GameObject& portrait = world.CreateUiObject("portrait", &root);
    // The loop below counts on portrait being the last child of root: it moves the first child
    // until one is left, so the blocks made above go under portrait in their old order. Anything
    // added to root after the loop would miss the portrait scaling.
    portrait.Rect()->Stretch();
    auto& portraitFrame = portrait.AddComponent<widgets::PortraitFrame>();
    portraitFrame.Design = {1080, 1920};
    portraitFrame.Scale = 1;
    while (root.ChildCount() > 1) root.Child(0)->SetParent(&portrait);
    // Hidden once everything is wired up; showing the window is left to the caller's side.
    root.SetActive(false);
    return window;
}

void CreatePictureWindow::Awake() {
    // Create adds the group before the window component, so this finds it even if Awake runs
    // before the pointer is assigned.
    if (!canvasGroup) canvasGroup = Object().GetComponent<ui::CanvasGroup>();
}

void CreatePictureWindow::OnActivate(bool) {
    // Each opening begins with the shooting buttons, even if the window was last closed on the
    // confirm step.
    ShowConfirm(false);
    if (Context && Context->EnterFromCamera) Context->EnterFromCamera();
}

void CreatePictureWindow::OnActivated() {
    // The camera is switched on here and off in OnDeactivate; keep the two paired, or the camera
    // would keep running behind a closed window.
    if (webCameraController) webCameraController->EnableCamera();
}

void CreatePictureWindow::OnDeactivate() {
    if (webCameraController) webCameraController->DisableCamera();
}

// Without this, a window disabled in mid-flash would come back with a half-faded white sheet over
// the preview.
void CreatePictureWindow::OnDisable() { FinishFlash(); }

// Raises the alpha from 0 to 1 over FadeTime, one step a frame: halfway through it is 0.5. A
// FadeTime of 0 skips the loop, and with it the division, and the last line sets the full alpha.
Task<> CreatePictureWindow::CustomShow() {
    if (canvasGroup) canvasGroup->Alpha = 0;
    double t = 0;
    while (t < FadeTime) {
        co_await NextFrame();
        t += GetWorld().DeltaTime();
        if (canvasGroup) canvasGroup->Alpha = float(std::clamp(t / FadeTime, 0.0, 1.0));
    }
    if (canvasGroup) canvasGroup->Alpha = 1;
}

Task<> CreatePictureWindow::CustomHide() {
    double t = 0;
    while (t < FadeTime) {
        co_await NextFrame();
        t += GetWorld().DeltaTime();
        if (canvasGroup) canvasGroup->Alpha = float(1 - std::clamp(t / FadeTime, 0.0, 1.0));
    }
    // Comes after the fade, since deactivating earlier would cut it off.
    DeactivateFull();
}

// Keeps the buttons, the hint and the size label in step with the controller. A dropped file is
// asked for only when the window is active and Use is not running, so the picture cannot be
// swapped while a game is being made from it.
void CreatePictureWindow::Update(float) {
    // A photo dropped on the window counts as one picked in the gallery.
    if (State() == WindowState::Active && !using_)
        if (auto dropped = gallery::TakeDropped()) UsePhotoFile(dropped->string());
    if (webCameraController) {
        const bool none = webCameraController->NoCamera();
        // A gallery photo can be on show although there is no camera, so the hint gives way to the
        // confirm step.
        if (noCameraHint) noCameraHint->SetActive(none && !(confirmImage && confirmImage->ActiveSelf()));
        if (makePicture) makePicture->Interactable = !none;
        if (turnCamera) turnCamera->Interactable = webCameraController->CanSwitch();
    }
    if (!sizeLabel || !Context || !webCameraController) return;
    // Before there is an image, the label forecasts from the slider: the requested side and colour
    // count. Afterwards it shows the image's own figures. The width stands for both sides, so 50
    // reads as 50 × 50.
    const Image& shown = webCameraController->TakeImage();
    float v = webCameraController->SliderValue();
    int side = shown.Empty() ? Context->Limits.RequestedSize(v) : shown.Width();
    // The colours the reduction produced (a plain photo gives fewer than were asked for).
    const int colours = shown.Empty() ? Context->Limits.ColorsFor(v) : CountColours(shown);
    sizeLabel->Content = std::to_string(side) + " \u00D7 " + std::to_string(side) + "   \u00B7   " +
                         std::to_string(colours) + " " + Context->Text("camera_colors");
}

void CreatePictureWindow::ShowConfirm(bool confirm) {
    if (setImage) setImage->SetActive(!confirm);
    if (confirmImage) confirmImage->SetActive(confirm);
}

// Stops the fade before hiding the sheet, so the routine has no chance to touch it again.
void CreatePictureWindow::FinishFlash() {
    flash_.Reset();
    if (flare) flare->Object().SetActive(false);
}

void CreatePictureWindow::Flash() {
    if (!flare) return;
    // Ends a flash that is still running, so that two fades never write the same alpha.
    FinishFlash();
    flare->Object().SetActive(true);
    flare->Tint.a = 1;
    StartRoutine(flash_, LambdaTask([this]() -> Task<> {
        co_await Delay(0.01);
        double t = 0;
        while (t < 0.5) {
            co_await NextFrame();
            t += GetWorld().DeltaTime();
            // The sheet fades over half a second: at t = 0.25 its alpha is 0.5.
            flare->Tint.a = float(1 - std::clamp(t / 0.5, 0.0, 1.0));
        }
        flare->Object().SetActive(false);
    }));
}

void CreatePictureWindow::TakeShot() {
    // A failed capture changes nothing, so the shooting buttons stay up for another try.
    if (!webCameraController || !webCameraController->CaptureCamera()) return;
    fromCamera = true;
    ShowConfirm(true);
    Flash();
}

void CreatePictureWindow::Remake() {
    // Counts retakes for the event that UseTask sends; the count goes back to 0 there, after a
    // picture has been created, and so survives closing the window.
    ++retake;
    if (Context && Context->Analytics) Context->Analytics->SendEvent("app_camera_retake");
    if (webCameraController) webCameraController->RemakePickture();
    ShowConfirm(false);
}

void CreatePictureWindow::TurnCamera() {
    if (webCameraController) webCameraController->SwapCameras();
}

// The shared path for gallery picks and dropped files. A file that cannot be loaded is logged and
// answered with a toast, and the picture and buttons stay as they were; the result tells the
// caller which happened.
bool CreatePictureWindow::UsePhotoFile(const std::string& path) {
    Result<Image> photo = LoadPhoto(path);
    if (!photo) {
        Log::Warning("[CreatePictureWindow] " + path + ": " + photo.Message());
        if (Context) Context->ShowToast("error_create_picture");
        return false;
    }
    fromCamera = false;
    // Moves the pixels out of photo, which must not be read after this.
    if (webCameraController) webCameraController->SetCustomTexture(std::move(photo).Value());
    ShowConfirm(true);
    return true;
}

void CreatePictureWindow::OpenGallery() {
    if (!Context) return;
    if (Context->BlockNewSessions) Context->BlockNewSessions();
    fromCamera = false;
    // An empty path means nothing was picked and leaves the window as it is. Both callbacks hold
    // this, so the window must still exist when they are called.
    auto picked = [this](std::optional<std::string> path) {
        if (path) UsePhotoFile(*path);
    };
    auto ask = [this, picked](camera::PermissionState state) {
        if (state == camera::PermissionState::Denied) {
            Context->ShowToast("library_decline_permission");
            return;
        }
        // Shows the same toast as a refusal, but also calls BlockNewSessions again; the picker
        // opens in neither case.
        if (state == camera::PermissionState::ShouldAsk) {
            Context->ShowToast("library_decline_permission");
            if (Context->BlockNewSessions) Context->BlockNewSessions();
            return;
        }
        if (Context->Analytics) Context->Analytics->SendEventOnce("app_photo_permission", "app_photo_permission");
        if (Context->PickPhoto) Context->PickPhoto(picked);
    };
    // Without a permission service access counts as granted and ask runs at once.
    if (Context->Permissions) camera::AskPermission(*Context->Permissions, camera::GalleryPermission, ask);
    else ask(camera::PermissionState::Granted);
    if (Context->BlockNewSessions) Context->BlockNewSessions();
}

void CreatePictureWindow::Use() {
    // UseTask sets the flag itself, so a press during its run ends here and the picture is not
    // created twice.
    if (using_) return;
    StartRoutine(use_, UseTask());
}

// Creates the game, reports it, closes the windows and starts the level. The UI lock and using_
// are released at the bottom and there is no early exit; a co_return added in between would have
// to release both, or the window would stay locked.
Task<> CreatePictureWindow::UseTask() {
    using_ = true;
    WindowManager* manager = Manager();
    if (manager) manager->LockUI();
    // A local copy that lives in the coroutine's frame, so the pointer given to CreateNewGame
    // stays valid across the wait, whatever the controller does with its image.
    Image picture = webCameraController ? webCameraController->TakeImage() : Image();
    float value = webCameraController ? webCameraController->SliderValue() : 0.0f;
    // Starts as a failure, so a missing context, store or image skips the success branch. Since
    // success needs a context, that branch uses Context without testing it.
    std::pair<bool, ImageInfoPtr> created{false, nullptr};
    if (Context && Context->OwnPictures && !picture.Empty())
        created = co_await Context->OwnPictures->CreateNewGame(&picture, value);
    else if (Context)
        Context->ShowToast("error_create_picture");
    if (created.first && created.second) {
        const ImageInfoPtr& entry = created.second;
        if (Context->Analytics)
            Context->Analytics->SendEvent("app_photo_use",
                                          analytics::Params{{"picture_id", entry->Key},
                                                            {"retakes", std::int32_t(retake)},
                                                            {"difficulty", analytics::EnumValue{std::string(ToString(entry->Complexity)),
                                                                                                std::int64_t(entry->Complexity)}},
                                                            {"photo_from", std::string(fromCamera ? "camera" : "gallery")}});
        // Windows are closed before the level starts, so this call cannot close anything that
        // StartLevel opens.
        if (manager) manager->CloseAll();
        // When the picture cannot be opened the player lands in the menu, not on an empty screen.
        bool opened = Context->StartLevel && Context->StartLevel(entry);
        if (!opened && manager) manager->GoHome();
        retake = 0;
    }
    if (manager) manager->UnlockUI();
    using_ = false;
}

// ---- delete dialog ----

DeletePhotoWindow& DeletePhotoWindow::Create(GameObject& parent, PhotoFlowContext& context) {
    World& world = parent.GetWorld();
    const Palette p = Colours();
    GameObject& root = world.CreateUiObject(WindowManager::Templates::DeletePhoto, &parent);
    root.Rect()->Stretch();
    root.AddComponent<ui::Image>().Tint = p.Shade;
    GameObject& card = Panel(root, "card", p.Frame, 48);
    card.Rect()->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    card.Rect()->SetSizeDelta({880, 620});
    GameObject& question = world.CreateUiObject("question", &card);
    question.Rect()->SetAnchors({0, 1}, {1, 1});
    question.Rect()->SetPivot({0.5f, 1});
    question.Rect()->SetSizeDelta({-80, 300});
    question.Rect()->SetAnchoredPosition({0, -40});
    Label(question, "text", context.Text("delete_photo_title"), 64, p.Ink);
    GameObject& detail = world.CreateUiObject("detail", &card);
    detail.Rect()->SetAnchors({0, 1}, {1, 1});
    detail.Rect()->SetPivot({0.5f, 1});
    detail.Rect()->SetSizeDelta({-120, 200});
    detail.Rect()->SetAnchoredPosition({0, -250});
    Label(detail, "text", context.Text("delete_photo_text"), 44, p.Muted);
    auto& window = root.AddComponent<DeletePhotoWindow>();
    window.Context = &context;
    // Two buttons 360 wide at -200 and 200 cover -380 to -20 and 20 to 380, which leaves a gap of
    // 40.
    window.cancelButton = &Button(card, "cancel", context.Text("cancel"), {360, 150}, {-200, -190}, p.Soft, p.SoftText, 75);
    window.deleteButton = &Button(card, "delete", context.Text("delete"), {360, 150}, {200, -190}, p.Accent, p.AccentText, 75);
    window.cancelButton->OnClick.Add([&window] { window.CloseMe(); });
    window.deleteButton->OnClick.Add([&window] {
        // Presses are ignored while a deletion is running.
        if (!window.deleting_) StartRoutine(window.delete_, window.DeleteTask());
    });
    root.SetActive(false);
    return window;
}

Task<> DeletePhotoWindow::DeleteTask() {
    deleting_ = true;
    // Holds its own pointer across the wait, so the later steps act on the picture that was
    // deleted even if imageInfo is set to another one meanwhile.
    ImageInfoPtr info = imageInfo;
    bool deleted = false;
    if (info && Context && Context->OwnPictures) deleted = co_await Context->OwnPictures->DeleteImage(info);
    // The library entry, the callback and the closing follow only when the deletion succeeded.
    // Otherwise the dialog stays open, and clearing deleting_ lets the player try again.
    if (deleted) {
        if (Context->Library) Context->Library->RemoveUserCreatedInfoFromLibrary(info);
        if (OnDeleted) OnDeleted(info);
        CloseMe();
        if (Context->Analytics)
            Context->Analytics->SendEvent("app_game_picture_delete",
                                          analytics::Params{{"picture_id", info->Key}, {"user_created", info->UserCreated}});
    }
    deleting_ = false;
}

// ---- badge ----

bool UserCreateButton::BadgeActive(prefs::PreferenceStore& preferences) {
    // The default is true, so a store without the key shows the badge until ClearBadge writes
    // false.
    return prefs::PrefsBool(preferences, std::string(BadgeKey), true).Value();
}

void UserCreateButton::ClearBadge(prefs::PreferenceStore& preferences) {
    prefs::PrefsBool(preferences, std::string(BadgeKey), true).Set(false);
}

void UserCreateButton::OnEnable() {
    // Without a context or preferences there is nothing to read and the badge is shown.
    bool active = !Context || !Context->Preferences || BadgeActive(*Context->Preferences);
    if (badge) badge->SetActive(active);
}

void UserCreateButton::Click() {
    if (Context && Context->Preferences) ClearBadge(*Context->Preferences);
    // Hidden at once, because the stored value is next read in OnEnable.
    if (badge) badge->SetActive(false);
}

} // namespace pg
