#include "model/ImageViewInfo.h"

namespace pg {

ColorItemInfo* ImageViewInfo::GetColorItemInfoByNumber(std::int32_t number) {
    // Numbers are 1..N in order, so the entry sits at number - 1; the scan keeps the rule
    // "first match" true even for a palette edited by hand.
    if (number >= 1 && std::size_t(number) <= ColorsMas.size() && ColorsMas[std::size_t(number - 1)].Number == number)
        return &ColorsMas[std::size_t(number - 1)];
    for (auto& entry : ColorsMas)
        if (entry.Number == number) return &entry;
    return nullptr;
}

ColorItemInfo* ImageViewInfo::FindColorItem(Rgba8 color) {
    for (auto& entry : ColorsMas)
        if (entry.Color == color) return &entry;
    return nullptr;
}

bool ImageViewInfo::UseColor(std::int32_t number) {
    PageInfo* page = PageArea.CurrentPage();
    if (!page) return false;
    if (ColorItemInfo* entry = GetColorItemInfoByNumber(number)) entry->UseColor();
    return page->UseColorAndCheckIsComplete(number);
}

void ImageViewInfo::UnuseColor(std::int32_t number) {
    PageInfo* page = PageArea.CurrentPage();
    if (!page) return;
    if (ColorItemInfo* entry = GetColorItemInfoByNumber(number)) entry->UnuseColor();
    if (ItemInfo* item = page->GetItemInfoByNumber(number)) item->Unuse();
}

} // namespace pg
