#include "model/SourceImageHelper.h"

#include "engine/Log.h"
#include "model/SizeClass.h"

#include <algorithm>
#include <string>

namespace pg {
namespace {

// Colour -> palette position, open addressing on the packed colour. Every colour is a valid key
// (transparent black packs to 0), so a slot stores position + 1 with 0 meaning empty.
class ColorIndex {
public:
    ColorIndex() { Resize(64); }

    // Position of `key`, or -1.
    std::int32_t Find(std::uint32_t key) const {
        for (std::size_t i = Hash(key);; i = (i + 1) & mask_) {
            if (slots_[i] == 0) return -1;
            if (std::uint32_t(slots_[i] >> 32) == key) return std::int32_t(slots_[i] & 0xffffffffu) - 1;
        }
    }
    void Insert(std::uint32_t key, std::int32_t position) {
        if ((size_ + 1) * 2 > slots_.size()) Resize(slots_.size() * 2);
        Place(key, position);
        ++size_;
    }

private:
    std::size_t Hash(std::uint32_t key) const { return std::size_t((key * 0x9E3779B1u) >> shift_) & mask_; }
    void Place(std::uint32_t key, std::int32_t position) {
        std::size_t i = Hash(key);
        while (slots_[i] != 0) i = (i + 1) & mask_;
        slots_[i] = std::uint64_t(key) << 32 | std::uint64_t(std::uint32_t(position + 1));
    }
    void Resize(std::size_t count) {
        std::vector<std::uint64_t> old = std::move(slots_);
        slots_.assign(count, 0);
        mask_ = count - 1;
        shift_ = 32;
        for (std::size_t c = count; c > 1; c >>= 1) --shift_;
        for (std::uint64_t slot : old)
            if (slot != 0) Place(std::uint32_t(slot >> 32), std::int32_t(slot & 0xffffffffu) - 1);
    }

    std::vector<std::uint64_t> slots_;
    std::size_t mask_ = 0;
    std::size_t size_ = 0;
    int shift_ = 32;
};

} // namespace

ImageViewInfo SourceImageHelper::GetImageInfo(const Image& image, ProgressGrid& progress, PageSize defaultImageSize,
                                              AutoSaveSteps saveSteps, const ModifyAfterPages& modifyAfterPages) {
    ImageViewInfo info;
    info.Width = image.Width();
    info.Height = image.Height();
    info.colors_.resize(std::size_t(info.Width) * std::size_t(info.Height));

    const auto difficulty = std::int32_t(GetDifficulty(std::int64_t(info.Width) * info.Height));
    info.DiamondInRawStepSave = saveSteps.SaveDiamondsCount + difficulty * saveSteps.SaveDiamondsStepCount;
    info.PageArea = CreatePageInfos(info, defaultImageSize);

    if (modifyAfterPages) modifyAfterPages(progress, info.PageArea);
    const bool gridFits = progress.Width() == info.Width && progress.Height() == info.Height;
    if (!gridFits)
        Log::Error("filled-cell grid is " + std::to_string(progress.Width()) + "x" + std::to_string(progress.Height()) +
                   " but the picture is " + std::to_string(info.Width) + "x" + std::to_string(info.Height));
    const std::uint8_t* filled = gridFits ? progress.Cells().data() : nullptr;

    ColorIndex index;
    // Per page: palette position -> position in the page's items, valid when the stamp matches.
    std::vector<std::int32_t> pageSlot;
    std::vector<std::int32_t> pageStamp;
    std::uint32_t lastKey = 0;
    std::int32_t lastPosition = -1;

    for (PageInfo& page : info.PageArea.Pages) {
        const std::int32_t stamp = page.Index + 1;
        for (int x = page.XArea.First; x < page.XArea.End; ++x) {
            const std::size_t column = std::size_t(x) * std::size_t(info.Height);
            for (int y = page.YArea.First; y < page.YArea.End; ++y) {
                const std::uint8_t* px = image.Row(y) + std::size_t(x) * 4;
                const std::uint32_t key = std::uint32_t(px[0]) | std::uint32_t(px[1]) << 8 |
                                          std::uint32_t(px[2]) << 16 | std::uint32_t(px[3]) << 24;
                const bool isFilled = filled && filled[column + std::size_t(y)] != 0;
                info.colors_[column + std::size_t(y)] = {Rgba8::FromPacked(key), isFilled};

                std::int32_t position = lastPosition;
                if (key != lastKey || position < 0) {
                    position = index.Find(key);
                    if (position < 0) {
                        position = std::int32_t(info.ColorsMas.size());
                        ColorItemInfo entry;
                        entry.Color = Rgba8::FromPacked(key);
                        entry.Number = position + 1;
                        info.ColorsMas.push_back(entry);
                        index.Insert(key, position);
                        pageSlot.push_back(0);
                        pageStamp.push_back(0);
                    }
                    lastKey = key;
                    lastPosition = position;
                }
                if (pageStamp[std::size_t(position)] != stamp) {
                    pageStamp[std::size_t(position)] = stamp;
                    pageSlot[std::size_t(position)] = std::int32_t(page.ItemsInfo.size());
                    page.ItemsInfo.push_back({position + 1, 0, 0, false});
                }
                ColorItemInfo& entry = info.ColorsMas[std::size_t(position)];
                ItemInfo& item = page.ItemsInfo[std::size_t(pageSlot[std::size_t(position)])];
                entry.CompleteCount += isFilled;
                item.CompleteCount += isFilled;
                ++entry.Count;
                ++item.Count;
            }
        }
        std::stable_sort(page.ItemsInfo.begin(), page.ItemsInfo.end(),
                         [](const ItemInfo& a, const ItemInfo& b) { return a.Number < b.Number; });
    }
    return info;
}

} // namespace pg
