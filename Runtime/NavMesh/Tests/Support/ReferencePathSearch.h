#pragma once
// ReferencePathSearch: a plain A* over a tile store's polygon adjacency, the yardstick of the
// query's sliced search in the benchmarks and the tests. Polygons only (no off-mesh
// connections, no filter, every area at cost 1); a polygon is placed at the midpoint of the
// edge it was first reached over, steps cost the straight distance between placements and
// the estimate is the straight distance to the end position. Standard containers:
// std::priority_queue for the open list, a hash map of the polygons seen.

#include <stdint.h>

#include <unordered_map>
#include <vector>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/NavMesh/Store/NavMeshTypes.h"

class NavMesh;

namespace navtest
{
    class ReferencePathSearch
    {
    public:
        // Reads every loaded polygon's links to polygons once (world-space edge midpoints).
        explicit ReferencePathSearch(const NavMesh& mesh);

        // start ... end, or empty when end cannot be reached.
        std::vector<PolygonRef> FindPath(PolygonRef start, PolygonRef end, const Vector3f& startPos, const Vector3f& endPos) const;

        int PolygonCount() const { return int(m_Polygons.size()); }

    private:
        struct Neighbour
        {
            int32_t polygon;  // index into m_Polygons
            Vector3f midpoint;
        };
        struct Polygon
        {
            PolygonRef ref;
            int32_t firstNeighbour;
            int32_t neighbourCount;
        };
        std::vector<Polygon> m_Polygons;
        std::vector<Neighbour> m_Neighbours;
        std::unordered_map<PolygonRef, int32_t> m_IndexOf;
    };
}
