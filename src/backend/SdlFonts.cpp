#include "backend/SdlFonts.h"

#include "engine/Log.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pg::backend {

namespace {
constexpr std::size_t MaxCachedRuns = 512;
}

SdlFonts::SdlFonts() {
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        Log::Error(std::string("[fonts] SDL_ttf failed to start: ") + TTF_GetError());
        return;
    }
    ttfStarted_ = true;
}

SdlFonts::~SdlFonts() {
    ReleaseTextures();
    for (auto& [key, font] : sized_) TTF_CloseFont(font);
    for (TTF_Font* f : measure_) TTF_CloseFont(f);
    if (ttfStarted_) TTF_Quit();
}

std::optional<FontHandle> SdlFonts::Add(const std::filesystem::path& file) {
    if (!ttfStarted_) return std::nullopt;
    TTF_Font* f = TTF_OpenFont(file.string().c_str(), MeasureSize);
    if (!f) {
        Log::Error("[fonts] cannot open " + file.string() + ": " + TTF_GetError());
        return std::nullopt;
    }
    TTF_SetFontKerning(f, 0);
    files_.push_back(file);
    measure_.push_back(f);
    auto handle = FontHandle(files_.size() - 1);
    MakeDigits(handle);
    return handle;
}

GlyphBitmap RenderGlyph(TTF_Font* font, char32_t codepoint) {
    GlyphBitmap out;
    int advance = 0;
    if (TTF_GlyphMetrics32(font, std::uint32_t(codepoint), nullptr, nullptr, nullptr, nullptr, &advance) == 0)
        out.Advance = float(advance);
    SDL_Surface* rendered = TTF_RenderGlyph32_Blended(font, std::uint32_t(codepoint), SDL_Color{255, 255, 255, 255});
    if (!rendered) return out;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!rgba) return out;
    if (SDL_LockSurface(rgba) == 0) {
        // The surface's top row is one ascent above the baseline; its left column is the pen.
        const auto* px = static_cast<const std::uint8_t*>(rgba->pixels);
        int x0 = rgba->w, y0 = rgba->h, x1 = -1, y1 = -1;
        for (int y = 0; y < rgba->h; ++y)
            for (int x = 0; x < rgba->w; ++x)
                if (px[y * rgba->pitch + x * 4 + 3] != 0) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x);
                    y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        if (x1 >= 0) {
            out.Width = x1 - x0 + 1;
            out.Height = y1 - y0 + 1;
            out.Offset = {float(x0), float(TTF_FontAscent(font) - (y1 + 1))};
            out.Rgba.resize(std::size_t(out.Width) * std::size_t(out.Height) * 4);
            for (int r = 0; r < out.Height; ++r) {
                const std::uint8_t* row = px + (y1 - r) * rgba->pitch + x0 * 4;
                std::copy(row, row + out.Width * 4, &out.Rgba[std::size_t(r) * std::size_t(out.Width) * 4]);
            }
        }
        SDL_UnlockSurface(rgba);
    }
    SDL_FreeSurface(rgba);
    return out;
}

void SdlFonts::MakeDigits(FontHandle font) {
    // Each size is one row of the ten digits, rows stacked from the bottom, a pixel apart so
    // filtering never reads a neighbour.
    std::vector<std::array<GlyphBitmap, 10>> rows;
    int width = 1, height = 1;
    for (int pixels : DigitSizes) {
        TTF_Font* f = Sized(font, pixels);
        if (!f) continue;
        auto& row = rows.emplace_back();
        int rowWidth = 1, rowHeight = 0;
        for (int d = 0; d < 10; ++d) {
            row[std::size_t(d)] = RenderGlyph(f, char32_t(U'0' + d));
            rowWidth += row[std::size_t(d)].Width + 1;
            rowHeight = std::max(rowHeight, row[std::size_t(d)].Height);
        }
        width = std::max(width, rowWidth);
        height += rowHeight + 1;
    }
    DigitAtlas atlas;
    std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 4, 0);
    int y = 1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        DigitSize& size = atlas.Sizes.emplace_back();
        size.PixelSize = float(DigitSizes[i]);
        int x = 1, rowHeight = 0;
        for (std::size_t d = 0; d < 10; ++d) {
            const GlyphBitmap& g = rows[i][d];
            DigitGlyph& out = size.Digits[d];
            out.Advance = g.Advance;
            out.Offset = g.Offset;
            out.Region = pg::Rect::FromPositionSize({float(x), float(y)}, {float(g.Width), float(g.Height)});
            for (int r = 0; r < g.Height; ++r)
                std::copy_n(&g.Rgba[std::size_t(r) * std::size_t(g.Width) * 4], std::size_t(g.Width) * 4,
                            &pixels[(std::size_t(y + r) * std::size_t(width) + std::size_t(x)) * 4]);
            if (g.Width > 0) {
                size.Ascent = std::max(size.Ascent, g.Offset.y + float(g.Height));
                size.Descent = std::min(size.Descent, g.Offset.y);
            }
            x += g.Width + 1;
            rowHeight = std::max(rowHeight, g.Height);
        }
        y += rowHeight + 1;
    }
    if (!atlas.Sizes.empty()) atlas.Texture = Texture::Create(width, height, std::move(pixels), TextureFilter::Bilinear);
    if (digits_.size() <= font) digits_.resize(std::size_t(font) + 1);
    digits_[font] = std::move(atlas);
}

const DigitAtlas* SdlFonts::Digits(FontHandle font) const {
    if (font >= digits_.size()) font = 0;
    return font < digits_.size() && !digits_[font].Empty() ? &digits_[font] : nullptr;
}

float SdlFonts::Advance(FontHandle font, float size, char32_t codepoint) const {
    if (measure_.empty()) return size * 0.5f;
    TTF_Font* f = measure_[font < measure_.size() ? font : 0];
    int advance = 0;
    if (TTF_GlyphMetrics32(f, std::uint32_t(codepoint), nullptr, nullptr, nullptr, nullptr, &advance) != 0) advance = MeasureSize / 2;
    return advance * size / MeasureSize;
}

float SdlFonts::LineHeight(FontHandle font, float size) const {
    if (measure_.empty()) return size * 1.25f;
    return TTF_FontLineSkip(measure_[font < measure_.size() ? font : 0]) * size / MeasureSize;
}

float SdlFonts::Ascent(FontHandle font, float size) const {
    if (measure_.empty()) return size;
    return TTF_FontAscent(measure_[font < measure_.size() ? font : 0]) * size / MeasureSize;
}

TTF_Font* SdlFonts::Sized(FontHandle font, int pixels) {
    if (font >= files_.size()) font = 0;
    auto key = std::make_pair(font, pixels);
    if (auto it = sized_.find(key); it != sized_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(files_[font].string().c_str(), pixels);
    if (f) TTF_SetFontKerning(f, 0);
    sized_[key] = f;
    return f;
}

void SdlFonts::Draw(SDL_Renderer* renderer, const TextRun& run, float outputHeight) {
    if (files_.empty() || run.Text.empty()) return;
    int pixels = std::clamp(int(std::lround(run.PixelSize)), 1, 1000);
    auto key = std::make_tuple(run.Font < files_.size() ? run.Font : 0, pixels, run.Text);
    auto it = runs_.find(key);
    if (it == runs_.end()) {
        TTF_Font* f = Sized(run.Font, pixels);
        if (!f) return;
        SDL_Surface* surface = TTF_RenderUTF8_Blended(f, run.Text.c_str(), SDL_Color{255, 255, 255, 255});
        if (!surface) return;
        Cached c;
        c.Texture = SDL_CreateTextureFromSurface(renderer, surface);
        c.Width = surface->w;
        c.Height = surface->h;
        SDL_FreeSurface(surface);
        if (!c.Texture) return;
        SDL_SetTextureBlendMode(c.Texture, SDL_BLENDMODE_BLEND);
        if (runs_.size() >= MaxCachedRuns) {
            auto oldest = std::min_element(runs_.begin(), runs_.end(),
                                           [](auto& a, auto& b) { return a.second.LastUse < b.second.LastUse; });
            SDL_DestroyTexture(oldest->second.Texture);
            runs_.erase(oldest);
        }
        it = runs_.emplace(key, c).first;
    }
    Cached& c = it->second;
    c.LastUse = ++uses_;
    auto byte = [](float v) { return Uint8(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
    SDL_SetTextureColorMod(c.Texture, byte(run.Tint.r), byte(run.Tint.g), byte(run.Tint.b));
    SDL_SetTextureAlphaMod(c.Texture, byte(run.Tint.a));
    // The run's surface starts one ascent above the baseline.
    float ascent = float(TTF_FontAscent(Sized(run.Font, pixels)));
    SDL_FRect dst{run.Baseline.x, outputHeight - (run.Baseline.y + ascent), float(c.Width), float(c.Height)};
    SDL_RenderCopyF(renderer, c.Texture, nullptr, &dst);
}

void SdlFonts::ReleaseTextures() {
    for (auto& [key, c] : runs_) SDL_DestroyTexture(c.Texture);
    runs_.clear();
}

} // namespace pg::backend
