#pragma once
// Text with SDL_ttf: the font files of the shipped content (handle 0 is the bundled
// DejaVu Sans), measured for the engine's layout (kerning from the font) and rendered glyph by
// glyph, once per font and size, into atlas pages: engine textures the render device uploads by
// the rectangle each new glyph fills. Sizes up to MaxExactSize are rendered exactly (in whole
// pixels), larger ones in steps and scaled, so zooming does not fill the atlas.
#include "engine/ui/FontMetrics.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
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
    float Kerning(FontHandle font, float size, char32_t left, char32_t right) const override;
    bool HasGlyphs() const override { return !files_.empty(); }
    bool Glyph(FontHandle font, float pixelSize, char32_t codepoint, GlyphQuad& out) const override;

    static constexpr int PageSide = 1024;
    static constexpr std::size_t MaxPages = 4; // then the atlas starts again
    static constexpr int MaxExactSize = 40;
    // The size a glyph asked for at `pixelSize` is rendered at.
    static int RenderedSize(float pixelSize);
    std::size_t AtlasPages() const { return pages_.size(); }

    // The pixel sizes the digit atlas holds.
    static constexpr int DigitSizes[] = {10, 14, 20, 28, 40, 56};


private:
    static constexpr int MeasureSize = 64;
    TTF_Font* Sized(FontHandle font, int pixels) const;
    void MakeDigits(FontHandle font);
    struct Placed {
        int Page = -1; // -1: a glyph without pixels
        pg::Rect Region;
        Vec2 Offset{0, 0};
    };
    Placed Place(FontHandle font, int size, char32_t codepoint) const;

    bool ttfStarted_ = false;
    std::vector<std::filesystem::path> files_;
    std::vector<TTF_Font*> measure_; // one per file at MeasureSize
    mutable std::map<std::pair<FontHandle, int>, TTF_Font*> sized_;
    std::vector<DigitAtlas> digits_; // one per file
    // The glyph atlas: pages filled shelf by shelf; glyphs by font, rendered size and codepoint.
    struct Page {
        TexturePtr Texture;
        int ShelfX = 1, ShelfY = 1, ShelfHeight = 0;
    };
    mutable std::vector<Page> pages_;
    mutable std::unordered_map<std::uint64_t, Placed> glyphs_;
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
