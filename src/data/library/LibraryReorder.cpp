#include "data/library/LibraryReorder.h"

#include "base/Log.h"

#include <algorithm>
#include <unordered_set>

namespace pg {

int SortAndPreorder(ImageList& images, const std::optional<std::string>& preorderKey,
                    const std::vector<std::string>& preorderList) {
    // std::string compares bytes as unsigned char: the ordinal order of the keys' code units.
    std::stable_sort(images.begin(), images.end(),
                     [](const ImageInfoPtr& a, const ImageInfoPtr& b) { return a->Key > b->Key; });

    std::size_t position = 0;
    if (preorderKey) {
        std::unordered_set<std::string_view> preordered(preorderList.begin(), preorderList.end());
        auto found = std::find_if(images.begin(), images.end(), [&](const ImageInfoPtr& image) {
            return image->Key <= *preorderKey && !preordered.contains(image->Key);
        });
        long index = found == images.end() ? -1 : static_cast<long>(found - images.begin());
        Log::Info("get preorderKey: " + *preorderKey + ". Found index =" + std::to_string(index));
        position = index < 0 ? 0 : static_cast<std::size_t>(index);
    }

    int moved = 0;
    // From the last key to the first, each inserted at the same place: the block ends up in the
    // list's own order. The place is not shifted when an entry is taken from above it.
    for (auto key = preorderList.rbegin(); key != preorderList.rend(); ++key) {
        auto found = std::find_if(images.begin(), images.end(),
                                  [&](const ImageInfoPtr& image) { return image->Key == *key; });
        if (found == images.end()) continue;
        ImageInfoPtr image = std::move(*found);
        images.erase(found);
        images.insert(images.begin() + static_cast<long>(std::min(position, images.size())), std::move(image));
        ++moved;
    }
    return moved;
}

void RememberPreorderKey(const ImageList& images, int movedCount, const PreorderContext& context) {
    if (!context.PackTimestampActive || !context.PackTimestampActive()) return;
    if (!context.HasStoredPreorderKey || context.HasStoredPreorderKey()) return;
    if (movedCount < 0) return;
    // The key marks where later library pictures end, so it is a library picture's: daily keys are
    // future dates (and own pictures are not the server's), and either would keep every later
    // picture below the block. The first library picture after the block is remembered.
    for (std::size_t i = static_cast<std::size_t>(movedCount); i < images.size(); ++i) {
        const ImageInfoPtr& image = images[i];
        if (!image || image->daily || image->UserCreated) continue;
        if (context.StorePreorderKey) context.StorePreorderKey(image->Key);
        Log::Info("saved PreorderKey[" + std::to_string(i) + "]: " + image->Key);
        return;
    }
}

} // namespace pg
