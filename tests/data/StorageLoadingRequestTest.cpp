/*
 * Fetches from a small local HTTP server through LoadingRequest, once as tasks that hold the
 * result and once with a callback. The replies arrive in real time, so the tests pump the
 * scheduler and the manual clock until a task is done. An empty address is answered at once,
 * without pumping.
 */
#include "data/storage/LoadingRequest.h"

#include "engine/time/Routines.h"

#include "support/RealTimePump.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

using namespace pg;

TEST(StorageLoadingRequest, FilesComeFromTheRequestBody) {
    Scheduler scheduler;
    ManualClock clock;
    test::TestHttpServer server;
    server.Serve("/assets/Images/7.png", 200, "\x89PNG-bytes", "image/png");
    server.Serve("/assets/lockit.json", 200, R"({"localization":{}})", "application/json");

    auto bytes = LoadingRequest::LoadFileBytesAsync(server.Url("/assets/Images/7.png"));
    ASSERT_TRUE(test::PumpUntilDone(bytes, scheduler, clock));
    ASSERT_TRUE(bytes.Result().has_value());
    EXPECT_EQ(std::string(bytes.Result()->begin(), bytes.Result()->end()), "\x89PNG-bytes");

    auto text = LoadingRequest::LoadFileStringAsync(server.Url("/assets/lockit.json"));
    ASSERT_TRUE(test::PumpUntilDone(text, scheduler, clock));
    EXPECT_EQ(text.Result(), R"({"localization":{}})");

    auto empty = LoadingRequest::LoadFileBytesAsync("");
    EXPECT_TRUE(empty.Done());
    EXPECT_FALSE(empty.Result().has_value());
}

TEST(StorageLoadingRequest, TheCallbackGetsTheHandlerOrNullForNoAddress) {
    Scheduler scheduler;
    ManualClock clock;
    // LoadWebRequest is handed no scheduler and the pump later sees only the waiter, so one is
    // made current beforehand.
    scheduler.MakeCurrent();
    test::TestHttpServer server;

    bool calledAtOnce = false;
    LoadingRequest::LoadWebRequest("", [&](const LoadingRequest::DownloadHandler* handler) {
        // Stays false both when the callback has not run and when it gets a handler.
        calledAtOnce = handler == nullptr;
    });
    EXPECT_TRUE(calledAtOnce);

    // A missing file: the error is not looked at, the handler carries the error page's body.
    std::optional<std::string> body;
    LoadingRequest::LoadWebRequest(server.Url("/missing.bin"), [&](const LoadingRequest::DownloadHandler* handler) {
        body = handler ? handler->Text : "<null>";
    });
    auto arrived = [&] { return body.has_value(); };
    // The closure has a name because the coroutine uses its captures after the call returns; a
    // temporary closure would be gone by then.
    auto waiter = [&]() -> Task<> { co_await WaitUntil(arrived); };
    Task<> wait = waiter();
    ASSERT_TRUE(test::PumpUntilDone(wait, scheduler, clock));
    EXPECT_NE(body->find("no route"), std::string::npos);
}
