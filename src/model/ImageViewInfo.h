#pragma once
// The playable picture: every cell with its colour and filled state, the palette numbered by
// first appearance, and the page split with per-page counts. Rebuilt each time a picture opens
// (see SourceImageHelper); never stored.
#include "model/PageArea.h"
#include "base/Image.h"

#include <cstdint>
#include <vector>

namespace pg {

// One palette entry over the whole picture.
struct ColorItemInfo {
    // The picture colour this entry stands for (the key of the palette).
    Rgba8 Color;
    std::int32_t Number = 0;
    std::int32_t Count = 0;
    std::int32_t CompleteCount = 0;
    // Remaining cells at opening; set once by the game after building.
    std::int32_t CurrentCount = 0;
    ColorF DiamandColor;
    ColorF NumberColor;
    std::int32_t DiamandModel = 0;

    // Counts one filled cell, clamped at Count; true when the entry was already complete.
    bool UseColor() {
        if (CompleteCount >= Count) {
            CompleteCount = Count;
            return true;
        }
        ++CompleteCount;
        return false;
    }
    // Takes one filled cell back (never below none).
    void UnuseColor() {
        if (CompleteCount > 0) --CompleteCount;
    }
};

class ImageViewInfo {
public:
    struct NodeInfo {
        Rgba8 Color;
        bool isComplete = false;
    };

    pg::PageArea PageArea;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    // Cells filled since the picture was opened, and the count after which every pause saves.
    std::int32_t DiamondInRawForSave = 0;
    std::int32_t DiamondInRawStepSave = 0;
    // The palette in insertion order, which is ascending Number (entry k has Number k + 1).
    std::vector<ColorItemInfo> ColorsMas;

    NodeInfo& Cell(int x, int y) { return colors_[Index(x, y)]; }
    const NodeInfo& Cell(int x, int y) const { return colors_[Index(x, y)]; }

    ColorItemInfo* GetColorItemInfoByNumber(std::int32_t number);
    // The palette entry of a picture colour, or none.
    ColorItemInfo* FindColorItem(Rgba8 color);
    // Counts one filled cell of `number` on the whole picture and on the current page; true when
    // the number is now complete on the current page. Without a current page nothing changes.
    bool UseColor(std::int32_t number);
    // Takes back one filled cell of `number` on the whole picture and on the current page (the
    // reverse of UseColor).
    void UnuseColor(std::int32_t number);

private:
    friend class SourceImageHelper;
    std::size_t Index(int x, int y) const { return std::size_t(x) * std::size_t(Height) + std::size_t(y); }

    // Colors[x, y], x outer.
    std::vector<NodeInfo> colors_;
};

} // namespace pg
