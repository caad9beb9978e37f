/*
 * Checks the scene graph: how local placement combines into world placement, and how parenting,
 * activation, lookup, sibling order and destruction behave. A fixture with three nested objects
 * supplies hand-computed transforms with rotation and non-uniform scale; the remaining tests build
 * small hierarchies of their own. World values are cached, so several tests read a position on
 * purpose before changing something, to prove that the change reaches values already computed.
 * Objects are created by a scene and held here by reference or pointer, which relies on their
 * addresses staying fixed.
 */
#include "platform/scene/Scene.h"

#include "common/Errors.h"
#include "common/Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Dodgeball {
namespace {

constexpr float Tol = 1e-4f;
const glm::vec3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};

// Compares each axis separately, so a failure names the axis that is off.
void ExpectVec(glm::vec3 expected, glm::vec3 actual, float tol = Tol) {
    EXPECT_NEAR(expected.x, actual.x, tol) << "x";
    EXPECT_NEAR(expected.y, actual.y, tol) << "y";
    EXPECT_NEAR(expected.z, actual.z, tol) << "z";
}

// A quaternion and its negation describe the same rotation, so the dot product may be 1 or -1; the
// absolute value accepts both.
void ExpectSameRotation(glm::quat expected, glm::quat actual) {
    EXPECT_NEAR(1.0f, std::abs(glm::dot(glm::normalize(expected), glm::normalize(actual))), 1e-5f);
}

// root: rotated 90 about y, scale (2, 1, 3)
//   child: at (1, 0, 1), rotated 90 about x, scale (1, 2, 1)
//     leaf: at (0, 1, 0)
// R_y(90) maps (x, y, z) to (z, y, -x); R_x(90) maps (x, y, z) to (x, -z, y).
struct Chain : testing::Test {
    // Declaration order matters: the scene is built first, then each parent before the child that
    // refers to it.
    Scene scene;
    SceneObject& root = scene.CreateObject("root");
    SceneObject& child = scene.CreateObject("child", &root);
    SceneObject& leaf = scene.CreateObject("leaf", &child);
    // Scale is applied first, then rotation, then translation, at each level from the leaf upward.
    // The uneven scales and the quarter turns make a wrong order show up as a wrong axis or
    // length.
    void SetUp() override {
        root.SetLocalRotation(Math::AngleAxis(90, Y));
        root.SetLocalScale({2, 1, 3});
        child.SetLocalPositionAndRotation({1, 0, 1}, Math::AngleAxis(90, X));
        child.SetLocalScale({1, 2, 1});
        leaf.SetLocalPosition({0, 1, 0});
    }
};

TEST_F(Chain, WorldPositionsFollowNestedRotationAndNonUniformScale) {
    // child: S_root (1, 0, 1) = (2, 0, 3), then R_y -> (3, 0, -2).
    ExpectVec({3, 0, -2}, child.Position());
    // leaf: S_child (0,1,0) = (0,2,0), R_x -> (0,0,2), + (1,0,1) = (1,0,3); S_root -> (2,0,9); R_y -> (9,0,-2).
    ExpectVec({9, 0, -2}, leaf.Position());
    // The leaf's local position put through its parent must land on the leaf.
    ExpectVec({9, 0, -2}, child.TransformPoint({0, 1, 0}));
    // Column 3 of a glm matrix holds the translation.
    ExpectVec({9, 0, -2}, glm::vec3(leaf.LocalToWorld()[3]));
}

TEST_F(Chain, VectorsDirectionsAndAxes) {
    // Vector: scaled and rotated, not moved: (0,1,0) -> (0,2,0) -> (0,0,2) -> (0,0,6) -> (6,0,0).
    ExpectVec({6, 0, 0}, child.TransformVector(Y));
    // Direction: rotated only.
    ExpectVec(X, child.TransformDirection(Y));
    // Local +z becomes (0, -1, 0) under the turn about x, and the turn about y leaves that alone.
    ExpectVec({0, -1, 0}, child.Forward());
    ExpectVec(X, child.Up());
    ExpectVec({0, 0, -1}, child.Right());
    // The parent's rotation stands on the left because it is applied last; the leaf adds none of
    // its own.
    ExpectSameRotation(Math::AngleAxis(90, Y) * Math::AngleAxis(90, X), leaf.Rotation());
}

TEST_F(Chain, InverseTransformsUndoTheForwardOnes) {
    // Undone in reverse: the turn back about y gives (2, 0, 9), and dividing by the scale (2, 1,
    // 3) gives (1, 0, 3).
    ExpectVec({1, 0, 3}, root.InverseTransformPoint({9, 0, -2}));
    // From (1, 0, 3), taking off the child's position leaves (0, 0, 2), the turn back about x
    // gives (0, 2, 0), and the scale of 2 gives (0, 1, 0).
    ExpectVec({0, 1, 0}, child.InverseTransformPoint({9, 0, -2}));
    ExpectVec({0, 0, 0}, leaf.InverseTransformPoint({9, 0, -2}));
    ExpectVec(Y, child.InverseTransformVector({6, 0, 0}));
    ExpectVec(Y, child.InverseTransformDirection(X));
    const glm::vec3 p{0.3f, -2.0f, 7.5f};
    ExpectVec(p, leaf.InverseTransformPoint(leaf.TransformPoint(p)));
    // Runs the inverse first, the opposite order to the line above, so both directions of the
    // round trip are covered.
    ExpectVec(p, leaf.TransformVector(leaf.InverseTransformVector(p)));
    const glm::mat4 identity = leaf.LocalToWorld() * leaf.WorldToLocal();
    // glm indexes by column and then row; the diagonal must be 1 and the rest 0.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(c == r ? 1.0f : 0.0f, identity[c][r], Tol);
}

TEST_F(Chain, LossyScaleAlongTheObjectsOwnAxes) {
    ExpectVec({2, 1, 3}, root.LossyScale());
    // child x stays along root x (2); child y lies along root z (2 * 3 = 6); child z along root -y (1).
    ExpectVec({2, 6, 1}, child.LossyScale());
    // The leaf has scale 1 and no rotation, so it reports the same scale as its parent.
    ExpectVec({2, 6, 1}, leaf.LossyScale());
}

TEST_F(Chain, SettingWorldPlacementSolvesTheLocalValues) {
    // This is the child's own world position, so the leaf's local position has to come out as
    // zero.
    leaf.SetPosition({3, 0, -2});
    ExpectVec({0, 0, 0}, leaf.LocalPosition());
    leaf.SetPosition({5, 1, 0});
    ExpectVec({5, 1, 0}, leaf.Position());
    leaf.SetRotation(Math::AngleAxis(30, Z));
    ExpectSameRotation(Math::AngleAxis(30, Z), leaf.Rotation());
    // The local rotation is the inverse of the parent's world rotation times the wanted world
    // rotation.
    ExpectSameRotation(glm::inverse(child.Rotation()) * Math::AngleAxis(30, Z), leaf.LocalRotation());
    child.SetPositionAndRotation({0, 4, 0}, Math::Identity());
    ExpectVec({0, 4, 0}, child.Position());
    ExpectSameRotation(Math::Identity(), child.Rotation());
    // Reads the placement through the point transform as well, which must agree with the position
    // just set.
    ExpectVec({0, 4, 0}, child.TransformPoint({0, 0, 0}));
}

TEST(SceneObjectTest, ReparentKeepingWorldPlacement) {
    Scene scene;
    SceneObject& parent = scene.CreateObject("parent");
    parent.SetLocalPositionAndRotation({1, 0, 0}, Math::AngleAxis(90, Y));
    parent.SetLocalScale(2);
    SceneObject& object = scene.CreateObject("object");
    object.SetLocalPositionAndRotation({5, 0, 0}, Math::AngleAxis(30, Y));

    object.SetParent(&parent); // world placement stays by default
    ExpectVec({5, 0, 0}, object.Position());
    ExpectSameRotation(Math::AngleAxis(30, Y), object.Rotation());
    ExpectVec({1, 1, 1}, object.LossyScale());
    // (5,0,0) - (1,0,0) = (4,0,0); R_y(-90) -> (0,0,4); / 2 -> (0,0,2).
    ExpectVec({0, 0, 2}, object.LocalPosition());
    // 30 degrees in the world under a parent turned by 90 leaves 30 - 90 = -60.
    ExpectSameRotation(Math::AngleAxis(-60, Y), object.LocalRotation());
    // A local scale of 0.5 cancels the parent's 2, so the world scale stays 1.
    ExpectVec({0.5f, 0.5f, 0.5f}, object.LocalScale());
    EXPECT_EQ(&parent, object.Parent());
    // The object left the list of roots when it gained a parent.
    EXPECT_EQ(1u, scene.Roots().size());

    object.SetParent(nullptr); // back to the roots, still in place
    // Without a parent, local and world values are the same.
    ExpectVec({5, 0, 0}, object.LocalPosition());
    ExpectSameRotation(Math::AngleAxis(30, Y), object.LocalRotation());
    ExpectVec({1, 1, 1}, object.LocalScale());
    EXPECT_EQ(2u, scene.Roots().size());
    EXPECT_EQ(0u, parent.ChildCount());
}

TEST(SceneObjectTest, ReparentKeepingLocalPlacement) {
    Scene scene;
    SceneObject& parent = scene.CreateObject("parent");
    parent.SetLocalPositionAndRotation({1, 0, 0}, Math::AngleAxis(90, Y));
    parent.SetLocalScale(2);
    SceneObject& object = scene.CreateObject("object");
    object.SetLocalPosition({5, 0, 0});
    object.Position(); // cached before the move

    // Passing false keeps the local values and lets the world placement change. The position read
    // just before must not be returned again from the cache.
    object.SetParent(&parent, false);
    ExpectVec({5, 0, 0}, object.LocalPosition());
    // (5,0,0) * 2 = (10,0,0); R_y(90) -> (0,0,-10); + (1,0,0).
    ExpectVec({1, 0, -10}, object.Position());
    ExpectVec({2, 2, 2}, object.LossyScale());

    object.SetParent(nullptr, false);
    ExpectVec({5, 0, 0}, object.Position());
}

TEST(SceneObjectTest, ReparentMovesTheWholeSubtree) {
    Scene scene;
    SceneObject& a = scene.CreateObject("a");
    // The scale is uniform, so the rotated object can keep its shape under this parent without
    // skew.
    a.SetLocalScale(2);
    a.SetLocalRotation(Math::AngleAxis(20, Z));
    SceneObject& b = scene.CreateObject("b");
    b.SetLocalPositionAndRotation({2, 1, 0}, Math::AngleAxis(45, Y));
    SceneObject& bChild = scene.CreateObject("bChild", &b);
    bChild.SetLocalPosition({0, 0, 1});
    // Works out as (2, 1, 0) plus the child's offset turned by 45 degrees, about (2.71, 1, 0.71).
    // Reading it also fills the cache ahead of the move.
    const glm::vec3 before = bChild.Position();

    b.SetParent(&a);
    ExpectVec(before, bChild.Position());
    ExpectSameRotation(Math::AngleAxis(45, Y), bChild.Rotation());
    ExpectVec({1, 1, 1}, bChild.LossyScale());

    b.SetParent(&a, false); // same parent: nothing changes
    ExpectVec(before, bChild.Position());
    a.SetLocalPosition({0, 10, 0}); // the subtree follows its new parent
    // The new parent is itself a root, so its step of 10 reaches the child unscaled.
    ExpectVec(before + glm::vec3(0, 10, 0), bChild.Position());
}

TEST(SceneObjectTest, ReparentUnderSkewingParentKeepsPositionAndRotationExactly) {
    // A rotated object under a non-uniformly scaled, rotated parent would need skew to keep its
    // shape; position and rotation survive exactly, scale as closely as a TRS allows.
    Scene scene;
    SceneObject& a = scene.CreateObject("a");
    a.SetLocalScale({1, 3, 1});
    a.SetLocalRotation(Math::AngleAxis(20, Z));
    SceneObject& b = scene.CreateObject("b");
    b.SetLocalPositionAndRotation({2, 1, 0}, Math::AngleAxis(45, Y));
    b.SetParent(&a);
    ExpectVec({2, 1, 0}, b.Position());
    ExpectSameRotation(Math::AngleAxis(45, Y), b.Rotation());
    const glm::vec3 s = b.LocalScale();
    // The scale has no exact answer here, so the test asks only for finite numbers and a size that
    // has not collapsed.
    EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z));
    EXPECT_GT(glm::length(b.LossyScale()), 0.5f);
}

TEST(SceneObjectTest, ParentingCyclesAndForeignObjectsAreRefused) {
    Scene scene, other;
    SceneObject& a = scene.CreateObject("a");
    SceneObject& b = scene.CreateObject("b", &a);
    SceneObject& foreign = other.CreateObject("foreign");
    // Three refusals: the object itself, its own child, which would close a cycle, and an object
    // from another scene.
    for (SceneObject* bad : {&a, &b, &foreign}) {
        try {
            // Caught by hand rather than with EXPECT_THROW, because the parameter name inside the
            // exception is checked too.
            a.SetParent(bad);
            ADD_FAILURE() << "accepted " << bad->Name();
        } catch (const ArgumentError& e) {
            EXPECT_EQ("parent", e.ParamName());
        }
    }
    // A refused call must leave the hierarchy as it was.
    EXPECT_EQ(nullptr, a.Parent());
    EXPECT_THROW(scene.CreateObject("x", &foreign), ArgumentError);
    // The object has one child, so index 1 is the first one out of range.
    EXPECT_THROW(a.Child(1), ArgumentOutOfRange);
}

TEST(SceneObjectTest, CachedWorldTransformsRecomputeOnlyBelowAChange) {
    Scene scene;
    SceneObject& root = scene.CreateObject("root");
    SceneObject& left = scene.CreateObject("left", &root);
    SceneObject& right = scene.CreateObject("right", &root);
    SceneObject& leftLeaf = scene.CreateObject("leftLeaf", &left);
    left.SetLocalPosition({1, 0, 0});
    right.SetLocalPosition({-1, 0, 0});
    leftLeaf.SetLocalPosition({0, 1, 0});
    // These reads bring the cached values up to date, so the counts taken below start from a clean
    // state.
    ExpectVec({1, 1, 0}, leftLeaf.Position());
    ExpectVec({-1, 0, 0}, right.Position());

    const auto count = [](const SceneObject& o) { return o.WorldRecomputeCount(); };
    // The starting counts are kept because the checks concern the increase, not the total.
    const auto r0 = count(root), l0 = count(left), ll0 = count(leftLeaf), rr0 = count(right);
    // A query on a clean object does no work.
    leftLeaf.Position();
    leftLeaf.LocalToWorld();
    leftLeaf.Rotation();
    EXPECT_EQ(ll0, count(leftLeaf));

    // A sibling's change leaves the other branch clean.
    right.SetLocalPosition({-2, 0, 0});
    ExpectVec({-2, 0, 0}, right.Position());
    ExpectVec({1, 1, 0}, leftLeaf.Position());
    EXPECT_EQ(ll0, count(leftLeaf));
    EXPECT_EQ(l0, count(left));
    EXPECT_EQ(r0, count(root));
    EXPECT_EQ(rr0 + 1, count(right));

    // A change above invalidates every descendant, each recomputed once.
    root.SetLocalPosition({0, 0, 5});
    // Two changes with no read between them cost a single recomputation, since the work waits
    // until a value is asked for.
    root.SetLocalPosition({0, 0, 6});
    ExpectVec({1, 1, 6}, leftLeaf.Position());
    ExpectVec({-2, 0, 6}, right.Position());
    ExpectVec({-2, 0, 6}, right.TransformPoint({0, 0, 0}));
    EXPECT_EQ(ll0 + 1, count(leftLeaf));
    EXPECT_EQ(r0 + 1, count(root));

    // A change below leaves the ancestors clean.
    leftLeaf.SetLocalScale(3);
    leftLeaf.Position();
    // Still the one recomputation from the root's move; changing the leaf added none here.
    EXPECT_EQ(l0 + 1, count(left));
    EXPECT_EQ(r0 + 1, count(root));

    // The inverse follows too.
    root.SetLocalPosition({0, 0, 0});
    // With the root back at zero the leaf stands at (1, 1, 0), so that point maps to its origin,
    // whatever its scale.
    ExpectVec({0, 0, 0}, leftLeaf.InverseTransformPoint({1, 1, 0}));
}

TEST(SceneObjectTest, ZeroScaleGivesFiniteInverse) {
    Scene scene;
    SceneObject& flat = scene.CreateObject("flat");
    flat.SetLocalScale({1, 0, 1});
    const glm::vec3 p = flat.InverseTransformPoint({1, 2, 3});
    // A flattened axis cannot be inverted, so y comes back as 0 instead of infinity or NaN, while
    // x and z pass through.
    ExpectVec({1, 0, 3}, p);
}

TEST(SceneObjectTest, ActivationFollowsTheHierarchy) {
    Scene scene;
    SceneObject& a = scene.CreateObject("a");
    SceneObject& b = scene.CreateObject("b", &a);
    SceneObject& c = scene.CreateObject("c", &b);
    SceneObject& loose = scene.CreateObject("loose");
    a.SetActive(false);
    EXPECT_FALSE(c.ActiveInHierarchy());
    // The object's own flag is kept apart from the state it inherits, which is why it can return
    // later.
    EXPECT_TRUE(c.ActiveSelf());
    // An object created below an inactive one starts out inactive in the hierarchy.
    EXPECT_FALSE(scene.CreateObject("late", &b).ActiveInHierarchy());
    b.SetActive(false);
    a.SetActive(true);
    EXPECT_TRUE(a.ActiveInHierarchy());
    EXPECT_FALSE(c.ActiveInHierarchy()); // b itself is still off
    // Moving away from the inactive parent is enough to make it active again; its own flag was
    // never changed.
    c.SetParent(&loose);
    EXPECT_TRUE(c.ActiveInHierarchy());
    loose.SetActive(false);
    EXPECT_FALSE(c.ActiveInHierarchy());
    c.SetParent(&a);
    EXPECT_TRUE(c.ActiveInHierarchy());
}

TEST(SceneObjectTest, LookupsAndWalkIncludeInactiveObjectsInDepthFirstOrder) {
    Scene scene;
    SceneObject& a = scene.CreateObject("A");
    SceneObject& b = scene.CreateObject("B", &a);
    scene.CreateObject("D", &b);
    SceneObject& c = scene.CreateObject("C", &a);
    // The second object named "D" makes the lookups below depend on search order.
    SceneObject& d2 = scene.CreateObject("D", &c);
    scene.CreateObject("E");
    b.SetActive(false);

    std::string order;
    a.Walk([&](SceneObject& o) { order += o.Name(); });
    // A parent comes before its children, children follow in sibling order, and the inactive
    // branch is visited too.
    EXPECT_EQ("ABDCD", order);
    order.clear();
    scene.Walk([&](const SceneObject& o) { order += o.Name(); });
    EXPECT_EQ("ABDCDE", order);

    EXPECT_EQ(&b, a.Find("B"));
    EXPECT_EQ(nullptr, a.Find("D")); // direct children only
    // A slash steps down one level per name, so this reaches the "D" under "C".
    EXPECT_EQ(&d2, a.Find("C/D"));
    EXPECT_EQ(nullptr, a.Find("C/X"));
    EXPECT_EQ(b.Child(0).Name(), a.FindDescendant("D")->Name());
    EXPECT_EQ(&b.Child(0), a.FindDescendant("D")); // the inactive branch comes first
    // The search leaves out the object it starts from.
    EXPECT_EQ(nullptr, a.FindDescendant("A"));
    EXPECT_EQ(&c, scene.FindObject("C"));
    EXPECT_EQ(nullptr, scene.FindObject("Z"));
    // The relation holds at any depth: this is a grandchild.
    EXPECT_TRUE(d2.IsChildOf(a));
    EXPECT_FALSE(a.IsChildOf(d2));
}

TEST(SceneObjectTest, SiblingOrderCanBeChanged) {
    Scene scene;
    SceneObject& p = scene.CreateObject("p");
    SceneObject& a = scene.CreateObject("a", &p);
    SceneObject& b = scene.CreateObject("b", &p);
    SceneObject& c = scene.CreateObject("c", &p);
    // The order goes from a, b, c to c, a, b, and the next call makes it c, b, a.
    c.SetAsFirstSibling();
    a.SetAsLastSibling();
    EXPECT_EQ(&c, &p.Child(0));
    EXPECT_EQ(&b, &p.Child(1));
    EXPECT_EQ(&a, &p.Child(2));
    EXPECT_EQ(2u, a.SiblingIndex());
    // An index past the end is clamped to the last place, giving c, a, b.
    b.SetSiblingIndex(99);
    EXPECT_EQ(&b, &p.Child(2));
}

TEST(SceneObjectTest, ObjectsKeepTheirAddressWhileOthersComeAndGo) {
    Scene scene;
    SceneObject& first = scene.CreateObject("first");
    first.SetLocalPosition({1, 2, 3});
    std::vector<SceneObject*> many;
    for (int i = 0; i < 2000; ++i)
        many.push_back(&scene.CreateObject("o" + std::to_string(i), i % 2 ? &first : nullptr));
    // Every third object goes, both roots and children of the first object. Number 1999 stays, as
    // 1999 = 3 * 666 + 1, and being odd it is a child of the first.
    for (int i = 0; i < 2000; i += 3)
        scene.Destroy(*many[static_cast<std::size_t>(i)]);
    EXPECT_EQ("first", first.Name());
    ExpectVec({1, 2, 3}, first.Position());
    EXPECT_EQ("o1999", many[1999]->Name());
    EXPECT_EQ(&first, many[1999]->Parent());
}

} // namespace
} // namespace Dodgeball
