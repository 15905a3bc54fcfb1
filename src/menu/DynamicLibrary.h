#pragma once
// A virtualised grid of picture cells over a scroll area, in as many columns as fit its width (two
// at least, none wider than MaxPitch): however long the list, 7 rows of cells exist and are
// re-bound to the pictures of the rows in view as the list scrolls (DynamicList keeps the window
// of entries the pool shows). A change of width lays the grid out again about the row in view.
#include "data/seams/PictureOpener.h"
#include "engine/scene/Component.h"
#include "base/Math.h"
#include "services/windows/WindowTypes.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pg {

class ImageView;
class ThumbnailCache;
struct MenuContext;
namespace ui {
class ScrollArea;
}

// The rotating window of views over a list of `size` entries: view i shows entry start + i.
class DynamicList {
public:
    using Bind = std::function<void(std::size_t view, int entry)>;
    DynamicList(std::size_t count, Bind bind) : count_(int(count)), bind_(std::move(bind)) {}

    void Initialize(int startIndex, int newSize);
    bool FromStartToEnd(); // one entry down; false at the end
    bool FromEndToStart(); // one entry up; false at the top
    int StartIndex() const { return start_; }
    int Size() const { return size_; }
    int Count() const { return count_; }

private:
    void UpdateViews();
    int count_;
    int start_ = 0;
    int size_ = 0;
    std::size_t first_ = 0; // the view showing entry start_
    Bind bind_;
};

class DynamicLibrary final : public Component {
public:
    static constexpr int PoolRows = 7;
    static constexpr float Spacing = 28;
    // The widest a cell and its spacing may be: two columns in a portrait phone's 1080 units.
    static constexpr float MaxPitch = 560;
    // Columns for a grid `width` units wide.
    static int ColumnsFor(float width);

    float _topOffset = 24;
    float _buttonOffset = 0;
    float _bottomPadding = 40;

    // Shows the list (reordered newest first with the pre-ordered block when asked), starting at
    // the row of startIndexKey (the top when empty or missing).
    void Initialize(ImageList images, LevelStartSource levelStartSource, std::string startIndexKey = {},
                    bool reorder = false, bool addButtonAtFirst = false);
    void SetNewImagesHasSet(std::set<std::string> keys) { newImages_ = std::move(keys); }
    void MoveToTop();
    // Re-binds every cell (after progress changed).
    void UpdateAll();

    bool Inited() const { return inited_; }
    float CellSize() const { return cellSize_; }
    int Columns() const { return columns_; }
    // Where the middle of column `column` is across the content (0 in the middle); a spacing is
    // left at either side.
    float SlotX(int column) const { return cellSize_ * (float(column) - float(columns_ - 1) / 2); }
    int Rows() const;
    std::size_t Count() const { return images_.size(); }
    const ImageList& Images() const { return images_; }
    const std::vector<ImageView*>& Cells() const { return cells_; }
    ui::ScrollArea* Scroll() const { return scroll_; }
    // The scrolled content (cells, and what scrolls above them).
    GameObject* Content() const { return content_; }
    // Height of k rows.
    float RowsHeight(int rows) const;

    // Builds the grid (viewport, content and pool) under parent.
    static DynamicLibrary& Create(GameObject& parent, MenuContext& context, ThumbnailCache& cache, std::string name,
                                  MenuWindowTabType tab);

protected:
    void LateUpdate(float dt) override;

private:
    void Layout();
    void OnScrolled();
    // Cells for `columns` columns exist (created on first need, never more than the widest asked for).
    void EnsurePool(int columns);
    void Place(std::size_t view, int entry);

    MenuContext* context_ = nullptr;
    ThumbnailCache* cache_ = nullptr;
    ui::ScrollArea* scroll_ = nullptr;
    GameObject* content_ = nullptr;
    std::vector<ImageView*> cells_;
    std::unique_ptr<DynamicList> list_;
    ImageList images_;
    std::set<std::string> newImages_;
    LevelStartSource source_ = LevelStartSource::main;
    MenuWindowTabType tab_ = MenuWindowTabType::Library;
    std::string startKey_;
    bool addButtonAtFirst_ = false;
    bool pending_ = false;
    bool inited_ = false;
    float cellSize_ = 0;
    int columns_ = 2;
    float laidOutWidth_ = 0;
    // Set by a change of width: where the content's scroll lands once laid out again.
    std::optional<float> keepScroll_;
    int currentRow_ = 0;
};

} // namespace pg
