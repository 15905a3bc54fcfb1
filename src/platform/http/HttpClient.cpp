/*
 * Runs GET requests on one shared libcurl multi handle and turns each outcome into a
 * RequestResult. Get configures an easy handle and attaches it; Poll then drives the transfers,
 * during which OnHeader and OnBody fill the request's Transfer, and passes each completed one to
 * Finish. libcurl holds raw pointers to the Transfer, so it lives on the heap at a fixed address
 * while the HttpRequest that owns it may be moved. Each path that ends a transfer goes through
 * Detach before the Transfer is freed. There are no locks, so a client and its requests belong to
 * one thread.
 */
#include "platform/http/HttpClient.h"

#include "platform/http/Reachability.h"

#include <curl/curl.h>

#include <mutex>
#include <string_view>

namespace pg::http {
namespace {

constexpr std::size_t kMaxHeaderBytes = std::size_t{1} << 20;
constexpr long kMaxRedirects = 10;

// Global set-up must come before other libcurl use and run once, even if clients are created on
// several threads.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Returns a view into the caller's text. Trailing spaces go too, so a status line without a reason
// phrase, "HTTP/2 404 " and its line break, becomes "HTTP/2 404".
std::string_view TrimLineEnd(std::string_view s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ')) s.remove_suffix(1);
    return s;
}

} // namespace

const char* ToString(RequestResult result) {
    switch (result) {
    case RequestResult::InProgress: return "InProgress";
    case RequestResult::Success: return "Success";
    case RequestResult::ConnectionError: return "ConnectionError";
    case RequestResult::ProtocolError: return "ProtocolError";
    case RequestResult::DataProcessingError: return "DataProcessingError";
    }
    return "Unknown";
}

struct HttpClient::Multi {
    CURLM* handle = nullptr;
    // Counts the attached transfers: Get raises it after a successful add, Detach lowers it.
    int inFlight = 0;
    Multi() {
        InitCurlOnce();
        handle = curl_multi_init();
    }
    ~Multi() {
        if (handle) curl_multi_cleanup(handle);
    }
};

struct HttpRequest::Transfer {
    // Shared ownership keeps the multi handle alive until the last request has let go, even when
    // the client is destroyed first; removing an easy handle needs the multi handle it was added
    // to.
    std::shared_ptr<HttpClient::Multi> multi;
    CURL* easy = nullptr;
    bool attached = false;
    bool done = false;
    RequestResult result = RequestResult::InProgress;
    long status = 0;
    std::string error;
    std::vector<std::uint8_t> body;
    http::Headers headers;
    std::string statusLine;
    std::size_t maxBody = 0;
    std::size_t headerBytes = 0;
    bool bodyTooLarge = false;
    bool headersTooLarge = false;
    // libcurl writes its message here, so the buffer must last as long as the easy handle. Finish
    // reads it after that handle is gone.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_slist* requestHeaders = nullptr;

    // Drops the body and its memory, so a failed request never shows partial data. The status and
    // headers received so far stay.
    void Fail(RequestResult kind, std::string message) {
        done = true;
        result = kind;
        error = std::move(message);
        body.clear();
        body.shrink_to_fit();
    }

    // Undoes what Get set up, in the order libcurl needs: the handle leaves the multi before it is
    // cleaned up, and the header list is freed last because the handle refers to it. Clearing the
    // fields makes a second call harmless, as when Release follows Finish.
    void Detach() {
        if (easy) {
            if (attached) {
                curl_multi_remove_handle(multi->handle, easy);
                --multi->inFlight;
            }
            curl_easy_cleanup(easy);
        }
        easy = nullptr;
        attached = false;
        if (requestHeaders) curl_slist_free_all(requestHeaders);
        requestHeaders = nullptr;
    }

    void Finish(CURLcode code) {
        // The status must be read before Detach frees the handle.
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        Detach();
        if (code == CURLE_OK) {
            done = true;
            if (status >= 200 && status < 300) {
                result = RequestResult::Success;
            } else {
                // A response such as 404 is complete, so its body and headers stay readable; only
                // the result and error text differ from a success.
                result = RequestResult::ProtocolError;
                error = statusLine.empty() ? "HTTP status " + std::to_string(status) : statusLine;
            }
            return;
        }
        // When a callback refuses data, libcurl reports just a general write error. The flags set
        // by the callbacks give the real cause, so they are tested before the code is translated.
        if (bodyTooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            Fail(RequestResult::DataProcessingError,
                 "Response body is larger than " + std::to_string(maxBody) + " bytes");
        } else if (headersTooLarge) {
            Fail(RequestResult::DataProcessingError, "Response headers are too large");
        } else {
            std::string message = errorBuffer[0] ? std::string(errorBuffer) : curl_easy_strerror(code);
            Fail(code == CURLE_BAD_CONTENT_ENCODING ? RequestResult::DataProcessingError
                                                    : RequestResult::ConnectionError,
                 std::move(message));
        }
    }

    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
        auto* self = static_cast<Transfer*>(user);
        std::size_t n = size * count;
        // The body never grows past maxBody, so the subtraction cannot wrap. With a limit of 100
        // and 90 bytes stored, a piece of 10 fits and one of 11 ends the transfer. Adding the
        // sizes instead could overflow.
        if (n > self->maxBody - self->body.size()) {
            self->bodyTooLarge = true;
            return n == 0 ? 1 : 0; // any count other than n ends the transfer
        }
        self->body.insert(self->body.end(), data, data + n);
        return n;
    }

    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
        auto* self = static_cast<Transfer*>(user);
        std::size_t n = size * count;
        // The count is not reset between responses, so the 1 MiB limit covers a whole redirect
        // chain.
        self->headerBytes += n;
        if (self->headerBytes > kMaxHeaderBytes) {
            self->headersTooLarge = true;
            return 0;
        }
        std::string_view line(data, n);
        if (line.starts_with("HTTP/")) {
            // A new response begins (after a redirect or an interim 1xx): forget the previous one.
            self->headers.clear();
            self->statusLine = std::string(TrimLineEnd(line));
        } else {
            AddHeaderLine(self->headers, line);
        }
        return n;
    }
};

// ---- HttpRequest -------------------------------------------------------------------------------

namespace {
// Stands in for the state of an empty handle, so the accessors need no null checks. It is already
// done, which keeps code that waits for Done from looping forever.
const HttpRequest::Transfer& NoRequest() {
    static const HttpRequest::Transfer none = [] {
        HttpRequest::Transfer t;
        t.done = true;
        t.result = RequestResult::ConnectionError;
        t.error = "No request";
        return t;
    }();
    return none;
}
} // namespace

HttpRequest::HttpRequest() = default;
HttpRequest::HttpRequest(std::unique_ptr<Transfer> transfer) : transfer_(std::move(transfer)) {}
HttpRequest::HttpRequest(HttpRequest&&) noexcept = default;
HttpRequest& HttpRequest::operator=(HttpRequest&& other) noexcept {
    if (this != &other) {
        // The transfer held until now has to be detached first. Replacing the pointer alone would
        // free the Transfer while libcurl still had its address.
        Release();
        transfer_ = std::move(other.transfer_);
    }
    return *this;
}
HttpRequest::~HttpRequest() { Release(); }

void HttpRequest::Release() {
    if (transfer_) transfer_->Detach();
    transfer_.reset();
}

const HttpRequest::Transfer& HttpRequest::State() const { return transfer_ ? *transfer_ : NoRequest(); }
bool HttpRequest::Done() const { return State().done; }
RequestResult HttpRequest::Result() const { return State().result; }
long HttpRequest::StatusCode() const { return State().status; }
const std::string& HttpRequest::Error() const { return State().error; }
// The view points into the stored body: a later Poll may move those bytes while the transfer runs,
// and destroying the request ends them.
std::span<const std::uint8_t> HttpRequest::Body() const { return State().body; }
const http::Headers& HttpRequest::Headers() const { return State().headers; }

// Meant for a finished request. Taking the body earlier would split it and restart the count that
// OnBody checks against maxBody.
std::vector<std::uint8_t> HttpRequest::TakeBody() {
    if (!transfer_) return {};
    return std::move(transfer_->body);
}

// Copies the bytes without decoding them, so a body sent as gzip comes back still compressed.
std::string HttpRequest::Text() const {
    std::span<const std::uint8_t> body = Body();
    std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return std::string(text);
}

// ---- HttpClient --------------------------------------------------------------------------------

HttpClient::HttpClient() : multi_(std::make_shared<Multi>()) {}
HttpClient::~HttpClient() = default;

HttpClient& HttpClient::Main() {
    static HttpClient client;
    return client;
}

HttpRequest HttpClient::Get(const RequestOptions& options) {
    auto transfer = std::make_unique<HttpRequest::Transfer>();
    HttpRequest::Transfer& t = *transfer;
    t.multi = multi_;
    t.maxBody = options.MaxBodyBytes;
    // Tested before a libcurl handle exists, so there is nothing to release. This and the other
    // early failures return a request that is already done and needs no Poll.
    if (ForcedOffline()) {
        t.Fail(RequestResult::ConnectionError, "Offline: the network is switched off");
        return HttpRequest(std::move(transfer));
    }
    t.easy = multi_->handle ? curl_easy_init() : nullptr;
    if (!t.easy) {
        t.Fail(RequestResult::ConnectionError, "Could not create the request");
        return HttpRequest(std::move(transfer));
    }
    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_URL, options.Url.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    // Fail closed: a libcurl that cannot restrict the schemes does not get to fetch anything.
    if (curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") != CURLE_OK ||
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") != CURLE_OK) {
        t.Detach();
        t.Fail(RequestResult::ConnectionError, "Could not restrict the request to http and https");
        return HttpRequest(std::move(transfer));
    }
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "pixelgem");
    // Lets libcurl refuse a body whose announced length is too large before downloading it; OnBody
    // counts the bytes when no length is announced. Decoding is off, so both limits apply to the
    // size as sent.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.MaxBodyBytes));
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &HttpRequest::Transfer::OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &HttpRequest::Transfer::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    // Poll gets from libcurl only the easy handle; this pointer leads it back to the Transfer.
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    // Compressed documents arrive smaller; they are kept as sent (HttpContent.h inflates them off
    // the thread that polls, which a large body would otherwise hold for longer than a frame).
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    curl_easy_setopt(e, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    for (const auto& [name, value] : options.Headers) {
        // A line break would let one value add further header lines, and a colon in the name would
        // shift where the value begins. Such a pair is skipped and the request goes out without
        // it.
        if (name.find_first_of(":\r\n") != std::string::npos || value.find_first_of("\r\n") != std::string::npos) continue;
        t.requestHeaders = curl_slist_append(t.requestHeaders, (name + ": " + value).c_str());
    }
    if (t.requestHeaders) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.requestHeaders);
    // The stall guard applies only without a total time-out. With 60 stall seconds, a transfer
    // averaging under 1 byte per second for that long is ended, while a slow but steady download
    // may go on.
    if (options.TimeoutSeconds > 0) {
        curl_easy_setopt(e, CURLOPT_TIMEOUT, static_cast<long>(options.TimeoutSeconds));
    } else if (options.StallSeconds > 0) {
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.StallSeconds));
    }
    if (curl_multi_add_handle(multi_->handle, e) != CURLM_OK) {
        t.Detach();
        t.Fail(RequestResult::ConnectionError, "Could not start the request");
        return HttpRequest(std::move(transfer));
    }
    // Set only once the add has succeeded, so Detach on the failure path above neither removes the
    // handle nor lowers the count.
    t.attached = true;
    ++multi_->inFlight;
    return HttpRequest(std::move(transfer));
}

void HttpClient::Poll() {
    if (!multi_->handle || multi_->inFlight == 0) return;
    int running = 0;
    curl_multi_perform(multi_->handle, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_->handle, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        CURL* easy = message->easy_handle;
        // Finish removes the easy handle, and with it the message becomes invalid. Finish runs
        // here, after curl_multi_perform has returned, because libcurl does not allow a handle to
        // be removed from inside its own callbacks.
        CURLcode code = message->data.result; // read before the handle is removed
        HttpRequest::Transfer* transfer = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &transfer);
        if (transfer) transfer->Finish(code);
    }
}

int HttpClient::InFlight() const { return multi_->inFlight; }

} // namespace pg::http
