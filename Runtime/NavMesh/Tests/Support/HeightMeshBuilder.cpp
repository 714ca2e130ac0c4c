/*
 * Makes a wavy grid of triangles and builds a bounding box tree over the triangles of a height
 * mesh. GridHeightMesh adds no nodes, so BuildHeightMeshTree is a separate step on a filled mesh.
 * That step reorders the triangles in m_Indices so that each leaf covers a consecutive run, and
 * leaves the vertices alone.
 */
#include "Runtime/NavMesh/Tests/Support/HeightMeshBuilder.h"

#include <math.h>

#include <algorithm>
#include <vector>

namespace navtest
{
    float HeightWave::At(float x, float z) const { return base + amplitude * sinf(x * frequency) * cosf(z * frequency); }

    HeightMeshData GridHeightMesh(int cells, float size, const HeightWave& heights, const Vector3f& origin)
    {
        HeightMeshData mesh;
        // cells must be at least 1, as it is the divisor.
        const float step = size / (float)cells;
        Vector3f lo(INFINITY, INFINITY, INFINITY), hi(-INFINITY, -INFINITY, -INFINITY);
        for (int iz = 0; iz <= cells; ++iz)
        {
            for (int ix = 0; ix <= cells; ++ix)
            {
                // The wave is sampled with the origin included, so grids placed side by side
                // continue the same surface.
                const float x = origin.x + (float)ix * step, z = origin.z + (float)iz * step;
                const Vector3f v(x, origin.y + heights.At(x, z), z);
                mesh.m_Vertices.push_back(v);
                for (int a = 0; a < 3; ++a)
                {
                    lo[a] = std::min(lo[a], v[a]);
                    hi[a] = std::max(hi[a], v[a]);
                }
            }
        }
        const int row = cells + 1;
        for (int iz = 0; iz < cells; ++iz)
        {
            for (int ix = 0; ix < cells; ++ix)
            {
                // With 2 cells a row has 3 vertices: cell (0, 1) has a = 3, b = 4, c = 6, d = 7
                // and gives the triangles 3, 6, 4 and 4, 6, 7. This order makes (c - a) x (b - a)
                // point up.
                const int32_t a = iz * row + ix, b = a + 1, c = a + row, d = c + 1;
                for (int32_t index : {a, c, b, b, c, d})
                    mesh.m_Indices.push_back(index);
            }
        }
        mesh.m_Bounds = AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
        return mesh;
    }

    namespace
    {
        struct TreeTriangle
        {
            int32_t v[3];
            Vector3f lo, hi, centre;
        };

        // Writes a node before its children: the first child directly follows its parent, the
        // second comes after the first one's whole subtree.
        void Build(std::vector<TreeTriangle>& triangles, size_t first, size_t count, int leafSize, HeightMeshData& mesh,
                   dynamic_array<int32_t>& indices)
        {
            Vector3f lo(INFINITY, INFINITY, INFINITY), hi(-INFINITY, -INFINITY, -INFINITY);
            for (size_t t = first; t < first + count; ++t)
            {
                for (int a = 0; a < 3; ++a)
                {
                    lo[a] = std::min(lo[a], triangles[t].lo[a]);
                    hi[a] = std::max(hi[a], triangles[t].hi[a]);
                }
            }
            // An index and not a reference, because the recursion appends to m_Nodes and may move
            // its storage.
            const size_t at = mesh.m_Nodes.size();
            mesh.m_Nodes.push_back(HeightMeshBVNode{lo, hi, 0, 0});
            if (count <= (size_t)leafSize)
            {
                // A leaf stores its first triangle in the new order and their number; inner nodes
                // keep n = 0.
                mesh.m_Nodes[at].i = (int32_t)(indices.size() / 3);
                mesh.m_Nodes[at].n = (int32_t)count;
                for (size_t t = first; t < first + count; ++t)
                    for (int k = 0; k < 3; ++k)
                        indices.push_back(triangles[t].v[k]);
                return;
            }
            int axis = 0;
            for (int a = 1; a < 3; ++a)
                if (hi[a] - lo[a] > hi[axis] - lo[axis])
                    axis = a;
            // Splitting by count leaves both halves non-empty even when all centres coincide: 5
            // triangles become 2 and 3.
            const size_t half = count / 2;
            std::nth_element(triangles.begin() + (ptrdiff_t)first, triangles.begin() + (ptrdiff_t)(first + half),
                             triangles.begin() + (ptrdiff_t)(first + count),
                             [axis](const TreeTriangle& x, const TreeTriangle& y) { return x.centre[axis] < y.centre[axis]; });
            Build(triangles, first, half, leafSize, mesh, indices);
            Build(triangles, first + half, count - half, leafSize, mesh, indices);
            // Known only once both children are written: the negated size of the subtree, by which
            // a traversal can skip it. Four triangles with leafSize 2 give three nodes, so the
            // root gets -3.
            mesh.m_Nodes[at].i = -(int32_t)(mesh.m_Nodes.size() - at);
        }
    }

    void BuildHeightMeshTree(HeightMeshData& mesh, int leafSize)
    {
        std::vector<TreeTriangle> triangles;
        for (size_t t = 0; t + 2 < mesh.m_Indices.size(); t += 3)
        {
            TreeTriangle tri;
            Vector3f lo(INFINITY, INFINITY, INFINITY), hi(-INFINITY, -INFINITY, -INFINITY);
            for (int k = 0; k < 3; ++k)
            {
                tri.v[k] = mesh.m_Indices[t + (size_t)k];
                const Vector3f& p = mesh.m_Vertices[(size_t)tri.v[k]];
                for (int a = 0; a < 3; ++a)
                {
                    lo[a] = std::min(lo[a], p[a]);
                    hi[a] = std::max(hi[a], p[a]);
                }
            }
            tri.lo = lo;
            tri.hi = hi;
            tri.centre = (lo + hi) * 0.5f;
            triangles.push_back(tri);
        }
        mesh.m_Nodes.clear();
        dynamic_array<int32_t> indices(kMemDefault);
        // A leafSize below 1 would never let a single triangle become a leaf, and the recursion
        // would not end. A mesh without triangles gets no nodes.
        if (!triangles.empty())
            Build(triangles, 0, triangles.size(), leafSize < 1 ? 1 : leafSize, mesh, indices);
        // The leaves count triangles in the new order, so the old indices must be replaced.
        mesh.m_Indices.clear();
        for (int32_t index : indices)
            mesh.m_Indices.push_back(index);
    }
}
