#include "engine/ExpectMath.h"
#include "base/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/DigitAtlas.h"
#include "engine/render/Physics.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneWriter.h"
#include "engine/scene/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace pg;

namespace {
using pg::testing::ExpectNear;

Camera& MakeCamera(TestWorld& world, Projection mode, Vec3 position, Vec3 target) {
    GameObject& o = world.CreateObject("camera");
    o.GetTransform().SetPosition(position);
    o.GetTransform().LookAt(target);
    Camera& c = o.AddComponent<Camera>();
    c.Mode = mode;
    return c;
}
} // namespace

TEST(RenderCamera, ScreenAndWorldRoundTripForBothProjections) {
    for (Projection mode : {Projection::Perspective, Projection::Orthographic}) {
        TestWorld world;
        world.SetScreenSize({540, 960});
        Camera& cam = MakeCamera(world, mode, {0, 15, 21}, {0, 0, 0});
        SCOPED_TRACE(mode == Projection::Perspective ? "perspective" : "orthographic");
        for (Vec3 p : {Vec3(0, 0, 0), Vec3(1.5f, 0, -2), Vec3(-3, 1, 4)}) {
            Vec3 s = cam.WorldToScreenPoint(p);
            ExpectNear(cam.ScreenToWorldPoint(s), p);
        }
        // The point looked at is in the middle of the screen, at its distance from the camera.
        Vec3 centre = cam.WorldToScreenPoint({0, 0, 0});
        ExpectNear(centre, {270, 480, glm::length(Vec3(0, 15, 21))});
        // A ray through a screen point passes through the world point shown there.
        Vec3 p(2, 0, 1);
        Ray ray = cam.ScreenPointToRay(Vec2(cam.WorldToScreenPoint(p)));
        Vec3 toPoint = p - ray.Origin;
        EXPECT_NEAR(glm::length(glm::cross(toPoint, ray.Direction)), 0, 1e-3);
        EXPECT_GT(glm::dot(toPoint, ray.Direction), 0);
    }
}

TEST(RenderCamera, PerspectiveScreenEdgesMatchTheFieldOfView) {
    TestWorld world;
    world.SetScreenSize({100, 200});
    Camera& cam = MakeCamera(world, Projection::Perspective, {0, 0, 10}, {0, 0, 0});
    cam.FieldOfView = 90;
    // At distance 10 a vertical field of view of 90° spans 20 units over 200 pixels.
    Vec3 top = cam.WorldToScreenPoint({0, 10, 0});
    EXPECT_NEAR(top.y, 200, 1e-3);
    Vec3 right = cam.WorldToScreenPoint({5, 0, 0});
    EXPECT_NEAR(right.x, 100, 1e-3);
}

TEST(RenderPhysics, RayHitsTheNearestBoxAndRespectsItsTransform) {
    TestWorld world;
    Camera& cam = MakeCamera(world, Projection::Perspective, {0, 10, 0}, {0, 0, 0});
    cam.Object().GetTransform().SetLocalEulerAngles({-90, 0, 0});
    auto box = [&](const char* name, Vec3 position, Vec3 scale) -> BoxCollider& {
        GameObject& o = world.CreateObject(name);
        o.GetTransform().SetPosition(position);
        o.GetTransform().SetLocalScale(scale);
        return o.AddComponent<BoxCollider>();
    };
    BoxCollider& low = box("low", {0, 0, 0}, {4, 1, 4});
    BoxCollider& high = box("high", {1, 2, 1}, {1, 1, 1});
    struct Case { Vec2 screenOffset; BoxCollider* expect; float distance; };
    Vec2 centre = world.ScreenSize() * 0.5f;
    RaycastHit hit;
    ASSERT_TRUE(Raycast(world, cam.ScreenPointToRay(centre), hit));
    EXPECT_EQ(hit.Collider, &low);
    EXPECT_NEAR(hit.Point.y, 0.5f, 1e-3);

    Vec2 overHigh = Vec2(cam.WorldToScreenPoint({1, 2.5f, 1}));
    ASSERT_TRUE(Raycast(world, cam.ScreenPointToRay(overHigh), hit));
    EXPECT_EQ(hit.Collider, &high);
    EXPECT_NEAR(hit.Point.y, 2.5f, 1e-3);

    // Disabled colliders and objects are not hit; misses report nothing.
    high.SetEnabled(false);
    ASSERT_TRUE(Raycast(world, cam.ScreenPointToRay(overHigh), hit));
    EXPECT_EQ(hit.Collider, &low);
    low.Object().SetActive(false);
    EXPECT_FALSE(Raycast(world, cam.ScreenPointToRay(overHigh), hit));
    // A rotated box: a thin plank turned 90° about Y is hit along its new long side.
    GameObject& plank = world.CreateObject("plank");
    plank.GetTransform().SetLocalScale({6, 1, 0.2f});
    plank.GetTransform().SetLocalEulerAngles({0, 90, 0});
    plank.AddComponent<BoxCollider>();
    EXPECT_TRUE(Raycast(world, {{0, 5, 2.5f}, {0, -1, 0}}, hit));
    EXPECT_FALSE(Raycast(world, {{2.5f, 5, 0}, {0, -1, 0}}, hit));
}

TEST(RenderDrawList, SceneDrawsFarToNearWithinSortingOrderAndClipsAtTheNearPlane) {
    TestWorld world;
    MakeCamera(world, Projection::Perspective, {0, 0, 10}, {0, 0, 0});
    auto tex = [](std::uint8_t v) { return Texture::Create(1, 1, {v, v, v, 255}); };
    auto sprite = [&](const char* name, float z, int order, TexturePtr t) {
        GameObject& o = world.CreateObject(name);
        o.GetTransform().SetPosition({0, 0, z});
        SpriteRenderer& s = o.AddComponent<SpriteRenderer>();
        s.Image = Sprite::FromTexture(std::move(t), 1);
        s.SortingOrder = order;
    };
    TexturePtr near = tex(1), far = tex(2), front = tex(3);
    sprite("near", 5, 0, near);
    sprite("far", -5, 0, far);
    sprite("front", -8, 1, front); // farthest, but a higher sorting order draws it last
    world.Frame();
    const DrawList& list = world.LastDrawList();
    ASSERT_GE(list.Passes.size(), 1u);
    const auto& cmds = list.Passes[0].Commands;
    ASSERT_EQ(cmds.size(), 3u);
    EXPECT_EQ(cmds[0].Texture, far);
    EXPECT_EQ(cmds[1].Texture, near);
    EXPECT_EQ(cmds[2].Texture, front);
    EXPECT_TRUE(list.Passes[0].Clear);

    // A quad through the camera's position is cut at the near plane: what is drawn stays on
    // the visible side, and a quad behind the camera draws nothing.
    GameObject& floor = world.CreateObject("floor");
    floor.GetTransform().SetPosition({-1, -1, -5});
    MeshRenderer& mr = floor.AddComponent<MeshRenderer>();
    mr.Geometry = Mesh::QuadXZ(2, 30); // from z = -5 to z = 25, past the camera at z = 10
    mr.Material = Material::Create(colors::White, tex(9));
    GameObject& behind = world.CreateObject("behind");
    behind.GetTransform().SetPosition({0, 0, 20});
    behind.AddComponent<SpriteRenderer>().Image = Sprite::FromTexture(tex(7), 1);
    world.Frame();
    const DrawList& l2 = world.LastDrawList();
    int floorCommands = 0;
    for (const DrawCommand& c : l2.Passes[0].Commands) {
        EXPECT_NE(c.Texture->Pixels()[0], 7);
        if (c.Texture != mr.Material->MainTexture()) continue;
        ++floorCommands;
        for (std::uint32_t i = 0; i < c.IndexCount; ++i) {
            const DrawVertex& v = l2.Vertex(c, i);
            EXPECT_TRUE(std::isfinite(v.Position.x) && std::isfinite(v.Position.y));
            EXPECT_LE(v.Position.y, world.ScreenSize().y * 0.5f + 1e-3f); // the floor is below the eye
        }
    }
    EXPECT_EQ(floorCommands, 1);
}

TEST(RenderDrawList, DrawOrderFollowsEveryChangeBetweenFrames) {
    // The order is kept from frame to frame; each change below must still reach the next frame.
    TestWorld world;
    Camera& cam = MakeCamera(world, Projection::Perspective, {0, 0, 10}, {0, 0, 0});
    std::vector<SpriteRenderer*> sprites;
    for (int i = 0; i < 4; ++i) {
        GameObject& o = world.CreateObject(std::string(1, char('a' + i)));
        o.GetTransform().SetPosition({0, 0, -float(i)}); // a nearest, d farthest
        SpriteRenderer& s = o.AddComponent<SpriteRenderer>();
        s.Image = Sprite::FromTexture(Texture::Create(1, 1, {std::uint8_t(i), 0, 0, 255}), 1);
        sprites.push_back(&s);
    }
    auto order = [&] {
        world.Frame();
        std::string out;
        for (const DrawCommand& c : world.LastDrawList().Passes.at(0).Commands) out += char('a' + c.Texture->Pixels()[0]);
        return out;
    };
    EXPECT_EQ(order(), "dcba");
    EXPECT_EQ(order(), "dcba");
    sprites[0]->Object().GetTransform().SetPosition({0, 0, -5}); // a moves behind everything
    EXPECT_EQ(order(), "adcb");
    sprites[2]->SortingOrder = 1; // c on top
    EXPECT_EQ(order(), "adbc");
    sprites[3]->Layer = 3;
    cam.CullingMask = ~(1u << 3); // d on a layer the camera leaves out
    EXPECT_EQ(order(), "abc");
    sprites[3]->Layer = 0;
    sprites[1]->Object().SetActive(false);
    EXPECT_EQ(order(), "adc");
    // Equal keys fall back to the order renderers became live: b, shown again, now comes last.
    for (SpriteRenderer* s : sprites) {
        s->SortingOrder = 0;
        s->Object().GetTransform().SetPosition({0, 0, 0});
    }
    sprites[1]->Object().SetActive(true);
    EXPECT_EQ(order(), "acdb");
    cam.Object().GetTransform().SetPosition({0, 0, 10}); // unchanged keys, unchanged order
    EXPECT_EQ(order(), "acdb");
}

TEST(RenderDrawList, OffscreenCameraDrawsFirstAndReadsBackThroughTheDevice) {
    struct FakeDevice : RenderDevice {
        int draws = 0;
        void Draw(const DrawList& list) override { draws += int(list.Passes.size()); }
        Result<std::vector<std::uint8_t>> ReadPixels(const RenderTarget& t) override {
            return std::vector<std::uint8_t>(std::size_t(t.Width()) * t.Height() * 4, 200);
        }
    } device;
    TestWorld world;
    MakeCamera(world, Projection::Perspective, {0, 0, 10}, {0, 0, 0});
    Camera& shot = MakeCamera(world, Projection::Orthographic, {0, 0, 10}, {0, 0, 0});
    shot.Target = RenderTarget::Create(8, 4);
    world.Frame();
    ASSERT_GE(world.LastDrawList().Passes.size(), 2u);
    EXPECT_EQ(world.LastDrawList().Passes[0].Target, shot.Target);
    EXPECT_EQ(world.LastDrawList().Passes[1].Target, nullptr);

    auto texture = RenderToTexture(world, shot, device);
    ASSERT_TRUE(texture.Ok());
    EXPECT_EQ((*texture)->Width(), 8);
    EXPECT_EQ((*texture)->GetPixel(3, 2).r, 200 / 255.0f);
    EXPECT_EQ(device.draws, 1);
    Camera& plain = MakeCamera(world, Projection::Perspective, {0, 0, 1}, {0, 0, 0});
    EXPECT_FALSE(RenderToTexture(world, plain, device).Ok());
}

TEST(RenderDrawList, TiltedLargeQuadIsSplitSoTexturesStayInPerspective) {
    TestWorld world;
    Camera& cam = MakeCamera(world, Projection::Perspective, {0, 10, 14}, {0, 0, 0});
    GameObject& board = world.CreateObject("board");
    board.GetTransform().SetPosition({-5, 0, -5});
    MeshRenderer& mr = board.AddComponent<MeshRenderer>();
    mr.Geometry = Mesh::QuadXZ(10, 10);
    mr.Material = Material::Create(colors::White, Texture::Solid(2, 2, colors::White));
    world.Frame();
    const DrawList& list = world.LastDrawList();
    const DrawCommand& c = list.Passes[0].Commands.at(0);
    EXPECT_GT(c.IndexCount, 6u);
    // Each drawn triangle shows its world points at the right places, and its corners' depths
    // differ so little that the backend's affine texturing cannot visibly drift.
    for (std::uint32_t t = 0; t < c.IndexCount; t += 3) {
        float lo = 1e30f, hi = 0;
        Vec2 corner[3];
        for (std::uint32_t k = 0; k < 3; ++k) {
            const DrawVertex& v = list.Vertex(c, t + k);
            Vec3 s = cam.WorldToScreenPoint({-5 + 10 * v.Uv.x, 0, -5 + 10 * v.Uv.y});
            EXPECT_NEAR(v.Position.x, s.x, 0.05);
            EXPECT_NEAR(v.Position.y, s.y, 0.05);
            lo = std::min(lo, s.z);
            hi = std::max(hi, s.z);
            corner[k] = v.Position;
        }
        float extent = std::max({glm::length(corner[1] - corner[0]), glm::length(corner[2] - corner[1]),
                                 glm::length(corner[0] - corner[2])});
        EXPECT_LE((hi / lo - 1) * 0.25f * extent, SceneWriter::MaxAffineErrorPixels + 1e-3f);
    }
    // A sprite facing the camera is not split.
    GameObject& dot = world.CreateObject("dot");
    dot.GetTransform().SetPosition({0, 1, 0});
    dot.GetTransform().LookAt(cam.Object().GetTransform().Position());
    dot.GetTransform().SetRotation(dot.GetTransform().Rotation() * Transform::EulerDegrees({0, 180, 0}));
    auto& sr = dot.AddComponent<SpriteRenderer>();
    sr.Image = Sprite::FromTexture(Texture::Solid(1, 1, colors::Black), 10);
    world.Frame();
    EXPECT_EQ(world.LastDrawList().Passes[0].Commands.back().IndexCount, 6u);
}

TEST(RenderTexture, BadSizesFallBackInsteadOfFailing) {
    LogCapture log;
    struct Case { int w, h; std::size_t bytes; int expectW; };
    const Case cases[] = {
        {2, 2, 16, 2},          // right
        {2, 2, 3, 2},           // wrong byte count: transparent 2 × 2
        {-3, 5, 0, 0},          // negative side
        {100000, 100000, 0, 0}, // absurd size: refused before allocating
    };
    for (const Case& c : cases) {
        auto t = Texture::Create(c.w, c.h, std::vector<std::uint8_t>(c.bytes, 255));
        EXPECT_EQ(t->Width(), c.expectW) << c.w << "x" << c.h;
        EXPECT_EQ(t->Pixels().size(), std::size_t(t->Width()) * t->Height() * 4);
    }
    EXPECT_TRUE(log.Contains("larger than"));
    auto t = Texture::Create(1, 1, {10, 20, 30, 40}, TextureFilter::Point);
    auto v = t->Version();
    t->SetPixel(0, 0, colors::White);
    t->SetPixel(5, 5, colors::White); // outside: ignored
    EXPECT_GT(t->Version(), v);
    EXPECT_EQ(t->GetPixel(0, 0), colors::White);
    EXPECT_EQ(t->GetPixel(-1, 0), colors::Clear);
}

TEST(RenderTexture, ChangesSinceTheLastUploadAreOneRectangle) {
    auto t = Texture::Solid(8, 8, colors::White, TextureFilter::Point);
    PixelRect r;
    EXPECT_FALSE(t->ChangedRect(t->Version(), r)); // never uploaded: the whole texture
    t->MarkUploaded();
    auto uploaded = t->Version();
    EXPECT_TRUE(t->ChangedRect(uploaded, r));
    EXPECT_TRUE(r.Empty());

    t->SetPixel(2, 3, colors::Black);
    t->SetPixel(5, 1, colors::Black);
    t->SetPixel(9, 9, colors::Black); // outside: no change
    ASSERT_TRUE(t->ChangedRect(uploaded, r));
    EXPECT_EQ(r, (PixelRect{2, 1, 4, 3}));
    EXPECT_FALSE(t->ChangedRect(uploaded - 1, r)); // a reader that missed an upload takes it whole

    // A block written over the corner keeps only its part inside, placed row by row.
    t->MarkUploaded();
    uploaded = t->Version();
    std::vector<std::uint8_t> block(4 * 4 * 4);
    for (std::size_t i = 0; i < block.size(); i += 4) block[i] = std::uint8_t(i / 4), block[i + 3] = 255;
    t->SetRegion(6, 5, 4, 4, block.data());
    ASSERT_TRUE(t->ChangedRect(uploaded, r));
    EXPECT_EQ(r, (PixelRect{6, 5, 2, 3}));
    EXPECT_EQ(t->Pixels()[(7 * 8 + 7) * 4], 2 * 4 + 1); // block pixel (1, 2)
    EXPECT_EQ(t->GetPixel(5, 5), colors::White);

    t->SetPixels(std::vector<std::uint8_t>(8 * 8 * 4, 255));
    ASSERT_TRUE(t->ChangedRect(uploaded, r));
    EXPECT_EQ(r, (PixelRect{0, 0, 8, 8}));
}

TEST(RenderTexture, OpacityFollowsThePixels) {
    auto t = Texture::Solid(4, 4, colors::White);
    EXPECT_TRUE(t->Opaque());
    t->SetPixel(1, 1, Color(1, 1, 1, 0.5f));
    EXPECT_FALSE(t->Opaque());
    t->SetPixel(1, 1, colors::Black); // the only translucent pixel painted over
    EXPECT_TRUE(t->Opaque());
    std::uint8_t clear[4] = {0, 0, 0, 0};
    t->SetRegion(3, 3, 1, 1, clear);
    EXPECT_FALSE(t->Opaque());
}

TEST(RenderDrawList, CommandsOwnTheirVertexRangesAndMergeOnlyAlike) {
    auto a = Texture::Solid(1, 1, colors::White), b = Texture::Solid(1, 1, colors::Black);
    DrawList list;
    DrawWriter out(list);
    out.BeginPass(nullptr, {100, 100});
    float x = 0;
    auto quad = [&](const TexturePtr& t, bool opaque = false) {
        Vec2 c[4] = {{x, 0}, {x + 1, 0}, {x + 1, 1}, {x, 1}};
        out.AddQuad(t, c, {{0, 0}, {1, 1}}, colors::White, opaque);
        x += 10;
    };
    quad(a);
    quad(a);       // merged
    quad(b);       // another texture
    quad(b, true); // opaque: drawn another way
    out.AddText(TextRun{0, 10, colors::Black, {0, 0}, "7"});
    quad(b, true); // after the text
    const auto& commands = list.Passes[0].Commands;
    ASSERT_EQ(commands.size(), 5u);
    const std::uint32_t vertexCounts[] = {8, 4, 4, 0, 4};
    float firstX = 0;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const DrawCommand& c = commands[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(c.VertexCount, vertexCounts[i]);
        if (c.Type == DrawCommand::Kind::Text) continue;
        EXPECT_EQ(c.IndexCount, c.VertexCount / 4 * 6);
        for (std::uint32_t k = 0; k < c.IndexCount; ++k) EXPECT_LT(list.Indices[c.FirstIndex + k], c.VertexCount);
        EXPECT_EQ(list.Vertex(c, 0).Position.x, firstX); // the command's first quad, wherever it sits
        firstX += 10 * float(c.VertexCount / 4);
    }
    EXPECT_TRUE(!commands[1].Opaque && commands[2].Opaque && commands[4].Opaque);
}

TEST(RenderDrawList, OpaqueMeshesAreMarkedForDrawingWithoutBlending) {
    struct Case {
        const char* Name;
        float Alpha;
        std::uint8_t TexelAlpha;
        bool Opaque;
    };
    for (const Case& c : {Case{"opaque", 1, 255, true}, Case{"faded material", 0.5f, 255, false},
                          Case{"translucent texture", 1, 128, false}}) {
        SCOPED_TRACE(c.Name);
        TestWorld world;
        MakeCamera(world, Projection::Orthographic, {0, 10, 0.001f}, {0, 0, 0});
        GameObject& board = world.CreateObject("board");
        auto& r = board.AddComponent<MeshRenderer>();
        r.Geometry = Mesh::QuadXZ(2, 2);
        r.Material = Material::Create(Color(1, 1, 1, c.Alpha),
                                      Texture::Create(1, 1, {200, 200, 200, c.TexelAlpha}, TextureFilter::Point));
        world.Frame();
        ASSERT_FALSE(world.LastDrawList().Passes[0].Commands.empty());
        EXPECT_EQ(world.LastDrawList().Passes[0].Commands[0].Opaque, c.Opaque);
    }
}

TEST(RenderDigitAtlas, PicksTheSmallestSizeTallEnough) {
    DigitAtlas atlas;
    EXPECT_EQ(atlas.Pick(10), nullptr);
    atlas.Texture = Texture::Solid(1, 1, colors::White);
    for (float px : {10.0f, 20.0f, 40.0f}) {
        DigitSize& s = atlas.Sizes.emplace_back();
        s.PixelSize = px;
        s.Ascent = px * 0.7f;
        s.Descent = 0;
    }
    const std::pair<float, float> cases[] = {{1, 10}, {7, 10}, {7.5f, 20}, {14, 20}, {20, 40}, {500, 40}};
    for (auto [height, expected] : cases) EXPECT_EQ(atlas.Pick(height)->PixelSize, expected) << height;
}

namespace {
// Glyphs 10 wide in a 64 × 64 atlas: "A" at (0, 0) and "V" at (16, 0), 8 × 12 pixels each, one
// pixel left of the pen and two below the baseline; "A" then "V" are kerned 3 closer; spaces
// have no pixels. Rendered at 20 pixels: other sizes are scaled.
class FakeGlyphs : public GlyphSource {
public:
    TexturePtr Atlas = Texture::Create(64, 64, {});
    float Advance(FontHandle, float size, char32_t) const override { return size * 0.5f; }
    float Kerning(FontHandle, float size, char32_t a, char32_t b) const override {
        return a == U'A' && b == U'V' ? -3 * size / 20 : 0;
    }
    bool HasGlyphs() const override { return true; }
    bool Glyph(FontHandle, float size, char32_t cp, GlyphQuad& out) const override {
        if (cp == U' ') return false;
        out.Texture = Atlas;
        out.Region = Rect::FromPositionSize({cp == U'V' ? 16.0f : 0.0f, 0}, {8, 12});
        out.Offset = {-1, -2};
        out.Scale = size / 20;
        return true;
    }
};
} // namespace

TEST(RenderDrawList, TextBecomesKernedGlyphQuadsInOneCommand) {
    FakeGlyphs glyphs;
    DrawList list;
    DrawWriter out(list);
    out.SetGlyphs(&glyphs);
    out.BeginPass(nullptr, {200, 100});
    out.AddText(TextRun{0, 20, colors::Black, {10.3f, 50.2f}, "AV A"});
    out.AddText(TextRun{0, 40, colors::Black, {0, 0}, "V"});
    const auto& commands = list.Passes[0].Commands;
    ASSERT_EQ(commands.size(), 1u); // both runs, one texture
    ASSERT_EQ(commands[0].VertexCount, 4u * 4);
    auto corner = [&](int quad) { return list.Vertices[std::size_t(quad) * 4].Position; };
    // At its rendered size a glyph sits on whole pixels.
    EXPECT_EQ(corner(0), Vec2(9, 48));                       // pen 10.3 - 1, baseline 50.2 - 2
    EXPECT_EQ(corner(1), Vec2(std::round(10.3f + 10 - 3 - 1), 48)); // kerned
    EXPECT_EQ(corner(2), Vec2(std::round(10.3f + 10 - 3 + 10 + 10 - 1), 48)); // the space only advances
    // Scaled: offset and size scale with it, nothing rounded.
    EXPECT_EQ(corner(3), Vec2(-2, -4));
    EXPECT_EQ(list.Vertices[14].Position, Vec2(-2 + 16, -4 + 24));
    EXPECT_EQ(list.Vertices[12].Uv, Vec2(16.0f / 64, 0));
}
