/*
 * Converts between Euler angles, quaternions and matrices, and builds rotations from directions.
 * The Euler conversions share one convention per order: the factor order in EulerToQuaternion must
 * agree with the term table that QuaternionToEuler reads. The direction-based quaternion functions
 * build a 3x3 matrix first and convert it with MatrixToQuaternion. Nothing here keeps state, and
 * results go into return values or reference parameters.
 */
#include "Runtime/Core/Math/Rotation.h"

#include <cmath>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/QuaternionOps.h"
#include "Runtime/Core/Math/VectorOps.h"

namespace
{
// Within about 0.1 degree of +/-90 degrees for the middle rotation.
constexpr float kGimbalLockThreshold = 0.499999f;

// The middle angle: the arcsine of 2A, its argument clamped and evaluated in double.
float MiddleAngle(float a, double sign)
{
    // Rounding can push 2A slightly past 1, where the arcsine is NaN; the clamp turns 1.0000001
    // into exactly a quarter turn.
    double s = 2.0 * static_cast<double>(a);
    if (s > 1.0)
        s = 1.0;
    else if (s < -1.0)
        s = -1.0;
    return static_cast<float>(sign * std::asin(s));
}

// The per-order terms of the conversion to Euler angles.
struct EulerTerms
{
    float a, b, c, d;          // lock term A and the terms of the locked formula
    double middleSign;         // sign in front of the arcsine
    float firstDenominator;    // atan2(2B, firstDenominator)
    float lastNumerator;       // atan2(2 * lastNumerator, lastDenominator)
    float lastDenominator;
    int first, middle, last;   // which component of the angles each one is
};

// Fills one row of terms for q. The middle angle and the lock test need a unit q; the outer angles
// are atan2 ratios, in which a common scale cancels.
EulerTerms GetEulerTerms(const Quaternionf& q, RotationOrder order)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float xx = x * x, yy = y * y, zz = z * z, ww = w * w;
    const float xy = x * y, xz = x * z, xw = x * w;
    const float yz = y * z, yw = y * w, zw = z * w;

    switch (order)
    {
        // The last three numbers index the result, so {0, 1, 2} writes the first angle to x, the
        // middle to y and the last to z.
        case kRotationOrderXYZ:
            return {xz - yw, yz + xw, xz + yw, xw - yz, -1.0, ww - xx - yy + zz, xy + zw, ww + xx - yy - zz, 0, 1, 2};
        case kRotationOrderXZY:
            return {xy + zw, xw - yz, xy - zw, yz + xw, 1.0, ww - xx + yy - zz, yw - xz, ww + xx - yy - zz, 0, 2, 1};
        case kRotationOrderYZX:
            return {xy - zw, xz + yw, xy + zw, yw - xz, -1.0, ww + xx - yy - zz, yz + xw, ww - xx + yy - zz, 1, 2, 0};
        case kRotationOrderYXZ:
            return {yz + xw, yw - xz, yz - xw, xz + yw, 1.0, ww - xx - yy + zz, zw - xy, ww - xx + yy - zz, 1, 0, 2};
        // Example: 30 degrees about x is q = (0.2588, 0, 0, 0.9659), so A = -0.25, the arcsine of
        // 2A is -30 degrees, and the -1 sign restores +30.
        case kRotationOrderZXY:
            return {yz - xw, xy + zw, yz + xw, zw - xy, -1.0, ww - xx + yy - zz, xz + yw, ww - xx - yy + zz, 2, 0, 1};
        case kRotationOrderZYX:
        default:
            return {xz + yw, zw - xy, xz - yw, xy + zw, 1.0, ww + xx - yy - zz, xw - yz, ww - xx - yy + zz, 2, 1, 0};
    }
}
}  // namespace

Quaternionf EulerToQuaternion(const Vector3f& angles, RotationOrder order)
{
    // A quaternion holds the sine and cosine of half the angle: 90 degrees about x gives (0.7071,
    // 0, 0, 0.7071).
    const Quaternionf qx(std::sin(angles.x * 0.5f), 0.0f, 0.0f, std::cos(angles.x * 0.5f));
    const Quaternionf qy(0.0f, std::sin(angles.y * 0.5f), 0.0f, std::cos(angles.y * 0.5f));
    const Quaternionf qz(0.0f, 0.0f, std::sin(angles.z * 0.5f), std::cos(angles.z * 0.5f));

    // The first-applied rotation is the rightmost factor.
    switch (order)
    {
        case kRotationOrderXYZ: return (qz * qy) * qx;
        case kRotationOrderXZY: return (qy * qz) * qx;
        case kRotationOrderYZX: return (qx * qz) * qy;
        case kRotationOrderYXZ: return (qz * qx) * qy;
        case kRotationOrderZXY: return (qy * qx) * qz;
        case kRotationOrderZYX: return (qx * qy) * qz;
        default: return Quaternionf::identity;
    }
}

Vector3f QuaternionToEuler(const Quaternionf& q, RotationOrder order)
{
    // Must come before GetEulerTerms, whose default case would treat an unknown order as ZYX.
    if (order < 0 || order >= kRotationOrderCount)
        return Vector3f(0.0f, 0.0f, 0.0f);

    const EulerTerms t = GetEulerTerms(q, order);
    Vector3f angles;
    angles[t.middle] = MiddleAngle(t.a, t.middleSign);
    if (std::fabs(t.a) >= kGimbalLockThreshold)
    {
        // Gimbal lock: only the sum of the outer rotations is defined; it all goes to the last one.
        angles[t.first] = 0.0f;
        // The ordinary formulas fail here because both atan2 arguments shrink towards zero near
        // the lock; this combination of A to D still yields the joint angle.
        angles[t.last] = std::atan2(t.a * t.d + t.b * t.c, t.b * t.d - t.a * t.c);
    }
    else
    {
        angles[t.first] = std::atan2(2.0f * t.b, t.firstDenominator);
        angles[t.last] = std::atan2(2.0f * t.lastNumerator, t.lastDenominator);
    }
    return angles;
}

Quaternionf Slerp(const Quaternionf& q1, const Quaternionf& q2In, float t)
{
    Quaternionf q2 = q2In;
    float d = Dot(q1, q2);
    // q and -q are the same rotation, so flipping one sign when the dot product is negative
    // selects the shorter arc.
    if (d < 0.0f)
    {
        q2 = -q2;
        d = -d;
    }

    // Dividing by sin(angle) is only done when the angle is above about 18 degrees, well away from
    // zero. Example: d = 0.5 and t = 0.5 give an angle of 60 degrees and a weight of 0.577 for
    // each input.
    if (d < 0.95f)
    {
        const float angle = std::acos(d);
        return (q1 * std::sin((1.0f - t) * angle) + q2 * std::sin(t * angle)) / std::sin(angle);
    }

    // Close rotations: the normalised linear path.
    return Normalize(q1 + (q2 - q1) * t);
}

float AngleBetween(const Quaternionf& q1, const Quaternionf& q2)
{
    // The dot product of unit quaternions is the cosine of half the angle, hence the factor 2:
    // 0.7071 gives 90 degrees. The cap at 1 keeps rounding from making the arccosine NaN.
    return 2.0f * std::acos(std::fmin(std::fabs(Dot(q1, q2)), 1.0f));
}

void RotationBetween(const Vector3f& from, const Vector3f& to, Matrix3x3f& out)
{
    // The cosine of the angle, given unit inputs. Both near-parallel cases must leave early,
    // because the general formula divides by the squared cross product, which vanishes there.
    const float e = Dot(from, to);
    const double limit = 1.0 - static_cast<double>(1e-6f);

    if (e > limit)
    {
        out = Matrix3x3f::identity;
        return;
    }

    if (e < -limit)
    {
        // Opposite directions: a half turn about an axis perpendicular to from.
        Vector3f left;
        // Picks the perpendicular that cannot be near zero: (0, z, -y) vanishes when from lies
        // along x. For from = (0, 0, 1), left is (0, 1, 0), up is (1, 0, 0) and the matrix is
        // diag(1, -1, -1).
        if (from.y * from.y + from.z * from.z < 1e-6f)
            left = Vector3f(-from.z, 0.0f, from.x);
        else
            left = Vector3f(0.0f, from.z, -from.y);
        left = Normalize(left);
        const Vector3f up = Cross(left, from);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                out.Get(i, j) = up[i] * up[j] - from[i] * from[j] - left[i] * left[j];
        return;
    }

    const Vector3f v = Cross(from, to);
    // For unit inputs this equals 1 / (1 + e). Turning x onto y gives e = 0, v = (0, 0, 1) and h =
    // 1, so the rows are (0, -1, 0), (1, 0, 0), (0, 0, 1).
    const float h = (1.0f - e) / Dot(v, v);
    const float hvx = h * v.x;
    const float hvz = h * v.z;
    const float hvxy = hvx * v.y;
    const float hvxz = hvx * v.z;
    const float hvyz = hvz * v.y;

    out.Get(0, 0) = e + hvx * v.x;
    out.Get(0, 1) = hvxy - v.z;
    out.Get(0, 2) = hvxz + v.y;
    out.Get(1, 0) = hvxy + v.z;
    out.Get(1, 1) = e + h * v.y * v.y;
    out.Get(1, 2) = hvyz - v.x;
    out.Get(2, 0) = hvxz - v.y;
    out.Get(2, 1) = hvyz + v.x;
    out.Get(2, 2) = e + hvz * v.z;
}

Quaternionf RotationBetweenAsQuaternion(const Vector3f& from, const Vector3f& to)
{
    Matrix3x3f m;
    RotationBetween(from, to, m);
    Quaternionf q;
    MatrixToQuaternion(m, q);
    return q;
}

bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f& out)
{
    const float viewLength = Magnitude(view);
    if (viewLength < 1e-5f)
    {
        out = Matrix3x3f::identity;
        return false;
    }
    const Vector3f z = view / viewLength;

    // Zero when up is parallel to view, which leaves the roll undefined. The operand order fixes
    // the handedness: up = +y and view = +z give x = +x.
    Vector3f x = Cross(up, z);
    const float xLength = Magnitude(x);
    if (xLength < 1e-5f)
    {
        out = Matrix3x3f::identity;
        return false;
    }
    x /= xLength;

    const Vector3f y = Cross(z, x);
    if (std::fabs(Dot(y, y) - 1.0f) > 1e-6f)
        return false;

    for (int r = 0; r < 3; ++r)
    {
        out.Get(r, 0) = x[r];
        out.Get(r, 1) = y[r];
        out.Get(r, 2) = z[r];
    }
    return true;
}

bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf& out)
{
    // A local matrix keeps the identity written on failure from reaching the caller's out.
    Matrix3x3f m;
    if (!LookRotationToMatrix(view, up, m))
        return false;
    MatrixToQuaternion(m, out);
    return true;
}

// Gram-Schmidt on two vectors: a keeps its direction and b loses its part along a. Example: (2, 0,
// 0) and (3, 4, 0) become (1, 0, 0) and (0, 1, 0).
void OrthonormalizePair(Vector3f& a, Vector3f& b)
{
    const float aLength = Magnitude(a);
    if (aLength > 1e-5f)
        a /= aLength;
    else
        a = Vector3f(1.0f, 0.0f, 0.0f);

    // The projection is only right once a has unit length, so this has to follow the normalisation
    // above.
    b -= a * Dot(a, b);
    const float bLength = Magnitude(b);
    if (bLength < 1e-5f)
        b = AnyPerpendicular(a);
    else
        b /= bLength;
}

Vector3f AnyPerpendicular(const Vector3f& n)
{
    // The threshold is 1 / sqrt(2). For a unit n, either branch then takes the root of at least
    // about 0.5, so k stays bounded.
    if (std::fabs(n.z) > 0.70710677f)
    {
        const float k = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
        return Vector3f(0.0f, -n.z * k, n.y * k);
    }
    const float k = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
    return Vector3f(-n.y * k, n.x * k, 0.0f);
}

Vector3f NormalizeScaled(const Vector3f& v, float& inverseLength)
{
    Vector3f c = v;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(c[i]) <= 1e-5f)
            c[i] = 0.0f;

    int m = 0;
    if (std::fabs(c.y) > std::fabs(c.x))
        m = 1;
    if (std::fabs(c.z) > std::fabs(c[m]))
        m = 2;
    // Example: (3, 0, -4) has m = 2 and largest = 4, so p = 0.75, q = 0 and s = 0.8, giving (0.6,
    // 0, -0.8) and an inverse length of 0.2.
    const float largest = std::fabs(c[m]);
    if (largest == 0.0f)
    {
        inverseLength = 0.0f;
        return Vector3f(0.0f, 1.0f, 0.0f);
    }

    // Dividing by the largest component first keeps the squares in range.
    const int i = (m + 1) % 3;
    const int j = (m + 2) % 3;
    const float p = c[i] / largest;
    const float q = c[j] / largest;
    const float s = static_cast<float>(1.0 / std::sqrt(static_cast<double>(p) * p + static_cast<double>(q) * q + 1.0));

    Vector3f result;
    result[i] = p * s;
    result[j] = q * s;
    // Dividing by the absolute value kept the signs of the other two components, but this one's
    // sign has to be put back.
    result[m] = c[m] < 0.0f ? -s : s;
    inverseLength = s / largest;
    return result;
}
