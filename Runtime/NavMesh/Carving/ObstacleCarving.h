#pragma once
// [SECTION] ObstacleCarving: keeps the tiles of every loaded surface cut by the carving
// obstacles. One slot per carving NavMeshObstacle (its index is the obstacle's carve
// handle); a slot whose obstacle's carveVersion moved is refreshed, and every tile whose
// grown box overlaps the old or the new shape bounds is carved again, always from the
// surface's baked bytes, one job per tile. The results are swapped into the tile store on
// the main thread: a carved tile (the store owns its bytes), the baked tile again, or none.
//
// Frame: the navigation manager collects and schedules after the scripts' Update and applies
// at the start of its next navigation phase (at once when the world is not playing), and
// before it changes a surface or its tiles. Collect runs only after the previous batch was
// applied.
//
// Threads: everything runs on the main thread except CarveTileJob, which reads the one
// process-wide job data block, its job, the baked tile bytes and the manager's surface
// table, and writes only its own result and its job's shape order. The fence is the only
// synchronisation. Nothing here logs.
//
// Tile boxes are grown by 1.415 x agentRadius in x and z and by agentHeight at the top, then
// moved to world space by the surface transform; boxes that only touch overlap.

#include <stdint.h>

#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Managers/LabelledContainers.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/NavMesh/Carving/CarveShape.h"

class NavigationManager;
class NavMeshObstacle;

struct CarveSlot
{
    CarveShape shape;  // as of the last refresh
    MinMaxAABB carvedBounds;  // the area this slot's obstacle carves
    NavMeshObstacle* obstacle;  // null while free; not owned
    int32_t seenVersion;  // the obstacle's carveVersion at the last refresh; -1 when new
};

// One tile to carve.
struct CarveJob
{
    int32_t surfaceID;
    int32_t tileIndex;  // into the surface data's tile list
    Vector3f surfacePosition;
    Quaternionf surfaceRotation;
    dynamic_array<CarveShape> shapes;  // label AI: copies of the shapes over the tile
};

enum CarveResultStatus : int32_t
{
    kCarveResultCarved = 0,  // bytes may be null: nothing left, or no memory
    kCarveResultRestoreBaked = 1,
    kCarveResultFailed = 2,  // or not processed
};

struct CarveResult
{
    uint8_t* bytes;  // label AI, alignment 16; null for none
    int32_t byteCount;
    int32_t status;  // CarveResultStatus
};

// CarveTile welds vertices closer than the surface's cellSize times this (cellSize / 64).
inline constexpr float kCarveWeldTolerancePerCell = 0.015625f;

// Centre x, z, y ascending; equal centres put the larger squared extents first.
bool CompareCarveShapes(const CarveShape& a, const CarveShape& b);

// The job function: carves job index of the batch in the job data block.
void CarveTileJob(void* jobData, unsigned index);

class ObstacleCarving
{
public:
    ObstacleCarving();
    // Waits for a running batch; carved bytes never applied are freed.
    ~ObstacleCarving();
    ObstacleCarving(const ObstacleCarving&) = delete;
    ObstacleCarving& operator=(const ObstacleCarving&) = delete;

    // [SECTION] Slots (the last freed slot is reused first)
    void AddObstacle(NavMeshObstacle* obstacle, int32_t& handle);
    // Only with a handle other than -1; the slot's carved bounds become dirty.
    void RemoveObstacle(int32_t& handle);
    // Every tile of the surface is checked against every obstacle at the next collect.
    void AddDirtySurface(int32_t surfaceID);

    // [SECTION] Batches
    void CollectCarveJobs(const NavigationManager& manager);
    void ScheduleCarveJobs(const NavigationManager& manager);
    void ApplyCarveResults(NavigationManager& manager);
    // Waits for a running batch and drops it unapplied (its carved bytes freed): the
    // surfaces its jobs read are about to go.
    void DiscardCarveResults();

    // [SECTION] State
    int32_t GetSlotCount() const { return (int32_t)m_Slots.size(); }
    const CarveSlot& GetSlot(int32_t index) const { return m_Slots[(size_t)index]; }
    int32_t GetJobCount() const { return (int32_t)m_Jobs.size(); }
    const CarveJob& GetJob(int32_t index) const { return m_Jobs[(size_t)index]; }
    const dynamic_array<int32_t>& GetDirtySurfaces() const { return m_DirtySurfaces; }
    const dynamic_array<MinMaxAABB>& GetDirtyBounds() const { return m_DirtyBounds; }
    bool IsBatchRunning() const { return m_Fence.HoldsJob(); }

private:
    bool TileNeedsCarving(const MinMaxAABB& tileBox, const dynamic_array<MinMaxAABB>& newBounds) const;
    // The shapes of every occupied slot whose carved bounds overlap the box, in slot order.
    void CopyOverlappingShapes(const MinMaxAABB& tileBox, dynamic_array<CarveShape>& out) const;

    JobFence m_Fence;
    dynamic_array<int32_t> m_DirtySurfaces;  // ascending, no duplicates
    LabelledVector<CarveJob, kMemAI> m_Jobs;
    dynamic_array<CarveSlot> m_Slots;
    dynamic_array<int32_t> m_FreeSlots;  // a stack
    dynamic_array<MinMaxAABB> m_DirtyBounds;
    dynamic_array<CarveResult> m_Results;  // one per job
    bool m_Applying = false;
};
