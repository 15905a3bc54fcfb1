#pragma once
// The one place the game makes requests to the content server: three GETs, each a routine that
// resumes on the main thread.
//
//   auto raw = co_await NetworkManager::GetRequestTask(url, 10, false);        // everything
//   Result<PageList> page = co_await NetworkManager::GetRequestTask<PageList>(url, 0);
//   Result<Bytes> png = co_await NetworkManager::GetFileRequestTask(url, 10);
//
// Requests advance while their routine waits (the wait polls the main thread's HTTP client once
// per frame), so any number can be in flight without holding up the frame. A document is parsed
// on a background worker. Error responses are parsed like any other body (a server that answers
// 500 with a valid document still delivers it); a transfer that did not complete never yields a
// document or file, because a failed transfer carries no body: it is an error, while a whole
// answer of any status is an Answer. Document requests are
// conditional once an answer with validators was kept (SetConditionalFolder).
#include "data/library/IVersionedData.h"
#include "base/Log.h"
#include "base/Result.h"
#include "engine/time/Routines.h"
#include "engine/time/Task.h"
#include "platform/http/HttpClient.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pg {

class NetworkManager {
public:
    using Bytes = std::vector<std::uint8_t>;

    // A whole answer of the server, whatever its status. A request that brought none (refused,
    // timed out, cut off, a body that does not decode) is an error instead.
    struct Answer {
        long Status = 0;          // the HTTP status
        std::string StatusLine;   // why the answer is no success (its status line); empty for a success
        std::string Text;         // the body as text
        Bytes Data;               // the body
        http::Headers Headers;    // names as received, looked up without regard to case
        bool NotModified = false; // a 304 answer: the body is the one kept from before

        // A 2xx status, or a 304 answered with the body kept from before.
        bool Succeeded() const { return NotModified || (Status >= 200 && Status < 300); }
    };

    // Where document answers that carry an ETag or Last-Modified are kept, so that later
    // requests for them are conditional (see ConditionalCache.h); empty (the default) keeps none
    // and makes every request unconditional.
    static void SetConditionalFolder(std::filesystem::path folder);
    static const std::filesystem::path& ConditionalFolder();

    // GET a document: conditional when an earlier answer for the address was kept, and a "304
    // Not Modified" then succeeds with that earlier body.
    static Task<Result<Answer>> GetDocumentRequestTask(std::string url, int timeout);

    // GET `url`; a time-out of 0 or less sets none. With waitFrameBeforeDispose the request is
    // kept 20 ms longer before it is released.
    static Task<Result<Answer>> GetRequestTask(std::string url, int timeout, bool waitFrameBeforeDispose);

    // GET `url` and parse the body as a T; an error when the request brought no answer or the
    // body is empty or does not parse.
    template <VersionedDocument T>
    static Task<Result<T>> GetRequestTask(std::string url, int timeout);

    // GET `url` for a binary file; an error when the request failed or the answer is text (its
    // Content-Type names a charset, as a page served in place of a missing file does).
    static Task<Result<Bytes>> GetFileRequestTask(std::string url, int timeout);

    // The steps around the transfer, shared by the routines above.
    // The response as received, the client's status turned into a result; a compressed body is
    // left for DecodeBody (Text stays empty).
    static Result<Answer> ToAnswer(http::HttpRequest& request);
    // Runs on a worker: the body inflated (capped as bodies are) and its text; a body that does
    // not inflate makes the answer an error.
    static Result<Answer> DecodeBody(Answer answer);
    static Task<Result<Answer>> Finish(http::HttpRequest& request);
    static std::string TextOf(const Bytes& data);
    static bool IsTextResponse(const Answer& answer);
    // Runs on a worker: the parsed document, or none when Parse refuses the text or fails.
    template <VersionedDocument T>
    static std::optional<T> ParseDocument(T& document, const std::string& text);
};

template <VersionedDocument T>
std::optional<T> NetworkManager::ParseDocument(T& document, const std::string& text) {
    try {
        if (document.Parse(text)) return std::move(document);
    } catch (const std::exception& e) {
        Log::Warning(std::string("[NetworkManager] parse failed: ") + e.what());
    } catch (...) {
        Log::Warning("[NetworkManager] parse failed");
    }
    return std::nullopt;
}

template <VersionedDocument T>
Task<Result<T>> NetworkManager::GetRequestTask(std::string url, int timeout) {
    T document;
    Result<Answer> response = co_await GetDocumentRequestTask(std::move(url), timeout);
    if (!response) co_return Error(response.Err());
    if (response->Text.empty()) co_return Error("the answer has no body");
    std::optional<T> parsed =
        co_await RunInBackground(&NetworkManager::ParseDocument<T>, std::move(document), std::move(response->Text));
    if (!parsed) co_return Error("the answer is not a document");
    co_return std::move(*parsed);
}

} // namespace pg
