/*
 * Sets positions, rotations, scales and UI anchors, then compares the resulting world coordinates
 * with values worked out by hand. Parents are often changed after a child was placed or read, so
 * the results also show that a child's world values follow. The 3D tests go through GetTransform;
 * the UI tests go through Rect(), below a root whose SetRoot call gives the pixel size and the
 * pixels per canvas unit. UI y grows upwards.
 */
#include "engine/ExpectMath.h"
#include "engine/scene/TestWorld.h"

#include <gtest/gtest.h>

using namespace pg;

using pg::testing::ExpectNear;
using pg::testing::ExpectRect;

TEST(SceneTransform, WorldMatrixComposesParentsAndFollowsLaterChanges) {
    TestWorld world;
    GameObject& rig = world.CreateObject("rig");
    GameObject& cam = world.CreateObject("cam", &rig);
    cam.GetTransform().SetLocalPosition({0, 15, 21});
    rig.GetTransform().SetLocalPosition({2, 0, -1});
    // With no rotation or scale on the rig the positions just add up: (0, 15, 21) + (2, 0, -1) =
    // (2, 15, 20).
    ExpectNear(cam.GetTransform().Position(), {2, 15, 20}, 1e-4f);
    // The cached world matrix of the child follows a change of the parent.
    rig.GetTransform().SetLocalScale({2, 2, 2});
    rig.GetTransform().SetLocalEulerAngles({0, 90, 0});
    // Scale applies first, then rotation, then translation: (0, 15, 21) doubles to (0, 30, 42),
    // and a quarter turn about y carries z onto x, giving (42, 30, 0) before the rig's position is
    // added.
    ExpectNear(cam.GetTransform().Position(), Vec3(2, 0, -1) + Vec3(42, 30, 0));
    ExpectNear(cam.GetTransform().InverseTransformPoint(cam.GetTransform().Position()), {0, 0, 0});
}

TEST(SceneTransform, SetPositionAndReparentKeepingWorldPlacement) {
    TestWorld world;
    GameObject& a = world.CreateObject("a");
    a.GetTransform().SetLocalPosition({10, 0, 0});
    a.GetTransform().SetLocalEulerAngles({0, 0, 90});
    GameObject& b = world.CreateObject("b");
    b.GetTransform().SetPosition({1, 2, 3});
    // Keeping the placement rewrites the local position: seen from a, which sits at x = 10 and is
    // turned 90 degrees about z, the point (1, 2, 3) is (2, 9, 3).
    b.SetParent(&a, GameObject::KeepWorld::Yes);
    ExpectNear(b.GetTransform().Position(), {1, 2, 3});
    // Without keeping the world placement the local values stay and the world position changes.
    b.SetParent(nullptr);
    // The local (2, 9, 3) is now read without a parent, about 7 units away from (1, 2, 3).
    EXPECT_GT(glm::length(b.GetTransform().Position() - Vec3(1, 2, 3)), 1.0f);
    b.GetTransform().SetPosition({5, 5, 5});
    ExpectNear(b.GetTransform().Position(), {5, 5, 5});
}

TEST(SceneTransform, LookAtPointsMinusZAtTheTarget) {
    TestWorld world;
    GameObject& cam = world.CreateObject("cam");
    cam.GetTransform().SetPosition({0, 10, 14});
    cam.GetTransform().LookAt({0, 0, 0});
    ExpectNear(cam.GetTransform().Forward(), glm::normalize(Vec3(0, -10, -14)));
    // The forward direction alone would also accept a camera hanging upside down; a positive up.y
    // rules that out.
    EXPECT_GT(cam.GetTransform().Up().y, 0.0f);
}

TEST(SceneRectTransform, WorldRectFromAnchorsPivotAndSize) {
    TestWorld world;
    GameObject& root = world.CreateUiObject("root");
    root.Rect()->SetRoot({1000, 2000}, 2.0f); // 500 x 1000 canvas units
    // Inputs are in canvas units, results in pixels, so every expected number carries the factor
    // 2. For "centred" the anchor is (250, 500) and the size 100 x 50, which spans 200..300 by
    // 475..525, or 400..600 by 950..1050 pixels.
    struct Case {
        const char* name;
        Vec2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
        Vec2 min, max; // expected, in pixels
    };
    // The size is the anchor span plus sizeDelta. "stretched" gets 500 - 20 = 480 units of width,
    // so 20..980 pixels. "top bar" has no anchor span in y, so its 80 units are the full height,
    // and pivot y = 1 hangs them below the top edge: 2000 - 160 = 1840.
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {400, 950}, {600, 1050}},
        {"moved", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, -20}, {100, 50}, {420, 910}, {620, 1010}},
        {"bottom-left pivot", {0, 0}, {0, 0}, {0, 0}, {5, 5}, {10, 10}, {10, 10}, {30, 30}},
        {"stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {20, 40}, {980, 1960}},
        {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 80}, {0, 1840}, {1000, 2000}},
    };
    for (const Case& c : cases) {
        GameObject& o = world.CreateUiObject(c.name, &root);
        RectTransform& rt = *o.Rect();
        rt.SetAnchors(c.anchorMin, c.anchorMax);
        rt.SetPivot(c.pivot);
        rt.SetAnchoredPosition(c.anchored);
        rt.SetSizeDelta(c.sizeDelta);
        SCOPED_TRACE(c.name);
        ExpectRect(rt.WorldRect(), c.min, c.max);
    }
}

TEST(SceneRectTransform, ChildrenFollowParentRectAndScale) {
    TestWorld world;
    GameObject& root = world.CreateUiObject("root");
    root.Rect()->SetRoot({400, 400}, 1.0f);
    GameObject& panel = world.CreateUiObject("panel", &root);
    panel.Rect()->SetSizeDelta({200, 100});
    GameObject& child = world.CreateUiObject("child", &panel);
    child.Rect()->Stretch({10, 10}, {10, 10});
    // The panel lies centred at 100..300 by 150..250, and the child keeps a margin of 10 on each
    // side.
    ExpectRect(child.Rect()->WorldRect(), {110, 160}, {290, 240});
    panel.Rect()->SetLocalScale({0.5f, 0.5f});
    // The panel shrinks about its centre (200, 200), so the child's half extents of 90 and 40
    // become 45 and 20.
    ExpectRect(child.Rect()->WorldRect(), {155, 180}, {245, 220});
    Vec2 p = child.Rect()->LocalToWorld({4, 2});
    EXPECT_NEAR(child.Rect()->WorldToLocal(p).x, 4, 1e-4);
    EXPECT_NEAR(child.Rect()->WorldToLocal(p).y, 2, 1e-4);
}

TEST(SceneRectTransform, OffsetsMoveOneCornerOnly) {
    TestWorld world;
    GameObject& root = world.CreateUiObject("root");
    root.Rect()->SetRoot({300, 300}, 1.0f);
    GameObject& o = world.CreateUiObject("o", &root);
    RectTransform& rt = *o.Rect();
    rt.SetAnchors({0, 0}, {1, 1});
    // An off-centre pivot makes the test strict: moving one corner changes the size, and the
    // anchored position has to be corrected by a share that depends on the pivot.
    rt.SetPivot({0.25f, 0.75f});
    rt.SetOffsetMin({10, 20});
    rt.SetOffsetMax({-30, -40});
    // Each offset is measured from its own anchor corner, so the upper one lands at 300 - 30 = 270
    // and 300 - 40 = 260.
    ExpectRect(rt.WorldRect(), {10, 20}, {270, 260});
    EXPECT_NEAR(rt.OffsetMin().x, 10, 1e-4);
    EXPECT_NEAR(rt.OffsetMax().y, -40, 1e-4);
    rt.SetOffsetMin({0, 0});
    ExpectRect(rt.WorldRect(), {0, 0}, {270, 260});
}

TEST(SceneRectTransform, DeepTreesResolveLikeShallowOnes) {
    TestWorld world;
    GameObject& root = world.CreateUiObject("root");
    root.Rect()->SetRoot({1000, 1000}, 1.0f);
    GameObject* at = &root;
    for (int i = 0; i < 40; ++i) { // deeper than the resolver's stack array
        at = &world.CreateUiObject("level", at);
        at->Rect()->Stretch({1, 1}, {1, 1});
    }
    // Each level takes 1 unit off every side, so 40 levels leave 40..960, a width of 920.
    ExpectRect(at->Rect()->WorldRect(), {40, 40}, {960, 960});
    EXPECT_NEAR(at->Rect()->Size().x, 920, 1e-3);
}
