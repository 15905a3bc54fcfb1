#include "base/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/GridRenderer.h"
#include "engine/scene/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace pg;

namespace {

// Two digit sizes in a 64 × 32 atlas: 4 × 6-pixel digits in the bottom row, 6 × 12 above them.
DigitAtlas MakeAtlas() {
    DigitAtlas atlas;
    atlas.Texture = Texture::Solid(64, 32, colors::White);
    for (int s = 0; s < 2; ++s) {
        DigitSize& size = atlas.Sizes.emplace_back();
        float w = s ? 6.0f : 4.0f, h = s ? 12.0f : 6.0f, y = s ? 8.0f : 0.0f;
        size.PixelSize = h;
        size.Ascent = h;
        size.Descent = 0;
        for (int d = 0; d < 10; ++d) size.Digits[d] = {{{d * w, y}, {d * w + w, y + h}}, {0, 0}, w};
    }
    return atlas;
}

// The vertices one command draws, in index order.
std::vector<DrawVertex> CommandVertices(const DrawList& list, const DrawCommand& c) {
    std::vector<DrawVertex> out;
    for (std::uint32_t k = 0; k < c.IndexCount; ++k) out.push_back(list.Vertex(c, k));
    return out;
}

// A board of one-unit cells in the XY plane under an orthographic camera looking down -Z on a 540 ×
// 960 screen, so a camera half height of `size` shows 480 / size pixels per cell.
struct Board {
    TestWorld world;
    Camera* camera = nullptr;
    GridRenderer* grid = nullptr;
    DigitAtlas atlas = MakeAtlas();

    Board(int width, int height) {
        world.SetScreenSize({540, 960});
        GameObject& cam = world.CreateObject("camera");
        camera = &cam.AddComponent<Camera>();
        camera->Mode = Projection::Orthographic;
        grid = &world.CreateObject("board").AddComponent<GridRenderer>();
        grid->Style.CellSize = 1;
        grid->Digits = &atlas;
        grid->Resize(width, height);
        Look({width * 0.5f, height * 0.5f}, float(std::max(width, height)));
    }
    void Look(Vec2 centre, float halfHeight) {
        camera->Object().GetTransform().SetPosition({centre, 10});
        camera->OrthographicSize = halfHeight;
    }
    void Number(int x, int y, int n) {
        GridCell c = grid->Cell(x, y);
        c.Number = n;
        grid->SetCell(x, y, c);
    }
    const DrawList& Draw() {
        world.Frame();
        return world.LastDrawList();
    }
    // The commands of the camera's pass that use `texture`.
    std::vector<const DrawCommand*> With(const TexturePtr& texture) {
        std::vector<const DrawCommand*> out;
        for (const DrawCommand& c : world.LastDrawList().Passes.at(0).Commands)
            if (c.Texture == texture) out.push_back(&c);
        return out;
    }
    Rect Bounds(const DrawCommand& c) {
        auto v = CommandVertices(world.LastDrawList(), c);
        Rect r{v.at(0).Position, v.at(0).Position};
        for (auto& p : v) r = {glm::min(r.Min, p.Position), glm::max(r.Max, p.Position)};
        return r;
    }
};

} // namespace

TEST(RenderGrid, DrawsOnlyTheChunksTheCameraSees) {
    Board b(64, 64); // 4 × 4 chunks
    struct Case {
        const char* What;
        Vec2 Centre;
        float HalfHeight;
        std::size_t Chunks;
    } cases[] = {
        {"whole board", {32, 32}, 40, 16},
        {"inside the first chunk", {8, 8}, 7, 1},
        {"on the corner of four chunks", {32, 32}, 4, 4},
        {"beside the board", {-50, 32}, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        b.Look(c.Centre, c.HalfHeight);
        b.Draw();
        EXPECT_EQ(b.grid->DrawnChunks(), c.Chunks);
        auto backgrounds = b.With(b.grid->BackgroundTexture());
        if (c.Chunks == 0) {
            EXPECT_TRUE(backgrounds.empty());
            continue;
        }
        // One batch of one quad per chunk, whatever the number of cells.
        ASSERT_EQ(backgrounds.size(), 1u);
        EXPECT_EQ(backgrounds[0]->IndexCount, c.Chunks * 6);
    }
}

TEST(RenderGrid, ChangingACellRebuildsOnlyItsChunkAndOnlyWhenSeen) {
    Board b(64, 64);
    // One digit size at every zoom, so moving the camera alone rebuilds nothing.
    b.atlas.Sizes.resize(1);
    b.grid->Style.MinNumberPixels = 0;
    b.Draw();
    const std::uint64_t first = b.grid->ChunkBuilds();
    EXPECT_EQ(first, 16u);
    b.Draw();
    EXPECT_EQ(b.grid->ChunkBuilds(), first) << "nothing changed, nothing rebuilt";

    b.Number(20, 40, 7);
    b.Number(21, 41, 8); // same chunk
    b.Draw();
    EXPECT_EQ(b.grid->ChunkBuilds(), first + 1);

    b.Number(20, 40, 7); // the same value again
    GridCell c = b.grid->Cell(5, 5);
    c.Background = Color(1, 0, 0, 1); // backgrounds live in the texture, not in chunks
    b.grid->SetCell(5, 5, c);
    std::uint64_t version = b.grid->BackgroundTexture()->Version();
    b.Draw();
    EXPECT_EQ(b.grid->ChunkBuilds(), first + 1);
    EXPECT_EQ(b.grid->BackgroundTexture()->GetPixel(5, 5), Color(1, 0, 0, 1));
    EXPECT_EQ(version, b.grid->BackgroundTexture()->Version()) << "drawing does not touch the texture";

    // A chunk out of view is rebuilt when it comes into view, not before.
    b.Look({8, 8}, 7);
    b.Number(60, 60, 3);
    b.Draw();
    EXPECT_EQ(b.grid->ChunkBuilds(), first + 1);
    b.Look({32, 32}, 40);
    b.Draw();
    EXPECT_EQ(b.grid->ChunkBuilds(), first + 2);
}

TEST(RenderGrid, NumbersUseTheDigitSizeTheZoomCallsForAndSitCentredInTheirCell) {
    Board b(32, 32);
    b.Number(10, 12, 42);
    struct Case {
        float HalfHeight;
        int Size; // -1: no numbers
    } cases[] = {
        {120, -1}, // 4 px cells: 2.2 px digits, too small to draw
        {48, 0},   // 10 px cells: 5.5 px digits, the 6 px size
        {24, 1},   // 20 px cells: 11 px digits, the 12 px size
        {4, 1},    // 120 px cells: larger than any size, the largest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.HalfHeight);
        b.Look({10.5f, 12.5f}, c.HalfHeight);
        b.Draw();
        auto numbers = b.With(b.atlas.Texture);
        if (c.Size < 0) {
            EXPECT_TRUE(numbers.empty());
            continue;
        }
        ASSERT_EQ(numbers.size(), 1u);
        ASSERT_EQ(numbers[0]->IndexCount, 12u) << "two digits";
        const DigitSize& size = b.atlas.Sizes[std::size_t(c.Size)];
        for (const DrawVertex& v : CommandVertices(b.world.LastDrawList(), *numbers[0])) {
            float y = v.Uv.y * 32;
            EXPECT_GE(y, size.Digits[0].Region.Min.y - 1e-3f);
            EXPECT_LE(y, size.Digits[0].Region.Max.y + 1e-3f);
        }
        // The cell's centre is the screen's centre; the digits are NumberHeight of a cell tall.
        float cell = 480 / c.HalfHeight;
        Rect r = b.Bounds(*numbers[0]);
        EXPECT_NEAR(r.Center().x, 270, 0.01f);
        EXPECT_NEAR(r.Center().y, 480, 0.01f);
        EXPECT_NEAR(r.Height(), cell * b.grid->Style.NumberHeight, 0.01f);
        EXPECT_NEAR(r.Width(), r.Height() * 2 * (size.Digits[0].Advance / size.Ascent), 0.01f);
    }
}

TEST(RenderGrid, LayersDrawInOrderAndDiamondsCoverTheirNumbers) {
    Board b(20, 20);
    b.grid->Style.Diamond = Sprite::FromTexture(Texture::Solid(8, 8, colors::White));
    b.grid->Style.HighlightColor = Color(0, 0, 1, 0.5f);
    b.Number(3, 3, 5);
    b.Number(4, 3, 6);
    GridCell placed = b.grid->Cell(4, 3);
    placed.HasDiamond = true;
    placed.DiamondColor = Color(0, 1, 0, 1);
    b.grid->SetCell(4, 3, placed);
    GridCell lit = b.grid->Cell(3, 3);
    lit.Highlighted = true;
    b.grid->SetCell(3, 3, lit);

    b.Look({4, 4}, 10); // 48 px cells
    const DrawList& list = b.Draw();
    const auto& commands = list.Passes.at(0).Commands;
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(commands[0].Texture, b.grid->BackgroundTexture());
    EXPECT_EQ(commands[1].Texture, nullptr) << "the highlight's wash";
    EXPECT_EQ(commands[2].Texture, b.atlas.Texture);
    EXPECT_EQ(commands[3].Texture, b.grid->Style.Diamond->Texture);

    // The wash covers the highlighted cell in the highlight colour, over an untouched texel.
    auto wash = CommandVertices(list, commands[1]);
    ASSERT_EQ(wash.size(), 6u);
    EXPECT_EQ(wash[0].Tint, Color(0, 0, 1, 0.5f));
    EXPECT_NEAR(b.Bounds(commands[1]).Width(), 48, 0.01f);
    EXPECT_EQ(b.grid->BackgroundTexture()->GetPixel(3, 3), colors::White);
    EXPECT_EQ(commands[2].IndexCount, 6u) << "only the uncovered cell's number";
    for (const DrawVertex& v : CommandVertices(list, commands[2]))
        EXPECT_EQ(v.Tint, b.grid->Style.HighlightNumberColor);
    auto diamond = CommandVertices(list, commands[3]);
    ASSERT_EQ(diamond.size(), 6u);
    EXPECT_EQ(diamond[0].Tint, Color(0, 1, 0, 1));
    EXPECT_NEAR(b.Bounds(commands[3]).Width(), 48 * b.grid->Style.DiamondSize, 0.01f);

    // Taking the diamond off brings the number back; dropping the highlight drops the wash.
    placed.HasDiamond = false;
    b.grid->SetCell(4, 3, placed);
    lit.Highlighted = false;
    b.grid->SetCell(3, 3, lit);
    b.Draw();
    auto numbers = b.With(b.atlas.Texture);
    ASSERT_EQ(numbers.size(), 1u);
    EXPECT_EQ(numbers[0]->IndexCount, 12u);
    EXPECT_TRUE(b.With(nullptr).empty());
    EXPECT_TRUE(b.With(b.grid->Style.Diamond->Texture).empty());
}

TEST(RenderGrid, EachDiamondShowsItsOwnLookAndSizeAndAChangedLookIsDrawn) {
    Board b(20, 20);
    b.grid->CacheChunks = false;
    b.grid->Style.Diamond = Sprite::FromTexture(Texture::Solid(8, 8, colors::White));
    b.grid->Style.DiamondSize = 1;
    const Rect left{{0, 0}, {0.5f, 1}}, right{{0.5f, 0}, {1, 1}};
    b.grid->Style.DiamondLooks = {left, right};
    auto place = [&b](int x, int y, std::uint16_t look, float scale) {
        GridCell c = b.grid->Cell(x, y);
        c.HasDiamond = true;
        c.DiamondLook = look;
        c.DiamondScale = scale;
        b.grid->SetCell(x, y, c);
    };
    place(3, 3, 1, 0.5f);
    place(4, 3, 7, 1); // past the last look: the last
    b.Look({4, 4}, 10); // 48 px cells
    // The diamonds' quads, left to right: their texture rectangles and widths on screen.
    auto quads = [&b] {
        std::vector<std::pair<Rect, float>> out;
        const auto diamonds = b.With(b.grid->Style.Diamond->Texture);
        if (diamonds.size() != 1) return out;
        const auto v = CommandVertices(b.world.LastDrawList(), *diamonds[0]);
        for (std::size_t q = 0; q + 5 < v.size(); q += 6) {
            Rect uv{v[q].Uv, v[q].Uv}, at{v[q].Position, v[q].Position};
            for (std::size_t k = q; k < q + 6; ++k) {
                uv = {glm::min(uv.Min, v[k].Uv), glm::max(uv.Max, v[k].Uv)};
                at = {glm::min(at.Min, v[k].Position), glm::max(at.Max, v[k].Position)};
            }
            out.push_back({uv, at.Width()});
        }
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& c) { return a.second < c.second; });
        return out;
    };
    b.Draw();
    auto drawn = quads();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].first, right);
    EXPECT_NEAR(drawn[0].second, 24, 0.01f) << "half a cell at scale 0.5";
    EXPECT_EQ(drawn[1].first, right);
    EXPECT_NEAR(drawn[1].second, 48, 0.01f);

    place(3, 3, 0, 0.5f);
    b.Draw();
    drawn = quads();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].first, left) << "a new look alone redraws the diamond";

    // Glints lie untinted over the diamonds' glint area, by look; none over small diamonds.
    b.grid->Style.Glint = Sprite::FromTexture(Texture::Solid(4, 4, colors::White));
    b.grid->Style.GlintLooks = {right, left};
    b.grid->Style.GlintArea = {{0, 0.5f}, {0.5f, 1}};
    b.grid->Style.SmallDiamond = Sprite::FromTexture(Texture::Solid(2, 2, colors::White));
    b.grid->Style.SmallDiamondPixels = 30;
    b.Draw();
    auto glints = b.With(b.grid->Style.Glint->Texture);
    ASSERT_EQ(glints.size(), 1u);
    EXPECT_EQ(glints[0]->IndexCount, 12u) << "one a diamond";
    // The left halves of a 24 px diamond in cell 3 and a 48 px one in cell 4: from a quarter cell
    // into cell 3 to the middle of cell 4.
    EXPECT_NEAR(b.Bounds(*glints[0]).Width(), 48 * 1.25f, 0.01f);
    b.Look({4, 4}, 40); // 12 px cells: small diamonds
    b.Draw();
    EXPECT_TRUE(b.With(b.grid->Style.Glint->Texture).empty());
    b.grid->Style.Glint = nullptr;
    b.Look({4, 4}, 10);

    // Without looks every diamond is the whole sprite at DiamondSize.
    b.grid->Style.DiamondLooks.clear();
    b.Draw();
    drawn = quads();
    ASSERT_EQ(drawn.size(), 2u);
    for (const auto& [uv, width] : drawn) {
        EXPECT_EQ(uv, (Rect{{0, 0}, {1, 1}}));
        EXPECT_NEAR(width, 48, 0.01f);
    }
}

TEST(RenderGrid, APulsingHighlightRebuildsNothingAndOnlyRecoloursItsWash) {
    Board b(40, 40);
    b.grid->Style.Diamond = Sprite::FromTexture(Texture::Solid(8, 8, colors::White));
    // The wash's commands on the screen (chunk images are drawn in passes of their own).
    auto washes = [&b] {
        std::vector<const DrawCommand*> out;
        for (const DrawPass& pass : b.world.LastDrawList().Passes)
            for (const DrawCommand& c : pass.Commands)
                if (!pass.Target && !c.Texture && !c.Source) out.push_back(&c);
        return out;
    };
    for (int x = 0; x < 40; ++x) b.Number(x, 5, 3);
    for (int x : {2, 3, 4, 20, 33}) { // a run of three and two single cells: three wash quads
        GridCell lit = b.grid->Cell(x, 5);
        lit.Highlighted = true;
        b.grid->SetCell(x, 5, lit);
    }
    // A highlighted cell under a diamond keeps its highlight in the texel, as the diamond covers
    // any wash.
    GridCell covered = b.grid->Cell(30, 5);
    covered.Highlighted = true;
    covered.HasDiamond = true;
    b.grid->SetCell(30, 5, covered);
    b.Look({20, 20}, 24);
    for (int i = 0; i < 3; ++i) b.Draw(); // until the chunks are drawn from their images
    ASSERT_GT(b.grid->CopiedChunks(), 0u);
    const auto builds = b.grid->ChunkBuilds();
    const auto images = b.grid->ImageBuilds();
    for (float a : {0.2f, 0.6f, 1.0f}) {
        SCOPED_TRACE(a);
        b.grid->Style.HighlightColor = Color(0, 0, 1, a);
        b.Draw();
        EXPECT_EQ(b.grid->ChunkBuilds(), builds) << "no chunk is built again for a new highlight colour";
        std::size_t quads = 0;
        for (const DrawCommand* c : washes())
            for (const DrawVertex& v : CommandVertices(b.world.LastDrawList(), *c)) {
                EXPECT_EQ(v.Tint, Color(0, 0, 1, a));
                ++quads;
            }
        EXPECT_EQ(quads / 6, 3u);
        for (int x : {2, 20, 33}) EXPECT_EQ(b.grid->BackgroundTexture()->GetPixel(x, 5), colors::White);
        EXPECT_NEAR(b.grid->BackgroundTexture()->GetPixel(30, 5).r, 1 - a, 0.01f);
    }
    // Only the chunk with the covered cell redraws its image (once per colour).
    EXPECT_EQ(b.grid->ImageBuilds(), images + 3);
    // A cell lit after the pulse began joins the wash at once.
    GridCell late = b.grid->Cell(7, 5);
    late.Highlighted = true;
    b.grid->SetCell(7, 5, late);
    b.Draw();
    std::size_t quads = 0;
    for (const DrawCommand* c : washes()) quads += c->IndexCount / 6;
    EXPECT_EQ(quads, 4u);
}

TEST(RenderGrid, DiamondsSeenSmallAreDrawnFromTheSmallGem) {
    Board b(20, 20);
    b.grid->Style.Diamond = Sprite::FromTexture(Texture::Solid(8, 8, colors::White));
    b.grid->Style.SmallDiamond = Sprite::FromTexture(Texture::Solid(2, 2, colors::White));
    b.grid->Style.SmallDiamondPixels = 30;
    GridCell placed = b.grid->Cell(4, 3);
    placed.HasDiamond = true;
    b.grid->SetCell(4, 3, placed);
    struct Case {
        float HalfHeight; // 480 / HalfHeight pixels a cell
        bool Small;
    };
    for (const Case& c : {Case{10, false}, Case{20, true}, Case{15, false}, Case{17, true}}) {
        SCOPED_TRACE(c.HalfHeight);
        b.Look({4, 4}, c.HalfHeight);
        b.Draw();
        const auto& gem = c.Small ? b.grid->Style.SmallDiamond : b.grid->Style.Diamond;
        const auto& other = c.Small ? b.grid->Style.Diamond : b.grid->Style.SmallDiamond;
        EXPECT_EQ(b.With(gem->Texture).size(), 1u);
        EXPECT_TRUE(b.With(other->Texture).empty());
    }
}

TEST(RenderGrid, CellLookUpAndSizeLimits) {
    Board b(40, 30);
    b.grid->Style.CellSize = 0.5f;
    int x = -1, y = -1;
    EXPECT_TRUE(b.grid->CellAt(b.grid->CellCenter(39, 29), x, y));
    EXPECT_EQ(x, 39);
    EXPECT_EQ(y, 29);
    EXPECT_FALSE(b.grid->CellAt({20, 1, 0}, x, y));
    EXPECT_FALSE(b.grid->CellAt({-0.01f, 1, 0}, x, y));
    b.grid->SetCell(40, 0, GridCell{.Number = 3}); // outside: ignored
    EXPECT_EQ(b.grid->Cell(40, 0).Number, 0);

    LogCapture capture;
    b.grid->Resize(GridRenderer::MaxSide + 1, 2);
    EXPECT_EQ(b.grid->Width(), 0);
    EXPECT_FALSE(capture.Lines().empty());
    b.Draw();
    EXPECT_EQ(b.grid->DrawnChunks(), 0u);
}

namespace {
// Passes drawn into chunk images in the last draw list, and copies of them on the screen.
std::size_t ImagePasses(const DrawList& list) {
    return std::size_t(std::count_if(list.Passes.begin(), list.Passes.end(), [](const DrawPass& p) { return bool(p.Target); }));
}
std::size_t Copies(const DrawList& list) {
    std::size_t n = 0;
    for (const DrawPass& p : list.Passes)
        for (const DrawCommand& c : p.Commands) n += c.Source && c.Opaque ? 1 : 0;
    return n;
}
} // namespace

TEST(RenderGrid, ABoardSeenStraightOnAtASteadyZoomIsCopiedFromChunkImages) {
    Board b(64, 64);
    b.Look({32, 32}, 40); // 12 px cells: the 16 chunks are 192 px images
    b.Draw();
    b.Draw();
    EXPECT_EQ(b.grid->ImageBuilds(), 0u) << "the zoom has not held yet";
    const DrawList& list = b.Draw();
    EXPECT_EQ(b.grid->ImageBuilds(), 16u);
    EXPECT_EQ(ImagePasses(list), 16u);
    EXPECT_EQ(Copies(list), 16u);
    // The images come before the screen pass that copies them, and tile it edge to edge.
    EXPECT_FALSE(list.Passes.at(16).Target);
    for (const DrawCommand& c : list.Passes.at(16).Commands) EXPECT_TRUE(c.Source) << "nothing drawn directly";
    float area = 0;
    for (const DrawCommand& c : list.Passes.at(16).Commands) area += b.Bounds(c).Width() * b.Bounds(c).Height();
    EXPECT_FLOAT_EQ(area, 768.0f * 768.0f);

    // Nothing changed: only the copies. One cell changed: its chunk's image alone.
    b.Draw();
    EXPECT_EQ(ImagePasses(b.world.LastDrawList()), 0u);
    EXPECT_EQ(b.grid->CopiedChunks(), 16u);
    b.Number(40, 40, 9);
    b.Draw();
    EXPECT_EQ(ImagePasses(b.world.LastDrawList()), 1u);
    EXPECT_EQ(b.grid->ImageBuilds(), 17u);
    // Moving the camera keeps the images.
    b.Look({30.3f, 31.7f}, 40);
    b.Draw();
    EXPECT_EQ(b.grid->ImageBuilds(), 17u);
    EXPECT_EQ(b.grid->CopiedChunks(), 16u);
}

TEST(RenderGrid, ChunksAreDrawnDirectlyWhenImagesWouldNotHold) {
    struct Case {
        const char* What;
        std::function<void(Board&)> Change; // done before each of the draws
    } cases[] = {
        {"a zoom in progress", [](Board& b) { b.Look({32, 32}, b.camera->OrthographicSize * 0.97f); }},
        {"a style fading", [](Board& b) { b.grid->Style.NumberColor.a = b.grid->Style.NumberColor.a > 0.5f ? 0.4f : 0.9f; }},
        {"a board turned on screen", [](Board& b) { b.grid->Object().GetTransform().SetLocalEulerAngles({0, 0, 30}); }},
        {"a board seen at a slant",
         [](Board& b) {
             b.camera->Mode = Projection::Perspective;
             b.camera->Object().GetTransform().SetPosition({32, -40, 60});
             b.camera->Object().GetTransform().LookAt({32, 32, 0});
         }},
        {"see-through cells",
         [](Board& b) {
             GridCell c = b.grid->Cell(0, 0);
             c.Background.a = 0.5f;
             b.grid->SetCell(0, 0, c);
         }},
        {"images turned off", [](Board& b) { b.grid->CacheChunks = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Board b(64, 64);
        b.Look({32, 32}, 40);
        for (int i = 0; i < 4; ++i) {
            c.Change(b);
            b.Draw();
        }
        EXPECT_EQ(b.grid->ImageBuilds(), 0u);
        EXPECT_GT(b.grid->DrawnChunks(), 0u);
        EXPECT_EQ(b.With(b.grid->BackgroundTexture()).size(), 1u);
    }
}

TEST(RenderGrid, ChunkImagesAreBoundedAndANewViewFillsInOverAFewFrames) {
    Board b(256, 256);
    b.atlas.Sizes.resize(1);
    b.Look({16, 16}, 12); // 40 px cells: four 640 px chunk images in view
    const std::size_t screen = 540 * 960, image = 640 * 640;
    // A frame makes about two screens' worth of new images; the rest of the view is drawn
    // directly and gets its images over the next frames.
    auto fill = [&] {
        int frames = 1;
        b.Draw();
        EXPECT_GT(b.grid->CopiedChunks(), 0u);
        EXPECT_LT(b.grid->CopiedChunks(), b.grid->DrawnChunks());
        for (; b.grid->CopiedChunks() < b.grid->DrawnChunks() && frames < 10; ++frames) b.Draw();
        EXPECT_EQ(b.grid->CopiedChunks(), b.grid->DrawnChunks());
        return frames;
    };
    b.Draw();
    b.Draw();
    EXPECT_EQ(fill(), 2);
    // Panning across the board: the images of chunks left behind go, the ones in view stay.
    for (int step = 1; step < 30; ++step) {
        b.Look({16.0f + 8 * step, 16.0f + 5 * step}, 12);
        b.Draw();
        EXPECT_LE(b.grid->ImagePixels(), 4 * screen + b.grid->DrawnChunks() * image) << step;
    }
    b.Look({200, 200}, 12);
    EXPECT_EQ(fill(), 2);
}
