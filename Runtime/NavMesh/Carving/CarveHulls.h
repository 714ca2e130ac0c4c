#pragma once
// [SECTION] Carve hulls: an obstacle's shape as a convex hull of planes in tile space
// (walls around its footprint pushed out by the agent radius, a floor an agent height
// below it, a ceiling at its top), refined against the surface into DetailHulls (one per
// connected group of tile polygons under it, walled around the part of the surface that
// lies inside), and the detail triangles of every carved polygon clipped to its outline.
//
// Rules:
// - Positions are relative to the tile centre unless said otherwise.
// - Plane lists hold the points where every signed distance is <= 0; an outline's wall
//   runs along each edge P_i -> P_(i+1) with the normal (-d.z, 0, d.x) / |d| (0 for an
//   edge shorter than 0.00001), so the inside of an outline of the mesh's winding is <= 0.
// - Clip scratch starts with room for 34 points and grows when a clip needs more.
// - Everything is TempAlloc and belongs to one CarveTile call.

#include <stdint.h>

#include "Runtime/Core/Geometry/Plane.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/NavMesh/Carving/DynamicMesh.h"

struct CarveShape;
struct DetailMesh;

inline constexpr int kCarveDetailWelderBuckets = 64;

struct PolygonClipScratch
{
    dynamic_array<Vector3f> points{kMemTempAlloc};
    dynamic_array<float> distances{kMemTempAlloc};
    PolygonClipScratch();
};

// The detail triangles of one carved polygon: vertices relative to the tile centre while
// they are filled, in tile coordinates once ClipDetailMeshes returns them.
struct ClippedDetailMesh
{
    int32_t polygon;  // of the DynamicMesh
    dynamic_array<Vector3f> vertices{kMemTempAlloc};
    dynamic_array<uint16_t> triangles{kMemTempAlloc};  // three vertex indices each
    bool indexOverflow = false;  // a vertex index past 16 bits was asked for
};

// Walls, floor cap and ceiling cap (and a horizontal floor and ceiling for a shape tilted
// 10 degrees or more) of the shape (transformed into the tile's space, bounds not
// centre-relative) from its points. False, with no planes, when the outline pushed out has
// fewer than 3 points.
bool BuildCarveHullPlanes(dynamic_array<Plane>& outPlanes, const CarveShape& shape, const Vector3f& tileCentre, const Vector3f* points,
                          int32_t pointCount, float agentHeight, float agentRadius);
// One forward pass dropping each point closer than tolerance to the segment joining its
// current neighbours; a triangle can shrink to 2 points.
void SimplifyPolygon2D(dynamic_array<Vector2f>& outline, float tolerance);
// Clips a convex polygon in place by each plane in turn (no snapping).
void ClipPolygonByPlanes(dynamic_array<Vector3f>& polygon, const Plane* planes, int32_t planeCount, PolygonClipScratch& scratch);
// The walls of an outline given as (x, z) points, appended.
void AppendOutlineWalls(dynamic_array<Plane>& planes, const Vector2f* outline, int32_t count);

// Appends one DetailHull per connected group of tile polygons whose detail box overlaps
// box; a hull whose polygons' detail triangles reach into the planes gets the walls of
// what reached in, the others keep no polygon.
void BuildDetailHulls(DynamicMesh::HullList& hulls, const dynamic_array<Plane>& planes, const MinMaxAABB& box, const DetailMesh& mesh,
                      const uint8_t* tile);
// Fills out[m] (the caller's array of polygon-count nulls) for each carved polygon m whose
// source has detail vertices of its own; the caller destroys them with
// DestroyClippedDetailMesh.
void ClipDetailMeshes(ClippedDetailMesh** out, const DynamicMesh& mesh, const DetailMesh& detail, const Vector3f& tileCentre,
                      float tolerance);
void DestroyClippedDetailMesh(ClippedDetailMesh* mesh);
