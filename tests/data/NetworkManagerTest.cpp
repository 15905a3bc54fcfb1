// The three requests of NetworkManager against a real local server.
#include "data/net/NetworkManager.h"

#include "support/RealTimePump.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <zlib.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <unistd.h>

using namespace pg;

namespace {

// A small document: a JSON object with a "servers" array of texts. Records the thread it was
// parsed on; the text "boom" makes Parse throw.
struct ServerListDoc : IVersionedData {
    // Filled only after the shape check in Parse has passed; entries that are not strings are
    // skipped without failing the document.
    std::vector<std::string> Servers;
    // Written by Parse and read by the test after the task is done, to compare with the test's own
    // thread.
    std::thread::id ParsedOn;

    // Static because a failed request hands back no document to ask, and atomic because Parse runs
    // on a worker while the test reads the count from its own thread.
    static inline std::atomic<int> ParseCalls{0};

    bool Parse(std::string_view json) override {
        // Counted before anything can fail, so calls that throw or return false are included.
        ++ParseCalls;
        ParsedOn = std::this_thread::get_id();
        if (json == "boom") throw std::runtime_error("parser exploded");
        // The last argument turns exceptions off: malformed text gives a discarded value, and
        // "boom" above stays the deliberate throw.
        auto doc = nlohmann::json::parse(json, nullptr, false);
        // The order matters. Indexing a non-const json object by a missing key would insert a
        // null, and indexing an array by a text key would throw, so both are ruled out before
        // doc["servers"] is touched.
        if (doc.is_discarded() || !doc.is_object() || !doc.contains("servers") || !doc["servers"].is_array())
            return false;
        for (const auto& s : doc["servers"]) if (s.is_string()) Servers.push_back(s.get<std::string>());
        return true;
    }
};

const std::string kDocument = R"({"servers": ["http://a/", "http://b/"]})";
// Both lengths are explicit because the data contains zero bytes. The second literal starts with
// one, so without its length of 8 it would become an empty string. Together they make 16 bytes.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\0\0\0\rIHDR", 8);

struct NetworkManagerTest : ::testing::Test {
    test::TestHttpServer server;
    Scheduler scheduler;
    ManualClock clock;

    template <class T>
    T Run(Task<T> task) {
        // The check is not fatal, so Result is still called after a failed pump. The task was
        // passed by value and ends with this call, which is why its result is moved out.
        EXPECT_TRUE(test::PumpUntilDone(task, scheduler, clock));
        return std::move(task).Result();
    }
};

} // namespace

TEST_F(NetworkManagerTest, RawRequestReportsWhatTheResponseCarried) {
    server.Serve("/ok", 200, "hello", "text/plain", {{"X-Version", "7"}});
    server.Serve("/missing", 404, "<html>gone</html>", "text/html; charset=utf-8");
    // The 2.5 s delay leaves 1.5 s of margin over the 1 s time-out used on this path.
    server.ServeDelayed("/slow", 2.5, "late");

    auto ok = Run(NetworkManager::GetRequestTask(server.Url("/ok"), 5, false));
    ASSERT_TRUE(ok.Ok());
    EXPECT_TRUE(ok->Succeeded());
    EXPECT_EQ(ok->Status, 200);
    // The last argument was false in this call and the status line stays empty; the next request
    // passes true and expects the line to name 404.
    EXPECT_EQ(ok->StatusLine, "");
    EXPECT_EQ(ok->Text, "hello");
    EXPECT_EQ(ok->Data, NetworkManager::Bytes({'h', 'e', 'l', 'l', 'o'}));
    EXPECT_EQ(http::FindHeader(ok->Headers, "x-version"), "7");

    // An error status is still a whole answer, with its body.
    auto missing = Run(NetworkManager::GetRequestTask(server.Url("/missing"), 5, true));
    // Two levels of success are kept apart: Ok says that an answer arrived, Succeeded also looks
    // at its status. A 404 is Ok without having succeeded.
    ASSERT_TRUE(missing.Ok());
    EXPECT_FALSE(missing->Succeeded());
    EXPECT_EQ(missing->Status, 404);
    EXPECT_NE(missing->StatusLine.find("404"), std::string::npos);
    EXPECT_EQ(missing->Text, "<html>gone</html>");

    // A transfer that brought no answer is an error.
    auto timedOut = Run(NetworkManager::GetRequestTask(server.Url("/slow"), 1, false));
    ASSERT_FALSE(timedOut.Ok());
    EXPECT_FALSE(timedOut.Message().empty());
}

TEST_F(NetworkManagerTest, DocumentRequestParsesAnyWholeBodyAndNothingElse) {
    test::DroppingServer dropping;
    server.Serve("/ok", 200, kDocument, "application/json");
    server.Serve("/error-json", 500, kDocument, "application/json");
    server.Serve("/error-html", 404, "<html><body>Not Found</body></html>", "text/html; charset=utf-8");
    server.Serve("/not-json", 200, "servers: a, b", "text/plain");
    server.Serve("/empty", 200, "", "application/json");
    server.Serve("/throws", 200, "boom", "application/json");
    // A whole document followed by a cut: the part received would parse, but the transfer failed.
    server.ServeTruncated("/cut", kDocument.size() + 100, kDocument, "application/json");
    server.ServeDelayed("/slow", 2.5, kDocument, "application/json");

    // The field named parsed is the whole expectation: true means a document comes back, false
    // covers a failed transfer as well as a refused body.
    struct Case { std::string url; int timeout; bool parsed; const char* what; };
    const Case cases[] = {
        {server.Url("/ok"), 0, true, "200 with a document"},
        {server.Url("/error-json"), 0, true, "500 whose body is a valid document"},
        {server.Url("/error-html"), 0, false, "404 with an HTML page"},
        {server.Url("/not-json"), 0, false, "a body that is not a document"},
        {server.Url("/throws"), 0, false, "a parser that fails"},
        {server.Url("/cut"), 0, false, "a body shorter than its Content-Length"},
        {server.Url("/slow"), 1, false, "an answer later than the time-out"},
        {dropping.Url("/x"), 0, false, "a connection closed without an answer"},
        {"http://127.0.0.1:1/refused", 0, false, "a refused connection"},
    };
    for (const Case& c : cases) {
        // The status plays no part in the outcome: the 500 with a valid document is accepted,
        // while the 200 with plain text fails in Parse.
        Result<ServerListDoc> doc = Run(NetworkManager::GetRequestTask<ServerListDoc>(c.url, c.timeout));
        EXPECT_EQ(doc.Ok(), c.parsed) << c.what;
        // Reached for two of the nine cases, /ok and /error-json; the others carry no document to
        // look into.
        if (doc) {
            EXPECT_EQ(doc->Servers, (std::vector<std::string>{"http://a/", "http://b/"})) << c.what;
            EXPECT_NE(doc->ParsedOn, std::this_thread::get_id()) << "parsing belongs on a worker";
            EXPECT_EQ(doc->Version, 0) << "the version is the loader's to set";
        }
    }

    // The counter is shared by all documents of the process and the loop above has already raised
    // it, so the check compares a difference and not a fixed number.
    int before = ServerListDoc::ParseCalls;
    EXPECT_FALSE(Run(NetworkManager::GetRequestTask<ServerListDoc>(server.Url("/empty"), 0)).Ok());
    EXPECT_EQ(ServerListDoc::ParseCalls, before) << "an empty body is not handed to the parser";
}

TEST_F(NetworkManagerTest, FileRequestTakesOnlySuccessfulNonTextAnswers) {
    server.Serve("/a.png", 200, kPng, "image/png");
    server.Serve("/page.png", 200, "<html>index</html>", "text/html; charset=UTF-8");
    // The bytes are a valid PNG start and the status is 200, so the charset parameter alone
    // refuses this answer. Writing it in upper case shows that the search for it ignores case.
    server.Serve("/odd.png", 200, kPng, "image/png; CHARSET=binary");
    server.Serve("/missing.png", 404, kPng, "image/png");
    // All of the PNG bytes are sent, but 50 more are declared. Judging by the received bytes alone
    // would accept this file.
    server.ServeTruncated("/cut.png", kPng.size() + 50, kPng, "image/png");
    server.ServeDelayed("/slow.png", 2.5, kPng, "image/png");

    struct Case { const char* path; int timeout; bool bytes; const char* what; };
    const Case cases[] = {
        {"/a.png", 10, true, "an image type without charset"},
        {"/page.png", 10, false, "a page with a charset, even with status 200"},
        {"/odd.png", 10, false, "a charset parameter in upper case"},
        {"/missing.png", 10, false, "an error status"},
        {"/cut.png", 10, false, "a body shorter than its Content-Length"},
        {"/slow.png", 1, false, "an answer later than the time-out"},
    };
    for (const Case& c : cases) {
        Result<NetworkManager::Bytes> file = Run(NetworkManager::GetFileRequestTask(server.Url(c.path), c.timeout));
        EXPECT_EQ(file.Ok(), c.bytes) << c.what;
        if (file) {
            // Comparing as std::string takes the full length into account, including the zero
            // bytes inside kPng.
            EXPECT_EQ(std::string(file->begin(), file->end()), kPng) << c.what;
        }
    }
}

TEST_F(NetworkManagerTest, RequestsInFlightTogetherDoNotWaitForEachOther) {
    server.ServeDelayed("/slow", 0.6, kDocument, "application/json");
    server.Serve("/fast.png", 200, kPng, "image/png");
    // Both tasks exist before anything is pumped. If requests were queued one behind the other,
    // the fast one could finish only after the 0.6 s of the slow one, and slow would already be
    // done at the check below.
    auto slow = NetworkManager::GetRequestTask<ServerListDoc>(server.Url("/slow"), 0);
    auto fast = NetworkManager::GetFileRequestTask(server.Url("/fast.png"), 10);
    ASSERT_TRUE(test::PumpUntilDone(fast, scheduler, clock));
    EXPECT_FALSE(slow.Done()) << "the fast file arrived while the slow document was still coming";
    ASSERT_TRUE(test::PumpUntilDone(slow, scheduler, clock));
    EXPECT_TRUE(slow.Result().Ok());
    EXPECT_TRUE(fast.Result().Ok());
}

TEST_F(NetworkManagerTest, DocumentRequestsAreConditionalOnceAnAnswerWithValidatorsWasKept) {
    // The process id keeps test processes that run side by side out of each other's folder;
    // clearing it first removes what an earlier process with the same id may have left.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("pixelgem_conditional_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    // This setting belongs to NetworkManager as a whole and not to this fixture, so it is reset at
    // the end, or later tests would send conditions too.
    NetworkManager::SetConditionalFolder(folder);
    // A document whose version the test changes; the server answers as a static server does.
    std::string etag = "\"v1\"";
    // The route captures etag and body by reference, so assigning them later changes what the
    // server answers. The test does so only between fetches, when no request is being handled.
    std::string body = kDocument;
    std::vector<std::string> seenIfNoneMatch, seenIfModifiedSince;
    server.Route("/doc", [&](const httplib::Request& request, httplib::Response& response) {
        // A missing header reads as an empty string, so an entry of "" stands for a request
        // without a condition.
        seenIfNoneMatch.push_back(request.get_header_value("If-None-Match"));
        response.set_header("ETag", etag);
        if (request.get_header_value("If-None-Match") == etag) {
            response.status = 304;
            return;
        }
        response.set_content(body, "application/json");
    });
    server.Route("/dated", [&](const httplib::Request& request, httplib::Response& response) {
        seenIfModifiedSince.push_back(request.get_header_value("If-Modified-Since"));
        response.set_header("Last-Modified", "Wed, 23 Dec 2026 10:00:00 GMT");
        // Any date at all is answered with 304, so the server does not notice a wrong one. The
        // comparison of seenIfModifiedSince below checks that the date comes back exactly as it
        // was sent.
        if (request.has_header("If-Modified-Since")) {
            response.status = 304;
            return;
        }
        response.set_content(kDocument, "application/json");
    });
    server.Serve("/plain", 200, kDocument, "application/json");
    auto fetch = [&](const std::string& path) {
        return Run(NetworkManager::GetRequestTask<ServerListDoc>(server.Url(path), 0));
    };

    ASSERT_TRUE(fetch("/doc"));                         // 200: kept with its ETag
    Result<ServerListDoc> again = fetch("/doc"); // 304: the kept body
    ASSERT_TRUE(again);
    // A 304 brings no body, so these entries can only come from the answer kept by the first
    // fetch.
    EXPECT_EQ(again->Servers, (std::vector<std::string>{"http://a/", "http://b/"}));
    EXPECT_EQ(seenIfNoneMatch, (std::vector<std::string>{"", "\"v1\""}));

    // Traced through: the third request still sends "v1", no longer matches and gets the new body
    // with a 200. The fourth sends "v2", gets a 304 and reads the same entry from the replaced
    // copy. The recorded conditions are then "", "v1", "v1", "v2".
    etag = "\"v2\"";
    body = R"({"servers": ["http://c/"]})";
    Result<ServerListDoc> changed = fetch("/doc"); // a new version: 200 and kept in turn
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->Servers, (std::vector<std::string>{"http://c/"}));
    EXPECT_EQ(fetch("/doc")->Servers, (std::vector<std::string>{"http://c/"}));
    EXPECT_EQ(seenIfNoneMatch.back(), "\"v2\"");

    ASSERT_TRUE(fetch("/dated"));
    ASSERT_TRUE(fetch("/dated"));
    EXPECT_EQ(seenIfModifiedSince, (std::vector<std::string>{"", "Wed, 23 Dec 2026 10:00:00 GMT"}));

    // Without validators nothing is kept, and without a kept body a 304 is no document.
    ASSERT_TRUE(fetch("/plain"));
    EXPECT_EQ(server.Hits("/plain"), 1);
    std::filesystem::remove_all(folder);
    // This path was never fetched before, so there is no kept body the 304 could refer to.
    server.Serve("/bare304", 304, "", "application/json");
    EXPECT_FALSE(fetch("/bare304"));
    // With no folder set, requests carry no conditions.
    NetworkManager::SetConditionalFolder({});
    ASSERT_TRUE(fetch("/doc"));
    // The server still offers "v2", yet the request carries no condition and is answered with the
    // full body.
    EXPECT_EQ(seenIfNoneMatch.back(), "");
    // Removed a second time because the fetches after the first removal ran partly with the folder
    // still set.
    std::filesystem::remove_all(folder);
}

namespace {

std::string Gzip(const std::string& data) {
    z_stream z{};
    // Adding 16 to the window size of 15 makes zlib write a gzip header and trailer in place of
    // its own, to match the Content-Encoding announced in the test below.
    deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    // deflateBound gives the largest possible output, so the single deflate call with Z_FINISH can
    // complete without a loop; the buffer is then cut to the bytes written.
    std::string out(deflateBound(&z, uLong(data.size())) + 64, '\0');
    // zlib takes a non-const input pointer here but does not write through it, so casting the
    // const away leaves data unchanged.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

} // namespace

// A compressed answer is inflated off the main thread and capped as bodies are: a document comes
// whole, a small body that inflates past the cap or a damaged stream is a failure, and no frame
// waits for the inflating.
TEST_F(NetworkManagerTest, CompressedAnswersInflateOnAWorkerWithinTheBodyCap) {
    const std::multimap<std::string, std::string> gzip{{"Content-Encoding", "gzip"}};
    server.Serve("/doc", 200, Gzip(kDocument), "application/octet-stream", gzip);
    // 64 << 20 is 67,108,864, so the body inflates to one byte past the cap. Its compressed form
    // stays below 200 KiB, which means a limit on received bytes alone would let it through.
    const std::string bomb = Gzip(std::string((std::size_t{64} << 20) + 1, '\0'));
    ASSERT_LT(bomb.size(), std::size_t{200} << 10);
    server.Serve("/bomb", 200, bomb, "application/octet-stream", gzip);
    std::string damaged = Gzip(kDocument);
    // Flipping bits in one middle byte leaves the length right, so the transfer itself succeeds
    // and the damage has to surface while inflating.
    damaged[damaged.size() / 2] ^= 0x55;
    server.Serve("/damaged", 200, damaged, "application/octet-stream", gzip);
    // A plain gzip header takes 10 bytes, so these 20 hold the start of the compressed data and no
    // trailer. The transfer is complete, but the stream never reaches its end.
    server.Serve("/cut", 200, Gzip(kDocument).substr(0, 20), "application/octet-stream", gzip);

    auto doc = Run(NetworkManager::GetRequestTask<ServerListDoc>(server.Url("/doc"), 10));
    ASSERT_TRUE(doc.Ok());
    EXPECT_EQ(doc->Servers, (std::vector<std::string>{"http://a/", "http://b/"}));

    for (const char* path : {"/bomb", "/damaged", "/cut"}) {
        SCOPED_TRACE(path);
        auto task = NetworkManager::GetRequestTask(server.Url(path), 10, false);
        // The pumping is written out here in order to time each frame. It needs this scheduler as
        // the current one, and the former one is kept for restoring.
        Scheduler* previous = scheduler.MakeCurrent();
        double longest = 0;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!task.Done() && std::chrono::steady_clock::now() < end) {
            auto start = std::chrono::steady_clock::now();
            clock.Step(1.0 / 60.0);
            scheduler.Tick(clock.Delta());
            // Only the tick and the clock step are measured; the sleep comes after the
            // measurement.
            longest = std::max(longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Restored before the ASSERT below, since a failing ASSERT leaves the test at once and
        // would skip it.
        if (previous && previous != &scheduler) previous->MakeCurrent();
        ASSERT_TRUE(task.Done());
        Result<NetworkManager::Answer> result = std::move(task).Result();
        EXPECT_FALSE(result.Ok());
        EXPECT_LT(longest, 0.1) << "a frame waited for the inflating";
    }
}
