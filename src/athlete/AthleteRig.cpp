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
    node.LocalPosition = node.BindPosition = object.LocalPosition();
    node.LocalRotation = node.BindRotation = object.LocalRotation();
    node.LocalScale = object.LocalScale();
    nodes.push_back(node);
    for (SceneObject* child : object.Children())
        Append(nodes, *child, index);
    nodes[index].End = static_cast<int>(nodes.size());
}

} // namespace

void AthleteRig::Capture(SceneObject& top) {
    Clear();
    Append(nodes, top, -1);
    positions.assign(nodes.size(), glm::vec3(0.0f));
    rotations.assign(nodes.size(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    scales.assign(nodes.size(), glm::vec3(1.0f));
    valid.assign(nodes.size(), 0);
}

void AthleteRig::Clear() {
    nodes.clear();
    positions.clear();
    rotations.clear();
    scales.clear();
    valid.clear();
}

int AthleteRig::IndexOf(const SceneObject* object) const {
    for (int i = 0; i < Count(); ++i)
        if (nodes[i].Object == object) return i;
    return -1;
}

void AthleteRig::ResetToBind() {
    for (Node& n : nodes) {
        if (!n.Posed) continue;
        n.LocalPosition = n.BindPosition;
        n.LocalRotation = n.BindRotation;
    }
    std::fill(valid.begin(), valid.end(), 0);
}

void AthleteRig::WriteBack() const {
    for (const Node& n : nodes)
        if (n.Posed) n.Object->SetLocalPositionAndRotation(n.LocalPosition, n.LocalRotation);
}

void AthleteRig::Invalidate(int i) {
    std::fill(valid.begin() + i, valid.begin() + nodes[i].End, 0);
}

void AthleteRig::Refresh(int i) const {
    const Node& n = nodes[i];
    if (n.Parent < 0) {
        positions[i] = n.LocalPosition;
        rotations[i] = n.LocalRotation;
        scales[i] = n.LocalScale;
    } else {
        Ensure(n.Parent);
        const glm::vec3& pp = positions[n.Parent];
        const glm::quat& pr = rotations[n.Parent];
        const glm::vec3& ps = scales[n.Parent];
        positions[i] = pp + pr * (ps * n.LocalPosition);
        rotations[i] = pr * n.LocalRotation;
        scales[i] = ps * n.LocalScale;
    }
    valid[i] = 1;
}

void AthleteRig::SetLocalPosition(int i, glm::vec3 value) {
    nodes[i].LocalPosition = value;
    Invalidate(i);
}

void AthleteRig::SetLocalRotation(int i, glm::quat value) {
    nodes[i].LocalRotation = value;
    Invalidate(i);
}

void AthleteRig::SetLocalScale(int i, glm::vec3 value) {
    nodes[i].LocalScale = value;
    Invalidate(i);
}

void AthleteRig::SetRotation(int i, glm::quat rootRotation) {
    const int p = nodes[i].Parent;
    Ensure(i);
    // Rotations stay unit, so the conjugate is the inverse.
    nodes[i].LocalRotation = p < 0 ? rootRotation : glm::conjugate(Rotation(p)) * rootRotation;
    // Turning a node leaves its own position and scale as they were: only its descendants go stale.
    std::fill(valid.begin() + i + 1, valid.begin() + nodes[i].End, 0);
    rotations[i] = p < 0 ? rootRotation : rotations[p] * nodes[i].LocalRotation;
}

void AthleteRig::Turn(int i, glm::quat turn) { SetRotation(i, turn * Rotation(i)); }

void AthleteRig::SetPosition(int i, glm::vec3 rootPosition) {
    const int p = nodes[i].Parent;
    SetLocalPosition(i, p < 0 ? rootPosition : InverseTransformPoint(p, rootPosition));
}

glm::vec3 AthleteRig::TransformPoint(int i, glm::vec3 local) const {
    Ensure(i);
    return positions[i] + rotations[i] * (scales[i] * local);
}

glm::vec3 AthleteRig::TransformVector(int i, glm::vec3 local) const {
    Ensure(i);
    return rotations[i] * (scales[i] * local);
}

glm::vec3 AthleteRig::InverseTransformPoint(int i, glm::vec3 rootPoint) const {
    return InverseTransformVector(i, rootPoint - Position(i));
}

glm::vec3 AthleteRig::InverseTransformVector(int i, glm::vec3 rootVector) const {
    Ensure(i);
    return (glm::conjugate(rotations[i]) * rootVector) / scales[i];
}

} // namespace Dodgeball

