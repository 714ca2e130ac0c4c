#pragma once
// [SECTION] The float math of transforms, shared by the hierarchy code and its benchmark.
// Internal to Runtime/Objects/Transform: small inline routines on the TRS of one level.
// A level maps a point p of its space into its parent's as T + R·(S ∘ p).

#include <math.h>
#include <stdint.h>
#include <string.h>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

namespace TransformMath
{
    // Scale components below this magnitude are not inverted (taken as 1).
    constexpr float kMinInvertibleScale = 1e-9f;
    // Quaternions and axes of squared length up to this are degenerate.
    constexpr float kMinSquaredLength = 1e-30f;
    constexpr float kTransformTypeEpsilon = 1e-4f;

    inline bool SignBit(float f)
    {
        uint32_t bits;
        memcpy(&bits, &f, sizeof(bits));
        return (bits >> 31) != 0;
    }
    // -1 for a set sign bit (-0 included), else +1.
    inline float SignOfBit(float f) { return SignBit(f) ? -1.0f : 1.0f; }
    // -1 below 0, else +1 (0 and -0 give +1).
    inline float SignBelowZero(float f) { return f < 0.0f ? -1.0f : 1.0f; }

    inline Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
    {
        const float x = q.x * 2.0f, y = q.y * 2.0f, z = q.z * 2.0f;
        const float xx = q.x * x, yy = q.y * y, zz = q.z * z;
        const float xy = q.x * y, xz = q.x * z, yz = q.y * z;
        const float wx = q.w * x, wy = q.w * y, wz = q.w * z;
        return Vector3f((1.0f - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
                        (xy + wz) * v.x + (1.0f - (xx + zz)) * v.y + (yz - wx) * v.z,
                        (xz - wy) * v.x + (yz + wx) * v.y + (1.0f - (xx + yy)) * v.z);
    }
    // By the inverse of a unit quaternion.
    inline Vector3f InverseRotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
    {
        return RotateVectorByQuat(Conjugate(q), v);
    }

    // The rotation a mirror by s turns q into: x by sgn(s.y)·sgn(s.z), y by
    // sgn(s.x)·sgn(s.z), z by sgn(s.x)·sgn(s.y), w unchanged.
    inline Quaternionf FlipBySign(const Quaternionf& q, const Vector3f& s)
    {
        const float sx = SignOfBit(s.x), sy = SignOfBit(s.y), sz = SignOfBit(s.z);
        return Quaternionf(q.x * (sy * sz), q.y * (sx * sz), q.z * (sx * sy), q.w);
    }

    inline float SafeScaleComponent(float c) { return fabsf(c) < kMinInvertibleScale ? 1.0f : c; }
    inline Vector3f SafeScale(const Vector3f& s)
    {
        return Vector3f(SafeScaleComponent(s.x), SafeScaleComponent(s.y), SafeScaleComponent(s.z));
    }
    inline Vector3f DivideBySafeScale(const Vector3f& v, const Vector3f& s)
    {
        return Vector3f(v.x / SafeScaleComponent(s.x), v.y / SafeScaleComponent(s.y), v.z / SafeScaleComponent(s.z));
    }

    // Above 1e-30 squared length: divided by the length; otherwise the identity.
    inline Quaternionf NormalizeSafe(const Quaternionf& q)
    {
        const float squared = Dot(q, q);
        if (squared > kMinSquaredLength)
            return q / sqrtf(squared);
        return Quaternionf::identity;
    }

    // [SECTION] One level applied to a point / a matrix
    inline Vector3f ApplyLevel(const Vector3f& t, const Quaternionf& r, const Vector3f& s, const Vector3f& p)
    {
        return t + RotateVectorByQuat(r, Scale(s, p));
    }
    // (R^T (p - T)) ⊘ S'
    inline Vector3f ApplyLevelInverse(const Vector3f& t, const Quaternionf& r, const Vector3f& s, const Vector3f& p)
    {
        return DivideBySafeScale(InverseRotateVectorByQuat(r, p - t), s);
    }

    // The 3x4 part of T·R·S, column-major; the fourth row (0, 0, 0, 1).
    inline void SetTRS(const Vector3f& t, const Quaternionf& q, const Vector3f& s, Matrix4x4f& m)
    {
        const float x = q.x * 2.0f, y = q.y * 2.0f, z = q.z * 2.0f;
        const float xx = q.x * x, yy = q.y * y, zz = q.z * z;
        const float xy = q.x * y, xz = q.x * z, yz = q.y * z;
        const float wx = q.w * x, wy = q.w * y, wz = q.w * z;
        float* d = m.m_Data;
        d[0] = (1.0f - (yy + zz)) * s.x;
        d[1] = (xy + wz) * s.x;
        d[2] = (xz - wy) * s.x;
        d[3] = 0.0f;
        d[4] = (xy - wz) * s.y;
        d[5] = (1.0f - (xx + zz)) * s.y;
        d[6] = (yz + wx) * s.y;
        d[7] = 0.0f;
        d[8] = (xz + wy) * s.z;
        d[9] = (yz - wx) * s.z;
        d[10] = (1.0f - (xx + yy)) * s.z;
        d[11] = 0.0f;
        d[12] = t.x;
        d[13] = t.y;
        d[14] = t.z;
        d[15] = 1.0f;
    }

    // out = a * b for affine matrices (bottom rows taken as 0 0 0 1); out may alias b.
    inline void AffineMultiply(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
    {
        const float* A = a.m_Data;
        const float* B = b.m_Data;
        float r[16];
        for (int c = 0; c < 3; ++c)
        {
            const float b0 = B[c * 4 + 0], b1 = B[c * 4 + 1], b2 = B[c * 4 + 2];
            r[c * 4 + 0] = A[0] * b0 + A[4] * b1 + A[8] * b2;
            r[c * 4 + 1] = A[1] * b0 + A[5] * b1 + A[9] * b2;
            r[c * 4 + 2] = A[2] * b0 + A[6] * b1 + A[10] * b2;
            r[c * 4 + 3] = 0.0f;
        }
        const float t0 = B[12], t1 = B[13], t2 = B[14];
        r[12] = A[0] * t0 + A[4] * t1 + A[8] * t2 + A[12];
        r[13] = A[1] * t0 + A[5] * t1 + A[9] * t2 + A[13];
        r[14] = A[2] * t0 + A[6] * t1 + A[10] * t2 + A[14];
        r[15] = 1.0f;
        memcpy(out.m_Data, r, sizeof(r));
    }

    // S'^-1 · R^T · translation(-T), the inverse of one level.
    inline void SetInverseTRS(const Vector3f& t, const Quaternionf& q, const Vector3f& s, Matrix4x4f& m)
    {
        const Quaternionf c = Conjugate(q);
        const float x = c.x * 2.0f, y = c.y * 2.0f, z = c.z * 2.0f;
        const float xx = c.x * x, yy = c.y * y, zz = c.z * z;
        const float xy = c.x * y, xz = c.x * z, yz = c.y * z;
        const float wx = c.w * x, wy = c.w * y, wz = c.w * z;
        const float ix = 1.0f / SafeScaleComponent(s.x);
        const float iy = 1.0f / SafeScaleComponent(s.y);
        const float iz = 1.0f / SafeScaleComponent(s.z);
        float* d = m.m_Data;
        // Rows scaled: row 0 by ix, row 1 by iy, row 2 by iz.
        d[0] = (1.0f - (yy + zz)) * ix;
        d[1] = (xy + wz) * iy;
        d[2] = (xz - wy) * iz;
        d[3] = 0.0f;
        d[4] = (xy - wz) * ix;
        d[5] = (1.0f - (xx + zz)) * iy;
        d[6] = (yz + wx) * iz;
        d[7] = 0.0f;
        d[8] = (xz + wy) * ix;
        d[9] = (yz - wx) * iy;
        d[10] = (1.0f - (xx + yy)) * iz;
        d[11] = 0.0f;
        d[12] = -(d[0] * t.x + d[4] * t.y + d[8] * t.z);
        d[13] = -(d[1] * t.x + d[5] * t.y + d[9] * t.z);
        d[14] = -(d[2] * t.x + d[6] * t.y + d[10] * t.z);
        d[15] = 1.0f;
    }

    // [SECTION] 3x3 helpers (column-major, element (r, c) at r + 3c)
    inline void Multiply3x3(const Matrix3x3f& a, const Matrix3x3f& b, Matrix3x3f& out)
    {
        Matrix3x3f r;
        for (int c = 0; c < 3; ++c)
            for (int row = 0; row < 3; ++row)
                r.m_Data[row + 3 * c] = a.m_Data[row] * b.m_Data[3 * c] + a.m_Data[row + 3] * b.m_Data[3 * c + 1] +
                                        a.m_Data[row + 6] * b.m_Data[3 * c + 2];
        out = r;
    }
    // R · S
    inline void SetRotationScale3x3(const Quaternionf& q, const Vector3f& s, Matrix3x3f& m)
    {
        Matrix4x4f full;
        SetTRS(Vector3f(0.0f, 0.0f, 0.0f), q, s, full);
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                m.m_Data[r + 3 * c] = full.m_Data[r + 4 * c];
    }
    // S'^-1 · R^T
    inline void SetInverseRotationScale3x3(const Quaternionf& q, const Vector3f& s, Matrix3x3f& m)
    {
        Matrix4x4f full;
        SetInverseTRS(Vector3f(0.0f, 0.0f, 0.0f), q, s, full);
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                m.m_Data[r + 3 * c] = full.m_Data[r + 4 * c];
    }
    inline void SetRotation3x3(const Quaternionf& q, Matrix3x3f& m)
    {
        SetRotationScale3x3(q, Vector3f(1.0f, 1.0f, 1.0f), m);
    }

    // [SECTION] Euler rotation orders
    // Per order, the axes in the order they are applied (0 x, 1 y, 2 z); filled at unit
    // start-up (TransformStaticInitialize).
    void InitializeEulerOrderTables();
    const int* GetEulerAxisOrder(int order);

    // [SECTION] Polynomial sine and cosine
    // S(v) = v·(6.283185 − 41.34166·v² + 81.60182·v⁴ − 76.56862·v⁶ + 39.657032·v⁸) is
    // sin(2πv) on [-1/4, 1/4]; the angle is folded into that range in turns.
    inline float SinOfTurns(float v)
    {
        const float v2 = v * v;
        return v * (6.283185f + v2 * (-41.34166f + v2 * (81.60182f + v2 * (-76.56862f + v2 * 39.657032f))));
    }
    // Adding and subtracting 2^23 with the sign of u rounds it to an integer.
    inline float RoundTurns(float u)
    {
        const float big = copysignf(8388608.0f, u);
        return (u + big) - big;
    }
    inline float PolynomialCos(float radians)
    {
        const float u = radians * (1.0f / 6.2831853071795864f);
        return SinOfTurns(0.25f - fabsf(u - RoundTurns(u)));
    }
    inline float PolynomialSin(float radians)
    {
        const float u = radians * (1.0f / 6.2831853071795864f) - 0.25f;
        return SinOfTurns(0.25f - fabsf(u - RoundTurns(u)));
    }
}  // namespace TransformMath
