/*
 * Builds small textures of pictures, coloured where cells are filled and pale elsewhere, and keeps
 * them by picture key and version. Get stores what to compose under that id and then asks the
 * texture cache, whose loader is Fetch. Fetch takes the stored request out, loads the picture and
 * starts Compose, which runs ComposeThumbnail in the background and passes the new texture to the
 * cache's callback. The request has to be stored before the cache is asked, because Fetch answers
 * null without one.
 */
#include "menu/ThumbnailCache.h"

#include "data/content/DataManager.h"
#include "engine/time/Routines.h"
#include "platform/image/ImageCodec.h"

#include <algorithm>

namespace pg {

std::vector<std::uint8_t> ComposeThumbnail(const std::vector<std::uint8_t>& picture, int width, int height,
                                           ThumbnailColouring colouring, const std::vector<std::uint8_t>* maskPng) {
    std::vector<std::uint8_t> out(picture.size());
    std::optional<Image> mask;
    if (colouring == ThumbnailColouring::Partly && maskPng) {
        // Only a mask of the picture's own size is used, so a larger one is refused from its header.
        const image::DecodeLimit limit{std::max(width, height), std::int64_t(width) * height};
        auto decoded = image::DecodePng(*maskPng, limit);
        if (decoded && decoded->Width() == width && decoded->Height() == height) mask = std::move(*decoded);
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::size_t i = (std::size_t(y) * width + x) * 4;
            // A buffer shorter than width × height × 4 ends the work here, and the pixels not
            // reached stay zero, which is transparent black.
            if (i + 3 >= picture.size()) return out;
            bool colour = colouring == ThumbnailColouring::Full || (mask && mask->GetPixel(x, y).A > 0);
            std::uint8_t r = picture[i], g = picture[i + 1], b = picture[i + 2], a = picture[i + 3];
            if (!colour) {
                // Pale: a hint of the colour over its grey, half way to white.
                int grey = (r * 30 + g * 59 + b * 11) / 100;
                // Pure red (255, 0, 0) has grey 76 and becomes (181, 147, 147). Black gives 115,
                // the lowest result, so the value fits a byte.
                auto pale = [grey](int c) { return std::uint8_t(255 - (255 - (c + 3 * grey) / 4) * 55 / 100); };
                r = pale(r);
                g = pale(g);
                b = pale(b);
            }
            out[i] = r;
            out[i + 1] = g;
            out[i + 2] = b;
            out[i + 3] = a;
        }
    return out;
}

ThumbnailCache::ThumbnailCache(IDataManager* data, std::size_t capacity)
    : data_(data), cache_([this](const std::string& id, TextureCache::Done done) { Fetch(id, std::move(done)); }, capacity) {}

std::string ThumbnailCache::IdOf(const std::string& key, std::int64_t version) { return key + "#" + std::to_string(version); }

TexturePtr ThumbnailCache::Cached(const std::string& key, std::int64_t version) { return cache_.Cached(IdOf(key, version)); }

void ThumbnailCache::Get(const std::string& key, std::int64_t version, ThumbnailColouring colouring,
                         std::optional<std::vector<std::uint8_t>> mask, Callback done) {
    std::string id = IdOf(key, version);
    // The first asker's colouring and mask make the thumbnail; later ones wait for it.
    if (!cache_.Cached(id) && !cache_.Fetching(id)) requests_[id] = {key, colouring, std::move(mask)};
    cache_.Get(id, std::move(done));
}

void ThumbnailCache::Fetch(const std::string& id, TextureCache::Done done) {
    auto it = requests_.find(id);
    if (it == requests_.end() || !data_) {
        if (it != requests_.end()) requests_.erase(it);
        return done(nullptr);
    }
    // The request leaves the map before the picture is asked for, so an entry lives for one fetch
    // only.
    Request request = std::move(it->second);
    requests_.erase(it);
    // The key is copied because the same call below moves the request into its callback.
    const std::string key = request.Key;
    LifetimeToken alive = life_.Token();
    data_->GetImage(key, [this, alive, request = std::move(request), done = std::move(done)](TexturePtr picture) mutable {
        // The picture may arrive after this object is gone; then neither its members nor the
        // callback are touched.
        if (alive.Expired()) return;
        if (!picture) return done(nullptr);
        StartRoutine(life_, Compose(std::move(picture), std::move(request), std::move(done)));
    });
}

Task<> ThumbnailCache::Compose(TexturePtr picture, Request request, TextureCache::Done done) {
    int w = picture->Width(), h = picture->Height();
    // The worker gets its own copy of the pixels and shares nothing with the loaded texture.
    std::vector<std::uint8_t> pixels = picture->Pixels();
    auto compose = [pixels = std::move(pixels), w, h, colouring = request.Colouring, mask = std::move(request.Mask)] {
        return ComposeThumbnail(pixels, w, h, colouring, mask ? &*mask : nullptr);
    };
    std::vector<std::uint8_t> composed = co_await RunInBackground(compose);
    done(Texture::Create(w, h, std::move(composed), TextureFilter::Point));
}

} // namespace pg
