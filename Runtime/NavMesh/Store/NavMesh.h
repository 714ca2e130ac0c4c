#pragma once
// [SECTION] NavMesh: the run-time tile store of the navigation module.
// Holds every loaded tile of every loaded navigation data set ("surface"), gives each
// polygon a PolygonRef, links neighbouring polygons (inside a tile, across tile borders and
// to off-mesh connections) and answers the box, nearest-polygon and segment queries the
// query object, the crowd and the carver build on.
//
// Sections: [SECTION] Records, [SECTION] Surfaces, [SECTION] Tiles and references,
// [SECTION] Polygons and links, [SECTION] Off-mesh connections, [SECTION] Polygon queries,
// [SECTION] Border linking.
//
// Rules:
// - Records live in three pools (tiles, links, connections), arrays with embedded free
//   lists that grow by reallocation; everything is addressed by index or reference, so a
//   pointer a call returns is good only until the next call that adds a tile, link or
//   connection.
// - Tile bytes are used in place (tile format: NavMeshTileFormat.h); geometry stays in the
//   surface's local space, and the queries convert world positions with the surface's
//   placement.
// - No locks: the store is changed on the main thread only, while no job reads it; any
//   number of threads may read it (queries included) between changes. Nothing here logs:
//   failures come back as NavMeshStatus, 0 or null.

#include <stdint.h>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/NavMesh/Data/NavMeshBuildSettings.h"
#include "Runtime/NavMesh/Store/NavMeshTileFormat.h"
#include "Runtime/NavMesh/Store/NavMeshTypes.h"

struct Vector2f;

// ---------------------------------------------------------------------------------------
// [SECTION] Records

enum NavMeshTileFlags : uint32_t
{
    kNavMeshTileFreeData = 1u << 0,  // the store owns the bytes and frees them (label AI)
};

// The run-time record of one tile slot. A free slot has no header.
struct NavMeshTile
{
    int32_t surfaceID;
    uint32_t generation;  // 16-bit value, never 0
    const NavMeshHeader* header;
    int32_t* firstLinks;  // per polygon: its first PolyLink, -1 for none
    const TilePolygon* polygons;
    const Vector3f* vertices;
    const PolygonDetailRange* detailRanges;
    const Vector3f* detailVertices;
    const DetailTriangle* detailTriangles;
    const TileBVNode* nodes;  // null without a tree
    uint8_t* data;
    int32_t dataSize;
    uint32_t flags;  // NavMeshTileFlags
    int32_t nextFree;
    Quaternionf rotation;  // the surface's placement, or the identity
    Vector3f position;
    uint32_t transformed;  // 1 when rotation and position are not the identity
};

// One directed link from a polygon or connection to a neighbour. A polygon's (or a
// connection's) links form a list through next, newest first.
struct PolyLink
{
    PolygonRef target;  // a polygon or a connection
    int32_t next;  // -1 at the end
    uint8_t edge;  // the owner's edge it leaves over; for a connection's links the end (0, 1)
    uint8_t side;  // border side 0-7 across tiles, kNavMeshNoSide otherwise
    uint8_t rangeMin;  // the part of the edge it covers, 0-255 of its length; 0, 0 for
    uint8_t rangeMax;  // internal links and point connections
};
static_assert(sizeof(PolyLink) == 16);
inline constexpr uint8_t kNavMeshNoSide = 0xFF;

struct NavMeshTileMapEntry
{
    int32_t tileX;
    int32_t tileZ;
    int32_t slot;
};

// The store's record of one added navigation data set.
struct SurfaceRecord
{
    NavMeshBuildSettings buildSettings;
    MinMaxAABB worldBounds;  // union of the world boxes of all tiles ever added; never shrinks
    Quaternionf rotation;
    Vector3f position;
    NavMeshTileMapEntry* tileMap;  // sorted by tileX, then tileZ; one entry per pair
    int32_t tileMapCount;
    int32_t tileMapCapacity;
};

// Off-mesh connections: a jump, drop, ladder or door between two points of the mesh. A
// point connection (width 0) attaches each end to the nearest polygon; a segment
// connection (width above 0) spans each end across the direction of travel and links it to
// every polygon the segment crosses.
enum : uint8_t
{
    kOffMeshBidirectional = 1u << 0,  // may also be travelled from end 1 to end 0
};

struct OffMeshRecordParams
{
    Vector3f start;  // world position of end 0
    Vector3f end;  // world position of end 1
    Vector3f up;
    float width;  // 0: a point connection
    float costModifier;  // -1: none
    uint8_t direction;  // kOffMeshBidirectional
    uint32_t flags;  // filter flags, usually 1 << area
    uint8_t area;  // below kNavMeshAreaCount
    uint16_t linkType;
    uint32_t userID;
    int32_t agentTypeID;
};

struct OffMeshEnd
{
    Vector3f position;  // as created
    Vector3f segmentStart;  // both the snapped point for a point connection
    Vector3f segmentEnd;
    PolygonRef polygon;  // 0 while detached
};

struct OffMeshRecord
{
    int32_t agentTypeID;
    MinMaxAABB bounds;  // world space
    OffMeshEnd ends[2];
    Vector3f right;  // up x forward direction
    Vector3f up;
    Vector3f forward;  // right x up
    float width;
    float costModifier;  // -1: none
    uint8_t direction;
    uint32_t flags;
    uint8_t area;
    uint16_t linkType;
    uint32_t userID;
    int32_t firstLink;  // -1: none
    uint32_t generation;  // 16-bit value, never 0
    int32_t next;  // the active list while in use, the free list while free
    uint8_t inUse;  // 1 from adding to removing
};

// The receiver of the box queries' polygon batches: up to kNavMeshQueryBatchSize polygons of
// one tile, references and polygon records by position. Each query derives its own small
// class carrying its parameters and results.
class NavMeshProcessCallback
{
public:
    virtual void ProcessPolygons(const NavMeshTile* tile, const PolygonRef* refs, const TilePolygon* const* polygons, int count) = 0;

protected:
    ~NavMeshProcessCallback() = default;
};
inline constexpr int kNavMeshQueryBatchSize = 32;

// ---------------------------------------------------------------------------------------

class NavMesh
{
public:
    NavMesh();
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // -----------------------------------------------------------------------------------
    // [SECTION] Surfaces
    // IDs come from one process-wide counter (from 1, skipping 0 and IDs in use), so they
    // stay unique across stores. 0 when the record cannot be stored.
    int32_t AddSurface(int32_t tileCount, const NavMeshBuildSettings& settings, const Vector3f& position, const Quaternionf& rotation);
    // Erases the record only: the caller removes its tiles and connections first.
    void RemoveSurface(int32_t surfaceID);
    // Creates a record at the identity placement when none has the ID.
    void SetSurfaceBuildSettings(int32_t surfaceID, const NavMeshBuildSettings& settings);
    NavMeshStatus GetSurfaceTransform(int32_t surfaceID, Vector3f& position, Quaternionf& rotation) const;
    const SurfaceRecord* GetSurface(int32_t surfaceID) const;

    // -----------------------------------------------------------------------------------
    // [SECTION] Tiles and references
    // Validates the bytes (ValidateNavMeshTile), then: no record for the surface ID
    // -> failure | invalid parameter; no tile slot -> failure | out of memory. On success the
    // tile is linked inside, to its loaded neighbours and to the connections over it, and
    // outRef (when given) is its reference. flags: NavMeshTileFlags.
    NavMeshStatus AddTile(uint8_t* data, int32_t dataSize, uint32_t flags, int32_t surfaceID, PolygonRef* outRef);
    // Unlinks and frees the slot. Owned bytes are freed (outData null, outSize 0); others
    // are handed back. failure | invalid parameter for a reference that names no loaded tile
    // or a surface ID that is not the tile's.
    NavMeshStatus RemoveTile(PolygonRef tileRef, int32_t surfaceID, uint8_t** outData, int32_t* outSize);
    // Reference not 0, slot below capacity, same generation; the header is not tested.
    const NavMeshTile* GetTileForRef(PolygonRef ref) const;
    // failure for 0; failure | invalid parameter when the slot is out of range, stale or
    // free, or the polygon index is out of range. A connection-kind reference that passes
    // the tile tests succeeds with no tile and no polygon.
    NavMeshStatus GetTileAndPolygon(PolygonRef ref, const NavMeshTile** outTile, const TilePolygon** outPolygon) const;
    bool IsValidRef(PolygonRef ref) const;
    // The tile the surface's tile map holds at (x, z), or null.
    const NavMeshTile* GetTileAt(int32_t surfaceID, int32_t tileX, int32_t tileZ) const;
    // The reference of a tile of this store (its polygon 0).
    PolygonRef GetTileRef(const NavMeshTile* tile) const;
    int32_t GetTileCapacity() const { return int32_t(m_TileCapacity); }
    // Slot i, in use or free (header null); null out of range.
    const NavMeshTile* GetTile(int32_t slot) const;

    // -----------------------------------------------------------------------------------
    // [SECTION] Polygons and links
    // A connection's or polygon's first link; null for invalid references and empty lists.
    const PolyLink* GetFirstLink(PolygonRef ref) const;
    // Link records by index, for walking a list through next; null for -1.
    const PolyLink* GetLink(int32_t index) const;
    // A polygon's or connection's flags and area; 0 for invalid references.
    uint32_t GetPolygonFlags(PolygonRef ref) const;
    uint8_t GetPolygonArea(PolygonRef ref) const;
    void GetPolygonFlagsAndArea(PolygonRef ref, uint32_t* outFlags, uint8_t* outArea) const;
    // The polygon's local vertices (up to kNavMeshMaxPolygonVertices) and, when given, a
    // neighbour table of vertexCount rows of slotsPerEdge references: zeroed, then each link
    // to a polygon over edge j fills the first free entry of row j in list order (newest
    // first); links that find their row full are dropped. Returns the vertex count, 0 for
    // connections and invalid references.
    int GetPolygonGeometry(PolygonRef ref, Vector3f* outVertices, PolygonRef* outNeighbours, int slotsPerEdge) const;

    // -----------------------------------------------------------------------------------
    // [SECTION] Off-mesh connections
    // Every change (add, remove, cost, flags) moves the version on; it starts at 1 and is
    // never 0, so a path planned at one version knows when connections changed.
    // 0 when no slot can be had or the area is not below kNavMeshAreaCount. radius and climb
    // are the agent type's.
    PolygonRef AddOffMeshConnection(const OffMeshRecordParams& params, float radius, float climb);
    NavMeshStatus RemoveOffMeshConnection(PolygonRef ref);
    const OffMeshRecord* GetOffMeshRecord(PolygonRef ref) const;
    // The newest connection; walk on with GetOffMeshRecordAt(record->next).
    const OffMeshRecord* GetFirstOffMeshRecord() const;
    const OffMeshRecord* GetOffMeshRecordAt(int32_t slot) const;
    // Start and end in the direction of travel from previousRef across the connection;
    // failure when no link of the connection leads to previousRef.
    NavMeshStatus GetOffMeshTraversalPoints(PolygonRef previousRef, PolygonRef ref, Vector3f& outStart, Vector3f& outEnd) const;
    // The same for segment connections, entering nearest to currentPosition within the part
    // of the entry segment over previousRef and leaving within the part over nextRef.
    NavMeshStatus GetOffMeshTraversalPoints(PolygonRef previousRef, PolygonRef ref, PolygonRef nextRef, const Vector3f& currentPosition,
                                            Vector3f& outStart, Vector3f& outEnd) const;
    // A cost below 0 (or NaN) stores -1.
    NavMeshStatus SetOffMeshCostModifier(PolygonRef ref, float cost);
    NavMeshStatus SetOffMeshFlags(PolygonRef ref, uint32_t flags);
    NavMeshStatus GetOffMeshUserID(PolygonRef ref, uint32_t& outUserID) const;
    uint32_t GetOffMeshVersion() const { return m_OffMeshVersion; }

    // -----------------------------------------------------------------------------------
    // [SECTION] Polygon queries
    // Hands every polygon of the agent type's surfaces (-1: all) whose box overlaps the world
    // box to the callback, in batches of one tile: surfaces by ascending ID, tiles by x then
    // z, polygons in node (or polygon) order.
    void CollectPolygonsInBox(int32_t agentTypeID, const Vector3f& center, const Vector3f& extents, NavMeshProcessCallback& callback) const;
    // The same within one tile, for a box in its local space.
    void CollectTilePolygonsInBox(const NavMeshTile* tile, const Vector3f& center, const Vector3f& extents,
                                  NavMeshProcessCallback& callback) const;
    // The polygon whose detail surface comes nearest to the centre among those in the box,
    // the first reported on a tie; 0 when none. outNearest (world) when given.
    PolygonRef FindNearestPoly(int32_t agentTypeID, const Vector3f& center, const Vector3f& extents, Vector3f* outNearest) const;
    // The polygons the segment crosses in x and z within heightTolerance of its height range,
    // each with the part (tmin, tmax) of the segment over it (outRanges: two floats each), at
    // most maxCount in report order.
    void FindPolygonsOverlappingSegment(int32_t agentTypeID, const Vector3f& start, const Vector3f& end, float heightTolerance,
                                        PolygonRef* outRefs, float* outRanges, int* outCount, int maxCount) const;
    // The closest point of the polygon's detail triangles to a tile-local point; false when
    // the polygon has none.
    static bool ClosestPointOnDetailSurface(const NavMeshTile* tile, const TilePolygon* polygon, const Vector3f& point, Vector3f& outClosest);

    // -----------------------------------------------------------------------------------
    // [SECTION] Border linking (used when a tile is added)
    // The points along a polygon edge: its two vertices and, between them, the polygon's
    // detail vertices that lie on it, reduced to at most maxPoints by dropping the interior
    // point nearest to its neighbours' segment. failure (no points) for an edge shorter than
    // 0.01 in x and z when the polygon has extra detail vertices.
    static NavMeshStatus GetEdgeDetailPoints(const NavMeshTile* tile, int polygonIndex, int edgeIndex, Vector3f* outPoints,
                                             int* outCount, int maxPoints);
    // The polygons of target whose border edge on targetSide meets the edge through points
    // in overlap (more than 0.02 along the border) and height (within tolerance, or
    // crossing), each polygon once, at most maxMatches; ranges: (u min, u max) along the
    // border per match.
    int FindBorderNeighbours(const Vector3f* points, int count, const NavMeshTile* target, int targetSide, PolygonRef* outRefs,
                             float* outRanges, int maxMatches, float tolerance) const;

private:
    friend void NavMeshTestSetOffMeshVersion(NavMesh& store, uint32_t version);

    struct SurfaceEntry
    {
        int32_t id;
        SurfaceRecord record;
    };

    // Surfaces
    SurfaceEntry* FindSurfaceEntry(int32_t surfaceID);
    const SurfaceEntry* FindSurfaceEntry(int32_t surfaceID) const;
    SurfaceRecord* InsertSurface(int32_t surfaceID);
    static int32_t FindTileMapEntry(const SurfaceRecord& surface, int32_t tileX, int32_t tileZ, bool& found);
    static bool ReserveTileMap(SurfaceRecord& surface, int64_t count);

    // Tiles
    NavMeshTile* ResolveTile(PolygonRef ref);
    const NavMeshTile* ResolveTile(PolygonRef ref) const;
    void ConnectInternalLinks(NavMeshTile& tile, PolygonRef tileRef);
    void UnconnectTileLinks(NavMeshTile& tile, PolygonRef tileRef);
    // Drops the links of the tiles around a removed tile that still lead into it.
    void UnlinkNeighboursFrom(const SurfaceRecord& surface, const NavMeshTile& tile, PolygonRef tileRef);

    // Links
    int32_t TakeLink();
    void ReleaseLink(int32_t index);
    int32_t* FirstLinkSlot(PolygonRef ref);
    // Removes the first link from `from` to `to`; a connection's removed link detaches the
    // end it served.
    void RemoveLinkBetween(PolygonRef from, PolygonRef to);
    // Adds a link at the front of the owner's list; false when the pool is exhausted.
    bool AddLinkTo(int32_t* firstLink, PolygonRef target, uint8_t edge, uint8_t side, uint8_t rangeMin, uint8_t rangeMax);

    // Border linking
    void LinkTileBorder(int32_t tileSlot, int32_t targetSlot, int side, float tolerance);

    // Off-mesh connections
    OffMeshRecord* ResolveConnection(PolygonRef ref);
    const OffMeshRecord* ResolveConnection(PolygonRef ref) const;
    void AttachOffMeshConnection(int32_t slot, float radius, float climb);
    void DetachOffMeshConnection(int32_t slot);
    void AttachOffMeshConnectionsToTile(int32_t tileSlot);
    void DetachOffMeshConnectionsFromTile(PolygonRef tileRef);
    void BumpOffMeshVersion();

    SurfaceEntry* m_Surfaces;  // ascending ID
    int32_t m_SurfaceCount;
    int32_t m_SurfaceCapacity;

    int32_t m_TileFreeHead;
    uint32_t m_TileCapacity;
    NavMeshTile* m_Tiles;

    int32_t m_LinkFreeHead;
    uint32_t m_LinkCapacity;
    PolyLink* m_Links;

    int32_t m_ConnectionFreeHead;
    uint32_t m_ConnectionCapacity;
    OffMeshRecord* m_Connections;

    int32_t m_FirstActiveConnection;
    uint32_t m_OffMeshVersion;
};

// Inline: the searches resolve every neighbour they meet.
inline const NavMeshTile* NavMesh::ResolveTile(PolygonRef ref) const
{
    if (ref == 0)
        return nullptr;
    const uint32_t slot = GetPolygonRefTileSlot(ref);
    if (slot >= m_TileCapacity || m_Tiles[slot].generation != GetPolygonRefGeneration(ref))
        return nullptr;
    return &m_Tiles[slot];
}

inline NavMeshStatus NavMesh::GetTileAndPolygon(PolygonRef ref, const NavMeshTile** outTile, const TilePolygon** outPolygon) const
{
    if (outTile != nullptr)
        *outTile = nullptr;
    if (outPolygon != nullptr)
        *outPolygon = nullptr;
    if (ref == 0)
        return kNavMeshFailure;
    const NavMeshTile* tile = ResolveTile(ref);
    if (tile == nullptr || tile->header == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    if (IsOffMeshConnectionRef(ref))
        return kNavMeshSuccess;
    const uint32_t index = GetPolygonRefIndex(ref);
    if (index >= uint32_t(tile->header->polygonCount))
        return kNavMeshFailure | kNavMeshInvalidParam;
    if (outTile != nullptr)
        *outTile = tile;
    if (outPolygon != nullptr)
        *outPolygon = &tile->polygons[index];
    return kNavMeshSuccess;
}

inline const PolyLink* NavMesh::GetLink(int32_t index) const
{
    return index >= 0 && uint32_t(index) < m_LinkCapacity ? &m_Links[index] : nullptr;
}

// Clips the segment to a convex polygon (wound clockwise seen from above) in x and z:
// true when they meet, with the parameters (0 at start, 1 at end) where the segment enters
// and leaves and the edges it crosses there (edge j runs from vertex j to vertex j + 1; -1
// where it starts or ends inside). A segment parallel to an edge misses when it lies
// outside it. The four outputs are written on a miss too, as far as the clip got.
bool ClipSegmentToPolygon2D(const Vector3f& start, const Vector3f& end, const Vector3f* vertices, int vertexCount, float& outTMin,
                            float& outTMax, int& outEntryEdge, int& outExitEdge);

// Points along a border edge as (u, height): u is z on the constant-x sides 0 and 4, x on
// the sides 2 and 6, everything (0, 0) on the others; written in ascending u.
void ProjectEdgePoints(const Vector3f* positions, int count, int side, Vector2f* out);
