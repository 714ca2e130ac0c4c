#pragma once
// [SECTION] Bounds and intersection tests.
// Free functions on boxes, spheres, planes, rays, triangles and view volumes. None allocates
// (ClipFrustumToBoxAndExtrude grows the caller's array) or keeps state: each reads its
// inputs, writes its outputs through out-parameters and returns a flag or a number.
//
// Sections: [SECTION] Packed forms, [SECTION] Box transforms, [SECTION] Overlap and
// containment, [SECTION] Plane tests, [SECTION] Rays, segments and triangles,
// [SECTION] View volumes.
//
// Conventions: matrices are column-major (Matrix4x4.h); "as a point" means the upper 3x4
// part with translation and no projective divide. Frustum corners are ordered as the
// normalised device cube corners (-1,-1,-1), (1,-1,-1), (1,1,-1), (-1,1,-1), then the same
// four at z = +1: the near rectangle counter-clockwise from its lower left, then the far
// one. Box corner i takes the maximum in x when bit 0 of i is set, in y by bit 1, in z by
// bit 2.

#include <stdint.h>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

struct Vector2f;
struct Quaternionf;
struct Matrix4x4f;
struct Plane;
struct Ray;

// Centre and extent all zero: the bounds of something that has none.
inline constexpr AABB kZeroAABB{Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)};

// ---------------------------------------------------------------------------------------
// [SECTION] Packed forms
// Four planes per block: lane i of every row belongs to plane i. A list of N planes packs
// into ceil(N/4) blocks, the last padded by repeating the last plane.
struct alignas(16) PackedPlaneBlock
{
    float normalX[4];
    float normalY[4];
    float normalZ[4];
    float distance[4];
};
static_assert(sizeof(PackedPlaneBlock) == 64);

// Four 3D vectors by component: lane i of x, y and z belongs to vector i. Four boxes pack
// into one of these for their centres and one for their extents.
struct alignas(16) PackedVector3x4
{
    float x[4];
    float y[4];
    float z[4];
};
static_assert(sizeof(PackedVector3x4) == 48);

// ---------------------------------------------------------------------------------------
// [SECTION] Box transforms. The input box is never modified; out may not alias it unless
// stated.
// centre as a point; extent i = sum over j of abs(m(i,j)) * extent j.
void TransformAABB(const AABB& box, const Matrix4x4f& m, AABB& out);
// The rotation's 3x3 matrix M: centre = M * centre + position, extent i = sum of abs(M(i,j) * extent j).
void TransformAABBByPositionRotation(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out);
// The box in the local space of the pose: the conjugate rotation applied to (centre - position).
void InverseTransformAABBByPositionRotation(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out);
// The centre/extent box around the eight corners transformed as points.
void TransformAABBByCorners(const AABB& box, const Matrix4x4f& m, AABB& out);
// The min/max box around the eight corners transformed as points.
void TransformMinMaxAABB(const MinMaxAABB& box, const Matrix4x4f& m, MinMaxAABB& out);
void GetAABBCorners(const AABB& box, Vector3f corners[8]);

// ---------------------------------------------------------------------------------------
// [SECTION] Overlap and containment
// Strict: boxes that only touch do not overlap.
bool AABBOverlapsAABB(const AABB& a, const AABB& b);
// Touching counts.
bool AABBTouchesAABB(const AABB& a, const AABB& b);
// True at the first array box that one of the four query boxes touches on all three axes
// (touching counts, NaN fails); false after the last and for count 0.
bool PackedAABBsTouchAnyAABB(const PackedVector3x4& queryCenters, const PackedVector3x4& queryExtents,
                             const AABB* boxes, uint64_t count);
// Touching counts; a NaN bound overlaps nothing.
bool MinMaxAABBOverlaps(const MinMaxAABB& a, const MinMaxAABB& b);
// As MinMaxAABBOverlaps, then the intersection into out; out is not written when false.
bool IntersectMinMaxAABBs(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& out);
bool IsAABBInsideAABB(const AABB& inner, const AABB& outer);
// 0 inside the box.
float SqrDistancePointAABB(const Vector3f& point, const AABB& box);
// Strict: a sphere whose centre is exactly its radius away misses.
bool SphereIntersectsAABB(const Vector3f& center, float radius, const AABB& box);

enum TransformedAABBScaleMode : int
{
    kTransformedAABBNoScale = 0,
    kTransformedAABBUniformScale = 1 << 0,
    kTransformedAABBNonUniformScale = 1 << 1,  // non-uniform scale or skew
};
// A local box under matrix m against a world sphere. scaleMode: TransformedAABBScaleMode bits.
bool SphereIntersectsTransformedAABB(const AABB& localBox, const Matrix4x4f& m, int scaleMode,
                                     const Vector3f& center, float radius);

// ---------------------------------------------------------------------------------------
// [SECTION] Plane tests. A box or sphere fails a plane when it lies entirely behind it.
// True also for count <= 0.
bool AABBIntersectsPlanes(const AABB& box, const Plane* planes, int count);
bool AABBIntersectsFrustum(const AABB& box, const Plane planes[6]);
// Tests plane i only where bit i of mask is set; mask 0 reads no plane and is true.
bool AABBIntersectsMaskedPlanes(const AABB& box, const Plane* planes, uint32_t mask);
// Writes ceil(count/4) blocks and returns the padded count (count + 3) & ~3; 0 for count <= 0.
int PackPlanesSoA(const Plane* planes, int count, PackedPlaneBlock* blocks);
// paddedCount as returned by PackPlanesSoA. Eight planes (two blocks) per step, stopping
// after the first step that rejects.
bool AABBIntersectsPackedPlanes(const AABB& box, const PackedPlaneBlock* blocks, int paddedCount);
bool SphereIntersectsPackedPlanes(const Vector3f& center, float radius, const PackedPlaneBlock* blocks, int paddedCount);
// The depth behind the plane, among those the point is behind, that is closest to zero,
// as a positive number; 0 when the point is in front of every plane (and for count <= 0).
float DistanceOutsidePlanes(const Vector3f& point, const Plane* planes, int count);

// ---------------------------------------------------------------------------------------
// [SECTION] Rays, segments and triangles
// The segment from start to end against the unbounded line through a and b: false when
// they are parallel (cross product within 1e-6) or the crossing lies outside the segment
// (parameter below -1e-5 or above 1.00001); else the crossing in out.
bool IntersectSegmentWithLine(const Vector2f& start, const Vector2f& end, const Vector2f& a, const Vector2f& b,
                              Vector2f& out);
// Ascending squared distance from origin (not stable).
void SortPointsByDistance(Vector2f* points, size_t count, const Vector2f& origin);
// Either face; a hit on an edge counts. t is in units of the ray direction.
bool RayTriangleDistance(const Ray& ray, const Vector3f& v0, const Vector3f& v1, const Vector3f& v2, float& outT);
bool RayIntersectsTriangle(const Ray& ray, const Vector3f& v0, const Vector3f& v1, const Vector3f& v2);
// False without writing t when the ray is parallel (abs(dot(direction, normal)) <= 1e-6);
// otherwise writes t and returns t > 0.
bool RayPlaneDistance(const Ray& ray, const Plane& plane, float& outT);
// The crossing of segment a-b with the plane; false when parallel or outside the segment.
bool SegmentPlaneIntersection(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f& outPoint);
// Segment a-b against the infinite line through c and d; only the a-b parameter is range
// tested, with 1e-5 of slack at both ends.
bool SegmentLineIntersection2D(const Vector2f& a, const Vector2f& b, const Vector2f& c, const Vector2f& d, Vector2f& outPoint);
float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c);

// ---------------------------------------------------------------------------------------
// [SECTION] View volumes
// m: an inverse view-projection. A corner whose w is within 1e-7 of 0 becomes (0, 0, 0).
void GetFrustumCornersFromMatrix(const Matrix4x4f& m, Vector3f corners[8]);
// Cuts a slice: out i = lerp(corner i, corner i+4, nearFraction), out i+4 the same with
// farFraction (i = 0..3). out may not alias corners.
void InterpolateFrustumCorners(const Vector3f corners[8], Vector3f out[8], float nearFraction, float farFraction);
void CalculateFrustumBoundingSphere(const Vector3f corners[8], Vector3f& outCenter, float& outRadius);
// The sphere through four points (determinant method, in double precision). Four coplanar
// points have no such sphere: the results are then not finite.
void CircumscribedSphereOfTetrahedron(const Vector3f& p0, const Vector3f& p1, const Vector3f& p2, const Vector3f& p3,
                                      Vector3f& outCenter, float& outRadius);
// Spot light pyramid: point 0 the apex (the translation), points 1..4 the base at depth
// `depth` with half size depth / factor, as points through m.
void GetPyramidPoints(const Matrix4x4f& m, float depth, float factor, Vector3f points[5]);

// Clips one convex polygon of vertexCount vertices by the plane, keeping the side in front.
// The output follows the edges from vertex 0 -> 1 on, so a polygon wholly in front comes
// back starting with vertex 1. Every crossing point is also appended to intersections
// (when not null) at intersectionCount, which runs on across calls. Room needed in out:
// vertexCount + 1 vertices for convex input (3 * vertexCount / 2 otherwise); intersections
// must hold 255 points in all. Neither count passes 255: what would is not written.
// Returns outCount > 0; fewer than 3 vertices give false and outCount 0.
bool ClipPolygonAgainstPlane(uint8_t vertexCount, const Vector3f* vertices, const Plane& plane,
                             Vector3f* out, uint8_t& outCount, uint8_t& intersectionCount, Vector3f* intersections);
// Polygons stored one after another (vertexCounts[i] vertices each) are clipped by the
// plane, the result transformed by m with the projective divide and folded into bounds,
// which the caller initialises; finally x and y are clamped to [-1, 1] (z is not). At most
// 64 polygons and 128 clipped vertices are taken: beyond that the rest is skipped (and
// reported in builds with assertions).
void ClipPolygonsAndProjectBounds(const Vector3f* vertices, const uint8_t* vertexCounts, int polygonCount,
                                  const Plane& plane, const Matrix4x4f& m, MinMaxAABB& bounds);
// The part of the frustum inside box, appended to out as points, each followed by where the
// ray from it along -direction leaves the box. Nothing is appended when the frustum misses
// the box.
void ClipFrustumToBoxAndExtrude(const Vector3f corners[8], const Vector3f& direction, const MinMaxAABB& box,
                                dynamic_array<Vector3f>& out);
