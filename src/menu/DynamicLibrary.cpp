/*
 * Shows a long picture list through a small pool of cells that are moved and re-bound as the view
 * scrolls. Initialize stores the list and marks it pending; Layout needs a width, then sizes the
 * cells and the content and starts the DynamicList window. Scroll changes step that window entry
 * by entry, and each step calls back into Place, which fills and positions one cell. LateUpdate
 * retries a pending layout and asks for a new one when the width changes.
 */
#include "menu/DynamicLibrary.h"

#include "data/library/LibraryReorder.h"
#include "base/Log.h"
#include "data/progress/ProgressManager.h"
#include "engine/World.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollArea.h"
#include "menu/ImageView.h"
#include "menu/MenuContext.h"
#include "services/ApplicationData.h"
#include "services/ui/Widgets.h"

#include <algorithm>
#include <cmath>

namespace pg {

// A negative newSize keeps the present size and 0 empties the list. The start is clamped so the
// window stays inside the list: 30 entries and 14 views allow starts from 0 to 16. With fewer
// entries than views the surplus views are bound past the end, and Place leaves those hidden.
void DynamicList::Initialize(int startIndex, int newSize) {
    if (newSize > 0) size_ = newSize;
    else if (newSize == 0) size_ = 0;
    start_ = size_ > count_ ? std::clamp(startIndex, 0, size_ - count_) : 0;
    first_ = 0;
    UpdateViews();
}

void DynamicList::UpdateViews() {
    for (int i = 0; i < count_; ++i) bind_(std::size_t(i), start_ + i);
}

// Only the view that leaves the window is re-bound. With 14 views at start 0, view 0 moves on to
// entry 14 and first_ becomes 1; the other views keep their entries.
bool DynamicList::FromStartToEnd() {
    if (start_ + count_ >= size_) return false;
    ++start_;
    std::size_t moved = first_;
    first_ = (first_ + 1) % std::size_t(count_);
    bind_(moved, start_ + count_ - 1);
    return true;
}

bool DynamicList::FromEndToStart() {
    if (start_ <= 0) return false;
    --start_;
    // Adding count_ - 1 steps back by one without taking the unsigned index below zero: with 14
    // views, 0 becomes 13.
    first_ = (first_ + std::size_t(count_) - 1) % std::size_t(count_);
    bind_(first_, start_);
    return true;
}

int DynamicLibrary::ColumnsFor(float width) {
    // Written as a negation so that NaN takes this path too.
    if (!(width > 0)) return 2;
    // Rounding up keeps the pitch within MaxPitch: 1600 units give 1572 / 560 = 2.8, so 3 columns.
    // The small subtraction stops float error from adding a column on an exact fit, such as two
    // columns in 1148 units.
    return std::max(2, int(std::ceil((width - Spacing) / MaxPitch - 1e-4f)));
}

int DynamicLibrary::Rows() const {
    int n = int(images_.size()) + (addButtonAtFirst_ ? 1 : 0);
    int rows = (n + columns_ - 1) / columns_;
    // With a button offset, a full last row is followed by an empty one: 6 entries in 2 columns
    // make 4 rows, while 5 make 3.
    if (_buttonOffset > 0 && n % columns_ == 0) ++rows;
    return rows;
}

void DynamicLibrary::EnsurePool(int columns) {
    const std::size_t wanted = std::size_t(columns * PoolRows);
    if (list_ && list_->Count() == int(wanted)) return;
    for (std::size_t i = cells_.size(); i < wanted && context_ && cache_; ++i) {
        ImageView& cell = ImageView::Create(*content_, *context_, *cache_, "cell" + std::to_string(i));
        cell.tab = tab_;
        cell.Object().SetActive(false);
        cells_.push_back(&cell);
    }
    // Cells beyond the pool (from a wider layout) wait hidden.
    for (std::size_t i = wanted; i < cells_.size(); ++i) cells_[i]->Deactivate();
    // A new list has size 0 and shows nothing until its Initialize runs, which Layout does after
    // this call.
    list_ = std::make_unique<DynamicList>(std::min(wanted, cells_.size()), [this](std::size_t v, int e) { Place(v, e); });
}

float DynamicLibrary::RowsHeight(int rows) const {
    float cell = cellSize_ - Spacing;
    return rows > 1 ? rows * cell + (rows - 1) * Spacing : rows * cell;
}

void DynamicLibrary::Initialize(ImageList images, LevelStartSource levelStartSource, std::string startIndexKey,
                                bool reorder, bool addButtonAtFirst) {
    images_ = std::move(images);
    if (reorder && context_ && context_->App) {
        ApplicationData& app = *context_->App;
        std::optional<std::string> key;
        if (app.PreorderKey.Exists()) key = app.PreorderKey.Value();
        std::vector<std::string> preorder;
        if (context_->Progress && context_->Progress->Ready()) preorder = context_->Progress->GetPreOrderList().ToList();
        int moved = SortAndPreorder(images_, key, preorder);
        // The key is set only when none exists and the returned index lies inside the list.
        if (app.PreorderedPackTimestampActive.Value() && !key && std::size_t(moved) < images_.size())
            app.PreorderKey.Set(images_[std::size_t(moved)]->Key);
    }
    source_ = levelStartSource;
    startKey_ = std::move(startIndexKey);
    addButtonAtFirst_ = addButtonAtFirst;
    // Layout returns early while there is no width and leaves this set, so LateUpdate tries again.
    pending_ = true;
    Layout();
}

void DynamicLibrary::Layout() {
    if (!pending_ || !scroll_) return;
    float width = Object().Rect()->Size().x;
    if (width <= 0) return; // laid out once the rectangle has a width
    pending_ = false;
    laidOutWidth_ = width;
    columns_ = ColumnsFor(width);
    cellSize_ = (width - Spacing) / float(columns_);
    EnsurePool(columns_);
    int start = 0;
    // An empty or unknown key leaves the start at 0; if a key occurs twice, the last match wins.
    for (std::size_t i = 0; i < images_.size(); ++i)
        if (!startKey_.empty() && images_[i]->Key == startKey_) start = int(i);
    currentRow_ = start / columns_;
    content_->Rect()->SetSizeDelta({0, _topOffset + _buttonOffset + RowsHeight(Rows()) + _bottomPadding});
    float viewport = Object().Rect()->Size().y;
    float maxScroll = std::max(0.0f, content_->Rect()->SizeDelta().y - viewport);
    // A scroll kept from a width change takes precedence over the start row and is used once.
    const float scrollTo = keepScroll_ ? *keepScroll_ : currentRow_ > 0 ? currentRow_ * cellSize_ : 0.0f;
    keepScroll_.reset();
    content_->Rect()->SetAnchoredPosition({0, std::clamp(scrollTo, 0.0f, maxScroll)});
    scroll_->StopMovement();
    for (ImageView* cell : cells_) {
        cell->Object().Rect()->SetSizeDelta({cellSize_ - Spacing, cellSize_ - Spacing});
        cell->levelStartSource = source_;
    }
    // The pool starts at the start entry's row; following the scroll then takes it to the row in view.
    list_->Initialize(start - start % columns_, int(images_.size()));
    // Must be set before the call below, since OnScrolled does nothing until then.
    inited_ = true;
    OnScrolled();
}

void DynamicLibrary::Place(std::size_t view, int entry) {
    ImageView* cell = cells_[view];
    // Done before the range check, so a view without an entry is hidden and its outstanding
    // thumbnail request is dropped.
    cell->Deactivate();
    if (entry < 0 || std::size_t(entry) >= images_.size()) return;
    const ImageInfoPtr& info = images_[std::size_t(entry)];
    cell->Init(info);
    // Has to follow Init, which clears the mark.
    cell->SetNewIndicator(newImages_.count(info->Key) != 0);
    // The add button takes slot 0 and shifts the pictures by one: in 2 columns, entry 3 lands in
    // slot 4, which is column 0 of row 2.
    int j = entry + (addButtonAtFirst_ ? 1 : 0);
    cell->Object().Rect()->SetAnchoredPosition({SlotX(j % columns_), -(_topOffset + cellSize_ * float(j / columns_))});
    cell->Activate();
}

void DynamicLibrary::OnScrolled() {
    if (!inited_ || !list_) return;
    float y = content_->Rect()->AnchoredPosition().y - _topOffset - _buttonOffset;
    // At 1080 units the pitch is 526, so a scroll of 1200 with a top offset of 24 gives 1176 /
    // 526, row 2, and entry 4 is wanted first. Pulling above the top gives a negative row, held at
    // 0.
    int row = std::max(0, int(std::floor(y / cellSize_)));
    int maxStart = std::max(0, int(images_.size()) - list_->Count());
    int wanted = std::min(row * columns_, maxStart);
    // Entry by entry (a row's worth per row); more than 100 rows in one step waits for the next change.
    int moved = 0;
    while (list_->StartIndex() < wanted && list_->FromStartToEnd())
        if (++moved > 100 * columns_) {
            Log::Warning("[Dynamic] GoDown fail");
            break;
        }
    while (list_->StartIndex() > wanted && list_->FromEndToStart())
        if (++moved > 100 * columns_) {
            Log::Warning("[Dynamic] GoUp fail");
            break;
        }
}

void DynamicLibrary::MoveToTop() {
    if (!inited_) return;
    currentRow_ = 0;
    scroll_->StopMovement();
    content_->Rect()->SetAnchoredPosition({0, 0});
    // Re-binds the whole pool at once instead of stepping back through the entries.
    list_->Initialize(0, int(images_.size()));
}

void DynamicLibrary::UpdateAll() {
    if (inited_ && list_) list_->Initialize(list_->StartIndex(), int(images_.size()));
}

void DynamicLibrary::LateUpdate(float) {
    const float width = Object().Rect()->Size().x;
    if (inited_ && !pending_ && width > 0 && std::abs(width - laidOutWidth_) > 0.5f) {
        // A new width: the same pictures again, the one at the top of the view staying there.
        const float y = content_->Rect()->AnchoredPosition().y;
        const float top = _topOffset + _buttonOffset;
        if (y <= top || cellSize_ <= 0) {
            keepScroll_ = y;
        } else {
            // Splits the scroll into a row and a fraction of it. From 2 columns of 526 to 3 of
            // 524, a scroll of 1339 is 2.5 rows below a top of 24; entry 4 is then in row 1, and
            // the new scroll is 24 + 1.5 * 524 = 810.
            const float rows = (y - top) / cellSize_;
            const int entry = int(std::floor(rows)) * columns_;
            const int columns = ColumnsFor(width);
            const float cell = (width - Spacing) / float(columns);
            keepScroll_ = top + (float(entry / columns) + (rows - std::floor(rows))) * cell;
        }
        startKey_.clear();
        pending_ = true;
    }
    if (pending_) Layout();
}

DynamicLibrary& DynamicLibrary::Create(GameObject& parent, MenuContext& context, ThumbnailCache& cache, std::string name,
                                       MenuWindowTabType tab) {
    ui::ScrollArea& scroll = widgets::AddVerticalScroll(parent, std::move(name));
    GameObject& root = scroll.Object();
    GameObject& content = *scroll.Content;
    auto& grid = root.AddComponent<DynamicLibrary>();
    grid.context_ = &context;
    grid.cache_ = &cache;
    grid.scroll_ = &scroll;
    grid.content_ = &content;
    grid.tab_ = tab;
    // Two columns' worth at once; a wider grid adds its cells when it is laid out.
    grid.EnsurePool(2);
    scroll.OnValueChanged.Add([&grid](Vec2) { grid.OnScrolled(); });
    return grid;
}

} // namespace pg
