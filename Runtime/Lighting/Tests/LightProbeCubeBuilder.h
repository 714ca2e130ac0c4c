#pragma once
// A hand-built probe cloud for the search's tests and the fuzz seeds: the unit cube's eight
// corners as probes, cut into six inner cells, no hull cells; and the matrix of any cell.
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Lighting/LightProbeData.h"

namespace lightingtest
{
// The cell's matrix from its four probes: the inverse of the columns P0 - P3, P1 - P3, P2 - P3.
inline void SetTetrahedronMatrix(const LightProbeData& data, Tetrahedron& cell)
{
    const Vector3f& p3 = data.m_Positions[cell.indices[3]];
    Vector3f col[3];
    for (int k = 0; k < 3; ++k)
        col[k] = data.m_Positions[cell.indices[k]] - p3;
    const Vector3f r0 = Cross(col[1], col[2]), r1 = Cross(col[2], col[0]), r2 = Cross(col[0], col[1]);
    const float det = Dot(col[0], r0);
    const Vector3f rows[3] = {r0 / det, r1 / det, r2 / det};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            cell.matrix.Get(r, c) = rows[r][c];
}

// The eight corners of the unit cube (bit 0 x, bit 1 y, bit 2 z) cut into six
// tetrahedra around the diagonal 0-7, neighbours found by shared faces.
inline void BuildProbeCube(LightProbeData& data)
{
    for (int i = 0; i < 8; ++i)
        data.m_Positions.push_back(Vector3f((float)(i & 1), (float)((i >> 1) & 1), (float)((i >> 2) & 1)));
    const int paths[6][2] = {{1, 3}, {1, 5}, {2, 3}, {2, 6}, {4, 5}, {4, 6}};
    for (const auto& path : paths)
    {
        Tetrahedron cell = {};
        cell.indices[0] = 0;
        cell.indices[1] = path[0];
        cell.indices[2] = path[1];
        cell.indices[3] = 7;
        SetTetrahedronMatrix(data, cell);
        data.m_Tetrahedralization.m_Tetrahedra.push_back(cell);
    }
    dynamic_array<Tetrahedron>& cells = data.m_Tetrahedralization.m_Tetrahedra;
    for (size_t a = 0; a < cells.size(); ++a)
        for (int k = 0; k < 4; ++k)
        {
            cells[a].neighbors[k] = -1;
            for (size_t b = 0; b < cells.size() && cells[a].neighbors[k] < 0; ++b)
            {
                int shared = 0;
                for (int i = 0; i < 4; ++i)
                    for (int j = 0; j < 4; ++j)
                        shared += i != k && cells[a].indices[i] == cells[b].indices[j];
                if (b != a && shared == 3)
                    cells[a].neighbors[k] = (int32_t)b;
            }
        }
    data.m_Tetrahedralization.m_HullRays.resize(8, Vector3f(0, 0, 0));
}
}  // namespace lightingtest
