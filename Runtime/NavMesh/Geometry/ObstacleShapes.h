#pragma once
// [SECTION] Obstacle shape geometry: box corners, world half sizes of boxes and capsules,
// the outline of a shape cut to a height range, 2D convex hulls and how deep a circle (an
// agent seen from above) reaches into such an outline. Used by the crowd's avoidance and
// overlap handling, the obstacle component and the carving.
//
// Rules:
// - Pure functions without state, callable from any thread; temporaries are TempAlloc.
// - A 2D point is (x, z) of a 3D point, held in a Vector2f whose y is that z.
// - Box corner i is centre +/- e.x X +/- e.y Y +/- e.z Z, the sign of each axis taken from
//   bit 0, 1 and 2 of i (set: +): corners 0-3 lie on the -Z face, 4-7 on the +Z face.
// - ConvexHull2D runs clockwise with the second coordinate upward, first point not
//   repeated; the outward normal of an edge direction (dx, dy) is (-dy, dx).

#include <stdint.h>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

// A box section has at most 12 hull points: the callers' segment and point arrays of
// BuildBoxSliceSegments hold this many.
inline constexpr int kMaxBoxSliceHullPoints = 12;

struct Segment2D
{
    Vector2f start;
    Vector2f end;
};

// What SliceCapsule found between the two heights.
enum CapsuleSliceKind : int32_t
{
    kCapsuleSliceNone = 0,
    kCapsuleSliceCircle = 1,  // the first point
    kCapsuleSliceSegment = 2,  // first to second point
};

void CalcBoxCorners(Vector3f outCorners[8], const Vector3f& centre, const Vector3f& extents, const Vector3f& xAxis,
                    const Vector3f& yAxis, const Vector3f& zAxis);
// Half size of the world box around the box.
void CalcBoxExtents(Vector3f& out, const Vector3f& extents, const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis);
// Half size of the world box around a capsule of radius max(e.x, e.z) and half height e.y
// (caps included) along yAxis; the other two axes do not matter.
void CalcCapsuleExtents(Vector3f& out, const Vector3f& extents, const Vector3f& xAxis, const Vector3f& yAxis, const Vector3f& zAxis);

// The 2D points of the box's section strictly between the two heights: the corners inside,
// then the crossings of the 12 edges with y max and y min. Clears out first.
void SliceBoxCorners(dynamic_array<Vector2f>& out, const Vector3f corners[8], float yMin, float yMax);

// x ascending, then y ascending. NaN sorts after every number (and -NaN before), so that a
// sort over points read from outside input stays a strict weak order.
bool LessXThenY(const Vector2f& a, const Vector2f& b);
// Monotone chain; sorts points in place (unstable). Fewer than two distinct points give an
// empty hull, collinear points are dropped.
void ConvexHull2D(dynamic_array<Vector2f>& outHull, dynamic_array<Vector2f>& points);

// The hull of the box's section with its edges moved outward by distance: segment j runs
// from hull point j to j + 1 (moved), hull point j is unmoved. Returns the point count (at
// most kMaxBoxSliceHullPoints), 0 with the outputs untouched below 3 hull points.
int32_t BuildBoxSliceSegments(Segment2D* outSegments, Vector2f* outHullPoints, const Vector3f corners[8], float yMin, float yMax,
                              float distance);
// How far a circle at (position.x, position.z) reaches into the box's section; false with
// depth 0 when it does not (touching does not count) or the section is degenerate.
bool BoxSlicePenetration(float& outDepth, const Vector3f corners[8], const Vector3f& position, float radius, float yMin, float yMax);
// The same against a hull of ConvexHull2D's winding, along the edge that the direction from
// the hull's mean point to p crosses.
bool ConvexHullPenetration(float& outDepth, const dynamic_array<Vector2f>& hull, const Vector2f& p, float radius);

// The capsule's footprint between the two heights: a circle (kind 1, first point) or a
// thick segment (kind 2) of outRadius; kind 0 when it does not reach the range.
int32_t SliceCapsule(Vector2f outPoints[2], float& outRadius, const Vector3f& centre, const Vector3f& extents, const Vector3f& upAxis,
                     float yMin, float yMax);
// Touching counts: true with depth 0.
bool CapsuleSlicePenetration(float& outDepth, const Vector3f& centre, const Vector3f& extents, const Vector3f& upAxis,
                             const Vector3f& position, float radius, float yMin, float yMax);

Vector2f ClosestPointOnSegment2D(const Vector2f& p, const Vector2f& a, const Vector2f& b);
