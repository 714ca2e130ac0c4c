// The straight path: a funnel over the portals of a polygon path on the x-z plane, with a
// point wherever the path changes between polygons and off-mesh connections.
#include "Runtime/NavMesh/Query/NavMeshQuery.h"
#include "Runtime/NavMesh/Query/NavMeshQueryInternal.h"
#include "Runtime/NavMesh/Store/NavMesh.h"

namespace nav_straight
{
// a.z * b.x - a.x * b.z: which side of a the vector b lies on, in x-z.
inline float Perp2D(const Vector3f& a, const Vector3f& b)
{
    return a.z * b.x - a.x * b.z;
}

inline uint8_t EntryFlags(PolygonRef ref)
{
    return IsOffMeshConnectionRef(ref) ? kStraightPathOffMeshConnection : 0;
}

// The point of portal a-b nearest to the line from `from` to `to` (3D).
Vector3f PortalCrossing(const Vector3f& a, const Vector3f& b, const Vector3f& from, const Vector3f& to)
{
    const Vector3f u = b - a;
    const Vector3f w = to - from;
    const Vector3f r = a - from;
    const float uu = Dot(u, u), ww = Dot(w, w), uw = Dot(u, w);
    const float d = uu * ww - uw * uw;
    if (d == 0.0f)
        return (a + b) * 0.5f;
    float s = (uw * Dot(w, r) - ww * Dot(u, r)) / d;
    s = s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s);
    return a + u * s;
}
}  // namespace nav_straight

int NavMeshQuery::AppendPortalCrossings(int startIndex, int endIndex, const PolygonRef* path, int n, const Vector3f& point, Vector3f* points,
                                        uint8_t* flags, PolygonRef* refs, int maxPoints, bool* pointWritten) const
{
    *pointWritten = false;
    // The pair (endIndex - 1, endIndex) is not looked at: a corner at endIndex lies on it.
    for (int j = startIndex; j <= endIndex - 2; ++j)
    {
        if (GetPolygonRefKind(path[j]) == GetPolygonRefKind(path[j + 1]))
            continue;
        Vector3f a, b;
        if (NavMeshStatusFailed(GetPortalSegment(path[j], path[j + 1], a, b)))
            return -1;
        points[n] = nav_straight::PortalCrossing(a, b, points[n - 1], point);
        refs[n] = path[j + 1];
        flags[n] = nav_straight::EntryFlags(path[j + 1]);
        ++n;
        if (n == maxPoints)
            return n;
    }
    points[n] = point;
    refs[n] = path[endIndex];
    flags[n] = nav_straight::EntryFlags(path[endIndex]);
    *pointWritten = true;
    return n + 1;
}

NavMeshStatus NavMeshQuery::StraightenPath(const Vector3f& startPos, const Vector3f& endPos, const PolygonRef* path, int pathCount,
                                           Vector3f* points, uint8_t* flags, PolygonRef* refs, int* count, int maxPoints) const
{
    if (path == nullptr || pathCount < 1 || maxPoints < 2 || points == nullptr || flags == nullptr || refs == nullptr)
    {
        if (count != nullptr)
            *count = 0;
        return kNavMeshFailure | kNavMeshInvalidParam;
    }
    const NavMesh& mesh = *m_NavMesh;
    if (path[0] == 0 || !mesh.IsValidRef(path[0]))
    {
        if (count != nullptr)
            *count = 0;
        return kNavMeshFailure | kNavMeshInvalidParam;
    }

    points[0] = startPos;
    refs[0] = path[0];
    flags[0] = kStraightPathStart;
    int n = 1;
    int apexIndex = 0;

    if (pathCount >= 2)
    {
        Vector3f apex = navmesh_query::WorldToTile(mesh.GetTileForRef(path[0]), startPos);
        const Vector3f zero(0.0f, 0.0f, 0.0f);
        Vector3f sideA = zero, sideB = zero;
        int indexA = -1, indexB = -1;
        for (int i = 1; i <= pathCount; ++i)
        {
            const NavMeshTile* frame = mesh.GetTileForRef(path[apexIndex]);
            Vector3f p, q;
            if (i < pathCount)
            {
                if (NavMeshStatusFailed(GetPortalSegment(path[i - 1], path[i], p, q)))
                    return kNavMeshFailure | kNavMeshInvalidParam;
                p = navmesh_query::WorldToTile(frame, p);
                q = navmesh_query::WorldToTile(frame, q);
            }
            else
                p = q = navmesh_query::WorldToTile(frame, endPos);
            p = p - apex;
            q = q - apex;
            if (nav_straight::Perp2D(p, q) < 0.0f)
            {
                const Vector3f swapped = p;
                p = q;
                q = swapped;
            }

            Vector3f side;
            int cornerIndex;
            if (nav_straight::Perp2D(sideA, q) < 0.0f)
            {
                side = sideA;
                cornerIndex = indexA;
            }
            else if (nav_straight::Perp2D(sideB, p) > 0.0f)
            {
                side = sideB;
                cornerIndex = indexB;
            }
            else
            {
                if (nav_straight::Perp2D(sideA, p) >= 0.0f)
                {
                    sideA = p;
                    indexA = i;
                }
                if (nav_straight::Perp2D(sideB, q) <= 0.0f)
                {
                    sideB = q;
                    indexB = i;
                }
                continue;
            }

            // The funnel closed on a side: its end is the next corner and the next apex.
            const Vector3f corner = navmesh_query::TileToWorld(frame, apex + side);
            bool cornerWritten;
            n = AppendPortalCrossings(apexIndex, cornerIndex, path, n, corner, points, flags, refs, maxPoints, &cornerWritten);
            if (n < 0)
                return kNavMeshFailure | kNavMeshInvalidParam;
            if (n == maxPoints)
            {
                if (count != nullptr)
                    *count = maxPoints;
                return kNavMeshSuccess | kNavMeshBufferTooSmall;
            }
            apex = navmesh_query::WorldToTile(frame, corner);
            apexIndex = cornerIndex;
            // Every test against a zero side passes, so the next portal resets both.
            sideA = zero;
            sideB = zero;
            i = cornerIndex;
        }
    }

    // The end point takes the place of a last point that is the end already.
    if (points[n - 1] == endPos)
        --n;
    bool endWritten = false;
    n = AppendPortalCrossings(apexIndex, pathCount - 1, path, n, endPos, points, flags, refs, maxPoints, &endWritten);
    if (n < 0)
        return kNavMeshFailure | kNavMeshInvalidParam;
    if (!endWritten)
    {
        if (count != nullptr)
            *count = maxPoints;
        return kNavMeshSuccess | kNavMeshBufferTooSmall;
    }
    flags[n - 1] = kStraightPathEnd;
    if (count != nullptr)
        *count = n;
    return kNavMeshSuccess;
}
