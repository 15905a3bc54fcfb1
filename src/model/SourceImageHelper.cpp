/*
 * Builds the playable model from an image and its filled-cell grid in one walk over the pages.
 * Each cell's colour is turned into a palette position through ColorIndex, which gives new colours
 * the next number, so numbering follows page order and then column order within a page. Counts
 * gather per page in scratch arrays indexed by position, then go into the page's items and are
 * added to the palette totals.
 */
#include "model/SourceImageHelper.h"

#include "base/Log.h"
#include "model/SizeClass.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

namespace pg {
namespace {

static_assert(std::endian::native == std::endian::little, "colours are read as little-endian words");

// Colour -> palette position, open addressing on the packed colour. Every colour is a valid key
// (transparent black packs to 0), so a slot stores position + 1 with 0 meaning empty.
class ColorIndex {
public:
    ColorIndex() { Resize(64); }

    // Position of `key`, or -1.
    std::int32_t Find(std::uint32_t key) const {
        // The probe ends because Insert keeps most slots empty; a full table would loop forever on
        // an absent key.
        for (std::size_t i = Hash(key);; i = (i + 1) & mask_) {
            if (slots_[i] == 0) return -1;
            // The high half of a slot holds the colour, the low half position + 1.
            if (std::uint32_t(slots_[i] >> 32) == key) return std::int32_t(slots_[i] & 0xffffffffu) - 1;
        }
    }
    // The key must be absent already, since nothing here checks for duplicates. With 64 slots, the
    // 17th insertion doubles the table.
    void Insert(std::uint32_t key, std::int32_t position) {
        // Kept at most a quarter full so almost every look-up ends at its first slot.
        if ((size_ + 1) * 4 > slots_.size()) Resize(slots_.size() * 2);
        Place(key, position);
        ++size_;
    }

private:
    // The multiplication wraps at 32 bits and the shift keeps its top bits, as many as the table
    // size needs: 64 slots give a shift of 26, leaving 6 bits.
    std::size_t Hash(std::uint32_t key) const { return std::size_t((key * 0x9E3779B1u) >> shift_) & mask_; }
    void Place(std::uint32_t key, std::int32_t position) {
        std::size_t i = Hash(key);
        while (slots_[i] != 0) i = (i + 1) & mask_;
        slots_[i] = std::uint64_t(key) << 32 | std::uint64_t(std::uint32_t(position + 1));
    }
    // The count must be a power of two for the mask to work. Mask and shift are set before the old
    // slots are placed again, because Place hashes with them; size_ stays as it is, since no entry
    // is added.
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
    // A 30 x 30 picture has 900 cells, which is easy (1), so its step is SaveDiamondsCount plus
    // one SaveDiamondsStepCount.
    info.DiamondInRawStepSave = saveSteps.SaveDiamondsCount + difficulty * saveSteps.SaveDiamondsStepCount;
    info.PageArea = CreatePageInfos(info, defaultImageSize);

    // Runs before the size check and before the cell pointer is taken, because the callback may
    // change the grid.
    if (modifyAfterPages) modifyAfterPages(progress, info.PageArea);
    const bool gridFits = progress.Width() == info.Width && progress.Height() == info.Height;
    if (!gridFits)
        Log::Error("filled-cell grid is " + std::to_string(progress.Width()) + "x" + std::to_string(progress.Height()) +
                   " but the picture is " + std::to_string(info.Width) + "x" + std::to_string(info.Height));
    // With a grid of another size the picture still opens, but every cell counts as unfilled.
    const std::uint8_t* filled = gridFits ? progress.Cells().data() : nullptr;

    ColorIndex index;
    // Per-page counts by palette position, and the positions met on the current page. Numbers are
    // positions + 1, so sorting positions gives the items in ascending number.
    std::vector<std::int32_t> pageCount, pageComplete;
    std::vector<std::int32_t> met;
    ImageViewInfo::NodeInfo* nodes = info.colors_.data();
    const std::uint8_t* pixels = image.Pixels().data();
    const std::size_t stride = std::size_t(info.Width) * 4;
    std::uint32_t lastKey = 0;
    // Stays negative until the first look-up, because lastKey's starting value is also a valid
    // colour and could match the first pixel.
    std::int32_t lastPosition = -1;

    for (PageInfo& page : info.PageArea.Pages) {
        std::int32_t* count = pageCount.data();
        std::int32_t* complete = pageComplete.data();
        for (int x = page.XArea.First; x < page.XArea.End; ++x) {
            const std::size_t column = std::size_t(x) * std::size_t(info.Height);
            // Pixels are stored row by row while cells and the grid go column by column, so moving
            // up one y adds a whole stride here but only 1 to the cell index.
            const std::uint8_t* px = pixels + std::size_t(page.YArea.First) * stride + std::size_t(x) * 4;
            for (int y = page.YArea.First; y < page.YArea.End; ++y, px += stride) {
                std::uint32_t key;
                std::memcpy(&key, px, 4); // R, G, B, A in memory: the packed order on little-endian
                const std::int32_t isFilled = filled ? filled[column + std::size_t(y)] != 0 : 0;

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
                        pageCount.push_back(0);
                        pageComplete.push_back(0);
                        // Growing the vectors may have moved their storage, so the pointers are
                        // taken again.
                        count = pageCount.data();
                        complete = pageComplete.data();
                    }
                    lastKey = key;
                    lastPosition = position;
                }
                // A zero count means the colour is new to this page, so the test must come before
                // the increment.
                if (count[position] == 0) met.push_back(position);
                ++count[position];
                complete[position] += isFilled;
                nodes[column + std::size_t(y)] = {Rgba8::FromPacked(key), isFilled != 0};
            }
        }
        std::sort(met.begin(), met.end());
        page.ItemsInfo.reserve(met.size());
        for (std::int32_t position : met) {
            ColorItemInfo& entry = info.ColorsMas[std::size_t(position)];
            page.ItemsInfo.push_back({position + 1, count[position], complete[position], false});
            entry.Count += count[position];
            entry.CompleteCount += complete[position];
            // Only the positions met are cleared, which is enough to leave both arrays all zero
            // for the next page.
            count[position] = 0;
            complete[position] = 0;
        }
        met.clear();
    }
    return info;
}

} // namespace pg
