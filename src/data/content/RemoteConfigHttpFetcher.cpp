/*
 * Downloads one JSON document and turns it into a flat map of key to text. Fetch starts FetchTask
 * as a routine tied to lifetime_; FetchTask builds the address, awaits the request and passes the
 * body to ParseValues. A missing address, a failed request and an unusable body all reach the
 * caller as an Error through the same callback, which may be empty.
 */
#include "data/content/RemoteConfigHttpFetcher.h"

#include "data/content/ContentAddress.h"
#include "data/net/NetworkManager.h"
#include "base/Log.h"
#include "engine/time/Routines.h"
#include "platform/json/Json.h"

namespace pg {

Result<remoteconfig::Values> RemoteConfigHttpFetcher::ParseValues(std::string_view text) {
    auto parsed = json::ParseObject(text);
    if (!parsed.Ok()) return Error("the remote configuration is not a JSON object: " + parsed.Message());
    remoteconfig::Values values;
    for (const auto& [key, value] : parsed->items()) {
        if (value.is_string()) {
            values[key] = value.get<std::string>();
        } else if (value.is_number() || value.is_boolean()) {
            // dump() gives the JSON spelling, which for a string would keep the quotes; that is
            // why strings take the branch above.
            values[key] = value.dump();
        } else {
            Log::Warning("[RemoteConfigHttpFetcher] value of " + key + " is not a text; skipped");
        }
    }
    return values;
}

void RemoteConfigHttpFetcher::Fetch(std::function<void(Result<remoteconfig::Values>)> done) {
    StartRoutine(lifetime_, FetchTask(std::move(done)));
}

Task<> RemoteConfigHttpFetcher::FetchTask(std::function<void(Result<remoteconfig::Values>)> done) {
    std::optional<std::string> url =
        content::BuildContentAddress(config_.DefaultServerApiUrl, config_.SubUrlByRT, documentPath_);
    if (!url) {
        if (done) done(Error("no content server address"));
        co_return;
    }
    Result<NetworkManager::Answer> response = co_await NetworkManager::GetDocumentRequestTask(*url, kTimeoutSeconds);
    // A response can arrive and still not have succeeded, so both are checked before Text is read.
    // The message comes from StatusLine when there was an answer.
    Result<remoteconfig::Values> values = response && response->Succeeded()
        ? ParseValues(response->Text)
        : Result<remoteconfig::Values>(Error("remote configuration request failed: " +
                                             (response ? response->StatusLine : response.Message())));
    if (!values.Ok()) Log::Warning("[RemoteConfigHttpFetcher] " + values.Message());
    if (done) done(std::move(values));
}

} // namespace pg
