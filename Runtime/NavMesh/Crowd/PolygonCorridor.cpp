/*
 * Keeps an agent's route over the navigation mesh as an array of polygon references plus a
 * position and a target. Assign stores a route, and MoveStartPosition slides the position along
 * the surface and repairs the front of the array to match. The two shortcut methods splice a
 * better beginning onto the same array, while StepOverOffMeshLink cuts off everything up to and
 * including a link. CollectCorners turns the array into steering points, which the two distance
 * methods then measure. The front entry is used throughout as the polygon under the position, so
 * path and position have to change together.
 */
#include "Runtime/NavMesh/Crowd/PolygonCorridor.h"

#include <string.h>

#include "Runtime/Core/Math/VectorOps.h"
#include "Runtime/NavMesh/Query/NavMeshQuery.h"
#include "Runtime/NavMesh/Query/QueryFilter.h"
#include "Runtime/NavMesh/Store/NavMesh.h"

namespace nav_corridor
{
constexpr float kCornerAtFeetSq = 0.0001f;  // 0.01 in x and z
constexpr float kVisibleFraction = 0.99f;
constexpr float kInfinity = __builtin_inff();

struct CommonPolygon
{
    int pathIndex;  // -1 when none
    int visitedIndex;  // the smallest visited index holding it
};

// The furthest path polygon that visited holds.
CommonPolygon FindFurthestCommon(const PolygonRef* path, int count, const PolygonRef* visited, int visitedCount)
{
    // Both indices stay -1 when the lists share no polygon, and callers test pathIndex for that.
    CommonPolygon common{-1, -1};
    for (int i = count - 1; i >= 0; --i)
    {
        bool found = false;
        // There is no break after a match, so a lower j overwrites a higher one: for visited A, B,
        // A the match on A ends at index 0.
        for (int j = visitedCount - 1; j >= 0; --j)
            if (path[i] == visited[j])
            {
                common.pathIndex = i;
                common.visitedIndex = j;
                found = true;
            }
        if (found)
            break;
    }
    return common;
}

// Height is ignored, so points directly above one another count as the same place.
float DistanceXZSq(const Vector3f& a, const Vector3f& b)
{
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}
}  // namespace nav_corridor

PolygonCorridor::PolygonCorridor()
    : m_Position(0.0f, 0.0f, 0.0f), m_Target(0.0f, 0.0f, 0.0f), m_Mesh(nullptr), m_Path(kMemAI), m_PathCount(0), m_Granularity(kCorridorGranularity),
      m_Flags(0), m_PlanningStamp(0)
{
}

void PolygonCorridor::Init(const NavMesh* mesh, int granularity)
{
    m_Mesh = mesh;
    // At least 1, because Assign divides by it.
    m_Granularity = granularity < 1 ? 1 : granularity;
    // The array only grows here; a larger one from earlier use is kept.
    if (int(m_Path.size()) < m_Granularity)
        m_Path.resize(size_t(m_Granularity), 0, true);
    m_PathCount = 0;
    m_Flags = kCorridorPathValid;
    m_PlanningStamp = mesh != nullptr ? mesh->GetOffMeshVersion() : 0;
}

void PolygonCorridor::Assign(const Vector3f& target, const NavMeshQuery& query, const PolygonRef* path, int count, bool partial)
{
    if (count < 0 || path == nullptr)
        count = 0;
    if (int(m_Path.size()) < count)
    {
        // Rounds up to a whole number of granules: 10 polygons with granularity 4 give (10 + 3) /
        // 4 * 4 = 12.
        const int rounded = (count + m_Granularity - 1) / m_Granularity * m_Granularity;
        m_Path.resize(size_t(rounded), 0, true);
    }
    m_Target = target;
    if (count > 0)
        memmove(m_Path.data(), path, size_t(count) * sizeof(PolygonRef));
    m_PathCount = count;
    // An empty path never gets the valid flag, but it can still be marked partial.
    m_Flags = uint8_t((count != 0 ? kCorridorPathValid : 0) | (partial ? kCorridorPathPartial : 0));
    // The target is projected onto the last polygon of the path; with no path it stays as given.
    if (count > 0)
        query.ProjectToPolygon(m_Target, m_Path[count - 1], target);
}

void PolygonCorridor::MoveStartPosition(const Vector3f& newPosition, const NavMeshQuery& query, const QueryFilter& filter)
{
    // A change in height alone is not a move.
    if (newPosition.x == m_Position.x && newPosition.z == m_Position.z)
        return;
    PolygonRef visited[kCorridorSlideVisited];
    int visitedCount = 0;
    Vector3f reached;
    // An empty path has no front polygon to slide from, so it takes the same failure branch as a
    // failed slide.
    const NavMeshStatus status = m_PathCount > 0
        ? query.SlideAlongSurface(m_Path[0], m_Position, newPosition, filter, reached, visited, &visitedCount, kCorridorSlideVisited)
        : kNavMeshFailure | kNavMeshInvalidParam;
    if (NavMeshStatusFailed(status))
    {
        // Only the valid flag is dropped; position and path keep their last values.
        m_Flags &= uint8_t(~kCorridorPathValid);
        return;
    }
    m_PathCount = MergeStart(m_Path.data(), m_PathCount, int(m_Path.size()), visited, visitedCount);
    // Must follow the merge, which puts the polygon just reached at index 0.
    query.ProjectToPolygon(m_Position, m_Path[0], reached);
}

// Joins the walked polygons, reversed, to the rest of the path and returns the new length. With
// path A, B, C, D and visited A, B, E the furthest common polygon is B, at index 1 in both; E, B
// replace A, B and the result is E, B, C, D. Without a common polygon the path is left alone.
int PolygonCorridor::MergeStart(PolygonRef* path, int count, int capacity, const PolygonRef* visited, int visitedCount)
{
    const nav_corridor::CommonPolygon common = nav_corridor::FindFurthestCommon(path, count, visited, visitedCount);
    if (common.pathIndex < 0)
        return count;
    int visitedPart = visitedCount - common.visitedIndex;
    if (visitedPart > capacity)
        visitedPart = capacity;
    const int tailStart = common.pathIndex + 1 < count ? common.pathIndex + 1 : count;
    int tail = count - tailStart > 0 ? count - tailStart : 0;
    // When space runs out, the far end of the path is dropped, never the polygons near the agent.
    if (visitedPart + tail > capacity)
        tail = capacity - visitedPart;
    // The tail has to move before the front is written, or the loop below could overwrite it.
    if (tail > 0)
        memmove(path + visitedPart, path + tailStart, size_t(tail) * sizeof(PolygonRef));
    // The visited polygons go in front, the one reached first.
    for (int i = 0; i < visitedPart; ++i)
        path[i] = visited[visitedCount - 1 - i];
    return visitedPart + tail;
}

// Unlike MergeStart, visited is copied in forward order, since it leads from the start onwards.
// With path A, B, C, D and visited A, X, C the common polygon is C; A, X go in front of C, D,
// giving A, X, C, D.
int PolygonCorridor::ReplaceStart(PolygonRef* path, int count, int capacity, const PolygonRef* visited, int visitedCount)
{
    const nav_corridor::CommonPolygon common = nav_corridor::FindFurthestCommon(path, count, visited, visitedCount);
    // A match at visited index 0 leaves nothing to put in front of it, so the path is kept whole.
    if (common.pathIndex < 0 || common.visitedIndex <= 0)
        return count;
    int prefix = common.visitedIndex;
    if (prefix > capacity)
        prefix = capacity;
    int kept = count - common.pathIndex > 0 ? count - common.pathIndex : 0;
    if (prefix + kept > capacity)
        kept = capacity - prefix;
    if (kept > 0)
        memmove(path + prefix, path + common.pathIndex, size_t(kept) * sizeof(PolygonRef));
    for (int i = 0; i < prefix; ++i)
        path[i] = visited[i];
    return prefix + kept;
}

NavMeshStatus PolygonCorridor::CollectCorners(Vector3f* corners, uint8_t* flags, PolygonRef* refs, int* count, int maximum,
                                              const NavMeshQuery& query) const
{
    int n = 0;
    const NavMeshStatus status = query.StraightenPath(m_Position, m_Target, m_Path.data(), m_PathCount, corners, flags, refs, &n, maximum);
    if (NavMeshStatusFailed(status))
    {
        *count = 0;
        return status;
    }
    // Corners at the feet are passed already; a link start there is still to be taken.
    int first = 0;
    while (first < n && (flags[first] & kCorridorCornerOffMeshLinkStart) == 0 && nav_corridor::DistanceXZSq(corners[first], m_Position) <= nav_corridor::kCornerAtFeetSq)
        ++first;
    if (first > 0)
    {
        // Corners, flags and refs are parallel arrays, so all three shift by the same amount.
        n -= first;
        memmove(static_cast<void*>(corners), corners + first, size_t(n) * sizeof(Vector3f));
        memmove(flags, flags + first, size_t(n));
        memmove(refs, refs + first, size_t(n) * sizeof(PolygonRef));
    }
    // Never plan past a link.
    for (int i = 0; i < n; ++i)
        if ((flags[i] & kCorridorCornerOffMeshLinkStart) != 0)
        {
            // The link start itself stays as the last corner.
            n = i + 1;
            break;
        }
    *count = n;
    // Of the query's detail bits, only the partial result is passed on.
    return kNavMeshSuccess | (status & kNavMeshPartialResult);
}

// Sums the legs from position through the corners. The result is infinite unless the last corner
// is the end of the path, because the length beyond it is unknown.
float PolygonCorridor::GetRemainingDistance(const Vector3f& position, const Vector3f* corners, const uint8_t* flags, int cornerCount) const
{
    if (cornerCount > 0)
    {
        if ((flags[cornerCount - 1] & kCorridorCornerEnd) == 0)
            return nav_corridor::kInfinity;
        float distance = Magnitude(corners[0] - position);
        for (int i = 1; i < cornerCount; ++i)
            distance += Magnitude(corners[i] - corners[i - 1]);
        return distance;
    }
    // Without corners, a straight line is used only when a single polygon is left.
    return m_PathCount == 1 ? Magnitude(m_Target - position) : nav_corridor::kInfinity;
}

// A straight-line distance capped at range, unlike the summed legs of GetRemainingDistance. If the
// corners stop short of the end, it returns range itself.
float PolygonCorridor::GetDistanceToEnd(const Vector3f& position, const Vector3f* corners, const uint8_t* flags, int cornerCount, float range) const
{
    float distance;
    if (cornerCount == 0)
        distance = Magnitude(m_Target - position);
    else if ((flags[cornerCount - 1] & kCorridorCornerEnd) != 0)
        distance = Magnitude(corners[cornerCount - 1] - position);
    else
        distance = range;
    return distance < range ? distance : range;
}

void PolygonCorridor::ShortcutByVisibility(const Vector3f& next, NavMeshQuery& query, const QueryFilter& filter)
{
    if (m_PathCount <= 0)
        return;
    PolygonRef visited[kCorridorRaycastVisited];
    int visitedCount = 0;
    NavRaycastResult hit;
    if (NavMeshStatusFailed(query.Raycast(m_Path[0], m_Position, next, filter, hit, visited, &visitedCount, kCorridorRaycastVisited)))
        return;
    // More than one visited polygon means the ray left the front polygon, and a fraction above
    // 0.99 counts as reaching next. A blocked ray leaves the path as it was.
    if (visitedCount > 1 && hit.hitFraction > nav_corridor::kVisibleFraction)
        m_PathCount = ReplaceStart(m_Path.data(), m_PathCount, int(m_Path.size()), visited, visitedCount);
}

bool PolygonCorridor::ShortcutByTopology(NavMeshQuery& query, const QueryFilter& filter)
{
    // With two polygons or fewer there is nothing in between to shorten.
    if (m_PathCount <= 2)
        return false;
    if (NavMeshStatusFailed(query.BeginPathSearch(m_Path[0], m_Path[m_PathCount - 1], m_Position, m_Target, filter)))
        return false;
    // The iteration cap bounds the work of one call, so the search may stop before it reaches the
    // last polygon.
    query.ContinuePathSearch(kCorridorTopologyIterations, nullptr);
    int found = 0;
    if (NavMeshStatusFailed(query.FinishPathSearchNear(&found, m_Path.data(), m_PathCount)))
        return false;
    PolygonRef result[kCorridorTopologyPath];
    int resultCount = 0;
    if (NavMeshStatusFailed(query.GetPathSearchResult(result, &resultCount, kCorridorTopologyPath)) || resultCount == 0)
        return false;
    m_PathCount = ReplaceStart(m_Path.data(), m_PathCount, int(m_Path.size()), result, resultCount);
    // True means the search gave a result, even if ReplaceStart found nothing to change.
    return true;
}

bool PolygonCorridor::StepOverOffMeshLink(PolygonRef linkRef, const Vector3f& agentPosition, Vector3f& start, Vector3f& end,
                                          const NavMeshQuery& query)
{
    const NavMesh* mesh = m_Mesh != nullptr ? m_Mesh : query.GetNavMesh();
    int at = 0;
    while (at < m_PathCount && m_Path[at] != linkRef)
        ++at;
    // Stepping over a link that ends the path would leave the agent on no polygon.
    if (at >= m_PathCount - 1 || mesh == nullptr || linkRef == 0)
        return false;
    // Both neighbours are read before the memmove below overwrites them; before is 0 when the link
    // is at the front.
    const PolygonRef before = at > 0 ? m_Path[at - 1] : 0;
    const PolygonRef after = m_Path[at + 1];

    // Drops the link and all before it: with 5 polygons and the link at index 1, 3 remain and the
    // polygon after the link becomes the front.
    m_PathCount -= at + 1;
    memmove(m_Path.data(), m_Path.data() + at + 1, size_t(m_PathCount) * sizeof(PolygonRef));

    const OffMeshRecord* record = mesh->GetOffMeshRecord(linkRef);
    if (record == nullptr)
        return false;
    // Only a link with width takes the agent's position into account for its traversal points.
    const NavMeshStatus status = record->width > 0.0f ? mesh->GetOffMeshTraversalPoints(before, linkRef, after, agentPosition, start, end)
                                                      : mesh->GetOffMeshTraversalPoints(before, linkRef, start, end);
    if (NavMeshStatusFailed(status))
        return false;
    // The agent is placed at the far end of the link at once, matching the new front polygon; the
    // caller gets start and end for the crossing itself.
    m_Position = end;
    return true;
}
