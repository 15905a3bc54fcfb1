/*
 * Keeps remote values in three maps and carries them between runs in one JSON file. A fetch
 * replaces only the fetched map, activation copies that map over the active one, and lookups read
 * the active map before the defaults. The constructor loads the file; a finished fetch and an
 * effective activation each write it again.
 */
#include "platform/remoteconfig/LocalRemoteConfig.h"

#include "base/Log.h"
#include "platform/Files.h"
#include "platform/Paths.h"

#include <nlohmann/json.hpp>

namespace pg::remoteconfig {
namespace {

using Json = nlohmann::json;

// Members that are not strings are dropped, so {"a":"1","b":2} yields only a.
Values ReadValues(const Json& object) {
    Values values;
    if (!object.is_object()) return values;
    for (const auto& [key, value] : object.items())
        if (value.is_string()) values[key] = value.get<std::string>();
    return values;
}

} // namespace

std::string_view FetchStatusName(FetchStatus status) {
    switch (status) {
    case FetchStatus::NoFetchYet: return "none";
    case FetchStatus::Success: return "success";
    case FetchStatus::Failure: return "failure";
    case FetchStatus::Pending: return "pending";
    }
    return "none";
}

LocalRemoteConfig::LocalRemoteConfig(std::filesystem::path stateFile, RemoteConfigFetcher* fetcher)
    : stateFile_(std::move(stateFile)), fetcher_(fetcher), self_(std::make_shared<LocalRemoteConfig*>(this)) {
    Load();
}

// An answer that is already running may hold the shared pointer past this point, so the pointer
// inside is cleared as well.
LocalRemoteConfig::~LocalRemoteConfig() { *self_ = nullptr; }

std::filesystem::path LocalRemoteConfig::DefaultStateFile() { return paths::StateFolder() / "remote_config.json"; }

void LocalRemoteConfig::Load() {
    if (!files::Exists(stateFile_)) return;
    auto text = files::ReadText(stateFile_, 4 << 20);
    // With exceptions off, malformed text gives a discarded value, which is no object, so the
    // check below covers failed reads and bad JSON alike.
    Json state = text ? Json::parse(*text, nullptr, false) : Json();
    if (!state.is_object()) {
        Log::Warning("remote config: ignoring unreadable " + stateFile_.string());
        return;
    }
    if (state.contains("fetched")) {
        fetched_ = ReadValues(state["fetched"]);
        // An empty object still counts as fetched, and activating it clears the active values.
        hasFetched_ = state["fetched"].is_object();
    }
    if (state.contains("active")) active_ = ReadValues(state["active"]);
    // A fetch cut short by the end of the last run counts as failed.
    const Json& statusJson = state["last_fetch_status"];
    std::string status = statusJson.is_string() ? statusJson.get<std::string>() : "";
    status_ = status == "success" ? FetchStatus::Success
            : status == "failure" || status == "pending" ? FetchStatus::Failure
                                                          : FetchStatus::NoFetchYet;
}

void LocalRemoteConfig::Save() const {
    Json state = {{"last_fetch_status", FetchStatusName(status_)}, {"active", active_}};
    if (hasFetched_) state["fetched"] = fetched_;
    // Invalid UTF-8 in a value is replaced instead of making dump throw.
    auto written = files::WriteAtomic(stateFile_, state.dump(2, ' ', false, Json::error_handler_t::replace));
    if (!written) Log::Warning("remote config: " + written.Message());
}

void LocalRemoteConfig::Fetch(std::function<void(Result<void>)> done) {
    if (!fetcher_) {
        status_ = FetchStatus::Failure;
        Save();
        if (done) done(Error("no fetcher"));
        return;
    }
    // Set before the call because the fetcher may answer at once; set afterwards, it would
    // overwrite the result.
    status_ = FetchStatus::Pending;
    std::weak_ptr<LocalRemoteConfig*> weak = self_;
    fetcher_->Fetch([weak, done = std::move(done)](Result<Values> result) {
        auto alive = weak.lock();
        if (!alive || !*alive) return;
        LocalRemoteConfig& self = **alive;
        Result<void> outcome;
        if (result) {
            self.fetched_ = std::move(result).Value();
            self.hasFetched_ = true;
            self.status_ = FetchStatus::Success;
        } else {
            Log::Info("remote config: fetch failed: " + result.Message());
            // The values of an earlier successful fetch stay and can still be activated.
            self.status_ = FetchStatus::Failure;
            outcome = Error(result.Err());
        }
        // Status and values are final and written before the callback, so it can call Activate
        // right away.
        self.Save();
        if (done) done(std::move(outcome));
    });
}

bool LocalRemoteConfig::Activate() {
    // Fetching {"a":"1"} while the same map is active returns false and writes nothing.
    if (!hasFetched_ || fetched_ == active_) return false;
    active_ = fetched_;
    Save();
    return true;
}

std::string LocalRemoteConfig::GetValue(std::string_view key) const {
    // An active value that is empty text still wins over the default.
    if (auto it = active_.find(key); it != active_.end()) return it->second;
    if (auto it = defaults_.find(key); it != defaults_.end()) return it->second;
    return {};
}

} // namespace pg::remoteconfig
