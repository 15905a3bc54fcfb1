#pragma once
// What the progress store knows in this run: the records loaded so far, every known picture entry
// and the lists the menu screens show (display order, in progress, finished, own pictures), the
// daily calendar, the daily reordering and the cached pre-order list. The lists are rebuilt from
// each library that arrives and from the names of the files in "Progress"; nothing here touches
// the disk.
#include "data/library/ImageInfo.h"
#include "data/progress/DailyLibrary.h"
#include "data/progress/HashList.h"
#include "model/ImageProgressData.h"
#include "base/DateTime.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pg {

using ImageInfoList = HashList<ImageInfoPtr>;
using KeyList = HashList<std::string>;
using ImageProgressPtr = std::shared_ptr<ImageProgressData>;

// Where the pre-order list comes from (remote configuration and the configuration asset).
struct PreorderSource {
    std::function<std::string()> PictureOrder;                     // the `picture_order` text
    std::function<std::vector<std::string>()> PreorderedImages;    // the configured list
    std::function<std::string()> FirstImageAfterGdpr;              // the first picture's key
};

class LibraryProgressData {
public:
    // One picture moved by the daily reordering.
    struct ReorderData {
        std::int32_t Index = -1; // position in the display list after the move
        DateTime Date;           // the day of the move
    };

    // The part of a "Progress" file name that tells what it is: "k.sfs" started, "k.cfs" finished.
    enum class FileKind { Started, Finished };
    struct ProgressFileName {
        std::string Key;
        FileKind Kind;
    };
    // None for names that are not exactly "key.sfs" or "key.cfs".
    static std::optional<ProgressFileName> ParseFileName(std::string_view fileName);

    std::unordered_map<std::string, ImageProgressPtr> ImageProgressDatas;
    bool LongFormat = true;
    std::map<std::string, ReorderData> ReorderedImagesWithDates;
    std::unordered_map<std::string, ImageInfoPtr> ImageInfos;
    ImageInfoList ImageInfosList;
    ImageInfoList ImageInfosInProgressList;
    ImageInfoList ImageInfosFinishedList;
    ImageInfoList UserCreatedImageInfosList;
    DailyLibrary Daily;
    bool dirty = true;
    std::optional<KeyList> PreOrderArray;

    // Rebuilds every list from the library, the player's own pictures (null while not loaded) and
    // the file names found in "Progress" (names or full paths, in the folder listing's order).
    void UpdateLibrary(const ImageList& images, const ImageList* userCreatedImages,
                       const std::vector<std::string>& progressFiles, const PreorderSource& preorder);

    // The keys that lead the display list, cached until the next reordering.
    const KeyList& GetPreOrderList(const PreorderSource& preorder);

    // Up to `count` suggestions after a finished picture: pre-ordered ones first, unstarted ones
    // before those in progress.
    std::vector<ImageInfoPtr> GetNextImages(int count, const PreorderSource& preorder);

    // Brings a few unstarted pictures to the top, one pass per day (at most 7); only for players
    // who were already here before (`oldUser`).
    void ReorderLibrary(int days, bool oldUser, DateTime today);

    ImageInfoPtr Find(std::string_view key) const;
    bool IsInProgress(const ImageInfoPtr& info) const { return ImageInfosInProgressList.Contains(info); }
    bool IsFinished(const ImageInfoPtr& info) const { return ImageInfosFinishedList.Contains(info); }
    bool IsNotStarted(const ImageInfoPtr& info) const { return !IsInProgress(info) && !IsFinished(info); }

private:
    void ApplyReordering();
    ImageInfoPtr PickForReorder(ImageComplexity complexity) const;
};

} // namespace pg
