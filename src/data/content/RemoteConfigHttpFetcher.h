#pragma once
// Remote configuration over HTTP: fetches the remote configuration document, a JSON object of
// key → text, from the content server (the same base address and release sub-path as every other
// document). Plugged into the in-process remote configuration (LocalRemoteConfig), which keeps the
// last fetch and its status in the private folder and activates on request.
//
//   RemoteConfigHttpFetcher fetcher(config);
//   AppServices::Options options{.Fetcher = &fetcher};
//
// A number or true/false in the document is taken as its text ("3", "true"); objects, arrays
// and null are skipped with a log line. A document that is not a JSON object fails the fetch.
#include "services/config/GameConfig.h"
#include "engine/time/Lifetime.h"
#include "engine/time/Task.h"
#include "platform/remoteconfig/RemoteConfigPlatform.h"

#include <string>
#include <string_view>

namespace pg {

class RemoteConfigHttpFetcher final : public remoteconfig::RemoteConfigFetcher {
public:
    // The document's path under the release sub-path (the game configuration has no setting for
    // it yet).
    static constexpr std::string_view kDocumentPath = "remote_config.json";
    static constexpr int kTimeoutSeconds = 10;

    explicit RemoteConfigHttpFetcher(const GameConfig& config, std::string documentPath = std::string(kDocumentPath))
        : config_(config), documentPath_(std::move(documentPath)) {}

    // Answers on the main thread, once, after the request (the current scheduler runs it).
    void Fetch(std::function<void(Result<remoteconfig::Values>)> done) override;
    Task<> FetchTask(std::function<void(Result<remoteconfig::Values>)> done);

    static Result<remoteconfig::Values> ParseValues(std::string_view json);

private:
    const GameConfig& config_;
    std::string documentPath_;
    Lifetime lifetime_;
};

} // namespace pg
