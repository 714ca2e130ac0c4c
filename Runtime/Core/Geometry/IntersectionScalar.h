#pragma once
// Scalar forms of the packed tests of Intersection.h: lane by lane, the same operations in
// the same order as the SSE2 forms, so both give the same answers. The public functions use
// them where SSE2 is missing; tests and benchmarks call them directly.

#include <stdint.h>

struct AABB;
struct Vector3f;
struct PackedPlaneBlock;
struct PackedVector3x4;

namespace intersection_scalar
{
bool AABBIntersectsPackedPlanes(const AABB& box, const PackedPlaneBlock* blocks, int paddedCount);
bool SphereIntersectsPackedPlanes(const Vector3f& center, float radius, const PackedPlaneBlock* blocks, int paddedCount);
bool PackedAABBsTouchAnyAABB(const PackedVector3x4& queryCenters, const PackedVector3x4& queryExtents,
                             const AABB* boxes, uint64_t count);
}  // namespace intersection_scalar
