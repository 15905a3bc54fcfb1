#pragma once
// Textures for keys (a picture's name, a file), each fetched once and kept in a bounded cache,
// least recently used out first. The fetch is the owner's: it reads and decodes where it likes
// (ImageFiles.h in the platform does it on a worker thread) and answers on the main thread;
// everyone asking for a key while it is being fetched gets the same answer. Main thread only.
//
//   TextureCache pictures(DecodeImageFiles(pathOf), 64);
//   pictures.Get("cat", [&](TexturePtr t) { if (t) Show(t); });
#include "engine/render/Texture.h"

#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace pg {

class TextureCache {
public:
    using Done = std::function<void(TexturePtr)>;
    // Starts fetching `key` and calls `done` once, later or at once, with the texture (null:
    // there is none).
    using Fetch = std::function<void(const std::string& key, Done done)>;

    TextureCache(Fetch fetch, std::size_t capacity);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Calls `done` with the key's texture: at once when it is cached, else when the fetch
    // answers. A null answer is not kept (a later Get tries again). An answer that comes after
    // the cache is gone, or after Forget or Clear, calls nobody.
    void Get(const std::string& key, Done done);
    // The cached texture, now the most recently used; null when not cached.
    TexturePtr Cached(const std::string& key);
    void Put(const std::string& key, TexturePtr texture);
    // Drops the key (its file changed); a fetch under way for it is not kept.
    void Forget(const std::string& key);
    void Clear();

    std::size_t Size() const { return entries_.size(); }
    std::size_t Capacity() const { return capacity_; }
    bool Fetching(const std::string& key) const { return waiting_.count(key) != 0; }

private:
    struct Entry {
        std::string Key;
        TexturePtr Texture;
    };
    struct Waiting {
        std::uint64_t Fetch = 0; // which fetch the askers wait for
        std::vector<Done> Askers;
    };
    void Answer(const std::string& key, std::uint64_t fetch, TexturePtr texture);

    Fetch fetch_;
    std::size_t capacity_;
    std::list<Entry> entries_; // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
    std::unordered_map<std::string, Waiting> waiting_;
    std::uint64_t fetches_ = 0;
    std::shared_ptr<TextureCache*> self_; // answers find the cache through it, or find it gone
};

} // namespace pg
