#pragma once
// Text with SDL_ttf: the font files of the shipped content (handle 0 is the bundled
// DejaVu Sans), measured for the engine's layout and drawn as cached glyph-run textures.
// Kerning is off so that a run is exactly as wide as the sum of its advances.
#include "engine/ui/FontMetrics.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace pg::backend {

class SdlFonts : public ui::FontMetrics {
public:
    SdlFonts();
    ~SdlFonts() override;
    SdlFonts(const SdlFonts&) = delete;
    SdlFonts& operator=(const SdlFonts&) = delete;

    // Adds a font file; returns its handle, or nothing when it cannot be opened.
    std::optional<FontHandle> Add(const std::filesystem::path& file);
    bool Ready() const { return !files_.empty(); }

    float Advance(FontHandle font, float size, char32_t codepoint) const override;
    float LineHeight(FontHandle font, float size) const override;
    float Ascent(FontHandle font, float size) const override;
    const DigitAtlas* Digits(FontHandle font) const override;

    // The pixel sizes the digit atlas holds.
    static constexpr int DigitSizes[] = {10, 14, 20, 28, 40, 56};

    // Draws one run (tinted, in top-left window pixels: `top` is the run's upper edge).
    void Draw(SDL_Renderer* renderer, const TextRun& run, float outputHeight);
    // Drops the glyph textures (they belong to one renderer).
    void ReleaseTextures();

private:
    static constexpr int MeasureSize = 64;
    TTF_Font* Sized(FontHandle font, int pixels);
    void MakeDigits(FontHandle font);

    bool ttfStarted_ = false;
    std::vector<std::filesystem::path> files_;
    std::vector<TTF_Font*> measure_; // one per file at MeasureSize
    std::map<std::pair<FontHandle, int>, TTF_Font*> sized_;
    struct Cached {
        SDL_Texture* Texture = nullptr;
        int Width = 0, Height = 0;
        std::uint64_t LastUse = 0;
    };
    std::map<std::tuple<FontHandle, int, std::string>, Cached> runs_;
    std::uint64_t uses_ = 0;
    std::vector<DigitAtlas> digits_; // one per file
};

// One glyph rendered white on transparent, trimmed to its lit pixels: rows from the bottom,
// Offset from the pen on the baseline to the bottom-left pixel. Empty for a blank glyph.
struct GlyphBitmap {
    int Width = 0, Height = 0;
    Vec2 Offset{0, 0};
    float Advance = 0;
    std::vector<std::uint8_t> Rgba;
};
GlyphBitmap RenderGlyph(TTF_Font* font, char32_t codepoint);

} // namespace pg::backend
