/*
 * Stores the surfaces, tiles and links that polygon references resolve into. Surfaces lie in an
 * array sorted by ID, and each has a tile map sorted by coordinates that leads to slots in the
 * shared tile pool. AddTile needs an existing surface; it claims a slot, points the tile into the
 * caller's data and links it to its neighbours, and RemoveTile undoes those links before it frees
 * the slot. Links live in one pool and are chained by index from each polygon. A reference
 * combines slot, generation and polygon index.
 */
#include "Runtime/NavMesh/Store/NavMesh.h"

#include <string.h>

#include <atomic>

#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/NavMesh/Store/NavMeshStoreInternal.h"

namespace
{
// One counter for the process: IDs stay unique when a store is destroyed and made again.
std::atomic<uint32_t> s_NextSurfaceID{1};

// Slot indices below 2^28 - 1: a slot of all ones would read as a connection's tile field.
constexpr uint32_t kMaxTileSlots = 0xFFFFFFFu;
constexpr uint32_t kMaxLinks = 1u << 30;

constexpr float kStoreInfinity = __builtin_inff();
// Squared distance within which a placement counts as the identity.
constexpr float kIdentityPlacementEpsilonSq = 1e-5f * 1e-5f;

// Inverted infinite corners, so the first finite box replaces both of them without a special case
// for an empty surface.
MinMaxAABB EmptySurfaceBounds()
{
    return MinMaxAABB(Vector3f(kStoreInfinity, kStoreInfinity, kStoreInfinity), Vector3f(-kStoreInfinity, -kStoreInfinity, -kStoreInfinity));
}

// A NaN corner never enters the union.
void GrowSurfaceBounds(MinMaxAABB& bounds, const Vector3f& lo, const Vector3f& hi)
{
    for (int i = 0; i < 3; ++i)
    {
        if (lo[i] < bounds.m_Min[i])
            bounds.m_Min[i] = lo[i];
        if (hi[i] > bounds.m_Max[i])
            bounds.m_Max[i] = hi[i];
    }
}

bool IsIdentityPlacement(const Vector3f& position, const Quaternionf& rotation)
{
    // Written as a negated <= so that a NaN position counts as a real placement and not as the
    // identity.
    if (!(SqrMagnitude(position) <= kIdentityPlacementEpsilonSq))
        return false;
    const float dx = rotation.x, dy = rotation.y, dz = rotation.z;
    const float nearPositive = dx * dx + dy * dy + dz * dz + (rotation.w - 1.0f) * (rotation.w - 1.0f);
    // A quaternion and its negation are the same rotation, so w near -1 is accepted as well as w
    // near 1.
    const float nearNegative = dx * dx + dy * dy + dz * dz + (rotation.w + 1.0f) * (rotation.w + 1.0f);
    return nearPositive <= kIdentityPlacementEpsilonSq || nearNegative <= kIdentityPlacementEpsilonSq;
}

// A null header is what marks a slot as free; the rest of this file tests it before using a tile.
// The generation restarts at 1 here, so RemoveTile has to put its advanced value back afterwards.
void InitFreeTileSlot(NavMeshTile& tile)
{
    memset(&tile, 0, sizeof(tile));
    tile.generation = 1;
    tile.rotation = Quaternionf::identity;
}

void InitFreeLink(PolyLink& link)
{
    memset(&link, 0, sizeof(link));
}

// The neighbour coordinate on a side, false past the int32 range.
bool NeighbourTileCoordinates(int32_t tileX, int32_t tileZ, int side, int32_t& outX, int32_t& outZ)
{
    // Widened to 64 bits so that stepping past INT32_MAX or INT32_MIN is detected below and does
    // not overflow.
    int64_t x = tileX, z = tileZ;
    switch (side)
    {
        case kNavMeshSidePositiveX: ++x; break;
        case kNavMeshSidePositiveZ: ++z; break;
        case kNavMeshSideNegativeX: --x; break;
        default: --z; break;
    }
    if (x < INT32_MIN || x > INT32_MAX || z < INT32_MIN || z > INT32_MAX)
        return false;
    outX = int32_t(x);
    outZ = int32_t(z);
    return true;
}
}  // namespace

NavMesh::NavMesh()
    : m_Surfaces(nullptr), m_SurfaceCount(0), m_SurfaceCapacity(0),
      m_TileFreeHead(-1), m_TileCapacity(0), m_Tiles(nullptr),
      m_LinkFreeHead(-1), m_LinkCapacity(0), m_Links(nullptr),
      m_ConnectionFreeHead(-1), m_ConnectionCapacity(0), m_Connections(nullptr),
      m_FirstActiveConnection(-1), m_OffMeshVersion(1)
{
}

NavMesh::~NavMesh()
{
    for (uint32_t i = 0; i < m_TileCapacity; ++i)
    {
        NavMeshTile& tile = m_Tiles[i];
        if (tile.header == nullptr)
            continue;
        // The tile data belongs to the store only when the tile was added with this flag;
        // otherwise the caller still owns it. The first-links array was allocated by AddTile and
        // is freed in either case.
        if ((tile.flags & kNavMeshTileFreeData) != 0)
            FreeWithLabel(tile.data, kMemAI);
        FreeWithLabel(tile.firstLinks, kMemAI);
    }
    FreeWithLabel(m_Tiles, kMemAI);
    FreeWithLabel(m_Links, kMemAI);
    FreeWithLabel(m_Connections, kMemAI);
    for (int32_t i = 0; i < m_SurfaceCount; ++i)
        FreeWithLabel(m_Surfaces[i].record.tileMap, kMemAI);
    FreeWithLabel(m_Surfaces, kMemAI);
}

// ---------------------------------------------------------------------------------------
// [SECTION] Surfaces

NavMesh::SurfaceEntry* NavMesh::FindSurfaceEntry(int32_t surfaceID)
{
    return const_cast<SurfaceEntry*>(static_cast<const NavMesh*>(this)->FindSurfaceEntry(surfaceID));
}

// Binary search for the first ID not below surfaceID. With IDs 3, 5, 9 and a search for 5: mid 1
// sets hi to 1, mid 0 sets lo to 1, and entry 1 matches. It relies on InsertSurface keeping the
// array sorted.
const NavMesh::SurfaceEntry* NavMesh::FindSurfaceEntry(int32_t surfaceID) const
{
    int32_t lo = 0, hi = m_SurfaceCount;
    while (lo < hi)
    {
        const int32_t mid = lo + (hi - lo) / 2;
        if (m_Surfaces[mid].id < surfaceID)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < m_SurfaceCount && m_Surfaces[lo].id == surfaceID ? &m_Surfaces[lo] : nullptr;
}

// Callers check first that the ID is absent, as no duplicate is looked for here. Growth can move
// the array and insertion shifts its entries, so SurfaceRecord pointers obtained earlier must not
// be used after this call.
SurfaceRecord* NavMesh::InsertSurface(int32_t surfaceID)
{
    if (m_SurfaceCount == m_SurfaceCapacity)
    {
        const int32_t grown = m_SurfaceCapacity == 0 ? 4 : m_SurfaceCapacity * 2;
        void* moved = ReallocateWithLabel(m_Surfaces, size_t(grown) * sizeof(SurfaceEntry), 16, kMemAI, kAllocateOptionNone, __FILE__, __LINE__);
        // The old array and its capacity are kept when growth fails, so the store is unchanged.
        if (moved == nullptr)
            return nullptr;
        m_Surfaces = static_cast<SurfaceEntry*>(moved);
        m_SurfaceCapacity = grown;
    }
    int32_t at = 0;
    while (at < m_SurfaceCount && m_Surfaces[at].id < surfaceID)
        ++at;
    // Opens a gap at the sorted position; the ranges overlap, hence memmove. The gap still holds
    // the bytes of the entry that moved up, so every field is set below. Above all tileMap must
    // become null, or two surfaces would own the same map.
    memmove(static_cast<void*>(m_Surfaces + at + 1), static_cast<const void*>(m_Surfaces + at), size_t(m_SurfaceCount - at) * sizeof(SurfaceEntry));
    ++m_SurfaceCount;
    SurfaceEntry& entry = m_Surfaces[at];
    entry.id = surfaceID;
    entry.record.buildSettings = NavMeshBuildSettings();
    entry.record.worldBounds = EmptySurfaceBounds();
    entry.record.rotation = Quaternionf::identity;
    entry.record.position = Vector3f(0.0f, 0.0f, 0.0f);
    entry.record.tileMap = nullptr;
    entry.record.tileMapCount = 0;
    entry.record.tileMapCapacity = 0;
    return &entry.record;
}

// Grows the map to exactly count entries and never shrinks it; a count of 0 or less succeeds at
// once. The limit keeps the size in bytes within int32. On failure the existing map remains
// usable.
bool NavMesh::ReserveTileMap(SurfaceRecord& surface, int64_t count)
{
    if (count <= surface.tileMapCapacity)
        return true;
    if (count > INT32_MAX / int64_t(sizeof(NavMeshTileMapEntry)))
        return false;
    void* moved = ReallocateWithLabel(surface.tileMap, size_t(count) * sizeof(NavMeshTileMapEntry), 16, kMemAI, kAllocateOptionNone,
                                      __FILE__, __LINE__);
    if (moved == nullptr)
        return false;
    surface.tileMap = static_cast<NavMeshTileMapEntry*>(moved);
    surface.tileMapCapacity = int32_t(count);
    return true;
}

// Orders entries by tileX and then tileZ. When nothing matches, the result is the index at which
// the entry would have to be inserted. With (0,0), (0,2), (1,0) and a search for (0,1), mid 1 sets
// hi to 1, mid 0 sets lo to 1, and 1 is returned with found false.
int32_t NavMesh::FindTileMapEntry(const SurfaceRecord& surface, int32_t tileX, int32_t tileZ, bool& found)
{
    int32_t lo = 0, hi = surface.tileMapCount;
    while (lo < hi)
    {
        const int32_t mid = lo + (hi - lo) / 2;
        const NavMeshTileMapEntry& e = surface.tileMap[mid];
        if (e.tileX < tileX || (e.tileX == tileX && e.tileZ < tileZ))
            lo = mid + 1;
        else
            hi = mid;
    }
    found = lo < surface.tileMapCount && surface.tileMap[lo].tileX == tileX && surface.tileMap[lo].tileZ == tileZ;
    return lo;
}

int32_t NavMesh::AddSurface(int32_t tileCount, const NavMeshBuildSettings& settings, const Vector3f& position, const Quaternionf& rotation)
{
    int32_t id;
    // 0 is the failure result and so is never handed out. The lookup is needed because
    // SetSurfaceBuildSettings can create a surface under an ID of the caller's choosing, and
    // because the counter wraps after 2^32 steps.
    do
        id = int32_t(s_NextSurfaceID.fetch_add(1, std::memory_order_relaxed));
    while (id == 0 || FindSurfaceEntry(id) != nullptr);

    SurfaceRecord* record = InsertSurface(id);
    if (record == nullptr)
        return 0;
    record->buildSettings = settings;
    record->position = position;
    record->rotation = rotation;
    // Only a hint: the map grows as tiles come when this cannot be had.
    ReserveTileMap(*record, tileCount);
    return id;
}

// Frees the record and its tile map but not the tiles. RemoveTile looks the surface up, so a
// surface's tiles have to be removed before the surface itself. The entries behind it shift down,
// which invalidates pointers to their records.
void NavMesh::RemoveSurface(int32_t surfaceID)
{
    SurfaceEntry* entry = FindSurfaceEntry(surfaceID);
    if (entry == nullptr)
        return;
    FreeWithLabel(entry->record.tileMap, kMemAI);
    const int32_t at = int32_t(entry - m_Surfaces);
    memmove(static_cast<void*>(m_Surfaces + at), static_cast<const void*>(m_Surfaces + at + 1), size_t(m_SurfaceCount - at - 1) * sizeof(SurfaceEntry));
    --m_SurfaceCount;
}

void NavMesh::SetSurfaceBuildSettings(int32_t surfaceID, const NavMeshBuildSettings& settings)
{
    SurfaceEntry* entry = FindSurfaceEntry(surfaceID);
    // An unknown ID gets a new record with identity placement and an empty map. Border links that
    // already exist are not recomputed: AddTile reads cellSize from the settings at the moment it
    // links a tile.
    SurfaceRecord* record = entry != nullptr ? &entry->record : InsertSurface(surfaceID);
    if (record != nullptr)
        record->buildSettings = settings;
}

NavMeshStatus NavMesh::GetSurfaceTransform(int32_t surfaceID, Vector3f& position, Quaternionf& rotation) const
{
    const SurfaceEntry* entry = FindSurfaceEntry(surfaceID);
    if (entry == nullptr)
        return kNavMeshFailure;
    position = entry->record.position;
    rotation = entry->record.rotation;
    return kNavMeshSuccess;
}

const SurfaceRecord* NavMesh::GetSurface(int32_t surfaceID) const
{
    const SurfaceEntry* entry = FindSurfaceEntry(surfaceID);
    return entry != nullptr ? &entry->record : nullptr;
}

// ---------------------------------------------------------------------------------------
// [SECTION] Tiles and references

NavMeshStatus NavMesh::AddTile(uint8_t* data, int32_t dataSize, uint32_t flags, int32_t surfaceID, PolygonRef* outRef)
{
    // A negative size is passed on as 0 so that the conversion to size_t cannot turn it into a
    // huge length. Nothing in the data is read here before this check has succeeded.
    const NavMeshStatus valid = ValidateNavMeshTile(data, dataSize < 0 ? 0 : size_t(dataSize));
    if (NavMeshStatusFailed(valid))
        return valid;
    SurfaceEntry* surfaceEntry = FindSurfaceEntry(surfaceID);
    if (surfaceEntry == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    SurfaceRecord& surface = surfaceEntry->record;
    const NavMeshHeader* header = reinterpret_cast<const NavMeshHeader*>(data);

    // Everything that can fail is had before anything changes.
    bool mapped;
    const int32_t mapAt = FindTileMapEntry(surface, header->tileX, header->tileZ, mapped);
    if (!mapped && surface.tileMapCount == surface.tileMapCapacity &&
        !ReserveTileMap(surface, surface.tileMapCapacity < 4 ? 4 : int64_t(surface.tileMapCapacity) * 2))
        return kNavMeshFailure | kNavMeshOutOfMemory;
    int32_t* firstLinks = nullptr;
    if (header->polygonCount > 0)
    {
        // The contents are undefined until ConnectInternalLinks sets each head to -1, which must
        // happen before anything walks or extends a list.
        firstLinks = static_cast<int32_t*>(AllocateWithLabel(size_t(header->polygonCount) * sizeof(int32_t), 16, kMemAI,
                                                             kAllocateOptionNone, __FILE__, __LINE__));
        if (firstLinks == nullptr)
            return kNavMeshFailure | kNavMeshOutOfMemory;
    }
    // Taking a slot may grow the tile pool, so the tile is addressed by index until this is done
    // and the pointer is formed only later.
    const int32_t slot = navmesh_store::TakePoolEntry(m_Tiles, m_TileCapacity, m_TileFreeHead, &NavMeshTile::nextFree, kMaxTileSlots,
                                                      InitFreeTileSlot);
    if (slot < 0)
    {
        FreeWithLabel(firstLinks, kMemAI);
        return kNavMeshFailure | kNavMeshOutOfMemory;
    }

    // The tile map: a tile at the same coordinates is replaced in the map (it stays loaded).
    if (mapped)
        surface.tileMap[mapAt].slot = slot;
    else
    {
        memmove(static_cast<void*>(surface.tileMap + mapAt + 1), static_cast<const void*>(surface.tileMap + mapAt),
                size_t(surface.tileMapCount - mapAt) * sizeof(NavMeshTileMapEntry));
        surface.tileMap[mapAt] = NavMeshTileMapEntry{header->tileX, header->tileZ, slot};
        ++surface.tileMapCount;
    }

    // Centre and half extents: a side from 2 to 6 becomes centre 4 and extent 2. The box is then
    // placed in the world with the surface's transform.
    const AABB localBox((header->boundsMin + header->boundsMax) * 0.5f, (header->boundsMax - header->boundsMin) * 0.5f);
    AABB worldBox;
    TransformAABBByPositionRotation(localBox, surface.position, surface.rotation, worldBox);
    // These bounds only grow. RemoveTile does not shrink them, so they can be larger than the
    // union of the tiles still loaded.
    GrowSurfaceBounds(surface.worldBounds, worldBox.GetMin(), worldBox.GetMax());

    NavMeshTileLayout layout;
    ComputeNavMeshTileLayout(*header, layout);
    NavMeshTile& tile = m_Tiles[slot];
    tile.surfaceID = surfaceID;
    tile.header = header;
    tile.firstLinks = firstLinks;
    // Nothing is copied: these pointers and the header refer into the caller's data, which must
    // therefore stay in place and unchanged until the tile is removed.
    tile.vertices = reinterpret_cast<const Vector3f*>(data + layout.vertices);
    tile.polygons = reinterpret_cast<const TilePolygon*>(data + layout.polygons);
    tile.detailRanges = reinterpret_cast<const PolygonDetailRange*>(data + layout.detailRanges);
    tile.detailVertices = reinterpret_cast<const Vector3f*>(data + layout.detailVertices);
    tile.detailTriangles = reinterpret_cast<const DetailTriangle*>(data + layout.detailTriangles);
    tile.nodes = header->nodeCount > 0 ? reinterpret_cast<const TileBVNode*>(data + layout.nodes) : nullptr;
    tile.data = data;
    tile.dataSize = dataSize;
    tile.flags = flags;
    tile.nextFree = -1;
    // A placement within the tolerance is stored as the exact identity, so that the transformed
    // flag and the stored values agree.
    if (IsIdentityPlacement(surface.position, surface.rotation))
    {
        tile.rotation = Quaternionf::identity;
        tile.position = Vector3f(0.0f, 0.0f, 0.0f);
        tile.transformed = 0;
    }
    else
    {
        tile.rotation = surface.rotation;
        tile.position = surface.position;
        tile.transformed = 1;
    }

    // Polygon index 0 leaves the low bits clear, so the reference of polygon i can be formed by
    // OR-ing i into it.
    const PolygonRef tileRef = MakePolygonRef(uint32_t(slot), tile.generation, 0);
    ConnectInternalLinks(tile, tileRef);

    const float tolerance = surface.buildSettings.cellSize;
    static const int kLinkedSides[4] = {kNavMeshSidePositiveX, kNavMeshSidePositiveZ, kNavMeshSideNegativeX, kNavMeshSideNegativeZ};
    for (int side : kLinkedSides)
    {
        int32_t nx, nz;
        if (!NeighbourTileCoordinates(header->tileX, header->tileZ, side, nx, nz))
            continue;
        bool found;
        const int32_t at = FindTileMapEntry(surface, nx, nz, found);
        if (!found)
            continue;
        // The map names one tile per coordinate pair, the latest added, so a replaced tile that is
        // still loaded gains no links here.
        const int32_t neighbour = surface.tileMap[at].slot;
        // Links are made in both directions, since each polygon lists only its own outgoing links.
        // The second call sees the shared border from the neighbour, hence the opposite side.
        LinkTileBorder(slot, neighbour, side, tolerance);
        LinkTileBorder(neighbour, slot, NavMeshOppositeSide(side), tolerance);
    }

    AttachOffMeshConnectionsToTile(slot);
    if (outRef != nullptr)
        *outRef = tileRef;
    return kNavMeshSuccess;
}

// The surfaceID must be the one the tile was added under. The data is freed here when the store
// owns it, and outData then receives null; otherwise ownership stays with the caller, who gets the
// pointer and size back. The output parameters are not written when the call fails.
NavMeshStatus NavMesh::RemoveTile(PolygonRef tileRef, int32_t surfaceID, uint8_t** outData, int32_t* outSize)
{
    NavMeshTile* tile = ResolveTile(tileRef);
    if (tile == nullptr || tile->header == nullptr || tile->surfaceID != surfaceID)
        return kNavMeshFailure | kNavMeshInvalidParam;
    SurfaceEntry* surfaceEntry = FindSurfaceEntry(surfaceID);
    if (surfaceEntry == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    SurfaceRecord& surface = surfaceEntry->record;
    const int32_t slot = int32_t(tile - m_Tiles);
    const PolygonRef baseRef = MakePolygonRef(uint32_t(slot), tile->generation, 0);

    // A newer tile at the same coordinates keeps its entry.
    bool found;
    const int32_t at = FindTileMapEntry(surface, tile->header->tileX, tile->header->tileZ, found);
    if (found && surface.tileMap[at].slot == slot)
    {
        memmove(static_cast<void*>(surface.tileMap + at), static_cast<const void*>(surface.tileMap + at + 1),
                size_t(surface.tileMapCount - at - 1) * sizeof(NavMeshTileMapEntry));
        --surface.tileMapCount;
    }

    // The links go while the header, the first-links array and the generation are still in place:
    // the removal resolves references, and for a polygon linked within the tile that means
    // references into this very tile.
    UnconnectTileLinks(*tile, baseRef);
    UnlinkNeighboursFrom(surface, *tile, baseRef);
    DetachOffMeshConnectionsFromTile(baseRef);

    if ((tile->flags & kNavMeshTileFreeData) != 0)
    {
        // The header lies inside this block, so the coordinates and the polygon count must not be
        // read from here on.
        FreeWithLabel(tile->data, kMemAI);
        if (outData != nullptr)
            *outData = nullptr;
        if (outSize != nullptr)
            *outSize = 0;
    }
    else
    {
        if (outData != nullptr)
            *outData = tile->data;
        if (outSize != nullptr)
            *outSize = tile->dataSize;
    }
    FreeWithLabel(tile->firstLinks, kMemAI);

    // Read before the slot is reset to generation 1. The next tile in this slot then carries
    // another generation, which tells its references apart from those handed out for the removed
    // tile.
    const uint32_t generation = navmesh_store::NextGeneration(tile->generation);
    InitFreeTileSlot(*tile);
    tile->generation = generation;
    tile->nextFree = m_TileFreeHead;
    m_TileFreeHead = slot;
    return kNavMeshSuccess;
}

NavMeshTile* NavMesh::ResolveTile(PolygonRef ref)
{
    return const_cast<NavMeshTile*>(static_cast<const NavMesh*>(this)->ResolveTile(ref));
}

const NavMeshTile* NavMesh::GetTileForRef(PolygonRef ref) const
{
    return ResolveTile(ref);
}

bool NavMesh::IsValidRef(PolygonRef ref) const
{
    if (ref == 0)
        return false;
    if (IsOffMeshConnectionRef(ref))
        return ResolveConnection(ref) != nullptr;
    // The header test rejects free slots, and the index test rejects references past the tile's
    // last polygon.
    const NavMeshTile* tile = ResolveTile(ref);
    return tile != nullptr && tile->header != nullptr && GetPolygonRefIndex(ref) < uint32_t(tile->header->polygonCount);
}

const NavMeshTile* NavMesh::GetTileAt(int32_t surfaceID, int32_t tileX, int32_t tileZ) const
{
    const SurfaceEntry* entry = FindSurfaceEntry(surfaceID);
    if (entry == nullptr)
        return nullptr;
    bool found;
    const int32_t at = FindTileMapEntry(entry->record, tileX, tileZ, found);
    // Of several tiles added at the same coordinates, this is the latest, because AddTile
    // overwrites the slot in the map entry.
    return found ? &m_Tiles[entry->record.tileMap[at].slot] : nullptr;
}

// The tile has to be an element of this store's pool, because its slot is computed from its
// address. A null, foreign or free tile gives 0.
PolygonRef NavMesh::GetTileRef(const NavMeshTile* tile) const
{
    if (tile == nullptr || tile < m_Tiles || tile >= m_Tiles + m_TileCapacity || tile->header == nullptr)
        return 0;
    return MakePolygonRef(uint32_t(tile - m_Tiles), tile->generation, 0);
}

// Range check only: a free slot is returned too, with a null header, so callers that walk the
// slots have to test the header.
const NavMeshTile* NavMesh::GetTile(int32_t slot) const
{
    return slot >= 0 && uint32_t(slot) < m_TileCapacity ? &m_Tiles[slot] : nullptr;
}

void NavMesh::ConnectInternalLinks(NavMeshTile& tile, PolygonRef tileRef)
{
    for (int32_t i = 0; i < tile.header->polygonCount; ++i)
    {
        tile.firstLinks[i] = -1;
        const TilePolygon& polygon = tile.polygons[i];
        // Added front first from the last edge, so the list runs in ascending edge order.
        for (int j = polygon.vertexCount - 1; j >= 0; --j)
        {
            // Read as signed: an entry of 1 or more is the neighbour's polygon index plus 1, so 5
            // links to polygon 4. Zero and entries with the top bit set make no internal link.
            const int16_t entry = int16_t(polygon.edgeNeighbours[j]);
            if (entry >= 1)
                AddLinkTo(&tile.firstLinks[i], tileRef | uint64_t(entry - 1), uint8_t(j), kNavMeshNoSide, 0, 0);
        }
    }
}

// Empties the list of each polygon in the tile and, for each link, removes one link back from its
// target. Afterwards all heads are negative, so the first-links array can be freed without losing
// pool entries.
void NavMesh::UnconnectTileLinks(NavMeshTile& tile, PolygonRef tileRef)
{
    for (int32_t i = 0; i < tile.header->polygonCount; ++i)
    {
        const PolygonRef polygonRef = tileRef | uint64_t(i);
        // Popped before its reverse is removed: a polygon that names itself as a neighbour
        // has its other self-links taken by that removal, never this one twice.
        while (tile.firstLinks[i] >= 0)
        {
            const int32_t index = tile.firstLinks[i];
            tile.firstLinks[i] = m_Links[index].next;
            const PolygonRef target = m_Links[index].target;
            RemoveLinkBetween(target, polygonRef);
            ReleaseLink(index);
        }
    }
}

// Runs after UnconnectTileLinks and takes out what that pass could not reach. It scans each
// polygon of the tiles mapped at the four adjacent coordinates, so that no link there keeps a
// reference to the removed tile.
void NavMesh::UnlinkNeighboursFrom(const SurfaceRecord& surface, const NavMeshTile& tile, PolygonRef tileRef)
{
    // Border links are made from each side separately and need not pair up (a polygon keeps
    // at most four matches; the edges are compared from the linking side), so a neighbour
    // may hold links into this tile that no link of this tile's answers.
    static const int kSides[4] = {kNavMeshSidePositiveX, kNavMeshSidePositiveZ, kNavMeshSideNegativeX, kNavMeshSideNegativeZ};
    for (int side : kSides)
    {
        int32_t nx, nz;
        if (!NeighbourTileCoordinates(tile.header->tileX, tile.header->tileZ, side, nx, nz))
            continue;
        bool found;
        const int32_t at = FindTileMapEntry(surface, nx, nz, found);
        if (!found)
            continue;
        NavMeshTile& neighbour = m_Tiles[surface.tileMap[at].slot];
        if (&neighbour == &tile)
            continue;
        for (int32_t i = 0; i < neighbour.header->polygonCount; ++i)
        {
            // Points at the field that holds the current index, either the list head or the
            // previous link's next, so both are unhooked in the same way. After a removal it stays
            // put, because the field already names the following link.
            int32_t* link = &neighbour.firstLinks[i];
            while (*link >= 0)
            {
                const int32_t index = *link;
                const PolygonRef target = m_Links[index].target;
                // Connection references are ruled out first, since they do not name a tile whose
                // fields could be compared.
                if (!IsOffMeshConnectionRef(target) && PolygonRefsShareTile(target, tileRef))
                {
                    *link = m_Links[index].next;
                    ReleaseLink(index);
                }
                else
                    link = &m_Links[index].next;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------
// [SECTION] Polygons and links

int32_t NavMesh::TakeLink()
{
    return navmesh_store::TakePoolEntry(m_Links, m_LinkCapacity, m_LinkFreeHead, &PolyLink::next, kMaxLinks, InitFreeLink);
}

// The link must already be unhooked from its list, because next is overwritten to chain it into
// the free list. Callers read next beforehand.
void NavMesh::ReleaseLink(int32_t index)
{
    m_Links[index].target = 0;
    m_Links[index].next = m_LinkFreeHead;
    m_LinkFreeHead = index;
}

bool NavMesh::AddLinkTo(int32_t* firstLink, PolygonRef target, uint8_t edge, uint8_t side, uint8_t rangeMin, uint8_t rangeMax)
{
    // firstLink lies in a tile's first-links array or a connection record, neither of
    // which moves when the link pool grows.
    const int32_t index = TakeLink();
    // On failure the list is left as it was.
    if (index < 0)
        return false;
    PolyLink& link = m_Links[index];
    link.target = target;
    link.edge = edge;
    link.side = side;
    link.rangeMin = rangeMin;
    link.rangeMax = rangeMax;
    // Inserted at the front, so a list runs in the reverse order of insertion;
    // ConnectInternalLinks depends on this for its edge order.
    link.next = *firstLink;
    *firstLink = index;
    return true;
}

// Returns the address of the list head and not its value, so that RemoveLinkBetween can unhook the
// first link by writing through it. Null when the reference does not resolve.
int32_t* NavMesh::FirstLinkSlot(PolygonRef ref)
{
    if (IsOffMeshConnectionRef(ref))
    {
        OffMeshRecord* connection = ResolveConnection(ref);
        return connection != nullptr ? &connection->firstLink : nullptr;
    }
    const NavMeshTile* tile;
    const TilePolygon* polygon;
    if (NavMeshStatusFailed(GetTileAndPolygon(ref, &tile, &polygon)) || tile == nullptr)
        return nullptr;
    return &tile->firstLinks[GetPolygonRefIndex(ref)];
}

// Removes at most one link, the first that leads to the target. UnconnectTileLinks calls it once
// per outgoing link, so parallel links between the same two polygons are taken one at a time. No
// match, or a reference that does not resolve, changes nothing.
void NavMesh::RemoveLinkBetween(PolygonRef from, PolygonRef to)
{
    int32_t* head = FirstLinkSlot(from);
    if (head == nullptr)
        return;
    int32_t* at = head;
    while (*at >= 0)
    {
        const int32_t index = *at;
        PolyLink& link = m_Links[index];
        if (link.target == to)
        {
            *at = link.next;
            // On a connection's link, edge is the index of its end, 0 or 1. That end is marked as
            // attached to no polygon, in step with the link that goes. The connection resolves
            // here because FirstLinkSlot has just resolved it.
            if (IsOffMeshConnectionRef(from) && link.edge < 2)
                ResolveConnection(from)->ends[link.edge].polygon = 0;
            ReleaseLink(index);
            return;
        }
        at = &link.next;
    }
}

const PolyLink* NavMesh::GetFirstLink(PolygonRef ref) const
{
    // The cast only lets a const method share the lookup; the head is read and not written.
    int32_t* head = const_cast<NavMesh*>(this)->FirstLinkSlot(ref);
    return head != nullptr ? GetLink(*head) : nullptr;
}

uint32_t NavMesh::GetPolygonFlags(PolygonRef ref) const
{
    uint32_t flags;
    // The local needs no initial value, because the callee writes 0 before it resolves the
    // reference.
    GetPolygonFlagsAndArea(ref, &flags, nullptr);
    return flags;
}

uint8_t NavMesh::GetPolygonArea(PolygonRef ref) const
{
    uint8_t area;
    GetPolygonFlagsAndArea(ref, nullptr, &area);
    return area;
}

// Both outputs are zeroed up front, so a reference that does not resolve yields flags 0 and area
// 0. Either pointer may be null when its value is not wanted.
void NavMesh::GetPolygonFlagsAndArea(PolygonRef ref, uint32_t* outFlags, uint8_t* outArea) const
{
    if (outFlags != nullptr)
        *outFlags = 0;
    if (outArea != nullptr)
        *outArea = 0;
    uint32_t flags = 0;
    uint8_t area = 0;
    if (IsOffMeshConnectionRef(ref))
    {
        const OffMeshRecord* connection = ResolveConnection(ref);
        if (connection == nullptr)
            return;
        flags = connection->flags;
        area = connection->area;
    }
    else
    {
        const NavMeshTile* tile;
        const TilePolygon* polygon;
        if (NavMeshStatusFailed(GetTileAndPolygon(ref, &tile, &polygon)) || polygon == nullptr)
            return;
        flags = polygon->flags;
        area = polygon->area;
    }
    if (outFlags != nullptr)
        *outFlags = flags;
    if (outArea != nullptr)
        *outArea = area;
}

// Returns the vertex count, or 0 for a connection or an unresolved reference. outVertices needs
// room for that many vertices, which are copied as the tile stores them, without its placement.
// outNeighbours needs vertex count times slotsPerEdge entries. Either may be null.
int NavMesh::GetPolygonGeometry(PolygonRef ref, Vector3f* outVertices, PolygonRef* outNeighbours, int slotsPerEdge) const
{
    if (IsOffMeshConnectionRef(ref))
        return 0;
    const NavMeshTile* tile;
    const TilePolygon* polygon;
    if (NavMeshStatusFailed(GetTileAndPolygon(ref, &tile, &polygon)) || polygon == nullptr)
        return 0;
    const int vertexCount = polygon->vertexCount;
    if (outVertices != nullptr)
        for (int j = 0; j < vertexCount; ++j)
            outVertices[j] = tile->vertices[polygon->vertexIndices[j]];
    if (outNeighbours != nullptr && slotsPerEdge > 0)
    {
        // 0 marks an unused entry, and the fill loop below recognises a free place by it, so the
        // whole table is cleared first.
        for (int k = 0; k < vertexCount * slotsPerEdge; ++k)
            outNeighbours[k] = 0;
        for (const PolyLink* link = GetLink(tile->firstLinks[GetPolygonRefIndex(ref)]); link != nullptr; link = GetLink(link->next))
        {
            if (IsOffMeshConnectionRef(link->target) || link->edge >= vertexCount)
                continue;
            // Each edge owns a run of slotsPerEdge entries: with 4 slots, edge 2 fills entries 8
            // to 11. Links beyond the run's size are dropped.
            PolygonRef* row = outNeighbours + link->edge * slotsPerEdge;
            for (int k = 0; k < slotsPerEdge; ++k)
                if (row[k] == 0)
                {
                    row[k] = link->target;
                    break;
                }
        }
    }
    return vertexCount;
}
