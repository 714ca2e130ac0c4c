#pragma once
// Shared helpers of the geometry tests: double-precision references of the vector and
// matrix arithmetic, so computed values are checked against something more exact than the
// float code under test.

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

struct Vec3d
{
    double x, y, z;

    Vec3d() : x(0), y(0), z(0) {}
    Vec3d(double inX, double inY, double inZ) : x(inX), y(inY), z(inZ) {}
    explicit Vec3d(const Vector3f& v) : x(v.x), y(v.y), z(v.z) {}

    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
};

inline Vec3d operator+(const Vec3d& a, const Vec3d& b) { return Vec3d(a.x + b.x, a.y + b.y, a.z + b.z); }
inline Vec3d operator-(const Vec3d& a, const Vec3d& b) { return Vec3d(a.x - b.x, a.y - b.y, a.z - b.z); }
inline Vec3d operator*(const Vec3d& a, double s) { return Vec3d(a.x * s, a.y * s, a.z * s); }
inline double Dot(const Vec3d& a, const Vec3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline double Length(const Vec3d& a) { return std::sqrt(Dot(a, a)); }
inline Vec3d Cross(const Vec3d& a, const Vec3d& b)
{
    return Vec3d(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// Element (r, c) of a column-major float matrix, widened.
inline double At(const Matrix4x4f& m, int r, int c) { return m.Get(r, c); }

// The upper 3x4 part applied to a point.
inline Vec3d MulPoint(const Matrix4x4f& m, const Vec3d& p)
{
    Vec3d out;
    for (int r = 0; r < 3; ++r)
        out[r] = At(m, r, 0) * p.x + At(m, r, 1) * p.y + At(m, r, 2) * p.z + At(m, r, 3);
    return out;
}

// Rotation matrix of a unit quaternion, rows r and columns c, in double precision.
struct Rot3d
{
    double m[3][3];
};
inline Rot3d RotationOf(const Quaternionf& qf)
{
    const double x = qf.x, y = qf.y, z = qf.z, w = qf.w;
    Rot3d r;
    r.m[0][0] = 1 - 2 * (y * y + z * z);
    r.m[0][1] = 2 * (x * y - w * z);
    r.m[0][2] = 2 * (x * z + w * y);
    r.m[1][0] = 2 * (x * y + w * z);
    r.m[1][1] = 1 - 2 * (x * x + z * z);
    r.m[1][2] = 2 * (y * z - w * x);
    r.m[2][0] = 2 * (x * z - w * y);
    r.m[2][1] = 2 * (y * z + w * x);
    r.m[2][2] = 1 - 2 * (x * x + y * y);
    return r;
}
inline Vec3d Mul(const Rot3d& r, const Vec3d& v)
{
    return Vec3d(r.m[0][0] * v.x + r.m[0][1] * v.y + r.m[0][2] * v.z, r.m[1][0] * v.x + r.m[1][1] * v.y + r.m[1][2] * v.z,
                 r.m[2][0] * v.x + r.m[2][1] * v.y + r.m[2][2] * v.z);
}
inline Rot3d Transposed(const Rot3d& r)
{
    Rot3d t;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            t.m[i][j] = r.m[j][i];
    return t;
}

inline ::testing::AssertionResult VectorNear(const Vector3f& actual, const Vec3d& expected, double tolerance)
{
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(actual[i] - expected[i]) <= tolerance))
            return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") vs ("
                                                 << expected.x << ", " << expected.y << ", " << expected.z << ")";
    return ::testing::AssertionSuccess();
}
