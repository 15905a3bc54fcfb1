#pragma once
// Text measuring (and glyph pixels, see GlyphSource), implemented by the backend from the real
// font files. Sizes are in the units the text is laid out in; metrics scale linearly with the size.
#include "engine/render/DigitAtlas.h"
#include "engine/render/DrawList.h"
#include "engine/render/GlyphSource.h"

namespace pg::ui {

class FontMetrics : public GlyphSource {
public:
    virtual float LineHeight(FontHandle font, float size) const = 0;
    virtual float Ascent(FontHandle font, float size) const = 0;
    // The font's digits prepared for numbering board cells; none when the fonts have no pixels
    // (measuring only, as in tests).
    virtual const DigitAtlas* Digits(FontHandle) const { return nullptr; }
};

// Every glyph is half the size wide: predictable layouts for tests and headless tools.
class FixedWidthFontMetrics : public FontMetrics {
public:
    float Advance(FontHandle, float size, char32_t) const override { return size * 0.5f; }
    float LineHeight(FontHandle, float size) const override { return size * 1.25f; }
    float Ascent(FontHandle, float size) const override { return size; }
};

} // namespace pg::ui
