#pragma once
#include "BodySdf.h"

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace Dodgeball::CharacterGen {

// A closed triangle surface: positions, unit normals and triangles whose normal by the cross product
// (b - a) x (c - a) points out of the shape.
struct SurfaceMesh {
    std::vector<glm::vec3> Positions;
    std::vector<glm::vec3> Normals;
    std::vector<std::uint32_t> Triangles;
};

// Polygonises the zero surface of the field inside [lo, hi] with surface nets on a grid of the given spacing:
// one vertex per cell that the surface crosses, moved onto the surface, one quad per crossed grid edge.
SurfaceMesh PolygoniseSurfaceNets(const BodySdf& field, glm::vec3 lo, glm::vec3 hi, float spacing);

} // namespace Dodgeball::CharacterGen
