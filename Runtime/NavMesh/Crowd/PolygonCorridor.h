#pragma once
// PolygonCorridor: an agent's path as the polygons from the one it stands on to the one of
// its target, with its position and target. Each step the crowd asks it for a few steering
// corners, moves its position along the surface and lets it absorb the polygons crossed.
// The crowd embeds one in every agent record.
//
// Rules:
// - position lies on the first path polygon, target on the last; a path whose first entry
//   is 0 means the agent is not on the mesh.
// - The path array only grows, in multiples of the granularity (label AI), and only in
//   Assign; every other operation works in fixed scratch and never writes past the array.
// - One agent per call; the queries passed in are used by this thread alone.

#include <stdint.h>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/NavMesh/Store/NavMeshTypes.h"

class NavMesh;
class NavMeshQuery;
struct QueryFilter;

enum PolygonCorridorFlags : uint8_t
{
    kCorridorPathValid = 1u << 0,  // holds at least one polygon that leads somewhere
    kCorridorPathPartial = 1u << 1,  // the search ended short of the target polygon
};

// The flags of the corners CollectCorners writes (those of the straight path).
enum CorridorCornerFlags : uint8_t
{
    kCorridorCornerEnd = 1u << 1,
    kCorridorCornerOffMeshLinkStart = 1u << 2,
};

inline constexpr int kCorridorGranularity = 32;
inline constexpr int kCorridorMaxCorners = 4;
// Fixed scratch of the operations.
inline constexpr int kCorridorSlideVisited = 16;
inline constexpr int kCorridorRaycastVisited = 32;
inline constexpr int kCorridorTopologyIterations = 8;
inline constexpr int kCorridorTopologyPath = 8;

class PolygonCorridor
{
public:
    PolygonCorridor();

    // Binds the mesh; the path array gets granularity (at least 1) entries, count 0, the
    // valid flag and the mesh's current off-mesh version as the planning stamp.
    void Init(const NavMesh* mesh, int granularity);
    // Installs a path (count elements; growing the array when it is short) and puts the
    // target onto its last polygon.
    void Assign(const Vector3f& target, const NavMeshQuery& query, const PolygonRef* path, int count, bool partial);
    // Slides the position towards newPosition along the surface and takes in the polygons
    // crossed; a failed slide clears the valid flag and changes nothing else. A move straight
    // up or down does nothing.
    void MoveStartPosition(const Vector3f& newPosition, const NavMeshQuery& query, const QueryFilter& filter);
    // Up to maximum steering points from the position: corners at the feet are dropped and
    // the list ends at the first off-mesh link start. success carries the straightening's
    // partial bit; a failed straightening answers its failure with count 0.
    NavMeshStatus CollectCorners(Vector3f* corners, uint8_t* flags, PolygonRef* refs, int* count, int maximum, const NavMeshQuery& query) const;
    // Along the corners to the end (+infinity when the last corner is not the end); without
    // corners the distance to the target when one polygon is left, else +infinity.
    float GetRemainingDistance(const Vector3f& position, const Vector3f* corners, const uint8_t* flags, int cornerCount) const;
    // The straight distance to the end (the target, or a last corner that is the end),
    // at most range; range itself when the last corner is not the end.
    float GetDistanceToEnd(const Vector3f& position, const Vector3f* corners, const uint8_t* flags, int cornerCount, float range) const;
    // Replaces the path's start by the polygons a raycast from the position towards next
    // crosses, when it (nearly) reaches next over more than one polygon.
    void ShortcutByVisibility(const Vector3f& next, NavMeshQuery& query, const QueryFilter& filter);
    // A short sliced search (8 iterations) from the first to the last polygon, finished at
    // the furthest polygon of the path it reached; true when its result replaced the start.
    bool ShortcutByTopology(NavMeshQuery& query, const QueryFilter& filter);
    // Steps over the off-mesh connection linkRef, which must have a polygon after it in the
    // path: the path then starts after it and the position is its end point. False, with
    // nothing changed, when the path does not hold it; false, with the path cut, when the
    // traversal points cannot be had.
    bool StepOverOffMeshLink(PolygonRef linkRef, const Vector3f& agentPosition, Vector3f& start, Vector3f& end, const NavMeshQuery& query);

    // The path after the agent moved forward: visited runs from the old first polygon to the
    // one reached. Never writes at or past capacity. The new count.
    static int MergeStart(PolygonRef* path, int count, int capacity, const PolygonRef* visited, int visitedCount);
    // The path after a shortcut from its first polygon: visited starts at the first polygon.
    static int ReplaceStart(PolygonRef* path, int count, int capacity, const PolygonRef* visited, int visitedCount);

    const Vector3f& GetPosition() const { return m_Position; }
    const Vector3f& GetTarget() const { return m_Target; }
    const NavMesh* GetNavMesh() const { return m_Mesh; }
    const PolygonRef* GetPath() const { return m_Path.data(); }
    int GetPathCount() const { return m_PathCount; }
    int GetCapacity() const { return int(m_Path.size()); }
    PolygonRef GetFirstPolygon() const { return m_PathCount > 0 ? m_Path[0] : 0; }
    PolygonRef GetLastPolygon() const { return m_PathCount > 0 ? m_Path[m_PathCount - 1] : 0; }
    int GetGranularity() const { return m_Granularity; }
    uint8_t GetFlags() const { return m_Flags; }
    void SetFlags(uint8_t flags) { m_Flags = flags; }
    bool IsValid() const { return (m_Flags & kCorridorPathValid) != 0; }
    bool IsPartial() const { return (m_Flags & kCorridorPathPartial) != 0; }
    uint32_t GetPlanningStamp() const { return m_PlanningStamp; }
    void SetPlanningStamp(uint32_t stamp) { m_PlanningStamp = stamp; }
    void SetPosition(const Vector3f& position) { m_Position = position; }

private:
    Vector3f m_Position;
    Vector3f m_Target;
    const NavMesh* m_Mesh;
    dynamic_array<PolygonRef> m_Path;  // its size is the capacity
    int32_t m_PathCount;
    int32_t m_Granularity;
    uint8_t m_Flags;  // PolygonCorridorFlags
    uint32_t m_PlanningStamp;  // off-mesh version when planned; 0 forces a replan
};
