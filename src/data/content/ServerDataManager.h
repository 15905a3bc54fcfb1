#pragma once
// Reads from the content servers. Every request walks the server list, starting with the server
// that answered last (the configured default until one has), and the first server that answers
// wins and becomes the current one. There is no pause between servers and no retry.
//
// Main thread only. The walk copies the list when it starts, so a list applied meanwhile does not
// change a walk under way.
#include "services/config/GameConfig.h"
#include "data/content/ContentAddress.h"
#include "data/library/IVersionedData.h"
#include "base/Result.h"
#include "data/net/NetworkManager.h"
#include "engine/time/Task.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pg {

class IServerDataManager {
public:
    virtual ~IServerDataManager() = default;
    virtual void SetServers(std::vector<std::string> servers) = 0;
    // Documents: see ServerDataManager::GetServerVersion (templates cannot be virtual; the
    // interface keeps the list and the binary files).
    virtual Task<Result<NetworkManager::Bytes>> GetServerBinaryFile(std::string networkPath) = 0;
};

class ServerDataManager final : public IServerDataManager {
public:
    // Time-out of one picture-image request, in seconds.
    static constexpr int kBinaryTimeoutSeconds = 10;

    explicit ServerDataManager(const GameConfig& gameConfig) : gameConfig_(gameConfig) {}

    void SetServers(std::vector<std::string> servers) override { servers_ = std::move(servers); }
    const std::vector<std::string>& Servers() const { return servers_; }
    const std::string& CurrentServer() const { return currentServer_; }

    // The document at networkPath (relative to the release sub-path) from the first server that
    // gives one that parses; its Version is set to `version`.
    template <VersionedDocument T>
    Task<Result<T>> GetServerVersion(std::string networkPath, std::int64_t version);

    Task<Result<NetworkManager::Bytes>> GetServerBinaryFile(std::string networkPath) override;

    // The order of this walk: the current server first, then the rest of the list.
    std::vector<std::string> WalkOrder();
    // The request address on that server, or none for a base that is not an absolute address.
    std::optional<std::string> AddressOn(const std::string& base, const std::string& networkPath) const;

private:
    const GameConfig& gameConfig_;
    std::string currentServer_;
    std::vector<std::string> servers_;
};

template <VersionedDocument T>
Task<Result<T>> ServerDataManager::GetServerVersion(std::string networkPath, std::int64_t version) {
    std::vector<std::string> walk = WalkOrder();
    for (const std::string& base : walk) {
        std::optional<std::string> url = AddressOn(base, networkPath);
        if (!url) continue;
        Result<T> document = co_await NetworkManager::GetRequestTask<T>(*url, 0);
        if (!document) continue;
        document->Version = version;
        currentServer_ = base;
        co_return std::move(*document);
    }
    co_return Error("no server gave " + networkPath);
}

} // namespace pg
