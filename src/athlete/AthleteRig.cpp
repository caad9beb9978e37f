#include "athlete/AthleteRig.h"

#include "platform/scene/SceneObject.h"

#include <algorithm>

namespace Dodgeball {

namespace {

void Append(std::vector<AthleteRig::Node>& nodes, SceneObject& object, int parent) {
    const int index = static_cast<int>(nodes.size());
    AthleteRig::Node node;
    node.Object = &object;
    node.Parent = parent;
    node.BindPosition = object.LocalPosition();
    node.BindRotation = object.LocalRotation();
    nodes.push_back(node);
    for (SceneObject* child : object.Children())
        Append(nodes, *child, index);
    nodes[index].End = static_cast<int>(nodes.size());
}

} // namespace

void AthleteRig::Capture(SceneObject& top) {
    Clear();
    Append(nodes, top, -1);
    parents.resize(nodes.size());
    locals.resize(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        parents[i] = nodes[i].Parent;
        locals[i].Position = nodes[i].BindPosition;
        locals[i].Rotation = nodes[i].BindRotation;
        locals[i].Scale = nodes[i].Object->LocalScale();
    }
    flags.assign(nodes.size(), 0);
    frames.assign(nodes.size(), Transform{});
    valid.assign(nodes.size(), 0);
}

void AthleteRig::Clear() {
    nodes.clear();
    parents.clear();
    locals.clear();
    flags.clear();
    frames.clear();
    valid.clear();
}

int AthleteRig::IndexOf(const SceneObject* object) const {
    for (int i = 0; i < Count(); ++i)
        if (nodes[i].Object == object) return i;
    return -1;
}

void AthleteRig::ResetToBind() {
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        if (!(flags[i] & OffBind) || !nodes[i].Posed) continue;
        locals[i].Position = nodes[i].BindPosition;
        locals[i].Rotation = nodes[i].BindRotation;
        flags[i] = Changed;
    }
    std::fill(valid.begin(), valid.end(), 0);
}

void AthleteRig::WriteBack() {
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        // The scene nodes lie far apart in memory: ask for the next ones early.
        if (i + 3 < count) __builtin_prefetch(nodes[i + 3].Object);
        if (!(flags[i] & Changed) || !nodes[i].Posed) continue;
        nodes[i].Object->SetLocalPositionAndRotation(locals[i].Position, locals[i].Rotation);
        flags[i] &= static_cast<std::uint8_t>(~Changed);
    }
}

void AthleteRig::Refresh(int i) const {
    // Walk up to the nearest valid ancestor, then compose back down.
    int chain[64];
    int depth = 0;
    int k = i;
    while (k >= 0 && !valid[k] && depth < 64) {
        chain[depth++] = k;
        k = parents[k];
    }
    if (k >= 0 && !valid[k]) Refresh(k); // deeper than the chain buffer: finish the top part first
    while (depth > 0) {
        const int n = chain[--depth];
        const Local& l = locals[n];
        Transform& f = frames[n];
        const int p = parents[n];
        if (p < 0) {
            f.Position = l.Position;
            f.Rotation = l.Rotation;
            f.Scale = l.Scale;
        } else {
            const Transform& pf = frames[p];
            f.Position = pf.Position + pf.Rotation * (pf.Scale * l.Position);
            f.Rotation = pf.Rotation * l.Rotation;
            f.Scale = pf.Scale * l.Scale;
        }
        valid[n] = 1;
    }
}

void AthleteRig::MoveTop(glm::vec3 localPosition) {
    const glm::vec3 shift = localPosition - locals[0].Position;
    locals[0].Position = localPosition;
    Touch(0);
    const int count = Count();
    for (int k = 0; k < count; ++k)
        if (valid[k]) frames[k].Position += shift;
}

void AthleteRig::SetPosition(int i, glm::vec3 rootPosition) {
    const int p = parents[i];
    SetLocalPosition(i, p < 0 ? rootPosition : InverseTransformPoint(p, rootPosition));
}

} // namespace Dodgeball
