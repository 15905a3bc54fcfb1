#pragma once
// What the painting screen draws in the world besides the cells: the grey overview picture, the
// film sheets with their frames, the pen with the diamonds it holds, and the glow and placement
// effects. Each reads the state of its logic component every frame; none keeps game state.
#include "engine/render/Renderer.h"
#include "engine/render/SceneWriter.h"

#include <vector>

namespace pg {

class GridManager;
class GroupController;
class PenManager;
struct GameArt;

// Writes textured quads lying flat on the board (the XZ plane) or standing in any plane.
class QuadBatch {
public:
    // A quad from its four corners in order bottom-left, bottom-right, top-right, top-left (as the
    // player sees them), texture corners (0,0) to (1,1) or the sprite's region.
    void Add(Vec3 bl, Vec3 br, Vec3 tr, Vec3 tl, Color tint, Rect uv = {{0, 0}, {1, 1}});
    // A flat square centred at `centre`, `half` wide each way, turned by `yaw` degrees.
    void Flat(Vec3 centre, float half, Color tint, float yaw = 0, Rect uv = {{0, 0}, {1, 1}});
    // Opaque: drawn without blending (every texel opaque and a tint of alpha 1).
    void Flush(SceneWriter& out, const TexturePtr& texture, bool opaque = false);
    bool Empty() const { return vertices_.empty(); }

private:
    std::vector<WorldVertex> vertices_;
    std::vector<std::uint32_t> indices_;
};

// The grey picture of the overview: filled cells are see-through so their diamonds show.
class OriginView : public Renderer {
public:
    GridManager* grid = nullptr;
    Vec3 SortPoint() const override;
    void Emit(SceneWriter& out) const override;

protected:
    void LateUpdate(float dt) override;

private:
    TexturePtr texture_;
    std::uint64_t builtFor_ = 0;
    std::uint64_t seenVersion_ = ~0ull;
};

struct PageBlock;

class SheetsView : public Renderer {
public:
    // The sheet's mesh, shared by every zone (curled per zone while it is drawn).
    static const PageBlock& Sheet();
    GroupController* groups = nullptr;
    GridManager* grid = nullptr;
    Vec3 SortPoint() const override;
    void Emit(SceneWriter& out) const override;

private:
    // A rectangular frame lying on the board: `half` its outer half size, `width` its line's
    // width across its sides (x) and along its top and bottom (y).
    static void Outline(QuadBatch& out, Vec3 middle, Vec2 half, Vec2 width, Color tint);
    mutable QuadBatch film_, tipFilm_, plainFilm_, frames_;
    mutable std::uint64_t meanFor_ = ~0ull; // the film texture filmMean_ was taken from
    mutable Color filmMean_;
};

class PenView : public Renderer {
public:
    PenManager* pen = nullptr;
    GridManager* grid = nullptr;
    Vec3 SortPoint() const override;
    void Emit(SceneWriter& out) const override;

private:
    mutable QuadBatch shadow_, ring_, gems_, glint_;
};

class EffectsView : public Renderer {
public:
    GridManager* grid = nullptr;
    Vec3 SortPoint() const override;
    void Emit(SceneWriter& out) const override;

private:
    mutable QuadBatch sparks_, stars_;
};

} // namespace pg
