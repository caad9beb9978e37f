/*
 * Builds the sphere, the quad and the default material once each, on first request, and gives the
 * same shared instances to the objects it creates. Editing one of these meshes or the material
 * therefore shows on every object still using it; to restyle one object, give its renderer another
 * material.
 */
#include "platform/render/Primitives.h"

#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"

#include <cmath>

namespace Dodgeball {

const std::shared_ptr<Mesh>& Primitives::SphereMesh() {
    static const std::shared_ptr<Mesh> sphere = [] {
        constexpr int Rings = 16, Segments = 24;
        constexpr float Pi = 3.14159265358979f;
        auto mesh = std::make_shared<Mesh>("Sphere");
        for (int i = 0; i <= Rings; ++i) {
            const float theta = static_cast<float>(i) * Pi / Rings;
            // Both ends are included, so the seam has two vertices at one position, with u = 0 and
            // u = 1; a single one would squeeze the whole texture into the last segment. The grid
            // has 17 x 25 = 425 vertices.
            for (int j = 0; j <= Segments; ++j) {
                const float phi = static_cast<float>(j) * 2.0f * Pi / Segments;
                const glm::vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
                // The direction n has length 1, so half of it gives diameter 1 and n itself serves
                // as the normal.
                mesh->Vertices.push_back(0.5f * n);
                mesh->Normals.push_back(n);
                mesh->Uv.emplace_back(static_cast<float>(j) / Segments, 1.0f - static_cast<float>(i) / Rings);
            }
        }
        for (std::uint32_t i = 0; i < Rings; ++i)
            for (std::uint32_t j = 0; j < Segments; ++j) {
                // l is the vertex at ring i, column j, and d is one row of the grid. For i = 1, j
                // = 2, l is 27 and the vertex below is 52, giving triangles 27, 28, 52 and 28, 53,
                // 52. At each pole one triangle of the pair collapses to no area.
                const std::uint32_t l = (Segments + 1) * i + j, d = Segments + 1;
                mesh->Triangles.insert(mesh->Triangles.end(), {l, l + 1, l + d, l + 1, l + d + 1, l + d});
            }
        mesh->RecalculateBounds();
        return mesh;
    }();
    return sphere;
}

const std::shared_ptr<Mesh>& Primitives::QuadMesh() {
    static const std::shared_ptr<Mesh> quad = [] {
        auto mesh = std::make_shared<Mesh>("Quad");
        mesh->Vertices = {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}};
        mesh->Normals.assign(4, glm::vec3(0, 0, -1));
        mesh->Uv = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        // Clockwise as seen from -z, matching the normals.
        mesh->Triangles = {0, 1, 2, 0, 2, 3};
        mesh->RecalculateBounds();
        return mesh;
    }();
    return quad;
}

const std::shared_ptr<Material>& Primitives::DefaultMaterial() {
    static const std::shared_ptr<Material> material = Material::Lit("Default-Material", glm::vec4(1.0f), 0.5f, 0.0f);
    return material;
}

SceneObject& Primitives::CreateSphere(Scene& scene, std::string name, SceneObject* parent) {
    SceneObject& object = scene.CreateObject(std::move(name), parent);
    object.AddComponent<MeshRenderer>(SphereMesh(), DefaultMaterial());
    return object;
}

SceneObject& Primitives::CreateQuad(Scene& scene, std::string name, SceneObject* parent) {
    SceneObject& object = scene.CreateObject(std::move(name), parent);
    object.AddComponent<MeshRenderer>(QuadMesh(), DefaultMaterial());
    return object;
}

} // namespace Dodgeball
