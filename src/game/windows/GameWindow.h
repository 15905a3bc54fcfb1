#pragma once
// The window that hosts the painting screen: it opens a picture in the controller, covers the
// loading, keeps the record's play time, sends the start, continue, restart and quit events,
// shows the congratulation after a zone and the tutorial hand, and when the picture is finished
// photographs it and opens the win window. The same window serves every picture.
#include "data/seams/PictureOpener.h"
#include "engine/Event.h"
#include "engine/input/Pointer.h"
#include "engine/time/Lifetime.h"
#include "engine/time/Task.h"
#include "engine/tween/Sequence.h"
#include "game/GameScene.h"
#include "game/GameServices.h"
#include "model/ImageInfoWithProgress.h"
#include "platform/analytics/AnalyticsEvent.h"
#include "services/script/StateProviders.h"
#include "services/windows/BaseWindow.h"

#include <functional>
#include <optional>
#include <utility>

namespace pg {

class GridBoardView;

class GameToolViewsManager;
namespace ui {
class Button;
class CanvasGroup;
class Image;
class Text;
} // namespace ui

// The pointing hand of the first picture: shown when asked, gone at the first touch. While
// another window lies over the game it waits out of sight, and a touch on that window does not
// count; it fades back in when the game is on top again.
class TutorHand : public Component {
public:
    ui::CanvasGroup* canvasGroup = nullptr;
    ApplicationData* appData = nullptr;
    std::function<bool()> covered;
    // Where the gesture runs, in screen points: from the stamp to a cell that takes a diamond.
    // Without one (or before the picture is ready) the hand rests where the layout put it.
    std::function<std::optional<std::pair<Vec2, Vec2>>()> path;
    Vec2 RestPosition{0, 0};
    bool Shown() const { return shown_; }
    // Shown and not waiting under another window.
    bool Visible() const { return shown_ && !covered_; }
    void Show();
    void Hide();

protected:
    void Update(float dt) override;

private:
    void FadeTo(float alpha, double seconds);
    void Place();

    bool shown_ = false;
    bool covered_ = false;
    float phase_ = 0; // along the path, 0 to 1 and back
    Tween fade_, move_;
};

// Puts the palette bar and the tools at the bottom and top of the screen, or the other way round.
class GameWindowPanelsController : public Component {
public:
    GameObject* topParent = nullptr;
    GameObject* bottomParent = nullptr;
    GameObject* toolsPanel = nullptr;
    UIColorBar* colorsPanel = nullptr;
    RemoteConfigService* remote = nullptr;
    // Design units the buttons at the two ends of the top panel take (the palette leaves them free
    // when it stands there).
    float TopButtonsWidth = 0;
    // In a window wider than tall the tools and the palette stand in a column this many design
    // units wide beside the board, on its right, under the top panel; the zoom button beside it.
    float SideWidth = 360;
    // Design units at the bottom the advertising banner takes.
    float BannerSpace = 0;
    GameObject* zoomButton = nullptr;
    bool Swapped() const { return swapped_; }
    bool Landscape() const { return landscape_; }
    void Apply();

protected:
    void OnEnable() override { Apply(); }
    // A window that turns from portrait to landscape or back places the panels again.
    void LateUpdate(float dt) override;

private:
    bool swapped_ = false;
    bool landscape_ = false;
};

class GameWindow : public BaseWindow {
public:
    static constexpr const char* ClassName = "GameWindow";
    // The photograph of a finished picture is drawn this many times larger each way and shrunk
    // (4× antialiasing).
    static constexpr int PhotographSamples = 2;
    std::string GetName() const override { return ClassName; }
    BannerState BannerEnabled() const override { return BannerState::Enabled; }

    // Builds the window, its scene and its interface under `parent`.
    static GameWindow& Create(GameObject& parent, const GameServices& services);

    void Init(const ImageInfoPtr& imageInfo, LevelStartSource source);
    void LockUI(bool isActivate);
    void ShowGratzAnimation(int completed, int count, float delay, float length);
    void StopGratzAnimation();
    void LevelFinished();
    // No interstitial covers a picture in its first seconds on screen.
    static constexpr double QuietSecondsAfterOpening = 5;
    std::string GetPictureId() const;
    // "camera" for the player's own picture, "gallery" for a library one.
    std::string PictureFrom() const;
    void BackClick();
    bool BackButtonClick() override;
    // The settings button: the game's settings window.
    void OpenSettings();
    // The hint and undo buttons, and redo (keys only).
    void HintClick();
    void UndoClick();
    void RedoClick();

    void Activate() override;
    void Deactivate() override;
    void OnActivate(bool silent) override;
    void OnDeactivate() override;
    void OnApplicationPause(bool paused);
    // What leaving the picture stores (its play time and progress, written through the progress
    // store), for the program ending with the picture open. Nothing once it has been done.
    void SaveAsLeaving();

    const GameScene& Scene() const { return scene_; }
    bool Ready() const { return ready_; }
    const ImageInfoWithProgress& Current() const { return current_; }
    LevelStartSource Source() const { return source_; }
    bool GratzActive() const { return activeGratz_; }
    // The state "game" member of scripted play (null when no picture is open).
    json::Value ScriptState() const;

    // The window open now, or none (the application's pause reaches it through here).
    static GameWindow* Live();

protected:
    void Update(float dt) override;
    void OnDestroy() override;

private:
    void Build(const GameServices& services);
    Task<> LoadRoutine();
    Task<> FinishRoutine();
    Task<> NumberFinishedRoutine(bool hidePen);
    void Loaded(bool finished);
    void LoadFailed();
    void UpdateZoomButton();
    double Now() const;
    analytics::Params CommonParams() const;
    void Send(const std::string& name, analytics::Params params);
    std::string Text(std::string_view key) const;

    GameServices services_;
    GameScene scene_;
    GameObject* content3d_ = nullptr;
    GridBoardView* board_ = nullptr;
    GameObject* topPanel_ = nullptr;
    ImageInfoWithProgress current_;
    LevelStartSource source_ = LevelStartSource::main;
    double localTime_ = -1;
    bool ready_ = false;
    bool openFinishedWork_ = false;
    bool onAnimate_ = false;
    bool activeGratz_ = false;
    bool finishing_ = false;
    bool underDialog_ = false; // the rate dialog is opening over the finished picture

    ui::CanvasGroup* cover_ = nullptr;
    GameObject* loader_ = nullptr;
    Tween coverTween_;
    GameObject* gratzView_ = nullptr;
    ui::CanvasGroup* gratzGroup_ = nullptr;
    ui::Text* gratzText_ = nullptr;
    ui::Text* completedGratzText_ = nullptr;
    Sequence gratzTween_;
    TutorHand* tutorHand_ = nullptr;
    GameToolViewsManager* toolViews_ = nullptr;
    GameWindowPanelsController* panels_ = nullptr;
    ui::Button* backToMenu_ = nullptr;
    ui::Button* zoomClick_ = nullptr;
    ui::Button* hintButton_ = nullptr;
    ui::Button* undoButton_ = nullptr;
    bool PlayAllowed() const;
    ui::Image* zoomProgress_ = nullptr;
    ui::Image* zoomIcon_ = nullptr;
    GameObject* developer_ = nullptr;
    // The windows under this one, switched off while it is shown: the board is drawn before every
    // interface, so an opaque window below would cover it.
    void HideWindowsBelow();
    void ShowWindowsBelow();
    std::vector<std::pair<GameObject*, LifetimeToken>> hiddenBelow_;
    Lifetime loading_;
    Lifetime work_;
    script::StateRegistration stateRegistration_;
    ScopedConnection keys_;
    bool gratzCompleting_ = false;
    float bannerUnits_ = 0; // the advertising banner's height, kept free at the bottom
    void CompleteGratz();
    void PlaceGratz();
    ScopedConnection bannerSpace_; // the panels stay above the advertising banner
    bool OwnsKeyboard() const override { return true; }
    void OnKey(const KeyInput& key);
    bool InZone() const;
    void StepNumber(int direction);
    void MovePenByCell(int dx, int dy);
};

} // namespace pg
