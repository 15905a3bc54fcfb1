/*
 * Checks the order of component lifecycle calls, deferred destruction and the object tree by
 * running frames of a TestWorld and comparing a journal of events. Probe components write to that
 * journal, and their hooks let a test create or destroy things from inside a callback. Creation
 * takes effect at once, with Awake and OnEnable, while Start waits for a frame and Destroy() only
 * queues the removal until the frame ends. Journals are declared before the world because probes
 * still write to them while the world is torn down.
 */
#include "engine/LiveCounts.h"
#include "base/Log.h"
#include "engine/render/Texture.h"
#include "engine/scene/TestWorld.h"

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pg;

namespace {

// Records every lifecycle call as "name:Event" into a shared journal.
class Probe : public Component {
public:
    // Only a reference to the journal is kept, so it must outlive the probe; the name is the
    // probe's own copy.
    Probe(std::vector<std::string>& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
    // The hooks are optional and run after their event is noted, so entries caused by a hook
    // follow the event that triggered it.
    std::function<void(Probe&)> OnStartDo;
    std::function<void(Probe&)> OnUpdateDo;
    std::function<void(Probe&)> OnDestroyDo;

protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override {
        Note("Start");
        if (OnStartDo) OnStartDo(*this);
    }
    void Update(float) override {
        Note("Update");
        if (OnUpdateDo) OnUpdateDo(*this);
    }
    void LateUpdate(float) override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override {
        Note("OnDestroy");
        if (OnDestroyDo) OnDestroyDo(*this);
    }

private:
    void Note(const char* event) { journal_.push_back(name_ + ":" + event); }
    std::vector<std::string>& journal_;
    std::string name_;
};

using Journal = std::vector<std::string>;

} // namespace

TEST(SceneLifecycle, RunsCreatedEnabledStartedUpdatedDisabledDestroyedInOrder) {
    // Lives outside the block so that it can be read after the world has gone.
    Journal j;
    {
        TestWorld world;
        GameObject& a = world.CreateObject("a");
        a.AddComponent<Probe>(j, "a");
        GameObject& b = world.CreateObject("b");
        b.AddComponent<Probe>(j, "b");
        // No frame has run yet: both calls come from within AddComponent.
        EXPECT_EQ(j, (Journal{"a:Awake", "a:OnEnable", "b:Awake", "b:OnEnable"}));
        j.clear();
        world.Frame();
        // Each phase covers all objects, in creation order, before the next phase begins.
        EXPECT_EQ(j, (Journal{"a:Start", "b:Start", "a:Update", "b:Update", "a:LateUpdate", "b:LateUpdate"}));
        j.clear();
        // Only marks the object, which is why it still gets Update and LateUpdate in the next
        // frame before it goes.
        a.Destroy();
        world.Frame();
        EXPECT_EQ(j, (Journal{"a:Update", "b:Update", "a:LateUpdate", "b:LateUpdate", "a:OnDisable", "a:OnDestroy"}));
        EXPECT_EQ(world.Find("a"), nullptr);
        // Leaves the journal empty, so what the world's end adds stands alone.
        j.clear();
    }
    // The world going away ends what is left.
    EXPECT_EQ(j, (Journal{"b:OnDisable", "b:OnDestroy"}));
}

TEST(SceneLifecycle, ComponentAddedDuringUpdateStartsNextFrame) {
    Journal j;
    TestWorld world;
    GameObject& a = world.CreateObject("a");
    Probe& p = a.AddComponent<Probe>(j, "a");
    p.OnUpdateDo = [&](Probe& self) {
        self.Object().AddComponent<Probe>(j, "late");
        // One addition is enough; without this the next update would add another probe and upset
        // the second expectation.
        self.OnUpdateDo = nullptr;
    };
    j.clear();
    world.Frame();
    // The new probe wakes in the middle of a's Update, but gets no Start, Update or LateUpdate in
    // this frame.
    EXPECT_EQ(j, (Journal{"a:Start", "a:Update", "late:Awake", "late:OnEnable", "a:LateUpdate"}));
    j.clear();
    world.Frame();
    // Its Start comes ahead of all updates, so it has started before its first Update.
    EXPECT_EQ(j, (Journal{"late:Start", "a:Update", "late:Update", "a:LateUpdate", "late:LateUpdate"}));
}

TEST(SceneLifecycle, DisabledComponentIsNotStartedOrUpdatedUntilEnabled) {
    Journal j;
    TestWorld world;
    GameObject& a = world.CreateObject("a");
    Probe& p = a.AddComponent<Probe>(j, "a");
    // Disabled after Awake and OnEnable but before any frame, so Start is still owed.
    p.SetEnabled(false);
    world.Frame();
    EXPECT_EQ(j, (Journal{"a:Awake", "a:OnEnable", "a:OnDisable"}));
    j.clear();
    p.SetEnabled(true);
    world.Frame();
    // Start was put off, not lost: it comes in the first frame that finds the component enabled.
    EXPECT_EQ(j, (Journal{"a:OnEnable", "a:Start", "a:Update", "a:LateUpdate"}));
}

TEST(SceneLifecycle, DestructionWaitsForTheEndOfTheFrameAndTakesTheSubtree) {
    Journal j;
    TestWorld world;
    GameObject& parent = world.CreateObject("parent");
    GameObject& child = world.CreateObject("child", &parent);
    parent.AddComponent<Probe>(j, "parent");
    child.AddComponent<Probe>(j, "child");
    int ended = 0;
    // Watches the child's lifetime separately from its components. `ended` is declared earlier so
    // that the handler does not outlive what it writes to.
    ScopedConnection endWatch = child.Life().OnEnd([&] { ++ended; });
    world.Frame();
    j.clear();
    // Destroyed from inside an update: both still update and late-update in this frame.
    parent.GetComponent<Probe>()->OnUpdateDo = [&](Probe& self) { self.Object().Destroy(); };
    world.Frame();
    // The two ending passes run in opposite directions: OnDisable goes from parent to child, while
    // OnDestroy goes from child to parent.
    EXPECT_EQ(j, (Journal{"parent:Update", "child:Update", "parent:LateUpdate", "child:LateUpdate",
                          "parent:OnDisable", "child:OnDisable", "child:OnDestroy", "parent:OnDestroy"}));
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(world.RootCount(), 0u);
    j.clear();
    world.Frame();
    EXPECT_TRUE(j.empty());
}

// The live counts long runs watch for leaks: up at creation, down when the last holder lets go.
TEST(SceneLifecycle, LiveCountsFollowObjectsAndTexturesToTheirEnd) {
    TestWorld world;
    // Baselines, because the counts may already include objects and textures that this test did
    // not make.
    const std::size_t objects = LiveObjectCount(), textures = LiveTextureCount();
    GameObject& parent = world.CreateObject("parent");
    world.CreateObject("child", &parent);
    TexturePtr kept = Texture::Solid(4, 4, Color{1, 0, 0, 1});
    TexturePtr copy = kept;
    // One past the largest allowed side. The refused request still adds to the live count: the two
    // textures expected below are `kept` and this one, as `copy` only shares the first.
    TexturePtr refused = Texture::Create(Texture::MaxSide + 1, 1, {});
    EXPECT_EQ(LiveObjectCount(), objects + 2);
    EXPECT_EQ(LiveTextureCount(), textures + 2);
    parent.Destroy();
    world.Frame();
    kept.reset();
    refused.reset();
    EXPECT_EQ(LiveObjectCount(), objects);
    EXPECT_EQ(LiveTextureCount(), textures + 1) << "a copy still holds one";
    copy.reset();
    EXPECT_EQ(LiveTextureCount(), textures);
}

TEST(SceneLifecycle, DestroyingAChildAndThenItsParentFreesEachOnce) {
    Journal j;
    TestWorld world;
    GameObject& parent = world.CreateObject("parent");
    GameObject& child = world.CreateObject("child", &parent);
    child.AddComponent<Probe>(j, "child");
    // Destroying the parent first and then re-parenting a queued object under it must not free
    // anything twice.
    GameObject& loose = world.CreateObject("loose");
    loose.AddComponent<Probe>(j, "loose");
    parent.Destroy();
    child.Destroy();
    loose.Destroy();
    // `loose` can now be reached twice, through its own place in the queue and as part of the
    // parent's subtree. The same holds for `child`, so both counts below must be exactly 1.
    loose.SetParent(&parent);
    world.Frame();
    EXPECT_EQ(world.RootCount(), 0u);
    EXPECT_EQ(std::count(j.begin(), j.end(), "child:OnDestroy"), 1);
    EXPECT_EQ(std::count(j.begin(), j.end(), "loose:OnDestroy"), 1);
}

TEST(SceneLifecycle, OnDestroyStillReachesSiblingComponents) {
    Journal j;
    TestWorld world;
    GameObject& a = world.CreateObject("a");
    bool foundSibling = false;
    // AddComponent returns the new component, so the hook can be attached in the same statement,
    // long before OnDestroy runs.
    a.AddComponent<Probe>(j, "first").OnDestroyDo = [&](Probe& self) {
        foundSibling = self.Object().GetComponentInParent<Probe>() != nullptr;
    };
    a.AddComponent<Probe>(j, "second");
    a.Destroy();
    world.Frame();
    EXPECT_TRUE(foundSibling);
}

TEST(SceneLifecycle, OnDestroyMayDestroyOthersAndTheyGoInTheSameFrame) {
    Journal j;
    TestWorld world;
    GameObject& a = world.CreateObject("a");
    GameObject& b = world.CreateObject("b");
    // This queues `b` while the frame's destructions are already being carried out, so that work
    // has to pick up entries added along the way.
    a.AddComponent<Probe>(j, "a").OnDestroyDo = [&](Probe&) { b.Destroy(); };
    b.AddComponent<Probe>(j, "b");
    world.Frame();
    a.Destroy();
    world.Frame();
    // Only one frame has run since a.Destroy(), so `b` did not have to wait for another.
    EXPECT_EQ(world.RootCount(), 0u);
}

TEST(SceneLifecycle, DestroyedComponentLeavesItsObjectAtFrameEnd) {
    Journal j;
    TestWorld world;
    GameObject& a = world.CreateObject("a");
    Probe& p = a.AddComponent<Probe>(j, "a");
    world.Frame();
    j.clear();
    p.Destroy();
    // Lookups stop finding the component as soon as it is marked, although it still updates until
    // the frame ends.
    EXPECT_EQ(a.GetComponent<Probe>(), nullptr);
    world.Frame();
    EXPECT_EQ(j, (Journal{"a:Update", "a:LateUpdate", "a:OnDisable", "a:OnDestroy"}));
    // The object itself stays, with no components left.
    EXPECT_EQ(a.ComponentCount(), 0u);
}

TEST(SceneLifecycle, ManyObjectsGoingInOneFrameLeaveTheRestInOrder) {
    // A tree of roots r0..r5, each with children c0..c2 (each object has a probe named by its
    // path); the paths listed are destroyed in that order within one frame, some below an object
    // also going. With `fresh` the tree is built in the same update that destroys it, so what goes
    // is still waiting for its Start.
    struct Case {
        const char* What;
        std::vector<std::string> Destroy;
        std::string Left; // the survivors, depth first
    } cases[] = {
        {"every other root", {"r0", "r2", "r4"}, "r1(c0 c1 c2) r3(c0 c1 c2) r5(c0 c1 c2)"},
        {"children of one root", {"r1/c2", "r1/c0"}, "r0(c0 c1 c2) r1(c1) r2(c0 c1 c2) r3(c0 c1 c2) r4(c0 c1 c2) r5(c0 c1 c2)"},
        {"a child then its root", {"r2/c1", "r2", "r3/c0"}, "r0(c0 c1 c2) r1(c0 c1 c2) r3(c1 c2) r4(c0 c1 c2) r5(c0 c1 c2)"},
        {"a root then its child", {"r5", "r5/c1", "r0/c2"}, "r0(c0 c1) r1(c0 c1 c2) r2(c0 c1 c2) r3(c0 c1 c2) r4(c0 c1 c2)"},
        {"all of them", {"r3", "r0", "r1", "r2", "r5", "r4"}, ""},
    };
    // Counts by suffix, whichever object the event belongs to. Callers include the colon so that
    // the whole event name has to match.
    auto count = [](const Journal& j, const char* event) {
        return std::size_t(std::count_if(j.begin(), j.end(), [&](const std::string& e) { return e.ends_with(event); }));
    };
    for (const Case& c : cases) {
        for (bool fresh : {false, true}) {
            SCOPED_TRACE(std::string(c.What) + (fresh ? ", before starting" : ", started"));
            // The driver writes to a journal of its own, keeping its events out of the counts for
            // the tree.
            Journal j, driverJournal;
            TestWorld world;
            // A set, because one object can go for two reasons. Destroying r2/c1, r2 and r3/c0
            // gives five paths, as r2 brings its three children and r2/c1 is counted once.
            std::set<std::string> going;
            // Six roots with three children each, one probe per object: 24 probes.
            auto build = [&] {
                for (int r = 0; r < 6; ++r) {
                    GameObject& root = world.CreateObject("r" + std::to_string(r));
                    root.AddComponent<Probe>(j, root.Name());
                    for (int k = 0; k < 3; ++k)
                        world.CreateObject("c" + std::to_string(k), &root).AddComponent<Probe>(j, root.Name() + "/c" + std::to_string(k));
                }
            };
            auto destroy = [&] {
                for (const std::string& path : c.Destroy) {
                    // An object under one already marked must still be found, as when r5 is
                    // followed by r5/c1.
                    GameObject* o = world.Find(path);
                    // A failed ASSERT returns from this lambda only; the test itself carries on.
                    ASSERT_NE(o, nullptr) << path;
                    going.insert(path);
                    // A path without a slash names a root, whose children go with it.
                    if (path.find('/') == std::string::npos)
                        for (int k = 0; k < 3; ++k) going.insert(path + "/c" + std::to_string(k));
                    o->Destroy();
                }
            };
            // Created before the tree, so it is there to build and destroy from inside an update
            // in both variants.
            GameObject& driver = world.CreateObject("driver");
            driver.AddComponent<Probe>(driverJournal, "driver");
            if (!fresh) {
                build();
                world.Frame();
            }
            driver.GetComponent<Probe>()->OnUpdateDo = [&](Probe& self) {
                if (fresh) build();
                destroy();
                self.OnUpdateDo = nullptr;
            };
            // The first frame destroys and the second gives the survivors of a fresh tree their
            // Start. A second ending of the same object would also show up in the counts.
            world.Frames(2);

            std::string left;
            for (std::size_t r = 0; r < world.RootCount(); ++r) {
                GameObject& root = *world.RootAt(r);
                if (&root == &driver) continue;
                // Rebuilds the notation used in the cases, such as "r1(c0 c1 c2) r3(c1 c2)", from
                // the order the world and its roots report.
                left += (left.empty() ? "" : " ") + root.Name() + "(";
                for (std::size_t k = 0; k < root.ChildCount(); ++k) left += (k ? " " : "") + root.Child(k)->Name();
                left += ")";
            }
            EXPECT_EQ(left, c.Left);
            EXPECT_EQ(count(j, ":OnDestroy"), going.size()) << "every destroyed component ends exactly once";
            // Everything starts once, except what went before its first frame.
            EXPECT_EQ(count(j, ":Start"), fresh ? 24 - going.size() : 24);
        }
    }
}

TEST(SceneHierarchy, ActiveInHierarchyFollowsEveryAncestor) {
    Journal j;
    TestWorld world;
    GameObject& root = world.CreateObject("root");
    GameObject& mid = world.CreateObject("mid", &root);
    GameObject& leaf = world.CreateObject("leaf", &mid);
    leaf.AddComponent<Probe>(j, "leaf");
    j.clear();

    mid.SetActive(false);
    EXPECT_FALSE(leaf.ActiveInHierarchy());
    // The object's own flag is untouched by its ancestors; only the combined state changes.
    EXPECT_TRUE(leaf.ActiveSelf());
    root.SetActive(false);
    mid.SetActive(true);
    EXPECT_FALSE(leaf.ActiveInHierarchy()); // root still off
    root.SetActive(true);
    EXPECT_TRUE(leaf.ActiveInHierarchy());
    // Four switches produce two events, since the leaf is told only when its combined state
    // changes. Turning root off with mid already off, or mid on with root still off, changes
    // nothing for it.
    EXPECT_EQ(j, (Journal{"leaf:OnDisable", "leaf:OnEnable"}));

    // Moving under an inactive parent disables, moving out enables again.
    GameObject& off = world.CreateObject("off");
    off.SetActive(false);
    leaf.SetParent(&off);
    EXPECT_FALSE(leaf.ActiveInHierarchy());
    // A null parent makes the leaf a root, so no inactive ancestor is left above it.
    leaf.SetParent(nullptr);
    EXPECT_TRUE(leaf.ActiveInHierarchy());
    EXPECT_EQ(leaf.Parent(), nullptr);
}

TEST(SceneHierarchy, SiblingIndexOrdersChildren) {
    TestWorld world;
    GameObject& p = world.CreateObject("p");
    for (const char* n : {"a", "b", "c", "d"}) world.CreateObject(n, &p);
    auto names = [&] {
        std::string s;
        for (std::size_t i = 0; i < p.ChildCount(); ++i) s += p.Child(i)->Name();
        return s;
    };
    // The cases build on each other, starting from "abcd". The index is the place after the child
    // has been taken out: `a` to 2 leaves "bcd" and gives "bcad". Out-of-range values go to the
    // nearest end, so 99 means last and -5 means first.
    struct Case { const char* child; int index; const char* expect; };
    for (Case c : {Case{"a", 2, "bcad"}, Case{"d", 0, "dbca"}, Case{"b", 99, "dcab"}, Case{"a", -5, "adcb"}}) {
        p.FindChild(c.child)->SetSiblingIndex(c.index);
        EXPECT_EQ(names(), c.expect) << c.child << " -> " << c.index;
    }
    p.FindChild("d")->SetAsLastSibling();
    EXPECT_EQ(names(), "acbd");
    // In "acbd" the zero-based place of `b` is 2.
    EXPECT_EQ(p.FindChild("b")->SiblingIndex(), 2);
}

TEST(SceneHierarchy, RefusesCyclesAndFindsByPath) {
    TestWorld world;
    GameObject& a = world.CreateObject("a");
    GameObject& b = world.CreateObject("b", &a);
    GameObject& c = world.CreateObject("c", &b);
    LogCapture log;
    // `c` lies below `a`, so this link would close a loop. The call is refused with a log line,
    // and `a` stays a root.
    a.SetParent(&c);
    EXPECT_EQ(a.Parent(), nullptr);
    EXPECT_TRUE(log.Contains("cannot become a child"));
    EXPECT_EQ(world.Find("a/b/c"), &c);
    // A missing last step gives null, not the deepest object that matched.
    EXPECT_EQ(world.Find("a/x"), nullptr);
}
