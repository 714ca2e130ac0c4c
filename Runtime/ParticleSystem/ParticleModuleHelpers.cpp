#include "Runtime/ParticleSystem/ParticleModuleHelpers.h"

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"

bool SelectModuleSpaceRotation(Matrix3x3f& rotation, bool simulationInWorld, bool moduleInWorld,
                               const Matrix4x4f& localToWorld, const Matrix4x4f& worldToLocal)
{
    if (simulationInWorld == moduleInWorld)
    {
        rotation = Matrix3x3f::identity;
        return false;
    }
    rotation = Matrix3x3f(simulationInWorld ? localToWorld : worldToLocal);
    return true;
}

bool SelectModuleSpaceRotations(Matrix3x3f& first, Matrix3x3f& second, bool simulationInWorld, bool moduleInWorld,
                                const Matrix4x4f& localToWorld, const Matrix4x4f& worldToLocal)
{
    if (simulationInWorld == moduleInWorld)
    {
        first = second = Matrix3x3f::identity;
        return false;
    }
    first = Matrix3x3f(simulationInWorld ? localToWorld : worldToLocal);
    second = Matrix3x3f(simulationInWorld ? worldToLocal : localToWorld);
    return true;
}

void RangeToScaleOffset(const Vector2f& range, float& scale, float& offset)
{
    scale = 1.0f / (range.y - range.x);
    offset = -range.x * scale;
}
