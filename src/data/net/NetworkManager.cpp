#include "data/net/NetworkManager.h"

#include <algorithm>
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
    result.Text = request.Text();
    result.Headers = request.Headers();
    result.Data = request.TakeBody();
    return result;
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
    DownloadResult result = ToDownloadResult(request);
    if (waitFrameBeforeDispose) co_await Delay(0.02);
    co_return result;
}

Task<std::optional<NetworkManager::Bytes>> NetworkManager::GetFileRequestTask(std::string url, int timeout) {
    DownloadResult response = co_await GetRequestTask(std::move(url), timeout, true);
    if (!response.Success) co_return std::nullopt;
    if (IsTextResponse(response)) co_return std::nullopt;
    co_return std::move(response.Data);
}

} // namespace pg
