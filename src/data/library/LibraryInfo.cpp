/*
 * Moves the library between JSON text and Images, and orders it in two steps: a sort on a worker,
 * then the key bookkeeping.
 */
#include "data/library/LibraryInfo.h"

#include "engine/time/Background.h"

#include <functional>

namespace pg {

bool LibraryInfo::Parse(std::string_view json) {
    return json::ReadDocument(json, Images);
}

std::string LibraryInfo::ToJson() const {
    return json::Dump(json::Write(Images));
}

Task<> LibraryInfo::Reorder(std::optional<std::string> preorderKey, PreorderContext context) {
    if (Images.empty()) co_return;
    std::vector<std::string> preorder;
    if (context.GetPreOrderList) preorder = context.GetPreOrderList();
    // std::ref lets the worker reorder this object's own list, so the object must outlive the
    // task.
    int moved = co_await RunInBackground(SortAndPreorder, std::ref(Images), preorderKey, preorder);
    RememberPreorderKey(Images, moved, context);
}

} // namespace pg
