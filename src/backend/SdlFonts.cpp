#include "backend/SdlFonts.h"

#include "engine/Log.h"
#include "platform/Files.h"

#include <algorithm>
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
    if (!files::IsRegularFile(file)) {
        Log::Error("[fonts] cannot open " + file.string() + ": not a regular file");
        return std::nullopt;
    }
    TTF_Font* f = TTF_OpenFont(file.string().c_str(), MeasureSize);
    if (!f) {
        Log::Error("[fonts] cannot open " + file.string() + ": " + TTF_GetError());
        return std::nullopt;
    }
    TTF_SetFontKerning(f, 0);
    files_.push_back(file);
    measure_.push_back(f);
    return FontHandle(files_.size() - 1);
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
