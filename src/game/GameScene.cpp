/*
 * Assembles the objects of one painting screen and connects them, leaving the loading of a picture
 * to the controller's own methods. World objects (grid, pen, zones, cameras) are created first,
 * then the interface, and last the controller, because each later part is handed pointers to
 * earlier ones. Data is then pulled through small callbacks, while input travels the other way:
 * events from the pen, colour bar, touch panel, zones and zoom button are forwarded to the
 * controller. The order of the steps matters wherever a value is copied from a component that was
 * set up before.
 */
#include "game/GameScene.h"

#include "engine/World.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "game/DiamandGameManager.h"
#include "game/camera/CameraManager.h"
#include "game/grid/GridManager.h"
#include "game/overview/GroupController.h"
#include "game/overview/UITouchPanel.h"
#include "game/palette/UIColorBar.h"
#include "game/pen/PenManager.h"
#include "game/tools/GameToolsManager.h"
#include "services/ApplicationData.h"
#include "services/config/RemoteConfigService.h"

namespace pg {

namespace {

// The numbers' cell background colours, handed out in turn: soft pastels so the printed digits
// read on every one of them.
std::vector<ColorF> NumberBackColors() {
    return {{0.93f, 0.91f, 0.98f, 1}, {0.90f, 0.95f, 0.99f, 1}, {0.99f, 0.93f, 0.93f, 1}, {0.92f, 0.98f, 0.93f, 1},
            {0.99f, 0.96f, 0.89f, 1}, {0.95f, 0.92f, 0.99f, 1}, {0.89f, 0.97f, 0.97f, 1}, {0.99f, 0.92f, 0.97f, 1}};
}

} // namespace

// The result holds pointers to the components made here, so it can be returned by value while the
// callbacks keep working on the same objects. Remote, AppData and Tools may be null, and the
// wiring that needs them is then skipped.
GameScene GameScene::Build(World& world, GameObject& uiParent, const GameServices& services, GameObject* worldParent) {
    GameScene s;
    GameObject& root = world.CreateObject("game_world", worldParent);
    s.WorldRoot = &root;

    GameObject& gridObject = world.CreateObject("grid", &root);
    s.Grid = &gridObject.AddComponent<GridManager>();
    s.Grid->spacing = Spacing;
    s.Grid->SelectNumberColor = {0.62f, 0.50f, 1.0f, 1};
    // The lambda captures the service pointer itself, not the services parameter, which is a
    // reference that need not outlive this call. The setting is read again on each call, so a
    // changed remote value is picked up.
    if (services.Remote) {
        RemoteConfigService* remote = services.Remote;
        s.Grid->numberAlpha = [remote] { return remote->GetValueInt(RemoteConfigs::color_numbers); };
    }
    if (ApplicationData* app = services.AppData) s.Grid->symbolsShown = [app] { return app->SymbolsShown.Value(); };

    // Lead sits under body and body under pen, so moving the pen object carries both along.
    GameObject& penObject = world.CreateObject("pen", &root);
    GameObject& body = world.CreateObject("body", &penObject);
    GameObject& lead = world.CreateObject("lead", &body);
    s.Pen = &penObject.AddComponent<PenManager>();
    s.Pen->Body = &body;
    s.Pen->Lead = &lead;
    s.Pen->gridManager = s.Grid;
    s.Pen->tools = services.Tools;
    s.Pen->appData = services.AppData;
    // Tuned for a pointer that is the finger: the pen stays under it.
    s.Pen->SpeedLead = 0.05f;
    s.Pen->LeadLockTime = 0.08f;
    s.Pen->LeadDownLockTime = 0.01f;
    s.Pen->MoveSpeed = 0.17f;
    s.Pen->MoveSpeedMin = 0.01f;
    s.Pen->MoveSpeedMax = 0.11f;
    s.Pen->MoveSpeedBy = 1.0f;
    s.Pen->startPosition = {0, 16, 0};
    s.Pen->audio = services.Audio;

    GameObject& groupsObject = world.CreateObject("zones", &root);
    s.Groups = &groupsObject.AddComponent<GroupController>();
    s.Groups->audio = services.Audio;

    GameObject& rig = world.CreateObject("camera_rig", &root);
    GameObject& camObject = world.CreateObject("game_camera", &rig);
    s.GameCamera = &camObject.AddComponent<Camera>();
    s.GameCamera->Background = BoardTint;
    s.GameCamera->Near = 0.1f;
    s.GameCamera->Far = 500;
    s.CameraRig = &rig.AddComponent<CameraManager>();
    s.CameraRig->CameraOffset = {10, 0};
    s.CameraRig->ViewWidthPerZoom = 7.4f;
    s.CameraRig->cam = s.GameCamera;
    GameObject& shotObject = world.CreateObject("screenshot_camera", &rig);
    s.ScreenshotCamera = &shotObject.AddComponent<Camera>();
    s.ScreenshotCamera->Near = s.GameCamera->Near;
    s.ScreenshotCamera->Far = s.GameCamera->Far;
    // A mask with a single bit set limits this camera to the board layer; a layer index of 3, for
    // example, would give 8.
    s.ScreenshotCamera->CullingMask = 1u << BoardLayer;
    s.ScreenshotCamera->SetEnabled(false);
    s.CameraRig->screenshotCamera = s.ScreenshotCamera;
    s.CameraRig->grid = s.Grid;
    s.CameraRig->groups = s.Groups;
    s.CameraRig->analytics = services.Analytics;
    // Zones and camera rig point at each other, so this half of the link has to wait until both
    // exist.
    s.Groups->cameraManager = s.CameraRig;
    world.SetMainCamera(s.GameCamera);

    // Interface.
    // The interface is laid out in design units of 540 × 960 (a phone screen's points): half the
    // canvas, scaled up twice.
    GameObject& ui = world.CreateUiObject("game_ui", &uiParent);
    // With no size delta the rect is exactly the lower left half of its parent, and the scale of 2
    // about the corner pivot stretches it over the whole. A parent of 1080 × 1920 gives a 540 ×
    // 960 layout drawn at full size.
    ui.Rect()->SetAnchors({0, 0}, {0.5f, 0.5f});
    ui.Rect()->SetPivot({0, 0});
    ui.Rect()->SetSizeDelta({0, 0});
    ui.Rect()->SetLocalScale({2, 2});
    s.UiRoot = &ui;
    GameObject& touchObject = world.CreateUiObject("touch_panel", &ui);
    touchObject.Rect()->Stretch();
    s.Touch = &touchObject.AddComponent<UITouchPanel>();
    s.Touch->GameCamera = s.GameCamera;
    s.Touch->Pen = s.Pen;
    // Copied to a local so the lambdas hold the pointer by value; a reference to s, a local of
    // this function, could dangle after the return.
    CameraManager* rigManager = s.CameraRig;
    s.Touch->ZoomBy = [rigManager](float factor) { rigManager->ZoomBy(factor); };
    s.Touch->ZoomedIn = [rigManager] { return rigManager->ZoomedIn(); };
    s.Touch->PanBy = [rigManager](Vec3 delta) { rigManager->PanBy(delta); };

    GameObject& barObject = world.CreateUiObject("color_bar", &ui);
    barObject.Rect()->SetAnchors({0, 0}, {1, 0});
    barObject.Rect()->SetPivot({0.5f, 0});
    barObject.Rect()->SetSizeDelta({0, 118});
    s.ColorBar = &barObject.AddComponent<UIColorBar>();
    s.ColorBar->remote = services.Remote;
    s.Pen->colorBar = s.ColorBar;
    // Copies the callback, so it must come after the grid's own has been set above.
    s.ColorBar->SymbolsShown = s.Grid->symbolsShown;

    GameObject& zoomObject = world.CreateUiObject("zoom_button", &ui);
    zoomObject.Rect()->SetAnchors({1, 0}, {1, 0});
    zoomObject.Rect()->SetPivot({1, 0});
    // The bar below is 118 units high, so an offset of 132 leaves a gap of 14 above it.
    zoomObject.Rect()->SetAnchoredPosition({-16, 132});
    zoomObject.Rect()->SetSizeDelta({64, 64});
    s.Zoom = &zoomObject.AddComponent<ZoomButton>();
    zoomObject.SetActive(false);

    GameObject& controller = world.CreateObject("game_controller", &root);
    s.Game = &controller.AddComponent<DiamandGameManager>();
    // The lambdas below capture this reference, which is bound to the component itself and not to
    // s, so they stay valid after the return for as long as the controller exists.
    DiamandGameManager& game = *s.Game;
    game.services = services;
    game.ItemColors = NumberBackColors();
    game.gridManager = s.Grid;
    game.penManager = s.Pen;
    game.groupController = s.Groups;
    game.cameraManager = s.CameraRig;
    game.zoomButton = s.Zoom;
    // The overview keeps the whole picture clear of the zoom button in the bottom right corner.
    s.CameraRig->KeepClear = [zoom = s.Zoom] { return zoom->Object().Rect()->WorldRect(); };
    game.colorBar = s.ColorBar;
    game.touchPanel = s.Touch;
    // The model is looked up at call time, so the colours follow the controller from picture to
    // picture. A number the model doesn't know gets opaque white.
    s.ColorBar->ColorOf = [&game](std::int32_t number) {
        const ColorItemInfo* e = game.Model().GetColorItemInfoByNumber(number);
        return e ? e->DiamandColor : ColorF{1, 1, 1, 1};
    };

    // Wiring; the handlers live as long as the objects that raise them.
    s.Pen->OnUseColor.Add([&game](Node& node) { game.ColorUsed(node); });
    s.ColorBar->OnSelectColor.Add([&game](std::int32_t number, ColorF color) { game.SelectNumber(number, color); });
    // The turn action is dropped, and false asks for the camera flight instead of an instant jump.
    s.Touch->OnClickGroup.Add([&game](std::int32_t index, ListTurnAction) { game.OnClickGroup(index, false); });
    s.Touch->SendEventTapZone = [&game](std::int32_t index) { game.SendEventTapZone(index); };
    GroupController* groups = s.Groups;
    s.Touch->OnOverviewTouched = [groups] { groups->WakeTip(); };
    s.Groups->OnUnzoomed.Add([&game] { game.UpdateFrames(); });
    s.Zoom->OnClick.Add([&game] { game.ZoomInOut(); });
    if (services.Tools) {
        // The tools service is passed in from outside and can outlive this screen, unlike the
        // components above. The token is captured by value and checked before game is touched, so
        // a selection change after the controller is gone does nothing.
        LifetimeToken alive = controller.Token();
        services.Tools->SelectionUpdate.Add([&game, alive](GameTool& from, GameTool& to, bool byUser) {
            if (!alive.Expired()) game.OnInstrumentSelectionUpdate(from, to, byUser);
        });
    }
    return s;
}

} // namespace pg
