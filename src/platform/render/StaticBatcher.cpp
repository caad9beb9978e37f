/*
 * Merges the eligible mesh renderers under a root in two passes, shadow casters first and the rest
 * second, because one combined renderer carries one shadow setting. Each pass counts what it will
 * hold, appends the sources' vertices in world space, disables those sources and hangs the result
 * under the root as a new object. The same eligibility test guards the count and the copy, so the
 * reserved room matches what is appended.
 */
#include "platform/render/StaticBatcher.h"

#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"

#include <vector>

namespace Dodgeball {

namespace {
// A combined vertex has room for one colour, smoothness and metallic value, so anything needing
// more, such as a texture or several submeshes, rules a renderer out. A combined mesh holds vertex
// colours itself, so a later Combine leaves it alone.
bool Combinable(const MeshRenderer& r) {
    if (!r.Enabled || !r.Static || !r.MeshData || r.Materials.size() != 1 || !r.MeshData->SubMeshes.empty() ||
        r.ColorOverride)
        return false;
    const Material* m = r.Materials[0].get();
    return m != nullptr && m->Kind == ShaderKind::Lit && m->Queue == RenderQueue::Opaque && !m->MainTexture &&
           !m->EmissionEnabled && !m->DoubleSided && r.MeshData->Colors.empty();
}
} // namespace

std::size_t StaticBatcher::Combine(SceneObject& root) {
    std::vector<MeshRenderer*> renderers;
    root.GetComponentsInChildren<MeshRenderer>(renderers);
    std::size_t folded = 0;
    for (int pass = 0; pass < 2; ++pass) {
        const bool casts = pass == 0;
        auto mesh =
            std::make_shared<Mesh>(casts ? "Combined static geometry (shadow casting)" : "Combined static geometry");
        // Room for everything first: growing these arrays vertex by vertex copies them again and again.
        std::size_t vertices = 0, indices = 0;
        for (const MeshRenderer* r : renderers)
            if (Combinable(*r) && r->CastShadows == casts) {
                vertices += r->MeshData->Vertices.size();
                indices += r->MeshData->Triangles.size();
            }
        mesh->Vertices.reserve(vertices);
        mesh->Normals.reserve(vertices);
        mesh->Uv.reserve(vertices);
        mesh->Colors.reserve(vertices);
        mesh->Extra0.reserve(vertices);
        mesh->Triangles.reserve(indices);
        std::shared_ptr<Material> material;
        bool receives = true;
        for (MeshRenderer* r : renderers) {
            if (!Combinable(*r) || r->CastShadows != casts) continue;
            const Mesh& source = *r->MeshData;
            const Material& m = *r->Materials[0];
            if (!material) {
                // One white material serves the whole batch because each source's own colour,
                // smoothness and metallic value go into its vertices below.
                material = Material::Lit(mesh->Name, glm::vec4(1.0f), 0.5f, 0.0f);
                receives = r->ReceiveShadows;
            }
            const glm::mat4& world = r->Owner().LocalToWorld();
            // The inverse transpose keeps normals perpendicular to their surface under uneven
            // scale, which the plain matrix would not.
            const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(world)));
            // Source indices count from that mesh's own first vertex, so each is shifted: after a
            // 24-vertex mesh, index 2 becomes 26.
            const std::uint32_t base = static_cast<std::uint32_t>(mesh->Vertices.size());
            for (std::size_t v = 0; v < source.Vertices.size(); ++v) {
                mesh->Vertices.push_back(glm::vec3(world * glm::vec4(source.Vertices[v], 1.0f)));
                glm::vec3 n = v < source.Normals.size() ? normalMatrix * source.Normals[v] : glm::vec3(0.0f);
                // A missing normal arrives here as zero and stays zero, since dividing by its
                // length would give NaN.
                const float length = glm::length(n);
                mesh->Normals.push_back(length < 0.00001f ? glm::vec3(0.0f) : n / length);
                mesh->Uv.push_back(v < source.Uv.size() ? source.Uv[v] : glm::vec2(0.0f));
                mesh->Colors.push_back(m.Color);
                mesh->Extra0.emplace_back(m.Smoothness, m.Metallic);
            }
            for (std::uint32_t t : source.Triangles)
                mesh->Triangles.push_back(base + t);
            r->Enabled = false;
            // Its data lives on in the combined mesh; the source keeps its bounds and counts only (a shared mesh
            // that someone else still draws is left whole).
            if (r->MeshData.use_count() == 1) r->MeshData->ReleaseCpuCopy();
            ++folded;
        }
        // A pass that folded nothing adds no object to the scene.
        if (!material) continue;
        mesh->RecalculateBounds();
        SceneObject& object = root.OwnerScene().CreateObject(mesh->Name, &root);
        // The combined vertices are already in world space.
        object.SetParent(&root, true);
        object.SetPosition(glm::vec3(0.0f));
        object.SetRotation(glm::quat(1, 0, 0, 0));
        // Cancels the root's scale so the world-space vertices are not scaled twice: a root scale
        // of 2 gives a local scale of 0.5. The lower bound avoids dividing by zero.
        object.SetLocalScale(glm::vec3(1.0f) / glm::max(root.LossyScale(), glm::vec3(1e-6f)));
        MeshRenderer& combined = object.AddComponent<MeshRenderer>(mesh, material);
        combined.Static = true;
        combined.CastShadows = casts;
        combined.ReceiveShadows = receives;
    }
    return folded;
}

} // namespace Dodgeball
