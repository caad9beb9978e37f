/*
 * Flattens a scene subtree into arrays and solves a character's pose on them, leaving the scene
 * alone until WriteTo. Capture fixes the node order, bind locals and scales; later edits change
 * locals and clear validity bits, and a root-frame transform is recomputed when it is next read
 * through Frame. Two properties of the order carry the rest: a parent's index is lower than its
 * children's, and a subtree is one contiguous index range. Nodes are marked posed after Capture,
 * since ResetToBind, RenormaliseChanged and WriteTo pass over the unmarked ones.
 */
#include "athlete/AthleteRig.h"

#include "platform/scene/SceneObject.h"

#include <algorithm>
#include <cmath>

namespace Dodgeball {

namespace {

// Depth-first, so a node is stored before its children and its subtree fills the indexes from its
// own up to End. For a top node with children A and B, where A has one child, the order is top 0,
// A 1, A's child 2, B 3, which gives A an End of 3 and the top an End of 4. Invalidate clears
// whole ranges on the strength of this.
void Append(std::vector<AthleteRig::Node>& nodes, std::vector<const SceneObject*>& objects, const SceneObject& object,
            int parent) {
    const int index = static_cast<int>(nodes.size());
    AthleteRig::Node node;
    node.Parent = parent;
    node.BindPosition = object.LocalPosition();
    node.BindRotation = object.LocalRotation();
    nodes.push_back(node);
    objects.push_back(&object);
    for (const SceneObject* child : object.Children())
        Append(nodes, objects, *child, index);
    // Written through the index, because the recursive push_backs may have moved the vector's
    // storage.
    nodes[index].End = static_cast<int>(nodes.size());
}

} // namespace

// Starts from scratch: an earlier capture and its posed marks are dropped, so MarkPosed has to be
// called again afterwards.
void AthleteRig::Capture(const SceneObject& top, std::vector<const SceneObject*>* order) {
    Clear();
    std::vector<const SceneObject*> objects;
    Append(nodes, objects, top, -1);
    parents.resize(nodes.size());
    ends.resize(nodes.size());
    locals.resize(nodes.size());
    bindLocals.resize(nodes.size());
    localScales.resize(nodes.size());
    scales.resize(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        parents[i] = nodes[i].Parent;
        ends[i] = nodes[i].End;
        locals[i].Position = Load(nodes[i].BindPosition);
        locals[i].Rotation = Load(nodes[i].BindRotation);
        bindLocals[i] = locals[i];
        localScales[i] = objects[i]->LocalScale();
        // The parent's scale is already composed here because parents come first in the order. The
        // top node has no parent in the rig and starts from its own local scale.
        const glm::vec3 scale = parents[i] < 0 ? localScales[i] : ToVec3(scales[parents[i]]) * localScales[i];
        scales[i] = F4{scale.x, scale.y, scale.z, 1.0f};
    }
    flags.assign(nodes.size(), 0);
    frames.assign(nodes.size(), Transform{});
    // One bit per node, rounded up to whole words: 64 nodes take one word, 65 take two. All bits
    // start clear, so the first read of a node computes its transform.
    valid.assign((nodes.size() + 63) / 64, 0);
    posed.clear();
    posed.reserve(nodes.size());
    if (order) *order = std::move(objects);
}

void AthleteRig::Clear() {
    nodes.clear();
    parents.clear();
    ends.clear();
    locals.clear();
    bindLocals.clear();
    posed.clear();
    localScales.clear();
    scales.clear();
    flags.clear();
    frames.clear();
    valid.clear();
}

// Inserts in sorted place, so callers may mark nodes in whatever order they come and the list
// still runs parents before children. Marking a node twice has no further effect.
void AthleteRig::MarkPosed(int index) {
    if (nodes[index].Posed) return;
    nodes[index].Posed = true;
    posed.insert(std::lower_bound(posed.begin(), posed.end(), index), index);
}

// Copies the cached transforms along with the validity bits, stale entries included, so a loaded
// rig refreshes the same nodes the saved one would have. Vectors already of the right size are
// reused without allocating.
void AthleteRig::Save(AthleteRigState& out) const {
    const std::size_t n = nodes.size();
    auto put = [](std::vector<glm::vec4>& to, std::size_t size, auto get) {
        to.resize(size);
        for (std::size_t i = 0; i < size; ++i)
            std::memcpy(&to[i], &get(i), sizeof(glm::vec4));
    };
    put(out.LocalRotations, n, [this](std::size_t i) -> const F4& { return locals[i].Rotation; });
    put(out.LocalPositions, n, [this](std::size_t i) -> const F4& { return locals[i].Position; });
    put(out.FrameRotations, n, [this](std::size_t i) -> const F4& { return frames[i].Rotation; });
    put(out.FramePositions, n, [this](std::size_t i) -> const F4& { return frames[i].Position; });
    out.OffBind.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        out.OffBind[i] = (flags[i] & OffBind) ? 1 : 0;
    out.Valid = valid;
}

bool AthleteRig::Load(const AthleteRigState& state) {
    const std::size_t n = nodes.size();
    // All sizes are compared before anything is written, so a refused state leaves the rig as it
    // was.
    if (state.LocalRotations.size() != n || state.LocalPositions.size() != n || state.FrameRotations.size() != n ||
        state.FramePositions.size() != n || state.OffBind.size() != n || state.Valid.size() != valid.size())
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        std::memcpy(&locals[i].Rotation, &state.LocalRotations[i], sizeof(F4));
        std::memcpy(&locals[i].Position, &state.LocalPositions[i], sizeof(F4));
        std::memcpy(&frames[i].Rotation, &state.FrameRotations[i], sizeof(F4));
        std::memcpy(&frames[i].Position, &state.FramePositions[i], sizeof(F4));
        // Changed is set on all nodes, whatever the saved rig had, so the next RenormaliseChanged
        // examines every posed node.
        flags[i] = static_cast<std::uint8_t>((state.OffBind[i] ? OffBind : 0) | Changed);
    }
    valid = state.Valid;
    return true;
}

void AthleteRig::ResetToBind() {
    if (posed.size() == nodes.size()) {
        // Every node posed (the usual rig): nodes still at bind hold the bind locals already, so one straight
        // copy resets all of them, and exactly the ones that had moved are due to be written again.
        std::copy(bindLocals.begin(), bindLocals.end(), locals.begin());
        // A node that was off bind has just moved, so it becomes Changed and loses OffBind. A node
        // already at bind keeps its flags, including a Changed mark that has not been cleared yet.
        for (std::uint8_t& f : flags)
            f = (f & OffBind) ? Changed : f;
        std::fill(valid.begin(), valid.end(), std::uint64_t{0});
        return;
    }
    // With some nodes unposed, only the posed ones that left the bind pose are restored; an
    // unposed node keeps its local. The cached transforms all go stale in either branch.
    for (const int i : posed) {
        if (!(flags[i] & OffBind)) continue;
        locals[i] = bindLocals[i];
        flags[i] = Changed;
    }
    std::fill(valid.begin(), valid.end(), std::uint64_t{0});
}

void AthleteRig::RenormaliseChanged() {
    for (const int i : posed) {
        if (!(flags[i] & Changed)) continue;
        const glm::quat unit = glm::normalize(ToQuat(locals[i].Rotation));
        // A rotation that normalising leaves unchanged is skipped, which spares its subtree a
        // needless refresh.
        if (unit == ToQuat(locals[i].Rotation)) continue;
        locals[i].Rotation = Load(unit);
        // The node itself is included in the range, since its own root-frame rotation comes from
        // the local just replaced.
        Invalidate(i, i);
    }
}

void AthleteRig::WriteTo(std::span<SceneObject* const> objects) const {
    // The objects are matched to nodes by index alone, so a span of another length is ignored as a
    // whole rather than written in part.
    if (nodes.empty() || objects.size() != nodes.size()) return;
    // Every node lies under the top node; the rig's rotations stay unit length (products of unit turns, reset to
    // the bind pose every pose), so the scene takes them as they are.
    SceneObject::LocalPoseBatch batch(*objects[0]);
    const std::size_t count = posed.size();
    for (std::size_t k = 0; k < count; ++k) {
        // The scene nodes lie apart in memory: ask for the next ones early.
        if (k + 4 < count) SceneObject::LocalPoseBatch::Prefetch(*objects[static_cast<std::size_t>(posed[k + 4])]);
        const int i = posed[k];
        SceneObject& object = *objects[static_cast<std::size_t>(i)];
        const glm::vec3 position = ToVec3(locals[i].Position);
        const glm::quat rotation = ToQuat(locals[i].Rotation);
        // Compared with what the scene node holds, not with the Changed flag, so one rig can feed
        // several drawings that were last written at different times.
        if (object.LocalPosition() == position && object.LocalRotation() == rotation) continue;
        batch.Set(object, position, rotation);
    }
}

void AthleteRig::ClearChanged() {
    for (std::uint8_t& f : flags)
        f &= static_cast<std::uint8_t>(~Changed);
}

// Brings one stale node up to date; Frame calls it after finding the validity bit clear. The top
// node and nodes with a stale parent go to RefreshChain.
void AthleteRig::Refresh(int i) const {
    const int* parent = parents.data();
    const int direct = parent[i];
    if (direct >= 0 && IsValid(direct)) {
        // The usual case: only this node is stale.
        const Local& l = locals[i];
        const Transform& pf = frames[direct];
        Transform& f = frames[i];
        // The offset is scaled by the parent's root-frame scale before it is rotated. For node 70
        // the bit set below is bit 6 of word 1.
        f.Position = pf.Position + Rotate(pf.Rotation, scales[direct] * l.Position);
        f.Rotation = Multiply(pf.Rotation, l.Rotation);
        valid[i >> 6] |= std::uint64_t{1} << (i & 63);
        return;
    }
    RefreshChain(i);
}

// Kept out of Refresh so that the usual single-node case needs no stack frame.
[[gnu::noinline]] void AthleteRig::RefreshChain(int i) const {
    const int* parent = parents.data();
    // Walk up to the nearest valid ancestor, then compose back down.
    int chain[64];
    int depth = 0;
    int k = i;
    while (k >= 0 && !IsValid(k) && depth < 64) {
        chain[depth++] = k;
        k = parent[k];
    }
    // The climb stops at a valid ancestor, above the top node, or when the buffer is full. With
    // 100 stale nodes in a row the buffer takes the lower 64, and this call settles the remaining
    // 36 before the loop below reads the parent's frame.
    if (k >= 0 && !IsValid(k)) Refresh(k); // deeper than the chain buffer: finish the top part first
    const Local* local = locals.data();
    const F4* scale = scales.data();
    Transform* frame = frames.data();
    std::uint64_t* bits = valid.data();
    while (depth > 0) {
        // Unwinding the buffer visits the highest node first, so each parent's frame is finished
        // before its child uses it.
        const int n = chain[--depth];
        const Local& l = local[n];
        Transform& f = frame[n];
        const int p = parent[n];
        if (p < 0) {
            f.Position = l.Position;
            f.Rotation = l.Rotation;
        } else {
            const Transform& pf = frame[p];
            f.Position = pf.Position + Rotate(pf.Rotation, scale[p] * l.Position);
            f.Rotation = Multiply(pf.Rotation, l.Rotation);
        }
        bits[n >> 6] |= std::uint64_t{1} << (n & 63);
    }
}

// Touches the top node without invalidating anything: its frame position equals its local
// position, so the shift in one is the shift in all the others.
void AthleteRig::MoveTop(glm::vec3 localPosition) {
    const F4 target = Load(localPosition);
    const F4 shift = target - locals[0].Position;
    locals[0].Position = target;
    Touch(0);
    // Visits the set bits alone, as bits &= bits - 1 drops the lowest one each round; bit 3 of
    // word 1 is node 67. Stale transforms are left out because they will be recomputed from the
    // new local anyway.
    for (std::size_t w = 0; w < valid.size(); ++w)
        for (std::uint64_t bits = valid[w]; bits != 0; bits &= bits - 1)
            frames[w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits))].Position += shift;
}

// Expects each child to hang directly from parent and each grandchild directly from its child, or
// from parent where the child is -1. Locals are edited without individual invalidation, so the
// single call at the end must cover them.
void AthleteRig::CurlChildren(int parent, const int* children, const int* grandchildren, int count, glm::vec3 rootAxis,
                              float c1, float s1, float c2, float s2) {
    const F4 parentAxis = Rotate(Conjugate(Frame(parent).Rotation), Load(rootAxis));
    F4 curl = parentAxis * s1;
    curl[3] = c1;
    for (int k = 0; k < count; ++k) {
        const int child = children[k];
        const int grandchild = grandchildren[k];
        F4 childAxis = parentAxis;
        if (child >= 0) {
            const F4 local = locals[child].Rotation;
            // The axis as the grandchild's parent sees it. It may be taken from the child's old
            // local because the curl turns about this same axis and so leaves it where it was.
            childAxis = Rotate(Conjugate(local), parentAxis);
            locals[child].Rotation = Multiply(curl, local);
            Touch(child);
        }
        if (grandchild >= 0) {
            F4 tipCurl = childAxis * s2;
            tipCurl[3] = c2;
            locals[grandchild].Rotation = Multiply(tipCurl, locals[grandchild].Rotation);
            Touch(grandchild);
        }
    }
    Invalidate(parent, parent + 1);
}

// For perpendicular unit vectors the sum form gives a cross product of length 1 and a w of 1;
// dividing by the length 1.414 leaves w = 0.707, the cosine of half of 90 degrees.
AthleteRig::F4 AthleteRig::ShortestTurn(F4 d, F4 t, float dd, float tt) {
    // (|d||t| + d.t, d x t) is the half-angle quaternion scaled by 2|d||t|cos(half).
    const float lengths = std::sqrt(dd * tt);
    const float dt = Dot3(d, t);
    const float cosine = dt / lengths;
    if (cosine >= 1.0f - 1e-7f) return F4{0.0f, 0.0f, 0.0f, 1.0f};
    // Near a half turn both the cross product and lengths + dt shrink towards zero, so their
    // direction can't be relied on and an axis is built explicitly. The returned w of 0 is the
    // cosine of 90 degrees, half of 180.
    if (cosine <= -1.0f + 1e-6f) {
        // Opposite directions: half a circle about the root's right axis made perpendicular, else its forward.
        const glm::vec3 u = glm::normalize(ToVec3(d));
        glm::vec3 axis = glm::vec3(1.0f, 0.0f, 0.0f) - u * glm::dot(glm::vec3(1.0f, 0.0f, 0.0f), u);
        // Happens when d runs along the right axis itself, where removing the part along d leaves
        // nothing to normalise.
        if (glm::dot(axis, axis) < 1e-6f)
            axis = glm::vec3(0.0f, 0.0f, 1.0f) - u * glm::dot(glm::vec3(0.0f, 0.0f, 1.0f), u);
        axis = glm::normalize(axis);
        return F4{axis.x, axis.y, axis.z, 0.0f};
    }
    F4 q = Cross(d, t);
    q[3] = lengths + dt;
    const float length = std::sqrt(QuatLengthSquared(q));
    return length <= 0.0f ? F4{0.0f, 0.0f, 0.0f, 1.0f} : q * (1.0f / length);
}

void AthleteRig::Aim(int start, int child, glm::vec3 rootTarget) {
    // Reading through Frame also makes frames[start] current, which the direct accesses below
    // depend on.
    const F4 s = Frame(start).Position;
    // A direct child's offset follows from the start node alone, so the child is not recomputed to be turned.
    const int p = parents[child];
    const F4 d =
        p == start ? Rotate(frames[start].Rotation, scales[start] * locals[child].Position) : Frame(child).Position - s;
    const F4 t = Load(rootTarget) - s;
    const float dd = Dot3(d, d);
    const float tt = Dot3(t, t);
    // These are squared lengths, so the limit matches 0.001 in distance.
    if (dd <= 0.000001f || tt <= 0.000001f) return;
    Transform& f = frames[start];
    SetFrameRotation(start, f, Multiply(ShortestTurn(d, t, dd, tt), f.Rotation));
}

// Aim and roll are gathered in one local rotation and stored once at the end, so the subtree goes
// stale once. Unlike in Aim, the target is a direction and not a point, and the three children
// must hang directly from node, since their locals are read as offsets in its frame.
void AthleteRig::AimAndRoll(int node, int aimChild, glm::vec3 rootAim, int acrossFrom, int acrossTo, float normalSign,
                            glm::vec3 rollAxis, glm::vec3 rootFacing) {
    Transform& f = Frame(node);
    F4 rotation = f.Rotation;
    const F4 toAim = scales[node] * locals[aimChild].Position;
    const F4 d = Rotate(rotation, toAim);
    const F4 t = Load(rootAim);
    const float dd = Dot3(d, d);
    const float tt = Dot3(t, t);
    if (dd > 0.000001f && tt > 0.000001f) rotation = Multiply(ShortestTurn(d, t, dd, tt), rotation);
    // The normal of the aim offset and the across offset, made unit (zero when too short) and signed.
    const F4 across = scales[node] * (locals[acrossFrom].Position - locals[acrossTo].Position);
    // Rotated by the rotation after the aim, so the roll is measured from where the aim left the
    // node.
    const F4 raw = Rotate(rotation, Cross(toAim, across));
    const float rawLength = std::sqrt(Dot3(raw, raw));
    const F4 n = (rawLength > 1e-5f ? raw / rawLength : F4{0.0f, 0.0f, 0.0f, 0.0f}) * normalSign;
    // A normal that was too short has become zero and fails this test, which leaves the aim
    // without a roll.
    if (Dot3(n, n) > 0.01f) {
        // The turn about the roll axis by the angle from n to the facing direction, its half-angle sine and
        // cosine taken from the angle's cosine; the sign from which side of the axis the turn goes.
        const F4 axis = Load(rollAxis);
        const F4 facing = Load(rootFacing);
        const float denom = std::sqrt(Dot3(n, n) * Dot3(facing, facing));
        if (std::sqrt(Dot3(axis, axis)) > 1e-5f && denom > 1e-15f) {
            // Rounding could push the quotient just past 1, and the clamp keeps the square roots
            // below from a negative argument. With n at a right angle to the facing, c is 0 and
            // both half-angle values are 0.707.
            const float c = std::clamp(Dot3(n, facing) / denom, -1.0f, 1.0f);
            const float ch = std::sqrt(0.5f * (1.0f + c));
            float sh = std::sqrt(0.5f * (1.0f - c));
            if (Dot3(axis, Cross(n, facing)) < 0.0f) sh = -sh;
            F4 roll = axis * sh;
            roll[3] = ch;
            rotation = Multiply(roll, rotation);
        } else {
            rotation = Multiply(F4{0.0f, 0.0f, 0.0f, 1.0f}, rotation);
        }
    }
    SetFrameRotation(node, f, rotation);
}

// The rig's top node has the athlete root as parent, so its root position is its local one. Others
// go through the parent's inverse: under an unrotated parent at (0, 1, 0) with scale 2, the root
// point (0, 3, 0) becomes local (0, 1, 0).
void AthleteRig::SetPosition(int i, glm::vec3 rootPosition) {
    const int p = parents[i];
    SetLocalPosition(i, p < 0 ? rootPosition : InverseTransformPoint(p, rootPosition));
}

} // namespace Dodgeball
