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
        auto decoded = image::DecodePng(*maskPng);
        if (decoded && decoded->Width() == width && decoded->Height() == height) mask = std::move(*decoded);
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::size_t i = (std::size_t(y) * width + x) * 4;
            if (i + 3 >= picture.size()) return out;
            bool colour = colouring == ThumbnailColouring::Full || (mask && mask->GetPixel(x, y).A > 0);
            std::uint8_t r = picture[i], g = picture[i + 1], b = picture[i + 2], a = picture[i + 3];
            if (!colour) {
                // Pale: a hint of the colour over its grey, half way to white.
                int grey = (r * 30 + g * 59 + b * 11) / 100;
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

std::string ThumbnailCache::IdOf(const std::string& key, std::int64_t version) { return key + "#" + std::to_string(version); }

TexturePtr ThumbnailCache::Cached(const std::string& key, std::int64_t version) {
    auto it = index_.find(IdOf(key, version));
    if (it == index_.end()) return nullptr;
    entries_.splice(entries_.begin(), entries_, it->second);
    return it->second->Texture;
}

void ThumbnailCache::Store(const std::string& id, TexturePtr texture) {
    if (auto it = index_.find(id); it != index_.end()) {
        it->second->Texture = texture;
        entries_.splice(entries_.begin(), entries_, it->second);
    } else {
        entries_.push_front({id, texture});
        index_[id] = entries_.begin();
        while (entries_.size() > capacity_) {
            index_.erase(entries_.back().Id);
            entries_.pop_back();
        }
    }
}

void ThumbnailCache::Clear() {
    entries_.clear();
    index_.clear();
}

void ThumbnailCache::Get(const std::string& key, std::int64_t version, ThumbnailColouring colouring,
                         std::optional<std::vector<std::uint8_t>> mask, Callback done) {
    std::string id = IdOf(key, version);
    if (TexturePtr cached = Cached(key, version)) {
        done(cached);
        return;
    }
    auto& queue = waiting_[id];
    queue.push_back(std::move(done));
    if (queue.size() > 1 || !data_) {
        if (!data_) {
            auto callbacks = std::move(waiting_[id]);
            waiting_.erase(id);
            for (auto& c : callbacks) c(nullptr);
        }
        return;
    }
    data_->GetImage(key, [this, id, colouring, mask = std::move(mask)](TexturePtr picture) mutable {
        if (!picture) {
            auto callbacks = std::move(waiting_[id]);
            waiting_.erase(id);
            for (auto& c : callbacks) c(nullptr);
            return;
        }
        StartRoutine(life_, Compose(id, std::move(picture), colouring, std::move(mask)));
    });
}

Task<> ThumbnailCache::Compose(std::string id, TexturePtr picture, ThumbnailColouring colouring,
                               std::optional<std::vector<std::uint8_t>> mask) {
    int w = picture->Width(), h = picture->Height();
    std::vector<std::uint8_t> pixels = picture->Pixels();
    auto compose = [pixels = std::move(pixels), w, h, colouring, mask = std::move(mask)] {
        return ComposeThumbnail(pixels, w, h, colouring, mask ? &*mask : nullptr);
    };
    std::vector<std::uint8_t> composed = co_await RunInBackground(compose);
    TexturePtr texture = Texture::Create(w, h, std::move(composed), TextureFilter::Point);
    Store(id, texture);
    auto callbacks = std::move(waiting_[id]);
    waiting_.erase(id);
    for (auto& c : callbacks) c(texture);
}

} // namespace pg
