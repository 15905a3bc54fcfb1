#pragma once
// Picture cells' textures: the picture (one pixel per cell) coloured where the player has filled
// it and drawn pale elsewhere, composed on a worker thread and kept in a bounded TextureCache
// (least recently used out first). Main thread only, apart from the composing.
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/time/Lifetime.h"
#include "engine/time/Task.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace pg {

class IDataManager;

enum class ThumbnailColouring { Pale, Partly, Full };

// The picture's pixels (RGBA, row 0 at the bottom) with the filled cells of the mask (a PNG with
// alpha above 0 where filled, the picture's size) in colour and the rest pale. Full: every cell in
// colour; Pale: none. A mask that does not decode or has another size colours nothing.
std::vector<std::uint8_t> ComposeThumbnail(const std::vector<std::uint8_t>& picture, int width, int height,
                                           ThumbnailColouring colouring, const std::vector<std::uint8_t>* maskPng);

class ThumbnailCache {
public:
    static constexpr std::size_t DefaultCapacity = 256;

    explicit ThumbnailCache(IDataManager* data, std::size_t capacity = DefaultCapacity);

    // `version` tells states of the same picture apart (its progress record's change time and
    // colouring); calls back on the main thread with the texture, or null when the picture has no
    // image. A cached texture is handed over at once.
    using Callback = std::function<void(TexturePtr)>;
    void Get(const std::string& key, std::int64_t version, ThumbnailColouring colouring,
             std::optional<std::vector<std::uint8_t>> mask, Callback done);
    TexturePtr Cached(const std::string& key, std::int64_t version);

    std::size_t Size() const { return cache_.Size(); }
    std::size_t Capacity() const { return cache_.Capacity(); }
    void Clear() { cache_.Clear(); }

private:
    // What to compose for a thumbnail being fetched.
    struct Request {
        std::string Key;
        ThumbnailColouring Colouring = ThumbnailColouring::Pale;
        std::optional<std::vector<std::uint8_t>> Mask;
    };
    void Fetch(const std::string& id, TextureCache::Done done);
    Task<> Compose(TexturePtr picture, Request request, TextureCache::Done done);
    static std::string IdOf(const std::string& key, std::int64_t version);

    IDataManager* data_;
    std::unordered_map<std::string, Request> requests_;
    TextureCache cache_;
    Lifetime life_;
};

} // namespace pg
