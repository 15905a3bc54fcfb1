#pragma once
// Files reached through a web request (the shipped content of a phone build lives inside its
// package and is read this way; on the desktop it is read as plain files, LoadingStreaming.h).
// The request's own error state is not looked at: a failed request yields whatever its body
// holds, which for a failed transfer is nothing.
#include "data/net/NetworkManager.h"
#include "engine/time/Task.h"
#include "platform/Files.h"

#include <functional>
#include <optional>
#include <string>

namespace pg {

class LoadingRequest {
public:
    using DownloadHandler = NetworkManager::DownloadResult;
    using Callback = std::function<void(const DownloadHandler*)>;

    // Starts a GET (no time-out) as a routine of the current scheduler and calls back on the main
    // thread when it completes; with null at once for an empty address.
    static void LoadWebRequest(std::string url, Callback callback);

    // The downloaded bytes or text; none for an empty address or an empty body.
    static Task<std::optional<files::Bytes>> LoadFileBytesAsync(std::string url);
    static Task<std::optional<std::string>> LoadFileStringAsync(std::string url);
};

} // namespace pg
