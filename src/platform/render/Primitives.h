#pragma once
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

#include <memory>
#include <string>

namespace Dodgeball {

class Scene;
class SceneObject;

// The engine's primitive shapes: a UV sphere of diameter 1 and a unit quad in the x-y plane facing -z.
struct Primitives {
    Primitives() = delete;
    static const std::shared_ptr<Mesh>& SphereMesh();
    static const std::shared_ptr<Mesh>& QuadMesh();
    // The default lit material primitives are created with.
    static const std::shared_ptr<Material>& DefaultMaterial();
    // New object with a MeshRenderer drawing the primitive.
    static SceneObject& CreateSphere(Scene& scene, std::string name, SceneObject* parent = nullptr);
    static SceneObject& CreateQuad(Scene& scene, std::string name, SceneObject* parent = nullptr);
};

} // namespace Dodgeball
