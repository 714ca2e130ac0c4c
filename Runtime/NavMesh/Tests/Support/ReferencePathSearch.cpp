/*
 * Flattens the polygon graph of a loaded mesh once and then runs A* over that copy. The
 * constructor numbers the polygons and stores their links as consecutive runs in one array;
 * FindPath works on those indices and turns them back into references at the end. The mesh isn't
 * consulted again after construction, so tiles added or removed later need a new object. A search
 * keeps its open list and visited polygons in locals and leaves the shared arrays unchanged.
 */
#include "Runtime/NavMesh/Tests/Support/ReferencePathSearch.h"

#include <math.h>

#include <algorithm>
#include <queue>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/NavMesh/Store/NavMesh.h"

namespace navtest
{
namespace
{
    float Distance(const Vector3f& a, const Vector3f& b)
    {
        const Vector3f d = a - b;
        return sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
    }

    // Tile vertices are in the tile's own space. Untransformed tiles skip the matrix and keep
    // their coordinates bit for bit.
    Vector3f ToWorld(const NavMeshTile& tile, const Vector3f& p)
    {
        if (!tile.transformed)
            return p;
        Matrix4x4f m;
        m.SetTR(tile.position, tile.rotation);
        return Vector3f(m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3),
                        m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3),
                        m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3));
    }

    // What a search knows of a polygon: its position is fixed when it is first reached, while cost
    // and parent can improve until it is closed. The start has parent -1.
    struct Visit
    {
        Vector3f position;
        float cost;
        int32_t parent;
        bool closed;
    };

    // The comparison is reversed because std::priority_queue hands out its largest element; the
    // smallest total, then the earliest entry, comes first.
    struct OpenEntry
    {
        float total;
        uint64_t order;  // equal totals leave in the order they came
        int32_t polygon;
        bool operator<(const OpenEntry& other) const { return total != other.total ? total > other.total : order > other.order; }
    };
}  // namespace

ReferencePathSearch::ReferencePathSearch(const NavMesh& mesh)
{
    // All polygons are numbered before any link is read, since a link may lead to a polygon in a
    // later slot.
    for (int32_t slot = 0; slot < mesh.GetTileCapacity(); ++slot)
    {
        const NavMeshTile* tile = mesh.GetTile(slot);
        if (tile == nullptr || tile->header == nullptr)
            continue;
        const PolygonRef tileRef = mesh.GetTileRef(tile);
        for (int32_t p = 0; p < tile->header->polygonCount; ++p)
        {
            m_IndexOf.emplace(tileRef | uint64_t(p), int32_t(m_Polygons.size()));
            m_Polygons.push_back(Polygon{tileRef | uint64_t(p), 0, 0});
        }
    }
    for (Polygon& polygon : m_Polygons)
    {
        polygon.firstNeighbour = int32_t(m_Neighbours.size());
        const NavMeshTile* tile;
        const TilePolygon* record;
        mesh.GetTileAndPolygon(polygon.ref, &tile, &record);
        // Each polygon's neighbours lie in m_Neighbours from firstNeighbour on, so this walk must
        // finish before the next polygon begins.
        for (const PolyLink* link = mesh.GetFirstLink(polygon.ref); link != nullptr; link = mesh.GetLink(link->next))
        {
            if (IsOffMeshConnectionRef(link->target))
                continue;
            const auto found = m_IndexOf.find(link->target);
            if (found == m_IndexOf.end())
                continue;
            // The modulo joins the last vertex to the first. Links that share an edge get the same
            // midpoint, that of the whole edge, even if each target touches just part of it.
            const Vector3f& a = tile->vertices[record->vertexIndices[link->edge]];
            const Vector3f& b = tile->vertices[record->vertexIndices[(link->edge + 1) % record->vertexCount]];
            m_Neighbours.push_back(Neighbour{found->second, ToWorld(*tile, (a + b) * 0.5f)});
        }
        polygon.neighbourCount = int32_t(m_Neighbours.size()) - polygon.firstNeighbour;
    }
}

// A reference that wasn't loaded at construction gives an empty path. When start and end are the
// same polygon, the path is that one polygon.
std::vector<PolygonRef> ReferencePathSearch::FindPath(PolygonRef start, PolygonRef end, const Vector3f& startPos, const Vector3f& endPos) const
{
    const auto startFound = m_IndexOf.find(start);
    const auto endFound = m_IndexOf.find(end);
    if (startFound == m_IndexOf.end() || endFound == m_IndexOf.end())
        return {};
    const int32_t startIndex = startFound->second;
    const int32_t endIndex = endFound->second;

    std::unordered_map<int32_t, Visit> visits;
    std::priority_queue<OpenEntry> open;
    uint64_t order = 0;
    visits[startIndex] = Visit{startPos, 0.0f, -1, false};
    open.push(OpenEntry{Distance(startPos, endPos), order++, startIndex});
    while (!open.empty())
    {
        const OpenEntry entry = open.top();
        open.pop();
        Visit& current = visits[entry.polygon];
        // An improved polygon is pushed again and its older entry stays in the queue. The cheaper
        // one leaves first and closes it, so the stale one is dropped here.
        if (current.closed)
            continue;
        current.closed = true;
        if (entry.polygon == endIndex)
            break;
        const Polygon& polygon = m_Polygons[size_t(entry.polygon)];
        const Vector3f from = current.position;
        const float fromCost = current.cost;
        for (int32_t k = 0; k < polygon.neighbourCount; ++k)
        {
            const Neighbour& neighbour = m_Neighbours[size_t(polygon.firstNeighbour + k)];
            auto seen = visits.find(neighbour.polygon);
            const Vector3f position = seen != visits.end() ? seen->second.position : neighbour.midpoint;
            float cost = fromCost + Distance(from, position);
            float estimate = Distance(position, endPos);
            // The last leg to the end position moves from the estimate into the cost: 3 to the
            // edge and 4 beyond it give cost 7 and estimate 0. Ways into the end polygon are thus
            // compared by their full length.
            if (neighbour.polygon == endIndex)
            {
                cost += Distance(position, endPos);
                estimate = 0.0f;
            }
            // Closed polygons aren't reopened, and an equal cost doesn't replace the earlier
            // parent.
            if (seen != visits.end() && (seen->second.closed || cost >= seen->second.cost))
                continue;
            visits[neighbour.polygon] = Visit{position, cost, entry.polygon, false};
            open.push(OpenEntry{cost + estimate, order++, neighbour.polygon});
        }
    }
    const auto reached = visits.find(endIndex);
    if (reached == visits.end() || !reached->second.closed)
        return {};
    std::vector<PolygonRef> path;
    // Follows the parents back to the start's -1, which yields the path in reverse.
    for (int32_t at = endIndex; at >= 0; at = visits[at].parent)
        path.push_back(m_Polygons[size_t(at)].ref);
    std::reverse(path.begin(), path.end());
    return path;
}
}  // namespace navtest
