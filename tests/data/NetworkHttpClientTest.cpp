// The libcurl request facility against a real local server.
#include "platform/http/HttpClient.h"
#include "platform/http/HttpContent.h"
#include "platform/http/Reachability.h"

#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace pg;
using http::RequestResult;
using Clock = std::chrono::steady_clock;

namespace {

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Polls like a frame loop (about 1 ms per frame) until the request is done or 10 s pass.
void Pump(http::HttpClient& client, const http::HttpRequest& request) {
    // The 10 s bound keeps a request that never finishes from hanging the whole run. The loop then
    // simply returns with the request still open, so callers have to check Done or the result
    // themselves.
    auto start = Clock::now();
    while (!request.Done() && SecondsSince(start) < 10) {
        client.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Members are destroyed in reverse order, so the client goes before the server, and a request
// still open at the end of a test loses its client while the server is still up.
struct Fixture : ::testing::Test {
    test::TestHttpServer server;
    http::HttpClient client;

    // The check on Done is not fatal: a request that ran into the limit of Pump is still returned,
    // and the caller's own checks on it follow.
    http::HttpRequest Fetch(const http::RequestOptions& options) {
        http::HttpRequest request = client.Get(options);
        Pump(client, request);
        EXPECT_TRUE(request.Done()) << options.Url;
        return request;
    }
    // The default of 0 sets no time-out, as the slow-answer test below confirms, so only Pump
    // bounds such a fetch.
    http::HttpRequest FetchPath(const std::string& path, int timeout = 0) {
        return Fetch({.Url = server.Url(path), .TimeoutSeconds = timeout});
    }
};

using HttpClientTest = Fixture;

// The text of a body as the server meant it: the client keeps a compressed body as sent (the
// test server compresses text answers), so it is inflated here as the game's requests do.
std::string Decoded(const http::HttpRequest& r) {
    // The inflated text may take up to 1 << 20 = 1,048,576 bytes. A failed decode comes back as
    // its message in angle brackets, so a comparison with the expected text fails and prints the
    // reason.
    auto body = http::DecodeContent(r.Headers(), std::vector<std::uint8_t>(r.Body().begin(), r.Body().end()), 1 << 20);
    if (!body.Ok()) return "<" + body.Message() + ">";
    std::string text(body->begin(), body->end());
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    return text;
}

} // namespace

TEST_F(HttpClientTest, SuccessCarriesStatusBodyAndHeadersWithCaseInsensitiveLookup) {
    // Cache-Tag is sent twice on purpose: a lookup that returned just the first or last value
    // would miss the joined "one, two" expected below.
    server.Serve("/doc", 200, "\xEF\xBB\xBF{\"a\":1}", "application/json",
                 {{"X-Served-By", "test"}, {"Cache-Tag", "one"}, {"Cache-Tag", "two"}});
    http::HttpRequest r = FetchPath("/doc");
    EXPECT_EQ(r.Result(), RequestResult::Success);
    EXPECT_EQ(r.StatusCode(), 200);
    EXPECT_EQ(r.Error(), "");
    EXPECT_EQ(Decoded(r), "{\"a\":1}"); // the byte-order mark is not text
    EXPECT_EQ(http::FindHeader(r.Headers(), "Content-Encoding"), "gzip") << "kept as sent";
    EXPECT_EQ(http::FindHeader(r.Headers(), "x-served-by"), "test");
    EXPECT_EQ(http::FindHeader(r.Headers(), "CONTENT-TYPE"), "application/json");
    EXPECT_EQ(http::FindHeader(r.Headers(), "cache-tag"), "one, two");
    EXPECT_EQ(http::FindHeader(r.Headers(), "X-Missing"), std::nullopt);
    EXPECT_TRUE(r.Headers().count("X-Served-By")); // the name as received
    bool spelledAsSent = false;
    // This compares the stored name byte for byte, so it proves the spelling whatever comparison
    // the header container uses in count.
    for (const auto& [name, value] : r.Headers()) spelledAsSent |= (name == "X-Served-By");
    EXPECT_TRUE(spelledAsSent);
}

TEST_F(HttpClientTest, ErrorStatusesAreProtocolErrorsThatKeepTheirBody) {
    server.Serve("/missing", 404, "<html>not here</html>", "text/html; charset=utf-8");
    server.Serve("/broken", 500, "{\"servers\":[]}", "application/json");
    struct Case { const char* path; long status; const char* body; };
    for (Case c : {Case{"/missing", 404, "<html>not here</html>"}, Case{"/broken", 500, "{\"servers\":[]}"}}) {
        http::HttpRequest r = FetchPath(c.path);
        EXPECT_EQ(r.Result(), RequestResult::ProtocolError) << c.path;
        EXPECT_EQ(r.StatusCode(), c.status) << c.path;
        // The error text has to contain the number itself, for example "404" for /missing.
        EXPECT_NE(r.Error().find(std::to_string(c.status)), std::string::npos) << r.Error();
        EXPECT_EQ(Decoded(r), c.body) << c.path;
    }
}

TEST_F(HttpClientTest, FailedTransfersAreConnectionErrorsWithoutBody) {
    test::DroppingServer dropping;
    // The answer declares 5000 bytes but offers 22. Those 22 must not show up in Body, or a caller
    // could take a partial file for a whole one.
    server.ServeTruncated("/cut", 5000, "first part of the file");
    server.Serve("/elsewhere", 200, "secret", "text/plain");
    server.ServeRedirect("/to-file", "file:///etc/hostname");
    struct Case { std::string url; const char* what; };
    // The two file cases differ in where the scheme changes: one address is refused at the start,
    // the other begins as plain http and changes scheme on the second hop, so the restriction has
    // to cover redirects too.
    for (const Case& c : {Case{server.Url("/cut"), "body shorter than its Content-Length"},
                          Case{dropping.Url("/x"), "connection closed without an answer"},
                          Case{"http://127.0.0.1:1/refused", "connection refused"},
                          Case{"file:///etc/hostname", "a scheme other than http(s)"},
                          Case{server.Url("/to-file"), "a redirect to another scheme"},
                          Case{"not a url", "a malformed address"}}) {
        http::HttpRequest r = Fetch({.Url = c.url});
        EXPECT_EQ(r.Result(), RequestResult::ConnectionError) << c.what << ": " << r.Error();
        EXPECT_FALSE(r.Error().empty()) << c.what;
        EXPECT_TRUE(r.Body().empty()) << c.what;
    }
    // Without this count the dropping case could pass through a refused connection, which gives
    // the same result. At least one accepted connection shows that the server did take it and then
    // closed it.
    EXPECT_GE(dropping.Accepted(), 1);
}

TEST_F(HttpClientTest, RedirectsWithinHttpAreFollowedAndReportTheFinalResponse) {
    server.Serve("/final", 200, "arrived", "text/plain", {{"X-Final", "yes"}});
    server.ServeRedirect("/start", server.Url("/final"));
    http::HttpRequest r = FetchPath("/start");
    EXPECT_EQ(r.Result(), RequestResult::Success);
    EXPECT_EQ(Decoded(r), "arrived");
    EXPECT_EQ(http::FindHeader(r.Headers(), "x-final"), "yes");
    EXPECT_EQ(http::FindHeader(r.Headers(), "location"), std::nullopt); // the redirect's own headers are gone
}

TEST_F(HttpClientTest, TimeOutEndsASlowAnswerAndZeroOrLessSetsNone) {
    // The delay of 1.6 s lies above the upper bound of 1.5 s checked below, so a request that ends
    // within the bound was ended by its 1 s time-out and not by the answer.
    server.ServeDelayed("/slow", 1.6, "late but whole");
    // All three run at once: one frame loop drives every request.
    auto start = Clock::now();
    http::HttpRequest timed = client.Get({.Url = server.Url("/slow"), .TimeoutSeconds = 1});
    http::HttpRequest zero = client.Get({.Url = server.Url("/slow"), .TimeoutSeconds = 0});
    http::HttpRequest negative = client.Get({.Url = server.Url("/slow"), .TimeoutSeconds = -5});
    EXPECT_EQ(client.InFlight(), 3);
    // Polling for this request also moves the other two along, because Poll works on the client
    // and not on one request. The time is read before the other two are pumped, or it would
    // include their wait.
    Pump(client, timed);
    double timedOutAfter = SecondsSince(start);
    Pump(client, zero);
    Pump(client, negative);

    EXPECT_EQ(timed.Result(), RequestResult::ConnectionError) << timed.Error();
    EXPECT_TRUE(timed.Body().empty());
    EXPECT_GE(timedOutAfter, 0.9);
    EXPECT_LT(timedOutAfter, 1.5);
    for (const http::HttpRequest* r : {&zero, &negative}) {
        EXPECT_EQ(r->Result(), RequestResult::Success) << r->Error();
        EXPECT_EQ(Decoded(*r), "late but whole");
    }
    // The three request objects are still in scope here, so the count covers running transfers and
    // not living requests.
    EXPECT_EQ(client.InFlight(), 0);
}

TEST_F(HttpClientTest, PollNeverWaitsForTheServer) {
    server.ServeDelayed("/slow", 0.5, "done");
    http::HttpRequest r = client.Get({.Url = server.Url("/slow")});
    double longestPoll = 0;
    auto start = Clock::now();
    while (!r.Done() && SecondsSince(start) < 10) {
        auto before = Clock::now();
        client.Poll();
        // The sleep lies outside the measured span. One Poll that waited for the answer would take
        // close to 0.5 s and break the 0.2 s limit.
        longestPoll = std::max(longestPoll, SecondsSince(before));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(r.Result(), RequestResult::Success);
    EXPECT_LT(longestPoll, 0.2); // a frame is never held for the server's half second
}

TEST_F(HttpClientTest, WithoutTimeOutAStalledTransferIsEndedByTheStallGuard) {
    server.ServeStalled("/stall");
    auto start = Clock::now();
    // With no time-out set, the stall limit of 1 s is what has to end this transfer. The 5 s bound
    // below stays under the 10 s of Pump, so giving up in Pump cannot pass for the guard.
    http::HttpRequest r = Fetch({.Url = server.Url("/stall"), .TimeoutSeconds = 0, .StallSeconds = 1});
    EXPECT_EQ(r.Result(), RequestResult::ConnectionError) << r.Error();
    EXPECT_TRUE(r.Body().empty());
    EXPECT_LT(SecondsSince(start), 5) << r.Error();
}

TEST_F(HttpClientTest, BodiesOverTheCapAreRefusedWithOrWithoutLength) {
    // The last argument decides whether the length is announced. An announced 100000 can be
    // refused from the header, while the chunked body has to be counted as it arrives.
    server.ServeLarge("/sized", 100000, true);
    server.ServeLarge("/chunked", 100000, false);
    server.ServeLarge("/fits", 1000, false);
    for (const char* path : {"/sized", "/chunked"}) {
        http::HttpRequest r = Fetch({.Url = server.Url(path), .MaxBodyBytes = 10000});
        EXPECT_EQ(r.Result(), RequestResult::DataProcessingError) << path << ": " << r.Error();
        EXPECT_TRUE(r.Body().empty()) << path;
    }
    // The cap is inclusive: 1000 bytes under a cap of 1000 still succeed.
    http::HttpRequest fits = Fetch({.Url = server.Url("/fits"), .MaxBodyBytes = 1000});
    EXPECT_EQ(fits.Result(), RequestResult::Success) << fits.Error();
    EXPECT_EQ(fits.Body().size(), 1000u);
}

TEST_F(HttpClientTest, DroppingARequestCancelsItsTransfer) {
    // The 5 s delay keeps the transfer open when the request leaves its scope, so the drop to zero
    // comes from the destructor and not from an answer.
    server.ServeDelayed("/slow", 5, "never read");
    {
        http::HttpRequest r = client.Get({.Url = server.Url("/slow")});
        client.Poll();
        EXPECT_EQ(client.InFlight(), 1);
    }
    EXPECT_EQ(client.InFlight(), 0);
    client.Poll(); // nothing left to complete, nothing dangling

    // A request that was never started counts as done and failed, so a loop waiting for Done ends
    // at once on it.
    http::HttpRequest empty;
    EXPECT_TRUE(empty.Done());
    EXPECT_EQ(empty.Result(), RequestResult::ConnectionError);
}

TEST_F(HttpClientTest, ForcedOfflineFailsEveryRequestWithoutTouchingTheNetwork) {
    server.Serve("/doc", 200, "here");
    // The switch is a free function and not part of this client, so it is turned back before any
    // check. The request has to fail inside Get, since nothing polls between the two calls.
    http::SetForcedOffline(true);
    http::HttpRequest r = client.Get({.Url = server.Url("/doc")});
    http::SetForcedOffline(false);
    EXPECT_TRUE(r.Done());
    EXPECT_EQ(r.Result(), RequestResult::ConnectionError);
    EXPECT_EQ(server.Hits("/doc"), 0);
    // The same address works again once the switch is off. This fetch comes after the hit count is
    // read, because it reaches the server itself.
    EXPECT_EQ(FetchPath("/doc").Result(), RequestResult::Success);
}
