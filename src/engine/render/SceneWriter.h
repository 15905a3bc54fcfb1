#pragma once
// Projects renderers' world-space triangles through one camera into a draw pass: triangles
// crossing the near plane are clipped, ones wholly outside the view are dropped, and large ones
// seen at an angle are split so affine texturing stays close to perspective-correct.
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"

namespace pg {

struct WorldVertex {
    Vec3 Position;
    Color Tint;
    Vec2 Uv;
};

class SceneWriter {
public:
    static constexpr float MaxAffineErrorPixels = 0.5f;
    static constexpr int MaxSplitDepth = 5;

    SceneWriter(DrawWriter& out, const Camera& camera);

    const Camera& Cam() const { return camera_; }
    // The pass being written, for a renderer that places its own screen-pixel quads or draws
    // off-screen passes for this one to use.
    DrawWriter& Out() { return out_; }
    Vec3 CameraPosition() const { return cameraPosition_; }
    Vec3 CameraRight() const { return cameraRight_; }
    Vec3 CameraUp() const { return cameraUp_; }
    // A buffer a renderer may fill with world-space vertices before AddTriangles, reused from
    // renderer to renderer so drawing allocates nothing per object.
    std::vector<WorldVertex>& WorldScratch() { return worldScratch_; }
    // Triangles with positions in world space; opaque: every pixel they cover comes out opaque.
    void AddTriangles(const TexturePtr& texture, const WorldVertex* vertices, std::size_t vertexCount,
                      const std::uint32_t* indices, std::size_t indexCount, bool opaque = false);

private:
    struct ClipVertex {
        Vec4 Clip;
        Color Tint;
        Vec2 Uv;
    };
    void EmitClipped(const ClipVertex tri[3]);
    bool NeedsSplit(const ClipVertex tri[3]) const;
    void EmitSplit(const ClipVertex tri[3], int depth);
    DrawVertex ToScreen(const ClipVertex& v) const;

    DrawWriter& out_;
    const Camera& camera_;
    Mat4 viewProjection_;
    Vec3 cameraPosition_;
    Vec3 cameraRight_;
    Vec3 cameraUp_;
    Vec2 pixelSize_;
    std::vector<ClipVertex> clip_;
    std::vector<unsigned> codes_;
    std::vector<std::uint32_t> mapped_;
    std::vector<WorldVertex> worldScratch_;
    std::vector<DrawVertex> scratchVertices_;
    std::vector<std::uint32_t> scratchIndices_;
};

} // namespace pg
