#pragma once
// The two words every navigation call trades in: NavMeshStatus, the result of the tile
// store and the queries, and PolygonRef, the 64-bit reference of a polygon or an off-mesh
// connection. Header only, no dependencies: included by every navigation header.

#include <stdint.h>

// [SECTION] NavMeshStatus
// Bit 31 failure, bit 30 success, bit 29 in progress; the low bits are details that
// accompany a failure (or a partial success). Test failure by the sign bit.
typedef uint32_t NavMeshStatus;

enum : uint32_t
{
    kNavMeshSuccess = 0x40000000u,
    kNavMeshFailure = 0x80000000u,
    kNavMeshInProgress = 0x20000000u,

    kNavMeshWrongMagic = 0x1u,
    kNavMeshWrongVersion = 0x2u,
    kNavMeshOutOfMemory = 0x4u,
    kNavMeshInvalidParam = 0x8u,
    kNavMeshBufferTooSmall = 0x10u,
    kNavMeshOutOfNodes = 0x20u,
    kNavMeshPartialResult = 0x40u,
};

inline bool NavMeshStatusFailed(NavMeshStatus status) { return (status & kNavMeshFailure) != 0; }
inline bool NavMeshStatusSucceeded(NavMeshStatus status) { return (status & kNavMeshSuccess) != 0; }
inline bool NavMeshStatusHasDetail(NavMeshStatus status, uint32_t detail) { return (status & detail) != 0; }

// [SECTION] PolygonRef
//   bits  0-15  polygon index in its tile, or the connection's slot
//   bits 16-19  kind: 1 off-mesh connection, anything else a polygon (the store writes 0)
//   bits 20-47  tile slot; all ones in a connection reference
//   bits 48-63  generation of the tile slot or connection slot, never 0
// 0 is no polygon. The reference of a tile is that of its polygon 0.
typedef uint64_t PolygonRef;

enum : uint32_t
{
    kPolygonRefKindPolygon = 0,
    kPolygonRefKindOffMeshConnection = 1,
};

inline constexpr int kPolygonRefKindShift = 16;
inline constexpr int kPolygonRefTileShift = 20;
inline constexpr int kPolygonRefGenerationShift = 48;
inline constexpr uint64_t kPolygonRefIndexMask = 0xFFFFull;
inline constexpr uint64_t kPolygonRefKindMask = 0xFull;
inline constexpr uint64_t kPolygonRefTileMask = 0xFFFFFFFull;  // 28 bits
inline constexpr uint64_t kPolygonRefGenerationMask = 0xFFFFull;
// The tile field in place: two references lie in one tile when they agree on it.
inline constexpr uint64_t kPolygonRefTileField = kPolygonRefTileMask << kPolygonRefTileShift;
// Tile field all ones and kind 1: what every connection reference carries.
inline constexpr uint64_t kPolygonRefConnectionFields =
    kPolygonRefTileField | (uint64_t(kPolygonRefKindOffMeshConnection) << kPolygonRefKindShift);
static_assert(kPolygonRefConnectionFields == 0xFFFFFFF10000ull);

inline constexpr PolygonRef MakePolygonRef(uint32_t tileSlot, uint32_t generation, uint32_t polygonIndex)
{
    return ((uint64_t(generation) & kPolygonRefGenerationMask) << kPolygonRefGenerationShift) |
           ((uint64_t(tileSlot) & kPolygonRefTileMask) << kPolygonRefTileShift) | (uint64_t(polygonIndex) & kPolygonRefIndexMask);
}

inline constexpr PolygonRef MakeOffMeshConnectionRef(uint32_t generation, uint32_t slot)
{
    return ((uint64_t(generation) & kPolygonRefGenerationMask) << kPolygonRefGenerationShift) | kPolygonRefConnectionFields |
           (uint64_t(slot) & kPolygonRefIndexMask);
}

inline constexpr uint32_t GetPolygonRefIndex(PolygonRef ref) { return uint32_t(ref & kPolygonRefIndexMask); }
inline constexpr uint32_t GetPolygonRefKind(PolygonRef ref) { return uint32_t((ref >> kPolygonRefKindShift) & kPolygonRefKindMask); }
inline constexpr uint32_t GetPolygonRefTileSlot(PolygonRef ref) { return uint32_t((ref >> kPolygonRefTileShift) & kPolygonRefTileMask); }
inline constexpr uint32_t GetPolygonRefGeneration(PolygonRef ref) { return uint32_t(ref >> kPolygonRefGenerationShift); }
inline constexpr bool IsOffMeshConnectionRef(PolygonRef ref) { return GetPolygonRefKind(ref) == kPolygonRefKindOffMeshConnection; }
inline constexpr bool PolygonRefsShareTile(PolygonRef a, PolygonRef b) { return ((a ^ b) & kPolygonRefTileField) == 0; }
// The tile's reference (its polygon 0) of any polygon reference.
inline constexpr PolygonRef GetPolygonRefTileBase(PolygonRef ref) { return ref & ~kPolygonRefIndexMask & ~(kPolygonRefKindMask << kPolygonRefKindShift); }
