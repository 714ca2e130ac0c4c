#pragma once
// Shared helpers of the math tests: deterministic random values and matrix comparisons.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

// Small deterministic generator, so every run sees the same cases.
class MathTestRandom
{
public:
    explicit MathTestRandom(uint32_t seed) : m_State(seed) {}

    uint32_t Next()
    {
        m_State ^= m_State << 13;
        m_State ^= m_State >> 17;
        m_State ^= m_State << 5;
        return m_State;
    }
    // Uniform in [lo, hi).
    float Range(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }
    Vector3f UnitVector()
    {
        for (;;)
        {
            Vector3f v(Range(-1, 1), Range(-1, 1), Range(-1, 1));
            const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
            if (l > 0.1f && l <= 1.0f)
                return v / l;
        }
    }
    Quaternionf UnitQuaternion()
    {
        for (;;)
        {
            Quaternionf q(Range(-1, 1), Range(-1, 1), Range(-1, 1), Range(-1, 1));
            const float l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
            if (l > 0.1f && l <= 1.0f)
                return q / l;
        }
    }

private:
    uint32_t m_State;
};

inline Matrix4x4f MatrixFromRows(const float (&rows)[4][4])
{
    Matrix4x4f m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.Get(r, c) = rows[r][c];
    return m;
}

inline bool BitEqual(const Matrix4x4f& a, const Matrix4x4f& b)
{
    return std::memcmp(a.m_Data, b.m_Data, sizeof(a.m_Data)) == 0;
}

// Element-wise comparison with a message naming the first element that differs.
inline ::testing::AssertionResult MatrixNear(const Matrix4x4f& actual, const Matrix4x4f& expected, float tolerance)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!(std::fabs(actual.Get(r, c) - expected.Get(r, c)) <= tolerance))
                return ::testing::AssertionFailure() << "element (" << r << ", " << c << "): " << actual.Get(r, c)
                                                     << " vs " << expected.Get(r, c);
    return ::testing::AssertionSuccess();
}

// q equals p or -p (the same rotation) within tolerance per component.
inline ::testing::AssertionResult SameRotation(const Quaternionf& q, const Quaternionf& p, float tolerance)
{
    float plus = 0.0f, minus = 0.0f;
    for (int i = 0; i < 4; ++i)
    {
        plus = std::fmax(plus, std::fabs(q[i] - p[i]));
        minus = std::fmax(minus, std::fabs(q[i] + p[i]));
    }
    if (std::fmin(plus, minus) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ") is not +/-(" << p.x
                                         << ", " << p.y << ", " << p.z << ", " << p.w << ")";
}
