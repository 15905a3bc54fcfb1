#pragma once
// Builds the painting screen's objects and wires them: the grid, the pen, the zone sheets, the
// camera rig and the controller in the world, and the touch panel, palette bar and zoom button
// under an interface parent (the game window's object).
#include "game/GameServices.h"

namespace pg {

class World;
class GameObject;
class Camera;
class DiamandGameManager;
class GridManager;
class PenManager;
class GroupController;
class CameraManager;
class ZoomButton;
class UIColorBar;
class UITouchPanel;

struct GameScene {
    GameObject* WorldRoot = nullptr;
    GameObject* UiRoot = nullptr;
    DiamandGameManager* Game = nullptr;
    GridManager* Grid = nullptr;
    PenManager* Pen = nullptr;
    GroupController* Groups = nullptr;
    CameraManager* CameraRig = nullptr;
    Camera* GameCamera = nullptr;
    // Photographs the finished picture (the board only, over a transparent background).
    Camera* ScreenshotCamera = nullptr;
    ZoomButton* Zoom = nullptr;
    UIColorBar* ColorBar = nullptr;
    UITouchPanel* Touch = nullptr;

    // The board's world units per cell.
    static constexpr float Spacing = 0.35f;
    // What lies behind the board; the numbers' cell colours are made for it.
    static constexpr Color BoardTint{0.96f, 0.94f, 0.99f, 1};
    // Renderer layers: the board (cells and their diamonds), and what play shows over it (the
    // overview picture, sheets, effects, the pen), which the photograph leaves out.
    static constexpr int BoardLayer = 0; // every renderer's own
    static constexpr int PlayLayer = 1;

    // The world objects go under `worldParent` (none: a root of the world).
    static GameScene Build(World& world, GameObject& uiParent, const GameServices& services,
                           GameObject* worldParent = nullptr);
};

} // namespace pg
