// The navigation manager's loaded data: surfaces, the scenes that brought them, and the
// tile services that swap single tiles of a surface.
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/UnloadUnusedAssets.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/NavMesh/Carving/ObstacleCarving.h"
#include "Runtime/NavMesh/Data/NavMeshData.h"
#include "Runtime/NavMesh/Data/NavMeshSettings.h"
#include "Runtime/NavMesh/Manager/NavMeshBuildManager.h"
#include "Runtime/NavMesh/Manager/NavigationManager.h"
#include "Runtime/NavMesh/Query/HeightMeshQuery.h"
#include "Runtime/NavMesh/Store/NavMesh.h"
#include "Runtime/Objects/Persistence/AwakeFromLoadQueue.h"
#include "Runtime/Objects/Scenes/MorvaScene.h"
#include "Runtime/Objects/Scenes/RuntimeSceneManager.h"

namespace navigation_surfaces
{
    // The load modes in which a scene's settings managers are not installed in the table:
    // its NavMeshSettings is found among its loaded objects.
    constexpr int32_t kSceneLoadAdditiveWithoutManagers = 5;

    // The two known causes get a fixed message without the tile index; any other status is printed
    // in hexadecimal next to it.
    void ReportTileFailure(int tileIndex, NavMeshStatus status)
    {
        if (NavMeshStatusHasDetail(status, kNavMeshWrongMagic | kNavMeshWrongVersion))
            ErrorString("Loading NavMesh failed - wrong format. Please rebake the NavMesh.");
        else if (NavMeshStatusHasDetail(status, kNavMeshOutOfMemory))
            ErrorString("Loading NavMesh failed - out of memory.");
        else
            ErrorString(Format("Loading NavMesh tile #%d failed. Error code: %x", tileIndex, status).c_str());
    }

    // Both lists are checked because they can differ in length: the data's tile list may already
    // have changed while tileRefs still has its old size, until RemapSurfaceTileRefs runs. With 4
    // refs and 6 tiles, index 4 is refused. The sign test comes first so that a negative index is
    // never cast to size_t.
    bool IsTileIndex(const LoadedSurface& surface, int32_t tileIndex)
    {
        return tileIndex >= 0 && (size_t)tileIndex < surface.tileRefs.size() &&
               (size_t)tileIndex < surface.data->GetNavMeshTiles().size();
    }

    // A size above INT32_MAX is clamped, because a plain cast to the 32-bit count AddTile gets
    // could turn it negative.
    int32_t ByteCount(const NavMeshTileBytes& bytes) { return bytes.size() > (size_t)INT32_MAX ? INT32_MAX : (int32_t)bytes.size(); }
}

// [SECTION] The surfaces map
const LoadedSurface* NavigationManager::FindSurface(int32_t surfaceID) const
{
    // Binary search for the first entry whose ID is not smaller; it needs m_Surfaces sorted by
    // surfaceID, an order FindOrInsertSurface keeps. With IDs 2, 5, 9 and a search for 5, high
    // drops to 1, low rises to 1, and entry 1 is compared.
    size_t low = 0, high = m_Surfaces.size();
    while (low < high)
    {
        const size_t middle = (low + high) / 2;
        if (m_Surfaces[middle].surfaceID < surfaceID)
            low = middle + 1;
        else
            high = middle;
    }
    // low equals the size when all IDs are smaller, so the bound is tested before the entry is
    // read.
    return low < m_Surfaces.size() && m_Surfaces[low].surfaceID == surfaceID ? &m_Surfaces[low] : nullptr;
}

// The pointer leads into the m_Surfaces array, so it must not be used after an insertion or an
// erase.
LoadedSurface* NavigationManager::FindSurfaceForChange(int32_t surfaceID)
{
    return const_cast<LoadedSurface*>(static_cast<const NavigationManager*>(this)->FindSurface(surfaceID));
}

LoadedSurface& NavigationManager::FindOrInsertSurface(int32_t surfaceID)
{
    // Stops at the first ID that is not smaller, which is also where a new record keeps the order
    // FindSurface searches by: 5 added to 2 and 9 goes in at index 1.
    size_t at = 0;
    while (at < m_Surfaces.size() && m_Surfaces[at].surfaceID < surfaceID)
        ++at;
    if (at < m_Surfaces.size() && m_Surfaces[at].surfaceID == surfaceID)
        return m_Surfaces[at];
    LoadedSurface added;
    added.surfaceID = surfaceID;
    return *m_Surfaces.insert(m_Surfaces.begin() + (ptrdiff_t)at, std::move(added));
}

void NavigationManager::EraseSurface(int32_t surfaceID)
{
    // The distance from the start of the array turns the found pointer back into an index for the
    // erase.
    if (const LoadedSurface* surface = FindSurface(surfaceID))
        m_Surfaces.erase(m_Surfaces.begin() + (surface - m_Surfaces.data()));
}

// Compares buffer addresses, not contents. A baked tile is added in place, so its store data is
// the data's own buffer; a carved tile has a buffer of its own and gives false here even where its
// contents match.
bool NavigationManager::TileHoldsBytes(PolygonRef ref, const uint8_t* bytes) const
{
    if (m_NavMesh == nullptr || ref == 0 || bytes == nullptr)
        return false;
    const NavMeshTile* tile = m_NavMesh->GetTileForRef(ref);
    return tile != nullptr && tile->header != nullptr && tile->data == bytes;
}

// [SECTION] Loading and unloading
int32_t NavigationManager::LoadData(NavMeshData& data) { return LoadDataWithTransform(data, data.GetPosition(), data.GetRotation()); }

int32_t NavigationManager::LoadDataWithTransform(NavMeshData& data, const Vector3f& position, const Quaternionf& rotation)
{
    // InitializeNavMesh can fail and leave the store null, so it is tested again below.
    if (m_NavMesh == nullptr)
        InitializeNavMesh();
    if (m_NavMesh == nullptr)
        return 0;
    // The new surface goes into the table the carve jobs read.
    ApplyCarveResults();
    const int32_t surfaceID = AddSurfaceFromData(data, position, rotation);
    if (surfaceID == 0)
    {
        // The store may have been created just for this load, so a failed load must not leave it
        // behind unused.
        CleanupNavMeshIfUnused();
        return 0;
    }
    // Runs before CreateMissingComponents so that agents and links are attached to the mesh with
    // the obstacles already cut out.
    RecarveSurface(surfaceID);
    // Agents and links registered before the data came get their crowd members and
    // connections.
    CreateMissingComponents();
    return surfaceID;
}

// Fills the tile store and the height query, then records the refs that RemoveSurface needs to
// undo it. Tiles and height data are referenced, not copied, so the data has to outlive the
// surface. Returns 0 on failure.
int32_t NavigationManager::AddSurfaceFromData(NavMeshData& data, const Vector3f& position, const Quaternionf& rotation)
{
    const NavMeshBuildSettings& settings = data.GetNavMeshBuildSettings();
    // Before anything can fail: links placed later fall back to this data's agent size.
    m_LinkPlacementExtents = Vector3f(settings.agentRadius, settings.agentClimb, settings.agentRadius);
    if (m_NavMesh == nullptr || m_HeightQuery == nullptr)
        return 0;

    NavMeshTileList& tiles = data.GetNavMeshTiles();
    const int32_t surfaceID = m_NavMesh->AddSurface((int32_t)tiles.size(), settings, position, rotation);
    if (surfaceID == 0)
    {
        ErrorString("Loading NavMesh failed - out of memory.");
        return 0;
    }
    dynamic_array<PolygonRef> tileRefs(kMemDynamicArray);
    // One slot per tile of the data, at the same index, with 0 meaning that no tile is in the
    // store. The tile services rely on this pairing, so an empty tile keeps its slot.
    tileRefs.resize(tiles.size(), 0, true);
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        NavMeshTileBytes& bytes = tiles[i].m_MeshData;
        if (bytes.empty())
            continue;
        PolygonRef ref = 0;
        // Read in place: the bytes stay the data's.
        const NavMeshStatus status = m_NavMesh->AddTile(bytes.data(), navigation_surfaces::ByteCount(bytes), 0, surfaceID, &ref);
        if (NavMeshStatusFailed(status))
        {
            // Nothing of the failed load stays in the store: no record would ever remove it.
            for (PolygonRef added : tileRefs)
            {
                // Slots from the failed tile on are still 0: when tile 3 fails, only tiles 0 to 2
                // can be taken out here.
                if (added != 0)
                    m_NavMesh->RemoveTile(added, surfaceID, nullptr, nullptr);
            }
            // The surface goes after its tiles, because RemoveTile still has to name it.
            m_NavMesh->RemoveSurface(surfaceID);
            navigation_surfaces::ReportTileFailure((int)i, status);
            return 0;
        }
        tileRefs[i] = ref;
    }

    // Added only once all tiles are in, so the failure path above has no height data to take back.
    // The query keeps pointers into these lists.
    m_HeightQuery->AddSurface(surfaceID, data.GetHeightMeshes(), data.GetHeightmaps(), settings.cellSize, settings.agentClimb);

    dynamic_array<PolygonRef> linkRefs(kMemDynamicArray);
    for (const AutoOffMeshLinkData& link : data.GetOffMeshLinks())
    {
        // An area the flags cannot name gets no connection.
        if (link.m_Area >= kNavMeshAreaCount)
            continue;
        // The area doubles as a bit position in the flags: area 3 gives 1u << 3, which is 8.
        OffMeshRecordParams params;
        params.start = link.m_Start;
        params.end = link.m_End;
        params.up = Vector3f(0, 1, 0);
        params.width = 0.0f;
        params.costModifier = -1.0f;
        params.direction = link.m_LinkDirection;
        params.flags = 1u << link.m_Area;
        params.area = link.m_Area;
        params.linkType = link.m_LinkType;
        params.userID = 0;
        params.agentTypeID = data.GetAgentTypeID();
        const PolygonRef ref = m_NavMesh->AddOffMeshConnection(params, settings.agentRadius, settings.agentClimb);
        // A link that cannot be added is dropped and the load goes on, whereas a tile that fails
        // ends it.
        if (ref != 0)
            linkRefs.push_back(ref);
    }

    // The record is written last, so the early returns above leave the table as it was.
    LoadedSurface& surface = FindOrInsertSurface(surfaceID);
    surface.data = &data;
    surface.tileRefs = std::move(tileRefs);
    surface.linkRefs = std::move(linkRefs);
    return surfaceID;
}

void NavigationManager::RecarveSurface(int32_t surfaceID)
{
    if (m_Carving == nullptr)
        return;
    // Carved by the current obstacles before this returns.
    m_Carving->ApplyCarveResults(*this);
    // Earlier results are taken in before the obstacles are updated and the surface is marked
    // dirty, so the new jobs start from the current state. The second ApplyCarveResults then
    // brings in what those jobs produced.
    UpdateObstacles();
    m_Carving->AddDirtySurface(surfaceID);
    m_Carving->CollectCarveJobs(*this);
    m_Carving->ScheduleCarveJobs(*this);
    m_Carving->ApplyCarveResults(*this);
}

void NavigationManager::RemoveSurface(int32_t surfaceID)
{
    // Carve jobs read the surface table, so their results are taken in before a record is removed
    // from it.
    ApplyCarveResults();
    LoadedSurface* surface = FindSurfaceForChange(surfaceID);
    // An unknown ID ends here, and so does 0, the value of a failed load, for which no record is
    // made.
    if (surface == nullptr)
        return;
    if (m_HeightQuery != nullptr)
        m_HeightQuery->RemoveSurface(surfaceID);
    if (m_NavMesh != nullptr)
    {
        // These refs cover carved tiles as well, since AddCarvedTile stores its ref in the same
        // slot as the baked tile it replaces.
        for (PolygonRef ref : surface->tileRefs)
        {
            if (ref != 0)
                m_NavMesh->RemoveTile(ref, surfaceID, nullptr, nullptr);
        }
        for (PolygonRef ref : surface->linkRefs)
            m_NavMesh->RemoveOffMeshConnection(ref);
    }
    // Erasing the record invalidates the surface pointer, so both ref lists must have been walked
    // before this.
    EraseSurface(surfaceID);
    if (m_NavMesh != nullptr)
        m_NavMesh->RemoveSurface(surfaceID);
    CleanupNavMeshIfUnused();
}

void NavigationManager::UnloadData(NavMeshData& data)
{
    dynamic_array<int32_t> surfaceIDs(kMemTempAlloc);
    // The same data can be loaded more than once, each time as its own surface. The IDs are
    // collected first because RemoveSurface erases from m_Surfaces, which would upset a loop
    // running over it.
    GetSurfaceIDsOfData(data, surfaceIDs);
    for (int32_t surfaceID : surfaceIDs)
        RemoveSurface(surfaceID);
    for (size_t i = 0; i < m_DataInstances.size();)
    {
        if (m_DataInstances[i].data != &data)
        {
            ++i;
            continue;
        }
        // The entry moved in is looked at as well.
        m_DataInstances[i] = m_DataInstances.back();
        m_DataInstances.pop_back();
    }
    m_BuildManager->CancelForData(data);
}

// [SECTION] Scenes
void NavigationManager::AddSceneData(int32_t sceneHandle, NavMeshData* data)
{
    if (data == nullptr)
        return;
    // Data shared by several scenes is loaded once, and each scene gets an entry with the same
    // surface ID. If scenes 1 and 2 bring the same data and scene 1 loaded it as surface 7, scene
    // 2 only adds an entry with 7.
    int32_t surfaceID = 0;
    for (const NavMeshDataInstance& instance : m_DataInstances)
    {
        if (instance.data == data)
        {
            surfaceID = instance.surfaceID;
            break;
        }
    }
    // An entry left by a failed load holds 0, so the next scene with this data tries the load
    // again.
    if (surfaceID == 0)
        surfaceID = LoadData(*data);
    // Also a failed load: the scene's unload then finds its entry.
    m_DataInstances.push_back(NavMeshDataInstance{data, sceneHandle, surfaceID});
}

void NavigationManager::RemoveSceneData(int32_t sceneHandle)
{
    int32_t surfaceID = 0;
    for (size_t i = 0; i < m_DataInstances.size(); ++i)
    {
        if (m_DataInstances[i].sceneHandle != sceneHandle)
            continue;
        surfaceID = m_DataInstances[i].surfaceID;
        // The last entry fills the gap, so the order of m_DataInstances is not kept and nothing
        // may depend on it.
        m_DataInstances[i] = m_DataInstances.back();
        m_DataInstances.pop_back();
        break;
    }
    // The remaining entries act as a reference count: while one of them still names the surface,
    // it stays loaded.
    for (const NavMeshDataInstance& instance : m_DataInstances)
    {
        if (instance.surfaceID == surfaceID)
            return;
    }
    // With the ID 0, from an unknown scene or a failed load, RemoveSurface finds no record and
    // removes nothing.
    RemoveSurface(surfaceID);
}

void NavigationManager::SceneLoaded(int32_t sceneHandle, const AwakeFromLoadQueue& loaded, int32_t loadMode)
{
    NavMeshSettings* settings = nullptr;
    if (loadMode == kSceneLoadAdditive || loadMode == navigation_surfaces::kSceneLoadAdditiveWithoutManagers)
    {
        // The inner break leaves only one queue; the settings == nullptr condition then ends the
        // outer loop, so the first settings object found is used.
        for (int queue = 0; queue < AwakeFromLoadQueue::kQueueCount && settings == nullptr; ++queue)
        {
            for (const AwakeFromLoadQueue::Item& item : loaded.GetQueue(queue))
            {
                Object* object = Object::IDToPointer(item.instanceID);
                if (object != nullptr && object->Is<NavMeshSettings>())
                {
                    settings = static_cast<NavMeshSettings*>(object);
                    break;
                }
            }
        }
        // An additively loaded scene without settings brings no navigation data and gets no entry.
        if (settings == nullptr)
            return;
    }
    else
    {
        // In the other load modes the scene's settings are installed in the manager table, so they
        // are read from their slot. The type is checked before the cast.
        GameManager* manager = GetGameManagerIfExists(kNavMeshSettingsSlot);
        if (manager != nullptr && manager->Is<NavMeshSettings>())
            settings = static_cast<NavMeshSettings*>(manager);
    }
    AddSceneData(sceneHandle, settings != nullptr ? settings->GetNavMeshData().Get() : nullptr);
}

void NavigationManager::ScenesMerged(int32_t sourceHandle, int32_t destinationHandle)
{
    // RemoveSceneData looks entries up by handle, so they have to follow their objects into the
    // destination scene. The surfaces themselves stay loaded.
    for (NavMeshDataInstance& instance : m_DataInstances)
    {
        if (instance.sceneHandle == sourceHandle)
            instance.sceneHandle = destinationHandle;
    }
}

// The static callbacks look the manager up on each call and do nothing while there is none.
void NavigationManager::OnSceneLoaded(int sceneHandle, AwakeFromLoadQueue& loaded, int loadMode)
{
    if (NavigationManager* manager = GetNavigationManager())
        manager->SceneLoaded(sceneHandle, loaded, loadMode);
}

void NavigationManager::OnSceneUnloaded(int sceneHandle)
{
    if (NavigationManager* manager = GetNavigationManager())
        manager->RemoveSceneData(sceneHandle);
}

void NavigationManager::OnScenesMerged(MorvaScene* source, MorvaScene* destination)
{
    NavigationManager* manager = GetNavigationManager();
    if (manager != nullptr && source != nullptr && destination != nullptr)
        manager->ScenesMerged(source->GetHandle(), destination->GetHandle());
}

void NavigationManager::MarkUsedData(UnreferencedAssetCollector& collector)
{
    NavigationManager* manager = GetNavigationManager();
    if (manager == nullptr)
        return;
    // A surface holds its data by plain pointer and the store reads the tile bytes in place, so
    // the data must be marked as used or the unload could free it under a loaded surface.
    for (const LoadedSurface& surface : manager->m_Surfaces)
        MarkInstanceID(surface.data->GetInstanceID(), collector);
}

// [SECTION] Tile services
void NavigationManager::CollectTileBounds(dynamic_array<TileBoundsEntry>& out) const
{
    // A first pass counts the tiles so that out grows once. Entries are appended and what out
    // already holds is kept.
    size_t total = 0;
    for (const LoadedSurface& surface : m_Surfaces)
        total += surface.data->GetNavMeshTiles().size();
    out.reserve(out.size() + total);
    for (const LoadedSurface& surface : m_Surfaces)
    {
        const NavMeshTileList& tiles = surface.data->GetNavMeshTiles();
        for (size_t i = 0; i < tiles.size(); ++i)
        {
            const NavMeshTileBytes& bytes = tiles[i].m_MeshData;
            // A tile too short to hold a header, an empty one included, is left out. The entries
            // that follow keep their index in the data, so entry position and tile index can
            // differ.
            if (bytes.size() < sizeof(NavMeshHeader))
                continue;
            // The bounds come from the baked bytes, not from the store, so a tile that is carved
            // or currently removed is still listed.
            const NavMeshHeader* header = reinterpret_cast<const NavMeshHeader*>(bytes.data());
            out.push_back(TileBoundsEntry{header->boundsMin, header->boundsMax, surface.surfaceID, (int32_t)i});
        }
    }
}

// The index is checked against the data's list alone, as no ref is needed. The returned pointer
// leads into that list and holds only until the list changes.
const NavMeshTileData* NavigationManager::GetBakedTileData(int32_t surfaceID, int32_t tileIndex) const
{
    const LoadedSurface* surface = FindSurface(surfaceID);
    if (surface == nullptr || tileIndex < 0 || (size_t)tileIndex >= surface->data->GetNavMeshTiles().size())
        return nullptr;
    return &surface->data->GetNavMeshTiles()[(size_t)tileIndex];
}

const NavMeshBuildSettings& NavigationManager::GetSurfaceBuildSettings(int32_t surfaceID) const
{
    // Static, so that the reference returned for an unknown surface stays valid; it carries the
    // default settings.
    static const NavMeshBuildSettings kNoSurface;
    const LoadedSurface* surface = FindSurface(surfaceID);
    return surface != nullptr ? surface->data->GetNavMeshBuildSettings() : kNoSurface;
}

void NavigationManager::RemoveSurfaceTile(int32_t surfaceID, int32_t tileIndex)
{
    LoadedSurface* surface = FindSurfaceForChange(surfaceID);
    if (surface == nullptr || m_NavMesh == nullptr || !navigation_surfaces::IsTileIndex(*surface, tileIndex))
        return;
    // A reference to the slot, so that setting it to 0 below records the tile as absent and
    // RestoreBakedTile will not use a stale ref.
    PolygonRef& ref = surface->tileRefs[(size_t)tileIndex];
    m_NavMesh->RemoveTile(ref, surfaceID, nullptr, nullptr);
    ref = 0;
}

void NavigationManager::RestoreBakedTile(int32_t surfaceID, int32_t tileIndex)
{
    LoadedSurface* surface = FindSurfaceForChange(surfaceID);
    if (surface == nullptr || m_NavMesh == nullptr || !navigation_surfaces::IsTileIndex(*surface, tileIndex))
        return;
    NavMeshTileBytes& baked = surface->data->GetNavMeshTiles()[(size_t)tileIndex].m_MeshData;
    PolygonRef& current = surface->tileRefs[(size_t)tileIndex];
    if (current != 0)
    {
        // The baked tile is already in place, so it keeps its ref and nothing is rebuilt.
        if (TileHoldsBytes(current, baked.data()))
            return;
        // What sits in the slot is not the baked tile, for example a carved one, and has to leave
        // before the baked tile is added.
        m_NavMesh->RemoveTile(current, surfaceID, nullptr, nullptr);
        current = 0;
    }
    PolygonRef ref = 0;
    if (NavMeshStatusFailed(m_NavMesh->AddTile(baked.data(), navigation_surfaces::ByteCount(baked), 0, surfaceID, &ref)))
        ref = 0;
    // After a failed add the slot stays at 0, which the other tile services read as no tile.
    current = ref;
    if (ref != 0)
        CreateMissingComponents();
}

// Takes ownership of bytes on every path: they are freed here when the surface or index is gone or
// the add fails, and otherwise the store frees them because of kNavMeshTileFreeData. They must
// come from kMemAI.
void NavigationManager::AddCarvedTile(int32_t surfaceID, int32_t tileIndex, uint8_t* bytes, int32_t byteCount)
{
    LoadedSurface* surface = FindSurfaceForChange(surfaceID);
    if (surface == nullptr || m_NavMesh == nullptr || !navigation_surfaces::IsTileIndex(*surface, tileIndex))
    {
        FreeWithLabel(bytes, kMemAI);
        return;
    }
    PolygonRef ref = 0;
    if (NavMeshStatusFailed(m_NavMesh->AddTile(bytes, byteCount, kNavMeshTileFreeData, surfaceID, &ref)))
    {
        FreeWithLabel(bytes, kMemAI);
        ref = 0;
    }
    // The slot is overwritten without a look at its old ref, so the previous tile must already be
    // out, as RemoveSurfaceTile leaves it.
    surface->tileRefs[(size_t)tileIndex] = ref;
    if (ref != 0)
        CreateMissingComponents();
}

void NavigationManager::GetSurfaceIDsOfData(const NavMeshData& data, dynamic_array<int32_t>& out) const
{
    for (const LoadedSurface& surface : m_Surfaces)
    {
        if (surface.data == &data)
            out.push_back(surface.surfaceID);
    }
}

// Takes tiles out while their bytes still exist, since the store reads baked tiles in place. The
// slots remain, at 0, until RemapSurfaceTileRefs lines them up with the new list.
void NavigationManager::RemoveSurfaceTiles(int32_t surfaceID, const dynamic_array<int32_t>& tileIndices)
{
    // The data's tile list changes next.
    ApplyCarveResults();
    LoadedSurface* surface = FindSurfaceForChange(surfaceID);
    if (surface == nullptr || m_NavMesh == nullptr)
        return;
    for (int32_t index : tileIndices)
    {
        if (index < 0 || (size_t)index >= surface->tileRefs.size())
            continue;
        PolygonRef& ref = surface->tileRefs[(size_t)index];
        if (ref != 0)
            m_NavMesh->RemoveTile(ref, surfaceID, nullptr, nullptr);
        ref = 0;
    }
}

// Matches refs to a changed tile list by buffer address. With refs a, b, c and a list now holding
// b's buffer, a new one and a's buffer, the slots become b, 0, a, and c is removed from the store.
void NavigationManager::RemapSurfaceTileRefs(LoadedSurface& surface)
{
    const NavMeshTileList& tiles = surface.data->GetNavMeshTiles();
    // Copied first, because the slots are overwritten while the old refs are still being searched.
    dynamic_array<PolygonRef> old(surface.tileRefs);
    surface.tileRefs.resize(tiles.size(), 0, true);
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        PolygonRef taken = 0;
        for (size_t j = 0; j < old.size(); ++j)
        {
            if (TileHoldsBytes(old[j], tiles[i].m_MeshData.data()))
            {
                taken = old[j];
                // A ref that found its tile leaves the list, so it cannot be taken twice and is
                // spared by the removal below.
                old.erase(old.begin() + j);
                break;
            }
        }
        surface.tileRefs[i] = taken;
    }
    if (m_NavMesh == nullptr)
        return;
    // Left over are tiles whose buffer is no longer in the data, and carved tiles, whose bytes
    // never were the data's.
    for (PolygonRef ref : old)
    {
        if (ref != 0)
            m_NavMesh->RemoveTile(ref, surface.surfaceID, nullptr, nullptr);
    }
}

void NavigationManager::ReplaceSurfaceTiles(int32_t surfaceID, const NavMeshBuildSettings& settings, const dynamic_array<int32_t>& tileIndices)
{
    LoadedSurface* surface = FindSurfaceForChange(surfaceID);
    if (surface == nullptr || m_NavMesh == nullptr)
        return;
    ApplyCarveResults();
    // Must run before the loop: tileIndices count in the new tile list, and IsTileIndex would
    // refuse indices beyond the old number of slots.
    RemapSurfaceTileRefs(*surface);
    NavMeshTileList& tiles = surface->data->GetNavMeshTiles();
    for (int32_t index : tileIndices)
    {
        if (!navigation_surfaces::IsTileIndex(*surface, index))
            continue;
        NavMeshTileBytes& bytes = tiles[(size_t)index].m_MeshData;
        PolygonRef& current = surface->tileRefs[(size_t)index];
        if (current != 0)
        {
            // The remap already matched this tile to its current bytes, so there is nothing to
            // swap.
            if (TileHoldsBytes(current, bytes.data()))
                continue;
            m_NavMesh->RemoveTile(current, surfaceID, nullptr, nullptr);
            current = 0;
        }
        // A tile that has become empty stays out, with its slot at 0.
        if (bytes.data() == nullptr || bytes.empty())
            continue;
        PolygonRef ref = 0;
        if (NavMeshStatusFailed(m_NavMesh->AddTile(bytes.data(), navigation_surfaces::ByteCount(bytes), 0, surfaceID, &ref)))
            ref = 0;
        current = ref;
    }
    // The store gets the new settings before the surface is carved again, so that carving does not
    // work with the old ones.
    m_NavMesh->SetSurfaceBuildSettings(surfaceID, settings);
    RecarveSurface(surfaceID);
    CreateMissingComponents();
}
