#include "data/net/NetworkManager.h"

#include "data/net/ConditionalCache.h"
#include "engine/time/Background.h"
#include "platform/http/HttpContent.h"

#include <algorithm>
#include <memory>
#include <cctype>

namespace pg {

NetworkManager::DownloadResult NetworkManager::ToDownloadResult(http::HttpRequest& request) {
    DownloadResult result;
    if (!request.Done()) {
        result.Error = "The request did not finish";
        return result;
    }
    result.Success = request.Result() == http::RequestResult::Success;
    if (!request.Error().empty()) result.Error = request.Error();
    result.Headers = request.Headers();
    result.Data = request.TakeBody();
    if (!http::IsEncoded(result.Headers)) result.Text = TextOf(result.Data);
    return result;
}

std::string NetworkManager::TextOf(const Bytes& data) {
    std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return std::string(text);
}

NetworkManager::DownloadResult NetworkManager::DecodeBody(DownloadResult result) {
    auto decoded = http::DecodeContent(result.Headers, std::move(result.Data), http::RequestOptions{}.MaxBodyBytes);
    if (!decoded.Ok()) {
        Log::Warning("[NetworkManager] " + decoded.Message() + "; the answer is dropped");
        result.Success = false;
        result.Error = decoded.Message();
        result.Data.clear();
        result.Text.clear();
        return result;
    }
    result.Data = std::move(decoded).Value();
    result.Text = TextOf(result.Data);
    return result;
}

Task<NetworkManager::DownloadResult> NetworkManager::Finish(http::HttpRequest& request) {
    DownloadResult result = ToDownloadResult(request);
    // A compressed body is inflated and checked on a worker: a small answer can inflate to many
    // megabytes, which would hold the frame.
    if (!http::IsEncoded(result.Headers)) co_return result;
    auto received = std::make_shared<DownloadResult>(std::move(result));
    auto decode = [](std::shared_ptr<DownloadResult> raw) { return DecodeBody(std::move(*raw)); };
    co_return co_await RunInBackground(decode, received);
}

bool NetworkManager::IsTextResponse(const DownloadResult& result) {
    std::optional<std::string> type = http::FindHeader(result.Headers, "Content-Type");
    if (!type) return false;
    std::string lower = *type;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("charset") != std::string::npos;
}

Task<NetworkManager::DownloadResult> NetworkManager::GetRequestTask(std::string url, int timeout,
                                                                    bool waitFrameBeforeDispose) {
    http::HttpClient& client = http::HttpClient::Main();
    http::HttpRequest request = client.Get({.Url = std::move(url), .TimeoutSeconds = timeout});
    co_await WaitUntil([&client, &request] {
        client.Poll();
        return request.Done();
    });
    DownloadResult result = co_await Finish(request);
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

Task<NetworkManager::DownloadResult> NetworkManager::GetDocumentRequestTask(std::string url, int timeout) {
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
    const bool notModified = request.Result() == http::RequestResult::ProtocolError && request.StatusCode() == 304;
    DownloadResult result = co_await Finish(request);
    if (kept && notModified) {
        result.Success = true;
        result.NotModified = true;
        result.Error.reset();
        result.Data = std::move(kept->Body);
        result.Text = std::string(result.Data.begin(), result.Data.end());
        if (result.Text.starts_with("\xEF\xBB\xBF")) result.Text.erase(0, 3);
    } else if (result.Success) {
        cache.Remember(url, result.Headers, result.Data);
    }
    co_return result;
}

Task<std::optional<NetworkManager::Bytes>> NetworkManager::GetFileRequestTask(std::string url, int timeout) {
    DownloadResult response = co_await GetRequestTask(std::move(url), timeout, true);
    if (!response.Success) co_return std::nullopt;
    if (IsTextResponse(response)) co_return std::nullopt;
    co_return std::move(response.Data);
}

} // namespace pg
