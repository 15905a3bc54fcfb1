#pragma once
// What the backend draws for one frame: passes in order (off-screen targets first, then the
// screen); each pass is a list of commands already sorted for painter's order. Triangle commands
// reference ranges of the shared vertex and index arrays; positions are screen pixels from the
// bottom-left corner of the pass's image. Consecutive triangles with the same texture and clip are
// merged into one command.
#include "engine/render/RenderTarget.h"
#include "engine/render/Texture.h"
#include "engine/scene/Math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pg {

struct DrawVertex {
    Vec2 Position;
    Color Tint;
    Vec2 Uv;
};

using FontHandle = std::uint32_t;

// One line of text placed by the engine; the backend renders the glyphs.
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
    bool Clipped = false;
    pg::Rect Clip;      // screen pixels, when Clipped
    std::uint32_t FirstIndex = 0;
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
    std::size_t CommandCount() const {
        std::size_t n = 0;
        for (auto& p : Passes) n += p.Commands.size();
        return n;
    }
};

// Appends geometry to the current pass, merging with the previous command where it can.
class DrawWriter {
public:
    explicit DrawWriter(DrawList& list) : list_(list) {}

    DrawPass& BeginPass(RenderTargetPtr target, Vec2 pixelSize);
    void SetClip(const pg::Rect* clip); // none: unclipped
    // Triangles in screen pixels; indices are relative to the given vertices.
    void AddTriangles(const TexturePtr& texture, const DrawVertex* vertices, std::size_t vertexCount,
                      const std::uint32_t* indices, std::size_t indexCount);
    // A quad with corners in order bottom-left, bottom-right, top-right, top-left.
    void AddQuad(const TexturePtr& texture, const Vec2 corners[4], const pg::Rect& uv, Color tint);
    void AddText(TextRun run);

    DrawList& List() { return list_; }

private:
    DrawList& list_;
    bool clipped_ = false;
    pg::Rect clip_;
};

} // namespace pg
