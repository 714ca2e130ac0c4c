/*
 * Turns added, moved and removed obstacles into recarved navigation tiles, in three steps that
 * must run in this order: CollectCarveJobs, ScheduleCarveJobs, ApplyCarveResults. Slots and the
 * dirty lists gather changes between batches; collecting turns them into one job per affected tile
 * and clears the lists. m_Jobs and m_Results are parallel arrays whose storage the running jobs
 * point into, so neither may change size until the fence has been synced. Applying hands the
 * carved bytes to the manager, while discarding frees them.
 */
#include "Runtime/NavMesh/Carving/ObstacleCarving.h"

#include <algorithm>

#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/NavMesh/Carving/CarveTile.h"
#include "Runtime/NavMesh/Components/NavMeshObstacle.h"
#include "Runtime/NavMesh/Data/NavMeshData.h"
#include "Runtime/NavMesh/Manager/NavigationManager.h"
#include "Runtime/NavMesh/Store/NavMesh.h"

namespace obstacle_carving
{
    // Not the square root of 2: the grown tile box is part of which tiles get carved.
    constexpr float kTileGrowthPerRadius = 1.415f;
    constexpr int32_t kNoSurfaceYet = 0;  // no surface has ID 0
    constexpr int32_t kFreshSlotVersion = -1;

    // The batch in flight; only one at any time. The manager is carried here so that the
    // jobs never read the global pointer the main thread may clear.
    struct CarveJobData
    {
        int32_t jobCount;
        CarveJob* jobs;
        CarveResult* results;
        const NavigationManager* manager;
    };
    CarveJobData s_CarveJobData;

    constexpr float kCarveInfinity = __builtin_inff();
    // Minimum above maximum on all axes, so it overlaps no finite box. A new slot starts with it,
    // and its first refresh can then queue its "old" bounds without marking a tile.
    const MinMaxAABB kEmptyBox(Vector3f(kCarveInfinity, kCarveInfinity, kCarveInfinity),
                               Vector3f(-kCarveInfinity, -kCarveInfinity, -kCarveInfinity));

    bool OverlapsAny(const MinMaxAABB& box, const dynamic_array<MinMaxAABB>& boxes)
    {
        for (const MinMaxAABB& other : boxes)
        {
            if (MinMaxAABBOverlaps(box, other))
                return true;
        }
        return false;
    }

    bool HasSurface(const dynamic_array<int32_t>& sorted, int32_t surfaceID) { return std::binary_search(sorted.begin(), sorted.end(), surfaceID); }
}

bool CompareCarveShapes(const CarveShape& a, const CarveShape& b)
{
    if (a.centre.x != b.centre.x)
        return a.centre.x < b.centre.x;
    if (a.centre.z != b.centre.z)
        return a.centre.z < b.centre.z;
    if (a.centre.y != b.centre.y)
        return a.centre.y < b.centre.y;
    // The comparison is reversed here: with equal centres, squared extents of 9 sort before 4.
    return SqrMagnitude(a.extents) > SqrMagnitude(b.extents);
}

void CarveTileJob(void* jobData, unsigned index)
{
    using namespace obstacle_carving;
    const CarveJobData& data = *static_cast<const CarveJobData*>(jobData);
    CarveJob& job = data.jobs[index];
    CarveResult& result = data.results[index];
    // Marked as failed before anything can return early, so a tile without baked data ends up
    // removed when the batch is applied.
    result = CarveResult{nullptr, 0, kCarveResultFailed};
    const NavMeshTileData* baked = data.manager->GetBakedTileData(job.surfaceID, job.tileIndex);
    if (baked == nullptr)
        return;
    const NavMeshBuildSettings& settings = data.manager->GetSurfaceBuildSettings(job.surfaceID);
    // Slot order depends on which freed slots were reused. Sorting by geometry makes the carving
    // order follow from the shapes themselves. The array belongs to this job alone, so it can be
    // sorted in place.
    std::sort(job.shapes.begin(), job.shapes.end(), &CompareCarveShapes);
    const NavMeshTileBytes& bytes = baked->m_MeshData;
    const int32_t byteCount = bytes.size() > (size_t)INT32_MAX ? INT32_MAX : (int32_t)bytes.size();
    // The weld tolerance scales with the surface's cell size: a cell size of 0.16 gives 0.16 / 64
    // = 0.0025.
    result.status = CarveTile(&result.bytes, &result.byteCount, bytes.data(), byteCount, job.shapes.data(), (int32_t)job.shapes.size(),
                              job.surfacePosition, job.surfaceRotation, settings.agentHeight, settings.agentRadius,
                              settings.cellSize * kCarveWeldTolerancePerCell);
}

ObstacleCarving::ObstacleCarving()
    : m_DirtySurfaces(kMemAI), m_Slots(kMemAI), m_FreeSlots(kMemAI), m_DirtyBounds(kMemAI), m_Results(kMemAI)
{
}

ObstacleCarving::~ObstacleCarving()
{
    DiscardCarveResults();
}

// [SECTION] Slots
void ObstacleCarving::AddObstacle(NavMeshObstacle* obstacle, int32_t& handle)
{
    int32_t index;
    if (!m_FreeSlots.empty())
    {
        index = m_FreeSlots.back();
        m_FreeSlots.pop_back();
    }
    else
    {
        index = (int32_t)m_Slots.size();
        // The new element is not filled, so the assignments below must set all four fields. The
        // fields of a reused slot are stale and need the same treatment.
        m_Slots.resize_without_fill(m_Slots.size() + 1);
    }
    CarveSlot& slot = m_Slots[(size_t)index];
    slot.shape = CarveShape{};
    slot.carvedBounds = obstacle_carving::kEmptyBox;
    slot.obstacle = obstacle;
    slot.seenVersion = obstacle_carving::kFreshSlotVersion;
    handle = index;
}

// The slot is emptied but stays in the array, which keeps the handles of other obstacles valid.
// Its last carved bounds are queued so that the next collect visits the tiles it had cut. Setting
// the handle to -1 makes a second call return early instead of putting the index on the free stack
// twice.
void ObstacleCarving::RemoveObstacle(int32_t& handle)
{
    if (handle < 0 || (size_t)handle >= m_Slots.size())
        return;
    CarveSlot& slot = m_Slots[(size_t)handle];
    slot.obstacle = nullptr;
    m_DirtyBounds.push_back(slot.carvedBounds);
    m_FreeSlots.push_back(handle);
    handle = -1;
}

void ObstacleCarving::AddDirtySurface(int32_t surfaceID)
{
    // Inserting at the lower bound keeps the list sorted, which the binary search in HasSurface
    // relies on. Adding 5 to 3, 8 gives 3, 5, 8; adding it again changes nothing.
    int32_t* at = std::lower_bound(m_DirtySurfaces.begin(), m_DirtySurfaces.end(), surfaceID);
    if (at == m_DirtySurfaces.end() || *at != surfaceID)
        m_DirtySurfaces.insert(at, surfaceID);
}

// [SECTION] Batches
void ObstacleCarving::CopyOverlappingShapes(const MinMaxAABB& tileBox, dynamic_array<CarveShape>& out) const
{
    for (const CarveSlot& slot : m_Slots)
    {
        if (slot.obstacle != nullptr && MinMaxAABBOverlaps(slot.carvedBounds, tileBox))
            out.push_back(slot.shape);
    }
}

bool ObstacleCarving::TileNeedsCarving(const MinMaxAABB& tileBox, const dynamic_array<MinMaxAABB>& newBounds) const
{
    return obstacle_carving::OverlapsAny(tileBox, m_DirtyBounds) || obstacle_carving::OverlapsAny(tileBox, newBounds);
}

void ObstacleCarving::CollectCarveJobs(const NavigationManager& manager)
{
    using namespace obstacle_carving;
    // With no slots and no bounds left by a removal there is nothing to cut or restore. Dirty
    // surfaces stay listed for a later collect.
    if (m_Slots.empty() && m_DirtyBounds.empty())
        return;

    dynamic_array<MinMaxAABB> newBounds(kMemTempAlloc);
    for (CarveSlot& slot : m_Slots)
    {
        if (slot.obstacle == nullptr || slot.seenVersion == slot.obstacle->GetCarveVersion())
            continue;
        slot.seenVersion = slot.obstacle->GetCarveVersion();
        // The old bounds must be queued before the shape is overwritten, or the tiles the obstacle
        // has left would keep their holes. An obstacle moving from x = 0 to x = 20 thus marks the
        // tiles at both places.
        m_DirtyBounds.push_back(slot.carvedBounds);
        slot.obstacle->GetCarveShape(slot.shape);
        slot.carvedBounds = slot.shape.bounds;
        newBounds.push_back(slot.carvedBounds);
    }
    if (newBounds.empty() && m_DirtyBounds.empty() && m_DirtySurfaces.empty())
        return;

    dynamic_array<TileBoundsEntry> tiles(kMemTempAlloc);
    manager.CollectTileBounds(tiles);
    const NavMesh* store = manager.GetNavMesh();
    int32_t previousSurface = kNoSurfaceYet;
    bool dirtySurface = false;
    Vector3f position(0.0f, 0.0f, 0.0f);
    Quaternionf rotation = Quaternionf::identity;
    Matrix4x4f toWorld;
    toWorld.SetTR(position, rotation);
    const NavMeshBuildSettings* settings = nullptr;
    for (const TileBoundsEntry& tile : tiles)
    {
        // Transform, settings and dirty state are looked up once per run of tiles with the same
        // surface. The first tile differs from kNoSurfaceYet, so settings is set before it is
        // dereferenced.
        if (tile.surfaceID != previousSurface)
        {
            previousSurface = tile.surfaceID;
            settings = &manager.GetSurfaceBuildSettings(tile.surfaceID);
            position = Vector3f(0.0f, 0.0f, 0.0f);
            rotation = Quaternionf::identity;
            if (store != nullptr)
                store->GetSurfaceTransform(tile.surfaceID, position, rotation);
            toWorld.SetTR(position, rotation);
            dirtySurface = HasSurface(m_DirtySurfaces, tile.surfaceID);
        }
        // A radius of 0.5 grows the box by 0.7075 on each side, so a tile spanning x 0 to 10 is
        // tested as -0.7075 to 10.7075. An obstacle just outside the tile can therefore still cut
        // it.
        const float grow = kTileGrowthPerRadius * settings->agentRadius;
        const MinMaxAABB grown(Vector3f(tile.min.x - grow, tile.min.y, tile.min.z - grow),
                               Vector3f(tile.max.x + grow, tile.max.y + settings->agentHeight, tile.max.z + grow));
        MinMaxAABB worldBox = kEmptyBox;
        TransformMinMaxAABB(grown, toWorld, worldBox);

        CarveJob job{tile.surfaceID, tile.tileIndex, position, rotation, dynamic_array<CarveShape>(kMemAI)};
        bool keep = false;
        // On a dirty surface the changed bounds are not consulted: obstacles that have not moved
        // must cut its tiles too. Tiles under no shape get no job.
        if (dirtySurface)
        {
            CopyOverlappingShapes(worldBox, job.shapes);
            keep = !job.shapes.empty();
        }
        else
        {
            const bool old = OverlapsAny(worldBox, m_DirtyBounds);
            if (old || OverlapsAny(worldBox, newBounds))
                CopyOverlappingShapes(worldBox, job.shapes);
            // A job without shapes under old bounds restores the baked tile.
            keep = old || !job.shapes.empty();
        }
        if (keep)
            m_Jobs.push_back(std::move(job));
    }

    // Sized here, before scheduling, because the jobs write through a raw pointer into this array
    // by job index.
    m_Results.resize(m_Jobs.size(), CarveResult{nullptr, 0, kCarveResultCarved}, true);
    m_DirtySurfaces.clear();
    m_DirtyBounds.clear();
}

void ObstacleCarving::ScheduleCarveJobs(const NavigationManager& manager)
{
    using namespace obstacle_carving;
    if (m_Jobs.empty())
        return;
    // Filled before scheduling, since the jobs read it through the pointer passed below. It has
    // static storage and so outlives this call.
    s_CarveJobData = CarveJobData{(int32_t)m_Jobs.size(), m_Jobs.data(), m_Results.data(), &manager};
    ScheduleJobForEach(m_Fence, &CarveTileJob, &s_CarveJobData, (int)m_Jobs.size(), nullptr, kJobScheduleDirect);
}

void ObstacleCarving::ApplyCarveResults(NavigationManager& manager)
{
    if (m_Fence.HoldsJob())
        SyncFence(m_Fence);
    // The swaps reach other components through the manager; none of them may apply again.
    if (m_Applying)
        return;
    m_Applying = true;
    for (size_t i = 0; i < m_Jobs.size() && i < m_Results.size(); ++i)
    {
        const CarveJob& job = m_Jobs[i];
        CarveResult& result = m_Results[i];
        if (result.status == kCarveResultRestoreBaked)
        {
            manager.RestoreBakedTile(job.surfaceID, job.tileIndex);
            continue;
        }
        // The current tile goes first whatever the outcome. If the job failed or left no bytes,
        // nothing is added and the tile stays absent.
        manager.RemoveSurfaceTile(job.surfaceID, job.tileIndex);
        if (result.status == kCarveResultCarved && result.bytes != nullptr && result.byteCount >= 1)
            manager.AddCarvedTile(job.surfaceID, job.tileIndex, result.bytes, result.byteCount);
        else if (result.bytes != nullptr)
            FreeWithLabel(result.bytes, kMemAI);
        // The bytes have been handed over or freed by now. Clearing the pointer keeps
        // DiscardCarveResults from freeing them again.
        result.bytes = nullptr;
    }
    m_Jobs.clear();
    m_Results.free_memory();
    m_Applying = false;
}

void ObstacleCarving::DiscardCarveResults()
{
    // The wait comes first because running jobs still write results and read their shapes.
    // CarveResult has no destructor, so the bytes must be freed one by one before the array goes.
    if (m_Fence.HoldsJob())
        SyncFence(m_Fence);
    for (CarveResult& result : m_Results)
    {
        if (result.bytes != nullptr)
            FreeWithLabel(result.bytes, kMemAI);
    }
    m_Results.free_memory();
    m_Jobs.clear();
}
