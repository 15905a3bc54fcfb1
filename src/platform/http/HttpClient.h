#pragma once
// GET requests on libcurl's multi interface, driven from the main thread without blocking it.
//
// Why the multi interface rather than a worker thread: every transfer advances inside Poll(), on
// the thread that owns the client, so results never cross threads, there are no locks, and a
// request that is dropped is cancelled at once (no thread left running to finish it). DNS look-ups
// use libcurl's threaded resolver, so Poll() never waits on the network.
//
//   http::HttpClient& client = http::HttpClient::Main();
//   http::HttpRequest request = client.Get({.Url = url, .TimeoutSeconds = 10});
//   ... each frame: client.Poll(); if (request.Done()) use request.Result(), Body(), Headers() ...
//
// Requests accept gzip and deflate; a body comes as the server sent it (Content-Encoding kept), for
// the caller to decode with DecodeContent (HttpContent.h) away from the polling thread.
// Only http and https are allowed, redirects included. Bodies larger than MaxBodyBytes are
// refused (a data-processing error) so that a hostile server cannot exhaust memory. A transfer
// that fails (connection or data-processing error) carries no body: a partial download is never
// mistaken for a whole one. While the network is forced off (SetForcedOffline, the --offline
// flag) every request fails at once as a connection error.
#include "platform/http/HttpHeaders.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace pg::http {

enum class RequestResult {
    InProgress,
    Success,             // a whole response with a 2xx status
    ConnectionError,     // no whole response: refused, unreachable, timed out, cut off, bad address
    ProtocolError,       // a whole response with a status that is not 2xx (304 Not Modified included)
    DataProcessingError, // the response could not be taken in (too large, bad encoding)
};

const char* ToString(RequestResult result);

struct RequestOptions {
    std::string Url;
    // Whole-transfer time-out in seconds; 0 or less sets none.
    int TimeoutSeconds = 0;
    std::size_t MaxBodyBytes = std::size_t{64} << 20;
    // With no time-out, a transfer that receives nothing for this long is ended as a connection
    // error, so a stalled server cannot keep a request open forever. 0 disables the guard.
    int StallSeconds = 60;
    // Extra request headers (name, value), for example If-None-Match. Values must not hold line breaks.
    std::vector<std::pair<std::string, std::string>> Headers = {};
};

class HttpClient;

// One GET. Destroying it cancels the transfer when it is still running. Move-only.
class HttpRequest {
public:
    HttpRequest();
    HttpRequest(HttpRequest&&) noexcept;
    HttpRequest& operator=(HttpRequest&&) noexcept;
    ~HttpRequest();

    bool Done() const;
    RequestResult Result() const;
    long StatusCode() const;          // 0 when no response arrived
    const std::string& Error() const; // empty when there was no error
    std::span<const std::uint8_t> Body() const;
    std::vector<std::uint8_t> TakeBody();
    std::string Text() const; // the body as UTF-8 text, a leading byte-order mark removed
    const http::Headers& Headers() const;

    struct Transfer;

private:
    friend class HttpClient;
    explicit HttpRequest(std::unique_ptr<Transfer> transfer);
    void Release();
    const Transfer& State() const; // a finished "No request" for an empty handle
    std::unique_ptr<Transfer> transfer_;
};

class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The client of the main thread, used by the game's requests; use it from that thread only.
    static HttpClient& Main();

    // Starts a GET at once; it advances on later Poll() calls.
    HttpRequest Get(const RequestOptions& options);

    // Advances every transfer and completes finished ones. Never blocks; call it once per frame
    // (waiting code may also call it while it checks for completion).
    void Poll();

    int InFlight() const;

    struct Multi;

private:
    std::shared_ptr<Multi> multi_;
};

} // namespace pg::http
