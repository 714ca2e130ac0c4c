#pragma once
// HeightMeshBuilder: height meshes (HeightMeshData) for the height query's tests and
// benchmark: a grid of square cells, two triangles each, with heights from a plane or a
// wave, and the flattened bounding-volume tree over them (depth first, leaves of at most a
// given number of triangles, inner nodes with their escape offsets).

#include <stdint.h>

#include "Runtime/NavMesh/Data/NavMeshData.h"

namespace navtest
{
    // y = base + amplitude * sin(x * frequency) * cos(z * frequency).
    struct HeightWave
    {
        float base = 0.0f;
        float amplitude = 0.0f;
        float frequency = 1.0f;
        float At(float x, float z) const;
    };

    // cells x cells squares over [origin.x, origin.x + size] x [origin.z, origin.z + size],
    // 2 * cells * cells triangles, bounds set; no tree.
    HeightMeshData GridHeightMesh(int cells, float size, const HeightWave& heights, const Vector3f& origin = Vector3f(0, 0, 0));
    // Reorders the triangles into the tree's leaves (at most leafSize each) and writes the
    // nodes.
    void BuildHeightMeshTree(HeightMeshData& mesh, int leafSize);
}
