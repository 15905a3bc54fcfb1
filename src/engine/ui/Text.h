#pragma once
// A text element: content laid out in lines inside the rectangle with the world's font metrics,
// aligned horizontally and vertically, wrapped at word boundaries when Wrap is set, and with
// inline sprites written as <sprite=N> (N indexes InlineSprites; drawn one font size square).
// Text is measured in canvas units; the backend renders each run at its pixel size.
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

#include <string>
#include <vector>

namespace pg::ui {

class FontMetrics;

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

class Text : public Graphic {
public:
    std::string Content;
    FontHandle Font = 0;
    float FontSize = 36;
    HAlign Horizontal = HAlign::Left;
    VAlign Vertical = VAlign::Top;
    bool Wrap = true;
    float LineSpacing = 1;
    std::vector<SpritePtr> InlineSprites;

    Text() { Tint = colors::Black; }

    struct Piece {
        bool IsSprite = false;
        int SpriteIndex = 0;
        std::string Text;
        float X = 0;     // from the line's left end
        float Width = 0;
    };
    struct Line {
        std::vector<Piece> Pieces;
        float Width = 0;
    };
    // Lines for a given width (no limit when Wrap is off or width <= 0). The last result is kept
    // and reused while the text, font, size, wrapping and width stay the same.
    const std::vector<Line>& Layout(float width) const;
    // Size of the laid-out text without a width limit, and the height at a given width.
    Vec2 PreferredSize() const;
    float PreferredHeight(float width) const;

    void Populate(UiWriter& out, const pg::Rect& screen, Vec2 scale) const override;

private:
    const FontMetrics& Metrics() const;
    std::vector<Line> LayOut(float width) const;

    struct LayoutKey {
        std::string Content;
        FontHandle Font = 0;
        float FontSize = 0;
        bool Wrap = false;
        float Width = 0;
        const FontMetrics* Metrics = nullptr;
        bool operator==(const LayoutKey&) const = default;
    };
    mutable LayoutKey laidOutFor_;
    mutable std::vector<Line> lines_;
    mutable bool laidOut_ = false;
};

} // namespace pg::ui
