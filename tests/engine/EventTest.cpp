/*
 * Checks an event's list of handlers: order of calls, removal through connections, and changes
 * made while a raise is under way. Handlers write to local lists or counters, which the tests
 * compare after each raise. The later tests let a handler remove others, add more, raise again or
 * destroy the event itself.
 */
#include "engine/Event.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TEST(EventTest, RaisingAnEmptyEventDoesNothing) {
    pg::Event<int> event;
    EXPECT_TRUE(event.Empty());
    event.Raise(1);
    event(2);
}

TEST(EventTest, HandlersRunInOrderAddedAndCanBeRemoved) {
    pg::Event<int, const std::string&> event;
    std::vector<std::string> calls;
    pg::Connection a = event.Add([&](int n, const std::string& s) { calls.push_back("a" + std::to_string(n) + s); });
    pg::Connection b = event.Add([&](int n, const std::string& s) { calls.push_back("b" + std::to_string(n) + s); });
    event.Raise(1, "x");
    event.Remove(a);
    EXPECT_FALSE(a.Connected());
    EXPECT_TRUE(b.Connected());
    event.Raise(2, "y");
    EXPECT_EQ(calls, (std::vector<std::string>{"a1x", "b1x", "b2y"}));
    EXPECT_EQ(event.Count(), 1u);
}

TEST(EventTest, ScopedConnectionDisconnectsWhenItGoes) {
    pg::Event<> event;
    int calls = 0;
    {
        pg::ScopedConnection c = event.Add([&] { ++calls; });
        event.Raise();
        // Moving hands over the duty to disconnect, so the handler still runs once for the second
        // raise and goes when the block ends.
        pg::ScopedConnection moved = std::move(c);
        event.Raise();
    }
    event.Raise();
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(event.Empty());
}

TEST(EventTest, ConnectionOutlivingItsEventIsHarmless) {
    pg::ScopedConnection c;
    {
        pg::Event<> event;
        c = event.Add([] {});
        EXPECT_TRUE(c.Connected());
    }
    EXPECT_FALSE(c.Connected());
    c.Disconnect();
}

TEST(EventTest, HandlersMayChangeTheListWhileItIsRaised) {
    pg::Event<> event;
    std::vector<std::string> calls;
    // Declared ahead of the handlers, which capture them by reference and use them during the
    // raise, after they have been assigned.
    pg::Connection self, later, added;
    self = event.Add([&] {
        calls.push_back("self");
        self.Disconnect(); // removes itself mid-raise
    });
    event.Add([&] {
        calls.push_back("remover");
        later.Disconnect(); // removes a handler not yet reached
        added = event.Add([&] { calls.push_back("added"); }); // waits for the next raise
    });
    later = event.Add([&] { calls.push_back("later"); });
    event.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "remover"}));
    calls.clear();
    // Drops the handler added by the first raise, so the second calls "remover" alone, which then
    // adds a new one.
    added.Disconnect();
    event.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"remover"}));
    EXPECT_EQ(event.Count(), 2u); // "remover" and the handler it added on the second raise
}

TEST(EventTest, NestedRaiseAndGrowingListKeepTheRunningHandlerAlive) {
    pg::Event<int> event;
    std::vector<int> depths;
    auto big = std::make_shared<std::string>(1000, 'x'); // a capture that a moved handler would lose
    // The capture holds its own share of the string, so reading its size after the list has grown
    // shows that the running handler is intact.
    event.Add([&, big](int depth) {
        for (int i = 0; i < 50; ++i) event.Add([](int) {}); // forces the slot list to reallocate
        depths.push_back(static_cast<int>(big->size()) + depth);
        // Only the outer call raises again, which ends the recursion: the depths give 1000 + 0 and
        // 1000 + 1.
        if (depth == 0) event.Raise(1);
    });
    event.Raise(0);
    EXPECT_EQ(depths, (std::vector<int>{1000, 1000 + 1}));
}

TEST(EventTest, AHandlerMayDestroyTheEvent) {
    auto event = std::make_unique<pg::Event<>>();
    int after = 0;
    event->Add([&] { event.reset(); });
    event->Add([&] { ++after; }); // still called: the raise keeps the handlers it began with
    event->Raise();
    EXPECT_EQ(event, nullptr);
    EXPECT_EQ(after, 1);
}

TEST(EventTest, ClearRemovesEveryHandler) {
    pg::Event<> event;
    int calls = 0;
    pg::Connection c = event.Add([&] { ++calls; });
    event.Add([&] { ++calls; });
    event.Clear();
    event.Raise();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(c.Connected());
}

} // namespace
