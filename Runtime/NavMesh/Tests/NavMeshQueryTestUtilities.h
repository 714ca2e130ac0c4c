#pragma once
// What the query tests share: a store holding one tile drawn as rows of cells (CellGridTile),
// placed where a test asks, with the references and centres of its cells.

#include <string>
#include <vector>

#include "Runtime/NavMesh/Query/NavMeshQuery.h"
#include "Runtime/NavMesh/Query/QueryFilter.h"
#include "Runtime/NavMesh/Tests/NavMeshTestUtilities.h"

namespace navmesh_query_test_utilities
{
    class GridMesh
    {
    public:
        explicit GridMesh(std::vector<std::string> drawing, float cellSize = 1.0f, const Vector3f& position = Vector3f(0, 0, 0),
                          const Quaternionf& rotation = Quaternionf::identity, navtest::HeightPlane heights = {})
            : rows(std::move(drawing)), cell(cellSize)
        {
            surface = test.AddSurface(navtest::CellGridTileWidth(cell, rows), 0, position, rotation);
            tile = test.Add(surface, navtest::CellGridTile(0, 0, cell, rows, heights));
        }

        // The polygon of cell (ix, iz); 0 where there is none.
        PolygonRef At(int ix, int iz) const
        {
            const int index = navtest::CellGridPolygon(rows, ix, iz);
            return index < 0 ? 0 : tile | uint64_t(index);
        }
        // A point of cell (ix, iz) in the surface's own frame: (fx, fz) across it from its
        // low corner.
        Vector3f Point(int ix, int iz, float fx = 0.5f, float fz = 0.5f, float y = 0.0f) const
        {
            return Vector3f((float(ix) + fx) * cell, y, (float(iz) + fz) * cell);
        }

        navmesh_test_utilities::TestStore test;
        std::vector<std::string> rows;
        float cell;
        int32_t surface = 0;
        PolygonRef tile = 0;
    };

    inline QueryFilter FilterWithMask(uint32_t mask)
    {
        QueryFilter filter;
        filter.walkableMask = mask;
        return filter;
    }
}
