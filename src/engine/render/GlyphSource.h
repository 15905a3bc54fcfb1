#pragma once
// Where text gets its pixels: glyphs rendered once per font and size into atlas textures, so a
// line of text is a row of textured quads in the draw list, batched with everything else drawn
// from the same texture. The backend implements it from the real font files; without one (tests,
// tools) text stays a plain run in the draw list.
#include "engine/render/Texture.h"
#include "base/Math.h"

#include <cstdint>

namespace pg {

using FontHandle = std::uint32_t;

// One glyph in an atlas: its pixel region (row 0 at the bottom), the offset from the pen on the
// baseline to the region's bottom-left corner, both in the atlas's pixels, and how much larger
// the requested size is than the one rendered (sizes are rendered in steps).
struct GlyphQuad {
    TexturePtr Texture;
    pg::Rect Region;
    Vec2 Offset{0, 0};
    float Scale = 1;
};

class GlyphSource {
public:
    virtual ~GlyphSource() = default;
    virtual float Advance(FontHandle font, float size, char32_t codepoint) const = 0;
    // The adjustment between two neighbouring glyphs (negative: closer), in the same units.
    virtual float Kerning(FontHandle, float, char32_t, char32_t) const { return 0; }
    // Glyph pixels come from here; false: text runs are left to the backend.
    virtual bool HasGlyphs() const { return false; }
    // The glyph at `pixelSize` screen pixels; false when it has no pixels (a space).
    virtual bool Glyph(FontHandle, float, char32_t, GlyphQuad&) const { return false; }
};

} // namespace pg
