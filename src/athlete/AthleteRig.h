#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

namespace Dodgeball {

class SceneObject;

// A flat copy of one character model instance: every node under the model's top node in hierarchy order
// (parents before children), with its local transform and a lazily refreshed transform in the athlete root's
// frame. The pose code works on this copy, so a pose costs no scene-graph matrix work until the final
// write-back; the scene nodes then carry exactly the same locals, so renderer and headless runs agree.
// Transforms compose as position, rotation and per-axis scale (exact for the uniform scales of the rigs).
class AthleteRig {
public:
    struct Node {
        SceneObject* Object = nullptr;
        int Parent = -1; // -1: the top node, whose parent is the athlete root
        int End = 0;     // one past the last descendant
        glm::vec3 LocalPosition{0.0f};
        glm::quat LocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 LocalScale{1.0f};
        glm::vec3 BindPosition{0.0f};
        glm::quat BindRotation{1.0f, 0.0f, 0.0f, 0.0f};
        bool Posed = false; // reset to bind and written back every pose
    };

    // Copies the subtree of top, taking the current locals as the bind pose.
    void Capture(SceneObject& top);
    void Clear();
    int Count() const { return static_cast<int>(nodes.size()); }
    bool Empty() const { return nodes.empty(); }
    // Index of the node, or -1.
    int IndexOf(const SceneObject* object) const;
    void MarkPosed(int index) { nodes[index].Posed = true; }
    const Node& At(int index) const { return nodes[index]; }

    // Every posed node back to its bind locals.
    void ResetToBind();
    // Locals of the posed nodes into their scene objects.
    void WriteBack() const;

    glm::vec3 LocalPosition(int i) const { return nodes[i].LocalPosition; }
    glm::quat LocalRotation(int i) const { return nodes[i].LocalRotation; }
    void SetLocalPosition(int i, glm::vec3 value);
    void SetLocalRotation(int i, glm::quat value);
    void SetLocalScale(int i, glm::vec3 value);

    // Root-frame transform of node i.
    glm::vec3 Position(int i) const {
        Ensure(i);
        return positions[i];
    }
    glm::quat Rotation(int i) const {
        Ensure(i);
        return rotations[i];
    }
    glm::vec3 Scale(int i) const {
        Ensure(i);
        return scales[i];
    }
    void SetRotation(int i, glm::quat rootRotation);
    void SetPosition(int i, glm::vec3 rootPosition);
    // Turns node i by a root-frame rotation: rotation = turn * rotation. The node's own position stays valid.
    void Turn(int i, glm::quat turn);
    // Root-frame point of a point in node i's local space, and back.
    glm::vec3 TransformPoint(int i, glm::vec3 local) const;
    glm::vec3 TransformVector(int i, glm::vec3 local) const;
    glm::vec3 InverseTransformPoint(int i, glm::vec3 rootPoint) const;
    glm::vec3 InverseTransformVector(int i, glm::vec3 rootVector) const;

private:
    void Invalidate(int i);
    void Ensure(int i) const {
        if (!valid[i]) Refresh(i);
    }
    void Refresh(int i) const;

    std::vector<Node> nodes;
    mutable std::vector<glm::vec3> positions;
    mutable std::vector<glm::quat> rotations;
    mutable std::vector<glm::vec3> scales;
    mutable std::vector<std::uint8_t> valid;
};

} // namespace Dodgeball
