#pragma once
// [SECTION] What the collision and trigger modules hand the physics queries: a particle's
// swept sphere (its radius from the size, its start one step back along its total velocity),
// moved to world space and written into a lane of a four-particle query block (the 3D groups
// and the 2D blocks begin with the same rows).

#include <math.h>
#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"

// m applied to the point v (with the translation).
inline Vector3f TransformParticleQueryPoint(const Matrix4x4f& m, const Vector3f& v)
{
    return Vector3f(m.Get(0, 0) * v.x + m.Get(0, 1) * v.y + m.Get(0, 2) * v.z + m.Get(0, 3),
                    m.Get(1, 0) * v.x + m.Get(1, 1) * v.y + m.Get(1, 2) * v.z + m.Get(1, 3),
                    m.Get(2, 0) * v.x + m.Get(2, 1) * v.y + m.Get(2, 2) * v.z + m.Get(2, 3));
}

// size x (the largest of the three with 3D sizes) x radiusFactor.
inline float ParticleQueryRadius(const ParticleSystemParticles& p, size_t i, float radiusFactor)
{
    float size = p.size[0][i];
    if (p.uses3DSize)
        size = fmaxf(size, fmaxf(p.size[1][i], p.size[2][i]));
    return size * radiusFactor;
}

inline Vector3f ParticleQueryTotalVelocity(const ParticleSystemParticles& p, size_t i)
{
    return Vector3f(p.velocity[0][i] + p.animatedVelocity[0][i], p.velocity[1][i] + p.animatedVelocity[1][i],
                    p.velocity[2][i] + p.animatedVelocity[2][i]);
}

template<class Block>
void FillParticleQueryLane(Block& block, int lane, int32_t index, const Vector3f& start, const Vector3f& end, float radius)
{
    block.index[lane] = index;
    block.startX[lane] = start.x;
    block.startY[lane] = start.y;
    block.startZ[lane] = start.z;
    block.endX[lane] = end.x;
    block.endY[lane] = end.y;
    block.endZ[lane] = end.z;
    block.radius[lane] = radius;
}
