#pragma once
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Dodgeball {

class Scene;
class SceneObject;

// A loaded model on the CPU, in the game's frame (left-handed, y up, x right, z forward): its node tree, meshes
// with one sub-mesh per material slot, skins and material slots. Shared by every instance; never changed after
// loading. Instantiate builds scene objects from it.
class ModelTemplate {
public:
    struct Node {
        std::string Name;
        int Parent = -1;
        std::vector<int> Children;
        glm::vec3 Translation{0.0f};
        glm::quat Rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 Scale{1.0f};
        int MeshIndex = -1;
        int SkinIndex = -1;
    };
    struct MeshPart {
        std::string Name;
        // Vertices, normals, uv, bone weights and triangles of all primitives; SubMeshes[i] is primitive i.
        std::shared_ptr<Mesh> Data;
        std::vector<int> SubMeshMaterials; // material slot of each sub-mesh, -1 for none
    };
    struct Skin {
        std::string Name;
        std::vector<int> Joints; // node indices; a vertex's bone index k names Joints[k]
        std::vector<glm::mat4> InverseBindMatrices;
        int Skeleton = -1;
    };
    struct MaterialSlot {
        std::string Name;
        glm::vec4 BaseColor{1.0f};
    };

    std::string Path; // the path it was loaded by
    std::string Name; // the scene's name, else the file's stem
    std::vector<Node> Nodes;
    std::vector<int> RootNodes; // the scene's top nodes, in order
    std::vector<MeshPart> Meshes;
    std::vector<Skin> Skins;
    std::vector<MaterialSlot> Materials;
    // Lit materials for the slots, named after them (shared by all instances until a caller replaces them).
    std::vector<std::shared_ptr<Material>> SlotMaterials;

    // Index of the first node with this name, -1 when none.
    int FindNode(std::string_view name) const;
    // Creates one object named Name under parent holding a copy of the node tree (names and local placements);
    // mesh nodes get a MeshRenderer, skinned ones a SkinnedMeshRenderer bound to the copied bones.
    SceneObject& Instantiate(Scene& scene, SceneObject* parent = nullptr) const;
};

} // namespace Dodgeball
