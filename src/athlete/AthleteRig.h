#pragma once
#include <cstdint>
#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <span>
#include <vector>

#include "athlete/AthletePose.h"

#ifdef GLM_FORCE_QUAT_DATA_WXYZ
#error "AthleteRig reads glm quaternions as x, y, z, w"
#endif

namespace Dodgeball {

class SceneObject;

// A flat copy of one character model instance: every node under the model's top node in hierarchy order
// (parents before children), with its local transform and a lazily refreshed transform in the athlete root's
// frame. The pose code works on this copy alone and keeps no scene object; a drawing of the same model (nodes in
// the same order) takes exactly the same locals, so renderer and headless runs agree.
// Transforms compose as position, rotation and per-axis scale (exact for the uniform scales of the rigs).
//
// The pose owns the posed nodes' locals: a pose starts from the bind pose, and a drawing writes only the posed
// nodes whose locals differ from what its nodes hold.
class AthleteRig {
public:
    struct Node {
        int Parent = -1; // -1: the top node, whose parent is the athlete root
        int End = 0;     // one past the last descendant
        glm::vec3 BindPosition{0.0f};
        glm::quat BindRotation{1.0f, 0.0f, 0.0f, 0.0f};
        bool Posed = false; // reset to bind and written back every pose
    };

    // Copies the subtree of top, taking the current locals as the bind pose; order, when given, receives the
    // captured objects by index (the rig keeps none of them).
    void Capture(const SceneObject& top, std::vector<const SceneObject*>* order = nullptr);
    void Clear();
    int Count() const { return static_cast<int>(nodes.size()); }
    bool Empty() const { return nodes.empty(); }
    void MarkPosed(int index);
    // The posed nodes' indexes, ascending.
    const std::vector<int>& Posed() const { return posed; }
    glm::vec3 BindPosition(int i) const { return nodes[i].BindPosition; }
    glm::quat BindRotation(int i) const { return nodes[i].BindRotation; }
    const Node& At(int index) const { return nodes[index]; }

    // The pose state (locals, which differ from bind, cached transforms) into and out of a plain value. Load
    // refuses a state of another rig's size; after it every posed node is due to be written to the scene.
    void Save(AthleteRigState& out) const;
    bool Load(const AthleteRigState& state);

    // Every posed node back to its bind locals.
    void ResetToBind();
    // Locals of the posed nodes into a drawing's nodes (objects[i] draws node i; rotations as they are: the scene
    // takes them as unit length), skipping those that already hold them.
    void WriteTo(std::span<SceneObject* const> objects) const;
    // Forgets which locals changed (after a single solver call, so the next one renormalises only its own turns).
    void ClearChanged();
    // Changed local rotations back to unit length. A pose starts from the bind pose, so its few products of unit
    // turns stay unit; turns applied on top of earlier ones, call after call, would let the length creep.
    void RenormaliseChanged();

    glm::vec3 LocalPosition(int i) const { return ToVec3(locals[i].Position); }
    glm::quat LocalRotation(int i) const { return ToQuat(locals[i].Rotation); }
    void SetLocalPosition(int i, glm::vec3 value) {
        locals[i].Position = Load(value);
        Touch(i);
        Invalidate(i, i);
    }
    void SetLocalRotation(int i, glm::quat value) {
        locals[i].Rotation = Load(value);
        Touch(i);
        Invalidate(i, i);
    }
    // Sets a local rotation without marking anything stale: for turning several nodes of one subtree in a row,
    // closed by one InvalidateBelow of their common ancestor before any transform is read.
    void SetLocalRotationDeferred(int i, glm::quat value) {
        locals[i].Rotation = Load(value);
        Touch(i);
    }
    // Marks every descendant of node i stale.
    void InvalidateBelow(int i) { Invalidate(i, i + 1); }
    // Curls count children of node parent (-1 entries skipped) about one root-frame axis by the half-angle with
    // cosine c1 and sine s1, and each one's child in grandchildren (-1: none) by the half-angle (c2, s2). Turns about
    // one axis commute, so each becomes a local turn about the axis as its parent's bind pose sees it. The
    // parent's subtree goes stale once.
    void CurlChildren(int parent, const int* children, const int* grandchildren, int count, glm::vec3 rootAxis,
                      float c1, float s1, float c2, float s2);
    // Moves the top node to a new local position. Its rotation and scale stay, so every cached root-frame
    // position shifts by the same amount instead of being recomputed.
    void MoveTop(glm::vec3 localPosition);

    // Root-frame transform of node i.
    glm::vec3 Position(int i) const { return ToVec3(Frame(i).Position); }
    glm::quat Rotation(int i) const { return ToQuat(Frame(i).Rotation); }
    // Scales never change once captured, so the root-frame scale needs no refresh.
    glm::vec3 Scale(int i) const { return ToVec3(scales[i]); }
    // Root-frame distance from a node's parent to the node (no refresh: rotations keep lengths).
    float BoneLength(int child) const {
        const int p = parents[child];
        return glm::length(ToVec3(p < 0 ? locals[child].Position : scales[p] * locals[child].Position));
    }
    // Root-frame vector from a node's parent to the node: needs only the parent's transform.
    glm::vec3 ChildOffset(int child) const {
        const int p = parents[child];
        if (p < 0) return ToVec3(locals[child].Position);
        return ToVec3(Rotate(Frame(p).Rotation, scales[p] * locals[child].Position));
    }
    void SetRotation(int i, glm::quat rootRotation) {
        Transform& f = Frame(i);
        SetFrameRotation(i, f, Load(rootRotation));
    }
    void SetPosition(int i, glm::vec3 rootPosition);
    // Turns node i by a root-frame rotation: rotation = turn * rotation. The node's own position stays valid.
    void Turn(int i, glm::quat turn) {
        Transform& f = Frame(i);
        SetFrameRotation(i, f, Multiply(Load(turn), f.Rotation));
    }
    // Turns node start the shortest way so that the direction from it to node child points at rootTarget;
    // nothing when either direction is shorter than 0.001. Opposite directions turn half a circle about the
    // root's right axis made perpendicular (its forward when that is parallel).
    void Aim(int start, int child, glm::vec3 rootTarget);
    // Turns node the shortest way so that its offset to its child aimChild points along rootAim, then about the
    // unit rollAxis so that normalSign times the normal of that offset and the offset from child acrossTo to
    // child acrossFrom (their locals, as the node sees them) points as near rootFacing as the roll allows.
    void AimAndRoll(int node, int aimChild, glm::vec3 rootAim, int acrossFrom, int acrossTo, float normalSign,
                    glm::vec3 rollAxis, glm::vec3 rootFacing);
    int Parent(int i) const { return parents[i]; }
    glm::vec3 LocalScale(int i) const { return localScales[i]; }
    // Turns node i by a rotation given in its parent's frame: local rotation = turn * local rotation.
    void TurnLocal(int i, glm::quat parentTurn) {
        locals[i].Rotation = Multiply(Load(parentTurn), locals[i].Rotation);
        Touch(i);
        Invalidate(i, i);
    }
    // Root-frame point of a point in node i's local space, and back.
    glm::vec3 TransformPoint(int i, glm::vec3 local) const {
        const Transform& f = Frame(i);
        return ToVec3(f.Position + Rotate(f.Rotation, scales[i] * Load(local)));
    }
    glm::vec3 TransformVector(int i, glm::vec3 local) const {
        const Transform& f = Frame(i);
        return ToVec3(Rotate(f.Rotation, scales[i] * Load(local)));
    }
    glm::vec3 InverseTransformPoint(int i, glm::vec3 rootPoint) const {
        return InverseTransformVector(i, rootPoint - Position(i));
    }
    glm::vec3 InverseTransformVector(int i, glm::vec3 rootVector) const {
        const Transform& f = Frame(i);
        // Rotations stay unit, so the conjugate is the inverse.
        return ToVec3(Rotate(Conjugate(f.Rotation), Load(rootVector)) / scales[i]);
    }

private:
    // Four floats in one register: quaternions as glm stores them (x, y, z, w), points and vectors as (x, y, z, 0)
    // and scales as (x, y, z, 1). Every lane computes exactly the products and sums, in the same order, that glm's
    // scalar quaternion product and rotation compute, so the results are the same to the bit.
    typedef float F4 __attribute__((vector_size(16)));
    static_assert(sizeof(glm::quat) == sizeof(F4));
    template <int A, int B, int C, int D> static F4 Shuffle(F4 v) { return __builtin_shufflevector(v, v, A, B, C, D); }
    // glm keeps a quaternion's floats in the order x, y, z, w: the same bytes as the register.
    static F4 Load(glm::quat q) {
        F4 v;
        std::memcpy(&v, &q, sizeof v);
        return v;
    }
    static F4 Load(glm::vec3 v) { return F4{v.x, v.y, v.z, 0.0f}; }
    static glm::quat ToQuat(F4 v) {
        glm::quat q;
        std::memcpy(&q, &v, sizeof q);
        return q;
    }
    static glm::vec3 ToVec3(F4 v) { return glm::vec3(v[0], v[1], v[2]); }
    // p * q: w = pw qw - px qx - py qy - pz qz, x = pw qx + px qw + py qz - pz qy, and so on.
    static F4 Multiply(F4 p, F4 q) {
        const F4 t1 = Shuffle<3, 3, 3, 3>(p) * q;
        const F4 t2 = Shuffle<0, 1, 2, 0>(p) * (Shuffle<3, 3, 3, 0>(q) * F4{1.0f, 1.0f, 1.0f, -1.0f});
        const F4 t3 = Shuffle<1, 2, 0, 1>(p) * (Shuffle<2, 0, 1, 1>(q) * F4{1.0f, 1.0f, 1.0f, -1.0f});
        const F4 t4 = Shuffle<2, 0, 1, 2>(p) * Shuffle<1, 2, 0, 2>(q);
        return ((t1 + t2) + t3) - t4;
    }
    static F4 Conjugate(F4 q) { return q * F4{-1.0f, -1.0f, -1.0f, 1.0f}; }
    // glm's dot product orders: (x + y) + z for vectors, (w w + x x) + (y y + z z) for quaternions.
    static float Dot3(F4 a, F4 b) {
        const F4 p = a * b;
        return p[0] + p[1] + p[2];
    }
    static float QuatLengthSquared(F4 q) {
        const F4 p = q * q;
        return (p[3] + p[0]) + (p[1] + p[2]);
    }
    // a x b in the first three lanes (a zero fourth lane when both fourth lanes are zero).
    static F4 Cross(F4 a, F4 b) {
        return Shuffle<1, 2, 0, 3>(a) * Shuffle<2, 0, 1, 3>(b) - Shuffle<1, 2, 0, 3>(b) * Shuffle<2, 0, 1, 3>(a);
    }
    // q * v for a vector with a zero fourth lane: v + ((u x v) w + u x (u x v)) 2, u the vector part of q.
    static F4 Rotate(F4 q, F4 v) {
        const F4 u = q * F4{1.0f, 1.0f, 1.0f, 0.0f};
        const F4 uv = Cross(u, v);
        const F4 uuv = Cross(u, uv);
        return v + (uv * Shuffle<3, 3, 3, 3>(q) + uuv) * 2.0f;
    }

    struct Local {
        F4 Rotation{0.0f, 0.0f, 0.0f, 1.0f};
        F4 Position{0.0f, 0.0f, 0.0f, 0.0f};
    };
    struct Transform {
        F4 Rotation{0.0f, 0.0f, 0.0f, 1.0f};
        F4 Position{0.0f, 0.0f, 0.0f, 0.0f};
    };
    // Marks the cached transforms of nodes from..End(i) stale: a few word operations, however big the subtree.
    void Invalidate(int i, int from) {
        const int end = ends[i];
        if (from >= end) return;
        int w = from >> 6;
        const int last = (end - 1) >> 6;
        std::uint64_t mask = ~std::uint64_t{0} << (from & 63);
        for (; w < last; ++w) {
            valid[w] &= ~mask;
            mask = ~std::uint64_t{0};
        }
        valid[w] &= ~(mask & (~std::uint64_t{0} >> (63 - ((end - 1) & 63))));
    }
    bool IsValid(int i) const { return (valid[i >> 6] >> (i & 63)) & 1u; }
    void Touch(int i) { flags[i] |= OffBind | Changed; }
    Transform& Frame(int i) const {
        if (!IsValid(i)) Refresh(i);
        return frames[i];
    }
    // A valid node's ancestors are valid, so its parent's frame is at hand.
    void SetFrameRotation(int i, Transform& f, F4 rootRotation) {
        const int p = parents[i];
        f.Rotation = rootRotation;
        // Rotations stay unit, so the conjugate is the inverse.
        locals[i].Rotation = p < 0 ? rootRotation : Multiply(Conjugate(frames[p].Rotation), rootRotation);
        Touch(i);
        // Turning a node leaves its own position and scale as they were: only its descendants go stale.
        Invalidate(i, i + 1);
    }
    void Refresh(int i) const;
    void RefreshChain(int i) const;
    // Shortest turn from direction d to direction t, given their squared lengths (neither zero).
    static F4 ShortestTurn(F4 d, F4 t, float dd, float tt);

    std::vector<Node> nodes;
    std::vector<int> parents;
    std::vector<int> ends;
    std::vector<Local> locals;
    std::vector<Local> bindLocals;
    // The posed nodes' indexes, ascending (parents before children).
    std::vector<int> posed;
    std::vector<glm::vec3> localScales;
    // Root-frame scale of every node, composed once at capture.
    std::vector<F4> scales;
    // OffBind: the local differs from the bind pose; Changed: it changed since the last ClearChanged.
    static constexpr std::uint8_t OffBind = 1, Changed = 2;
    std::vector<std::uint8_t> flags;
    mutable std::vector<Transform> frames;
    // One bit per node: its cached root-frame transform is current.
    mutable std::vector<std::uint64_t> valid;
};

} // namespace Dodgeball
