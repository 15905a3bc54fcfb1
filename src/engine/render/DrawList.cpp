/*
 * Appends a frame's geometry to a draw list and tells whether two lists would draw alike. Quads,
 * triangles and glyphs all funnel into one append routine, which writes to the pass chosen by the
 * writer's current index and either extends that pass's last command or starts a new one. A pass
 * must be begun, or already be in the list, before anything is added; otherwise the geometry is
 * dropped. Clip and pass index are writer state, so their order relative to the add calls decides
 * what each command gets.
 */
#include "engine/render/DrawList.h"

#include <cmath>
#include <cstring>

namespace pg {

namespace {
bool SameRun(const TextRun& a, const TextRun& b) {
    return a.Font == b.Font && a.PixelSize == b.PixelSize && a.Tint == b.Tint && a.Baseline == b.Baseline &&
           a.Text == b.Text;
}
// Clip counts only when both commands are clipped, because an unclipped command still carries
// whatever rectangle the writer last held. TextureVersion catches a texture whose pixels changed
// while its pointer stayed the same.
bool SameCommand(const DrawCommand& a, const DrawCommand& b) {
    return a.Type == b.Type && a.Texture == b.Texture && a.Source == b.Source && a.TextureVersion == b.TextureVersion &&
           a.Clipped == b.Clipped && (!a.Clipped || a.Clip == b.Clip) && a.Opaque == b.Opaque &&
           a.FirstVertex == b.FirstVertex && a.VertexCount == b.VertexCount && a.FirstIndex == b.FirstIndex &&
           a.IndexCount == b.IndexCount && (a.Type != DrawCommand::Kind::Text || SameRun(a.Text, b.Text));
}
// Compares bits, not values: 0.0 and -0.0 count as different, which merely costs a redraw. The
// empty test keeps a possibly null data() away from memcmp.
template <class T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}
} // namespace

bool DrawList::SameAs(const DrawList& other) const {
    if (Passes.size() != other.Passes.size() || !SameBytes(Vertices, other.Vertices) ||
        !SameBytes(Indices, other.Indices))
        return false;
    for (std::size_t p = 0; p < Passes.size(); ++p) {
        const DrawPass &a = Passes[p], &b = other.Passes[p];
        if (a.Target != b.Target || a.PixelSize != b.PixelSize || a.Clear != b.Clear ||
            (a.Clear && a.ClearColor != b.ClearColor) || a.Commands.size() != b.Commands.size())
            return false;
        for (std::size_t c = 0; c < a.Commands.size(); ++c)
            if (!SameCommand(a.Commands[c], b.Commands[c])) return false;
    }
    return true;
}

// The reference points into the Passes vector, so it is good only until another pass is begun. Any
// interrupted pass is forgotten here.
DrawPass& DrawWriter::BeginPass(RenderTargetPtr target, Vec2 pixelSize) {
    DrawPass& pass = list_.Passes.emplace_back();
    pass.Target = std::move(target);
    pass.PixelSize = pixelSize;
    pass_ = list_.Passes.size() - 1;
    resume_ = 0;
    clipped_ = false;
    return pass;
}

DrawPass& DrawWriter::BeginPassBefore(RenderTargetPtr target, Vec2 pixelSize) {
    if (list_.Passes.empty()) return BeginPass(std::move(target), pixelSize);
    // Only the first of several passes begun in a row saves the clip; a later one would save the
    // unclipped state of its predecessor instead.
    if (!resume_) {
        resume_ = pass_ + 1;
        resumeClipped_ = clipped_;
        resumeClip_ = clip_;
    }
    // Commands name their vertices by index, so moving the interrupted pass along is safe.
    const std::size_t at = resume_ - 1;
    DrawPass& pass = *list_.Passes.emplace(list_.Passes.begin() + std::ptrdiff_t(at));
    pass.Target = std::move(target);
    pass.PixelSize = pixelSize;
    pass_ = at;
    // Example: with one pass at index 0, resume_ becomes 1, the new pass goes in at 0 and resume_
    // ends as 2, since the old pass now sits at 1. A second call inserts at 1, after the first,
    // and leaves resume_ at 3.
    resume_ = at + 2;
    clipped_ = false;
    return pass;
}

void DrawWriter::EndPassBefore() {
    if (!resume_) return;
    pass_ = resume_ - 1;
    resume_ = 0;
    clipped_ = resumeClipped_;
    clip_ = resumeClip_;
}

void DrawWriter::SetClip(const pg::Rect* clip) {
    clipped_ = clip != nullptr;
    if (clip) clip_ = *clip;
}

void DrawWriter::AddTriangles(const TexturePtr& texture, const DrawVertex* vertices, std::size_t vertexCount,
                              const std::uint32_t* indices, std::size_t indexCount, bool opaque) {
    Add(texture, nullptr, vertices, vertexCount, indices, indexCount, opaque);
}

void DrawWriter::Add(const TexturePtr& texture, const RenderTargetPtr& source, const DrawVertex* vertices,
                     std::size_t vertexCount, const std::uint32_t* indices, std::size_t indexCount, bool opaque) {
    if (indexCount == 0 || pass_ >= list_.Passes.size()) return;
    auto& commands = list_.Passes[pass_].Commands;
    auto end = static_cast<std::uint32_t>(list_.Vertices.size());
    // The last two tests require the command's ranges to end exactly where the arrays end. They
    // fail when another pass has written in between, so a resumed pass starts a new command rather
    // than claiming foreign vertices.
    bool merge = !split_ && !commands.empty() && commands.back().Type == DrawCommand::Kind::Triangles &&
                 commands.back().Texture == texture && commands.back().Source == source &&
                 commands.back().Clipped == clipped_ &&
                 (!clipped_ || commands.back().Clip == clip_) && commands.back().Opaque == opaque &&
                 commands.back().FirstVertex + commands.back().VertexCount == end &&
                 commands.back().FirstIndex + commands.back().IndexCount == list_.Indices.size();
    split_ = false;
    if (!merge) {
        DrawCommand& c = commands.emplace_back();
        c.Texture = texture;
        c.Source = source;
        c.Clipped = clipped_;
        c.Clip = clip_;
        c.Opaque = opaque;
        c.TextureVersion = texture ? texture->Version() : 0;
        c.FirstVertex = end;
        c.FirstIndex = static_cast<std::uint32_t>(list_.Indices.size());
    }
    DrawCommand& c = commands.back();
    // Shifts the caller's indices to count from the command's first vertex. With FirstVertex 100
    // and end 104, base is 4, and a quad's 0,1,2,0,2,3 is stored as 4,5,6,4,6,7.
    const std::uint32_t base = end - c.FirstVertex;
    list_.Vertices.insert(list_.Vertices.end(), vertices, vertices + vertexCount);
    const std::size_t at = list_.Indices.size();
    list_.Indices.resize(at + indexCount);
    std::uint32_t* out = list_.Indices.data() + at;
    for (std::size_t i = 0; i < indexCount; ++i) out[i] = base + indices[i];
    c.VertexCount += static_cast<std::uint32_t>(vertexCount);
    c.IndexCount += static_cast<std::uint32_t>(indexCount);
}

void DrawWriter::AddQuad(const TexturePtr& texture, const Vec2 corners[4], const pg::Rect& uv, Color tint, bool opaque) {
    AddQuad(texture, nullptr, corners, uv, tint, opaque);
}

void DrawWriter::AddQuad(const RenderTargetPtr& source, const Vec2 corners[4], const pg::Rect& uv, Color tint,
                         bool opaque) {
    AddQuad(nullptr, source, corners, uv, tint, opaque);
}

void DrawWriter::AddQuad(const TexturePtr& texture, const RenderTargetPtr& source, const Vec2 corners[4],
                         const pg::Rect& uv, Color tint, bool opaque) {
    const DrawVertex v[4] = {
        {corners[0], tint, {uv.Min.x, uv.Min.y}},
        {corners[1], tint, {uv.Max.x, uv.Min.y}},
        {corners[2], tint, {uv.Max.x, uv.Max.y}},
        {corners[3], tint, {uv.Min.x, uv.Max.y}},
    };
    static constexpr std::uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
    Add(texture, source, v, 4, idx, 6, opaque);
}

void DrawWriter::AddText(TextRun run) {
    if (pass_ >= list_.Passes.size() || run.Text.empty()) return;
    if (glyphs_) {
        AddGlyphs(run, *glyphs_);
        return;
    }
    // A text command also stops triangles on either side of it from merging, which keeps the
    // painter's order.
    DrawCommand& c = list_.Passes[pass_].Commands.emplace_back();
    c.Type = DrawCommand::Kind::Text;
    c.Clipped = clipped_;
    c.Clip = clip_;
    c.Text = std::move(run);
}

} // namespace pg

namespace pg {

namespace {
// Needs i below s.size() and consumes at least one byte, so the caller's loop ends. The lead byte
// gives the number of following bytes, each adding six bits: C3 A9 gives 3, then 3 * 64 + 41 =
// 233. A sequence cut off by the end of the string returns the bits read so far.
char32_t NextCodepoint(const std::string& s, std::size_t& i) {
    auto c = static_cast<unsigned char>(s[i++]);
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    char32_t cp = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : extra == 1 ? c & 0x1F : c;
    for (int k = 0; k < extra && i < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    return cp;
}
} // namespace

void DrawWriter::AddGlyphs(const TextRun& run, const GlyphSource& glyphs) {
    float pen = run.Baseline.x;
    char32_t previous = 0;
    GlyphQuad g;
    for (std::size_t i = 0; i < run.Text.size();) {
        char32_t cp = NextCodepoint(run.Text, i);
        if (previous) pen += glyphs.Kerning(run.Font, run.PixelSize, previous, cp);
        previous = cp;
        // A character without a drawable glyph, such as a space, skips the quad but still advances
        // the pen below.
        if (glyphs.Glyph(run.Font, run.PixelSize, cp, g) && g.Texture && g.Texture->Width() > 0) {
            Vec2 at = Vec2(pen, run.Baseline.y) + g.Offset * g.Scale;
            // Drawn at the size it was rendered, a glyph sits on whole pixels and stays sharp.
            if (g.Scale == 1) at = glm::round(at);
            Vec2 size = g.Region.Size() * g.Scale;
            const Vec2 corners[4] = {at, {at.x + size.x, at.y}, at + size, {at.x, at.y + size.y}};
            Vec2 texel(float(g.Texture->Width()), float(g.Texture->Height()));
            AddQuad(g.Texture, corners, {g.Region.Min / texel, g.Region.Max / texel}, run.Tint);
        }
        pen += glyphs.Advance(run.Font, run.PixelSize, cp);
    }
}

} // namespace pg
