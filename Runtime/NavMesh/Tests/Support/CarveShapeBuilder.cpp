/*
 * Fills carve shapes from given axes; TurnedCarveShape only works out the axes of a turn about y
 * and leaves the rest, including the bounds, to CarveShapeFromAxes.
 */
#include "Runtime/NavMesh/Tests/Support/CarveShapeBuilder.h"

#include <math.h>
#include <string.h>

#include "Runtime/NavMesh/Geometry/ObstacleShapes.h"

namespace navtest
{
CarveShape CarveShapeFromAxes(int32_t kind, const Vector3f& centre, const Vector3f& extents, const Vector3f& xAxis, const Vector3f& yAxis,
                              const Vector3f& zAxis)
{
    CarveShape shape;
    // Whatever is not assigned below stays zero instead of undefined.
    memset(&shape, 0, sizeof(shape));
    shape.kind = kind;
    shape.centre = centre;
    shape.extents = extents;
    shape.xAxis = xAxis;
    shape.yAxis = yAxis;
    shape.zAxis = zAxis;
    Vector3f half;
    if (kind == kCarveShapeCapsule)
        CalcCapsuleExtents(half, extents, xAxis, yAxis, zAxis);
    else
        CalcBoxExtents(half, extents, xAxis, yAxis, zAxis);
    shape.bounds = MinMaxAABB(centre - half, centre + half);
    return shape;
}

CarveShape TurnedCarveShape(int32_t kind, const Vector3f& centre, const Vector3f& extents, float radians)
{
    // A quarter turn gives x = (0, 0, -1) and z = (1, 0, 0), up to rounding; the axes stay
    // perpendicular and of unit length.
    return CarveShapeFromAxes(kind, centre, extents, Vector3f(cosf(radians), 0, -sinf(radians)), Vector3f(0, 1, 0),
                              Vector3f(sinf(radians), 0, cosf(radians)));
}
}  // namespace navtest
