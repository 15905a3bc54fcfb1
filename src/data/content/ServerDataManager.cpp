/*
 * Tries servers one after another until one delivers the file, remembering the one that did in
 * currentServer_ so that the next walk begins there.
 */
#include "data/content/ServerDataManager.h"

#include <algorithm>

namespace pg {

std::vector<std::string> ServerDataManager::WalkOrder() {
    if (currentServer_.empty()) currentServer_ = gameConfig_.DefaultServerApiUrl;
    std::vector<std::string> walk = servers_;
    auto it = std::find(walk.begin(), walk.end(), currentServer_);
    // Taking the current server out before putting it in front avoids asking it twice: A, B, C
    // with B current becomes B, A, C. A current server that is not in the list is still tried
    // first.
    if (it != walk.end()) walk.erase(it);
    walk.insert(walk.begin(), currentServer_);
    return walk;
}

std::optional<std::string> ServerDataManager::AddressOn(const std::string& base, const std::string& networkPath) const {
    return content::BuildContentAddress(base, gameConfig_.SubUrlByRT, networkPath);
}

Task<Result<NetworkManager::Bytes>> ServerDataManager::GetServerBinaryFile(std::string networkPath) {
    std::vector<std::string> walk = WalkOrder();
    for (const std::string& base : walk) {
        std::optional<std::string> url = AddressOn(base, networkPath);
        if (!url) continue;
        Result<NetworkManager::Bytes> bytes = co_await NetworkManager::GetFileRequestTask(*url, kBinaryTimeoutSeconds);
        if (!bytes) continue;
        // Set only on success, so a walk in which every server fails leaves the starting point as
        // it was.
        currentServer_ = base;
        co_return std::move(*bytes);
    }
    co_return Error("no server gave " + networkPath);
}

} // namespace pg
