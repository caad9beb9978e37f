/*
 * Builds scene objects from the template in two passes. The first walks the node tree from the
 * roots and creates an object for each node it reaches; the second attaches renderers, once the
 * joints a skin refers to can be looked up as objects. A table indexed like Nodes links the
 * passes, and the template itself is only read.
 */
#include "platform/assets/ModelTemplate.h"

#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace Dodgeball {

int ModelTemplate::FindNode(std::string_view name) const {
    for (std::size_t i = 0; i < Nodes.size(); ++i)
        if (Nodes[i].Name == name) return static_cast<int>(i);
    return -1;
}

SceneObject& ModelTemplate::Instantiate(Scene& scene, SceneObject* parent) const {
    SceneObject& top = scene.CreateObject(Name, parent);
    // Indexed like Nodes; a null entry means the node has no object yet, so it doubles as the
    // visited mark.
    std::vector<SceneObject*> objects(Nodes.size(), nullptr);
    // Parents before children: create each root's tree depth-first.
    std::vector<int> stack;
    // Pushed in reverse so the first root is popped first: roots 0 and 5 go on as 5, 0 and come
    // off as 0, 5.
    for (auto it = RootNodes.rbegin(); it != RootNodes.rend(); ++it)
        stack.push_back(*it);
    std::vector<int> order;
    while (!stack.empty()) {
        const int index = stack.back();
        stack.pop_back();
        // A node listed twice, or a cycle in Children, still yields one object, and the loop ends.
        if (index < 0 || index >= static_cast<int>(Nodes.size()) || objects[index]) continue;
        const Node& node = Nodes[index];
        SceneObject* parentObject = node.Parent >= 0 && objects[node.Parent] ? objects[node.Parent] : &top;
        SceneObject& object = scene.CreateObject(node.Name, parentObject);
        object.SetLocalPositionAndRotation(node.Translation, node.Rotation);
        object.SetLocalScale(node.Scale);
        objects[index] = &object;
        order.push_back(index);
        for (auto c = node.Children.rbegin(); c != node.Children.rend(); ++c)
            stack.push_back(*c);
    }
    for (int index : order) {
        const Node& node = Nodes[index];
        if (node.MeshIndex < 0 || node.MeshIndex >= static_cast<int>(Meshes.size())) continue;
        const MeshPart& part = Meshes[node.MeshIndex];
        std::vector<std::shared_ptr<Material>> materials;
        // A slot out of range adds a null entry instead of being skipped, so materials[i] still
        // belongs to sub-mesh i.
        for (int slot : part.SubMeshMaterials)
            materials.push_back(slot >= 0 && slot < static_cast<int>(SlotMaterials.size()) ? SlotMaterials[slot]
                                                                                           : nullptr);
        if (node.SkinIndex >= 0 && node.SkinIndex < static_cast<int>(Skins.size())) {
            const Skin& skin = Skins[node.SkinIndex];
            auto& renderer = objects[index]->AddComponent<SkinnedMeshRenderer>();
            renderer.MeshData = part.Data;
            renderer.Materials = std::move(materials);
            // Unresolved joints stay as null entries so that bone index k keeps matching
            // Joints[k].
            for (int joint : skin.Joints)
                renderer.Bones.push_back(joint >= 0 && joint < static_cast<int>(objects.size()) ? objects[joint]
                                                                                                : nullptr);
            // Without a usable skeleton node the first joint serves as the root.
            renderer.RootBone = skin.Skeleton >= 0 && skin.Skeleton < static_cast<int>(objects.size())
                                    ? objects[skin.Skeleton]
                                    : (renderer.Bones.empty() ? nullptr : renderer.Bones.front());
        } else {
            auto& renderer = objects[index]->AddComponent<MeshRenderer>();
            renderer.MeshData = part.Data;
            renderer.Materials = std::move(materials);
        }
    }
    return top;
}

} // namespace Dodgeball
