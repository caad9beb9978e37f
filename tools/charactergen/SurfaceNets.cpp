/*
 * Turns a signed field, negative inside, into a triangle mesh. The field is sampled at the corners
 * of a regular grid, then each cell whose corners differ in sign gets one vertex near the
 * crossing. A second pass looks at the grid edges and joins the four cells around each sign change
 * with a quad, split into two triangles. It needs the finished cell-to-vertex table, so the two
 * passes cannot be merged as they stand.
 */
#include "SurfaceNets.h"

#include <array>
#include <cmath>

namespace Dodgeball::CharacterGen {

SurfaceMesh PolygoniseSurfaceNets(const BodySdf& field, glm::vec3 lo, glm::vec3 hi, float h) {
    // Pad so the surface never touches the grid's border.
    lo -= glm::vec3(2.0f * h);
    hi += glm::vec3(2.0f * h);
    // Counts samples, one more than the cells: an extent of 1 with h = 0.25 is padded to 2, which
    // gives 8 cells and 9 samples. h must be positive.
    const int nx = static_cast<int>(std::ceil((hi.x - lo.x) / h)) + 1;
    const int ny = static_cast<int>(std::ceil((hi.y - lo.y) / h)) + 1;
    const int nz = static_cast<int>(std::ceil((hi.z - lo.z) / h)) + 1;
    auto at = [&](int i, int j, int k) { return (static_cast<std::size_t>(k) * ny + j) * nx + i; };
    auto corner = [&](int i, int j, int k) { return lo + glm::vec3(i, j, k) * h; };

    std::vector<float> values(static_cast<std::size_t>(nx) * ny * nz);
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i)
                values[at(i, j, k)] = field.Evaluate(corner(i, j, k));

    SurfaceMesh mesh;
    // Cells are indexed by their lowest corner with the same at(); -1 means the surface does not
    // cross the cell.
    std::vector<std::int32_t> cellVertex(values.size(), -1);
    // Corner numbers hold the x, y and z offsets in bits 0, 1 and 2, so corner 5 is (1, 0, 1). The
    // edges run along x, then y, then z, four each.
    static const std::array<std::array<int, 2>, 12> edges = {
        {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3}, {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}}};
    for (int k = 0; k + 1 < nz; ++k)
        for (int j = 0; j + 1 < ny; ++j)
            for (int i = 0; i + 1 < nx; ++i) {
                std::array<float, 8> v;
                int inside = 0;
                for (int c = 0; c < 8; ++c) {
                    v[c] = values[at(i + (c & 1), j + ((c >> 1) & 1), k + ((c >> 2) & 1))];
                    inside += v[c] < 0.0f;
                }
                // Past this test at least one edge changes sign, so count cannot be zero in the
                // division below.
                if (inside == 0 || inside == 8) continue;
                glm::vec3 sum(0.0f);
                int count = 0;
                for (const auto& e : edges) {
                    const float a = v[e[0]], b = v[e[1]];
                    if ((a < 0.0f) == (b < 0.0f)) continue;
                    const glm::vec3 pa(e[0] & 1, (e[0] >> 1) & 1, (e[0] >> 2) & 1);
                    const glm::vec3 pb(e[1] & 1, (e[1] >> 1) & 1, (e[1] >> 2) & 1);
                    // Linear interpolation to the zero crossing: a = -1 and b = 3 give 0.25 of the
                    // way. The signs differ, so a - b is never zero.
                    sum += pa + (pb - pa) * (a / (a - b));
                    ++count;
                }
                // The mean of the crossings, moved from cell units to field coordinates, is the
                // starting point for Project.
                const glm::vec3 guess = corner(i, j, k) + (sum / static_cast<float>(count)) * h;
                const glm::vec3 p = field.Project(guess, h);
                glm::vec3 n = field.Gradient(p);
                const float len = glm::length(n);
                // A vanishing gradient gives no direction, so up stands in for it rather than a
                // division by zero.
                n = len > 1e-8f ? n / len : glm::vec3(0, 1, 0);
                cellVertex[at(i, j, k)] = static_cast<std::int32_t>(mesh.Positions.size());
                mesh.Positions.push_back(p);
                mesh.Normals.push_back(n);
            }

    // a, b, c and d must go round the quad in order; outward points from the inside sample to the
    // outside one.
    auto quad = [&](std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, glm::vec3 outward) {
        if (a < 0 || b < 0 || c < 0 || d < 0) return;
        const glm::vec3 pa = mesh.Positions[a], pb = mesh.Positions[b], pc = mesh.Positions[c], pd = mesh.Positions[d];
        const glm::vec3 n = glm::cross(pb - pa, pc - pa) + glm::cross(pc - pa, pd - pa);
        if (glm::dot(n, outward) < 0.0f) {
            // Swapping b and d reverses the winding but keeps a and c as opposite corners.
            std::swap(b, d);
        }
        const glm::vec3 qb = mesh.Positions[b], qd = mesh.Positions[d];
        // Of the two ways to split the quad, take one whose triangles both face the way the surface does (a
        // fold shows as a hole from outside), then the one along the shorter diagonal for better shapes.
        auto faces = [&](std::int32_t x, std::int32_t y, std::int32_t z) {
            const glm::vec3 f =
                glm::cross(mesh.Positions[y] - mesh.Positions[x], mesh.Positions[z] - mesh.Positions[x]);
            return glm::dot(f, mesh.Normals[x] + mesh.Normals[y] + mesh.Normals[z]) > 0.0f ? 1 : 0;
        };
        const int alongAc = faces(a, b, c) + faces(a, c, d), alongBd = faces(a, b, d) + faces(b, c, d);
        // Each split scores 0 to 2 correctly facing triangles. With 1 along a-c and 2 along b-d,
        // b-d wins even if it is longer; length decides ties.
        const bool splitAc =
            alongAc != alongBd ? alongAc > alongBd : glm::dot(pc - pa, pc - pa) <= glm::dot(qd - qb, qd - qb);
        if (splitAc) {
            mesh.Triangles.insert(mesh.Triangles.end(), {std::uint32_t(a), std::uint32_t(b), std::uint32_t(c),
                                                         std::uint32_t(a), std::uint32_t(c), std::uint32_t(d)});
        } else {
            mesh.Triangles.insert(mesh.Triangles.end(), {std::uint32_t(a), std::uint32_t(b), std::uint32_t(d),
                                                         std::uint32_t(b), std::uint32_t(c), std::uint32_t(d)});
        }
    };
    auto cell = [&](int i, int j, int k) { return cellVertex[at(i, j, k)]; };
    for (int k = 0; k + 1 < nz; ++k)
        for (int j = 0; j + 1 < ny; ++j)
            for (int i = 0; i + 1 < nx; ++i) {
                const bool in0 = values[at(i, j, k)] < 0.0f;
                // The four cells around an x edge include those at j - 1 and k - 1, hence the
                // lower bounds; the y and z cases work alike. Each edge belongs to its lower
                // corner, so it yields at most one quad.
                if (j > 0 && k > 0 && in0 != (values[at(i + 1, j, k)] < 0.0f))
                    quad(cell(i, j - 1, k - 1), cell(i, j, k - 1), cell(i, j, k), cell(i, j - 1, k),
                         glm::vec3(in0 ? 1.0f : -1.0f, 0, 0));
                if (i > 0 && k > 0 && in0 != (values[at(i, j + 1, k)] < 0.0f))
                    quad(cell(i - 1, j, k - 1), cell(i, j, k - 1), cell(i, j, k), cell(i - 1, j, k),
                         glm::vec3(0, in0 ? 1.0f : -1.0f, 0));
                if (i > 0 && j > 0 && in0 != (values[at(i, j, k + 1)] < 0.0f))
                    quad(cell(i - 1, j - 1, k), cell(i, j - 1, k), cell(i, j, k), cell(i - 1, j, k),
                         glm::vec3(0, 0, in0 ? 1.0f : -1.0f));
            }
    return mesh;
}

} // namespace Dodgeball::CharacterGen
