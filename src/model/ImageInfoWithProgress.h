#pragma once
// A library entry paired with its progress record: what the game window hands the game
// controller when a picture opens. Both are shared with the library and the progress store.
#include "model/ImageProgressData.h"

#include <memory>

namespace pg {

struct ImageInfo; // the library entry, data/library/ImageInfo.h

struct ImageInfoWithProgress {
    std::shared_ptr<pg::ImageInfo> ImageInfo;
    std::shared_ptr<pg::ImageProgressData> ImageProgressData;
};

} // namespace pg
