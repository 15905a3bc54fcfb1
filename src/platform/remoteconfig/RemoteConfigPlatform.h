#pragma once
// The remote configuration service as the game sees it: named text values with defaults; a fetch
// brings new values, and only an activation makes them the ones that are read.
#include "base/Result.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace pg::remoteconfig {

using Values = std::map<std::string, std::string, std::less<>>;

enum class FetchStatus { NoFetchYet, Success, Failure, Pending };
std::string_view FetchStatusName(FetchStatus status);

// Gets the newest published values (for example over HTTP). It may answer at once or later, but
// always on the main thread and exactly once per call.
class RemoteConfigFetcher {
public:
    virtual ~RemoteConfigFetcher() = default;
    virtual void Fetch(std::function<void(Result<Values>)> done) = 0;
};

class RemoteConfigPlatform {
public:
    virtual ~RemoteConfigPlatform() = default;

    virtual void SetDefaults(Values defaults) = 0;
    // Always asks (no cache expiry); `done` learns whether new values came (the last-fetch status
    // is then Success) or why not (Failure).
    virtual void Fetch(std::function<void(Result<void>)> done) = 0;
    // Makes the last fetched values the active ones; false when there was nothing to activate.
    virtual bool Activate() = 0;
    // The active value, else the default, else empty text.
    virtual std::string GetValue(std::string_view key) const = 0;
    virtual FetchStatus LastFetchStatus() const = 0;
};

} // namespace pg::remoteconfig
