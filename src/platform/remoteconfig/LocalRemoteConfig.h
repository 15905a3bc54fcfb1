#pragma once
// The in-process remote configuration: defaults in memory, and a state file in the private folder
// that keeps the last fetched values, the values last activated and the last fetch status across
// runs. Values activated in an earlier run are active again from the start of the next one. Where
// new values come from is a plugged-in fetcher; without one every fetch fails.
#include "platform/remoteconfig/RemoteConfigPlatform.h"

#include <filesystem>
#include <memory>

namespace pg::remoteconfig {

class LocalRemoteConfig final : public RemoteConfigPlatform {
public:
    // Reads the state file; a missing or unreadable file starts empty (the latter is logged).
    explicit LocalRemoteConfig(std::filesystem::path stateFile, RemoteConfigFetcher* fetcher = nullptr);
    ~LocalRemoteConfig() override;
    static std::filesystem::path DefaultStateFile(); // remote_config.json in the state folder

    void SetFetcher(RemoteConfigFetcher* fetcher) { fetcher_ = fetcher; }

    void SetDefaults(Values defaults) override { defaults_ = std::move(defaults); }
    void Fetch(std::function<void(Result<void>)> done) override;
    bool Activate() override;
    std::string GetValue(std::string_view key) const override;
    FetchStatus LastFetchStatus() const override { return status_; }

private:
    void Load();
    void Save() const;

    std::filesystem::path stateFile_;
    RemoteConfigFetcher* fetcher_;
    Values defaults_;
    Values fetched_;
    Values active_;
    bool hasFetched_ = false;
    FetchStatus status_ = FetchStatus::NoFetchYet;
    // Lets a late fetch answer notice that this object is gone.
    std::shared_ptr<LocalRemoteConfig*> self_;
};

} // namespace pg::remoteconfig
