/*
 * Fetches whole files through NetworkManager, either with a callback from a started routine or as
 * an awaitable task. Emptiness of the body is the one sign of failure the tasks look at, so a file
 * of length 0 also gives none.
 */
#include "data/storage/LoadingRequest.h"

#include "engine/time/Routines.h"

namespace pg {
namespace {

Task<> Request(std::string url, LoadingRequest::Callback callback) {
    LoadingRequest::DownloadHandler handler = co_await NetworkManager::GetRequestTask(std::move(url), 0, false);
    // The pointer refers to a local of this routine, so a callback must copy what it wants to
    // keep.
    if (callback) callback(&handler);
}

} // namespace

void LoadingRequest::LoadWebRequest(std::string url, Callback callback) {
    if (url.empty()) {
        // This call happens before LoadWebRequest returns, unlike the one made by the routine.
        if (callback) callback(nullptr);
        return;
    }
    StartRoutine(Request(std::move(url), std::move(callback)));
}

Task<std::optional<files::Bytes>> LoadingRequest::LoadFileBytesAsync(std::string url) {
    if (url.empty()) co_return std::nullopt;
    DownloadHandler handler = co_await NetworkManager::GetRequestTask(std::move(url), 0, false);
    if (handler.Data.empty()) co_return std::nullopt;
    co_return std::move(handler.Data);
}

Task<std::optional<std::string>> LoadingRequest::LoadFileStringAsync(std::string url) {
    if (url.empty()) co_return std::nullopt;
    DownloadHandler handler = co_await NetworkManager::GetRequestTask(std::move(url), 0, false);
    if (handler.Data.empty()) co_return std::nullopt;
    co_return std::move(handler.Text);
}

} // namespace pg
