/*
 * Breaks a string with inline sprite tags into lines of positioned pieces and writes them out as
 * text runs and quads. Tokenize cuts the content into words, spaces, breaks and sprites; LayOut
 * measures these and fills lines greedily; Populate aligns the result in the rectangle. Layout
 * sits between them and the callers as a one-entry cache, so the size queries and drawing share a
 * result only while they ask for the same effective width.
 */
#include "engine/ui/Text.h"

#include "engine/World.h"
#include "engine/ui/FontMetrics.h"

#include <algorithm>

namespace pg::ui {
namespace {

// A word, a run of spaces, a line break or an inline sprite.
struct Token {
    enum class Kind { Word, Space, Break, Sprite } Type;
    std::string Text;
    int Sprite = 0;
};

// Decodes one UTF-8 sequence and moves i past it; i must be inside the string on entry. The lead
// byte gives the number of continuation bytes, each adding six bits: C3 A9 gives 3, then 3 * 64 +
// 41 = 233. A sequence cut off by the end of the string stops there.
char32_t NextCodepoint(const std::string& s, std::size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i++]);
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    char32_t cp = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : extra == 1 ? c & 0x1F : c;
    for (int k = 0; k < extra && i < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    return cp;
}

// Neighbouring characters of one kind share a token, so two spaces between words form one Space. A
// sprite tag without a closing bracket or with anything but digits inside is kept as ordinary
// text.
std::vector<Token> Tokenize(const std::string& s) {
    std::vector<Token> out;
    auto append = [&](Token::Kind kind, char c) {
        if (out.empty() || out.back().Type != kind) out.push_back({kind, {}});
        out.back().Text += c;
    };
    for (std::size_t i = 0; i < s.size();) {
        if (s.compare(i, 8, "<sprite=") == 0) {
            std::size_t end = s.find('>', i);
            std::string digits = end == std::string::npos ? "" : s.substr(i + 8, end - i - 8);
            // At most five digits, so std::stoi cannot overflow.
            if (!digits.empty() && digits.size() < 6 && std::all_of(digits.begin(), digits.end(), ::isdigit)) {
                out.push_back({Token::Kind::Sprite, {}, std::stoi(digits)});
                i = end + 1;
                continue;
            }
        }
        char c = s[i++];
        if (c == '\n') out.push_back({Token::Kind::Break, {}});
        else if (c == ' ') append(Token::Kind::Space, c);
        else append(Token::Kind::Word, c);
    }
    return out;
}

} // namespace

const FontMetrics& Text::Metrics() const { return GetWorld().Fonts(); }

// The returned reference points at the cached lines, and a later call with a different key
// replaces their contents.
const std::vector<Text::Line>& Text::Layout(float width) const {
    // Wrapping ignores the width when off, so a changing width does not invalidate it then.
    const float effective = Wrap && width > 0 ? width : 0;
    const FontMetrics* metrics = &Metrics();
    if (laidOut_ && laidOutFor_.Width == effective && laidOutFor_.FontSize == FontSize && laidOutFor_.Font == Font &&
        laidOutFor_.Wrap == Wrap && laidOutFor_.Metrics == metrics && laidOutFor_.Content == Content)
        return lines_;
    lines_ = LayOut(effective);
    laidOutFor_ = {Content, Font, FontSize, Wrap, effective, metrics};
    laidOut_ = true;
    return lines_;
}

// Greedy filling: at width 100, a 60 wide word, a 10 wide space and a 50 wide word come to 120, so
// the second word starts a new line and the space is trimmed.
std::vector<Text::Line> Text::LayOut(float width) const {
    const FontMetrics& m = Metrics();
    auto measure = [&](const std::string& t) { // as the glyphs are placed: advances and kerning
        float w = 0;
        char32_t previous = 0;
        for (std::size_t i = 0; i < t.size();) {
            char32_t cp = NextCodepoint(t, i);
            if (previous) w += m.Kerning(Font, FontSize, previous, cp);
            w += m.Advance(Font, FontSize, cp);
            previous = cp;
        }
        return w;
    };
    bool limit = Wrap && width > 0;
    std::vector<Line> lines(1);
    auto add = [&](Piece p) {
        Line& line = lines.back();
        p.X = line.Width;
        line.Width += p.Width;
        // Neighbouring text pieces merge so a line becomes as few runs as possible.
        if (!p.IsSprite && !line.Pieces.empty() && !line.Pieces.back().IsSprite) {
            line.Pieces.back().Text += p.Text;
            line.Pieces.back().Width += p.Width;
        } else {
            line.Pieces.push_back(std::move(p));
        }
    };
    auto trimEnd = [](Line& line) {
        if (line.Pieces.empty() || line.Pieces.back().IsSprite) return;
        Piece& p = line.Pieces.back();
        while (!p.Text.empty() && p.Text.back() == ' ') p.Text.pop_back();
    };
    for (const Token& t : Tokenize(Content)) {
        if (t.Type == Token::Kind::Break) {
            trimEnd(lines.back());
            lines.emplace_back();
            continue;
        }
        Piece p;
        p.IsSprite = t.Type == Token::Kind::Sprite;
        p.SpriteIndex = t.Sprite;
        p.Text = t.Text;
        p.Width = p.IsSprite ? FontSize : measure(t.Text);
        if (t.Type == Token::Kind::Space) {
            if (lines.back().Pieces.empty() && lines.size() > 1) continue; // no leading spaces on wrapped lines
            if (limit && lines.back().Width + p.Width > width) continue;   // spaces at a break vanish
        } else if (limit && !lines.back().Pieces.empty() && lines.back().Width + p.Width > width + 1e-3f) {
            trimEnd(lines.back());
            lines.emplace_back();
        }
        add(std::move(p));
    }
    // Widths summed token by token miss the kerning across joined pieces and still count trimmed
    // spaces, so the final text is measured again and every X rebuilt.
    for (Line& line : lines) {
        trimEnd(line);
        line.Width = 0;
        for (Piece& p : line.Pieces) {
            if (!p.IsSprite) p.Width = measure(p.Text);
            p.X = line.Width;
            line.Width += p.Width;
        }
    }
    return lines;
}

Vec2 Text::PreferredSize() const {
    const auto& lines = Layout(0);
    float w = 0;
    for (auto& l : lines) w = std::max(w, l.Width);
    return {w, lines.size() * Metrics().LineHeight(Font, FontSize) * LineSpacing};
}

float Text::PreferredHeight(float width) const {
    return Layout(width).size() * Metrics().LineHeight(Font, FontSize) * LineSpacing;
}

void Text::Populate(UiWriter& out, const pg::Rect& screen, Vec2 scale) const {
    if (Content.empty() || scale.x <= 0 || scale.y <= 0) return;
    const FontMetrics& m = Metrics();
    Vec2 size = screen.Size() / scale; // local units
    const auto& lines = Layout(size.x);
    float lineHeight = m.LineHeight(Font, FontSize) * LineSpacing;
    float total = lines.size() * lineHeight;
    // Local y grows upwards from the rectangle's lower edge. With a height of 100 and 40 of text,
    // Middle gives a top of 70, leaving 30 above and 30 below.
    float top = Vertical == VAlign::Top ? size.y : Vertical == VAlign::Middle ? (size.y + total) * 0.5f : total;
    float ascent = m.Ascent(Font, FontSize);
    Color tint = Tint;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        float x0 = Horizontal == HAlign::Left ? 0 : Horizontal == HAlign::Center ? (size.x - line.Width) * 0.5f : size.x - line.Width;
        float baseline = top - i * lineHeight - ascent;
        for (const Piece& p : line.Pieces) {
            Vec2 at = screen.Min + Vec2(x0 + p.X, baseline) * scale;
            if (!p.IsSprite) {
                TextRun run{Font, FontSize * scale.y, tint, at, p.Text};
                out.AddText(std::move(run));
                continue;
            }
            // An index without a sprite draws nothing, but its space in the line stays reserved.
            if (p.SpriteIndex < 0 || p.SpriteIndex >= int(InlineSprites.size()) || !InlineSprites[p.SpriteIndex]) continue;
            const Sprite& s = *InlineSprites[p.SpriteIndex];
            // The sprite stands on the baseline, one font size square.
            Color white(1, 1, 1, tint.a * out.Alpha());
            // Sprites keep their own colours and take only the opacity of the tint.
            out.AddQuad(s.Texture, {at, at + Vec2(FontSize, FontSize) * scale}, s.UvRect(), white);
        }
    }
}

} // namespace pg::ui
