#pragma once
// [SECTION] CarveTile: the bytes of one baked tile with the area of the carve shapes that
// overlap it, grown by the agent radius, cut away, in the same tile format. Polygons the
// cut changed get new detail triangles (clipped from their source's, or a fan); the others
// keep theirs byte for byte. A carved tile has no bounding-volume nodes.
//
// Rules:
// - Pure: reads only its arguments, writes only its outputs and its own scratch
//   (TempAlloc); the same inputs give the same bytes on every thread and run.
// - Tiles are in surface coordinates, shapes in world coordinates; the surface transform
//   takes one to the other. Shapes arrive sorted by the caller.
// - The new tile is allocated in AI with alignment 16 and belongs to the caller.
// - Nothing is logged.

#include <stdint.h>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

struct CarveShape;

enum CarveTileResult : int32_t
{
    kCarveTileCarved = 0,  // the bytes may still be null: nothing was left, or no memory
    kCarveTileNothingToCarve = 1,  // no shape, or no shape cut a polygon: restore the baked tile
    // The baked tile fails ValidateNavMeshTile, or the carved mesh would not fit the format
    // (more than 65535 vertices or 32767 polygons, or a polygon's detail counts past 16 bits).
    kCarveTileFailed = 2,
};

// Edge masks and flags of the detail triangles written: 2 bits per edge in the fourth u16
// (bits 0-1 first to second vertex, 2-3 second to third, 4-5 third to first), 1 on the
// polygon's boundary.
enum CarvedDetailEdgeFlags : uint16_t
{
    kDetailEdgeBoundary01 = 1u << 0,
    kDetailEdgeBoundary12 = 1u << 2,
    kDetailEdgeBoundary20 = 1u << 4,
};

// weldTolerance: the carver passes the surface's cellSize / 64.
int32_t CarveTile(uint8_t** outBytes, int32_t* outByteCount, const uint8_t* bakedTile, int32_t bakedByteCount, const CarveShape* shapes,
                  int32_t shapeCount, const Vector3f& surfacePosition, const Quaternionf& surfaceRotation, float agentHeight,
                  float agentRadius, float weldTolerance);
