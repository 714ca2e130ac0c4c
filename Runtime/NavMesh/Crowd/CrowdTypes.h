#pragma once
// The crowd's records: handles, the parameters an agent component passes, the avoidance
// sets, the agent and obstacle slots with their side records, and the nearby-wall list each
// agent carries. CrowdSimulation.h holds the crowd that keeps them.

#include <stdint.h>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/NavMesh/Crowd/PolygonCorridor.h"
#include "Runtime/NavMesh/Store/NavMeshTypes.h"

// [SECTION] CrowdHandle
//   bits  0-3   kind: 1 agent, 2 obstacle (0 never: the handle 0 names nothing)
//   bits  4-35  slot index
//   bits 36-51  generation of the slot, never 0
//   bits 52-63  zero
typedef uint64_t CrowdHandle;

enum CrowdHandleKind : uint32_t
{
    kCrowdHandleAgent = 1,
    kCrowdHandleObstacle = 2,
};

inline constexpr int kCrowdHandleSlotShift = 4;
inline constexpr int kCrowdHandleGenerationShift = 36;
inline constexpr uint64_t kCrowdHandleKindMask = 0xFull;
inline constexpr uint64_t kCrowdHandleGenerationMask = 0xFFFFull;

inline constexpr CrowdHandle MakeCrowdHandle(uint32_t kind, uint32_t slot, uint32_t generation)
{
    return ((uint64_t(generation) & kCrowdHandleGenerationMask) << kCrowdHandleGenerationShift) |
           (uint64_t(slot) << kCrowdHandleSlotShift) | (uint64_t(kind) & kCrowdHandleKindMask);
}
inline constexpr uint32_t GetCrowdHandleKind(CrowdHandle h) { return uint32_t(h & kCrowdHandleKindMask); }
inline constexpr uint32_t GetCrowdHandleSlot(CrowdHandle h) { return uint32_t(h >> kCrowdHandleSlotShift); }
inline constexpr uint32_t GetCrowdHandleGeneration(CrowdHandle h) { return uint32_t((h >> kCrowdHandleGenerationShift) & kCrowdHandleGenerationMask); }
static_assert(MakeCrowdHandle(1, 0xFFFFFFFFu, 0xFFFF) == 0x000FFFFFFFFFFFF1ull);

// The next generation of a freed slot: 65535 wraps to 1.
inline constexpr uint32_t NextCrowdGeneration(uint32_t generation)
{
    const uint32_t next = (generation + 1) & 0xFFFFu;
    return next == 0 ? 1 : next;
}

// [SECTION] Parameters and avoidance sets
enum CrowdUpdateFlags : uint8_t
{
    kCrowdObstacleAvoidance = 1u << 0,
    kCrowdAutoTraverseOffMeshLink = 1u << 1,
    kCrowdAutoBraking = 1u << 2,
    kCrowdAutoRepath = 1u << 3,
};

struct CrowdMemberParams
{
    float radius;
    float height;
    float acceleration;
    float maxSpeed;
    float stoppingDistance;
    uint8_t priority;  // 0-99, larger is more important
    uint8_t updateFlags;  // CrowdUpdateFlags
    uint8_t avoidanceType;  // 0-4
};

inline constexpr int kCrowdAvoidanceSetCount = 5;

struct AvoidanceSettings
{
    float velocityBias;
    float weightDesiredVelocity;
    float weightCurrentVelocity;
    float weightTimeToImpact;
    uint8_t sampleDivisions;  // used clamped to 1-7
    uint8_t sampleRings;  // used clamped to 1-3
    uint8_t refinementDepth;  // 0: no sampling, the pattern's centre
};

inline constexpr AvoidanceSettings kDefaultAvoidanceSettings = {0.7f, 0.2f, 0.1f, 2.0f, 7, 3, 3};

// [SECTION] States and flags
enum CrowdAgentState : uint8_t
{
    kCrowdAgentIdle = 0,
    kCrowdAgentWalking = 1,
    kCrowdAgentOnOffMeshLink = 2,
    kCrowdAgentWaitingForLink = 3,
};

enum CrowdTargetState : uint8_t
{
    kCrowdTargetNone = 0,
    kCrowdTargetRequesting = 1,
    kCrowdTargetWaitingForPath = 2,
};

enum CrowdAgentFlags : uint8_t
{
    kCrowdAgentActive = 1u << 0,
    kCrowdAgentBraking = 1u << 1,
    kCrowdAgentQueued = 1u << 2,
    kCrowdAgentStopped = 1u << 3,  // read by the step, set by nothing here
    kCrowdAgentHasTarget = 1u << 4,
    kCrowdAgentReplan = 1u << 5,
};

// [SECTION] NearbyWalls
inline constexpr int kNearbyWallMaxSegments = 8;
inline constexpr int kNearbyWallMaxPolygons = 16;
inline constexpr int kNearbyWallSegmentsPerPolygon = 18;
inline constexpr float kNearbyWallInvalid = 3.402823466e38f;

struct NearbyWallSegment
{
    Vector3f start;
    Vector3f end;
    float distanceSq;
};

class NavMeshQuery;
struct QueryFilter;

// The walls around an agent, nearest first; gathered again when the agent leaves its
// polygon or a quarter of the range.
struct NearbyWalls
{
    Vector3f centre;  // x FLT_MAX: not gathered
    PolygonRef polygon;
    float range;
    NearbyWallSegment segments[kNearbyWallMaxSegments];
    int32_t segmentCount;

    NearbyWalls() { Invalidate(); }
    void Invalidate()
    {
        centre = Vector3f(kNearbyWallInvalid, kNearbyWallInvalid, kNearbyWallInvalid);
        polygon = 0;
        range = 0.0f;
        segmentCount = 0;
    }
    void Update(PolygonRef firstPolygon, const Vector3f& position, const NavMeshQuery& query, const QueryFilter& filter, float range);
    // Keeps the list sorted by distance; a full list drops the farthest.
    void AddSegment(float distanceSq, const Vector3f& start, const Vector3f& end);
};

// [SECTION] Agent and obstacle slots
inline constexpr int kCrowdMaxNeighbours = 8;
inline constexpr int kCrowdMaxCorners = kCorridorMaxCorners;

struct CrowdNeighbour
{
    CrowdHandle handle;
    float ranking;
};

struct CrowdMember
{
    PolygonCorridor corridor;
    NearbyWalls walls;
    CrowdMemberParams params;
    CrowdNeighbour neighbours[kCrowdMaxNeighbours];
    int32_t neighbourCount;  // the next free slot while the slot is free
    PolygonRef cornerRefs[kCrowdMaxCorners];
    Vector3f corners[kCrowdMaxCorners];
    uint8_t cornerFlags[kCrowdMaxCorners];  // CorridorCornerFlags
    int32_t cornerCount;
    Vector3f position;
    Vector3f displacement;
    Vector3f desiredVelocity;
    Vector3f velocity;
    Vector3f newVelocity;
    Vector3f actualVelocity;  // the position before integration until the step's last phase
    float remainingDistance;  // -1 not measured
    float topologyTimer;
    float desiredSpeed;
    Vector3f requestedTarget;
    Vector3f targetPosition;
    PolygonRef targetPolygon;
    uint8_t targetState;  // CrowdTargetState
    uint8_t state;  // CrowdAgentState
    uint8_t flags;  // CrowdAgentFlags
    uint32_t generation;
};

struct CrowdLinkTraversal
{
    Vector3f startPosition;
    Vector3f linkStart;
    Vector3f linkEnd;
    PolygonRef linkRef;  // 0 when not on a link
    float travelled;
    float length;
};

enum CrowdObstacleShape : int32_t
{
    kCrowdObstacleFree = 0,
    kCrowdObstacleCapsule = 1,
    kCrowdObstacleBox = 2,
};

struct CrowdObstacle
{
    Vector3f position;
    Vector3f velocity;
    Vector3f extents;  // capsule: radius in x and z, half height in y
    Vector3f bounds;  // half size of the world box around the rotated shape
    Vector3f xAxis;
    Vector3f yAxis;
    Vector3f zAxis;
    int32_t shape;  // CrowdObstacleShape
    int32_t nextFree;
    uint32_t generation;
};
