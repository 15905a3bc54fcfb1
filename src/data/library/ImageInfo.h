#pragma once
// One picture of the library, as the content server publishes it and as the cached library keeps
// it. Entries are shared by reference between the library, the progress lists and the screens, so
// a change to one (NewImage, say) is seen everywhere.
#include "model/SizeClass.h"
#include "platform/json/JsonCodec.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <vector>

namespace pg {

inline constexpr json::EnumName<ImageComplexity> kImageComplexityNames[] = {
    {ImageComplexity::supereasy, "supereasy"},
    {ImageComplexity::easy, "easy"},
    {ImageComplexity::midi, "midi"},
    {ImageComplexity::hard, "hard"},
};
constexpr std::span<const json::EnumName<ImageComplexity>> JsonEnumNames(ImageComplexity) {
    return kImageComplexityNames;
}

struct ImageInfo {
    std::string Key;        // names the image file, the progress files and the place in ordering
    std::string OriginKey;  // the key the picture was first published under; kept, not used
    ImageComplexity Complexity = ImageComplexity::supereasy;
    std::int64_t Modified = 0;  // server change time, on the page index's timestamp scale
    bool NewImage = false;      // computed on the device when the library is refreshed
    std::int32_t CollectionId = 0;
    bool UserCreated = false;   // made by the player from a photo
    bool daily = false;         // one of the daily pictures
    std::string dailyDate;      // that picture's calendar day, as text

    static constexpr auto JsonFields() {
        return std::tuple{
            json::Field("key", &ImageInfo::Key),
            json::Field("origin_key", &ImageInfo::OriginKey),
            json::Field("level", &ImageInfo::Complexity),
            json::Field("modified", &ImageInfo::Modified),
            json::Field("NewImage", &ImageInfo::NewImage),
            json::Field("CollectionId", &ImageInfo::CollectionId),
            json::Field("user_created", &ImageInfo::UserCreated),
            json::Field("daily", &ImageInfo::daily),
            json::Field("dailydate", &ImageInfo::dailyDate),
        };
    }

    bool operator==(const ImageInfo&) const = default;
};

using ImageInfoPtr = std::shared_ptr<ImageInfo>;
using ImageList = std::vector<ImageInfoPtr>;

} // namespace pg
