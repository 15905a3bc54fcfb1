#pragma once
// The controller of one painting screen. Given a library entry with its progress record it loads
// the picture image, builds the picture model, lays out the cell grid, and runs the play loop: a
// zone is picked in the overview, the camera flies in, a number is selected, diamonds are placed,
// counts and times are kept, numbers, zones and finally the picture complete, and analytics
// events describe each step. One controller lives as long as the game screen; it is reachable as
// DiamandGameManager::runtime meanwhile and is reused from picture to picture.
#include "engine/Event.h"
#include "engine/scene/Component.h"
#include "base/Math.h"
#include "engine/time/Task.h"
#include "engine/tween/Tween.h"
#include "model/GameToolType.h"
#include "game/GameServices.h"
#include "game/history/PlacementHistory.h"
#include "model/ImageInfoWithProgress.h"
#include "model/ImageViewInfo.h"
#include "model/PageArea.h"
#include "platform/analytics/AnalyticsEvent.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pg {

class GridManager;
class PenManager;
class GroupController;
class CameraManager;
class ZoomButton;
class UIColorBar;
class UITouchPanel;
class GameTool;
struct Node;
struct ImageInfo;

// What the controller asks of the window that hosts it.
struct GameWindowHooks {
    std::function<void(bool)> LockUI;
    std::function<void(int completed, int count, float delay, float length)> ShowGratzAnimation;
    std::function<void()> StopGratzAnimation;
    std::function<void(bool)> SetToolsActive;
};

class DiamandGameManager : public Component {
public:
    static inline DiamandGameManager* runtime = nullptr;

    // Settings.
    Vec2 DefaultImageSize{10, 20};
    Vec2 MinImageSize{15, 15};
    float minScaleState = 0.7f;
    std::vector<ColorF> ItemColors;

    // Collaborators (the scene sets them).
    GameServices services;
    GridManager* gridManager = nullptr;
    PenManager* penManager = nullptr;
    GroupController* groupController = nullptr;
    CameraManager* cameraManager = nullptr;
    ZoomButton* zoomButton = nullptr;
    UIColorBar* colorBar = nullptr;
    UITouchPanel* touchPanel = nullptr;
    GameWindowHooks window;

    // State.
    std::int32_t currentBackColor = 0;
    double StartGameTime = 0, LastGameTime = 0;
    std::string CurrentImageKey;
    std::string CurrentImageSourse;
    bool isFirstSelect = false;
    Event<> OnNeedTutorHand;
    Event<> NumberFinished;

    // Persisted counters.
    static constexpr const char* kChangeToolKey = "app_change_tool";
    static constexpr const char* kSecondPictureKey = "second_picture_key";
    static constexpr const char* kPartEndedCounterKey = "app_game_part_ended_counter";

    void Initialize(ImageInfoWithProgress imageData, std::function<void(bool)> loadedCallback,
                    std::function<void()> finishedCallback);
    void OnClickGroup(std::int32_t pageIndex, bool instant);
    void ZoomInOut();
    void MoveToSelectMode(bool block, const std::string& placement, std::function<void()> callback = {});
    void SelectNumber(std::int32_t number, ColorF color);
    void SelectNumber(ItemInfo& item);
    void ColorUsed(Node& node);
    void OnInstrumentSelectionUpdate(GameTool& from, GameTool& tool, bool byUser);
    void UpdateFrames();
    void SelectNextColor(bool finishNumber);
    void UpdateVisibleFrames();
    void PlayColorGroupGlow(std::int32_t number);
    Vec3 GetPagePos(const PageInfo& page) const;
    // The camera zoom a zone is shown at.
    float ZoneZoom(const PageInfo& page) const;
    ColorF GetNumberColor();
    ImageProgressData* GetCurrentProgressData() const;
    double GetGameTime(double time) const { return Now() - time; }
    void SendAppGameDiamondFirst();
    void SendEventTapZone(std::int32_t pageIndex);
    void SendEventOpenZone(const PageInfo& page);

    // Placements and taking them back. The pen reports every stamp (before its cells are filled,
    // and once its tool use is spent); undo and redo work on the open zone's last placements.
    void BeginPlacement(const std::vector<Node*>& cells, GameToolType tool, bool redoing);
    void EndPlacement(bool chargeUsed);
    bool Undo();
    bool Redo();
    const PlacementHistory& History() const { return history_; }
    // Flies the pen (and the view, when the cell is out of it) to the nearest cell of the selected
    // number in the open zone and makes it glow; in the overview, opens the next unfinished zone.
    // Nothing is placed. False when there is nowhere to go.
    bool Hint();

    // Developer fills; each stops when the screen is no longer active.
    Task<> FillAllPages();
    Task<> ForceFinishPage();
    Task<> ForceWin();

    // The interstitial delay for finished numbers, from the remote values (10000000 when none fits).
    double SetupInterstitials(const ImageProgressData& record);
    // "delay:key,key;delay:key" → key → delay; malformed pieces are skipped.
    static std::map<std::string, std::int32_t> ParseDelayOnPicture(std::string_view text);

    ImageViewInfo& Model() { return imageInfo_; }
    const ImageViewInfo& Model() const { return imageInfo_; }
    bool Loaded() const { return loaded_; }
    bool LoadFailed() const { return loadFailed_; }
    bool IsFirstTutorial() const { return firstTutorial_; }
    const ImageInfoWithProgress& Current() const { return imageData_; }
    void ResetKey() { CurrentImageKey.clear(); }
    // When a picture cannot be shown (no image, or one that does not decode): called instead of
    // the loaded callback.
    std::function<void()> loadFailedCallback;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnImage(TexturePtr texture, std::uint64_t generation);
    void SelectPage(PageInfo& page, bool instant);
    analytics::Params Stamps(const StampsAmount& s) const;
    analytics::Params ZoneParams(const PageInfo& page) const;
    std::int32_t CompletePages() const;
    std::string Difficulty() const;
    double Now() const;
    void Send(const std::string& name, analytics::Params params);
    Task<> FillPage(PageInfo& page, bool wait);
    Task<> FillPages(bool wait);

    // The zone's unfilled cell of the selected number nearest to the pen, or none.
    Node* HintCell() const;
    void RestoreCell(int x, int y);

    PlacementHistory history_;
    // The placement being stamped (until its tool use is known).
    bool placing_ = false;
    bool redoing_ = false;
    Tween hintPan_;
    Tween hintLater_;
    Tween hintBack_;
    ImageViewInfo imageInfo_;
    ImageInfoWithProgress imageData_;
    std::function<void(bool)> loadedCallback_;
    std::function<void()> finishedCallback_;
    std::optional<std::int32_t> tutorialZone_;
    bool firstTutorial_ = false;
    bool loaded_ = false;
    bool loadFailed_ = false;
    std::uint64_t generation_ = 0;
    std::vector<ScopedConnection> links_;
    Tween zoneOpened_;
};

} // namespace pg
