// Drawing draw lists with the SDL renderer and reading them back: orientation, filtering,
// clipping, text, and the texture uploads.
#include "BackendFixture.h"

#include <algorithm>

#include "base/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/GridRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

namespace pg::backendtest {

namespace {

const Rgba8 Red{255, 0, 0, 255}, Green{0, 255, 0, 255}, Blue{0, 0, 255, 255}, White{255, 255, 255, 255};

// 4 × 4 texels in quadrants: red bottom-left, green bottom-right, blue top-left, white top-right
// (row 0 first). SDL's software triangle path mis-samples 2 × 2 textures, so 4 × 4 it is.
TexturePtr Quadrants() {
    std::vector<std::uint8_t> px;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            Rgba8 c = y < 2 ? (x < 2 ? Red : Green) : (x < 2 ? Blue : White);
            px.insert(px.end(), {c.R, c.G, c.B, c.A});
        }
    return Texture::Create(4, 4, px, TextureFilter::Point);
}

Rgba8 At(const std::vector<std::uint8_t>& px, int width, int x, int y) {
    const std::uint8_t* p = &px[(std::size_t(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

struct Target {
    RenderTargetPtr Image = RenderTarget::Create(8, 8);
    DrawList List;
    DrawWriter Out{List};
    Target() {
        DrawPass& pass = Out.BeginPass(Image, {8, 8});
        pass.Clear = true;
        pass.ClearColor = {0, 0, 0, 1};
    }
    void Quad(const TexturePtr& texture, pg::Rect r, Color tint = colors::White, pg::Rect uv = {{0, 0}, {1, 1}}) {
        Vec2 corners[4] = {r.Min, {r.Max.x, r.Min.y}, r.Max, {r.Min.x, r.Max.y}};
        Out.AddQuad(texture, corners, uv, tint);
    }
};

} // namespace

TEST_F(Headless, TexturedQuadsKeepTheirOrientationInTheTarget) {
    struct Case {
        const char* Name;
        pg::Rect Uv;
        bool Tilted; // not an axis-aligned rectangle on screen: drawn as plain triangles
        Rgba8 BottomLeft, BottomRight, TopLeft, TopRight;
    };
    for (const Case& c : {Case{"plain", {{0, 0}, {1, 1}}, false, Red, Green, Blue, White},
                          Case{"mirrored", {{1, 0}, {0, 1}}, false, Green, Red, White, Blue},
                          Case{"upside down", {{0, 1}, {1, 0}}, false, Blue, White, Red, Green},
                          Case{"tilted", {{0, 0}, {1, 1}}, true, Red, Green, Blue, White}}) {
        SCOPED_TRACE(c.Name);
        Target t;
        Vec2 corners[4] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}};
        if (c.Tilted) corners[2].x = 9; // a slightly skewed quad
        t.Out.AddQuad(Quadrants(), corners, c.Uv, colors::White);
        app->Device().Draw(t.List);
        auto px = app->Device().ReadPixels(*t.Image);
        ASSERT_TRUE(px) << px.Message();
        ASSERT_EQ(px->size(), 8u * 8 * 4);
        EXPECT_EQ(At(*px, 8, 1, 1), c.BottomLeft); // row 0 of the read-back is the bottom
        EXPECT_EQ(At(*px, 8, 6, 1), c.BottomRight);
        EXPECT_EQ(At(*px, 8, 1, 6), c.TopLeft);
        EXPECT_EQ(At(*px, 8, 6, 6), c.TopRight);
    }
}

TEST_F(Headless, ClipTintAndReuploadAfterAChange) {
    Target t;
    auto solid = Texture::Solid(4, 4, colors::White);
    t.Out.SetClip(nullptr);
    pg::Rect clip{{0, 0}, {4, 8}};
    t.Out.SetClip(&clip);
    t.Quad(solid, {{0, 0}, {8, 8}}, Color(0, 1, 0, 1)); // tinted green, only the left half
    t.Out.SetClip(nullptr);
    app->Device().Draw(t.List);
    auto px = *app->Device().ReadPixels(*t.Image);
    EXPECT_EQ(At(px, 8, 1, 4), Green);
    EXPECT_EQ(At(px, 8, 6, 4), (Rgba8{0, 0, 0, 255}));

    solid->SetPixels(std::vector<std::uint8_t>(4 * 4 * 4, 0x80)); // new version: uploaded again
    app->Device().Draw(t.List);
    px = *app->Device().ReadPixels(*t.Image);
    Rgba8 c = At(px, 8, 1, 4);
    EXPECT_EQ(c.R, 0);
    EXPECT_NEAR(c.G, 0x40, 2); // half-transparent grey, tinted green, over black
    EXPECT_EQ(app->Device().TextureCount(), 1u);
}

TEST_F(Headless, ReadingATargetNeverDrawnIsAnError) {
    auto never = RenderTarget::Create(4, 4);
    EXPECT_FALSE(app->Device().ReadPixels(*never));
}

TEST_F(Headless, TextIsMeasuredAndDrawnWithTheBundledFont) {
    const ui::FontMetrics& m = world.Fonts();
    EXPECT_GT(m.Advance(0, 32, U'W'), m.Advance(0, 32, U'i'));
    EXPECT_NEAR(m.Advance(0, 64, U'W'), 2 * m.Advance(0, 32, U'W'), 0.01);
    EXPECT_GT(m.LineHeight(0, 32), m.Ascent(0, 32));

    RenderTargetPtr image = RenderTarget::Create(64, 32);
    DrawList list;
    DrawWriter out(list);
    DrawPass& pass = out.BeginPass(image, {64, 32});
    pass.Clear = true;
    pass.ClearColor = {0, 0, 0, 1};
    out.AddText(TextRun{0, 20, colors::White, {4, 8}, "Hi"});
    app->Device().Draw(list);
    auto px = *app->Device().ReadPixels(*image);
    int lit = 0, litBelowBaseline = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            if (At(px, 64, x, y).R > 128) {
                ++lit;
                if (y < 7) ++litBelowBaseline;
            }
    EXPECT_GT(lit, 20);
    EXPECT_EQ(litBelowBaseline, 0); // "Hi" stands on its baseline
}

TEST_F(Headless, TextureCoordinatesOutsideTheTextureAreKeptInsideSoTheCommandDraws) {
    Target t;
    // A hair outside, as rounding leaves them: SDL would refuse the whole command.
    t.Quad(Quadrants(), {{0, 0}, {8, 8}}, colors::White, {{-0.001f, -0.001f}, {1.001f, 1.001f}});
    app->Device().Draw(t.List);
    auto px = *app->Device().ReadPixels(*t.Image);
    EXPECT_EQ(At(px, 8, 1, 1), Red);
    EXPECT_EQ(At(px, 8, 6, 6), White);
    EXPECT_EQ(app->Device().Failures(), 0u);
}

namespace {
// A white 16 × 16 texture drawn over a 16 × 16 target, read the given way round.
struct WhitePicture {
    RenderTargetPtr Image = RenderTarget::Create(16, 16);
    TexturePtr Pixels = Texture::Solid(16, 16, colors::White, TextureFilter::Point);
    DrawList List;
    explicit WhitePicture(pg::Rect uv = {{0, 0}, {1, 1}}) {
        DrawWriter out(List);
        out.BeginPass(Image, {16, 16});
        Vec2 corners[4] = {{0, 0}, {16, 0}, {16, 16}, {0, 16}};
        out.AddQuad(Pixels, corners, uv, colors::White);
    }
};
} // namespace

TEST_F(Headless, ChangedPixelsAreUploadedByTheirRectangle) {
    WhitePicture p;
    auto& texture = p.Pixels;
    auto& list = p.List;
    auto& image = p.Image;
    app->Device().Draw(list);
    EXPECT_EQ(app->Device().UploadedPixels(), 256u);

    texture->SetPixel(3, 12, Color(1, 0, 0, 1));
    texture->SetPixel(4, 13, Color(0, 0, 1, 1));
    app->Device().Draw(list);
    EXPECT_EQ(app->Device().UploadedPixels(), 256u + 4); // the 2 × 2 around both
    auto px = *app->Device().ReadPixels(*image);
    EXPECT_EQ(At(px, 16, 3, 12), Red); // in place, not mirrored
    EXPECT_EQ(At(px, 16, 4, 13), Blue);
    EXPECT_EQ(At(px, 16, 4, 12), White);

    app->Device().Draw(list); // unchanged: nothing uploaded
    EXPECT_EQ(app->Device().UploadedPixels(), 260u);
}

TEST_F(Headless, APartOfATextureStartsOnTheTexelItNames) {
    // A board draws its cell colours chunk by chunk, each chunk's rectangle naming whole texel rows
    // and columns of one texture; in floats those edges fall a hair below the texel (2 / 18), and
    // a copy that cut them down started a row early.
    constexpr int Rows = 18, Cols = 6;
    std::vector<std::uint8_t> px;
    for (int y = 0; y < Rows; ++y)
        for (int x = 0; x < Cols; ++x) px.insert(px.end(), {std::uint8_t(y * 12), std::uint8_t(x * 40), 0, 255});
    auto texture = Texture::Create(Cols, Rows, px, TextureFilter::Point);
    struct Case {
        int Col0, Col1, Row0, Row1, Scale; // texels [Col0, Col1) × [Row0, Row1), Scale pixels each
    };
    for (const Case& c : {Case{0, 6, 2, 18, 2}, Case{0, 6, 0, 16, 2}, Case{1, 5, 5, 11, 1}, Case{0, 3, 16, 18, 3}}) {
        SCOPED_TRACE("rows " + std::to_string(c.Row0) + ".." + std::to_string(c.Row1) + " × " + std::to_string(c.Scale));
        const int w = (c.Col1 - c.Col0) * c.Scale, h = (c.Row1 - c.Row0) * c.Scale;
        auto image = RenderTarget::Create(w, h);
        DrawList list;
        DrawWriter out(list);
        out.BeginPass(image, {float(w), float(h)}).Clear = true;
        Vec2 corners[4] = {{0, 0}, {float(w), 0}, {float(w), float(h)}, {0, float(h)}};
        const pg::Rect uv{{float(c.Col0) / Cols, float(c.Row0) / Rows}, {float(c.Col1) / Cols, float(c.Row1) / Rows}};
        out.AddQuad(texture, corners, uv, colors::White);
        app->Device().Draw(list);
        auto read = *app->Device().ReadPixels(*image);
        for (int row = c.Row0; row < c.Row1; ++row)
            for (int col = c.Col0; col < c.Col1; ++col) {
                Rgba8 got = At(read, w, (col - c.Col0) * c.Scale, (row - c.Row0) * c.Scale);
                ASSERT_EQ(got.R, row * 12) << "column " << col << " row " << row;
                ASSERT_EQ(got.G, col * 40) << "column " << col << " row " << row;
            }
    }
}

TEST_F(Headless, RectanglesThatMeetOffThePixelGridLeaveNoGap) {
    // A panel's nine slices side by side, their shared edges where the interface's scale puts
    // them (between pixels): drawn as copies to whole pixels, they must still meet.
    auto solid = Texture::Solid(4, 4, colors::White);
    for (float edge : {3.3f, 3.5f, 3.7f, 4.2f, 4.6f}) {
        SCOPED_TRACE(edge);
        for (float left : {0.0f, 0.4f}) {
            Target t;
            t.Quad(solid, {{left, 0.4f}, {edge, 7.6f}});
            t.Quad(solid, {{edge, 0.4f}, {7.6f, 7.6f}});
            app->Device().Draw(t.List);
            auto px = *app->Device().ReadPixels(*t.Image);
            for (int x = 1; x < 7; ++x) EXPECT_EQ(At(px, 8, x, 4), White) << "column " << x;
        }
    }
}

TEST_F(Headless, AMirroredRectangleFollowsChangesToItsTexture) {
    // Drawn mirrored left to right (and, second, upside down too): from a copy stored mirrored,
    // which takes each change by its rectangle as the plain copy does.
    for (bool both : {false, true}) {
        SCOPED_TRACE(both ? "both ways" : "left to right");
        WhitePicture p({{1, both ? 1.0f : 0.0f}, {0, both ? 0.0f : 1.0f}});
        auto& texture = p.Pixels;
        auto& list = p.List;
        auto& image = p.Image;
        app->Device().Draw(list);
        auto before = app->Device().UploadedPixels();
        texture->SetPixel(3, 12, Color(1, 0, 0, 1));
        app->Device().Draw(list);
        EXPECT_EQ(app->Device().UploadedPixels(), before + 2); // the pixel, in both copies
        auto px = *app->Device().ReadPixels(*image);
        EXPECT_EQ(At(px, 16, 12, both ? 3 : 12), Red);
        EXPECT_EQ(At(px, 16, 3, 12), White);
        EXPECT_EQ(app->Device().Failures(), 0u);
    }
}

TEST_F(Headless, TheScreenIsClearedOnceAndOnlyByScreenPasses) {
    DrawList screen;
    DrawWriter out(screen);
    DrawPass& pass = out.BeginPass(nullptr, {540, 960});
    pass.Clear = true;
    pass.ClearColor = {0, 0, 1, 1};
    app->Device().Draw(screen);
    Target t; // a picture taken between frames must not wipe the screen
    t.Quad(nullptr, {{0, 0}, {8, 8}}, Color(0, 1, 0, 1));
    app->Device().Draw(t.List);
    auto image = app->Device().ReadScreen();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Pixels()[2], 255); // still blue
    EXPECT_EQ(image->Pixels()[1], 0);
}

TEST_F(Headless, ARefusedCommandIsSkippedAndReportedOnce) {
    LogCapture log;
    Target t;
    t.Quad(Quadrants(), {{0, 0}, {8, 8}});
    t.List.Passes[0].Commands[0].VertexCount = 2; // its indices now name vertices outside its range
    t.Quad(nullptr, {{0, 0}, {4, 4}}, Color(0, 1, 0, 1));
    app->Device().Draw(t.List);
    app->Device().Draw(t.List);
    auto px = *app->Device().ReadPixels(*t.Image);
    EXPECT_EQ(At(px, 8, 1, 1), Green); // the next command still draws
    EXPECT_EQ(At(px, 8, 6, 6), (Rgba8{0, 0, 0, 255}));
    EXPECT_EQ(app->Device().Failures(), 2u);
    auto lines = log.Lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("outside its range") != std::string::npos; }),
              1);
}

TEST_F(Headless, TheDigitAtlasHoldsEveryDigitAtEverySizeWithoutOverlap) {
    const DigitAtlas* atlas = world.Fonts().Digits(0);
    ASSERT_NE(atlas, nullptr);
    ASSERT_EQ(atlas->Sizes.size(), std::size(backend::SdlFonts::DigitSizes));
    const Texture& t = *atlas->Texture;
    std::vector<pg::Rect> seen;
    float lastHeight = 0;
    for (const DigitSize& size : atlas->Sizes) {
        SCOPED_TRACE(size.PixelSize);
        float height = size.Ascent - size.Descent;
        EXPECT_GT(height, lastHeight);
        EXPECT_GT(size.Ascent, size.PixelSize * 0.5f); // digits stand on the baseline, cap-high
        EXPECT_LE(size.Ascent, size.PixelSize);
        lastHeight = height;
        for (const DigitGlyph& g : size.Digits) {
            ASSERT_FALSE(g.Region.Empty());
            EXPECT_GT(g.Advance, g.Region.Width() * 0.9f);
            EXPECT_GE(g.Region.Min.x, 0);
            EXPECT_LE(g.Region.Max.x, t.Width());
            EXPECT_LE(g.Region.Max.y, t.Height());
            for (const pg::Rect& other : seen) EXPECT_TRUE(g.Region.Intersect(other).Empty());
            seen.push_back(g.Region);
            int lit = 0;
            for (int y = int(g.Region.Min.y); y < int(g.Region.Max.y); ++y)
                for (int x = int(g.Region.Min.x); x < int(g.Region.Max.x); ++x) lit += t.GetPixel(x, y).a > 0.5f;
            EXPECT_GT(lit, 0);
        }
    }
    // "1" has the same advance as "8" in a font with tabular digits; a number is the sum.
    const DigitSize& s = atlas->Sizes[2];
    EXPECT_FLOAT_EQ(s.NumberWidth(108), s.Digits[1].Advance + s.Digits[0].Advance + s.Digits[8].Advance);
    // An "8" is closed at the top and bottom: lit in the middle column near both ends.
    const DigitGlyph& eight = atlas->Sizes.back().Digits[8];
    int mid = int(eight.Region.Center().x);
    EXPECT_GT(t.GetPixel(mid, int(eight.Region.Min.y) + 1).a, 0.5f);
    EXPECT_GT(t.GetPixel(mid, int(eight.Region.Max.y) - 2).a, 0.5f);
    EXPECT_LT(t.GetPixel(mid, int(eight.Region.Min.y + eight.Region.Height() * 0.25f)).a, 0.5f);
}

TEST_F(Headless, AFrameLikeTheLastIsNotDrawnAgainButScreenshotsStillAre) {
    Frames(3);
    auto drawn = app->FramesDrawn();
    Frames(10); // an empty, still world
    EXPECT_EQ(app->FramesDrawn(), drawn);
    EXPECT_EQ(app->FramesSkipped(), 10u + 3 - drawn);

    auto folder = TempFolder("still_screenshot");
    app->ScreenshotNextFrame(folder / "shot.png");
    Frames(1);
    EXPECT_EQ(app->FramesDrawn(), drawn + 1);
    EXPECT_TRUE(std::filesystem::exists(folder / "shot.png"));
    std::filesystem::remove_all(folder);
}

TEST_F(Headless, TextIsKernedAndDrawnFromTheGlyphAtlasOnce) {
    const ui::FontMetrics& m = world.Fonts();
    EXPECT_LT(m.Kerning(0, 64, U'A', U'V'), 0); // the font's own kerning pair

    GameObject& canvas = world.CreateUiObject("canvas");
    canvas.AddComponent<ui::Canvas>().Scaling = ui::ScaleMode::ConstantPixelSize;
    std::vector<ui::Text*> texts;
    for (int i = 0; i < 3; ++i) {
        GameObject& o = world.CreateUiObject("label", &canvas);
        o.Rect()->SetSizeDelta({400, 60});
        o.Rect()->SetAnchoredPosition({0, 100.0f * float(i)});
        auto& t = o.AddComponent<ui::Text>();
        t.Content = i == 0 ? "AVATAR" : "Picture " + std::to_string(i);
        t.FontSize = 32;
        t.Tint = colors::White;
        texts.push_back(&t);
    }
    EXPECT_LT(texts[0]->PreferredSize().x, 3 * (m.Advance(0, 32, U'A') + m.Advance(0, 32, U'V')) - 1);
    Frames(2);
    const auto& commands = world.LastDrawList().Passes.back().Commands;
    ASSERT_EQ(commands.size(), 1u); // three labels, one batch
    EXPECT_EQ(commands[0].Type, DrawCommand::Kind::Triangles);
    auto uploaded = app->Device().UploadedPixels();
    EXPECT_GT(uploaded, 0u);

    // Glyphs already in the atlas are not rendered or uploaded again.
    texts[1]->Content = "Picture 2";
    texts[2]->Content = "Picture 1";
    Frames(2);
    EXPECT_EQ(app->Device().UploadedPixels(), uploaded);
    auto screen = app->Device().ReadScreen();
    ASSERT_TRUE(screen);
    int lit = 0;
    for (std::size_t i = 0; i < screen->Pixels().size(); i += 4) lit += screen->Pixels()[i] > 128;
    EXPECT_GT(lit, 300);
    EXPECT_EQ(app->Device().Failures(), 0u);
}

TEST(SdlFontSizes, SmallSizesAreExactAndLargeOnesComeInSteps) {
    const std::pair<float, int> cases[] = {{0.2f, 1}, {12.4f, 12}, {40, 40}, {41, 40}, {47, 48}, {100, 104}, {103, 104}, {900, 400}};
    for (auto [asked, rendered] : cases) EXPECT_EQ(backend::SdlFonts::RenderedSize(asked), rendered) << asked;
}

// A numbered board with diamonds under an orthographic camera at 23.3 pixels a cell, its
// corner on a whole pixel.
struct ScreenBoard {
    GridRenderer* Grid = nullptr;
    explicit ScreenBoard(TestWorld& world) {
        GameObject& cam = world.CreateObject("camera");
        auto& camera = cam.AddComponent<Camera>();
        camera.Mode = Projection::Orthographic;
        camera.OrthographicSize = 480 / 23.3f;
        cam.GetTransform().SetPosition({10, 20, 10});
        Grid = &world.CreateObject("board").AddComponent<GridRenderer>();
        Grid->Style.CellSize = 1;
        Grid->Digits = world.Fonts().Digits(0);
        Grid->Style.Diamond = Sprite::FromTexture(Quadrants());
        Grid->Resize(40, 50);
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 40; ++x) {
                GridCell c;
                c.Number = 1 + (x * 7 + y * 3) % 30;
                c.Background = Color(0.6f + 0.1f * float(x % 4), 0.9f, 0.5f + 0.1f * float(y % 5), 1);
                c.HasDiamond = (x + 2 * y) % 7 == 0;
                c.DiamondColor = Color(1, 0.5f, 0.8f, 1);
                Grid->SetCell(x, y, c);
            }
    }
};

TEST_F(Headless, ABoardCopiedFromChunkImagesLooksLikeOneDrawnDirectly) {
    ASSERT_NE(world.Fonts().Digits(0), nullptr);
    ScreenBoard board(world);
    GridRenderer& grid = *board.Grid;
    grid.CacheChunks = false;
    Frames(4);
    auto direct = app->Device().ReadScreen();
    ASSERT_TRUE(direct);
    EXPECT_EQ(grid.ImageBuilds(), 0u);

    grid.CacheChunks = true;
    Frames(3);
    const std::size_t seen = grid.DrawnChunks();
    EXPECT_EQ(grid.ImageBuilds(), seen);
    EXPECT_EQ(grid.CopiedChunks(), seen);
    auto copied = app->Device().ReadScreen();
    ASSERT_TRUE(copied);
    ASSERT_EQ(copied->Pixels().size(), direct->Pixels().size());
    std::size_t differ = 0;
    for (int y = 0; y < direct->Height(); ++y)
        for (int x = 0; x < direct->Width(); ++x) {
            Rgba8 a = direct->GetPixel(x, y), b = copied->GetPixel(x, y);
            if (std::abs(a.R - b.R) + std::abs(a.G - b.G) + std::abs(a.B - b.B) > 24) ++differ;
        }
    // Rectangles reach SDL with whole-pixel edges either way, so the pixels are the same.
    EXPECT_EQ(differ, 0u);

    // A changed cell redraws its own chunk's image and shows at once.
    GridCell cell = grid.Cell(12, 20);
    cell.Number = 0;
    cell.HasDiamond = false;
    cell.Background = Color(1, 0, 0, 1);
    grid.SetCell(12, 20, cell);
    Frames(1);
    EXPECT_EQ(grid.ImageBuilds(), seen + 1);
    auto changed = app->Device().ReadScreen();
    ASSERT_TRUE(changed);
    // Cell (12, 20) is centred 2.5 cells right of and 0.5 cell above the screen's centre.
    EXPECT_EQ(changed->GetPixel(270 + int(2.5f * 23.3f), 480 + int(0.5f * 23.3f)), Red);

    // Images the device lost are drawn again.
    app->Device().TargetsLost();
    Frames(1);
    EXPECT_EQ(grid.ImageBuilds(), 2 * seen + 1);
    auto redrawn = app->Device().ReadScreen();
    ASSERT_TRUE(redrawn);
    EXPECT_TRUE(*redrawn == *changed);
}

TEST_F(Headless, AHighlightPulsingOverChunkImagesShowsItsColourAndRedrawsNoImage) {
    ScreenBoard board(world);
    GridRenderer& grid = *board.Grid;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 40; ++x) {
            GridCell c = grid.Cell(x, y);
            c.Highlighted = c.Number == 5 && !c.HasDiamond;
            grid.SetCell(x, y, c);
        }
    // Cell (x, y)'s pixel near its bottom-left corner, away from its number.
    auto pixel = [](const Image& screen, int x, int y) {
        return screen.GetPixel(270 + int((float(x) - 10 + 0.12f) * 23.3f), 480 + int((float(y) - 20 + 0.12f) * 23.3f));
    };
    int litX = -1, litY = -1;
    for (int y = 16; y < 24 && litX < 0; ++y)
        for (int x = 6; x < 14 && litX < 0; ++x)
            if (grid.Cell(x, y).Highlighted) litX = x, litY = y;
    ASSERT_GE(litX, 0);
    const Color bg = grid.Cell(litX, litY).Background;
    auto expect = [&](const Image& screen, float a) {
        const Rgba8 got = pixel(screen, litX, litY);
        const Color want = glm::mix(bg, Color(0.2f, 0.2f, 1, 1), a);
        EXPECT_NEAR(got.R, want.r * 255, 3);
        EXPECT_NEAR(got.G, want.g * 255, 3);
        EXPECT_NEAR(got.B, want.b * 255, 3);
    };

    grid.Style.HighlightColor = Color(0.2f, 0.2f, 1, 0.6f);
    grid.CacheChunks = false;
    Frames(3);
    auto direct = app->Device().ReadScreen();
    ASSERT_TRUE(direct);
    expect(*direct, 0.6f);
    grid.CacheChunks = true;
    Frames(3);
    auto copied = app->Device().ReadScreen();
    ASSERT_TRUE(copied);
    EXPECT_TRUE(*copied == *direct) << "the wash and the lit numbers land as drawn directly";

    const auto images = grid.ImageBuilds();
    for (float a : {0.35f, 0.85f}) {
        grid.Style.HighlightColor = Color(0.2f, 0.2f, 1, a);
        Frames(1);
        auto pulsed = app->Device().ReadScreen();
        ASSERT_TRUE(pulsed);
        expect(*pulsed, a);
    }
    EXPECT_EQ(grid.ImageBuilds(), images);
}

} // namespace pg::backendtest

namespace pg::backendtest {

namespace {

// A side × side texture of gradients, each texel a few levels from the next (as smooth as the
// film sheets': a texel moved by a fraction of a pixel changes a bilinear pixel by a level).
TexturePtr Gradient(int side, TextureFilter filter) {
    std::vector<std::uint8_t> px;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            px.insert(px.end(), {std::uint8_t(x * 255 / (side - 1)), std::uint8_t(y * 255 / (side - 1)),
                                 std::uint8_t((x + y) * 255 / (2 * side - 2)), 255});
    return Texture::Create(side, side, px, filter);
}

// The largest difference of any channel between two images of the same size.
int LargestDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    int most = a.size() == b.size() ? 0 : 256;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) most = std::max(most, std::abs(int(a[i]) - int(b[i])));
    return most;
}

} // namespace

TEST_F(Headless, ScaledCopiesCutToTheTargetLookAsDrawnWhole) {
    // Rectangles much larger than a 60 × 40 target (by more than 128 × 128 pixels), crossing its edges every way (and one wholly
    // outside), stretched and shrunk, mirrored, tinted, bilinear (the ones that are cut) and point
    // filtered (left whole): cut to the target before SDL sees them, they must give the pixels of
    // the whole copy to a level.
    struct Case {
        const char* Name;
        pg::Rect Where;
        pg::Rect Uv;
        TextureFilter Filter;
        Color Tint;
    };
    const Color see{1, 1, 1, 0.75f};
    const Case cases[] = {
        {"left and bottom", {{-97.3f, -55.6f}, {40.2f, 30.7f}}, {{0, 0}, {1, 1}}, TextureFilter::Bilinear, see},
        {"right and top", {{17.6f, 9.2f}, {191.1f, 263.4f}}, {{0, 0}, {1, 1}}, TextureFilter::Bilinear, colors::White},
        {"all four sides", {{-301, -222}, {371, 521}}, {{0, 0}, {1, 1}}, TextureFilter::Point, see},
        {"mirrored", {{-140.5f, -120}, {45, 170.3f}}, {{1, 1}, {0, 0}}, TextureFilter::Bilinear, see},
        {"whole texels of the texture", {{-220, -105}, {80, 135}}, {{0.25f, 0.125f}, {0.8125f, 0.625f}}, TextureFilter::Point, colors::White},
        {"part of a texel", {{-220, -105}, {80, 135}}, {{0.26f, 0.1f}, {0.81f, 0.6f}}, TextureFilter::Bilinear, colors::White},
        {"shrunk", {{-130, -112}, {60, 35}}, {{0, 0}, {1, 1}}, TextureFilter::Bilinear, see},
        {"wholly outside", {{70, -50}, {300, 300}}, {{0, 0}, {1, 1}}, TextureFilter::Bilinear, colors::White},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto texture = Gradient(c.Where.Width() < 200 ? 256 : 64, c.Filter);
        std::vector<std::uint8_t> drawn[2];
        for (bool cut : {false, true}) {
            app->Device().CutScaledCopies = cut;
            auto image = RenderTarget::Create(60, 40);
            DrawList list;
            DrawWriter out(list);
            DrawPass& pass = out.BeginPass(image, {60, 40});
            pass.Clear = true;
            pass.ClearColor = {0.2f, 0.3f, 0.4f, 1};
            Vec2 corners[4] = {c.Where.Min, {c.Where.Max.x, c.Where.Min.y}, c.Where.Max, {c.Where.Min.x, c.Where.Max.y}};
            out.AddQuad(texture, corners, c.Uv, c.Tint);
            app->Device().Draw(list);
            auto px = app->Device().ReadPixels(*image);
            ASSERT_TRUE(px) << px.Message();
            drawn[cut] = *px;
        }
        EXPECT_LE(LargestDifference(drawn[0], drawn[1]), 1);
    }
    app->Device().CutScaledCopies = true;
    EXPECT_EQ(app->Device().Failures(), 0u);
}

} // namespace pg::backendtest

namespace pg::backendtest {

TEST_F(Headless, CommandsDrawnFromTheirKeptCopiesLookAsDrawnDirectly) {
    // A screen of large commands drawn alike frame after frame (a stretched opaque background, a
    // shaded translucent band, two translucent quads of one command over each other, a tinted
    // stretch, a point-filtered one under a clip), then moved by
    // whole pixels, then with a texture changed: drawn from kept copies, every frame must look as
    // drawn directly, to a level, and a changed texture must show at once.
    auto background = Gradient(27, TextureFilter::Bilinear);
    auto tinted = Gradient(64, TextureFilter::Bilinear);
    auto cells = Gradient(16, TextureFilter::Point);
    const Vec2 size = app->Device().OutputSize();
    auto frame = [&](Vec2 shift) {
        DrawList list;
        DrawWriter out(list);
        DrawPass& pass = out.BeginPass(nullptr, size);
        pass.Clear = true;
        pass.ClearColor = {0.1f, 0.2f, 0.3f, 1};
        auto quad = [&](const TexturePtr& t, pg::Rect r, Color tint, bool opaque) {
            Vec2 corners[4] = {r.Min + shift, {r.Max.x + shift.x, r.Min.y + shift.y}, r.Max + shift,
                               {r.Min.x + shift.x, r.Max.y + shift.y}};
            out.AddQuad(t, corners, {{0, 0}, {1, 1}}, tint, opaque);
        };
        quad(background, {{0, 0}, {size.x - 20, size.y - 90}}, colors::White, true);
        const float top = size.y - 200;
        const DrawVertex band[4] = {{{10.5f + shift.x, top + shift.y}, {0.9f, 0.4f, 0.2f, 0.5f}, {0, 0}},
                                    {{size.x - 30 + shift.x, top + shift.y}, {0.9f, 0.4f, 0.2f, 0.5f}, {1, 0}},
                                    {{size.x - 30 + shift.x, top + 120 + shift.y}, {0.2f, 0.5f, 0.9f, 0.9f}, {1, 1}},
                                    {{10.5f + shift.x, top + 120 + shift.y}, {0.2f, 0.5f, 0.9f, 0.9f}, {0, 1}}};
        const std::uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
        out.AddTriangles(nullptr, band, 4, idx, 6);
        quad(tinted, {{40, 60}, {300, 330}}, {1, 0.8f, 0.6f, 0.7f}, false);
        // Two translucent quads of one command overlapping: blended over each other.
        const Color a{0.9f, 0.9f, 0.1f, 0.5f}, b{0.1f, 0.9f, 0.9f, 0.6f};
        const float ox = 300 + shift.x, oy = 520 + shift.y;
        const DrawVertex pair[8] = {{{ox, oy}, a, {0, 0}},           {{ox + 150, oy}, a, {1, 0}},
                                    {{ox + 150, oy + 100}, b, {1, 1}}, {{ox, oy + 100}, b, {0, 1}},
                                    {{ox + 60, oy + 40}, b, {0, 0}},   {{ox + 220, oy + 40}, b, {1, 0}},
                                    {{ox + 220, oy + 160}, a, {1, 1}}, {{ox + 60, oy + 160}, a, {0, 1}}};
        const std::uint32_t pairIdx[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
        out.AddTriangles(nullptr, pair, 8, pairIdx, 12);
        pg::Rect clip{{200, 100}, {400, 500}};
        out.SetClip(&clip);
        quad(cells, {{150, 120}, {470, 440}}, colors::White, false);
        out.SetClip(nullptr);
        return list;
    };
    auto screen = [&](const DrawList& list, bool keep) {
        app->Device().KeepDrawnCopies = keep;
        app->Device().Draw(list);
        auto drawn = app->Device().ReadScreen();
        EXPECT_TRUE(drawn) << drawn.Message();
        if (!drawn) return std::vector<std::uint8_t>{};
        return std::vector<std::uint8_t>(drawn->Pixels().begin(), drawn->Pixels().end());
    };
    struct Step {
        const char* Name;
        int Frames; // drawn alike this many times (the last one compared)
        Vec2 Shift;
        bool ChangeTexture;
        std::uint64_t FromCopies; // commands drawn from copies in the compared frame
    };
    const Step steps[] = {{"first", 1, {0, 0}, false, 0},
                          {"still, copies made", 8, {0, 0}, false, 3},
                          {"moved", 1, {5, 7}, false, 3},
                          {"changed", 1, {5, 7}, true, 2},
                          {"changed, still again", 8, {5, 7}, false, 3}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.Name);
        if (s.ChangeTexture) tinted->SetPixels(std::vector<std::uint8_t>(64 * 64 * 4, 0xc0));
        DrawList list = frame(s.Shift);
        for (int i = 1; i < s.Frames; ++i) (void)screen(list, true);
        const std::uint64_t before = app->Device().KeptCopiesDrawn();
        const auto kept = screen(list, true);
        EXPECT_EQ(app->Device().KeptCopiesDrawn() - before, s.FromCopies);
        const auto direct = screen(list, false);
        EXPECT_LE(LargestDifference(kept, direct), 1);
    }
    EXPECT_EQ(app->Device().Failures(), 0u);
    app->Device().KeepDrawnCopies = true;
}

} // namespace pg::backendtest
