#pragma once
#include "platform/render/Cubemap.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture2D.h"

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Dodgeball {

class SceneObject;

// Everything the arena is drawn with, made in code: shared materials (the maple parquet's texture is computed
// pixel by pixel), the reflection environment, five shared primitive meshes and Batch, which bakes thousands of
// transformed primitives into one static mesh per material. Shared resources are created on first use and kept
// for the life of the process.
class ArenaArt {
public:
    ArenaArt() = delete;

    // One material's share of a batch.
    // Colors and Surface (smoothness, metallic) are filled only by a vertex-coloured batch.
    struct Geometry {
        std::vector<glm::vec3> Vertices;
        std::vector<glm::vec3> Normals;
        std::vector<glm::vec2> Uv;
        std::vector<std::uint32_t> Triangles; // as the mesh takes them, so they move rather than copy
        std::vector<glm::vec4> Colors;
        std::vector<glm::vec2> Surface;
    };

    // Collects transformed primitives per material (in first-use order) and flushes them as static meshes; or, made
    // with VertexColoured, into one geometry whose vertices carry their material's colour and surface (drawn with
    // one plain lit material, as the static combination does). A vertex-coloured batch whose materials all have one
    // surface (smoothness and metallic) keeps no surface per vertex: the material drawing it carries that one.
    class Batch {
    public:
        // Counting stores nothing: it only adds up the vertices and indices the primitives would make (to reserve
        // exactly before the real pass).
        enum class Output { PerMaterial, VertexColoured, Counting };
        explicit Batch(bool shadows, Output kind = Output::PerMaterial) : castsShadows(shadows), output(kind) {}

        // The detail of the round primitives that follow (ellipsoids and cylinders): 0 full, up to
        // MaxDetailLevel ever coarser. Boxes have one level.
        void SetDetail(int level) { detail = level; }
        static constexpr int MaxDetailLevel = 2;
        // Room for this many more vertices and indices in every group used next (saves regrowing large batches).
        void Reserve(std::size_t vertices, std::size_t indices);
        // The vertex-coloured geometry so far (empty in the other modes).
        const Geometry& Combined() const;
        std::size_t CountedVertices() const { return countedVertices; }
        std::size_t CountedIndices() const { return countedIndices; }
        // Moves the vertex-coloured geometry into a new mesh and empties the batch.
        std::shared_ptr<Mesh> TakeCombined(const std::string& name);

        void Box(glm::vec3 center, glm::vec3 size, const std::shared_ptr<Material>& material, glm::quat rotation);
        void Ball(glm::vec3 center, glm::vec3 size, const std::shared_ptr<Material>& material, glm::quat rotation);
        void Body(glm::vec3 center, glm::vec3 size, const std::shared_ptr<Material>& material, glm::quat rotation);
        void Shield(glm::vec3 center, glm::vec3 size, const std::shared_ptr<Material>& material, glm::quat rotation);
        // The eight-sided cylinder stretched from a to b.
        void Segment(glm::vec3 a, glm::vec3 b, float diameter, const std::shared_ptr<Material>& material);
        void Disc(glm::vec3 center, float radius, const std::shared_ptr<Material>& material, float start, float arc);
        // A flat fan on the x-z plane facing up; nothing when the material is absent.
        void Ellipse(glm::vec3 center, glm::vec2 radii, const std::shared_ptr<Material>& material, float start,
                     float arc);
        void Ring(glm::vec3 center, float radius, float width, const std::shared_ptr<Material>& material);
        void EllipseRing(glm::vec3 center, glm::vec2 radii, float width, const std::shared_ptr<Material>& material);
        // One static child of parent per material group, named name + " / " + material name; then empties the
        // batch. Returns the objects made.
        std::vector<SceneObject*> Flush(SceneObject& parent, const std::string& name);

        bool CastsShadows() const { return castsShadows; }
        std::size_t GroupCount() const { return groups.size(); }
        const std::vector<std::pair<std::shared_ptr<Material>, Geometry>>& Groups() const { return groups; }

    private:
        void Add(const Mesh& mesh, glm::vec3 center, glm::vec3 size, const std::shared_ptr<Material>& material,
                 glm::quat rotation);
        void Append(const std::vector<glm::vec3>& vertices, const std::vector<glm::vec3>& normals,
                    const std::vector<glm::vec2>& uv, const std::vector<std::uint32_t>& triangles,
                    const glm::mat4& matrix, const std::shared_ptr<Material>& material);
        Geometry& GroupFor(const std::shared_ptr<Material>& material);

        std::vector<std::pair<std::shared_ptr<Material>, Geometry>> groups;
        std::unordered_map<const Material*, std::size_t> index;
        bool castsShadows;
        Output output;
        int detail = 0;
        std::size_t reserveVertices = 0, reserveIndices = 0;
        std::size_t countedVertices = 0, countedIndices = 0;
        // Vertex-coloured: how many surfaces were met (two stands for more than one) and the first.
        int surfaces = 0;
        glm::vec2 firstSurface{0.0f};
    };

    static const std::shared_ptr<Material>& Maple();
    static const std::shared_ptr<Material>& Rubber();
    static const std::shared_ptr<Material>& Metal();
    static const std::shared_ptr<Material>& Lamp();
    // The additive light-pool material, or null when its shader cannot be loaded (remembered for the run).
    static std::shared_ptr<Material> LightPool();
    static void SetIndoorReflection();

    static std::shared_ptr<Material> Surface(const std::string& name, const glm::vec4& color, float smoothness,
                                             float metallic);
    // Integer hash of (a, b) to a float in [0, 1], identical on every platform.
    static float Hash(std::int32_t a, std::int32_t b);

    static const std::shared_ptr<Mesh>& Cube();
    static const std::shared_ptr<Mesh>& Torso();
    static const std::shared_ptr<Mesh>& Sphere();
    static const std::shared_ptr<Mesh>& Cylinder();
    // The same primitives at a detail level (0: the meshes above; 1 and 2 fewer sides and rings).
    static const std::shared_ptr<Mesh>& Sphere(int level);
    static const std::shared_ptr<Mesh>& Cylinder(int level);
    static const std::shared_ptr<Mesh>& ShieldMesh();
    static std::shared_ptr<Mesh> BoxMesh(const std::array<glm::vec3, 8>& corners, const std::string& name);

    // The generators behind the shared textures (exposed so they can be checked texel by texel).
    static std::shared_ptr<Texture2D> MakeMapleTexture();
    static std::shared_ptr<Texture2D> MakeLightPoolTexture();
    static std::shared_ptr<Cubemap> MakeReflectionCubemap();
    static const std::shared_ptr<Cubemap>& Reflection();

    // The shader asset behind LightPool.
    static constexpr const char* LightPoolShaderPath = "Shaders/ArenaAdditivePool";
    // Forgets a failed light-pool load so it can be tried again (tests only).
    static void ResetLightPoolForTests();
};

} // namespace Dodgeball
