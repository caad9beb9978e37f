/*
 * Pins down when a Scene calls its behaviours and when it frees objects and components. Recorder
 * writes every callback into a journal shared by the objects of a test, which builds a small tree,
 * runs frames or destroys parts of it, and compares the journal with the expected lines. Its hooks
 * let a test create, destroy or throw in the middle of a frame or a teardown, where the scene has
 * to put work off. Take empties the journal, so each comparison covers only what happened since
 * the last one.
 */
#include "platform/scene/Scene.h"

#include "common/Errors.h"
#include "platform/device/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Dodgeball {
namespace {

// Records every callback into a shared journal as "name:Event".
struct Recorder : Behaviour {
    Recorder(std::vector<std::string>& log, std::string name) : journal(log), tag(std::move(name)) {
        // Owner must already work inside the constructor, so the scene has to link a component to
        // its object before constructing it.
        ownerAtConstruction = &Owner();
    }
    void Start() override { Note("Start"); }
    void Update(float dt) override {
        Note("Update");
        lastDelta = dt;
        // The hook runs after the note, so the journal shows the Update even when the hook throws
        // or destroys this very component.
        if (onUpdate) onUpdate();
    }
    void LateUpdate(float) override { Note("LateUpdate"); }
    void OnApplicationPause(bool p) override { Note(p ? "Pause" : "Resume"); }
    void OnApplicationFocus(bool f) override { Note(f ? "Focus" : "Blur"); }
    void OnDestroy() override {
        Note("OnDestroy");
        if (onDestroy) onDestroy();
    }
    void Note(const char* what) { journal.push_back(tag + ":" + what); }

    std::vector<std::string>& journal;
    std::string tag;
    std::function<void()> onUpdate, onDestroy;
    SceneObject* ownerAtConstruction = nullptr;
    float lastDelta = 0;
};

// Derives from Component rather than Behaviour, so it takes part in lookup and destruction but
// adds nothing to the journal.
struct Plain : Component {
    int value = 7;
};

struct SceneTest : testing::Test {
    std::vector<std::string> journal; // outlives the scene, whose teardown still reports OnDestroy
    Scene scene;
    Recorder& Add(SceneObject& o, const std::string& tag) { return o.AddComponent<Recorder>(journal, tag); }
    std::vector<std::string> Take() { return std::exchange(journal, {}); }
};

using Lines = std::vector<std::string>;

TEST_F(SceneTest, ComponentsKnowTheirOwnerAndAreFoundByType) {
    SceneObject& o = scene.CreateObject("o");
    Recorder& r = Add(o, "r");
    Plain& p = o.AddComponent<Plain>();
    EXPECT_EQ(&o, r.ownerAtConstruction);
    EXPECT_EQ(&o, &p.Owner());
    EXPECT_EQ(&r, o.GetComponent<Recorder>());
    // Lookup also matches a base type, so asking for Behaviour finds the Recorder.
    EXPECT_EQ(&r, o.GetComponent<Behaviour>());
    EXPECT_EQ(&p, o.GetComponent<Plain>());
    EXPECT_EQ(nullptr, scene.CreateObject("bare").GetComponent<Plain>());

    SceneObject& child = scene.CreateObject("child", &o);
    Plain& deep = child.AddComponent<Plain>();
    child.SetActive(false);
    // The search begins with the object itself, so its own component comes before the child's.
    EXPECT_EQ(&p, o.GetComponentInChildren<Plain>());
    std::vector<Plain*> all;
    // The flag includes inactive objects; without it, as below, the inactive child is left out.
    o.GetComponentsInChildren(all, true);
    EXPECT_EQ((std::vector<Plain*>{&p, &deep}), all);
    all.clear();
    o.GetComponentsInChildren(all);
    EXPECT_EQ((std::vector<Plain*>{&p}), all);
}

TEST_F(SceneTest, StartRunsOnceBeforeTheFirstUpdateThenUpdateAndLateUpdateEveryFrame) {
    SceneObject& a = scene.CreateObject("a");
    SceneObject& b = scene.CreateObject("b", &a);
    Recorder& ra = Add(a, "a");
    Add(b, "b");
    scene.Update(0.5f);
    // Each phase passes over the whole tree, parent before child, before the next phase begins. A
    // Start can therefore rely on no Update having run yet in that frame.
    EXPECT_EQ((Lines{"a:Start", "b:Start", "a:Update", "b:Update", "a:LateUpdate", "b:LateUpdate"}), Take());
    EXPECT_EQ(0.5f, ra.lastDelta);
    scene.Update(0.25f);
    EXPECT_EQ((Lines{"a:Update", "b:Update", "a:LateUpdate", "b:LateUpdate"}), Take());
    EXPECT_EQ(0.25f, ra.lastDelta);
    EXPECT_EQ(2u, scene.FrameCount());
}

TEST_F(SceneTest, DisabledBehavioursAndInactiveObjectsAreSkippedAndStartWhenTheyFirstRun) {
    SceneObject& a = scene.CreateObject("a");
    SceneObject& b = scene.CreateObject("b", &a);
    Recorder& ra = Add(a, "a");
    Add(b, "b");
    ra.Enabled = false;
    // This also silences b, which is active itself but has an inactive parent.
    a.SetActive(false);
    scene.Update(1);
    EXPECT_TRUE(Take().empty());
    a.SetActive(true);
    scene.Update(1);
    // Enabled on a's behaviour concerns that behaviour alone, so the child runs although its
    // parent's is still off.
    EXPECT_EQ((Lines{"b:Start", "b:Update", "b:LateUpdate"}), Take());
    EXPECT_FALSE(ra.Started());
    ra.Enabled = true;
    scene.Update(1);
    EXPECT_EQ((Lines{"a:Start", "a:Update", "b:Update", "a:LateUpdate", "b:LateUpdate"}), Take());
}

TEST_F(SceneTest, BehaviourAddedDuringUpdateStartsOnTheNextFrame) {
    SceneObject& a = scene.CreateObject("a");
    Recorder& ra = Add(a, "a");
    ra.onUpdate = [&] {
        // FrameCount is still 0 during the first Update and rises only when the frame is over, so
        // the object is added once.
        if (scene.FrameCount() == 0) Add(scene.CreateObject("late", &a), "late");
    };
    scene.Update(1);
    EXPECT_EQ((Lines{"a:Start", "a:Update", "a:LateUpdate"}), Take());
    scene.Update(1);
    // The newcomer missed even the LateUpdate of the frame it was made in. Now its Start comes
    // ahead of every Update, a's included.
    EXPECT_EQ((Lines{"late:Start", "a:Update", "late:Update", "a:LateUpdate", "late:LateUpdate"}), Take());
}

TEST_F(SceneTest, DestroyDuringUpdateIsDeferredToTheEndOfTheFrame) {
    SceneObject& killer = scene.CreateObject("killer");
    SceneObject& victim = scene.CreateObject("victim");
    SceneObject& victimChild = scene.CreateObject("victimChild", &victim);
    Recorder& rk = Add(killer, "k");
    Add(victim, "v");
    Add(victimChild, "vc");
    std::size_t countDuring = 0;
    bool flaggedDuring = false;
    rk.onUpdate = [&] {
        // The first frame only gets the Start calls out of the way; the destruction happens in the
        // second.
        if (scene.FrameCount() != 1) return;
        scene.Destroy(victim);
        scene.Destroy(victim); // twice is harmless
        countDuring = scene.ObjectCount();
        // The mark reaches the child at once, while the links in the tree stay intact until the
        // frame ends.
        flaggedDuring = victimChild.IsDestroyed() && victim.Find("victimChild") == &victimChild;
    };
    scene.Update(1);
    Take();
    scene.Update(1);
    EXPECT_EQ(3u, countDuring); // still there while the frame runs
    EXPECT_TRUE(flaggedDuring);
    // The doomed objects get no further callbacks this frame; OnDestroy comes at the end.
    EXPECT_EQ((Lines{"k:Update", "k:LateUpdate", "v:OnDestroy", "vc:OnDestroy"}), Take());
    EXPECT_EQ(1u, scene.ObjectCount());
    EXPECT_EQ((std::vector<SceneObject*>{&killer}), scene.Roots());
    scene.Update(1);
    EXPECT_EQ((Lines{"k:Update", "k:LateUpdate"}), Take());
}

TEST_F(SceneTest, DestroyOutsideUpdateIsImmediateAndTakesTheChildren) {
    SceneObject& p = scene.CreateObject("p");
    SceneObject& c = scene.CreateObject("c", &p);
    SceneObject& g = scene.CreateObject("g", &c);
    Add(c, "c");
    Add(g, "g");
    scene.Destroy(c);
    // With no frame running nothing is put off: both callbacks, parent first, have been made by
    // the time Destroy returns.
    EXPECT_EQ((Lines{"c:OnDestroy", "g:OnDestroy"}), Take());
    EXPECT_EQ(0u, p.ChildCount());
    EXPECT_EQ(1u, scene.ObjectCount());
}

TEST_F(SceneTest, ChildThenParentDestroyedInOneFrameFreesEachOnce) {
    SceneObject& p = scene.CreateObject("p");
    SceneObject& c = scene.CreateObject("c", &p);
    SceneObject& driver = scene.CreateObject("driver");
    Add(c, "c");
    Add(p, "p");
    Recorder& d = Add(driver, "d");
    d.onUpdate = [&] {
        if (scene.FrameCount() == 0) {
            // This dooms c twice, by itself and again through its parent, yet it may be told and
            // freed only once. The counts below leave the order open.
            scene.Destroy(c);
            scene.Destroy(p);
        }
    };
    scene.Update(1);
    const Lines lines = Take();
    EXPECT_EQ(1, std::count(lines.begin(), lines.end(), "c:OnDestroy"));
    EXPECT_EQ(1, std::count(lines.begin(), lines.end(), "p:OnDestroy"));
    EXPECT_EQ(1u, scene.ObjectCount());
}

TEST_F(SceneTest, DestroyRequestedFromOnDestroyIsHonoured) {
    SceneObject& a = scene.CreateObject("a");
    SceneObject& b = scene.CreateObject("b");
    SceneObject& c = scene.CreateObject("c", &b);
    Recorder& ra = Add(a, "a");
    Add(b, "b");
    ra.onDestroy = [&] {
        // A request made during a teardown joins the one in progress, so b is gone before the
        // outer Destroy returns. c has no Recorder and shows only in the object count of 0.
        scene.Destroy(b);
        scene.Destroy(c); // already going with b
        scene.Destroy(a); // already going
    };
    scene.Destroy(a);
    EXPECT_EQ((Lines{"a:OnDestroy", "b:OnDestroy"}), Take());
    EXPECT_EQ(0u, scene.ObjectCount());
}

TEST_F(SceneTest, AComponentCanBeDestroyedAlone) {
    SceneObject& o = scene.CreateObject("o");
    Recorder& r = Add(o, "r");
    Plain& p = o.AddComponent<Plain>();
    r.onUpdate = [&] {
        // The component destroys itself while its own hook is running, so freeing it at once would
        // pull the running function away. It gets no LateUpdate after this.
        scene.Destroy(r);
        EXPECT_EQ(nullptr, o.GetComponent<Recorder>()); // hidden at once, freed at the end
    };
    scene.Update(1);
    EXPECT_EQ((Lines{"r:Start", "r:Update", "r:OnDestroy"}), Take());
    EXPECT_EQ(1u, o.Components().size());
    EXPECT_EQ(&p, o.GetComponent<Plain>());
    scene.Destroy(p);
    EXPECT_TRUE(o.Components().empty());
}

TEST_F(SceneTest, ComponentAndItsObjectDestroyedInOneFrame) {
    SceneObject& o = scene.CreateObject("o");
    SceneObject& driver = scene.CreateObject("driver");
    Recorder& r = Add(o, "r");
    Recorder& d = Add(driver, "d");
    d.onUpdate = [&] {
        scene.Destroy(o);
        // The component is already going with its object, so this second request must not bring
        // another OnDestroy.
        scene.Destroy(r);
    };
    scene.Update(1);
    const Lines lines = Take();
    EXPECT_EQ(1, std::count(lines.begin(), lines.end(), "r:OnDestroy"));
    EXPECT_EQ(1u, scene.ObjectCount());
}

TEST_F(SceneTest, ReparentingUnderADoomedObjectTakesItAlong) {
    SceneObject& doomed = scene.CreateObject("doomed");
    SceneObject& mover = scene.CreateObject("mover");
    SceneObject& driver = scene.CreateObject("driver");
    Add(mover, "m");
    Recorder& d = Add(driver, "d");
    d.onUpdate = [&] {
        scene.Destroy(doomed);
        // A doomed object takes no new children, whether moved or created. The failed move leaves
        // mover as it was, still alive for the Destroy that follows.
        EXPECT_THROW(mover.SetParent(&doomed), ArgumentError);
        EXPECT_THROW(scene.CreateObject("x", &doomed), ArgumentError);
        scene.Destroy(mover);
        // Unlike the two calls above this does not throw; it is ignored, and driver ends the frame
        // without children.
        mover.SetParent(&driver); // a doomed object stays where it is
    };
    scene.Update(1);
    EXPECT_EQ(1u, scene.ObjectCount());
    EXPECT_EQ(0u, driver.ChildCount());
}

TEST_F(SceneTest, PauseAndFocusReachActiveEnabledBehaviours) {
    SceneObject& a = scene.CreateObject("a");
    SceneObject& b = scene.CreateObject("b");
    Add(a, "a");
    Add(b, "b");
    b.SetActive(false);
    scene.Pause(true);
    scene.Pause(false);
    scene.Focus(false);
    scene.Focus(true);
    // No frame has run, so these calls reach behaviours that have not started yet. The inactive b
    // hears nothing.
    EXPECT_EQ((Lines{"a:Pause", "a:Resume", "a:Blur", "a:Focus"}), Take());
}

TEST_F(SceneTest, AThrowingBehaviourLeavesTheSceneUsable) {
    SceneObject& a = scene.CreateObject("a");
    SceneObject& b = scene.CreateObject("b");
    Recorder& ra = Add(a, "a");
    ra.onUpdate = [&] {
        // The request comes before the throw, so it is pending when the exception leaves the
        // frame.
        scene.Destroy(b);
        throw std::runtime_error("boom");
    };
    EXPECT_THROW(scene.Update(1), std::runtime_error);
    // Were the scene still marked as dispatching, the later Destroy of a would be put off instead
    // of taking effect at once.
    EXPECT_FALSE(scene.IsDispatching());
    EXPECT_EQ(1u, scene.ObjectCount()); // the pending destruction still happened
    ra.onUpdate = nullptr;
    scene.Destroy(a);
    EXPECT_EQ(0u, scene.ObjectCount());
}

TEST(SceneLifetimeTest, DestroyingTheSceneCallsOnDestroyForEveryComponent) {
    std::vector<std::string> journal;
    {
        // The inner block ends the scene's life before the journal is read. No frame ran, so
        // OnDestroy comes even to components that never started, in tree order.
        Scene scene;
        SceneObject& a = scene.CreateObject("a");
        a.AddComponent<Recorder>(journal, "a");
        scene.CreateObject("b", &a).AddComponent<Recorder>(journal, "b");
        scene.CreateObject("c").AddComponent<Recorder>(journal, "c");
    }
    EXPECT_EQ((Lines{"a:OnDestroy", "b:OnDestroy", "c:OnDestroy"}), journal);
}

// A component whose OnDestroy throws while its scene goes away: the destructor cannot pass that on, so it logs it
// and still frees every object (a leak or a crash here would show under the sanitizer build).
struct ThrowsOnDestroy : Component {
    int* Destroyed = nullptr;
    void OnDestroy() override { throw std::runtime_error("teardown failed"); }
    ~ThrowsOnDestroy() override {
        // Counted in the destructor, because OnDestroy throws and so cannot show that the memory
        // was released.
        if (Destroyed) ++*Destroyed;
    }
};

TEST(SceneTeardownTest, ACallbackThatThrowsIsLoggedAndEveryObjectIsStillFreed) {
    // Declared outside the block so that it is still capturing when the scene's destructor writes
    // its warning.
    Log::Capture log;
    int destroyed = 0;
    {
        Scene scene;
        for (int i = 0; i < 3; ++i)
            scene.CreateObject("o" + std::to_string(i)).AddComponent<ThrowsOnDestroy>().Destroyed = &destroyed;
    }
    EXPECT_EQ(destroyed, 3);
    // Three components throw, but the teardown as a whole logs a single warning.
    EXPECT_EQ(log.Warnings(),
              std::vector<std::string>{"A scene object failed while the scene was destroyed: teardown failed"});
}

} // namespace
} // namespace Dodgeball
