#pragma once
// Display order of the assembled library: newest first (keys in descending ordinal order), with
// the pictures of the pre-order list moved up as one block. On the first refresh the block goes
// to the very top and the key of the picture that then follows it is remembered; later refreshes
// put the block just above that remembered picture, so pictures published since stay above it.
#include "data/library/ImageInfo.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pg {

class LibraryInfo;

// What reordering reads and writes outside the library: the progress store's pre-order list and
// two app settings ("pr_pack_time_active", "pr_image_key"). Every call is made on the main thread.
struct PreorderContext {
    std::function<std::vector<std::string>()> GetPreOrderList;
    std::function<bool()> PackTimestampActive;
    std::function<bool()> HasStoredPreorderKey;
    std::function<void(const std::string&)> StorePreorderKey;
};

// Sorts by key (descending, byte by byte) and moves the pre-ordered pictures to the insertion
// point: the first entry whose key is at or below preorderKey and is not itself pre-ordered
// (the top when there is no key or no such entry). Keys of the list missing from the library are
// skipped. Touches nothing but `images`, so it may run on a worker. Returns how many were moved.
int SortAndPreorder(ImageList& images, const std::optional<std::string>& preorderKey,
                    const std::vector<std::string>& preorderList);

// After the move, on the main thread: while the pack timestamp is active and no pre-order key has
// ever been stored, remember the key of the first picture after the moved block.
void RememberPreorderKey(const ImageList& images, int movedCount, const PreorderContext& context);

} // namespace pg
