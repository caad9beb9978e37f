#pragma once
#include "platform/render/Mesh.h"

#include <memory>

namespace Dodgeball {

// A coarser copy of a mesh by vertex clustering: the vertices within one cell of a grid (and, for a skinned mesh,
// following the same strongest bone, so limbs never fuse with what they pass near) become one vertex at their mean,
// taking the bone weights of the vertex nearest that mean; triangles that collapse go. The copy keeps positions,
// bone weights and bind poses only: enough for a depth pass such as the key light's shadow, where a figure's outline
// matters and its surface detail does not.
struct MeshClustering {
    MeshClustering() = delete;
    // cellsAcross: grid cells along the mesh's longest side. Null when the mesh holds no triangles on the CPU.
    static std::shared_ptr<Mesh> Cluster(const Mesh& source, int cellsAcross);
};

} // namespace Dodgeball
