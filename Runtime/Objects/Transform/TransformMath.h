#pragma once
// [SECTION] The float math of transforms, shared by the hierarchy code and its benchmark.
// Internal to Runtime/Objects/Transform: small inline routines on the TRS of one level.
// A level maps a point p of its space into its parent's as T + R·(S ∘ p).

#include <math.h>
#include <stdint.h>
#include <string.h>
#include <xmmintrin.h>
#include <emmintrin.h>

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

    // [SECTION] Four-float columns
    // The rotation matrix of a unit quaternion as three columns (fourth lane 0): with
    // x2 = 2x ..., xx = x·x2, xy = x·y2, wz = w·z2 ..., column 0 is (1 − (yy + zz), xy + wz,
    // xz − wy), column 1 (xy − wz, 1 − (xx + zz), yz + wx), column 2 (xz + wy, yz − wx,
    // 1 − (xx + yy)). Every lane is computed with the operations, in the order, of that
    // scalar form, so results do not depend on which form a caller uses.
    struct Columns3
    {
        __m128 c0, c1, c2;
    };
    // The 3x4 part of an affine matrix (fourth row 0 0 0 1), column by column.
    struct Affine
    {
        __m128 c0, c1, c2, c3;
    };

    inline __m128 LoadVector3(const Vector3f& v) { return _mm_setr_ps(v.x, v.y, v.z, 0.0f); }
    inline Vector3f StoreVector3(__m128 v)
    {
        alignas(16) float f[4];
        _mm_store_ps(f, v);
        return Vector3f(f[0], f[1], f[2]);
    }
    // Lanes 0-2 kept, lane 3 +0.
    inline __m128 ClearW(__m128 v) { return _mm_and_ps(v, _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0))); }
    template<int Lane>
    inline __m128 Broadcast(__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(Lane, Lane, Lane, Lane)); }

    inline Columns3 RotationColumns(const Quaternionf& rotation)
    {
        const __m128 q = _mm_loadu_ps(&rotation.x);  // x y z w
        const __m128 q2 = _mm_add_ps(q, q);          // 2x 2y 2z 2w (exactly q·2)
        const __m128 squares = _mm_mul_ps(q, q2);    // xx yy zz
        const __m128 xxy = _mm_shuffle_ps(q, q, _MM_SHUFFLE(3, 1, 0, 0));
        const __m128 yzz = _mm_shuffle_ps(q2, q2, _MM_SHUFFLE(3, 2, 2, 1));
        const __m128 products = _mm_mul_ps(xxy, yzz);  // xy xz yz
        const __m128 w = Broadcast<3>(q);
        const __m128 wzyx = _mm_mul_ps(w, _mm_shuffle_ps(q2, q2, _MM_SHUFFLE(3, 0, 1, 2)));  // wz wy wx
        const __m128 sums = _mm_add_ps(products, wzyx);        // xy+wz xz+wy yz+wx
        const __m128 differences = _mm_sub_ps(products, wzyx); // xy-wz xz-wy yz-wx
        // yy+zz, xx+zz, xx+yy
        const __m128 first = _mm_shuffle_ps(squares, squares, _MM_SHUFFLE(3, 0, 0, 1));
        const __m128 second = _mm_shuffle_ps(squares, squares, _MM_SHUFFLE(3, 1, 2, 2));
        const __m128 diagonal = _mm_sub_ps(_mm_set1_ps(1.0f), _mm_add_ps(first, second));
        // Columns from (d0 d1 d2), (s0 s1 s2), (e0 e1 e2): (d0 s0 e1), (e0 d1 s2), (s1 e2 d2).
        const __m128 d0s0 = _mm_unpacklo_ps(diagonal, sums);      // d0 s0 d1 s1
        const __m128 e1 = _mm_shuffle_ps(differences, differences, _MM_SHUFFLE(1, 1, 1, 1));
        Columns3 r;
        r.c0 = ClearW(_mm_shuffle_ps(d0s0, e1, _MM_SHUFFLE(0, 0, 1, 0)));                 // d0 s0 e1
        const __m128 e0d1 = _mm_shuffle_ps(differences, diagonal, _MM_SHUFFLE(1, 1, 0, 0)); // e0 e0 d1 d1
        r.c1 = ClearW(_mm_shuffle_ps(e0d1, sums, _MM_SHUFFLE(2, 2, 2, 0)));               // e0 d1 s2
        const __m128 s1e2 = _mm_shuffle_ps(sums, differences, _MM_SHUFFLE(2, 2, 1, 1));    // s1 s1 e2 e2
        r.c2 = ClearW(_mm_shuffle_ps(s1e2, diagonal, _MM_SHUFFLE(2, 2, 2, 0)));           // s1 e2 d2
        return r;
    }

    // c0·v.x + c1·v.y + c2·v.z, summed left to right.
    inline __m128 MultiplyColumns(const Columns3& m, __m128 v)
    {
        return _mm_add_ps(_mm_add_ps(_mm_mul_ps(m.c0, Broadcast<0>(v)), _mm_mul_ps(m.c1, Broadcast<1>(v))),
                          _mm_mul_ps(m.c2, Broadcast<2>(v)));
    }

    // T·R·S of one level.
    inline Affine LevelAffine(const Vector3f& t, const Quaternionf& q, const Vector3f& s)
    {
        const Columns3 r = RotationColumns(q);
        Affine m;
        m.c0 = _mm_mul_ps(r.c0, _mm_set1_ps(s.x));
        m.c1 = _mm_mul_ps(r.c1, _mm_set1_ps(s.y));
        m.c2 = _mm_mul_ps(r.c2, _mm_set1_ps(s.z));
        m.c0 = ClearW(m.c0);
        m.c1 = ClearW(m.c1);
        m.c2 = ClearW(m.c2);
        m.c3 = _mm_setr_ps(t.x, t.y, t.z, 1.0f);
        return m;
    }

    // a · b for affine matrices.
    inline Affine MultiplyAffine(const Affine& a, const Affine& b)
    {
        const Columns3 left{a.c0, a.c1, a.c2};
        Affine r;
        r.c0 = ClearW(MultiplyColumns(left, b.c0));
        r.c1 = ClearW(MultiplyColumns(left, b.c1));
        r.c2 = ClearW(MultiplyColumns(left, b.c2));
        r.c3 = _mm_add_ps(MultiplyColumns(left, b.c3), a.c3);  // lane 3: 0 + 1
        return r;
    }

    inline void StoreAffine(const Affine& a, Matrix4x4f& m)
    {
        _mm_storeu_ps(m.m_Data + 0, a.c0);
        _mm_storeu_ps(m.m_Data + 4, a.c1);
        _mm_storeu_ps(m.m_Data + 8, a.c2);
        _mm_storeu_ps(m.m_Data + 12, a.c3);
    }
    inline Affine LoadAffine(const Matrix4x4f& m)
    {
        return Affine{_mm_loadu_ps(m.m_Data + 0), _mm_loadu_ps(m.m_Data + 4), _mm_loadu_ps(m.m_Data + 8),
                      _mm_loadu_ps(m.m_Data + 12)};
    }

    inline Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
    {
        return StoreVector3(MultiplyColumns(RotationColumns(q), LoadVector3(v)));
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
    // On a point held in four lanes: T + R·(S ∘ p).
    inline __m128 ApplyLevel(const Vector3f& t, const Quaternionf& r, const Vector3f& s, __m128 p)
    {
        return _mm_add_ps(LoadVector3(t), MultiplyColumns(RotationColumns(r), _mm_mul_ps(LoadVector3(s), p)));
    }
    inline Vector3f ApplyLevel(const Vector3f& t, const Quaternionf& r, const Vector3f& s, const Vector3f& p)
    {
        return StoreVector3(ApplyLevel(t, r, s, LoadVector3(p)));
    }
    // (R^T (p - T)) ⊘ S'
    inline Vector3f ApplyLevelInverse(const Vector3f& t, const Quaternionf& r, const Vector3f& s, const Vector3f& p)
    {
        return DivideBySafeScale(InverseRotateVectorByQuat(r, p - t), s);
    }

    // The 3x4 part of T·R·S, column-major; the fourth row (0, 0, 0, 1).
    inline void SetTRS(const Vector3f& t, const Quaternionf& q, const Vector3f& s, Matrix4x4f& m)
    {
        StoreAffine(LevelAffine(t, q, s), m);
    }

    // out = a * b for affine matrices (bottom rows taken as 0 0 0 1); out may alias b.
    inline void AffineMultiply(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
    {
        StoreAffine(MultiplyAffine(LoadAffine(a), LoadAffine(b)), out);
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
