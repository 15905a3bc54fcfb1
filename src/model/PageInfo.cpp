/*
 * Answers what is complete, begun or next on one page by scanning the counts in ItemsInfo. No
 * totals are cached, so each answer reflects the counts as they stand. UseColorAndCheckIsComplete
 * moves those counts on by one cell, and both next-number rules then read them.
 */
#include "model/PageInfo.h"

#include <algorithm>

namespace pg {

// A page with no items counts as complete.
bool PageInfo::IsComplete() const {
    return std::all_of(ItemsInfo.begin(), ItemsInfo.end(), [](const ItemInfo& i) { return i.IsComplete(); });
}

bool PageInfo::IsWorkStarted() const {
    return std::any_of(ItemsInfo.begin(), ItemsInfo.end(), [](const ItemInfo& i) { return i.CompleteCount > 0; });
}

ItemInfo* PageInfo::GetItemInfoByNumber(std::int32_t number) {
    for (auto& item : ItemsInfo)
        if (item.Number == number) return &item;
    return nullptr;
}

const ItemInfo* PageInfo::GetItemInfoByNumber(std::int32_t number) const {
    return const_cast<PageInfo*>(this)->GetItemInfoByNumber(number);
}

std::int32_t PageInfo::GetMaxColorNumber() const {
    std::int32_t max = 0;
    for (const auto& item : ItemsInfo) max = std::max(max, item.Number);
    return max;
}

ItemInfo* PageInfo::GetWorkColorItem() {
    for (auto& item : ItemsInfo)
        if (item.IsSelect) return &item;
    return nullptr;
}

ItemInfo* PageInfo::GetNextWorkColorItem(const ICellViews* cells, std::int32_t mode) {
    return mode == 1 ? GetNextWorkMode1(cells) : GetNextWorkMode0();
}

// Relies on ascending numbers and wraps round: with SelectedIndex 3 and numbers 1 and 5 open, it
// gives 5; once 5 is complete, 1. The selected number itself is offered while it is still open.
ItemInfo* PageInfo::GetNextWorkMode0() {
    for (auto& item : ItemsInfo)
        if (!item.IsComplete() && item.Number >= SelectedIndex) return &item;
    for (auto& item : ItemsInfo)
        if (!item.IsComplete()) return &item;
    return nullptr;
}

// Until some number is complete the first item is returned and `cells` is not needed. After that
// the page is scanned row by row from YArea.First, skipping cells without a live view.
ItemInfo* PageInfo::GetNextWorkMode1(const ICellViews* cells) {
    bool anyComplete = std::any_of(ItemsInfo.begin(), ItemsInfo.end(), [](const ItemInfo& i) { return i.IsComplete(); });
    if (!anyComplete) return ItemsInfo.empty() ? nullptr : &ItemsInfo.front();
    if (!cells) return nullptr;
    for (int y = YArea.First; y < YArea.End; ++y) {
        for (int x = XArea.First; x < XArea.End; ++x) {
            auto view = cells->GetCellView(x, y);
            if (view && !view->IsComplete) return GetItemInfoByNumber(view->Number);
        }
    }
    return nullptr;
}

std::int32_t PageInfo::GetCompleteColorCount(std::int32_t) const {
    return std::int32_t(std::count_if(ItemsInfo.begin(), ItemsInfo.end(), [](const ItemInfo& i) { return i.IsComplete(); }));
}

float PageInfo::GetProgress() const {
    std::int64_t complete = 0, count = 0;
    for (const auto& item : ItemsInfo) {
        complete += item.CompleteCount;
        count += item.Count;
    }
    // A page without cells gives 0 here, although IsComplete is true for it.
    return count > 0 ? float(complete) / float(count) : 0.0f;
}

// Use stops at Count, so a further call for a complete number changes nothing and returns true
// again.
bool PageInfo::UseColorAndCheckIsComplete(std::int32_t number) {
    ItemInfo* item = GetItemInfoByNumber(number);
    if (!item) return false;
    item->Use();
    return item->IsComplete();
}

} // namespace pg
