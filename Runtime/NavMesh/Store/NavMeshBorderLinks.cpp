// Linking across tile borders: tiles are baked apart, so the two sides of a border need not
// share vertices (one may split an edge the other does not) and heights may differ a
// little. Border edges are matched by their overlap along the border and by the height of
// the detail surface along them.
#include "Runtime/NavMesh/Store/NavMesh.h"

#include <math.h>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/NavMesh/Store/NavMeshStoreInternal.h"

namespace
{
constexpr int kMaxCollectedEdgePoints = 64;  // point 0, up to 62 detail vertices, the end
constexpr int kMaxBorderEdgePoints = 16;
constexpr int kMaxBorderMatches = 4;
// Overlap margin at each end of a pair of border segments; pairs must overlap by more
// than twice this.
constexpr float kBorderOverlapMargin = 0.01f;
// How far a target edge may lie from the border coordinate of the edge being linked.
constexpr float kBorderCoordinateSlack = 0.01f;
// Kept from the vertex-range test, so that it never drops an edge the point test would link.
constexpr float kBorderRangeSlack = 1e-3f;
constexpr float kMinEdgeLengthSq = 1e-4f;  // 0.01 in x and z
constexpr float kEdgePointEndSlack = 1e-4f;
constexpr float kEdgePointOffEdgeSq = 1e-4f;

struct BorderEdgePoint
{
    float t;
    Vector3f position;
};

// The sides of constant x take z along the border; those of constant z take x.
bool BorderRunsAlongZ(int side)
{
    return side == kNavMeshSidePositiveX || side == kNavMeshSideNegativeX;
}

bool BorderRunsAlongX(int side)
{
    return side == kNavMeshSidePositiveZ || side == kNavMeshSideNegativeZ;
}

float SqrDistancePointToBorderSegment(const Vector3f& p, const Vector3f& a, const Vector3f& b)
{
    const Vector3f ab = b - a;
    const float lengthSq = Dot(ab, ab);
    float t = lengthSq > 0.0f ? Dot(p - a, ab) / lengthSq : 0.0f;
    t = navmesh_store::Clamp01(t);
    const Vector3f d = a + ab * t - p;
    return Dot(d, d);
}

// The height at u of the segment through two projected points.
float BorderHeightAt(const Vector2f& p0, const Vector2f& p1, float u)
{
    return p0.y + (p1.y - p0.y) * (u - p0.x) / (p1.x - p0.x);
}
}  // namespace

void ProjectEdgePoints(const Vector3f* positions, int count, int side, Vector2f* out)
{
    if (count <= 0)
        return;
    const bool alongZ = BorderRunsAlongZ(side);
    const bool alongX = BorderRunsAlongX(side);
    auto project = [&](const Vector3f& p) {
        if (alongZ)
            return Vector2f(p.z, p.y);
        if (alongX)
            return Vector2f(p.x, p.y);
        return Vector2f(0.0f, 0.0f);
    };
    const bool reversed = !(project(positions[0]).x < project(positions[count - 1]).x);
    for (int k = 0; k < count; ++k)
        out[k] = project(positions[reversed ? count - 1 - k : k]);
}

NavMeshStatus NavMesh::GetEdgeDetailPoints(const NavMeshTile* tile, int polygonIndex, int edgeIndex, Vector3f* outPoints, int* outCount,
                                           int maxPoints)
{
    *outCount = 0;
    if (tile == nullptr || tile->header == nullptr || polygonIndex < 0 || polygonIndex >= tile->header->polygonCount || maxPoints < 2)
        return kNavMeshFailure | kNavMeshInvalidParam;
    const TilePolygon& polygon = tile->polygons[polygonIndex];
    const int vertexCount = polygon.vertexCount;
    if (edgeIndex < 0 || edgeIndex >= vertexCount)
        return kNavMeshFailure | kNavMeshInvalidParam;
    const Vector3f a = tile->vertices[polygon.vertexIndices[edgeIndex]];
    const Vector3f b = tile->vertices[polygon.vertexIndices[(edgeIndex + 1) % vertexCount]];

    BorderEdgePoint points[kMaxCollectedEdgePoints];
    int count = 0;
    points[count++] = BorderEdgePoint{0.0f, a};
    const PolygonDetailRange& range = tile->detailRanges[polygonIndex];
    if (range.extraVertexCount > 0)
    {
        const float dx = b.x - a.x, dz = b.z - a.z;
        const float lengthSq = dx * dx + dz * dz;
        if (!(lengthSq >= kMinEdgeLengthSq))
            return kNavMeshFailure;
        for (uint32_t k = 0; k < range.extraVertexCount && count < kMaxCollectedEdgePoints - 1; ++k)
        {
            const Vector3f& p = tile->detailVertices[range.firstVertex + k];
            const float t = navmesh_store::Clamp01(((p.x - a.x) * dx + (p.z - a.z) * dz) / lengthSq);
            if (t < kEdgePointEndSlack || t > 1.0f - kEdgePointEndSlack)
                continue;
            const float ex = a.x + dx * t - p.x, ez = a.z + dz * t - p.z;
            if (ex * ex + ez * ez > kEdgePointOffEdgeSq)
                continue;
            // Kept in ascending t as they come (a stable insertion).
            int at = count++;
            while (at > 1 && points[at - 1].t > t)
            {
                points[at] = points[at - 1];
                --at;
            }
            points[at] = BorderEdgePoint{t, p};
        }
    }
    points[count++] = BorderEdgePoint{1.0f, b};

    while (count > maxPoints)
    {
        int weakest = 1;
        float weakestDistance = SqrDistancePointToBorderSegment(points[1].position, points[0].position, points[2].position);
        for (int k = 2; k < count - 1; ++k)
        {
            const float d = SqrDistancePointToBorderSegment(points[k].position, points[k - 1].position, points[k + 1].position);
            if (d < weakestDistance)
            {
                weakestDistance = d;
                weakest = k;
            }
        }
        for (int k = weakest; k < count - 1; ++k)
            points[k] = points[k + 1];
        --count;
    }
    for (int k = 0; k < count; ++k)
        outPoints[k] = points[k].position;
    *outCount = count;
    return kNavMeshSuccess;
}

namespace
{
// A target polygon's border edge on the side being linked, with its vertex range along the
// border.
struct BorderCandidateEdge
{
    int32_t polygon;
    int32_t edge;
    float low, high;
};

// The candidates of one side, collected on first use.
constexpr int kBorderCandidateSides = 8;
struct BorderCandidateCache
{
    dynamic_array<BorderCandidateEdge> edges{kMemTempAlloc};
    bool collected = false;
};

// The target's border edges on targetSide, in polygon and edge order.
void CollectBorderCandidates(const NavMeshTile& target, int targetSide, dynamic_array<BorderCandidateEdge>& out)
{
    out.clear();
    const bool alongZ = BorderRunsAlongZ(targetSide);
    const uint16_t wanted = uint16_t(kNavMeshBorderEdge | (targetSide & kNavMeshBorderSideMask));
    for (int32_t i = 0; i < target.header->polygonCount; ++i)
    {
        const TilePolygon& polygon = target.polygons[i];
        for (int j = 0; j < polygon.vertexCount; ++j)
        {
            if (polygon.edgeNeighbours[j] != wanted)
                continue;
            const Vector3f& first = target.vertices[polygon.vertexIndices[j]];
            const Vector3f& second = target.vertices[polygon.vertexIndices[(j + 1) % polygon.vertexCount]];
            const float a = alongZ ? first.z : first.x, b = alongZ ? second.z : second.x;
            out.push_back(BorderCandidateEdge{i, j, fminf(a, b), fmaxf(a, b)});
        }
    }
}

int MatchBorderCandidates(const NavMesh& store, const Vector3f* points, int count, const NavMeshTile& target, int targetSide,
                          const BorderCandidateEdge* candidates, size_t candidateCount, PolygonRef* outRefs, float* outRanges,
                          int maxMatches, float tolerance)
{
    if (count > kMaxCollectedEdgePoints)
        count = kMaxCollectedEdgePoints;
    Vector2f edge[kMaxCollectedEdgePoints];
    ProjectEdgePoints(points, count, targetSide, edge);
    const bool alongZ = BorderRunsAlongZ(targetSide);
    const float borderCoordinate = alongZ ? points[0].x : points[0].z;
    const float toleranceSq = tolerance * tolerance;
    const PolygonRef targetRef = store.GetTileRef(&target);

    int matches = 0;
    int32_t matchedPolygon = -1;
    for (size_t c = 0; c < candidateCount; ++c)
    {
        const BorderCandidateEdge& candidate = candidates[c];
        if (candidate.polygon == matchedPolygon)
            continue;  // each target polygon once
        const TilePolygon& polygon = target.polygons[candidate.polygon];
        const Vector3f& first = target.vertices[polygon.vertexIndices[candidate.edge]];
        if (!(fabsf((alongZ ? first.x : first.z) - borderCoordinate) <= kBorderCoordinateSlack))
            continue;
        // The edge's points lie between its two vertices: when those cannot overlap the edge
        // being linked along the border, its detail points need not be read.
        if (fmaxf(edge[0].x, candidate.low) + kBorderOverlapMargin >
            fminf(edge[count - 1].x, candidate.high) - kBorderOverlapMargin + kBorderRangeSlack)
            continue;
        Vector3f otherPoints[kMaxBorderEdgePoints];
        int otherCount = 0;
        if (NavMeshStatusFailed(NavMesh::GetEdgeDetailPoints(&target, candidate.polygon, candidate.edge, otherPoints, &otherCount,
                                                             kMaxBorderEdgePoints)) ||
            otherCount == 0)
            continue;
        Vector2f other[kMaxBorderEdgePoints];
        ProjectEdgePoints(otherPoints, otherCount, targetSide, other);

        bool connects = false;
        for (int k = 0; k + 1 < count && !connects; ++k)
            for (int l = 0; l + 1 < otherCount && !connects; ++l)
            {
                const float lo = fmaxf(edge[k].x + kBorderOverlapMargin, other[l].x + kBorderOverlapMargin);
                const float hi = fminf(edge[k + 1].x - kBorderOverlapMargin, other[l + 1].x - kBorderOverlapMargin);
                if (lo > hi)
                    continue;
                const float d1 = BorderHeightAt(other[l], other[l + 1], lo) - BorderHeightAt(edge[k], edge[k + 1], lo);
                const float d2 = BorderHeightAt(other[l], other[l + 1], hi) - BorderHeightAt(edge[k], edge[k + 1], hi);
                connects = d1 * d2 < 0.0f || d1 * d1 <= toleranceSq || d2 * d2 <= toleranceSq;
            }
        if (!connects)
            continue;
        if (matches < maxMatches)
        {
            outRefs[matches] = targetRef | uint64_t(candidate.polygon);
            outRanges[matches * 2] = fmaxf(edge[0].x, other[0].x);
            outRanges[matches * 2 + 1] = fminf(edge[count - 1].x, other[otherCount - 1].x);
            ++matches;
        }
        matchedPolygon = candidate.polygon;
    }
    return matches;
}
}  // namespace

int NavMesh::FindBorderNeighbours(const Vector3f* points, int count, const NavMeshTile* target, int targetSide, PolygonRef* outRefs,
                                  float* outRanges, int maxMatches, float tolerance) const
{
    if (count < 2 || target == nullptr || target->header == nullptr)
        return 0;
    dynamic_array<BorderCandidateEdge> candidates(kMemTempAlloc);
    CollectBorderCandidates(*target, targetSide, candidates);
    return MatchBorderCandidates(*this, points, count, *target, targetSide, candidates.data(), candidates.size(), outRefs, outRanges,
                                 maxMatches, tolerance);
}

void NavMesh::LinkTileBorder(int32_t tileSlot, int32_t targetSlot, int side, float tolerance)
{
    // Neither pointer moves: only the link pool grows here.
    NavMeshTile& tile = m_Tiles[tileSlot];
    const NavMeshTile& target = m_Tiles[targetSlot];
    if (tile.header == nullptr || target.header == nullptr || tile.surfaceID != target.surfaceID)
        return;
    // The target's border edges, gathered once per side rather than once per edge linked.
    BorderCandidateCache caches[kBorderCandidateSides];
    BorderCandidateCache other;
    for (int32_t i = 0; i < tile.header->polygonCount; ++i)
    {
        const TilePolygon& polygon = tile.polygons[i];
        const int vertexCount = polygon.vertexCount;
        for (int j = 0; j < vertexCount; ++j)
        {
            const uint16_t entry = polygon.edgeNeighbours[j];
            if ((entry & kNavMeshBorderEdge) == 0)
                continue;
            const int dir = entry & kNavMeshBorderSideMask;
            if (side != -1 && side != dir)
                continue;
            Vector3f points[kMaxBorderEdgePoints];
            int count = 0;
            if (NavMeshStatusFailed(GetEdgeDetailPoints(&tile, i, j, points, &count, kMaxBorderEdgePoints)))
                continue;
            PolygonRef refs[kMaxBorderMatches];
            float ranges[kMaxBorderMatches * 2];
            if (count < 2)
                continue;
            const int targetSide = NavMeshOppositeSide(dir);
            BorderCandidateCache& cache = targetSide >= 0 && targetSide < kBorderCandidateSides ? caches[targetSide] : other;
            if (!cache.collected || &cache == &other)
            {
                CollectBorderCandidates(target, targetSide, cache.edges);
                cache.collected = true;
            }
            const int matches = MatchBorderCandidates(*this, points, count, target, targetSide, cache.edges.data(), cache.edges.size(), refs,
                                                      ranges, kMaxBorderMatches, tolerance);
            if (matches == 0)
                continue;
            const Vector3f& a = tile.vertices[polygon.vertexIndices[j]];
            const Vector3f& b = tile.vertices[polygon.vertexIndices[(j + 1) % vertexCount]];
            const int axis = BorderRunsAlongX(dir) ? 0 : 2;
            for (int m = 0; m < matches; ++m)
            {
                const float t1 = navmesh_store::Clamp01((ranges[m * 2] - a[axis]) / (b[axis] - a[axis]));
                const float t2 = navmesh_store::Clamp01((ranges[m * 2 + 1] - a[axis]) / (b[axis] - a[axis]));
                const uint8_t rangeMin = uint8_t((t1 < t2 ? t1 : t2) * 255.0f);
                const uint8_t rangeMax = uint8_t((t1 < t2 ? t2 : t1) * 255.0f);
                AddLinkTo(&tile.firstLinks[i], refs[m], uint8_t(j), uint8_t(dir), rangeMin, rangeMax);
            }
        }
    }
}
