/*
 * Plays the role of the texture loader by hand to check how a cache shares, keeps, evicts and
 * drops answers. Fetches stores each request in the order it came, and a test answers one by its
 * index whenever it likes, even after the cache is gone. The fetch function points back into the
 * Fetches object, so that object is declared before the cache.
 */
#include "engine/render/TextureCache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace pg;

namespace {

// A fetch the test answers by hand.
struct Fetches {
    std::vector<std::pair<std::string, TextureCache::Done>> Asked;
    TextureCache::Fetch Fetch() {
        return [this](const std::string& key, TextureCache::Done done) { Asked.emplace_back(key, std::move(done)); };
    }
    // Empties the slot before calling, so each request can be answered once. The callback runs
    // from a temporary, so it may cause further requests that make Asked grow.
    void Answer(std::size_t i, TexturePtr t) { std::exchange(Asked.at(i).second, nullptr)(std::move(t)); }
};

TexturePtr Tex() { return Texture::Solid(2, 2, colors::White); }

} // namespace

TEST(TextureCache, OneFetchAnswersEveryAskerAndTheAnswerIsKept) {
    Fetches f;
    TextureCache cache(f.Fetch(), 4);
    std::vector<TexturePtr> got;
    auto keep = [&](TexturePtr t) { got.push_back(std::move(t)); };
    cache.Get("cat", keep);
    cache.Get("cat", keep);
    // The second Get joins the request under way, and one answer then serves both askers.
    ASSERT_EQ(f.Asked.size(), 1u);
    EXPECT_TRUE(cache.Fetching("cat"));
    TexturePtr cat = Tex();
    f.Answer(0, cat);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], cat);
    EXPECT_EQ(got[1], cat);
    cache.Get("cat", keep); // cached: at once, no fetch
    EXPECT_EQ(got.size(), 3u);
    EXPECT_EQ(f.Asked.size(), 1u);

    // No texture: the askers hear so, and a later Get tries again.
    cache.Get("dog", keep);
    f.Answer(1, nullptr);
    EXPECT_EQ(got.back(), nullptr);
    EXPECT_EQ(cache.Cached("dog"), nullptr);
    cache.Get("dog", keep);
    // A failed fetch is not remembered, so this Get makes a third request where the cached "cat"
    // made none.
    EXPECT_EQ(f.Asked.size(), 3u);
}

TEST(TextureCache, TheLeastRecentlyUsedGoFirst) {
    Fetches f;
    TextureCache cache(f.Fetch(), 2);
    TexturePtr a = Tex(), b = Tex(), c = Tex();
    cache.Put("a", a);
    cache.Put("b", b);
    // Looking a texture up counts as use. Without this line "a" would be the oldest and would give
    // way to "c" in place of "b".
    EXPECT_EQ(cache.Cached("a"), a); // a is now the more recent
    cache.Put("c", c);
    EXPECT_EQ(cache.Size(), 2u);
    EXPECT_EQ(cache.Cached("b"), nullptr);
    EXPECT_EQ(cache.Cached("a"), a);
    EXPECT_EQ(cache.Cached("c"), c);
}

TEST(TextureCache, AnswersAfterForgetOrAfterTheCacheIsGoneCallNobody) {
    Fetches f;
    int calls = 0;
    TexturePtr seen;
    {
        TextureCache cache(f.Fetch(), 4);
        cache.Get("pic", [&](TexturePtr t) { ++calls, seen = std::move(t); });
        cache.Forget("pic"); // the file changed: the asker waits for a fresh fetch
        // Forget sent a second request itself for the asker still waiting. Request 0 is now stale:
        // its answer reaches nobody and is not cached, and only request 1 counts.
        ASSERT_EQ(f.Asked.size(), 2u);
        f.Answer(0, Tex());
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(cache.Cached("pic"), nullptr);
        TexturePtr fresh = Tex();
        f.Answer(1, fresh);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(seen, fresh);

        cache.Get("late", [&](TexturePtr) { ++calls; });
    }
    f.Answer(2, Tex()); // the cache is gone
    EXPECT_EQ(calls, 1);
}
