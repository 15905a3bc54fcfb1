/*
 * Runs GETs as coroutines: the client is polled until the request is done, then Finish turns it
 * into an Answer or an error. ToAnswer separates transport failures from server answers, and
 * DecodeBody handles a compressed body on a worker. GetDocumentRequestTask wraps that path in the
 * conditional cache, while GetFileRequestTask builds on GetRequestTask and narrows its answer to
 * bytes. The routines share the cache folder, which is read as a document request starts, so set
 * it beforehand.
 */
#include "data/net/NetworkManager.h"

#include "data/net/ConditionalCache.h"
#include "engine/time/Background.h"
#include "platform/http/HttpContent.h"

#include <algorithm>
#include <memory>
#include <cctype>

namespace pg {

Result<NetworkManager::Answer> NetworkManager::ToAnswer(http::HttpRequest& request) {
    if (!request.Done()) return Error("The request did not finish");
    const http::RequestResult outcome = request.Result();
    // ProtocolError passes because the server did answer: a 404 becomes an Answer with Status 404
    // and a non-empty StatusLine, while other failures end here.
    if (outcome != http::RequestResult::Success && outcome != http::RequestResult::ProtocolError)
        return Error(request.Error().empty() ? std::string(http::ToString(outcome)) : request.Error());
    Answer answer;
    answer.Status = request.StatusCode();
    if (outcome == http::RequestResult::ProtocolError)
        answer.StatusLine = request.Error().empty() ? "HTTP status " + std::to_string(answer.Status) : request.Error();
    answer.Headers = request.Headers();
    answer.Data = request.TakeBody();
    if (!http::IsEncoded(answer.Headers)) answer.Text = TextOf(answer.Data);
    return answer;
}

std::string NetworkManager::TextOf(const Bytes& data) {
    std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    // Drops a leading UTF-8 byte order mark, so the bytes EF BB BF 7B 7D give "{}". Data keeps the
    // mark.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return std::string(text);
}

Result<NetworkManager::Answer> NetworkManager::DecodeBody(Answer answer) {
    auto decoded = http::DecodeContent(answer.Headers, std::move(answer.Data), http::RequestOptions{}.MaxBodyBytes);
    if (!decoded.Ok()) {
        Log::Warning("[NetworkManager] " + decoded.Message() + "; the answer is dropped");
        return Error(decoded.Err());
    }
    answer.Data = std::move(decoded).Value();
    answer.Text = TextOf(answer.Data);
    return answer;
}

Task<Result<NetworkManager::Answer>> NetworkManager::Finish(http::HttpRequest& request) {
    Result<Answer> result = ToAnswer(request);
    // A compressed body is inflated and checked on a worker: a small answer can inflate to many
    // megabytes, which would hold the frame.
    if (!result || !http::IsEncoded(result->Headers)) co_return result;
    // The worker gets a shared pointer, so passing the argument on copies no body; the lambda then
    // moves the answer out of it.
    auto received = std::make_shared<Answer>(std::move(result).Value());
    auto decode = [](std::shared_ptr<Answer> raw) { return DecodeBody(std::move(*raw)); };
    co_return co_await RunInBackground(decode, received);
}

bool NetworkManager::IsTextResponse(const Answer& answer) {
    std::optional<std::string> type = http::FindHeader(answer.Headers, "Content-Type");
    if (!type) return false;
    std::string lower = *type;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The test is for a charset, not a media type: "Text/HTML; Charset=UTF-8" counts as text, a
    // bare "text/plain" does not.
    return lower.find("charset") != std::string::npos;
}

Task<Result<NetworkManager::Answer>> NetworkManager::GetRequestTask(std::string url, int timeout,
                                                                    bool waitFrameBeforeDispose) {
    http::HttpClient& client = http::HttpClient::Main();
    http::HttpRequest request = client.Get({.Url = std::move(url), .TimeoutSeconds = timeout});
    // Capturing by reference works because both live in or beyond this coroutine's frame, which
    // stays in place while it is suspended.
    co_await WaitUntil([&client, &request] {
        client.Poll();
        return request.Done();
    });
    Result<Answer> result = co_await Finish(request);
    if (waitFrameBeforeDispose) co_await Delay(0.02);
    co_return result;
}

namespace {
std::filesystem::path& ConditionalFolderPath() {
    static std::filesystem::path folder;
    return folder;
}
} // namespace

void NetworkManager::SetConditionalFolder(std::filesystem::path folder) { ConditionalFolderPath() = std::move(folder); }
const std::filesystem::path& NetworkManager::ConditionalFolder() { return ConditionalFolderPath(); }

Task<Result<NetworkManager::Answer>> NetworkManager::GetDocumentRequestTask(std::string url, int timeout) {
    ConditionalCache cache(ConditionalFolder());
    std::optional<ConditionalCache::Entry> kept = cache.Find(url);
    http::HttpClient& client = http::HttpClient::Main();
    http::HttpRequest request = client.Get({.Url = url,
                                            .TimeoutSeconds = timeout,
                                            .Headers = kept ? ConditionalCache::RequestHeaders(*kept)
                                                            : std::vector<std::pair<std::string, std::string>>{}});
    co_await WaitUntil([&client, &request] {
        client.Poll();
        return request.Done();
    });
    // Taken from the request rather than the answer: if Finish fails to decode the 304's body, the
    // kept body below can still be delivered, only without the new headers.
    const bool notModified = request.Result() == http::RequestResult::ProtocolError && request.StatusCode() == 304;
    Result<Answer> result = co_await Finish(request);
    if (kept && notModified) {
        // Not modified is an answer: the body kept from before.
        Answer answer;
        if (result) answer = std::move(result).Value();
        answer.Status = 304;
        answer.NotModified = true;
        answer.StatusLine.clear();
        answer.Data = std::move(kept->Body);
        answer.Text = std::string(answer.Data.begin(), answer.Data.end());
        if (answer.Text.starts_with("\xEF\xBB\xBF")) answer.Text.erase(0, 3);
        co_return answer;
    }
    // A 304 with no kept entry also gets here; its status is outside 200 to 299, so it is not
    // remembered and reaches the caller as an unsuccessful answer.
    if (result && result->Succeeded()) cache.Remember(url, result->Headers, result->Data);
    co_return result;
}

Task<Result<NetworkManager::Bytes>> NetworkManager::GetFileRequestTask(std::string url, int timeout) {
    Result<Answer> response = co_await GetRequestTask(std::move(url), timeout, true);
    if (!response) co_return Error(response.Err());
    // The status is checked before the content type, so a 404 page in HTML is reported by its
    // status line and not as text.
    if (!response->Succeeded()) co_return Error(response->StatusLine);
    if (IsTextResponse(*response)) co_return Error("the answer is text, not a file");
    co_return std::move(response->Data);
}

} // namespace pg
