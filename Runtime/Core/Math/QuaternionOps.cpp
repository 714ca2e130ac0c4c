/*
 * Converts between quaternions and rotation matrices and finds the rotation that turns one
 * direction into another. Both matrix sizes share one writer, which takes the column distance, and
 * one reader, which goes through Get. The writer touches only the 3x3 part, so the 4x4 overload
 * fills in the rest itself.
 */
#include "Runtime/Core/Math/QuaternionOps.h"

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"

namespace
{
// Writes the rotation into a column-major matrix whose columns are `stride` floats apart.
void WriteRotation(const Quaternionf& q, float* m, int stride)
{
    // Expects a unit quaternion; another length does not give a pure rotation. A quarter turn
    // about z, (0, 0, 0.7071, 0.7071), makes zz and wz 1, so column 0 becomes (0, 1, 0) and column
    // 1 (-1, 0, 0).
    const float x2 = q.x * 2.0f;
    const float y2 = q.y * 2.0f;
    const float z2 = q.z * 2.0f;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;

    float* c0 = m;
    float* c1 = m + stride;
    float* c2 = m + 2 * stride;
    c0[0] = 1.0f - (yy + zz);
    c0[1] = xy + wz;
    c0[2] = xz - wy;
    c1[0] = xy - wz;
    c1[1] = 1.0f - (xx + zz);
    c1[2] = yz + wx;
    c2[0] = xz + wy;
    c2[1] = yz - wx;
    c2[2] = 1.0f - (xx + yy);
}

// The 3x3 rotation read through an accessor, so both matrix forms share one routine.
template<class M>
void ToQuaternion(const M& m, Quaternionf& out)
{
    const float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    // For a rotation the trace is 4w² - 1, so a positive one means s, which is 2|w|, exceeds 1 and
    // is a sound divisor.
    if (trace > 0.0f)
    {
        float s = std::sqrt(trace + 1.0f);
        out.w = s * 0.5f;
        s = 0.5f / s;
        out.x = (m.Get(2, 1) - m.Get(1, 2)) * s;
        out.y = (m.Get(0, 2) - m.Get(2, 0)) * s;
        out.z = (m.Get(1, 0) - m.Get(0, 1)) * s;
    }
    else
    {
        // Here w may be near zero, so the largest diagonal element picks the largest of x, y and z
        // to divide by instead. A half turn about x has diagonal 1, -1, -1: s is 2, x is 1 and w
        // is 0.
        int i = 0;
        if (m.Get(1, 1) > m.Get(0, 0))
            i = 1;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        // Cyclic order (i = 1 gives j = 2, k = 0) keeps the sign of w right for each axis.
        const int j = (i + 1) % 3;
        const int k = (j + 1) % 3;
        float s = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        out[i] = s * 0.5f;
        s = 0.5f / s;
        out.w = (m.Get(k, j) - m.Get(j, k)) * s;
        out[j] = (m.Get(j, i) + m.Get(i, j)) * s;
        out[k] = (m.Get(k, i) + m.Get(i, k)) * s;
    }
    out = Normalize(out);
}
}  // namespace

void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& out)
{
    WriteRotation(q, out.m_Data, 3);
}

void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& out)
{
    WriteRotation(q, out.m_Data, 4);
    out.Get(3, 0) = 0.0f;
    out.Get(3, 1) = 0.0f;
    out.Get(3, 2) = 0.0f;
    out.Get(0, 3) = 0.0f;
    out.Get(1, 3) = 0.0f;
    out.Get(2, 3) = 0.0f;
    out.Get(3, 3) = 1.0f;
}

void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& out)
{
    ToQuaternion(m, out);
}

void MatrixToQuaternion(const Matrix4x4f& m, Quaternionf& out)
{
    ToQuaternion(m, out);
}

Quaternionf FromToRotation(const Vector3f& from, const Vector3f& to)
{
    const float fromLength = std::sqrt(Dot(from, from));
    const float toLength = std::sqrt(Dot(to, to));
    // Written as negated comparisons so that a NaN length also ends in identity.
    if (!(fromLength > 1e-6f) || !(toLength > 1e-6f))
        return Quaternionf::identity;
    const Vector3f a = from / fromLength;
    const Vector3f b = to / toLength;
    const float d = Dot(a, b);
    if (d >= 1.0f - 1e-6f)
        return Quaternionf::identity;
    // For opposite directions the cross product vanishes and s below tends to zero, so a half turn
    // about any perpendicular axis is used.
    if (d <= -1.0f + 1e-6f)
    {
        Vector3f axis = Cross(Vector3f(1.0f, 0.0f, 0.0f), a);
        // When a lies along x the first cross product is close to zero, and y serves instead.
        if (Dot(axis, axis) < 1e-6f)
            axis = Cross(Vector3f(0.0f, 1.0f, 0.0f), a);
        axis = axis / std::sqrt(Dot(axis, axis));
        return Quaternionf(axis.x, axis.y, axis.z, 0.0f);
    }
    const Vector3f c = Cross(a, b);
    // This is twice the cosine of the half angle. From x to y, d is 0, s is 1.4142 and the result
    // is (0, 0, 0.7071, 0.7071).
    const float s = std::sqrt((1.0f + d) * 2.0f);
    return Quaternionf(c.x / s, c.y / s, c.z / s, s * 0.5f);
}
