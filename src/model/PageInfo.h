#pragma once
// One zone (page) of a picture and the counts of every number on it.
#include <cstdint>
#include <optional>
#include <vector>

namespace pg {

// A range of cells along one axis: [First, End).
struct CellRange {
    std::int32_t First = 0;
    std::int32_t End = 0;
    std::int32_t Length() const { return End - First; }
    friend bool operator==(const CellRange&, const CellRange&) = default;
};

// A rectangle on the playing surface (its x and z axes).
struct SurfaceRect {
    float X = 0, Y = 0, Width = 0, Height = 0;
};

// One number on one page.
struct ItemInfo {
    std::int32_t Number = 0;
    std::int32_t Count = 0;
    std::int32_t CompleteCount = 0;
    bool IsSelect = false;

    bool IsComplete() const { return CompleteCount >= Count; }
    std::int32_t GetCurrentCount() const { return Count - CompleteCount; }
    // The share still to fill: 1 at the start, 0 when complete.
    float GetProgress() const { return Count > 0 ? 1.0f - float(CompleteCount) / float(Count) : 0.0f; }
    void Use() { CompleteCount = CompleteCount < Count ? CompleteCount + 1 : Count; }
    void Unuse() { CompleteCount = CompleteCount > 0 ? CompleteCount - 1 : 0; }
};

// What the next-number rule needs to know about the live cell views of the grid view.
struct CellViewState {
    std::int32_t Number = 0;
    bool IsComplete = false;
};
class ICellViews {
public:
    virtual ~ICellViews() = default;
    // The cell view at (x, y), or none when the cell has no live view.
    virtual std::optional<CellViewState> GetCellView(int x, int y) const = 0;
};

class PageInfo {
public:
    std::int32_t Index = 0;
    CellRange XArea;
    CellRange YArea;
    // The number the player last picked while this page was current (0 until then).
    std::int32_t SelectedIndex = 0;
    std::int32_t RowIndex = 0;
    std::int32_t ColumnIndex = 0;
    SurfaceRect RectArea;
    // The numbers present on the page, in ascending Number.
    std::vector<ItemInfo> ItemsInfo;

    bool IsComplete() const;
    bool IsWorkStarted() const;
    ItemInfo* GetItemInfoByNumber(std::int32_t number);
    const ItemInfo* GetItemInfoByNumber(std::int32_t number) const;
    std::int32_t GetMaxColorNumber() const;
    std::int32_t GetElementsCount() const { return YArea.Length() * XArea.Length(); }
    ItemInfo* GetWorkColorItem();
    // The number to offer next. `mode` is the remote setting select_next_color_mode: 1 picks the
    // first open cell with a live view (needs `cells`), anything else the next number up.
    ItemInfo* GetNextWorkColorItem(const ICellViews* cells, std::int32_t mode);
    ItemInfo* GetNextWorkMode0();
    ItemInfo* GetNextWorkMode1(const ICellViews* cells);
    std::int32_t GetCompleteColorCount(std::int32_t curNum) const;
    // Filled share of the page, 0..1.
    float GetProgress() const;
    // Counts one filled cell of `number`; true when that number is now complete on this page.
    // A number that is not on the page changes nothing and gives false.
    bool UseColorAndCheckIsComplete(std::int32_t number);
};

} // namespace pg
