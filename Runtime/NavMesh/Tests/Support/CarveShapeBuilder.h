#pragma once
// Carve shapes as the obstacle component fills them, for the carving's tests, benchmarks and
// fuzz seeds: kind, world centre, extents and axes given, the bounds the world box of the
// extents along the axes.

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/NavMesh/Carving/CarveShape.h"

namespace navtest
{
    CarveShape CarveShapeFromAxes(int32_t kind, const Vector3f& centre, const Vector3f& extents, const Vector3f& xAxis, const Vector3f& yAxis,
                                  const Vector3f& zAxis);
    // Upright, turned by radians about y (x towards -z).
    CarveShape TurnedCarveShape(int32_t kind, const Vector3f& centre, const Vector3f& extents, float radians);
}
