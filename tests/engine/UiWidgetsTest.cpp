/*
 * Checks the UI widgets by running whole frames in a test world and looking at the rectangles,
 * draw commands and events that come out. Most tests build objects under one canvas whose units
 * equal pixels, so the expected numbers can be worked out by hand, with y growing upwards. A
 * change to a widget generally shows only after the next Frame, which lays out and draws, so the
 * tests call it between changing and checking. Pointer input goes through the same world, as taps,
 * drags and single moves.
 */
#include "engine/scene/TestWorld.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FontMetrics.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollArea.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <functional>

using namespace pg;

namespace {

// A world with one canvas at a constant pixel size, so that positions given to Box, pointer
// positions and draw positions share the same units.
struct Screen {
    TestWorld world;
    GameObject* canvas;
    Screen(Vec2 size = {1000, 1000}) {
        world.SetScreenSize(size);
        canvas = &world.CreateUiObject("canvas");
        canvas->AddComponent<ui::Canvas>().Scaling = ui::ScaleMode::ConstantPixelSize;
    }
    GameObject& Box(const char* name, Vec2 min, Vec2 size, GameObject* parent = nullptr) {
        GameObject& o = world.CreateUiObject(name, parent ? parent : canvas);
        RectTransform& rt = *o.Rect();
        // With anchors and pivot all in the lower left corner, the position is the offset from the
        // parent's lower left corner and the size delta is the size itself, whatever the parent's
        // size.
        rt.SetAnchors({0, 0}, {0, 0});
        rt.SetPivot({0, 0});
        rt.SetAnchoredPosition(min);
        rt.SetSizeDelta(size);
        return o;
    }
    // The UI is drawn last, so its pass is at the back of the list. There must have been a Frame
    // before this is called.
    const DrawPass& UiPass() { return world.LastDrawList().Passes.back(); }
};

// One vertex is enough where the whole command has a single tint, as with a plain image.
Color FirstVertexTint(const DrawList& list, const DrawCommand& c) { return list.Vertex(c, 0).Tint; }

} // namespace

TEST(UiCanvas, ScaleFollowsTheScreenMatchingWidthHeightOrBetween) {
    struct Case { Vec2 screen; float match; float expect; ui::ScaleMode mode = ui::ScaleMode::ScaleWithScreenSize; };
    // The scale comes from the width ratio and the height ratio to the reference. At 1080 x 960
    // these are 1 and 0.5, and a match of 0.5 gives their geometric mean, sqrt(1 * 0.5) = 0.7071,
    // where a plain average would give 0.75. Expand takes the smaller ratio: 1920 x 1080 has 1.78
    // and 0.5625.
    const Case cases[] = {
        {{540, 960}, 0, 0.5f}, {{540, 960}, 1, 0.5f},    // same aspect as the reference
        {{1080, 960}, 0, 1.0f}, {{1080, 960}, 1, 0.5f},  // wide screen
        {{1080, 960}, 0.5f, 0.70710678f},                  // geometric blend
        // Expand: the reference fits whole, in portrait and in landscape.
        {{540, 960}, 0, 0.5f, ui::ScaleMode::Expand}, {{1920, 1080}, 0, 0.5625f, ui::ScaleMode::Expand},
        {{270, 1920}, 0, 0.25f, ui::ScaleMode::Expand},
    };
    for (const Case& c : cases) {
        TestWorld world;
        world.SetScreenSize(c.screen);
        GameObject& o = world.CreateUiObject("canvas");
        auto& canvas = o.AddComponent<ui::Canvas>();
        canvas.ReferenceResolution = {1080, 1920};
        canvas.Match = c.match;
        canvas.Scaling = c.mode;
        EXPECT_NEAR(canvas.ScaleFactor(), c.expect, 1e-5) << c.screen.x << "x" << c.screen.y << " match " << c.match;
        world.Frame();
        // Whatever the scale, the canvas must cover exactly the screen in world units.
        Rect r = o.Rect()->WorldRect();
        EXPECT_NEAR(r.Width(), c.screen.x, 1e-3);
        EXPECT_NEAR(r.Height(), c.screen.y, 1e-3);
    }
}

TEST(UiDraw, SiblingOrderIsDrawOrderAndGroupAlphaMultipliesDown) {
    Screen s;
    auto solid = [&](const char* name, GameObject* parent, Color c) -> ui::Image& {
        GameObject& o = s.Box(name, {0, 0}, {100, 100}, parent);
        auto& img = o.AddComponent<ui::Image>();
        // The textures differ in colour so that each command can be traced to its image and the
        // two quads do not end up in one command.
        img.Sprite = Sprite::FromTexture(Texture::Solid(1, 1, c));
        img.Tint = Color(1, 1, 1, 0.8f);
        return img;
    };
    GameObject& outer = s.Box("outer", {0, 0}, {500, 500});
    outer.AddComponent<ui::CanvasGroup>().Alpha = 0.5f;
    GameObject& inner = s.Box("inner", {0, 0}, {500, 500}, &outer);
    inner.AddComponent<ui::CanvasGroup>().Alpha = 0.5f;
    ui::Image& a = solid("a", &inner, colors::White);
    ui::Image& b = solid("b", s.canvas, colors::Black);
    s.world.Frame();
    const DrawList& list = s.world.LastDrawList();
    const auto& cmds = s.UiPass().Commands;
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].Texture, a.Sprite->Texture);
    EXPECT_EQ(cmds[1].Texture, b.Sprite->Texture);
    // The image's own 0.8 is multiplied by both groups above it, 0.5 * 0.5. The second image sits
    // outside the groups and keeps 0.8.
    EXPECT_NEAR(FirstVertexTint(list, cmds[0]).a, 0.8f * 0.25f, 1e-5);
    EXPECT_NEAR(FirstVertexTint(list, cmds[1]).a, 0.8f, 1e-5);
    // Moving b first draws it first; a fully transparent group draws nothing.
    b.Object().SetAsFirstSibling();
    inner.GetComponent<ui::CanvasGroup>()->Alpha = 0;
    s.world.Frame();
    // At zero alpha the image yields no command at all, not one with invisible vertices.
    ASSERT_EQ(s.UiPass().Commands.size(), 1u);
    EXPECT_EQ(s.UiPass().Commands[0].Texture, b.Sprite->Texture);
}

TEST(UiDraw, MasksClipTheirSubtreeAndHitsOutsideMissIt) {
    Screen s;
    GameObject& mask = s.Box("mask", {100, 100}, {200, 200});
    mask.AddComponent<ui::RectMask>();
    // In world units the child spans 50 to 450 on both axes while the mask shows 100 to 300, so
    // the child sticks out on every side.
    GameObject& child = s.Box("child", {-50, -50}, {400, 400}, &mask);
    child.AddComponent<ui::Image>();
    struct Clicks : Component, PointerHandler {
        int n = 0;
        // The handler names the kinds of event it wants; here that is clicks alone.
        std::uint32_t Events() const override { return PointerClickEvent; }
        void OnPointerClick(PointerEventData&) override { ++n; }
    };
    Clicks& clicks = child.AddComponent<Clicks>();
    s.world.Frame();
    const auto& cmds = s.UiPass().Commands;
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_TRUE(cmds[0].Clipped);
    // The clip is the mask's rectangle in world units, not the child's.
    EXPECT_EQ(cmds[0].Clip, (Rect{{100, 100}, {300, 300}}));
    s.world.Tap({80, 80});   // on the child's rectangle but outside the mask
    s.world.Tap({150, 150}); // inside both
    EXPECT_EQ(clicks.n, 1);
}

TEST(UiImage, FilledAndSlicedGeometry) {
    Screen s;
    GameObject& o = s.Box("img", {0, 0}, {200, 100});
    auto& img = o.AddComponent<ui::Image>();
    img.Type = ui::ImageType::Filled;
    img.Fill = ui::FillMethod::Horizontal;
    img.FillAmount = 0.25f;
    s.world.Frame();
    const DrawList& list = s.world.LastDrawList();
    float maxX = 0;
    // The loop goes by index and not by vertex, so it sees just the corners that the triangles
    // use. A quarter of 200 units ends at 50.
    for (std::uint32_t i = 0; i < s.UiPass().Commands[0].IndexCount; ++i)
        maxX = std::max(maxX, list.Vertex(s.UiPass().Commands[0], i).Position.x);
    EXPECT_NEAR(maxX, 50, 1e-3);

    // Radial: half a turn covers half the area.
    img.Fill = ui::FillMethod::Radial360;
    img.FillAmount = 0.5f;
    s.world.Frame();
    const DrawList& l2 = s.world.LastDrawList();
    const DrawCommand& c = s.UiPass().Commands[0];
    float area = 0;
    // Three indices make a triangle, and half the cross product of two of its edges is its area.
    // The sum does not depend on how the shape is cut up, as long as the triangles do not overlap.
    for (std::uint32_t t = 0; t < c.IndexCount; t += 3) {
        Vec2 p0 = l2.Vertex(c, t).Position, p1 = l2.Vertex(c, t + 1).Position,
             p2 = l2.Vertex(c, t + 2).Position;
        area += std::abs((p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y)) * 0.5f;
    }
    EXPECT_NEAR(area, 200 * 100 * 0.5f, 1);

    // Nine-slice: borders keep their size, the middle stretches.
    auto tex = Texture::Solid(30, 30, colors::White);
    img.Sprite = Sprite::FromTexture(tex);
    img.Sprite->Border = {10, 10, 10, 10};
    img.Type = ui::ImageType::Sliced;
    s.world.Frame();
    // Three columns by three rows make nine quads of two triangles, six indices each.
    EXPECT_EQ(s.UiPass().Commands[0].IndexCount, 9u * 6u);
    const DrawList& l3 = s.world.LastDrawList();
    // Index 6 opens the second quad, which starts where the left border ends: 10 units in on
    // screen and 10 of 30 texels in on the texture.
    const DrawVertex& secondColumn = l3.Vertex(s.UiPass().Commands[0], 6);
    EXPECT_NEAR(secondColumn.Position.x, 10, 1e-3);
    EXPECT_NEAR(secondColumn.Uv.x, 10.0f / 30, 1e-5);
}

TEST(UiImage, OnlyFullyOpaqueQuadsAreMarkedForDrawingWithoutBlending) {
    Screen s;
    GameObject& o = s.Box("img", {0, 0}, {200, 100});
    auto& img = o.AddComponent<ui::Image>();
    // A 30 x 30 sprite, transparent in its 10-texel border ring and opaque inside.
    std::vector<std::uint8_t> ring(30 * 30 * 4, 255);
    // Only the alpha byte, the fourth of each texel, is cleared, which leaves texels 8 to 21
    // opaque. A border of 10 puts the middle at 10 to 19, with two opaque texels to spare on each
    // side for the bilinear filter. A border of 6 puts it at 6 to 23, partly over transparent
    // texels.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            if (x < 8 || y < 8 || x >= 22 || y >= 22) ring[(std::size_t(y) * 30 + std::size_t(x)) * 4 + 3] = 0;
    auto framed = Sprite::FromTexture(Texture::Create(30, 30, ring, TextureFilter::Bilinear));
    framed->Border = {10, 10, 10, 10};
    auto edgeToEdge = Sprite::FromTexture(Texture::Create(30, 30, ring, TextureFilter::Bilinear));
    edgeToEdge->Border = {6, 6, 6, 6}; // its middle reaches into the transparent ring
    // An opaque middle gets a command of its own, so the sprite splits into three: the quads
    // before it, the middle, and the quads after it. Without one, all nine quads stay in a single
    // blended command.
    struct Case {
        const char* name;
        Color tint;
        SpritePtr sprite;
        std::vector<bool> opaque; // per command
    } cases[] = {
        {"solid panel", colors::White, nullptr, {true}},
        {"translucent panel", Color(1, 1, 1, 0.5f), nullptr, {false}},
        {"sliced, opaque middle", colors::White, framed, {false, true, false}},
        {"sliced, translucent tint", Color(1, 1, 1, 0.9f), framed, {false}},
        {"sliced, middle not opaque", colors::White, edgeToEdge, {false}},
    };
    for (const Case& c : cases) {
        img.Tint = c.tint;
        img.Sprite = c.sprite;
        img.Type = c.sprite ? ui::ImageType::Sliced : ui::ImageType::Simple;
        s.world.Frame();
        // Comparing whole lists checks the number of commands as well as their flags.
        std::vector<bool> opaque;
        for (const DrawCommand& command : s.UiPass().Commands) opaque.push_back(command.Opaque);
        EXPECT_EQ(opaque, c.opaque) << c.name;
    }
}

TEST(UiText, WrapsAlignsAndPlacesInlineSprites) {
    Screen s;
    GameObject& o = s.Box("text", {0, 0}, {100, 200});
    auto& text = o.AddComponent<ui::Text>();
    text.FontSize = 10; // fixed-width glyphs: 5 units each, lines 12.5 high
    text.Content = "one two three";
    auto lines = text.Layout(100);
    ASSERT_EQ(lines.size(), 1u);
    // Forty units hold eight glyphs. "one two" takes seven, and the next word does not fit behind
    // it.
    lines = text.Layout(40);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Pieces[0].Text, "one two");
    EXPECT_EQ(lines[1].Pieces[0].Text, "three");
    EXPECT_NEAR(text.PreferredHeight(40), 25, 1e-4);

    // The sprite is as wide as the font size: 10 for "ab", 10 for the sprite and 10 for "cd" make
    // a line of 30.
    text.Content = "ab<sprite=0>cd\nx";
    text.InlineSprites = {Sprite::FromTexture(Texture::Solid(4, 4, colors::White))};
    text.Horizontal = ui::HAlign::Center;
    lines = text.Layout(100);
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[0].Pieces.size(), 3u);
    EXPECT_TRUE(lines[0].Pieces[1].IsSprite);
    EXPECT_NEAR(lines[0].Pieces[2].X, 20, 1e-4); // two glyphs + one font-size square
    EXPECT_NEAR(lines[0].Width, 30, 1e-4);

    s.world.Frame();
    // The sprite is not a text command, so it parts "ab" from "cd" and three runs remain, with "x"
    // on the second line. The pointers lead into the draw list of this frame and are used before
    // the next one.
    std::vector<const DrawCommand*> runs;
    for (const DrawCommand& c : s.UiPass().Commands)
        if (c.Type == DrawCommand::Kind::Text) runs.push_back(&c);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0]->Text.Text, "ab");
    EXPECT_NEAR(runs[0]->Text.Baseline.x, 35, 1e-3);  // (100 - 30) / 2
    EXPECT_NEAR(runs[0]->Text.Baseline.y, 190, 1e-3); // top 200, ascent 10
    // The second line lies one line height lower: 190 - 12.5 = 177.5.
    EXPECT_NEAR(runs[2]->Text.Baseline.y, 177.5f, 1e-3);
    // An unknown or malformed marker stays text.
    text.Content = "<sprite=x>";
    EXPECT_EQ(text.Layout(0)[0].Pieces[0].Text, "<sprite=x>");
}

namespace {
// A 200-high viewport over a 1000-high content anchored at its top.
struct ScrollFixture {
    Screen s;
    ui::ScrollArea* scroll;
    RectTransform* content;
    ScrollFixture(ui::Movement movement) {
        GameObject& view = s.Box("view", {0, 0}, {200, 200});
        view.AddComponent<ui::Image>();
        GameObject& c = s.world.CreateUiObject("content", &view);
        content = c.Rect();
        // Anchored and pivoted at the top edge, the content has y = 0 when its top is in view, and
        // y grows as it moves up. The bottom is reached at 1000 - 200 = 800. The zero width delta
        // makes it as wide as the view.
        content->SetAnchors({0, 1}, {1, 1});
        content->SetPivot({0.5f, 1});
        content->SetSizeDelta({0, 1000});
        scroll = &view.AddComponent<ui::ScrollArea>();
        scroll->Content = &c;
        scroll->MovementType = movement;
        // One frame runs here so that the tests start from a view that has been laid out.
        s.world.Frame();
    }
};
} // namespace

TEST(UiScrollArea, ClampedStopsAtTheEdgesAndNormalisedPositionFollows) {
    ScrollFixture f(ui::Movement::Clamped);
    EXPECT_NEAR(f.scroll->NormalizedPosition().y, 1, 1e-4);
    // Dragging down at the top cannot pull the content further down.
    f.s.world.Drag({100, 100}, {100, 20}, 4);
    // The extra frames would bring out any movement left over after the release.
    f.s.world.Frames(30);
    EXPECT_NEAR(f.content->AnchoredPosition().y, 0, 1e-3);
    // Dragging up scrolls by the pointer's travel once the drag has begun.
    f.scroll->Inertia = false;
    // The first move, of 25 units, only starts the drag. The next one, from 45 to 145, moves the
    // content by its full 100.
    f.s.world.PointerDown({100, 20});
    f.s.world.PointerMove({100, 45});
    f.s.world.PointerMove({100, 145});
    f.s.world.PointerUp({100, 145});
    EXPECT_NEAR(f.content->AnchoredPosition().y, 100, 1e-3);
    // The normalised position is 1 at the top and 0 at the bottom, so 100 of the 800 units of
    // travel give 0.875.
    EXPECT_NEAR(f.scroll->NormalizedPosition().y, 1 - 100.0f / 800, 1e-4);
    f.scroll->SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(f.content->AnchoredPosition().y, 800, 1e-3);
    // A long drag up stops at the bottom edge.
    f.s.world.Drag({100, 0}, {100, 190}, 4);
    f.s.world.Frames(60);
    EXPECT_NEAR(f.content->AnchoredPosition().y, 800, 1e-3);
}

TEST(UiScrollArea, TheWheelScrollsAtOnceAndStopsAtTheEdges) {
    // Both kinds of movement must stop dead at an edge under the wheel, even the elastic one,
    // which lets a drag go past it.
    for (ui::Movement movement : {ui::Movement::Clamped, ui::Movement::Elastic}) {
        ScrollFixture f(movement);
        auto wheel = [&](float dy) {
            f.s.world.Input().Push(ScrollInput{{100, 100}, {0, dy}});
            f.s.world.Frame();
        };
        wheel(-48); // towards the top, already shown: nothing moves
        EXPECT_NEAR(f.content->AnchoredPosition().y, 0, 1e-3);
        wheel(48);
        wheel(48);
        EXPECT_NEAR(f.content->AnchoredPosition().y, 96, 1e-3);
        // The wheel moves the content directly and leaves no speed behind, so there is no coasting
        // afterwards.
        EXPECT_EQ(f.scroll->Velocity(), Vec2(0, 0));
        // Thirty more steps ask for 1440 units on top of 96, well beyond the 800 available.
        for (int i = 0; i < 30; ++i) wheel(48);
        EXPECT_NEAR(f.content->AnchoredPosition().y, 800, 1e-3); // the bottom edge
    }
}

TEST(UiScrollArea, InertiaCarriesAFlingAndSlowsDown) {
    ScrollFixture f(ui::Movement::Elastic);
    Vec2 changed{-1, -1};
    ScopedConnection c = f.scroll->OnValueChanged.Add([&](Vec2 v) { changed = v; });
    // The pointer is released while still moving, and the speed of the drag carries on as inertia.
    f.s.world.Drag({100, 10}, {100, 70}, 3); // 20 px per frame
    float atRelease = f.content->AnchoredPosition().y;
    float speed = f.scroll->Velocity().y;
    EXPECT_GT(speed, 100);
    f.s.world.Frames(10);
    float later = f.content->AnchoredPosition().y;
    EXPECT_GT(later, atRelease);
    EXPECT_LT(f.scroll->Velocity().y, speed);
    // The speed must come to exactly 0 in the end, not merely shrink towards it.
    f.s.world.Frames(600);
    EXPECT_EQ(f.scroll->Velocity().y, 0);
    EXPECT_LT(changed.y, 1); // scrolled away from the top
}

TEST(UiScrollArea, ElasticPullsBackAfterOverscroll) {
    ScrollFixture f(ui::Movement::Elastic);
    f.s.world.PointerDown({100, 150});
    // The pointer goes down 100 units in five steps while the top is already in view, so the
    // content is pulled past its edge and y turns negative.
    for (int i = 1; i <= 5; ++i) f.s.world.PointerMove({100, 150 - 20.0f * i});
    float stretched = f.content->AnchoredPosition().y;
    EXPECT_LT(stretched, 0);
    EXPECT_GT(stretched, -100); // rubber band: less than the pointer's 100
    f.s.world.PointerUp({100, 50});
    // Two seconds' worth of frames at 60 a second is time for the content to spring back to within
    // half a unit.
    f.s.world.Frames(120);
    EXPECT_NEAR(f.content->AnchoredPosition().y, 0, 0.5);
}

TEST(UiScrollArea, AButtonInsideStillClicksButLosesTheClickToADrag) {
    ScrollFixture f(ui::Movement::Elastic);
    GameObject& cell = f.s.world.CreateUiObject("cell", f.content ? &f.scroll->Content->GetTransform().Object() : nullptr);
    // The button fills the whole content, so each press in this test lands on it, and the button
    // and the scroll area compete for the pointer.
    cell.Rect()->Stretch();
    cell.AddComponent<ui::Image>();
    auto& button = cell.AddComponent<ui::Button>();
    int clicks = 0;
    ScopedConnection c = button.OnClick.Add([&] { ++clicks; });
    f.s.world.Tap({100, 150});
    // The press begins where the tap did, but the pointer travels 50 units, so the gesture becomes
    // a scroll and the count stays at 1.
    f.s.world.Drag({100, 150}, {100, 100}, 3);
    EXPECT_EQ(clicks, 1);
    EXPECT_NE(f.content->AnchoredPosition().y, 0);
    // Touching the list while it coasts stops it, even on the button.
    f.s.world.Drag({100, 20}, {100, 100}, 2);
    EXPECT_GT(std::abs(f.scroll->Velocity().y), 1);
    // The press alone stops the list; the pointer neither moves nor lets go.
    f.s.world.PointerDown({100, 150});
    EXPECT_EQ(f.scroll->Velocity().y, 0);
}

TEST(UiLayout, HorizontalAndGridGroupsPlaceChildren) {
    Screen s;
    GameObject& row = s.Box("row", {0, 0}, {100, 50});
    auto& h = row.AddComponent<ui::HorizontalLayoutGroup>();
    h.Spacing = 10;
    h.Pad = {5, 5, 0, 0};
    // The row starts 100 wide and must grow to 120 to hold its children, gaps and padding.
    h.FitWidthToContent = true;
    for (float w : {20.0f, 30.0f, 40.0f}) s.Box("c", {0, 0}, {w, 20}, &row);
    GameObject& hidden = s.Box("hidden", {0, 0}, {500, 20}, &row);
    // An inactive child takes up neither width nor a gap; the 500 units would show in the sums
    // below.
    hidden.SetActive(false);
    s.world.Frame();
    EXPECT_NEAR(row.Rect()->Size().x, 5 + 20 + 10 + 30 + 10 + 40 + 5, 1e-3);
    Rect third = row.Child(2)->Rect()->WorldRect();
    EXPECT_NEAR(third.Min.x, 5 + 20 + 10 + 30 + 10, 1e-3);
    // The row is 50 high and its children 20, and they are centred across it.
    EXPECT_NEAR(third.Center().y, 25, 1e-3);

    GameObject& grid = s.Box("grid", {0, 0}, {250, 10});
    auto& g = grid.AddComponent<ui::GridLayoutGroup>();
    g.CellSize = {100, 50};
    g.Spacing = {10, 5};
    g.FitHeightToContent = true;
    for (int i = 0; i < 5; ++i) s.Box("cell", {0, 0}, {1, 1}, &grid);
    s.world.Frame();
    // Two columns need 100 + 10 + 100 = 210 of the 250 units, and a third would need 320. Five
    // cells therefore fill three rows.
    EXPECT_EQ(g.ColumnCount(), 2);
    EXPECT_NEAR(grid.Rect()->Size().y, 3 * 50 + 2 * 5, 1e-3);
    Rect fourth = grid.Child(3)->Rect()->WorldRect(); // row 1, column 1
    EXPECT_NEAR(fourth.Min.x, 110, 1e-3);
    // Rows run from the top down. The grid is 160 high, and one cell with its gap, 50 + 5, lies
    // above the second row.
    EXPECT_NEAR(fourth.Max.y, 160 - 55, 1e-3);
}

TEST(UiLayout, AGroupPlacesItsChildrenAgainAfterEveryKindOfChange) {
    // Groups skip work while nothing they depend on changed; each change below must still show.
    Screen s;
    GameObject& row = s.Box("row", {0, 0}, {300, 50});
    auto& h = row.AddComponent<ui::HorizontalLayoutGroup>();
    h.Spacing = 10;
    for (float w : {20.0f, 30.0f}) s.Box("c", {0, 0}, {w, 20}, &row);
    // Runs a frame and returns the left edge of the last child, which depends on the sizes and
    // gaps of the active children before it. The steps below build on each other, so their order
    // matters.
    auto lastLeft = [&] {
        s.world.Frame();
        return row.Child(row.ChildCount() - 1)->Rect()->WorldRect().Min.x;
    };
    EXPECT_NEAR(lastLeft(), 30, 1e-3);
    // The second frame has no changes, so this covers the case where the group skips its work and
    // the children must stay in place.
    EXPECT_NEAR(lastLeft(), 30, 1e-3);
    h.Spacing = 20; // a setting assigned directly
    EXPECT_NEAR(lastLeft(), 40, 1e-3);
    // The first child is now 50 wide and the gap 20, so the last one starts at 70.
    row.Child(0)->Rect()->SetSizeDelta({50, 20}); // a child's size
    EXPECT_NEAR(lastLeft(), 70, 1e-3);
    row.Child(0)->SetActive(false); // a child hidden
    EXPECT_NEAR(lastLeft(), 0, 1e-3);
    row.Child(0)->SetActive(true);
    s.Box("c", {0, 0}, {5, 20}, &row); // a child added
    EXPECT_NEAR(lastLeft(), 50 + 20 + 30 + 20, 1e-3);
    // The order becomes 5, 50, 30, so the last child starts at 5 + 20 + 50 + 20 = 95.
    row.Child(2)->SetAsFirstSibling(); // children reordered: the 30 wide one is last again
    EXPECT_NEAR(lastLeft(), 5 + 20 + 50 + 20, 1e-3);
    row.Child(0)->Destroy();
    EXPECT_NEAR(lastLeft(), 50 + 20, 1e-3);
    row.Child(0)->Rect()->SetAnchoredPosition({999, 0}); // a child moved by hand is put back
    // The hand-set position shows at once, since no frame has run yet. The next frame brings the
    // child back to 0.
    EXPECT_NEAR(row.Child(0)->Rect()->WorldRect().Min.x, 999, 1e-3);
    s.world.Frame();
    EXPECT_NEAR(row.Child(0)->Rect()->WorldRect().Min.x, 0, 1e-3);

    // The group's own size: a centred row moves when its parent grows.
    GameObject& holder = s.Box("holder", {0, 100}, {200, 50});
    GameObject& centred = s.world.CreateUiObject("centred", &holder);
    // The group stretches with its holder, so resizing the holder changes the group's size without
    // touching any of its own settings.
    centred.Rect()->Stretch();
    auto& c = centred.AddComponent<ui::HorizontalLayoutGroup>();
    c.RowAlign = ui::Align::Center;
    s.Box("item", {0, 0}, {100, 20}, &centred);
    s.world.Frame();
    // The item is centred in the free space: (200 - 100) / 2 = 50, and later (400 - 100) / 2 =
    // 150.
    EXPECT_NEAR(centred.Child(0)->Rect()->WorldRect().Min.x, 50, 1e-3);
    holder.Rect()->SetSizeDelta({400, 50});
    s.world.Frame();
    EXPECT_NEAR(centred.Child(0)->Rect()->WorldRect().Min.x, 150, 1e-3);
}

TEST(UiDraw, OnlyWhatTheMaskAndTheScreenShowIsDrawn) {
    // A masked list of 100 rows of 50 units with 4 on view, each row an image with a text child
    // that hangs below it; one image sits off the screen with a child on it.
    Screen s;
    GameObject& view = s.Box("view", {0, 500}, {300, 200});
    view.AddComponent<ui::RectMask>();
    // The content's lower edge is at 500 - 4800 = -4300 in world units, so row 96 starts at -4300
    // + 96 * 50 = 500, exactly the lower edge of the view. Row 95 ends at 490, just below it.
    GameObject& content = s.Box("content", {0, -4800}, {300, 5000}, &view);
    for (int i = 0; i < 100; ++i) {
        GameObject& item = s.Box("item", {0, float(i) * 50}, {300, 40}, &content);
        item.AddComponent<ui::Image>().Tint = Color(float(i) / 100, 0, 0, 1);
        GameObject& label = s.Box("label", {0, -20}, {300, 20}, &item);
        label.AddComponent<ui::Text>().Content = "row";
    }
    GameObject& away = s.Box("away", {-500, 0}, {100, 100});
    away.AddComponent<ui::Image>();
    // The parent spans -500 to -400 and is off the screen, but this child starts at -500 + 600 =
    // 100 and is on it. Leaving out an object must therefore not leave out its children.
    s.Box("back", {600, 100}, {50, 50}, &away).AddComponent<ui::Image>().Tint = Color(0, 0, 1, 1);
    s.world.Frame();
    int images = 0, texts = 0;
    bool sawBack = false;
    for (const DrawCommand& c : s.UiPass().Commands) {
        if (c.Type == DrawCommand::Kind::Text) ++texts;
        else {
            images += int(c.IndexCount / 6); // neighbouring quads share a command
            // Only the first vertex is looked at, so the blue quad is found when it opens its
            // command.
            sawBack = sawBack || FirstVertexTint(s.world.LastDrawList(), c) == Color(0, 0, 1, 1);
        }
    }
    // Rows 96..99 lie in the view (rows 0..95 below it); labels hang 20 below their row, so
    // row 96's label is out and row 100 does not exist: four images, three labels.
    EXPECT_EQ(texts, 3);
    EXPECT_EQ(images, 4 + 1) << "the visible rows and the child of the off-screen image";
    EXPECT_TRUE(sawBack);
}

TEST(UiText, LayoutIsWorkedOutAgainOnlyWhenItsInputsChange) {
    // Counts how often a glyph is measured, which stands for how often the text is laid out. The
    // counter is mutable because Advance is const.
    struct Counting : ui::FixedWidthFontMetrics {
        mutable int Calls = 0;
        float Advance(FontHandle f, float size, char32_t c) const override {
            ++Calls;
            return ui::FixedWidthFontMetrics::Advance(f, size, c);
        }
    } fonts;
    // Declared after the fonts, the screen is destroyed before them, so the world never outlives
    // the metrics it was given a pointer to.
    Screen s;
    s.world.SetFonts(&fonts);
    GameObject& box = s.Box("t", {0, 0}, {200, 100});
    auto& text = box.AddComponent<ui::Text>();
    text.Content = "some words to wrap";
    text.FontSize = 20;
    s.world.Frame();
    int calls = fonts.Calls;
    EXPECT_GT(calls, 0);
    s.world.Frames(3);
    EXPECT_EQ(fonts.Calls, calls) << "nothing changed";
    box.Rect()->SetAnchoredPosition({10, 10});
    s.world.Frame();
    EXPECT_EQ(fonts.Calls, calls) << "moving does not change the lines";
    // The changes pile up: the last leaves "other words" at size 24 in a box 120 wide, which the
    // check at the end relies on.
    auto changes = std::vector<std::function<void()>>{
        [&] { text.Content = "other words"; },
        [&] { text.FontSize = 24; },
        [&] { box.Rect()->SetSizeDelta({120, 100}); },
    };
    for (auto& change : changes) {
        change();
        s.world.Frame();
        EXPECT_GT(fonts.Calls, calls);
        // The count is taken afresh each time, so every change has to cause measuring of its own.
        calls = fonts.Calls;
    }
    // And the result follows: at 120 units, 24-unit text (12 per glyph) holds 10 glyphs a line.
    EXPECT_EQ(text.Layout(120).size(), 2u);
}

TEST(UiSliderToggle, PointerSetsTheValueAndTogglesFlip) {
    Screen s;
    GameObject& o = s.Box("slider", {100, 0}, {200, 40});
    o.AddComponent<ui::Image>();
    auto& slider = o.AddComponent<ui::Slider>();
    slider.MaxValue = 10;
    slider.WholeNumbers = true;
    GameObject& fill = s.world.CreateUiObject("fill", &o);
    slider.Fill = fill.Rect();
    float seen = -1;
    ScopedConnection c = slider.OnValueChanged.Add([&](float v) { seen = v; });
    // The slider spans 100 to 300, so 150 is a quarter of the way, or 2.5 of 10, which whole
    // numbers turn into 2. The fill follows the rounded value: 2 / 10 = 0.2.
    s.world.Tap({150, 20});
    EXPECT_EQ(slider.Value(), 2.0f);
    EXPECT_EQ(seen, 2.0f);
    EXPECT_NEAR(fill.Rect()->AnchorMax().x, 0.2f, 1e-5);
    // The drag ends 100 units beyond the right edge, and the value stops at the maximum.
    s.world.Drag({150, 20}, {400, 20}, 3);
    EXPECT_EQ(slider.Value(), 10.0f);

    GameObject& t = s.Box("toggle", {0, 500}, {50, 50});
    t.AddComponent<ui::Image>();
    auto& toggle = t.AddComponent<ui::Toggle>();
    GameObject& mark = s.world.CreateUiObject("mark", &t);
    toggle.Checkmark = &mark;
    int changes = 0;
    ScopedConnection tc = toggle.OnValueChanged.Add([&](bool) { ++changes; });
    // The toggle starts switched off, and after a frame its checkmark must be hidden to match.
    s.world.Frame();
    EXPECT_FALSE(mark.ActiveSelf());
    s.world.Tap({10, 510});
    EXPECT_TRUE(toggle.IsOn());
    EXPECT_TRUE(mark.ActiveSelf());
    // Setting the value without notice leaves the count at the one change made by the tap.
    toggle.SetIsOn(false, ui::Toggle::Notify::No);
    EXPECT_EQ(changes, 1);
}
