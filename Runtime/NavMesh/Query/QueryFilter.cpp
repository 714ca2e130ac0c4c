/*
 * Decides whether a filter lets an agent into a polygon or off-mesh connection, and at what cost
 * factor, from the flags and area stored in the mesh.
 */
#include "Runtime/NavMesh/Query/QueryFilter.h"

#include <assert.h>

#include "Runtime/NavMesh/Store/NavMesh.h"

QueryFilter::QueryFilter() : walkableMask(0xFFFFFFFFu), agentTypeID(-1)
{
    for (float& factor : areaCostFactors)
        factor = 1.0f;
}

bool QueryFilterPasses(const NavMesh& mesh, const QueryFilter& filter, PolygonRef ref)
{
    // A mask of 0 refuses everything, and an element whose flags are 0 is refused even by the
    // default all-ones mask.
    return (mesh.GetPolygonFlags(ref) & filter.walkableMask) != 0;
}

float GetAreaTraversalCost(const NavMesh& mesh, const QueryFilter& filter, PolygonRef ref)
{
    uint8_t area = 0;
    if (IsOffMeshConnectionRef(ref))
    {
        const OffMeshRecord* connection = mesh.GetOffMeshRecord(ref);
        if (connection != nullptr)
        {
            // Compared exactly with -1, so a modifier of 0 is returned as it stands and bypasses
            // the area table.
            if (connection->costModifier != -1.0f)
                return connection->costModifier;
            area = connection->area;
        }
    }
    else
    {
        const NavMeshTile* tile;
        const TilePolygon* polygon;
        if (!NavMeshStatusFailed(mesh.GetTileAndPolygon(ref, &tile, &polygon)) && polygon != nullptr)
            area = polygon->area;
    }
    // The tile checks and AddOffMeshConnection keep every stored area below the count.
    assert(area < kNavMeshAreaCount && "area byte outside the cost table");
    return filter.areaCostFactors[area];
}
