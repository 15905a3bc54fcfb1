#pragma once
// Builds the playable picture from the picture image and the record's filled-cell grid.
#include "model/ImageViewInfo.h"
#include "model/ProgressGrid.h"

#include <functional>

namespace pg {

// The remote settings save_diamonds_count and save_diamonds_step_count: a picture of size class
// d saves on every pause once SaveDiamondsCount + d × SaveDiamondsStepCount cells were filled.
struct AutoSaveSteps {
    std::int32_t SaveDiamondsCount = 0;
    std::int32_t SaveDiamondsStepCount = 0;
};

class SourceImageHelper {
public:
    // Called after the page split and before any cell is counted; it may rewrite the grid.
    using ModifyAfterPages = std::function<void(ProgressGrid&, const PageArea&)>;

    // One pass over the cells, page by page. `progress` should have the image's size; a grid of
    // another size is a caller's mistake, logged and read as all cells unfilled.
    static ImageViewInfo GetImageInfo(const Image& image, ProgressGrid& progress, PageSize defaultImageSize,
                                      AutoSaveSteps saveSteps, const ModifyAfterPages& modifyAfterPages = {});

    static PageArea CreatePageInfos(const ImageViewInfo& imageInfo, PageSize defaultImageSize) {
        return pg::CreatePageInfos(imageInfo.Width, imageInfo.Height, defaultImageSize);
    }
};

} // namespace pg
