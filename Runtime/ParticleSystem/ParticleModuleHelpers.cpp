/*
 * Supplies the small calculations that particle modules share: rotations between module and
 * simulation space, the mapping of a speed range onto 0 to 1, and particle speeds. The functions
 * keep no state, and only NormalizedSpeed builds on another one here.
 */
#include "Runtime/ParticleSystem/ParticleModuleHelpers.h"

#include <math.h>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"

bool SelectModuleSpaceRotation(Matrix3x3f& rotation, bool simulationInWorld, bool moduleInWorld,
                               const Matrix4x4f& localToWorld, const Matrix4x4f& worldToLocal)
{
    if (simulationInWorld == moduleInWorld)
    {
        // Set even though the result is false, so the caller never holds an uninitialized matrix.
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
    // The way back from first, for modules that compute in their own space and return the result.
    second = Matrix3x3f(simulationInWorld ? worldToLocal : localToWorld);
    return true;
}

void RangeToScaleOffset(const Vector2f& range, float& scale, float& offset)
{
    // For the range 2 to 6 the scale is 0.25 and the offset -0.5, so speed 4 maps to 0.5.
    scale = 1.0f / (range.y - range.x);
    offset = -range.x * scale;
}

float NormalizedSpeed(float speed, const Vector2f& range)
{
    float scale, offset;
    RangeToScaleOffset(range, scale, offset);
    const float t = offset + scale * speed;
    // Only NaN differs from itself. The range 3 to 3 at speed 5 adds minus and plus infinity,
    // which is NaN; the clamp below would let it through.
    if (!(t == t))
        return 0.0f;
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

float ParticleSquaredSpeed(const ParticleSystemParticles& p, size_t i)
{
    float s = 0.0f;
    for (int a = 0; a < 3; ++a)
    {
        // The parts are summed before squaring, so opposite velocities cancel out.
        const float v = p.velocity[a][i] + p.animatedVelocity[a][i];
        s += v * v;
    }
    return s;
}

float ParticleRecordSpeed(const ParticleSystemParticle& r)
{
    float s = 0.0f;
    for (int a = 0; a < 3; ++a)
    {
        const float v = r.velocity[a] + r.animatedVelocity[a];
        s += v * v;
    }
    return sqrtf(s);
}
