#pragma once
// CarveShape: the carve shape of one obstacle as the obstacle component fills it and the
// carving passes it to CarveTile: a capsule (radius in extents x and z, half height with
// the caps in y, along yAxis) or a box (half sizes along the three axes), in world space.

#include <stdint.h>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3.h"

enum CarveShapeKind : int32_t
{
    kCarveShapeCapsule = 0,
    kCarveShapeBox = 1,
    // the carver skips any other value
};

struct CarveShape
{
    int32_t kind;  // CarveShapeKind
    Vector3f centre;
    Vector3f extents;
    Vector3f xAxis;
    Vector3f yAxis;
    Vector3f zAxis;
    MinMaxAABB bounds;  // the world box: centre -/+ CalcBoxExtents or CalcCapsuleExtents
};

static_assert(sizeof(CarveShape) == 88);
