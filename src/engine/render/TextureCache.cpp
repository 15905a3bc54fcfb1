/*
 * Answers requests from a list kept in order of use, with a map of iterators into it for lookup. A
 * miss records its askers under a numbered fetch, and Answer accepts a texture only while that
 * number is still the one waited for.
 */
#include "engine/render/TextureCache.h"

#include <algorithm>

namespace pg {

// A capacity of 0 becomes 1, so Put never evicts the entry it has just added.
TextureCache::TextureCache(Fetch fetch, std::size_t capacity)
    : fetch_(std::move(fetch)), capacity_(std::max<std::size_t>(1, capacity)), self_(std::make_shared<TextureCache*>(this)) {}

TextureCache::~TextureCache() { *self_ = nullptr; }

TexturePtr TextureCache::Cached(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    // Splicing relinks the node without invalidating its iterator, so index_ needs no update.
    entries_.splice(entries_.begin(), entries_, it->second);
    return it->second->Texture;
}

void TextureCache::Put(const std::string& key, TexturePtr texture) {
    if (!texture) return Forget(key);
    if (auto it = index_.find(key); it != index_.end()) {
        it->second->Texture = std::move(texture);
        entries_.splice(entries_.begin(), entries_, it->second);
        return;
    }
    entries_.push_front({key, std::move(texture)});
    index_[key] = entries_.begin();
    while (entries_.size() > capacity_) {
        index_.erase(entries_.back().Key);
        entries_.pop_back();
    }
}

void TextureCache::Forget(const std::string& key) {
    if (auto it = index_.find(key); it != index_.end()) {
        entries_.erase(it->second);
        index_.erase(it);
    }
    // Whoever waits is answered by a fresh fetch of the changed file, not by the old one.
    if (auto w = waiting_.find(key); w != waiting_.end()) {
        std::vector<Done> askers = std::move(w->second.Askers);
        // Erased before asking again, so the first Get starts a new fetch instead of joining the
        // old one: if 1 was dropped and 2 started, answer 1 no longer matches.
        waiting_.erase(w);
        for (Done& done : askers) Get(key, std::move(done));
    }
}

void TextureCache::Clear() {
    entries_.clear();
    index_.clear();
    waiting_.clear();
}

void TextureCache::Get(const std::string& key, Done done) {
    if (TexturePtr cached = Cached(key)) {
        if (done) done(std::move(cached));
        return;
    }
    if (auto w = waiting_.find(key); w != waiting_.end()) {
        w->second.Askers.push_back(std::move(done));
        return;
    }
    const std::uint64_t fetch = ++fetches_;
    // Recorded before fetch_ runs, since it may answer within this very call.
    Waiting& waiting = waiting_[key];
    waiting.Fetch = fetch;
    waiting.Askers.push_back(std::move(done));
    if (!fetch_) return Answer(key, fetch, nullptr);
    std::weak_ptr<TextureCache*> self = self_;
    fetch_(key, [self, key, fetch](TexturePtr texture) {
        if (auto alive = self.lock(); alive && *alive) (*alive)->Answer(key, fetch, std::move(texture));
    });
}

void TextureCache::Answer(const std::string& key, std::uint64_t fetch, TexturePtr texture) {
    auto w = waiting_.find(key);
    if (w == waiting_.end() || w->second.Fetch != fetch) return; // forgotten meanwhile
    std::vector<Done> askers = std::move(w->second.Askers);
    // Gone before the callbacks run, so one that calls Get for this key cannot grow the list being
    // walked.
    waiting_.erase(w);
    if (texture) Put(key, texture);
    for (Done& done : askers)
        if (done) done(texture);
}

} // namespace pg
