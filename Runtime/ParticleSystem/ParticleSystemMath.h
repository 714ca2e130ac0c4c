#pragma once
// [SECTION] Small math helpers of the particle code: matrices (column-major 4x4 and 3x3),
// the speed passes' length.

#include <math.h>
#include <stdint.h>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"

inline Vector3f ParticleMatrixColumn(const Matrix4x4f& m, int column)
{
    return Vector3f(m.Get(0, column), m.Get(1, column), m.Get(2, column));
}

inline Vector3f ParticleMultiplyPoint(const Matrix4x4f& m, const Vector3f& p)
{
    return Vector3f(m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3),
                    m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3),
                    m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3));
}

// The upper 3x3 only.
inline Vector3f ParticleMultiplyVector(const Matrix4x4f& m, const Vector3f& v)
{
    return Vector3f(m.Get(0, 0) * v.x + m.Get(0, 1) * v.y + m.Get(0, 2) * v.z,
                    m.Get(1, 0) * v.x + m.Get(1, 1) * v.y + m.Get(1, 2) * v.z,
                    m.Get(2, 0) * v.x + m.Get(2, 1) * v.y + m.Get(2, 2) * v.z);
}

inline Vector3f ParticleMultiplyVector(const Matrix3x3f& m, const Vector3f& v)
{
    return Vector3f(m.Get(0, 0) * v.x + m.Get(0, 1) * v.y + m.Get(0, 2) * v.z,
                    m.Get(1, 0) * v.x + m.Get(1, 1) * v.y + m.Get(1, 2) * v.z,
                    m.Get(2, 0) * v.x + m.Get(2, 1) * v.y + m.Get(2, 2) * v.z);
}

// fmaxf(bound, value) for a bound that is not NaN (a NaN value gives the bound), without
// the library call the per-particle passes would otherwise make.
inline float ParticleMaxOf(float bound, float value)
{
    return value > bound ? value : bound;
}

inline Vector3f ParticleMin(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(fminf(a.x, b.x), fminf(a.y, b.y), fminf(a.z, b.z));
}

inline Vector3f ParticleMax(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(fmaxf(a.x, b.x), fmaxf(a.y, b.y), fmaxf(a.z, b.z));
}

// The speed passes' length: a portable reciprocal-square-root estimate refined by two Newton
// steps, times the squared length (0 stays 0).
inline float ParticleFastLength(float squaredLength)
{
    if (!(squaredLength > 0.0f))
        return 0.0f;
    uint32_t bits;
    __builtin_memcpy(&bits, &squaredLength, sizeof(bits));
    bits = 0x5F375A86u - (bits >> 1);
    float y;
    __builtin_memcpy(&y, &bits, sizeof(y));
    const float half = 0.5f * squaredLength;
    y = y * (1.5f - half * y * y);
    y = y * (1.5f - half * y * y);
    return squaredLength * y;
}

