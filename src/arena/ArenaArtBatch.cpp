// ArenaArt::Batch: bakes transformed primitives into one growing geometry per material and flushes each group
// into a static mesh object.
#include "arena/ArenaArt.h"

#include "common/Math.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace Dodgeball {

namespace {
// Turns calls for single primitives into large vertex and index lists. Shapes with a shared mesh
// go through Add, which makes their matrix, while fans and rings compute their points in place;
// both end in Append, which finds the target geometry through GroupFor. Detail and reserved room
// affect only what is added later, so they are set first. A counting batch can be given the same
// primitives beforehand to learn the sizes to reserve. Flush or TakeCombined then moves the lists
// out and empties the groups, but detail, reserve sizes and counts stay as they were.
constexpr float TwoPi = 6.28318530718f;
} // namespace

ArenaArt::Geometry& ArenaArt::Batch::GroupFor(const std::shared_ptr<Material>& material) {
    // A vertex-coloured batch keeps one geometry under the first material.
    const Material* key = output == Output::VertexColoured ? nullptr : material.get();
    // The index stores positions rather than pointers because groups can move when the vector
    // grows. For the same reason the returned reference is good only until another group is added.
    // Append turns null materials away, so the null key can only mean the combined geometry, and
    // the pointer kept in each group keeps its key valid.
    auto found = index.find(key);
    if (found != index.end()) return groups[found->second].second;
    index.emplace(key, groups.size());
    groups.emplace_back(material, Geometry{});
    Geometry& g = groups.back().second;
    if (reserveVertices > 0) {
        g.Vertices.reserve(reserveVertices);
        g.Normals.reserve(reserveVertices);
        if (output != Output::VertexColoured) g.Uv.reserve(reserveVertices);
        g.Triangles.reserve(reserveIndices);
        if (output == Output::VertexColoured) g.Colors.reserve(reserveVertices);
    }
    return g;
}

void ArenaArt::Batch::Reserve(std::size_t vertices, std::size_t indices) {
    // The sizes replace earlier ones and apply in full to each group, not shared out between them:
    // Reserve(1000, 1500) with three groups makes room for 3000 vertices. Later groups get the
    // same room when GroupFor creates them.
    reserveVertices = vertices;
    reserveIndices = indices;
    for (auto& [material, g] : groups) {
        g.Vertices.reserve(g.Vertices.size() + vertices);
        g.Normals.reserve(g.Normals.size() + vertices);
        if (output != Output::VertexColoured) g.Uv.reserve(g.Uv.size() + vertices);
        g.Triangles.reserve(g.Triangles.size() + indices);
        if (output == Output::VertexColoured) g.Colors.reserve(g.Colors.size() + vertices);
    }
}

const ArenaArt::Geometry& ArenaArt::Batch::Combined() const {
    static const Geometry none;
    // The reference points into the batch, so it must not be used after the batch is emptied.
    return output == Output::VertexColoured && !groups.empty() ? groups.front().second : none;
}

std::shared_ptr<Mesh> ArenaArt::Batch::TakeCombined(const std::string& name) {
    auto mesh = std::make_shared<Mesh>(name);
    if (output == Output::VertexColoured && !groups.empty()) {
        Geometry& g = groups.front().second;
        mesh->Vertices = std::move(g.Vertices);
        mesh->Normals = std::move(g.Normals);
        mesh->Uv = std::move(g.Uv);
        mesh->Colors = std::move(g.Colors);
        // Stays empty when all the materials had one smoothness and metallic; the material that
        // draws the mesh must then supply that pair.
        mesh->Extra0 = std::move(g.Surface);
        mesh->Triangles = std::move(g.Triangles);
        mesh->RecalculateBounds();
    }
    // This runs in every mode, so calling it on a per-material batch returns an empty mesh and
    // discards what was collected.
    groups.clear();
    index.clear();
    // Without this the next batch would be compared with the old first surface and could store
    // surfaces per vertex that it does not need.
    surfaces = 0;
    return mesh;
}

void ArenaArt::Batch::Add(const Mesh& mesh, glm::vec3 center, glm::vec3 size, const std::shared_ptr<Material>& material,
                          glm::quat rotation) {
    // Comes before the counting branch so that a counting pass leaves out the same primitives as
    // the real one.
    if (!material) return;
    if (output == Output::Counting) {
        // Only the sizes count: no transform to make.
        countedVertices += mesh.Vertices.size();
        countedIndices += mesh.Triangles.size();
        return;
    }
    const float lengthSquared =
        rotation.w * rotation.w + rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z;
    // A (near) zero quaternion is how callers say "unrotated".
    const glm::quat q = lengthSquared < 0.001f ? glm::quat(1, 0, 0, 0) : glm::normalize(rotation);
    // Read from right to left: scale, rotate, then move, so size is measured along the primitive's
    // own axes. Unrotated, the cube corner (0.5, 0.5, 0.5) with size (2, 4, 1) and centre (10, 0,
    // 0) lands at (11, 2, 0.5).
    const glm::mat4 m = glm::translate(glm::mat4(1.0f), center) * glm::mat4_cast(q) * glm::scale(glm::mat4(1.0f), size);
    Append(mesh.Vertices, mesh.Normals, mesh.Uv, mesh.Triangles, m, material);
}

void ArenaArt::Batch::Box(glm::vec3 center, glm::vec3 size, const std::shared_ptr<Material>& material,
                          glm::quat rotation) {
    Add(*Cube(), center, size, material, rotation);
}
void ArenaArt::Batch::Ball(glm::vec3 center, glm::vec3 size, const std::shared_ptr<Material>& material,
                           glm::quat rotation) {
    Add(*Sphere(detail), center, size, material, rotation);
}
void ArenaArt::Batch::Body(glm::vec3 center, glm::vec3 size, const std::shared_ptr<Material>& material,
                           glm::quat rotation) {
    Add(*Torso(), center, size, material, rotation);
}
void ArenaArt::Batch::Shield(glm::vec3 center, glm::vec3 size, const std::shared_ptr<Material>& material,
                             glm::quat rotation) {
    // The mesh reaches from 0.5 above its origin to 0.6 below, so the tip hangs a little lower
    // than half of size.y under the centre.
    Add(*ShieldMesh(), center, size, material, rotation);
}

void ArenaArt::Batch::Segment(glm::vec3 a, glm::vec3 b, float diameter, const std::shared_ptr<Material>& material) {
    if (output == Output::Counting) {
        // Counting needs the mesh sizes only, so the direction and length are not worked out. The
        // detail level must match the real pass, since it decides the counts.
        Add(*Cylinder(detail), a, glm::vec3(0.0f), material, glm::quat(1, 0, 0, 0));
        return;
    }
    const glm::vec3 d = b - a;
    // The cylinder stands along y with length 1, so the distance becomes its y scale and y is
    // turned onto the direction. From (0, 0, 0) to (0, 0, 3) with diameter 0.2, the centre is (0,
    // 0, 1.5) and the size (0.2, 3, 0.2).
    Add(*Cylinder(detail), (a + b) * 0.5f, glm::vec3(diameter, glm::length(d), diameter), material,
        Math::FromToRotation(Math::Up(), d));
}

void ArenaArt::Batch::Disc(glm::vec3 center, float radius, const std::shared_ptr<Material>& material, float start,
                           float arc) {
    Ellipse(center, glm::vec2(radius, radius), material, start, arc);
}

void ArenaArt::Batch::Ellipse(glm::vec3 center, glm::vec2 radii, const std::shared_ptr<Material>& material, float start,
                              float arc) {
    if (!material) return;
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec2> uv;
    std::vector<std::uint32_t> triangles;
    vertices.reserve(50);
    uv.reserve(50);
    vertices.push_back(center);
    uv.emplace_back(0.5f, 0.5f);
    // 49 rim points bound 48 slices, and with the centre make 50 vertices. Angles are in radians;
    // for a full turn each slice is 7.5 degrees and the last point falls on the first. radii.y is
    // the extent along z.
    for (int k = 0; k <= 48; ++k) {
        const float theta = start + static_cast<float>(k) * arc / 48.0f;
        const float c = std::cos(theta), s = std::sin(theta);
        vertices.push_back(center + glm::vec3(radii.x * c, 0.0f, radii.y * s));
        uv.emplace_back(0.5f + 0.5f * c, 0.5f + 0.5f * s);
    }
    // Taking the later rim point first makes the slices face up, as the normals do. This holds for
    // a positive arc; a negative one would turn the winding over.
    for (std::uint32_t k = 0; k < 48; ++k)
        triangles.insert(triangles.end(), {0u, k + 2, k + 1});
    const std::vector<glm::vec3> normals(vertices.size(), glm::vec3(0, 1, 0));
    Append(vertices, normals, uv, triangles, glm::mat4(1.0f), material);
}

void ArenaArt::Batch::Ring(glm::vec3 center, float radius, float width, const std::shared_ptr<Material>& material) {
    EllipseRing(center, glm::vec2(radius, radius), width, material);
}

void ArenaArt::Batch::EllipseRing(glm::vec3 center, glm::vec2 radii, float width,
                                  const std::shared_ptr<Material>& material) {
    if (!material) return;
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec2> uv;
    std::vector<std::uint32_t> triangles;
    vertices.reserve(130);
    uv.reserve(130);
    // The band lies half inside and half outside the given radii: radius 3 and width 0.2 run from
    // 2.9 to 3.1. The width must stay below twice the smaller radius, or the inner edge crosses
    // the centre.
    const float h = width / 2.0f;
    for (int p = 0; p <= 64; ++p) {
        const float theta = static_cast<float>(p) * TwoPi / 64.0f;
        const float c = std::cos(theta), s = std::sin(theta);
        vertices.push_back(center + glm::vec3((radii.x - h) * c, 0.0f, (radii.y - h) * s));
        uv.emplace_back(p / 64.0f, 0.0f);
        vertices.push_back(center + glm::vec3((radii.x + h) * c, 0.0f, (radii.y + h) * s));
        uv.emplace_back(p / 64.0f, 1.0f);
    }
    // Even indices are inner points and odd ones outer, so step p uses 2p to 2p + 3. The 65th pair
    // repeats the first position, which closes the ring without wrapping the indices.
    for (std::uint32_t p = 0; p < 64; ++p) {
        const std::uint32_t i = 2 * p;
        triangles.insert(triangles.end(), {i, i + 2, i + 1, i + 1, i + 2, i + 3});
    }
    const std::vector<glm::vec3> normals(vertices.size(), glm::vec3(0, 1, 0));
    // The points already include the centre, so the matrix is the identity.
    Append(vertices, normals, uv, triangles, glm::mat4(1.0f), material);
}

void ArenaArt::Batch::Append(const std::vector<glm::vec3>& vertices, const std::vector<glm::vec3>& normals,
                             const std::vector<glm::vec2>& uv, const std::vector<std::uint32_t>& triangles,
                             const glm::mat4& matrix, const std::shared_ptr<Material>& material) {
    if (!material) return;
    if (output == Output::Counting) {
        countedVertices += vertices.size();
        countedIndices += triangles.size();
        return;
    }
    Geometry& g = GroupFor(material);
    const std::size_t first = g.Vertices.size(), count = vertices.size();
    const auto base = static_cast<std::uint32_t>(first);
    // Plain scaling would tilt normals off a stretched surface; the inverse transpose keeps them
    // perpendicular. With size (2, 1, 1) the direction (1, 1, 0) becomes (0.5, 1, 0), and is
    // brought back to unit length below.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(matrix)));
    // Sized once and written through pointers: the crowd alone appends hundreds of thousands of vertices, and
    // element-wise growth checks the capacity at every one.
    g.Vertices.resize(first + count);
    g.Normals.resize(first + count);
    // Taken after both resizes, since a resize may move the storage.
    glm::vec3* const outVertices = g.Vertices.data() + first;
    glm::vec3* const outNormals = g.Normals.data() + first;
    for (std::size_t v = 0; v < count; ++v)
        outVertices[v] = glm::vec3(matrix * glm::vec4(vertices[v], 1.0f));
    const std::size_t withNormals = std::min(normals.size(), count);
    for (std::size_t v = 0; v < withNormals; ++v) {
        const glm::vec3 n = normalMatrix * normals[v];
        const float length = glm::length(n);
        outNormals[v] = length < 0.00001f ? glm::vec3(0.0f) : n / length;
    }
    std::fill(outNormals + withNormals, outNormals + count, glm::vec3(0.0f));
    if (output == Output::VertexColoured) {
        // Vertex-coloured geometry carries no texture, so no texture coordinates.
        g.Colors.insert(g.Colors.end(), count, material->Color);
        // The surface goes per vertex only once a second one turns up; until then the vertices so far share the
        // first, which the material drawing them carries (the crowd's hundreds of thousands of vertices have one).
        const glm::vec2 surface(material->Smoothness, material->Metallic);
        if (surfaces == 0) {
            firstSurface = surface;
            surfaces = 1;
        } else if (surfaces == 1 && surface != firstSurface) {
            // first is the vertex count before this call, so all earlier vertices get the shared
            // surface before the new ones are added. If 48 vertices shared one surface and 24
            // arrive with another, 48 entries are filled in here and 24 follow below, matching the
            // 72 vertices.
            g.Surface.assign(first, firstSurface);
            surfaces = 2;
        }
        if (surfaces == 2) g.Surface.insert(g.Surface.end(), count, surface);
    } else {
        // Missing texture coordinates are filled with zero and extra ones dropped, so the list
        // stays as long as the vertex list.
        const std::size_t withUv = std::min(uv.size(), count);
        g.Uv.insert(g.Uv.end(), uv.begin(), uv.begin() + static_cast<std::ptrdiff_t>(withUv));
        g.Uv.insert(g.Uv.end(), count - withUv, glm::vec2(0.0f));
    }
    const std::size_t firstIndex = g.Triangles.size();
    g.Triangles.resize(firstIndex + triangles.size());
    std::uint32_t* const outIndices = g.Triangles.data() + firstIndex;
    // Incoming indices count from 0 within their own primitive. For a second box in a group base
    // is 24, so its triangle 0, 1, 2 becomes 24, 25, 26.
    for (std::size_t t = 0; t < triangles.size(); ++t)
        outIndices[t] = base + triangles[t];
}

std::vector<SceneObject*> ArenaArt::Batch::Flush(SceneObject& parent, const std::string& name) {
    std::vector<SceneObject*> made;
    Scene& scene = parent.OwnerScene();
    // Groups appear only when something is appended, so an unused or counting batch makes no
    // objects. The material cannot be null here, because Append refuses null ones.
    for (auto& [material, g] : groups) {
        const std::string objectName = name + " / " + material->Name;
        auto mesh = std::make_shared<Mesh>(objectName);
        mesh->Vertices = std::move(g.Vertices);
        mesh->Normals = std::move(g.Normals);
        mesh->Uv = std::move(g.Uv);
        mesh->Triangles = std::move(g.Triangles);
        // Needs the vertices in place, so it follows the moves. Their coordinates are the ones
        // given to the primitives, and so are read in the space of the object created next.
        mesh->RecalculateBounds();
        SceneObject& object = scene.CreateObject(objectName, &parent);
        MeshRenderer& renderer = object.AddComponent<MeshRenderer>(std::move(mesh), material);
        renderer.Static = true;
        renderer.CastShadows = castsShadows;
        renderer.ReceiveShadows = true;
        renderer.LightProbes = false;
        made.push_back(&object);
    }
    groups.clear();
    index.clear();
    surfaces = 0;
    return made;
}

} // namespace Dodgeball
