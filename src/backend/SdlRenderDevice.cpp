#include "backend/SdlRenderDevice.h"

#include "backend/SdlFonts.h"
#include "base/Log.h"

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

// SDL's software renderer draws two triangles that make an axis-aligned rectangle as one copy
// (a plain blit when the texture is not scaled), but only when the corners are exactly a
// rectangle, the texture rectangle is read the same way round, and the corners come as top-left,
// top-right, bottom-right / top-left, bottom-right, bottom-left. Quads within SnapPixels of a
// rectangle (a camera looking straight down at a tiny tilt) are snapped to it and put in that
// order (any split of a rectangle maps the texture the same way); every other triangle is left
// alone. Snapped rectangles get whole-pixel edges.
constexpr float SnapPixels = 0.05f;
constexpr float SnapUv = 1e-4f;

bool Near(float a, float b, float eps) { return std::abs(a - b) <= eps; }

// Returns how every triangle of the command is mirrored when all of them are such rectangles
// mirrored the same way (MirrorX, MirrorY, both or none), else -1.
constexpr int MirrorX = 1, MirrorY = 2;

// SDL's software renderer stretches a scaled copy that crosses the target's edge whole into a
// temporary image first and then copies the part in view: a zoomed-in sheet mostly off screen
// costs its whole size. Such a rectangle is cut to the target here, on one axis at a time. The
// cut edge moves out to a whole texel (so the texels keep their place on screen) and then to a
// whole pixel; of the next few texel edges outside, the one nearest a whole pixel is taken, so the
// stretch keeps its scale to a small fraction of a pixel. `t0`, `t1` are the texture coordinates
// at `lo`, `hi`. Returns false when the rectangle lies wholly outside (it draws nothing).
constexpr float kCutHiddenPixels = 128 * 128;

bool CutToTarget(float& lo, float& hi, float& t0, float& t1, float limit, int texels) {
    if (hi <= 0 || lo >= limit) return false;
    if ((lo >= 0 && hi <= limit) || hi - lo <= 0) return true;
    const double n = double(texels), perPixel = double(t1 - t0) / double(hi - lo);
    if (std::abs(perPixel) * n < 1e-6) return true;
    // The pixel where texel edge `e` lies, and the best texel edge beyond pixel `at` going `out`
    // (-1: towards lo, +1: towards hi).
    auto pixelOf = [&](double e) { return double(lo) + (e / n - double(t0)) / perPixel; };
    auto best = [&](double at, int out) {
        const double t = (double(t0) + (at - double(lo)) * perPixel) * n;
        const int step = (perPixel > 0) == (out > 0) ? 1 : -1; // texel direction going out
        double e = step > 0 ? std::ceil(t - 1e-3) : std::floor(t + 1e-3);
        double chosen = e, error = 1;
        for (int j = 0; j < 8; ++j, e += step) {
            const double p = pixelOf(e);
            if (out < 0 ? p < double(lo) - 1e-3 : p > double(hi) + 1e-3) break;
            if (const double miss = std::abs(p - std::round(p)); miss < error - 1e-4) chosen = e, error = miss;
        }
        return chosen;
    };
    double newT0 = t0, newT1 = t1, newLo = lo, newHi = hi;
    if (lo < 0) {
        newT0 = best(0, -1) / n;
        newLo = std::round(pixelOf(newT0 * n));
    }
    if (hi > limit) {
        newT1 = best(limit, +1) / n;
        newHi = std::round(pixelOf(newT1 * n));
    }
    if (newHi <= newLo || newLo < lo - 0.5 || newHi > hi + 0.5) return true;
    lo = float(newLo), hi = float(newHi), t0 = float(newT0), t1 = float(newT1);
    return true;
}

// `target` is the size of what is drawn into and `texture` the size of the texture drawn from
// (0 × 0 for plain fills): scaled copies are cut to the target (CutToTarget).
int SnapRectangles(std::vector<SDL_Vertex>& v, std::vector<int>& idx, Vec2 target, int textureWidth,
                   int textureHeight, std::uint64_t& cut) {
    int mirror = idx.size() % 6 == 0 ? 0 : -1;
    bool first = true;
    std::vector<std::size_t> hidden; // rectangles wholly outside the target, left out
    auto differ = [&](int m) {
        if (first) mirror = m, first = false;
        else if (mirror != m) mirror = -1;
    };
    for (std::size_t i = 0; i + 6 <= idx.size(); i += 6) {
        int unique[4];
        int n = 0;
        bool four = true;
        for (std::size_t k = i; k < i + 6 && four; ++k)
            if (std::find(unique, unique + n, idx[k]) == unique + n) {
                if (n == 4) four = false;
                else unique[n++] = idx[k];
            }
        if (!four || n != 4) {
            mirror = -1;
            continue;
        }
        float x0 = v[unique[0]].position.x, x1 = x0, y0 = v[unique[0]].position.y, y1 = y0;
        for (int k = 1; k < 4; ++k) {
            x0 = std::min(x0, v[unique[k]].position.x), x1 = std::max(x1, v[unique[k]].position.x);
            y0 = std::min(y0, v[unique[k]].position.y), y1 = std::max(y1, v[unique[k]].position.y);
        }
        if (x1 - x0 <= 2 * SnapPixels || y1 - y0 <= 2 * SnapPixels) {
            mirror = -1;
            continue;
        }
        int tl = -1, tr = -1, br = -1, bl = -1;
        bool rect = true;
        for (int k = 0; k < 4 && rect; ++k) {
            const SDL_FPoint& p = v[unique[k]].position;
            bool left = Near(p.x, x0, SnapPixels), right = Near(p.x, x1, SnapPixels);
            bool top = Near(p.y, y0, SnapPixels), bottom = Near(p.y, y1, SnapPixels);
            int* corner = left && top ? &tl : right && top ? &tr : right && bottom ? &br : left && bottom ? &bl : nullptr;
            if (!corner || *corner >= 0) rect = false;
            else *corner = unique[k];
        }
        if (!rect) {
            mirror = -1;
            continue;
        }
        // The texture must be a rectangle the same way round (a rotated one stays triangles).
        const SDL_FPoint &a = v[tl].tex_coord, &b = v[tr].tex_coord, &c = v[br].tex_coord, &d = v[bl].tex_coord;
        if (!Near(a.y, b.y, SnapUv) || !Near(d.y, c.y, SnapUv) || !Near(a.x, d.x, SnapUv) || !Near(b.x, c.x, SnapUv)) {
            mirror = -1;
            continue;
        }
        // SDL copies the rectangle to whole pixels, cutting its edges down, so rectangles that
        // meet between pixels (a panel's slices at the interface's scale) left a pixel's gap.
        // Rounded to whole pixels here, they meet.
        if (const float rx0 = std::round(x0), rx1 = std::round(x1), ry0 = std::round(y0), ry1 = std::round(y1);
            rx1 > rx0 && ry1 > ry0)
            x0 = rx0, x1 = rx1, y0 = ry0, y1 = ry1;
        float u0 = a.x, u1 = b.x, v0 = a.y, v1 = d.y;
        differ((u1 < u0 ? MirrorX : 0) | (v1 < v0 ? MirrorY : 0));
        // Whole-pixel edges: SDL cuts a rectangle's position and size to whole pixels apart, so
        // two rectangles sharing a fractional edge could leave a pixel between them uncovered.
        x0 = std::round(x0), x1 = std::round(x1), y0 = std::round(y0), y1 = std::round(y1);
        const bool scaled = std::abs(std::abs(u1 - u0) * float(textureWidth) - (x1 - x0)) > 0.5f ||
                            std::abs(std::abs(v1 - v0) * float(textureHeight) - (y1 - y0)) > 0.5f;
        // Only rectangles that show whole texels: SDL reads a part of a texel as the whole one,
        // so a cut through such a rectangle would move its texels.
        auto whole = [](float t, int n) { return std::abs(t * float(n) - std::round(t * float(n))) < 1e-3f; };
        const bool wholeTexels = whole(u0, textureWidth) && whole(u1, textureWidth) && whole(v0, textureHeight) &&
                                 whole(v1, textureHeight);
        // Only where the hidden part is large (a zoomed-in sheet): a small one costs little, and
        // a glyph crossing the edge stays exactly as it was.
        const float hiddenArea = (x1 - x0) * (y1 - y0) - std::max(0.0f, std::min(x1, target.x) - std::max(x0, 0.0f)) *
                                                          std::max(0.0f, std::min(y1, target.y) - std::max(y0, 0.0f));
        if (textureWidth > 0 && textureHeight > 0 && scaled && wholeTexels && hiddenArea >= kCutHiddenPixels &&
            !(CutToTarget(x0, x1, u0, u1, target.x, textureWidth) && CutToTarget(y0, y1, v0, v1, target.y, textureHeight))) {
            hidden.push_back(i);
            continue;
        }
        if (textureWidth > 0 && textureHeight > 0 && scaled && wholeTexels && hiddenArea >= kCutHiddenPixels) ++cut;
        v[tl].position = {x0, y0}, v[tr].position = {x1, y0}, v[br].position = {x1, y1}, v[bl].position = {x0, y1};
        v[tl].tex_coord = {u0, v0}, v[tr].tex_coord = {u1, v0}, v[br].tex_coord = {u1, v1}, v[bl].tex_coord = {u0, v1};
        const int order[6] = {tl, tr, br, tl, br, bl};
        std::copy(order, order + 6, idx.begin() + std::ptrdiff_t(i));
    }
    for (auto it = hidden.rbegin(); it != hidden.rend(); ++it) idx.erase(idx.begin() + std::ptrdiff_t(*it), idx.begin() + std::ptrdiff_t(*it + 6));
    return mirror;
}

// The pixels of `rect` (engine rows, from the bottom) as SDL wants them for a texture stored
// mirrored by `mirror`: SDL's first row is the top one, so the plain copy is upside down already.
void MirroredRows(const Texture& texture, const PixelRect& rect, int mirror, std::vector<std::uint8_t>& out,
                  SDL_Rect& area) {
    const int w = texture.Width(), h = texture.Height();
    const bool flipX = mirror & MirrorX, flipY = mirror & MirrorY;
    area = {flipX ? w - rect.X - rect.Width : rect.X, flipY ? rect.Y : h - rect.Y - rect.Height, rect.Width, rect.Height};
    const std::size_t row = std::size_t(rect.Width) * 4, stride = std::size_t(w) * 4;
    out.resize(row * std::size_t(rect.Height));
    const auto& pixels = texture.Pixels();
    for (int r = 0; r < rect.Height; ++r) {
        int y = flipY ? rect.Y + r : rect.Y + rect.Height - 1 - r;
        const std::uint8_t* from = &pixels[std::size_t(y) * stride + std::size_t(rect.X) * 4];
        std::uint8_t* to = &out[std::size_t(r) * row];
        if (!flipX) {
            std::memcpy(to, from, row);
        } else {
            for (int x = 0; x < rect.Width; ++x) std::memcpy(to + std::size_t(x) * 4, from + std::size_t(rect.Width - 1 - x) * 4, 4);
        }
    }
}

// SDL copies such a rectangle from the texture rectangle of its coordinates times the texture
// size cut down to whole texels, so a coordinate meant to sit on a texel edge that lands a hair
// below it in floats (2 / 18 × 18 = 1.9999999) starts the copy one texel early: a board drawn in
// chunks then shows every cell's colour one row off. Coordinates within a hundredth of a texel of
// an edge are moved that hundredth inside it, which nothing else can see.
void KeepTexelEdges(std::vector<SDL_Vertex>& v, int width, int height) {
    constexpr float Near = 0.01f;
    auto keep = [](float& t, float size) {
        const float texels = t * size, edge = std::round(texels);
        if (edge > 0 && edge < size && std::abs(texels - edge) < Near) t = (edge + Near) / size;
    };
    for (SDL_Vertex& p : v) {
        keep(p.tex_coord.x, float(width));
        keep(p.tex_coord.y, float(height));
    }
}

} // namespace

SdlRenderDevice::SdlRenderDevice(SDL_Renderer* renderer, SdlFonts* fonts) : renderer_(renderer), fonts_(fonts) {
    Check(SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND), "setting the blend mode");
    // Opaque targets are kept in the screen's format where the renderer allows it: copying one to
    // the screen is then a plain copy of rows, with no conversion per pixel.
    SDL_RendererInfo info{};
    SDL_Window* window = SDL_RenderGetWindow(renderer_);
    const Uint32 screen = window ? SDL_GetWindowPixelFormat(window) : Uint32(SDL_PIXELFORMAT_UNKNOWN);
    if (screen != SDL_PIXELFORMAT_UNKNOWN && Check(SDL_GetRendererInfo(renderer_, &info), "asking for the renderer")) {
        bool supported = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        for (Uint32 i = 0; i < info.num_texture_formats; ++i) supported = supported || info.texture_formats[i] == screen;
        if (supported && !SDL_ISPIXELFORMAT_INDEXED(screen) && SDL_BYTESPERPIXEL(screen) == 4) opaqueFormat_ = screen;
    }
}

SdlRenderDevice::~SdlRenderDevice() {
    for (auto& [id, t] : textures_) t.Destroy();
    for (auto& [id, t] : targets_) t.Destroy();
    DropKept(true, 0);
}

bool SdlRenderDevice::Check(int result, const char* what) {
    if (result == 0) return true;
    ++failures_;
    // Said once per kind of failure: a refused command comes back every frame.
    if (reported_.insert(what).second) Log::Error(std::string("[render] ") + what + " failed: " + SDL_GetError());
    return false;
}

Vec2 SdlRenderDevice::OutputSize() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return {float(w), float(h)};
}

Uint32 SdlRenderDevice::FormatFor(const Texture& texture) const {
    return OpaqueInScreenFormat && opaqueFormat_ != SDL_PIXELFORMAT_RGBA32 && texture.Opaque() ? opaqueFormat_
                                                                                                 : Uint32(SDL_PIXELFORMAT_RGBA32);
}

SDL_Texture* SdlRenderDevice::CreateStatic(const Texture& texture, SDL_BlendMode& blend, Uint32 format) {
    SDL_Texture* made = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STATIC, texture.Width(), texture.Height());
    if (!made) {
        Check(-1, "creating a texture");
        return nullptr;
    }
    blend = SDL_BLENDMODE_BLEND;
    Check(SDL_SetTextureBlendMode(made, blend), "setting a texture's blend mode");
    return made;
}

void SdlRenderDevice::UploadRect(SDL_Texture* to, const Texture& texture, const PixelRect& rect, int mirror) {
    const std::size_t stride = std::size_t(texture.Width()) * 4;
    if (!rect.Empty() && texture.Pixels().size() == stride * std::size_t(texture.Height())) {
        SDL_Rect area;
        MirroredRows(texture, rect, mirror, upload_, area);
        Uint32 format = SDL_PIXELFORMAT_RGBA32;
        SDL_QueryTexture(to, &format, nullptr, nullptr, nullptr);
        const std::vector<std::uint8_t>* rows = &upload_;
        if (format != SDL_PIXELFORMAT_RGBA32) {
            converted_.resize(upload_.size());
            if (Check(SDL_ConvertPixels(rect.Width, rect.Height, SDL_PIXELFORMAT_RGBA32, upload_.data(), rect.Width * 4, format,
                                        converted_.data(), rect.Width * 4),
                      "converting a texture's pixels"))
                rows = &converted_;
        }
        Check(SDL_UpdateTexture(to, &area, rows->data(), rect.Width * 4), "uploading a texture");
        uploadedPixels_ += std::uint64_t(rect.Width) * std::uint64_t(rect.Height);
    }
    Check(SDL_SetTextureScaleMode(to, texture.Filter() == TextureFilter::Point ? SDL_ScaleModeNearest : SDL_ScaleModeLinear),
          "setting a texture's filter");
}

SDL_Texture* SdlRenderDevice::Upload(const TexturePtr& texture) {
    if (!texture || texture->Width() <= 0 || texture->Height() <= 0) return nullptr;
    Uploaded& slot = textures_[texture->Id()];
    if (slot.Texture && slot.Version == texture->Version()) return slot.Texture;
    const Uint32 format = FormatFor(*texture);
    if (slot.Texture) {
        int w = 0, h = 0;
        SDL_QueryTexture(slot.Texture, nullptr, nullptr, &w, &h);
        if (w != texture->Width() || h != texture->Height() || slot.Format != format) slot.Destroy();
    }
    PixelRect changed{0, 0, texture->Width(), texture->Height()};
    if (!slot.Texture) {
        slot.Format = format;
        slot.Texture = CreateStatic(*texture, slot.Blend, format);
        if (!slot.Texture) {
            textures_.erase(texture->Id());
            return nullptr;
        }
    } else if (!texture->ChangedRect(slot.Version, changed)) {
        changed = {0, 0, texture->Width(), texture->Height()};
    }
    // SDL's first row is the top one: rows go up the other way round, and v is mirrored to match.
    UploadRect(slot.Texture, *texture, changed, 0);
    slot.LastChange = changed;
    slot.PreviousVersion = slot.Version;
    slot.Version = texture->Version();
    slot.Source = texture;
    texture->MarkUploaded();
    return slot.Texture;
}

SDL_Texture* SdlRenderDevice::TargetTexture(const RenderTargetPtr& target) {
    Target& slot = targets_[target->Id()];
    if (!slot.Texture) {
        slot.Texture = SDL_CreateTexture(renderer_, target->Opaque() ? opaqueFormat_ : Uint32(SDL_PIXELFORMAT_RGBA32),
                                         SDL_TEXTUREACCESS_TARGET, std::max(1, target->Width()),
                                         std::max(1, target->Height()));
        if (!slot.Texture) {
            Check(-1, "creating a render target");
            targets_.erase(target->Id());
            return nullptr;
        }
        slot.Source = target;
        slot.Blend = SDL_BLENDMODE_BLEND;
        Check(SDL_SetTextureBlendMode(slot.Texture, slot.Blend), "setting a texture's blend mode");
        // Drawn from at its own size: each pixel as it is.
        Check(SDL_SetTextureScaleMode(slot.Texture, SDL_ScaleModeNearest), "setting a texture's filter");
    }
    return slot.Texture;
}

SDL_Texture* SdlRenderDevice::Mirrored(const TexturePtr& texture, int mirror) {
    auto it = textures_.find(texture->Id());
    if (it == textures_.end() || mirror <= 0 || mirror > 3) return nullptr;
    Uploaded& slot = it->second;
    Uploaded::Copy& copy = slot.Mirrors[mirror - 1];
    if (copy.Texture && copy.Version == slot.Version) return copy.Texture;
    PixelRect changed{0, 0, texture->Width(), texture->Height()};
    if (!copy.Texture) {
        copy.Texture = CreateStatic(*texture, copy.Blend, slot.Format);
        if (!copy.Texture) return nullptr;
    } else if (copy.Version == slot.PreviousVersion) {
        changed = slot.LastChange; // only what the plain copy took last
    }
    UploadRect(copy.Texture, *texture, changed, mirror);
    copy.Version = slot.Version;
    return copy.Texture;
}

void SdlRenderDevice::Draw(const DrawList& list) {
    screenCleared_ = false;
    for (const pg::DrawPass& pass : list.Passes) DrawOnePass(list, pass);
    // A list of off-screen passes only (a picture taken outside the frame) leaves the screen alone.
    Check(SDL_SetRenderTarget(renderer_, nullptr), "drawing to the screen");
    if (++frames_ % 120 == 0) Forget();
}

void SdlRenderDevice::ClearScreen(Color color) {
    Check(SDL_SetRenderDrawColor(renderer_, Byte(color.r), Byte(color.g), Byte(color.b), Byte(color.a)),
          "setting the clear colour");
    Check(SDL_RenderClear(renderer_), "clearing");
    screenCleared_ = true;
}

void SdlRenderDevice::SetBlend(const DrawCommand& c, SDL_Texture* drawn, SDL_BlendMode mode) {
    const TexturePtr& texture = c.Texture;
    if (c.Source) {
        auto it = targets_.find(c.Source->Id());
        if (it == targets_.end()) return;
        SDL_BlendMode& now = it->second.Blend;
        if (now != mode && Check(SDL_SetTextureBlendMode(drawn, mode), "setting a texture's blend mode")) now = mode;
    } else if (texture) {
        auto it = textures_.find(texture->Id());
        if (it == textures_.end()) return;
        Uploaded& slot = it->second;
        SDL_BlendMode* now = &slot.Blend;
        for (Uploaded::Copy& copy : slot.Mirrors)
            if (copy.Texture == drawn) now = &copy.Blend;
        if (*now != mode && Check(SDL_SetTextureBlendMode(drawn, mode), "setting a texture's blend mode")) *now = mode;
    } else if (drawBlend_ != mode && Check(SDL_SetRenderDrawBlendMode(renderer_, mode), "setting the blend mode")) {
        drawBlend_ = mode;
    }
}

void SdlRenderDevice::DrawOnePass(const DrawList& list, const pg::DrawPass& pass) {
    float width = pass.PixelSize.x, height = pass.PixelSize.y;
    drawingScreen_ = !pass.Target;
    if (pass.Target) {
        SDL_Texture* target = TargetTexture(pass.Target);
        if (!target || !Check(SDL_SetRenderTarget(renderer_, target), "drawing into a render target")) return;
        width = float(pass.Target->Width());
        height = float(pass.Target->Height());
        if (pass.Clear) {
            Check(SDL_SetRenderDrawColor(renderer_, Byte(pass.ClearColor.r), Byte(pass.ClearColor.g),
                                         Byte(pass.ClearColor.b), Byte(pass.ClearColor.a)),
                  "setting the clear colour");
            Check(SDL_RenderClear(renderer_), "clearing a render target");
        }
    } else {
        if (!Check(SDL_SetRenderTarget(renderer_, nullptr), "drawing to the screen")) return;
        if (height <= 0 || width <= 0) {
            const Vec2 output = OutputSize();
            width = output.x;
            height = output.y;
        }
        // The screen is cleared once a frame: by the first pass that clears it, else before the
        // first pass drawn on it.
        if (!screenCleared_) ClearScreen(pass.Clear ? pass.ClearColor : Color(0, 0, 0, 1));
        else if (pass.Clear) ClearScreen(pass.ClearColor);
    }
    Check(SDL_RenderSetClipRect(renderer_, nullptr), "clipping");
    bool clipped = false;
    for (const DrawCommand& c : pass.Commands) {
        if (c.Clipped) {
            SDL_Rect r{int(std::floor(c.Clip.Min.x)), int(std::floor(height - c.Clip.Max.y)),
                       int(std::ceil(c.Clip.Width())), int(std::ceil(c.Clip.Height()))};
            if (r.w <= 0 || r.h <= 0) continue;
            Check(SDL_RenderSetClipRect(renderer_, &r), "clipping");
            clipped = true;
        } else if (clipped) {
            Check(SDL_RenderSetClipRect(renderer_, nullptr), "clipping");
            clipped = false;
        }
        if (c.Type == DrawCommand::Kind::Text) {
            // A run written without glyphs (a list built by hand): its glyph quads now.
            if (!fonts_ || !fonts_->HasGlyphs()) continue;
            text_.Reset();
            DrawWriter writer(text_);
            writer.BeginPass(nullptr, pass.PixelSize);
            writer.AddGlyphs(c.Text, *fonts_);
            for (const DrawCommand& glyphs : text_.Passes[0].Commands) DrawTriangles(text_, glyphs, {width, height});
            continue;
        }
        DrawTriangles(list, c, {width, height});
    }
    if (clipped) Check(SDL_RenderSetClipRect(renderer_, nullptr), "clipping");
}

void SdlRenderDevice::DrawTriangles(const DrawList& list, const DrawCommand& c, Vec2 target) {
    const float height = target.y;
    if (c.IndexCount == 0) return;
    if (std::size_t(c.FirstVertex) + c.VertexCount > list.Vertices.size() ||
        std::size_t(c.FirstIndex) + c.IndexCount > list.Indices.size()) {
        Check(-1, "a draw command outside the draw list");
        return;
    }
    // Only the command's own vertices go to SDL; engine pixels count from the bottom, SDL's from
    // the top, and texture coordinates are kept inside the texture (SDL refuses the whole
    // command for one outside it).
    vertices_.resize(c.VertexCount);
    const DrawVertex* from = list.Vertices.data() + c.FirstVertex;
    for (std::uint32_t i = 0; i < c.VertexCount; ++i) {
        const DrawVertex& v = from[i];
        vertices_[i] = SDL_Vertex{{v.Position.x, height - v.Position.y},
                                  {Byte(v.Tint.r), Byte(v.Tint.g), Byte(v.Tint.b), Byte(v.Tint.a)},
                                  {std::clamp(v.Uv.x, 0.0f, 1.0f), 1 - std::clamp(v.Uv.y, 0.0f, 1.0f)}};
    }
    indices_.resize(c.IndexCount);
    const std::uint32_t* idx = list.Indices.data() + c.FirstIndex;
    for (std::uint32_t i = 0; i < c.IndexCount; ++i) {
        if (idx[i] >= c.VertexCount) {
            Check(-1, "a draw command naming a vertex outside its range");
            return;
        }
        indices_[i] = int(idx[i]);
    }
    int textureWidth = 0, textureHeight = 0;
    // Bilinear textures only: a point-filtered one (a board's cells) would see a cell's edge move
    // by a pixel where a cut shifts the stretch by a fraction of one.
    if (CutScaledCopies && c.Texture && !c.Source && c.Texture->Filter() == TextureFilter::Bilinear)
        textureWidth = c.Texture->Width(), textureHeight = c.Texture->Height();
    const int mirror = SnapRectangles(vertices_, indices_, target, textureWidth, textureHeight, cutRectangles_);
    if (indices_.empty()) return; // every rectangle lay outside the target
    SDL_Texture* texture = nullptr;
    if (c.Source) {
        // What an earlier pass drew (the draw list is in order): its target's texture.
        texture = TargetTexture(c.Source);
        if (!texture) return;
    } else if (c.Texture) {
        texture = Upload(c.Texture);
        if (!texture) return; // said where it failed
        // Rectangles that show the texture mirrored would take SDL's slow flipping path: they
        // are drawn from a copy stored mirrored, the right way round.
        if (mirror > 0) {
            if (SDL_Texture* copy = Mirrored(c.Texture, mirror)) {
                texture = copy;
                for (SDL_Vertex& v : vertices_) {
                    if (mirror & MirrorX) v.tex_coord.x = 1 - v.tex_coord.x;
                    if (mirror & MirrorY) v.tex_coord.y = 1 - v.tex_coord.y;
                }
            }
        }
    }
    if (c.Texture) KeepTexelEdges(vertices_, c.Texture->Width(), c.Texture->Height());
    if (KeepDrawnCopies && drawingScreen_ && !c.Source) {
        std::uint64_t version = 0;
        if (c.Texture)
            if (auto it = textures_.find(c.Texture->Id()); it != textures_.end()) version = it->second.Version;
        if (DrawKept(c, texture, version, target)) return;
    }
    SetBlend(c, texture, c.Opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    Check(SDL_RenderGeometry(renderer_, texture, vertices_.data(), int(vertices_.size()), indices_.data(),
                             int(indices_.size())),
          "drawing triangles");
}

namespace {

// Commands worth a kept copy: at least this many pixels, of not too many vertices (a panel's nine
// slices, a board's sheets and lines).
constexpr float kKeptMinimumPixels = 64 * 64;
constexpr std::size_t kKeptMostVertices = 1024;
// What the kept copies may hold at most, in screens.
constexpr std::uint64_t kKeptMostScreens = 4;
// The share of its rectangle a kept command must cover.
constexpr float kKeptLeastCovered = 0.6f;
// Frames running a command must be drawn alike before its copy is made: one that changes every
// few frames (a board being painted) would pay for a copy each time and draw from it little.
constexpr int kKeptAfterFrames = 6;
// Commands remembered at most (drawn, waiting for more frames alike).
constexpr std::size_t kKeptMostSeen = 512;
// A copy not drawn for this many frames is let go.
constexpr std::uint64_t kKeptFrames = 120;

std::uint64_t Mix(std::uint64_t h, const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    std::size_t i = 0;
    for (; i + 4 <= size; i += 4) {
        std::uint32_t word;
        std::memcpy(&word, p + i, 4);
        h = (h ^ word) * 1099511628211ull;
    }
    for (; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

bool SameVertex(const SDL_Vertex& a, const SDL_Vertex& b) {
    return a.position.x == b.position.x && a.position.y == b.position.y && a.tex_coord.x == b.tex_coord.x &&
           a.tex_coord.y == b.tex_coord.y && a.color.r == b.color.r && a.color.g == b.color.g && a.color.b == b.color.b &&
           a.color.a == b.color.a;
}

} // namespace

// Whether every quad (six indices) of vertices_ / indices_ lies apart from every other.
bool SdlRenderDevice::QuadsApart() {
    if (indices_.size() % 6 != 0) return false;
    std::vector<SDL_FRect>& boxes = keptBoxes_;
    boxes.clear();
    for (std::size_t i = 0; i < indices_.size(); i += 6) {
        float a = vertices_[indices_[i]].position.x, b = a, p = vertices_[indices_[i]].position.y, q = p;
        for (std::size_t j = i + 1; j < i + 6; ++j) {
            const SDL_FPoint& at = vertices_[indices_[j]].position;
            a = std::min(a, at.x), b = std::max(b, at.x), p = std::min(p, at.y), q = std::max(q, at.y);
        }
        constexpr float touch = 0.01f; // quads that meet along an edge do not overlap
        for (const SDL_FRect& o : boxes)
            if (a + touch < o.x + o.w && o.x + touch < b && p + touch < o.y + o.h && o.y + touch < q) return false;
        boxes.push_back({a, p, b - a, q - p});
    }
    return true;
}

bool SdlRenderDevice::DrawKept(const DrawCommand& c, SDL_Texture* texture, std::uint64_t version, Vec2 target) {
    if (vertices_.empty() || vertices_.size() > kKeptMostVertices) return false;
    float x0 = vertices_[0].position.x, x1 = x0, y0 = vertices_[0].position.y, y1 = y0;
    bool oneColour = true, white = true;
    for (const SDL_Vertex& v : vertices_) {
        x0 = std::min(x0, v.position.x), x1 = std::max(x1, v.position.x);
        y0 = std::min(y0, v.position.y), y1 = std::max(y1, v.position.y);
        const SDL_Color& k = vertices_[0].color;
        oneColour = oneColour && v.color.r == k.r && v.color.g == k.g && v.color.b == k.b && v.color.a == k.a;
        white = white && v.color.r == 255 && v.color.g == 255 && v.color.b == 255 && v.color.a == 255;
    }
    // Wholly on the screen (SDL draws one crossing its edge another way), and large.
    if (x0 < 0 || y0 < 0 || x1 > target.x || y1 > target.y || (x1 - x0) * (y1 - y0) < kKeptMinimumPixels) return false;
    // Under a clip that cuts it, SDL moves a stretch's samples to the cut: only a command the clip
    // leaves whole is kept.
    if (SDL_RenderIsClipEnabled(renderer_) == SDL_TRUE) {
        SDL_Rect clip{};
        SDL_RenderGetClipRect(renderer_, &clip);
        if (x0 < float(clip.x) || y0 < float(clip.y) || x1 > float(clip.x + clip.w) || y1 > float(clip.y + clip.h)) return false;
    }
    // The copy costs its whole rectangle: a command that covers little of it (thin lines, scattered
    // quads) is cheaper drawn as it is.
    float covered = 0;
    for (std::size_t i = 0; i + 3 <= indices_.size(); i += 3) {
        const SDL_FPoint &a = vertices_[indices_[i]].position, &b = vertices_[indices_[i + 1]].position,
                         &d = vertices_[indices_[i + 2]].position;
        covered += std::abs((b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y)) / 2;
    }
    if (covered < kKeptLeastCovered * (x1 - x0) * (y1 - y0)) return false;
    // A plain fill, or a texture copied at its own size, costs what its copy would.
    if (!texture && oneColour) return false;
    if (texture && c.Texture && white && vertices_.size() == 4 && indices_.size() == 6) {
        const float du = std::abs(vertices_[indices_[1]].tex_coord.x - vertices_[indices_[0]].tex_coord.x);
        const float dv = std::abs(vertices_[indices_[5]].tex_coord.y - vertices_[indices_[0]].tex_coord.y);
        const float w = std::abs(vertices_[indices_[1]].position.x - vertices_[indices_[0]].position.x);
        const float h = std::abs(vertices_[indices_[5]].position.y - vertices_[indices_[0]].position.y);
        if (std::abs(du * float(c.Texture->Width()) - w) <= 0.5f && std::abs(dv * float(c.Texture->Height()) - h) <= 0.5f)
            return false;
    }
    const float ox = std::floor(x0), oy = std::floor(y0);
    const int width = int(std::ceil(x1) - ox), height = int(std::ceil(y1) - oy);
    // One tint over a texture is left to the copy's drawing (as SDL applies it to a stretch): a
    // copy taken with it would round twice, and a fading command keeps its copy.
    const SDL_Color tint = vertices_[0].color;
    const bool tintOnCopy = texture && oneColour;
    std::uint64_t key = 1469598103934665603ull;
    for (SDL_Vertex& v : vertices_) {
        v.position.x -= ox, v.position.y -= oy;
        if (tintOnCopy) v.color = {255, 255, 255, 255};
        key = Mix(key, &v.position, sizeof v.position);
        key = Mix(key, &v.tex_coord, sizeof v.tex_coord);
        key = Mix(key, &v.color, sizeof v.color);
    }
    key = Mix(key, indices_.data(), indices_.size() * sizeof(int));
    key = Mix(key, &texture, sizeof texture);
    key = Mix(key, &version, sizeof version);
    const std::uint64_t id = c.Texture ? c.Texture->Id() : 0;
    key = Mix(key, &id, sizeof id);
    auto restore = [&] {
        for (SDL_Vertex& v : vertices_) {
            v.position.x += ox, v.position.y += oy;
            if (tintOnCopy) v.color = tint;
        }
    };
    Kept& k = kept_[key];
    const bool same = k.From == texture && k.Id == id && k.Version == version && k.Indices == indices_ &&
                      k.Vertices.size() == vertices_.size() &&
                      std::equal(k.Vertices.begin(), k.Vertices.end(), vertices_.begin(), SameVertex);
    if (!same) {
        // First seen (or another command under the same key): drawn as it is this time. Commands
        // that change every frame are not remembered past a bound.
        if (!k.Texture && k.Vertices.empty() && kept_.size() > kKeptMostSeen) {
            kept_.erase(key);
            restore();
            return false;
        }
        if (k.Texture) {
            keptPixels_ -= std::uint64_t(k.Width) * std::uint64_t(k.Height);
            SDL_DestroyTexture(k.Texture);
        }
        k = Kept{};
        k.From = texture, k.Id = id, k.Version = version, k.Width = width, k.Height = height;
        k.Vertices = vertices_, k.Indices = indices_, k.LastFrame = frames_;
        restore();
        return false;
    }
    if (!k.Texture) {
        // Drawn alike in the frames before: made now, unless the copies hold enough already.
        const std::uint64_t pixels = std::uint64_t(width) * std::uint64_t(height);
        const std::uint64_t most = kKeptMostScreens * std::uint64_t(target.x * target.y);
        auto notNow = [&] {
            k.LastFrame = frames_;
            restore();
            return false;
        };
        if (k.LastFrame + 2 < frames_) k.Alike = 0;
        if (++k.Alike < kKeptAfterFrames || k.Refused) return notNow();
        // The copy is taken without blending, so blended parts of the command must not overlap
        // (each quad, two triangles, apart from every other).
        if (!c.Opaque && indices_.size() > 6 && !QuadsApart()) {
            k.Refused = true;
            restore();
            return false;
        }
        // Room is made from the copies the last frames did not draw (another screen's).
        if (keptPixels_ + pixels > most) DropKept(false, 2);
        if (keptPixels_ + pixels > most) return notNow();
        const Uint32 format = c.Opaque ? opaqueFormat_ : Uint32(SDL_PIXELFORMAT_ARGB8888);
        SDL_Texture* made = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, width, height);
        if (!made) {
            Check(-1, "creating a kept copy");
            restore();
            return false;
        }
        SDL_Rect clip{};
        const bool clipped = SDL_RenderIsClipEnabled(renderer_) == SDL_TRUE;
        SDL_RenderGetClipRect(renderer_, &clip);
        bool drawn = Check(SDL_SetRenderTarget(renderer_, made), "drawing a kept copy") &&
                     Check(SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0), "setting the clear colour") &&
                     Check(SDL_RenderClear(renderer_), "clearing a kept copy");
        if (drawn) {
            // Its pixels as they are (alpha too): blending happens when the copy is drawn.
            SetBlend(c, texture, SDL_BLENDMODE_NONE);
            drawn = Check(SDL_RenderGeometry(renderer_, texture, vertices_.data(), int(vertices_.size()), indices_.data(),
                                             int(indices_.size())),
                          "drawing a kept copy");
        }
        Check(SDL_SetRenderTarget(renderer_, nullptr), "drawing to the screen");
        Check(SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr), "clipping");
        if (!drawn) {
            SDL_DestroyTexture(made);
            restore();
            return false;
        }
        Check(SDL_SetTextureBlendMode(made, c.Opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND), "setting a texture's blend mode");
        k.Texture = made;
        keptPixels_ += pixels;
    }
    k.LastFrame = frames_;
    restore();
    const SDL_Rect where{int(ox), int(oy), k.Width, k.Height};
    const SDL_Color mod = tintOnCopy ? tint : SDL_Color{255, 255, 255, 255};
    Check(SDL_SetTextureColorMod(k.Texture, mod.r, mod.g, mod.b), "tinting a kept copy");
    Check(SDL_SetTextureAlphaMod(k.Texture, mod.a), "tinting a kept copy");
    if (!Check(SDL_RenderCopy(renderer_, k.Texture, nullptr, &where), "drawing a kept copy")) return false;
    ++keptDrawn_;
    return true;
}

void SdlRenderDevice::DropKept(bool all, std::uint64_t unusedFrames) {
    for (auto it = kept_.begin(); it != kept_.end();) {
        Kept& k = it->second;
        if (all || k.LastFrame + unusedFrames < frames_) {
            if (k.Texture) {
                keptPixels_ -= std::uint64_t(k.Width) * std::uint64_t(k.Height);
                SDL_DestroyTexture(k.Texture);
            }
            it = kept_.erase(it);
        } else {
            ++it;
        }
    }
}

Result<std::vector<std::uint8_t>> SdlRenderDevice::ReadPixels(const RenderTarget& target) {
    auto it = targets_.find(target.Id());
    if (it == targets_.end()) return Error("ReadPixels: nothing was drawn into this target");
    if (SDL_SetRenderTarget(renderer_, it->second.Texture) != 0)
        return Error(std::string("ReadPixels: ") + SDL_GetError());
    auto pixels = ReadCurrent(renderer_, target.Width(), target.Height());
    Check(SDL_SetRenderTarget(renderer_, nullptr), "drawing to the screen");
    return pixels;
}

Result<Image> SdlRenderDevice::ReadScreen() {
    if (SDL_SetRenderTarget(renderer_, nullptr) != 0) return Error(std::string("ReadScreen: ") + SDL_GetError());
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
            it->second.Destroy();
            it = map.erase(it);
        } else {
            ++it;
        }
    }
}

void SdlRenderDevice::TargetsLost() {
    DropKept(true, 0);
    for (auto& [id, t] : targets_)
        if (auto target = t.Source.lock()) target->MarkContentsLost();
}

void SdlRenderDevice::Forget() {
    DropExpired(textures_);
    DropExpired(targets_);
    DropKept(false, kKeptFrames);
}

} // namespace pg::backend
