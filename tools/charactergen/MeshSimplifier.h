#pragma once
#include <glm/glm.hpp>

#include <cstdint>
#include <utility>
#include <vector>

namespace Dodgeball::CharacterGen {

// Thins out a closed skinned surface where it is nearly flat and evenly skinned, so broad areas (back, thighs,
// shirt) take few triangles while curved or bending parts keep theirs. Vertices only ever merge into a
// neighbour (no new positions), so every vertex stays on the modelled surface with its own normal and skin
// weights; vertices on a material border or an open edge never move, so borders keep their shape.
struct MeshSimplifier {
    // Largest summed squared distance (m^2) of a removed vertex from the planes of the triangles it touched.
    float MaxError = 1e-3f;
    // Cost of merging two vertices whose skin weights differ, per unit squared weight difference.
    float WeightCost = 2e-4f;
    // Triangles are never left thinner than this (1 = equilateral, 0 = degenerate).
    float MinQuality = 0.25f;
    // Stops when this few triangles are left.
    std::size_t TargetTriangles = 0;

    // positions, normals: one per vertex; weights: boneCount floats per vertex; slots: triangles per material
    // slot (front faces by (b - a) x (c - a)); keep: vertices that must stay (empty: none). Unused vertices are
    // removed and indices renumbered.
    void Simplify(std::vector<glm::vec3>& positions, std::vector<glm::vec3>& normals, std::vector<float>& weights,
                  std::size_t boneCount, std::vector<std::pair<int, std::vector<std::uint32_t>>>& slots,
                  const std::vector<bool>& keep = {}) const;
};

} // namespace Dodgeball::CharacterGen
