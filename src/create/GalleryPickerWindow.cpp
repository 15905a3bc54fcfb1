/*
 * Builds a bottom sheet with a fixed grid of photo buttons and hands the chosen file, or nothing,
 * back to the caller. Create makes the cells once, hidden and without pictures; Init fills them
 * from a folder listing and starts loading the thumbnails in the background. Cells, thumbnails and
 * the listing share one index, so a tap picks the photo at the same position. A tap, the cancel
 * button and the back button all end in Answer_, which calls the stored answer at most once for
 * each Init.
 */
#include "create/GalleryPickerWindow.h"

#include "engine/World.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Background.h"
#include "engine/time/Routines.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "create/WebCameraTools.h"
#include "platform/camera/Gallery.h"
#include "platform/image/ImageScale.h"
#include "services/ui/Widgets.h"
#include "services/windows/WindowManager.h"

namespace pg {

namespace {
constexpr float kCell = 300;
constexpr float kGap = 30;

// The centred square of the photo at thumbnail size; an empty image when it does not load.
Image Thumbnail(std::string path) {
    // Runs in the background, so it works on its own copy of the path and leaves the texture to
    // Init's routine.
    Result<Image> photo = LoadPhoto(path);
    if (!photo) return Image();
    return WebCameraTools::RenderToTextureWithRescale(*photo, 150);
}
} // namespace

GalleryPickerWindow& GalleryPickerWindow::Create(GameObject& parent, PhotoFlowContext& context) {
    const widgets::Theme& theme = widgets::CurrentTheme();
    GameObject& root = widgets::Child(parent, TemplateName);
    root.Rect()->Stretch();
    root.AddComponent<ui::Image>().Tint = theme.Shade;
    GameObject& sheet = widgets::Child(root, "sheet");
    sheet.Rect()->SetAnchors({0, 0}, {1, 0});
    sheet.Rect()->SetPivot({0.5f, 0});
    sheet.Rect()->SetSizeDelta({0, 1560});
    sheet.AddComponent<widgets::FitInParent>();
    widgets::AddPanel(sheet, theme.Background, 48);
    auto& window = root.AddComponent<GalleryPickerWindow>();
    window.Content = &sheet;
    window.Context = &context;

    GameObject& title = widgets::Child(sheet, "title");
    widgets::PlaceTop(title, {900, 120}, 40);
    widgets::AddLabel(title, "text", context.Text("camera_gallery"), 64, theme.Text);

    GameObject& grid = widgets::Child(sheet, "grid");
    // Three columns give 3 × 300 + 2 × 30 = 960 across. The four rows are written out here, so
    // raising MaxShown above 12 needs a taller grid.
    widgets::PlaceTop(grid, {Columns * kCell + (Columns - 1) * kGap, 4 * kCell + 3 * kGap}, 190);
    for (int i = 0; i < MaxShown; ++i) {
        // Cells run left to right, then down: photo 7 is column 1, row 2, at x 330, y -660 from
        // the grid's top left corner.
        int col = i % Columns, row = i / Columns;
        ui::Button& cell = widgets::AddButton(grid, "photo" + std::to_string(i), "", {kCell, kCell}, theme.Panel, theme.Text);
        cell.Object().Rect()->SetAnchors({0, 1}, {0, 1});
        cell.Object().Rect()->SetPivot({0, 1});
        cell.Object().Rect()->SetAnchoredPosition({col * (kCell + kGap), -row * (kCell + kGap)});
        GameObject& picture = widgets::Child(cell.Object(), "thumbnail");
        picture.Rect()->Stretch({14, 14}, {14, 14});
        auto& raw = picture.AddComponent<ui::RawImage>();
        // The tap belongs to the button under the picture.
        raw.RaycastTarget = false;
        std::size_t index = std::size_t(i);
        cell.OnClick.Add([&window, index] { window.Choose(index); });
        cell.Object().SetActive(false);
        window.cells.push_back(&cell);
        window.thumbnails.push_back(&raw);
    }
    GameObject& empty = widgets::Child(sheet, "empty");
    widgets::PlaceTop(empty, {900, 300}, 400);
    window.emptyText = &widgets::AddLabel(empty, "text", "", 44, theme.MutedText);

    window.cancelButton = &widgets::AddButton(sheet, "cancel", context.Text("cancel"), {420, 140}, theme.Secondary, theme.SecondaryText, 52);
    window.cancelButton->Object().Rect()->SetAnchors({0.5f, 0}, {0.5f, 0});
    window.cancelButton->Object().Rect()->SetPivot({0.5f, 0});
    window.cancelButton->Object().Rect()->SetAnchoredPosition({0, 60});
    window.cancelButton->OnClick.Add([&window] { window.Cancel(); });
    root.SetActive(false);
    return window;
}

// May run again on the same window; an answer still pending is replaced without being called.
void GalleryPickerWindow::Init(Answer answer, std::filesystem::path folder) {
    answer_ = std::move(answer);
    if (folder.empty()) folder = gallery::PicturesFolder();
    photos_ = gallery::ListPhotos(folder, MaxShown);
    loading_.Reset();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // Every cell is reset, not just the used ones, so no picture of an earlier folder stays
        // behind.
        cells[i]->Object().SetActive(i < photos_.size());
        thumbnails[i]->Texture = nullptr;
    }
    if (emptyText) {
        emptyText->Object().SetActive(photos_.empty());
        emptyText->Content = folder.string();
    }
    // Thumbnails are decoded one after the other off the main thread.
    std::vector<std::string> paths;
    for (const auto& p : photos_) paths.push_back(p.string());
    StartRoutine(loading_, LambdaTask([this, paths]() -> Task<> {
        for (std::size_t i = 0; i < paths.size() && i < thumbnails.size(); ++i) {
            Image thumb = co_await RunInBackground(Thumbnail, paths[i]);
            // A photo that does not decode leaves its cell blank but still choosable.
            if (thumb.Empty()) continue;
            std::vector<std::uint8_t> rgba(thumb.Pixels().begin(), thumb.Pixels().end());
            thumbnails[i]->Texture = Texture::Create(thumb.Width(), thumb.Height(), std::move(rgba));
        }
    }));
}

void GalleryPickerWindow::Answer_(std::optional<std::string> path) {
    // The answer is taken out first and called last, so it may call Init again without its new
    // answer being wiped here.
    Answer answer = std::move(answer_);
    answer_ = {};
    loading_.Reset();
    CloseMe();
    if (answer) answer(std::move(path));
}

void GalleryPickerWindow::Choose(std::size_t index) {
    // An index past the listing is ignored and the window stays open.
    if (index < photos_.size()) Answer_(photos_[index].string());
}

void GalleryPickerWindow::Cancel() { Answer_(std::nullopt); }

// Back counts as a cancel, so the caller still gets its empty answer.
bool GalleryPickerWindow::BackButtonClick() {
    Cancel();
    return true;
}

} // namespace pg
