#pragma once
// The assembled library: every picture entry, in display order once reordered. The server
// publishes it in pages; the device assembles it and caches the result.
#include "data/library/IVersionedData.h"
#include "data/library/ImageInfo.h"

#include <string>
#include <string_view>

namespace pg {

class LibraryInfo : public IVersionedData {
public:
    ImageList Images;

    // A JSON array of picture entries replaces Images; anything else leaves them and returns false.
    bool Parse(std::string_view json) override;
    std::string ToJson() const;
};

} // namespace pg
