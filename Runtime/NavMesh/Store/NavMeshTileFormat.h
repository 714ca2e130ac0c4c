#pragma once
// [SECTION] The navigation tile: one contiguous byte array, a 72-byte header and six packed
// sections, used in place by the tile store (never copied or converted there).
//
//   offset 0      NavMeshHeader (72)
//   72            vertices           12 x vertexCount         Vector3f, surface-local
//   ...           polygons           32 x polygonCount        TilePolygon
//   ...           detail ranges      12 x detailRangeCount    PolygonDetailRange, one per polygon
//   ...           detail vertices    12 x detailVertexCount   Vector3f
//   ...           detail triangles    8 x detailTriangleCount DetailTriangle
//   ...           BV nodes           16 x nodeCount           TileBVNode
//
// No gaps; every section starts at a multiple of 4. Multi-byte values are in the reader's
// byte order; NavMeshHeaderSwapEndian then NavMeshDataSwapEndian convert a tile written in
// the other one. Tiles come from files, downloaded bundles and the carver and are read on
// job threads, so ValidateNavMeshTile checks everything a reader indexes with before the
// store takes a tile.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/NavMesh/Store/NavMeshTypes.h"

inline constexpr uint32_t kNavMeshTileMagic = 0x444E4156u;         // bytes 56 41 4E 44
inline constexpr uint32_t kNavMeshTileMagicSwapped = 0x56414E44u;  // the same, read in the other order
inline constexpr int32_t kNavMeshTileVersion = 16;
inline constexpr int32_t kNavMeshTileVersionSwapped = 0x10000000;

inline constexpr int kNavMeshMaxPolygonVertices = 6;
inline constexpr int kNavMeshAreaCount = 32;
// A polygon's index has 16 bits in its reference.
inline constexpr int32_t kNavMeshMaxTilePolygons = 65536;

// Edge entries of TilePolygon::edgeNeighbours: 0 solid, 1..0x7FFF polygon (value - 1) of
// the same tile, kNavMeshBorderEdge | side an edge on the tile border facing that side.
inline constexpr uint16_t kNavMeshBorderEdge = 0x8000;
inline constexpr uint16_t kNavMeshMaxInternalNeighbour = 0x7FFF;
inline constexpr uint16_t kNavMeshBorderSideMask = 0xFF;

// Sides around a tile; only the even ones are used. The opposite of s is (s + 4) mod 8.
enum NavMeshTileSide : int
{
    kNavMeshSidePositiveX = 0,  // column tileX + 1, on x = boundsMax.x
    kNavMeshSidePositiveZ = 2,  // row tileZ + 1, on z = boundsMax.z
    kNavMeshSideNegativeX = 4,  // column tileX - 1, on x = boundsMin.x
    kNavMeshSideNegativeZ = 6,  // row tileZ - 1, on z = boundsMin.z
};
inline int NavMeshOppositeSide(int side) { return (side + 4) & 7; }

struct NavMeshHeader
{
    uint32_t signature;  // kNavMeshTileMagic
    int32_t formatVersion;  // kNavMeshTileVersion
    int32_t tileX;  // column of the surface's tile grid (local x)
    int32_t tileZ;  // row (local z)
    int32_t agentType;  // connections of another agent type never attach here
    int32_t polygonCount;
    int32_t vertexCount;
    int32_t detailRangeCount;  // = polygonCount
    int32_t detailVertexCount;
    int32_t detailTriangleCount;
    int32_t nodeCount;  // 0 without a tree; a tree of k nodes is stored with k + 1
    Vector3f boundsMin;  // surface-local
    Vector3f boundsMax;
    float nodeQuantization;  // node coordinate = (local - boundsMin) * nodeQuantization
};

struct TilePolygon
{
    uint16_t vertexIndices[kNavMeshMaxPolygonVertices];  // the first vertexCount, around the polygon
    uint16_t edgeNeighbours[kNavMeshMaxPolygonVertices];  // edge j: vertex j to vertex (j + 1) mod vertexCount
    uint32_t flags;  // tested by query filters; written as 1 << area
    uint8_t vertexCount;  // 3..6
    uint8_t area;  // 0..31
    uint8_t unused[2];  // written as 0
};

// Record k belongs to polygon k.
struct PolygonDetailRange
{
    uint32_t firstVertex;
    uint32_t firstTriangle;
    uint16_t extraVertexCount;  // detail vertices beyond the polygon's own
    uint16_t triangleCount;
};

// A vertex number k below the polygon's vertexCount is the polygon's vertex k; any other is
// detail vertex firstVertex + (k - vertexCount). The fourth value is carried, never read.
struct DetailTriangle
{
    uint16_t vertices[3];
    uint16_t extra;
};

struct TileBVNode
{
    uint16_t boxMin[3];  // quantized
    uint16_t boxMax[3];
    int32_t index;  // >= 0: a leaf holding polygon index; < 0: -index nodes leave the subtree
};

static_assert(sizeof(NavMeshHeader) == 72);
static_assert(offsetof(NavMeshHeader, signature) == 0 && offsetof(NavMeshHeader, formatVersion) == 4);
static_assert(offsetof(NavMeshHeader, tileX) == 8 && offsetof(NavMeshHeader, tileZ) == 12);
static_assert(offsetof(NavMeshHeader, agentType) == 16 && offsetof(NavMeshHeader, polygonCount) == 20);
static_assert(offsetof(NavMeshHeader, vertexCount) == 24 && offsetof(NavMeshHeader, detailRangeCount) == 28);
static_assert(offsetof(NavMeshHeader, detailVertexCount) == 32 && offsetof(NavMeshHeader, detailTriangleCount) == 36);
static_assert(offsetof(NavMeshHeader, nodeCount) == 40 && offsetof(NavMeshHeader, boundsMin) == 44);
static_assert(offsetof(NavMeshHeader, boundsMax) == 56 && offsetof(NavMeshHeader, nodeQuantization) == 68);
static_assert(sizeof(TilePolygon) == 32);
static_assert(offsetof(TilePolygon, edgeNeighbours) == 12 && offsetof(TilePolygon, flags) == 24);
static_assert(offsetof(TilePolygon, vertexCount) == 28 && offsetof(TilePolygon, area) == 29);
static_assert(sizeof(PolygonDetailRange) == 12);
static_assert(offsetof(PolygonDetailRange, firstTriangle) == 4 && offsetof(PolygonDetailRange, extraVertexCount) == 8);
static_assert(offsetof(PolygonDetailRange, triangleCount) == 10);
static_assert(sizeof(DetailTriangle) == 8);
static_assert(sizeof(TileBVNode) == 16 && offsetof(TileBVNode, boxMax) == 6 && offsetof(TileBVNode, index) == 12);

// Byte offsets of the sections and the total length, computed in 64 bits (the counts are
// signed 32-bit values whose 32-bit products can wrap).
struct NavMeshTileLayout
{
    uint64_t vertices;
    uint64_t polygons;
    uint64_t detailRanges;
    uint64_t detailVertices;
    uint64_t detailTriangles;
    uint64_t nodes;
    uint64_t total;
};

// False (out untouched) when a count is negative.
bool ComputeNavMeshTileLayout(const NavMeshHeader& header, NavMeshTileLayout& out);

// Accepts a native header (magic, version 16) or one in the other byte order and reverses
// each of its eighteen 32-bit words; anything else, or fewer than 72 bytes, returns false
// and changes nothing.
bool NavMeshHeaderSwapEndian(uint8_t* data, size_t size);

// Converts the sections behind a native header from the other byte order (or back). False,
// with nothing changed, unless the header is native and its 64-bit total length is size.
bool NavMeshDataSwapEndian(uint8_t* data, size_t size);

// The checks made before a tile is used, in this order:
//   null data, or data not 4-byte aligned             failure | invalid parameter
//   magic                                             failure | wrong magic
//   version                                           failure | wrong version
//   a negative count, or total length != size         failure
//   content: detailRangeCount = polygonCount <= 65536; each polygon has 3..6 vertices with
//   indices below vertexCount, area < 32, internal neighbours naming a polygon of the tile;
//   each detail range inside the detail sections, its triangles' vertex numbers below the
//   polygon's vertexCount + extraVertexCount; every BV node but the trailing one a leaf
//   below polygonCount or a skip >= 1 that stays inside the array       failure
// kNavMeshSuccess otherwise.
NavMeshStatus ValidateNavMeshTile(const uint8_t* data, size_t size);
