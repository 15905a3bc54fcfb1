#include "backend/SdlRenderDevice.h"

#include "backend/SdlFonts.h"
#include "engine/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace pg::backend {

namespace {

Uint8 Byte(float v) { return Uint8(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); }

// Reads the renderer's current target into bottom-up RGBA rows.
Result<std::vector<std::uint8_t>> ReadCurrent(SDL_Renderer* renderer, int width, int height) {
    std::vector<std::uint8_t> rows(std::size_t(width) * std::size_t(height) * 4);
    if (rows.empty()) return rows;
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, rows.data(), width * 4) != 0)
        return Error(std::string("reading pixels failed: ") + SDL_GetError());
    std::vector<std::uint8_t> flipped(rows.size());
    const std::size_t stride = std::size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(&flipped[std::size_t(y) * stride], &rows[std::size_t(height - 1 - y) * stride], stride);
    return flipped;
}

// SDL's software renderer draws two triangles that make an axis-aligned rectangle as one copy,
// but reads the texture rectangle right only when the corners come as top-left, top-right,
// bottom-right / top-left, bottom-right, bottom-left. Such rectangles are put in that order (any
// split of a rectangle maps the texture the same way); every other triangle is left alone.
void CanonicalQuads(const std::vector<SDL_Vertex>& v, std::vector<int>& idx) {
    for (std::size_t i = 0; i + 6 <= idx.size(); i += 6) {
        int unique[6];
        int n = 0;
        for (std::size_t k = i; k < i + 6; ++k)
            if (std::find(unique, unique + n, idx[k]) == unique + n) {
                if (n == 4) { n = 5; break; }
                unique[n++] = idx[k];
            }
        if (n != 4) continue;
        float x0 = v[unique[0]].position.x, x1 = x0, y0 = v[unique[0]].position.y, y1 = y0;
        for (int k = 1; k < 4; ++k) {
            x0 = std::min(x0, v[unique[k]].position.x), x1 = std::max(x1, v[unique[k]].position.x);
            y0 = std::min(y0, v[unique[k]].position.y), y1 = std::max(y1, v[unique[k]].position.y);
        }
        int tl = -1, tr = -1, br = -1, bl = -1;
        bool rect = x0 < x1 && y0 < y1;
        for (int k = 0; k < 4 && rect; ++k) {
            const SDL_FPoint& p = v[unique[k]].position;
            int* corner = p.x == x0 && p.y == y0 ? &tl : p.x == x1 && p.y == y0 ? &tr : p.x == x1 && p.y == y1 ? &br
                        : p.x == x0 && p.y == y1 ? &bl : nullptr;
            if (!corner || *corner >= 0) rect = false;
            else *corner = unique[k];
        }
        if (!rect) continue;
        const int order[6] = {tl, tr, br, tl, br, bl};
        std::copy(order, order + 6, idx.begin() + std::ptrdiff_t(i));
    }
}

} // namespace

SdlRenderDevice::SdlRenderDevice(SDL_Renderer* renderer, SdlFonts* fonts) : renderer_(renderer), fonts_(fonts) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SdlRenderDevice::~SdlRenderDevice() {
    for (auto& [id, t] : textures_) SDL_DestroyTexture(t.Texture);
    for (auto& [id, t] : targets_) SDL_DestroyTexture(t.Texture);
}

Vec2 SdlRenderDevice::OutputSize() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return {float(w), float(h)};
}

SDL_Texture* SdlRenderDevice::Upload(const TexturePtr& texture) {
    if (!texture || texture->Width() <= 0 || texture->Height() <= 0) return nullptr;
    Uploaded& slot = textures_[texture->Id()];
    if (slot.Texture && slot.Version == texture->Version()) return slot.Texture;
    if (slot.Texture) {
        int w = 0, h = 0;
        SDL_QueryTexture(slot.Texture, nullptr, nullptr, &w, &h);
        if (w != texture->Width() || h != texture->Height()) {
            SDL_DestroyTexture(slot.Texture);
            slot.Texture = nullptr;
        }
    }
    if (!slot.Texture) {
        slot.Texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, texture->Width(),
                                         texture->Height());
        if (!slot.Texture) {
            Log::Error(std::string("[render] cannot create a texture: ") + SDL_GetError());
            textures_.erase(texture->Id());
            return nullptr;
        }
        SDL_SetTextureBlendMode(slot.Texture, SDL_BLENDMODE_BLEND);
    }
    // SDL's first row is the top one: rows go up the other way round, and v is mirrored to match.
    const auto& pixels = texture->Pixels();
    const std::size_t stride = std::size_t(texture->Width()) * 4;
    if (pixels.size() == stride * std::size_t(texture->Height())) {
        upload_.resize(pixels.size());
        for (int y = 0, h = texture->Height(); y < h; ++y)
            std::memcpy(&upload_[std::size_t(h - 1 - y) * stride], &pixels[std::size_t(y) * stride], stride);
        SDL_UpdateTexture(slot.Texture, nullptr, upload_.data(), int(stride));
    }
    SDL_SetTextureScaleMode(slot.Texture,
                            texture->Filter() == TextureFilter::Point ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    slot.Version = texture->Version();
    slot.Source = texture;
    return slot.Texture;
}

SDL_Texture* SdlRenderDevice::TargetTexture(const RenderTargetPtr& target) {
    Target& slot = targets_[target->Id()];
    if (!slot.Texture) {
        slot.Texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET,
                                         std::max(1, target->Width()), std::max(1, target->Height()));
        if (!slot.Texture) {
            Log::Error(std::string("[render] cannot create a render target: ") + SDL_GetError());
            targets_.erase(target->Id());
            return nullptr;
        }
        slot.Source = target;
    }
    return slot.Texture;
}

void SdlRenderDevice::Draw(const DrawList& list) {
    for (const pg::DrawPass& pass : list.Passes) DrawOnePass(list, pass);
    SDL_SetRenderTarget(renderer_, nullptr);
    if (++frames_ % 120 == 0) Forget();
}

void SdlRenderDevice::DrawOnePass(const DrawList& list, const pg::DrawPass& pass) {
    float height = pass.PixelSize.y;
    if (pass.Target) {
        SDL_Texture* target = TargetTexture(pass.Target);
        if (!target || SDL_SetRenderTarget(renderer_, target) != 0) return;
        height = float(pass.Target->Height());
    } else {
        SDL_SetRenderTarget(renderer_, nullptr);
        if (height <= 0) height = OutputSize().y;
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    if (pass.Clear) {
        SDL_SetRenderDrawColor(renderer_, Byte(pass.ClearColor.r), Byte(pass.ClearColor.g), Byte(pass.ClearColor.b),
                               Byte(pass.ClearColor.a));
        SDL_RenderClear(renderer_);
    }
    // Engine pixels count from the bottom; SDL's from the top.
    vertices_.resize(list.Vertices.size());
    for (std::size_t i = 0; i < list.Vertices.size(); ++i) {
        const DrawVertex& v = list.Vertices[i];
        vertices_[i] = SDL_Vertex{{v.Position.x, height - v.Position.y},
                                  {Byte(v.Tint.r), Byte(v.Tint.g), Byte(v.Tint.b), Byte(v.Tint.a)},
                                  {v.Uv.x, 1 - v.Uv.y}};
    }
    bool clipped = false;
    for (const DrawCommand& c : pass.Commands) {
        if (c.Clipped) {
            SDL_Rect r{int(std::floor(c.Clip.Min.x)), int(std::floor(height - c.Clip.Max.y)),
                       int(std::ceil(c.Clip.Width())), int(std::ceil(c.Clip.Height()))};
            if (r.w <= 0 || r.h <= 0) continue;
            SDL_RenderSetClipRect(renderer_, &r);
            clipped = true;
        } else if (clipped) {
            SDL_RenderSetClipRect(renderer_, nullptr);
            clipped = false;
        }
        if (c.Type == DrawCommand::Kind::Text) {
            if (fonts_) fonts_->Draw(renderer_, c.Text, height);
            continue;
        }
        if (c.IndexCount == 0 || std::size_t(c.FirstIndex) + c.IndexCount > list.Indices.size()) continue;
        indices_.assign(list.Indices.begin() + c.FirstIndex, list.Indices.begin() + c.FirstIndex + c.IndexCount);
        CanonicalQuads(vertices_, indices_);
        SDL_Texture* texture = c.Texture ? Upload(c.Texture) : nullptr;
        SDL_RenderGeometry(renderer_, texture, vertices_.data(), int(vertices_.size()), indices_.data(), int(indices_.size()));
    }
    if (clipped) SDL_RenderSetClipRect(renderer_, nullptr);
}

Result<std::vector<std::uint8_t>> SdlRenderDevice::ReadPixels(const RenderTarget& target) {
    auto it = targets_.find(target.Id());
    if (it == targets_.end()) return Error("ReadPixels: nothing was drawn into this target");
    if (SDL_SetRenderTarget(renderer_, it->second.Texture) != 0)
        return Error(std::string("ReadPixels: ") + SDL_GetError());
    auto pixels = ReadCurrent(renderer_, target.Width(), target.Height());
    SDL_SetRenderTarget(renderer_, nullptr);
    return pixels;
}

Result<Image> SdlRenderDevice::ReadScreen() {
    SDL_SetRenderTarget(renderer_, nullptr);
    Vec2 size = OutputSize();
    PG_TRY(pixels, ReadCurrent(renderer_, int(size.x), int(size.y)));
    Image image(int(size.x), int(size.y));
    if (image.Pixels().size() != pixels.size()) return Error("ReadScreen: the screen is too large");
    std::copy(pixels.begin(), pixels.end(), image.Pixels().begin());
    return image;
}

// Lets go of the textures of engine textures and targets that no longer exist.
template <class Map>
static void DropExpired(Map& map) {
    for (auto it = map.begin(); it != map.end();) {
        if (it->second.Source.expired()) {
            SDL_DestroyTexture(it->second.Texture);
            it = map.erase(it);
        } else {
            ++it;
        }
    }
}

void SdlRenderDevice::Forget() {
    DropExpired(textures_);
    DropExpired(targets_);
}

} // namespace pg::backend
