#pragma once
// What the backend draws for one frame: passes in order (off-screen targets first, then the
// screen); each pass is a list of commands already sorted for painter's order. A triangle command
// owns a range of the shared vertex array and a range of the index array whose indices count from
// the first vertex of its range, so a backend hands over only the vertices the command uses.
// Positions are screen pixels from the bottom-left corner of the pass's image. Consecutive
// triangles with the same texture, clip and blending are merged into one command.
#include "engine/render/GlyphSource.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Texture.h"
#include "base/Math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pg {

struct DrawVertex {
    Vec2 Position;
    Color Tint;
    Vec2 Uv;
};

// One line of text placed by the engine; written as glyph quads when the writer has a glyph
// source, else left as a run for the backend to turn into quads.
struct TextRun {
    FontHandle Font = 0;
    float PixelSize = 16;
    Color Tint = colors::Black;
    Vec2 Baseline{0, 0}; // left end of the baseline, screen pixels
    std::string Text;    // UTF-8
};

struct DrawCommand {
    enum class Kind { Triangles, Text };
    Kind Type = Kind::Triangles;
    TexturePtr Texture; // none: untextured (vertex colours only)
    // Drawn from what an earlier pass drew into this target instead of from Texture.
    RenderTargetPtr Source;
    std::uint64_t TextureVersion = 0; // the texture's version when the command was written
    bool Clipped = false;
    pg::Rect Clip;      // screen pixels, when Clipped
    // Every pixel drawn is opaque (opaque texture and tints): the backend may skip blending.
    bool Opaque = false;
    std::uint32_t FirstVertex = 0;
    std::uint32_t VertexCount = 0;
    std::uint32_t FirstIndex = 0; // indices count from FirstVertex
    std::uint32_t IndexCount = 0;
    TextRun Text;       // Kind::Text
};

struct DrawPass {
    RenderTargetPtr Target; // none: the screen
    Vec2 PixelSize{0, 0};
    bool Clear = false;
    Color ClearColor{0, 0, 0, 1};
    std::vector<DrawCommand> Commands;
};

struct DrawList {
    std::vector<DrawVertex> Vertices;
    std::vector<std::uint32_t> Indices;
    std::vector<DrawPass> Passes;

    void Reset() {
        Vertices.clear();
        Indices.clear();
        Passes.clear();
    }
    // The k-th vertex the command's indices name.
    const DrawVertex& Vertex(const DrawCommand& c, std::size_t k) const {
        return Vertices[c.FirstVertex + Indices[c.FirstIndex + k]];
    }
    // Would draw the same pixels as `other`: the same passes, commands, vertices and texture
    // versions (a backend may skip drawing a frame that matches the last one).
    bool SameAs(const DrawList& other) const;
    std::size_t CommandCount() const {
        std::size_t n = 0;
        for (auto& p : Passes) n += p.Commands.size();
        return n;
    }
};

// Appends geometry to the current pass, merging with the previous command where it can.
class DrawWriter {
public:
    // Writes on into the list's last pass, if it has one.
    explicit DrawWriter(DrawList& list) : list_(list), pass_(list.Passes.empty() ? 0 : list.Passes.size() - 1) {}

    DrawPass& BeginPass(RenderTargetPtr target, Vec2 pixelSize);
    // Starts a pass drawn just before the pass being written, for an image that pass then draws
    // from (a cached part of the scene); EndPassBefore goes back to the interrupted pass. Passes
    // begun this way one after another are drawn in the order they were begun.
    DrawPass& BeginPassBefore(RenderTargetPtr target, Vec2 pixelSize);
    void EndPassBefore();
    void SetClip(const pg::Rect* clip); // none: unclipped
    // What comes next starts a command of its own even where it could join the last one (a part
    // that changes every frame beside parts that stay the same, which the device can keep).
    void EndCommand() { split_ = true; }
    // Triangles in screen pixels; indices are relative to the given vertices. Opaque: the caller
    // knows every pixel they cover comes out opaque.
    void AddTriangles(const TexturePtr& texture, const DrawVertex* vertices, std::size_t vertexCount,
                      const std::uint32_t* indices, std::size_t indexCount, bool opaque = false);
    // A quad with corners in order bottom-left, bottom-right, top-right, top-left.
    void AddQuad(const TexturePtr& texture, const Vec2 corners[4], const pg::Rect& uv, Color tint,
                 bool opaque = false);
    // The same, drawn from the pixels an earlier pass left in `source`.
    void AddQuad(const RenderTargetPtr& source, const Vec2 corners[4], const pg::Rect& uv, Color tint,
                 bool opaque = false);
    void AddText(TextRun run);
    // Glyph pixels for text: with a source that has them, text is written as quads.
    void SetGlyphs(const GlyphSource* glyphs) { glyphs_ = glyphs && glyphs->HasGlyphs() ? glyphs : nullptr; }
    // The run's glyphs as quads (kerned, each at a whole pixel when drawn at its rendered size).
    void AddGlyphs(const TextRun& run, const GlyphSource& glyphs);

    DrawList& List() { return list_; }

private:
    void Add(const TexturePtr& texture, const RenderTargetPtr& source, const DrawVertex* vertices,
             std::size_t vertexCount, const std::uint32_t* indices, std::size_t indexCount, bool opaque);
    void AddQuad(const TexturePtr& texture, const RenderTargetPtr& source, const Vec2 corners[4], const pg::Rect& uv,
                 Color tint, bool opaque);

    DrawList& list_;
    const GlyphSource* glyphs_ = nullptr;
    bool split_ = false;
    std::size_t pass_ = 0;   // the pass being written
    std::size_t resume_ = 0; // the pass a pass begun before it interrupted, plus one; 0: none
    bool clipped_ = false;
    pg::Rect clip_;
    bool resumeClipped_ = false;
    pg::Rect resumeClip_;
};

} // namespace pg
