/*
 * Runs one picture from opening to finish. Initialize asks for the image and OnImage turns it and
 * the saved record into imageInfo_, the shared table of cells, colours and zones that grid, pen,
 * palette and zone frames are then set up from. SelectPage opens a zone, ColorUsed books a placed
 * diamond, and SelectNextColor picks the next number, returns to the overview through
 * MoveToSelectMode or ends the picture. Undo and Redo work on history_, which is cleared when a
 * zone is opened, left or finished. Delayed steps are tweens owned by the object's token, and they
 * look zones up again by index instead of keeping pointers.
 */
#include "game/DiamandGameManager.h"

#include "data/library/ImageInfo.h"
#include "base/Log.h"
#include "base/Text.h"
#include "engine/World.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Routines.h"
#include "game/camera/CameraManager.h"
#include "game/grid/GridManager.h"
#include "game/overview/GroupController.h"
#include "game/overview/UITouchPanel.h"
#include "game/palette/UIColorBar.h"
#include "game/pen/PenManager.h"
#include "game/tools/GameToolType.h"
#include "game/tools/GameToolsManager.h"
#include "model/SourceImageHelper.h"
#include "services/ApplicationData.h"
#include "services/seams/AdsService.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/config/RemoteConfigService.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <tuple>
#include <utility>

namespace pg {

namespace {

// Tool names as the analytics events spell them; a value outside the three cases is reported as
// "one".
std::string_view ToolName(GameToolType type) {
    switch (type) {
    case GameToolType::Single: return "one";
    case GameToolType::TripleHorizontal: return "row";
    case GameToolType::TripleVerctical: return "column";
    }
    return "one";
}

// Splits at every separator and keeps empty pieces: "a,,b" gives three pieces and an empty text
// gives one empty piece, so the result has at least one element. The pieces are views into the
// argument, whose characters must outlive them.
std::vector<std::string_view> Split(std::string_view s, char c) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (true) {
        std::size_t at = s.find(c, start);
        out.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return out;
}

// Copies the pixels only if both buffers have the same length. Otherwise the image has the
// texture's dimensions but takes none of its pixels, so the copy can't run past either buffer.
Image ImageFromTexture(const Texture& texture) {
    Image image(texture.Width(), texture.Height());
    const auto& px = texture.Pixels();
    if (!image.Empty() && px.size() == image.Pixels().size()) std::copy(px.begin(), px.end(), image.Pixels().begin());
    return image;
}

} // namespace

void DiamandGameManager::Awake() { runtime = this; }

// Clears the global pointer only while it still names this object; a newer manager that has
// already registered itself in Awake stays registered.
void DiamandGameManager::OnDestroy() {
    if (runtime == this) runtime = nullptr;
}

// StartGameTime and LastGameTime are readings of this clock, so every play time below is the
// difference of two such readings.
double DiamandGameManager::Now() const { return GetWorld().Time(); }

// Events are a side effect of play: with no analytics service nothing is sent, and an exception
// from the service ends here so it can't break off the game step that sent the event.
void DiamandGameManager::Send(const std::string& name, analytics::Params params) {
    if (!services.Analytics) return;
    try {
        services.Analytics->SendEvent(name, std::move(params));
    } catch (...) {
    }
}

ImageProgressData* DiamandGameManager::GetCurrentProgressData() const { return imageData_.ImageProgressData.get(); }

// Counted afresh from the zones on each call, so there is no stored number to keep in step when a
// stamp is placed or undone.
std::int32_t DiamandGameManager::CompletePages() const {
    std::int32_t n = 0;
    for (const PageInfo& p : imageInfo_.PageArea.Pages) n += p.IsComplete() ? 1 : 0;
    return n;
}

// Without a record the difficulty comes from the number of cells; the width is widened to 64 bits
// before multiplying so that the product can't overflow an int.
std::string DiamandGameManager::Difficulty() const {
    const ImageProgressData* r = GetCurrentProgressData();
    return std::string(ToString(r ? r->GetDifficultyType() : GetDifficulty(std::int64_t(imageInfo_.Width) * imageInfo_.Height)));
}

analytics::Params DiamandGameManager::Stamps(const StampsAmount& s) const {
    return {{"stamp_1", s.amount1x1}, {"stamp_3_vertical", s.amount1x3}, {"stamp_3_horizontal", s.amount3x1}};
}

// The place is two numbers written one after the other: with PagesInRaw() 4, a zone in row 0 and
// column 2 becomes "43" (4 - 0, then 2 + 1). Rows therefore count down from PagesInRaw() while
// columns count up from 1.
analytics::Params DiamandGameManager::ZoneParams(const PageInfo& page) const {
    const std::string located =
        std::to_string(imageInfo_.PageArea.PagesInRaw() - page.RowIndex) + std::to_string(page.ColumnIndex + 1);
    return {{"located", located},
            {"picture_id", CurrentImageKey},
            {"part", CompletePages()},
            {"count_part", std::int32_t(imageInfo_.PageArea.Pages.size())},
            {"difficulty", Difficulty()}};
}

// ---- opening ----------------------------------------------------------------------------------

void DiamandGameManager::Initialize(ImageInfoWithProgress imageData, std::function<void(bool)> loadedCallback,
                                    std::function<void()> finishedCallback) {
    // All state that OnImage needs is stored before the image is requested, because OnImage can
    // run before this method returns, as it does when there is no GetImage.
    imageData_ = std::move(imageData);
    finishedCallback_ = std::move(finishedCallback);
    loadedCallback_ = std::move(loadedCallback);
    loaded_ = false;
    loadFailed_ = false;
    const ImageInfo* info = imageData_.ImageInfo.get();
    // The picture's info names the key; without it the progress record does, and with neither the
    // key is empty.
    CurrentImageKey = info ? info->Key : (imageData_.ImageProgressData ? imageData_.ImageProgressData->Key : "");
    CurrentImageSourse = info && info->UserCreated ? "camera" : (info && info->daily ? "daily" : "gallery");
    if (services.AppData) {
        services.AppData->LastPaintedKey.Set(CurrentImageKey);
        services.AppData->LastPaintedKeyInThisSession = CurrentImageKey;
    }
    // Each opening takes a new number and OnImage drops answers that carry an older one. If
    // picture A opens as 1 and B as 2 before A's image arrives, A's image comes back with 1 and is
    // ignored.
    const std::uint64_t generation = ++generation_;
    if (window.SetToolsActive) window.SetToolsActive(false);
    if (!services.GetImage) {
        // A null texture takes OnImage's failure path, so loadFailed_ and loadFailedCallback work
        // the same here as for an image that could not be loaded.
        OnImage(nullptr, generation);
        return;
    }
    // The callback holds a bare this pointer and may be called after the object is gone, so it
    // tests the token before touching any member.
    LifetimeToken alive = Object().Token();
    services.GetImage(CurrentImageKey, [this, alive, generation](TexturePtr texture) {
        if (!alive.Expired()) OnImage(std::move(texture), generation);
    });
}

// Builds the playable picture in a fixed order: drop what the last picture left, settle the
// progress grid, derive imageInfo_, set up pen, grid, camera and frames, then show the overview or
// a zone. On failure loaded_ stays false and loadedCallback_ is not called; loadFailedCallback
// reports it instead.
void DiamandGameManager::OnImage(TexturePtr texture, std::uint64_t generation) {
    if (generation != generation_) return;
    ImageProgressData* record = GetCurrentProgressData();
    if (!texture || texture->Width() <= 0 || texture->Height() <= 0 || !record) {
        Log::Error("[game] picture " + CurrentImageKey + " has no usable image");
        loadFailed_ = true;
        if (loadFailedCallback) loadFailedCallback();
        return;
    }
    const Image image = ImageFromTexture(*texture);
    const int W = image.Width(), H = image.Height();

    // Stamps in the history and waiting hints refer to cells and zones of the previous picture, so
    // they go before imageInfo_ is replaced.
    penManager->ResetPool();
    history_.Clear();
    placing_ = false;
    hintLater_.Kill();
    hintBack_.Kill();
    if (zoomButton) zoomButton->SetZoom(false, true);

    // A finished record gets a full grid of the image's size, whatever grid was stored. The size
    // check below then passes, and the picture is not taken for one that has to start afresh.
    if (record->Finished) {
        record->Progress = ProgressGrid(W, H);
        record->Progress->Fill(true);
    }
    firstTutorial_ = false;
    tutorialZone_.reset();
    // A grid of another size can't be mapped onto the image, so play starts with a new one; the
    // log entry is made only if an existing grid with cells is given up. The tutorial can be
    // chosen only in this branch, so a picture with usable progress never turns into the tutorial.
    if (!record->Progress || record->Progress->Width() != W || record->Progress->Height() != H) {
        if (record->Progress && record->Progress->CellCount() > 0)
            Log::Error("[game] the record of " + CurrentImageKey + " does not fit its picture; it starts afresh");
        record->Progress = ProgressGrid(W, H);
        firstTutorial_ = services.AppData && !services.AppData->TutorialLevelComplited.Value() && services.Remote &&
                         CurrentImageKey == services.Remote->FirstImageAfterGdpr() && CurrentImageKey != "000";
    }

    SourceImageHelper::ModifyAfterPages hook;
    if (firstTutorial_) {
        // The tutorial leaves just 25 cells to place: a 5 by 5 block in the fourth zone, with
        // every other cell marked as done. If that zone starts at column 20 and row 0, columns 24
        // to 28 and rows 7 to 11 stay open. With fewer than four zones the grid is left alone and
        // tutorialZone_ stays empty, so the picture opens like any other.
        hook = [this](ProgressGrid& grid, const PageArea& area) {
            if (area.Pages.size() < 4) return;
            const PageInfo& page = area.Pages[3];
            tutorialZone_ = page.Index;
            const int x0 = page.XArea.First + 4, y0 = page.YArea.First + 7;
            for (int x = 0; x < grid.Width(); ++x)
                for (int y = 0; y < grid.Height(); ++y) {
                    const bool block = x >= x0 && x < x0 + 5 && y >= y0 && y < y0 + 5;
                    grid.Set(x, y, !block);
                }
        };
    }
    AutoSaveSteps steps;
    if (services.Remote) {
        steps.SaveDiamondsCount = services.Remote->GetValueInt(RemoteConfigs::save_diamonds_count);
        steps.SaveDiamondsStepCount = services.Remote->GetValueInt(RemoteConfigs::save_diamonds_step_count);
    }
    imageInfo_ = SourceImageHelper::GetImageInfo(image, *record->Progress, {DefaultImageSize.x, DefaultImageSize.y},
                                                 steps, hook);
    // Moves the end of zone 1 and the start of zone 3 by the same three columns, so a border they
    // share stays shared. The open block began four columns into zone 3 and now begins one column
    // in, so it still lies inside the narrowed zone.
    if (firstTutorial_ && tutorialZone_ && imageInfo_.PageArea.Pages.size() >= 4) {
        imageInfo_.PageArea.Pages[1].XArea.End += 3;
        imageInfo_.PageArea.Pages[3].XArea.First += 3;
    }
    // A picture that already holds diamonds counts as begun, which keeps SendAppGameDiamondFirst
    // from reporting its first diamond again.
    isFirstSelect = record->AnyDiamondPutted();
    // Each colour gets its diamond model and number colour before the pen and the grid are
    // initialised from this table. CurrentCount is what is left to place: 40 cells with 15 done
    // give 25.
    for (ColorItemInfo& e : imageInfo_.ColorsMas) {
        e.DiamandModel = penManager->GetDiamandInst();
        e.NumberColor = GetNumberColor();
        e.CurrentCount = e.Count - e.CompleteCount;
        e.DiamandColor = ToColorF(e.Color);
    }
    penManager->Initialize();
    gridManager->Initialize(imageInfo_, *penManager);
    gridManager->ShowDetailedDiamonds(false);
    imageInfo_.PageArea.InitWorkPageToGurrent();
    penManager->SetGroupSelectPosition(true);
    // A small picture starts at minScaleState; for a larger one the zoom grows with its width, so
    // 60 columns give 60 / 20 = 3.
    const float startZoom = (MinImageSize.x >= float(H) && MinImageSize.y >= float(W)) ? minScaleState : float(W) / 20.0f;
    cameraManager->Initialize(startZoom);
    cameraManager->FitOverview({gridManager->spacing * float(W), gridManager->spacing * float(H)}, gridManager->spacing);
    groupController->size = Vec2(float(W), float(H)) * 0.35f;
    groupController->Initialize(imageInfo_.PageArea, *gridManager, true, firstTutorial_);
    UpdateFrames();
    if (services.AppData && services.AppData->TutorShown.Value()) penManager->SubsctibeGameTools();

    // Undo, Redo and Hint refuse to work until this is set, so it waits until grid, pen and camera
    // are ready. A finished picture stops right after it: no zone opens, no advert delay is set,
    // and loadedCallback_ receives true.
    loaded_ = true;
    if (record->Finished) {
        if (finishedCallback_) finishedCallback_();
        if (loadedCallback_) loadedCallback_(true);
        return;
    }
    // Three ways to begin: a picture of one zone opens it directly, the tutorial opens its own
    // zone, and any other picture starts on the overview with its total progress on the zoom
    // button.
    const std::size_t pages = imageInfo_.PageArea.Pages.size();
    if (pages == 1) {
        gridManager->ShowOrigin(false, 0);
        OnClickGroup(0, true);
    } else if (!tutorialZone_) {
        gridManager->ShowOrigin(true, 0);
        colorBar->ResetView();
        if (zoomButton) {
            zoomButton->SetActive(true);
            zoomButton->SetProgress(record->ProgressPercent());
        }
        UpdateVisibleFrames();
    } else {
        gridManager->ShowOrigin(false, 0);
        OnClickGroup(*tutorialZone_, true);
        UpdateVisibleFrames();
    }
    SetupInterstitials(*record);
    if (loadedCallback_) loadedCallback_(false);
    // Play time counts from here, when the picture is ready, so loading is not part of any
    // reported time.
    StartGameTime = LastGameTime = Now();
}

// ---- zones ------------------------------------------------------------------------------------

void DiamandGameManager::OnClickGroup(std::int32_t pageIndex, bool instant) {
    if (PageInfo* page = imageInfo_.PageArea.GetPageByIndex(pageIndex)) SelectPage(*page, instant);
}

// The middle of the zone on the plane y = 0. The rectangle's Y runs along world z: X 10, width 20,
// Y 0 and height 30 give (20, 0, 15).
Vec3 DiamandGameManager::GetPagePos(const PageInfo& page) const {
    const SurfaceRect r = gridManager->CellsRect(page.XArea.First, page.XArea.End, page.YArea.First, page.YArea.End);
    return {r.X + r.Width / 2, 0, r.Y + r.Height / 2};
}

// Only the width decides: zones up to MinImageSize.x wide share minScaleState, and a zone one and
// a half times as wide as DefaultImageSize.x gets 1.5.
float DiamandGameManager::ZoneZoom(const PageInfo& page) const {
    const float w = float(page.XArea.Length());
    return w <= MinImageSize.x ? minScaleState : w / DefaultImageSize.x;
}

// Opens a zone. The selected page is set near the start because SelectNextColor and SelectNumber
// read it back through CurrentPage(), and the palette is filled before a number is selected in it.
// Exceptions are logged and not passed on, so steps done before a throw stay done.
void DiamandGameManager::SelectPage(PageInfo& page, bool instant) {
    try {
        PageArea& area = imageInfo_.PageArea;
        ImageProgressData* record = GetCurrentProgressData();
        if (record) record->InitNumTime(page.GetMaxColorNumber());
        area.SetSelectPage(&page);
        // The history covers the open zone alone, since Undo refuses a stamp whose zone is not the
        // current page.
        history_.Clear();
        placing_ = false;
        gridManager->ActivateNodesByPage(area, page);
        if (zoomButton) {
            zoomButton->SetZoom(true, instant);
            zoomButton->SetProgress(page.GetProgress());
            // The button stays off while the camera flies; the delayed callback below turns it on
            // again after CameraMoveTime.
            zoomButton->SetInteractable(false);
        }
        groupController->ActivatePage(page, ListTurnAction::Down, area, instant);
        groupController->SetActiveSelectMode(false, area);
        if (touchPanel) touchPanel->CurrentRect = page.RectArea;
        colorBar->Initialize(page);
        penManager->SetGroupSelectPosition(false);
        if (window.SetToolsActive) window.SetToolsActive(true);
        gridManager->ShowDetailedDiamonds(true);
        const float s = gridManager->spacing;
        const Vec2 zoneSize{s * float(page.XArea.Length()), s * float(page.YArea.Length())};
        const float zoom = cameraManager->FitZone(ZoneZoom(page), zoneSize, s);
        cameraManager->KeepZoneFitted(ZoneZoom(page), zoneSize, s);
        const Vec3 centre = GetPagePos(page);
        {
            // The view may be taken over the zone and its neighbours, never off the picture.
            const SurfaceRect zone = page.RectArea, all = gridManager->CellsRect(0, imageInfo_.Width, 0, imageInfo_.Height);
            // One zone's width to either side, cut off at the picture's edge. For a zone at X 0
            // with width 20 in a picture from 0 to 50, x0 is max(-20, 0) = 0 and x1 is min(40, 50)
            // = 40, so the view may move over 0 to 40. The depth works the same way, and a
            // negative extent becomes 0.
            const float x0 = std::max(zone.X - zone.Width, all.X), x1 = std::min(zone.X + 2 * zone.Width, all.X + all.Width);
            const float z0 = std::max(zone.Y - zone.Height, all.Y), z1 = std::min(zone.Y + 2 * zone.Height, all.Y + all.Height);
            cameraManager->PanBounds = {x0, z0, std::max(0.0f, x1 - x0), std::max(0.0f, z1 - z0)};
        }
        cameraManager->FocusedGroup(centre, zoom, instant);
        penManager->MoveToPagePosition(centre, instant);
        // Passes false because no number has just been finished: the first number is selected
        // without a glow and without raising NumberFinished.
        SelectNextColor(false);
        if (services.AppData && !services.AppData->TutorShown.Value()) OnNeedTutorHand.Raise();
        // If another zone was opened a moment ago, its delayed callback is dropped, so the opening
        // event is sent only for a zone that stayed open until the camera's move time was over.
        zoneOpened_.Kill();
        // The callback keeps the index and finds the page again when it runs, since by then the
        // pages may belong to a newly loaded picture.
        const std::int32_t index = page.Index;
        Sequence later = GetWorld().Tweens().CreateSequence(TweenOptions().Owner(Object().Token()));
        later.AppendInterval(cameraManager->CameraMoveTime).AppendCallback([this, index] {
            if (zoomButton) zoomButton->SetInteractable(true);
            if (const PageInfo* p = imageInfo_.PageArea.GetPageByIndex(index)) SendEventOpenZone(*p);
        });
        zoneOpened_ = later;
        if (window.StopGratzAnimation) window.StopGratzAnimation();
    } catch (const std::exception& e) {
        Log::Error(std::string("[game] opening a zone: ") + e.what());
    } catch (...) {
        Log::Error("[game] opening a zone failed");
    }
}

void DiamandGameManager::MoveToSelectMode(bool block, const std::string& placement, std::function<void()> callback) {
    // Refused while the camera is moving, and then callback is not called either. On success the
    // button, the selection mode and the plain diamonds wait for the end of the flight; with block
    // set the selection mode stays off. The current page is not cleared here, which is why other
    // methods also ask for SelectionModeOn before they treat a zone as open.
    if (cameraManager->zooming() > 0) return;
    ImageProgressData* record = GetCurrentProgressData();
    if (zoomButton) {
        zoomButton->SetInteractable(false);
        zoomButton->SetZoom(false, false);
        if (record) zoomButton->SetProgress(record->ProgressPercent());
    }
    if (touchPanel) touchPanel->IsBeginDrag = false;
    history_.Clear();
    placing_ = false;
    // A hint that is still waiting to send the pen to a cell of this zone must not do so once the
    // zone is left.
    hintLater_.Kill();
    penManager->SetGroupSelectPosition(true);
    gridManager->DespawnPool();
    colorBar->Hide();
    if (window.SetToolsActive) window.SetToolsActive(false);
    cameraManager->ZoomToDefault(placement, [this, block, callback] {
        if (!block) groupController->SetActiveSelectMode(true, imageInfo_.PageArea);
        if (callback) callback();
        if (zoomButton) zoomButton->SetInteractable(true);
        gridManager->ShowDetailedDiamonds(false);
    });
    if (record) record->ResetNumberTime();
}

void DiamandGameManager::ZoomInOut() {
    if (cameraManager->zooming() > 0) return;
    std::string value;
    if (zoomButton && zoomButton->Zoomed) {
        MoveToSelectMode(false, "settings");
        value = "out";
    } else {
        // Coming from the overview, the zone to open is the last one used. If the controller ends
        // up with no current zone, nothing opens and no event is sent.
        groupController->SelectLastZone(imageInfo_.PageArea);
        if (!groupController->current) return;
        OnClickGroup(groupController->current->PageIndex, false);
        value = "in";
    }
    Send("app_game_zoom", {{"zoom", value}, {"picture_id", CurrentImageKey}});
}

void DiamandGameManager::UpdateFrames() {
    groupController->UpdateFrameSize(imageInfo_.PageArea, !groupController->Unzoomed);
}

// Finished zones lose their frame, so the frames left on the overview mark what is still to be
// done.
void DiamandGameManager::UpdateVisibleFrames() {
    for (const PageInfo& page : imageInfo_.PageArea.Pages) groupController->SetFrameVisible(page.Index, !page.IsComplete());
}

// ---- numbers ----------------------------------------------------------------------------------

void DiamandGameManager::SelectNumber(std::int32_t number, ColorF) {
    PageInfo* page = imageInfo_.PageArea.CurrentPage();
    if (!page) return;
    if (ItemInfo* item = page->GetItemInfoByNumber(number)) SelectNumber(*item);
    page->SelectedIndex = number;
}

// Changes the selected number: the old one is reported, its time is booked and its highlight
// removed before the new one is marked. A finished number is refused and the selection stays as it
// was.
void DiamandGameManager::SelectNumber(ItemInfo& item) {
    if (item.IsComplete()) return;
    PageInfo* page = imageInfo_.PageArea.CurrentPage();
    ImageProgressData* record = GetCurrentProgressData();
    if (!page) return;
    if (ItemInfo* old = page->GetWorkColorItem()) {
        old->IsSelect = false;
        gridManager->SelectGroup(false, gridManager->ColorGroup(old->Number), {}, {});
        analytics::Params p{{"picture_id", CurrentImageKey},
                            {"part", CompletePages()},
                            {"current_number", item.Number},
                            {"last_number", old->Number},
                            {"last_count", old->GetCurrentCount()},
                            {"picture_from", CurrentImageSourse}};
        if (record) {
            // The temporary counts hold the stamps made since the number was last selected. They
            // go into the event and are reset through the reference, so the next change event
            // starts from zero, while the number's full count in the zone is kept apart from them.
            StampsAmount& temp = record->GetZoneStamps(page->Index).GetNumberTempStamps(old->Number);
            for (auto& [k, v] : Stamps(temp)) p[k] = v;
            temp.Reset();
            // The time since the last placement or change belongs to the number being left. The
            // clock is restarted just below so that ColorUsed doesn't count the same stretch
            // again.
            record->AddNumTime(old->Number, float(Now() - LastGameTime));
        }
        Send("app_game_number_change", std::move(p));
        LastGameTime = Now();
    }
    item.IsSelect = true;
    // The picture-wide entry carries the colours the zone's item lacks; if there is none, the
    // number is drawn white and the pen receives null.
    const ColorItemInfo* entry = imageInfo_.GetColorItemInfoByNumber(item.Number);
    gridManager->SelectGroup(true, gridManager->ColorGroup(item.Number), gridManager->SelectNumberColor,
                             entry ? entry->NumberColor : ColorF{1, 1, 1, 1});
    penManager->SetCurrent(entry);
    colorBar->SetSelect(item);
}

// Books one placed diamond everywhere it counts: the save counter, the record, the number's
// remaining cells, the palette and the play times. Undo reverses the cell, its counts and the save
// counter, but leaves the times alone.
void DiamandGameManager::ColorUsed(Node& node) {
    ImageProgressData* record = GetCurrentProgressData();
    PageInfo* page = imageInfo_.PageArea.CurrentPage();
    imageInfo_.DiamondInRawForSave += 1;
    if (record) {
        // The first diamond of a picture is a save point, also on a grid that opened partly
        // filled, and so is every DiamondInRawStepSave-th one after it.
        const bool firstOfRecord = !record->Started;
        // Started was read before SetPixel ran, so nothing that call does to the record can change
        // the answer.
        const bool first = !record->SetPixel(node.X, node.Y) || firstOfRecord;
        const std::int32_t step = imageInfo_.DiamondInRawStepSave;
        // With a step of 10 the periodic saves fall on counter values 10, 20, 30 and so on. A step
        // of 0 turns them off, and testing it first also keeps the remainder from dividing by
        // zero.
        if (first || (step > 0 && !record->Finished && imageInfo_.DiamondInRawForSave % step == 0)) record->UpdateProgress();
    }
    const bool complete = imageInfo_.UseColor(node.Number);
    if (page) {
        if (zoomButton) zoomButton->SetProgress(page->GetProgress());
        if (const ItemInfo* item = page->GetItemInfoByNumber(node.Number)) colorBar->SendUseColor(*item);
    }
    const double now = Now();
    // Time since the previous diamond or number change; it goes to both the zone and the number,
    // and then the clock restarts.
    const float t = float(now - LastGameTime);
    if (record) {
        record->AddPartTime(t);
        record->AddNumTime(node.Number, t);
    }
    LastGameTime = now;
    // The event is filled in before SelectNextColor runs, because that call may finish the zone,
    // which resets the zone's time and starts the way back to the overview.
    if (complete && page) {
        analytics::Params p{{"picture_id", CurrentImageKey},
                            {"time", record ? record->GetNumTime(node.Number) : 0.0f},
                            {"number", node.Number},
                            {"number_completed_total", page->GetCompleteColorCount(node.Number)},
                            {"part", CompletePages()},
                            {"picture_from", CurrentImageSourse}};
        if (record)
            for (auto& [k, v] : Stamps(record->GetZoneStamps(page->Index).GetNumberStamps(node.Number))) p[k] = v;
        Send("app_game_number_ended", std::move(p));
        SelectNextColor(true);
    }
}

// Goes on to the next open number. If the zone has none left, it closes the zone, and if that was
// the last zone, it ends the picture. finishNumber says whether the caller has just completed a
// number, as opposed to having opened a zone.
void DiamandGameManager::SelectNextColor(bool finishNumber) {
    PageInfo* page = imageInfo_.PageArea.CurrentPage();
    if (!page) return;
    // Noted now because SelectNumber below moves the selection on, while the glow at the end is
    // for the number that was left; 0 stands for none.
    const ItemInfo* finishedItem = page->GetWorkColorItem();
    const std::int32_t finished = finishedItem ? finishedItem->Number : 0;
    const std::int32_t mode = services.Remote ? services.Remote->GetValueInt(RemoteConfigs::select_next_color_mode) : 0;
    if (ItemInfo* next = page->GetNextWorkColorItem(gridManager, mode)) {
        SelectNumber(*next);
    } else {
        // A finished zone (or picture) is not taken back.
        history_.Clear();
        placing_ = false;
        UpdateVisibleFrames();
        ImageProgressData* record = GetCurrentProgressData();
        analytics::Params p{{"picture_id", CurrentImageKey},
                            {"time", record ? record->PartTime : 0.0f},
                            {"part", CompletePages()},
                            {"count", page->GetElementsCount()},
                            {"difficulty", Difficulty()},
                            {"count_part", std::int32_t(imageInfo_.PageArea.Pages.size())},
                            {"picture_from", CurrentImageSourse}};
        if (record)
            for (auto& [k, v] : Stamps(record->GetZoneStamps(page->Index).stamps)) p[k] = v;
        Send("app_game_part_ended", std::move(p));
        // Reset after the zone's event has read the time, so the next zone starts counting from
        // zero.
        if (record) record->ResetPartTime();
        // The counter lives in the store and so runs on across pictures. Each divisor is tested by
        // itself: the 6th finished zone matches 3, the 24th matches 3 and 8, and the 48th matches
        // all three, while SendEventOnce is left to deal with repeats.
        if (services.Store) {
            prefs::PrefsInt counter(*services.Store, kPartEndedCounterKey);
            counter.Increment();
            const std::int32_t n = counter.Value();
            if (services.Analytics)
                for (int k : {3, 8, 16})
                    if (n % k == 0) services.Analytics->SendEventOnce("app_game_part_ended_" + std::to_string(k), "");
        }
        // The last zone is done. The glow starts at once, while finishedCallback_ waits for the
        // camera to reach the overview. The return skips MoveToSelectMode, so no zone can be
        // picked on the way out, and NumberFinished is not raised for the last number.
        if (imageInfo_.PageArea.IsComplete()) {
            if (window.LockUI) window.LockUI(false);
            if (window.SetToolsActive) window.SetToolsActive(false);
            cameraManager->ZoomToDefault("finish_game", [this] {
                if (finishedCallback_) finishedCallback_();
                colorBar->Hide();
            });
            if (finished) {
                PlayColorGroupGlow(finished);
            } else {
                if (touchPanel) touchPanel->IsBeginDrag = false;
                penManager->SetGroupSelectPosition(true);
            }
            return;
        }
        MoveToSelectMode(false, "finish_part");
        if (window.ShowGratzAnimation)
            window.ShowGratzAnimation(CompletePages(), int(imageInfo_.PageArea.Pages.size()),
                                      cameraManager->CameraMoveTime + 0.05f, 5);
    }
    // Reached both when another number was selected and when a zone was closed with others still
    // open.
    if (finishNumber) {
        NumberFinished.Raise();
        if (finished) PlayColorGroupGlow(finished);
    }
}

void DiamandGameManager::PlayColorGroupGlow(std::int32_t number) {
    const ColorItemInfo* entry = imageInfo_.GetColorItemInfoByNumber(number);
    gridManager->PlayGlowVFXGroup(gridManager->ColorGroup(number), entry ? entry->DiamandColor : ColorF{1, 1, 1, 1});
}

// Hands out the colours in turn and starts over: three entries give 0, 1, 2, 0. The position
// carries over to the next picture, an index outside the list restarts at 0, and an empty list
// gives white.
ColorF DiamandGameManager::GetNumberColor() {
    if (ItemColors.empty()) return {1, 1, 1, 1};
    if (currentBackColor < 0 || std::size_t(currentBackColor) >= ItemColors.size()) currentBackColor = 0;
    ColorF c = ItemColors[std::size_t(currentBackColor)];
    currentBackColor = std::int32_t((std::size_t(currentBackColor) + 1) % ItemColors.size());
    return c;
}

// ---- tools ------------------------------------------------------------------------------------

void DiamandGameManager::OnInstrumentSelectionUpdate(GameTool& from, GameTool& tool, bool byUser) {
    // Only changes made by the player are reported and counted.
    if (!byUser) return;
    analytics::Params p{{"picture_id", CurrentImageKey},
                        {"tool", std::string(ToolName(tool.ToolType()))},
                        {"switch_from", std::string(ToolName(from.ToolType()))}};
    Send("app_change_tool", p);
    if (!services.Store) return;
    prefs::PrefsInt counter(*services.Store, kChangeToolKey);
    counter.Increment();
    const std::int32_t n = counter.Value();
    if (services.Analytics) {
        // The milestones and the repeat event overlap: the 5th and 10th change send both, the 7th
        // only its milestone, and the 15th only the repeat.
        if (n == 1 || n == 3 || n == 5 || n == 7 || n == 9 || n == 10) {
            const std::string name = "app_change_tool_" + std::to_string(n);
            services.Analytics->SendEventOnce(name, p, name);
        }
        if (n % 5 == 0) Send("app_change_tool_5_repeat", p);
    }
}

// ---- undo, redo and hint ----------------------------------------------------------------------

void DiamandGameManager::BeginPlacement(const std::vector<Node*>& cells, GameToolType tool, bool redoing) {
    // Opens a history entry for the cells about to be stamped. It has to run before the first of
    // them reaches ColorUsed, because it keeps Started as it was before the stamp. All cells are
    // taken to share the first one's number. Leaving early keeps placing_ false, so the matching
    // EndPlacement does nothing.
    placing_ = false;
    PageInfo* page = imageInfo_.PageArea.CurrentPage();
    if (!page || cells.empty()) return;
    PlacedStamp p;
    p.Zone = page->Index;
    p.Number = cells.front()->Number;
    p.Tool = tool;
    for (const Node* n : cells) p.Cells.emplace_back(n->X, n->Y);
    if (const ImageProgressData* record = GetCurrentProgressData()) p.RecordStarted = record->Started;
    history_.Push(std::move(p), redoing);
    placing_ = true;
}

void DiamandGameManager::EndPlacement(bool chargeUsed) {
    // A placement is closed once. If the stamp finished the zone, SelectNextColor has already
    // cleared the history and placing_, and no entry is touched. ChargeUsed tells Undo whether to
    // give a charge back and Redo whether one is needed.
    if (!std::exchange(placing_, false)) return;
    if (PlacedStamp* p = history_.Newest()) p->ChargeUsed = chargeUsed;
}

// Puts the cell's number back on the grid, highlighted only if it is the number selected in the
// palette. The node has its own completion flag beside the one in imageInfo_, which Undo clears
// before calling this.
void DiamandGameManager::RestoreCell(int x, int y) {
    Node* node = gridManager->ExistingNode(x, y);
    if (!node) return;
    node->SetComplete(false);
    node->ActivateView(true);
    node->SelectNode(node->Number == colorBar->SelectIndex);
    gridManager->MarkDirty(x, y);
}

// Takes back the newest stamp in the open zone: cells, counts, stamp totals and a used charge. It
// refuses on the overview, where no zone is being worked on.
bool DiamandGameManager::Undo() {
    PageInfo* page = imageInfo_.PageArea.CurrentPage();
    if (!loaded_ || !page || groupController->SelectionModeOn || penManager->IsGroupSelectMode) return false;
    PlacedStamp undone;
    if (!history_.Undo(undone)) return false;
    const PlacedStamp* taken = &undone;
    // A stamp from another zone means the history no longer fits what is open, so the rest of it
    // goes as well.
    if (taken->Zone != page->Index) {
        history_.Clear();
        return false;
    }
    penManager->FinishPress();
    ImageProgressData* record = GetCurrentProgressData();
    ItemInfo* item = page->GetItemInfoByNumber(taken->Number);
    // Read before the loop, because UnuseColor reopens the number and the palette has to be
    // rebuilt if it had been finished.
    const bool wasComplete = item && item->IsComplete();
    for (auto [x, y] : taken->Cells) {
        // Cells outside the picture or not placed at present are passed over, so UnuseColor runs
        // once for each cell really taken back and the counts can't drop too far.
        if (x < 0 || y < 0 || x >= imageInfo_.Width || y >= imageInfo_.Height || !imageInfo_.Cell(x, y).isComplete) continue;
        imageInfo_.Cell(x, y).isComplete = false;
        if (record && record->Progress && record->Progress->Contains(x, y)) record->Progress->Set(x, y, false);
        gridManager->RemoveDiamond(x, y);
        imageInfo_.UnuseColor(taken->Number);
        if (imageInfo_.DiamondInRawForSave > 0) --imageInfo_.DiamondInRawForSave;
        RestoreCell(x, y);
    }
    // Started returns to its value from before the stamp: if the picture's very first stamp is
    // undone, the next diamond is again the first in ColorUsed and is saved at once.
    if (record) {
        // The counters the stamp raised (the picture's, the zone's, and the zone's of its number).
        record->Started = taken->RecordStarted;
        record->GetStampsAmount().Decrement(taken->Tool);
        ZoneStamps& zone = record->GetZoneStamps(taken->Zone);
        zone.stamps.Decrement(taken->Tool);
        zone.GetNumberStamps(taken->Number).Decrement(taken->Tool);
        zone.GetNumberTempStamps(taken->Number).Decrement(taken->Tool);
    }
    if (taken->ChargeUsed && services.Tools) services.Tools->Tool(taken->Tool).GiveBack();
    if (zoomButton) zoomButton->SetProgress(page->GetProgress());
    if (item) {
        // A number finished by the placement is open again: the palette shows it as before.
        if (wasComplete) colorBar->Initialize(*page);
        // The number is open again by now, so SelectNumber accepts it. If it was selected all
        // along, refreshing its count in the palette is enough.
        if (wasComplete || colorBar->SelectIndex != item->Number) SelectNumber(*item);
        else colorBar->SendUseColor(*item);
    }
    Send("app_game_undo", {{"picture_id", CurrentImageKey}, {"count", std::int32_t(taken->Cells.size())}});
    return true;
}

// Checks that the undone stamp still fits the zone and then lets the pen place it again; no cell
// or count is changed here. Once the entry has been taken from the history, any failed check
// clears the rest, since later entries build on this one.
bool DiamandGameManager::Redo() {
    PageInfo* page = imageInfo_.PageArea.CurrentPage();
    if (!loaded_ || !page || groupController->SelectionModeOn || penManager->IsGroupSelectMode ||
        history_.RedoCount() == 0)
        return false;
    PlacedStamp redone;
    history_.Redo(redone);
    const PlacedStamp* again = &redone;
    ItemInfo* item = page->GetItemInfoByNumber(again->Number);
    std::vector<Node*> nodes;
    // One unsuitable cell makes fits false for good: the cells after it are no longer looked up
    // and add null entries. The list may therefore be used only after fits has been tested.
    bool fits = again->Zone == page->Index && item && !item->IsComplete();
    for (auto [x, y] : again->Cells) {
        Node* node = fits ? gridManager->ExistingNode(x, y) : nullptr;
        fits = node && !node->isComplete && node->Number == again->Number && !imageInfo_.Cell(x, y).isComplete;
        nodes.push_back(node);
    }
    if (fits && again->ChargeUsed && services.Tools) fits = services.Tools->Tool(again->Tool).CanUse();
    if (!fits) {
        history_.Clear();
        return false;
    }
    // The pen stamps with its current number, so that is set first, and the check below makes sure
    // the pen really took it.
    if (!item->IsSelect || colorBar->SelectIndex != item->Number) SelectNumber(*item);
    const ColorItemInfo* current = penManager->CurrentInfo();
    if (!current || current->Number != again->Number) {
        history_.Clear();
        return false;
    }
    penManager->Replay(nodes, again->Tool);
    return true;
}

// Finds the nearest open cell of the selected number, measured from the pen across the plane.
// Equal distances go to the smaller Y and then the smaller X: of cells (2, 0) and (0, 2), both 2
// away, (2, 0) wins. The order within the colour group thus has no influence on the hint. Null
// means nothing is left to point at.
Node* DiamandGameManager::HintCell() const {
    const Vec3 pen = penManager->Object().GetTransform().Position();
    Node* best = nullptr;
    std::tuple<float, int, int> bestKey{1e30f, 0, 0};
    for (Node* node : gridManager->ColorGroup(colorBar->SelectIndex)) {
        if (node->isComplete || imageInfo_.Cell(node->X, node->Y).isComplete) continue;
        const Vec3 at = gridManager->GetPosition(node->X, node->Y);
        const std::tuple<float, int, int> key{glm::distance(Vec2(at.x, at.z), Vec2(pen.x, pen.z)), node->Y, node->X};
        if (key < bestKey) bestKey = key, best = node;
    }
    return best;
}

// In an open zone the pen flies to the nearest cell of the selected number. Without such a cell,
// or from the overview, the next unfinished zone is opened and the pen is sent on later. True
// means a hint was started.
bool DiamandGameManager::Hint() {
    const ImageProgressData* record = GetCurrentProgressData();
    if (!loaded_ || (record && record->Finished) || imageInfo_.PageArea.IsComplete()) return false;
    PageArea& area = imageInfo_.PageArea;
    PageInfo* page = area.CurrentPage();
    const bool inZone = page && !groupController->SelectionModeOn && !penManager->IsGroupSelectMode;
    if (inZone) {
        if (Node* cell = HintCell()) {
            const Vec3 at = gridManager->GetPosition(cell->X, cell->Y);
            const Vec3 onPlane{at.x, 0, at.z};
            if (!penManager->FlyTo(onPlane)) return false;
            // Zoomed in on another part of the zone: the view follows.
            if (cameraManager->ZoomedIn() && penManager->CanStampAt && !penManager->CanStampAt(onPlane)) {
                const Vec3 from = cameraManager->ViewCentre();
                // Two pans running together would pull the view to different places, so the
                // earlier one is stopped first.
                hintPan_.Kill();
                hintPan_ = GetWorld().Tweens().FromTo<float>(
                    [this, from, onPlane](const float& t) { cameraManager->PanTo(glm::mix(from, onPlane, t)); }, 0.0f, 1.0f,
                    TweenOptions(0.3).Ease(Ease::OutQuad).Owner(Object().Token()));
            }
            const ColorItemInfo* entry = imageInfo_.GetColorItemInfoByNumber(cell->Number);
            gridManager->PlayHintPulse(cell->X, cell->Y, entry ? entry->DiamandColor : ColorF{1, 1, 1, 1});
            Send("app_game_hint", {{"picture_id", CurrentImageKey}});
            return true;
        }
    }
    // Nothing of the number left here (or no zone open): the next unfinished zone.
    if (cameraManager->zooming() > 0 || area.Pages.empty()) return false;
    const std::size_t n = area.Pages.size();
    std::size_t start = 0;
    // The search wraps round once. In zone 1 of 4 it starts at 2 and tries 2, 3, 0 and then 1,
    // which is skipped as the open one. On the overview it starts with the last open zone itself,
    // and with no page selected it starts at 0.
    for (std::size_t i = 0; page && i < n; ++i)
        if (&area.Pages[i] == page) start = inZone ? i + 1 : i;
    for (std::size_t k = 0; k < n; ++k) {
        PageInfo& next = area.Pages[(start + k) % n];
        if (next.IsComplete() || (inZone && &next == page)) continue;
        if (inZone) MoveToSelectMode(false, "hint");
        Send("app_game_hint", {{"picture_id", CurrentImageKey}});
        const std::int32_t index = next.Index;
        // Opens the zone by index, as it may run long after the search ended, and replaces any
        // earlier waiting hint with its own.
        auto open = [this, index] {
            OnClickGroup(index, false);
            // Once the pen has landed in the zone, on to its nearest cell.
            hintLater_.Kill();
            Sequence later = GetWorld().Tweens().CreateSequence(TweenOptions().Owner(Object().Token()));
            later.AppendInterval(1.8).AppendCallback([this, index] {
                const PageInfo* open = imageInfo_.PageArea.CurrentPage();
                // During the 1.8 second wait the player may have gone to another zone or back to
                // the overview, and then the pen is left where it is.
                if (!open || open->Index != index || groupController->SelectionModeOn) return;
                if (Node* cell = HintCell()) {
                    const Vec3 at = gridManager->GetPosition(cell->X, cell->Y);
                    if (penManager->FlyTo({at.x, 0, at.z})) {
                        const ColorItemInfo* entry = imageInfo_.GetColorItemInfoByNumber(cell->Number);
                        gridManager->PlayHintPulse(cell->X, cell->Y, entry ? entry->DiamandColor : ColorF{1, 1, 1, 1});
                    }
                }
            });
            hintLater_ = later;
        };
        if (inZone) {
            // After the flight back to the overview.
            hintBack_.Kill();
            Sequence back = GetWorld().Tweens().CreateSequence(TweenOptions().Owner(Object().Token()));
            // The wait is slightly longer than the camera's move, so the selection mode that
            // MoveToSelectMode turns on at the end of its flight comes before the zone opens and
            // turns it off; in the other order it would cover the open zone.
            back.AppendInterval(cameraManager->CameraMoveTime + 0.1).AppendCallback(open);
            hintBack_ = back;
        } else {
            open();
        }
        return true;
    }
    return false;
}

// ---- events -----------------------------------------------------------------------------------

void DiamandGameManager::SendAppGameDiamondFirst() {
    // Sent at most once per opening; OnImage sets the flag in advance for pictures that already
    // hold diamonds.
    if (isFirstSelect) return;
    isFirstSelect = true;
    Send("app_game_diamond_first", {{"picture_id", CurrentImageKey}, {"time", float(Now() - StartGameTime)}});
}

void DiamandGameManager::SendEventTapZone(std::int32_t pageIndex) {
    if (const PageInfo* page = imageInfo_.PageArea.GetPageByIndex(pageIndex)) Send("app_area_tapped", ZoneParams(*page));
}

void DiamandGameManager::SendEventOpenZone(const PageInfo& page) { Send("app_area_opened", ZoneParams(page)); }

// ---- interstitial delay -----------------------------------------------------------------------

std::map<std::string, std::int32_t> DiamandGameManager::ParseDelayOnPicture(std::string_view text) {
    // The delay stands before the colon and the pictures after it: "10:a,b; 20:c" gives a and b 10
    // and c 20. Pieces without exactly one colon or with an unreadable delay are skipped, and a
    // key named twice keeps the later delay. The pieces are views into this string, and the keys
    // are copied out of it before it goes.
    std::string compact;
    for (char c : text)
        if (c != ' ') compact += c;
    std::map<std::string, std::int32_t> out;
    for (std::string_view piece : Split(compact, ';')) {
        auto parts = Split(piece, ':');
        if (parts.size() != 2) continue;
        auto delay = text::ParseInt<std::int32_t>(parts[0]);
        if (!delay) continue;
        for (std::string_view key : Split(parts[1], ',')) out[std::string(key)] = *delay;
    }
    return out;
}

// Chooses the advert delay for this picture: an entry for its key comes first, then a table by
// complexity. Until the tutor has been shown, or without settings, it returns -1 and leaves the
// advert service as it is.
double DiamandGameManager::SetupInterstitials(const ImageProgressData& record) {
    if (!services.AppData || !services.AppData->TutorShown.Value() || !services.Remote) return -1;
    RemoteConfigService& remote = *services.Remote;
    const auto byPicture = ParseDelayOnPicture(remote.GetValueString(RemoteConfigs::delay_on_picture));
    // Stays in force if none of the settings below gives a usable value.
    double delay = 10000000;
    const std::string& key = CurrentImageKey;
    const std::string complexity(ToString(record.GetImageComplexity()));
    // The setting is a JSON object from complexity to delay: with {"a": 30, "b": 60} and
    // complexity "b" the result is 60. Text that won't parse gives no value instead of an
    // exception, and neither 60.5 nor "60" is accepted, as the value must be an integer.
    auto read = [&](RemoteConfigs k) -> std::optional<double> {
        auto json = nlohmann::json::parse(remote.GetValueString(k), nullptr, false);
        if (json.is_discarded() || !json.is_object()) return std::nullopt;
        for (auto it = json.begin(); it != json.end(); ++it)
            if (it.key() == complexity && it.value().is_number_integer()) return double(it.value().get<std::int64_t>());
        return std::nullopt;
    };
    if (auto it = byPicture.find(key); it != byPicture.end()) {
        delay = it->second;
    } else {
        RemoteConfigs k = RemoteConfigs::inter_number_time_delay_2;
        // The first picture opened here whose key is not FirstImageAfterGdpr() is stored as the
        // second picture. It gets the second-picture delay now and whenever it is opened again,
        // while other pictures get the general one. Without a store there is nowhere to remember
        // it, so the general delay applies.
        if (services.Store) {
            prefs::PrefsString second(*services.Store, kSecondPictureKey);
            if (key == remote.FirstImageAfterGdpr()) {
                k = RemoteConfigs::inter_number_time_delay_2;
            } else if (second.Exists()) {
                k = second.Value() == key ? RemoteConfigs::delay_on_second_picture : RemoteConfigs::inter_number_time_delay_2;
            } else if (services.AppData->InstallVersion.Value() == "2.6") {
                // Fills the slot with a word instead of a picture's key, so on later openings the
                // stored value exists and an ordinary key doesn't match it.
                second.Set("stop");
            } else {
                second.Set(key);
                k = RemoteConfigs::delay_on_second_picture;
            }
        }
        if (auto v = read(k)) {
            delay = *v;
        } else if (k == RemoteConfigs::delay_on_second_picture) {
            // Only a second picture with no usable delay comes here. Its fallback is the general
            // table, or the later one if the stored install time lies more than 4.9 days back (4.9
            // * 86400 = 423360 seconds). Without a clock or a readable install time the general
            // table is used.
            RemoteConfigs fallback = RemoteConfigs::inter_number_time_delay_2;
            auto installed = text::ParseInt<std::int32_t>(services.AppData->CustomInstallDate.Value());
            const std::int64_t now = services.Clock ? services.Clock->UtcNow().UnixSeconds() : 0;
            if (installed && services.Clock && double(now - *installed) > 4.9 * 86400.0)
                fallback = RemoteConfigs::inter_number_time_delay_after_4_day;
            if (auto v2 = read(fallback)) delay = *v2;
        }
    }
    if (services.Ads) services.Ads->SetCustomDelay("number_finished", delay);
    return delay;
}

// ---- developer fills --------------------------------------------------------------------------

Task<> DiamandGameManager::FillPage(PageInfo& page, bool wait) {
    // The coroutine keeps its own token, so after a wait the loops can find out whether the object
    // still exists.
    const LifetimeToken alive = Object().Token();
    auto arrived = [this] { return cameraManager->zooming() == 0; };
    co_await WaitUntil(arrived);
    // The numbers are copied and sorted, so they are filled in ascending order and each item is
    // looked up again when its turn comes, because stamping changes the items on the way.
    std::vector<std::int32_t> numbers;
    for (const ItemInfo& item : page.ItemsInfo) numbers.push_back(item.Number);
    std::sort(numbers.begin(), numbers.end());
    for (std::int32_t number : numbers) {
        if (alive.Expired() || !Object().ActiveInHierarchy()) co_return;
        if (imageInfo_.PageArea.CurrentPage() != &page) co_return;
        ItemInfo* item = page.GetItemInfoByNumber(number);
        if (!item || item->IsComplete()) continue;
        SelectNumber(number, {});
        // A copy, so the loop walks a fixed list while the stamping goes on.
        std::vector<Node*> cells = gridManager->ColorGroup(number);
        for (Node* node : cells) {
            if (alive.Expired() || !Object().ActiveInHierarchy()) co_return;
            // If the page changes midway, the cells left over are passed by and the check at the
            // top of the outer loop ends the fill.
            if (node->isComplete || imageInfo_.PageArea.CurrentPage() != &page) continue;
            // With wait set, each cell goes through the pen's awaited stamping; otherwise the
            // cells are set directly, one after another, with no pause between them.
            if (wait) co_await penManager->PublicOnTriggeredStay(*node);
            else penManager->SetNode(*node);
        }
    }
}

// Every unfinished page in turn: wait for the camera, open the page, stamp all its cells.
Task<> DiamandGameManager::FillPages(bool wait) {
    const LifetimeToken alive = Object().Token();
    for (std::size_t i = 0; i < imageInfo_.PageArea.Pages.size(); ++i) {
        if (alive.Expired() || !Object().ActiveInHierarchy()) co_return;
        PageInfo& page = imageInfo_.PageArea.Pages[i];
        if (page.IsComplete()) continue;
        auto ready = [this] { return cameraManager->zooming() == 0; };
        // Finishing the previous zone starts the flight back to the overview, so the next zone has
        // to wait for the camera.
        co_await WaitUntil(ready);
        // A zone that is already open is not opened again. The current page stays set after a
        // return to the overview, so the selection mode is tested as well.
        if (imageInfo_.PageArea.CurrentPage() != &page || groupController->SelectionModeOn) OnClickGroup(page.Index, false);
        co_await FillPage(page, wait);
    }
}

Task<> DiamandGameManager::FillAllPages() { return FillPages(true); }

Task<> DiamandGameManager::ForceFinishPage() {
    // FillPage hands the pen one cell at a time, so the single tool is selected first.
    if (services.Tools) services.Tools->SetSelected(services.Tools->Tool(GameToolType::Single), false);
    if (PageInfo* page = imageInfo_.PageArea.CurrentPage()) co_await FillPage(*page, true);
}

// The same walk as FillAllPages, but without waiting for the pen at each cell; the waits for the
// camera between zones remain.
Task<> DiamandGameManager::ForceWin() { return FillPages(false); }

} // namespace pg
