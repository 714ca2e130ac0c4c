/*
 * Converts a node's local rotation to muscle values and back, and turns a rotation until its bone
 * axis matches a reference. The node functions pick the node's Axes record, or plain half-angle
 * tangents where there is none. The axes functions carry the quaternion into the axes frame with
 * m_PreQ and m_PostQ and split or join it by m_Type. For the half-angle kinds the two directions
 * mirror each other step by step, so a change to a sign, limit or cross term in one needs its
 * counterpart in the other.
 */
#include "Runtime/Animation/Kinetra/MuscleSpace.h"

#include <math.h>
#include <string.h>

#include "Runtime/Animation/Kinetra/HumanMath.h"

namespace kinetra
{
namespace
{
    constexpr float kMusclePi = 3.1415927410125732f;
    constexpr float kMuscleHalfPi = 1.5707963705062866f;
    constexpr float kMuscleTwoPi = 6.2831854820251465f;
    constexpr float kMaxHalfAngle = 1.5707954168319702f;  // keeps the tangent finite
    constexpr float kTangentGuard = 1e-6f;
    constexpr float kGimbalLimit = 0.9999959468841553f;

    // Sign pairs for building rotations from Euler angles; the conversions use the first.
    struct EulerSignTable
    {
        float4 pairs[12];
        EulerSignTable()
            : pairs{float4(1, 1, 1, 1),   float4(-1, 1, -1, 1), float4(1, 1, -1, -1), float4(1, -1, 1, 1),
                    float4(-1, 1, 1, 1),  float4(1, 1, 1, 1),   float4(-1, 1, 1, -1), float4(1, -1, 1, 1),
                    float4(1, 1, -1, 1),  float4(1, -1, 1, 1),  float4(1, -1, 1, 1),  float4(1, 1, 1, -1)}
        {
        }
    };
    const EulerSignTable kMuscleEulerSigns;

    float TangentDivisor(float w) { return fabsf(w) < kTangentGuard ? kTangentGuard : w; }

    // sin(2πu) on [−0.25, 0.25].
    float SinQuarterTurns(float u)
    {
        const float u2 = u * u;
        return u * (6.283185005187988f +
                    u2 * (-41.34165954589844f + u2 * (81.60182189941406f + u2 * (-76.56861877441406f + u2 * 39.65703201293945f))));
    }

    float NearestInteger(float x)
    {
        // From 2^23 upwards a float has no fraction bits, so the addition itself rounds x: 2.3
        // gives 8388610, then 2. This needs |x| below 2^23 and a compiler that doesn't reassociate
        // the two operations.
        const float shift = copysignf(8388608.0f, x);
        return (x + shift) - shift;
    }

    float WrapAngle(float a)
    {
        // The sign comes off first and goes back on at the end. For 3π/2, m is 2.5π, one full turn
        // is removed, and 0.5π − π leaves −π/2; −3π/2 gives π/2.
        const float m = fabsf(a) + kMusclePi;
        float u = m - truncf(m / kMuscleTwoPi) * kMuscleTwoPi - kMusclePi;
        return a < 0.0f ? -u : u;
    }

    float LimitNormalizeLane(float a, float mn, float mx)
    {
        // Each side has its own limit: with mn = −40, an a of −20 becomes −0.5. Nothing is
        // clamped, so an angle past its limit gives a value past ±1. A limit of 0 turns that side
        // into 0, which LimitScaleLane can't undo.
        if (a < 0.0f)
            return mn < 0.0f ? -a / mn : (mn > 0.0f ? a : 0.0f);
        return mx > 0.0f ? a / mx : (mx < 0.0f ? a : 0.0f);
    }

    float LimitScaleLane(float v, float mn, float mx)
    {
        if (v < 0.0f)
            return mn < 0.0f ? -(mn * v) : (mn > 0.0f ? v : 0.0f);
        return mx > 0.0f ? mx * v : (mx < 0.0f ? v : 0.0f);
    }

    float SignLane(float value, float sign) { return SignBitSet(sign) ? -value : value; }

    float4 EulerToMuscleFrame(const float4& r)
    {
        const float x = r.x, y = r.y, z = r.z, w = r.w;
        const float s = 2.0f * (x * z - y * w);
        float4 a;
        // Near y = ±90 degrees both arguments of the two arc tangents shrink towards 0, and x and
        // z turn about the same line. The other branch gives the whole remaining turn to x.
        if (s * s < kGimbalLimit)
        {
            a.x = PolyAtan2(2.0f * (y * z + x * w), w * w - x * x - y * y + z * z);
            a.y = -PolyAsin(s);
            a.z = PolyAtan2(2.0f * (x * y + z * w), w * w + x * x - y * y - z * z);
        }
        else
        {
            const float xz = 2.0f * x * z, zw = 2.0f * z * w, yw = 2.0f * y * w, xy = 2.0f * x * y;
            a.x = PolyAtan2(2.0f * (xz * zw + yw * xy), yw * yw - xz * xz + zw * zw - xy * xy);
            a.y = -PolyAsin(s < -1.0f ? -1.0f : (s > 1.0f ? 1.0f : s));
            a.z = 0.0f;
        }
        a.w = 0.0f;
        return a;
    }
}

    // [SECTION] Polynomials
    float PolyAtan(float u)
    {
        const float m = fabsf(u);
        // Keeps the polynomial's input within [−1, 1]. The recursion goes one level deep, as 1/m
        // is then below 1; u = 2 gives 1.5708 − 0.4636 = 1.1071.
        if (m > 1.0f)
            return copysignf(kMuscleHalfPi - PolyAtan(1.0f / m), u);
        const float u2 = u * u;
        return u * (0.999999463558197f +
                    u2 * (-0.3332645893096924f +
                          u2 * (0.1988152414560318f +
                                u2 * (-0.1348726600408554f +
                                      u2 * (0.08387135714292526f + u2 * (-0.03701314330101013f + u2 * 0.007862508296966553f))))));
    }

    float PolyAtan2(float n, float d)
    {
        if (n == 0.0f && d == 0.0f)
            return 0.0f;
        // The magnitude of the quotient gives a first-quadrant angle, the sign of d mirrors it and
        // the sign of n picks the half plane. For n = −1, d = −1: π/4, then 3π/4, then −3π/4.
        float a = d == 0.0f ? kMuscleHalfPi : PolyAtan(fabsf(n / d));
        if (d < 0.0f)
            a = kMusclePi - a;
        return copysignf(a, n);
    }

    float PolyAsin(float s)
    {
        const float c2 = 1.0f - s * s;
        if (!(c2 > 0.0f))
            return copysignf(kMuscleHalfPi, s);
        return PolyAtan(s / sqrtf(c2));
    }

    float PolyAcos(float x)
    {
        if (x == 0.0f)
            return kMuscleHalfPi;
        const float t = PolyAtan(fabsf(hmath::SafeSqrt(1.0f - x * x) / x));
        return x < 0.0f ? kMusclePi - t : t;
    }

    void PolyCosSin(float h, float& c, float& s)
    {
        const float x = h * 0.15915493667125702f;
        const float xs = x - 0.25f;
        // The distance to the nearest whole turn lies in [0, 0.5], so 0.25 minus it stays in the
        // sine polynomial's range, and its sine is the cosine wanted. The sine is the cosine of x
        // − 0.25 turns. For h = π/2 the results are 0 and 1.
        c = SinQuarterTurns(0.25f - fabsf(x - NearestInteger(x)));
        s = SinQuarterTurns(0.25f - fabsf(xs - NearestInteger(xs)));
    }

    float PolyPow4(float x)
    {
        if (!(x > 0.0f))
            return 0.0f;
        uint32_t bits;
        memcpy(&bits, &x, sizeof(bits));
        int32_t exponent = (int32_t)((bits >> 23) & 0xFFu);
        const float mantissa = (float)(bits & 0x7FFFFFu) / 8388608.0f;
        if (exponent < 0)
            exponent = 0;
        const float log2x = (float)(exponent - 127) + mantissa * 1.437907099723816f +
                            mantissa * mantissa * (mantissa * 0.19438113272190094f - 0.6283819675445557f);
        const float y = 4.0f * log2x;
        // floorf rather than truncation keeps f in [0, 1) for x below 1 too: x = 0.75 gives y ≈
        // −1.66, whole −2, f ≈ 0.34 and a result of about 0.318.
        const float whole = floorf(y);
        const float f = y - whole;
        return (1.0f + f * 0.6822701096534729f + f * f * 0.3177299201488495f) * ldexpf(1.0f, (int)whole);
    }

    // [SECTION] Limits
    float4 NormalizeByLimit(const Limit& limit, const float4& a)
    {
        return float4(LimitNormalizeLane(a.x, limit.m_Min.x, limit.m_Max.x), LimitNormalizeLane(a.y, limit.m_Min.y, limit.m_Max.y),
                      LimitNormalizeLane(a.z, limit.m_Min.z, limit.m_Max.z), 0.0f);
    }

    float4 ScaleByLimit(const Limit& limit, const float4& v)
    {
        return float4(LimitScaleLane(v.x, limit.m_Min.x, limit.m_Max.x), LimitScaleLane(v.y, limit.m_Min.y, limit.m_Max.y),
                      LimitScaleLane(v.z, limit.m_Min.z, limit.m_Max.z), 0.0f);
    }

    // [SECTION] Conversions through one Axes record
    float4 HalfAngleTangents(const float4& q)
    {
        const float d = TangentDivisor(q.w);
        return float4(q.x / d, q.y / d, q.z / d, 0.0f);
    }

    float4 AxesRotationToMuscles(const Axes& axes, const float4& q)
    {
        const float4 r = hmath::Normalize(hmath::Mul(hmath::Mul(hmath::Conj(axes.m_PreQ), q), axes.m_PostQ));
        float4 angles;
        if (axes.m_Type == kAxesEuler)
            angles = EulerToMuscleFrame(r);
        else
        {
            const float4 t = HalfAngleTangents(r);
            float4 v = t;
            // Solves the two linear equations by which AxesMusclesToRotation mixes y and z with
            // the twist. The divisor is 1 plus a square, so it is never 0.
            const float twist = 1.0f + t.x * t.x;
            if (axes.m_Type == kAxesSwingTwist)
                v = float4(t.x, (t.y - t.x * t.z) / twist, (t.z + t.x * t.y) / twist, 0.0f);
            else if (axes.m_Type == kAxesTwistSwing)
                v = float4(t.x, (t.y + t.x * t.z) / twist, (t.z - t.x * t.y) / twist, 0.0f);
            angles = float4(2.0f * atanf(SignLane(v.x, axes.m_Sgn.x)), 2.0f * atanf(SignLane(v.y, axes.m_Sgn.y)),
                            2.0f * atanf(SignLane(v.z, axes.m_Sgn.z)), 0.0f);
        }
        return NormalizeByLimit(axes.m_Limit, angles);
    }

    float4 AxesMusclesToRotation(const Axes& axes, const float4& m)
    {
        float4 r;
        if (axes.m_Type == kAxesEuler)
        {
            float cx, sx, cy, sy, cz, sz;
            PolyCosSin(0.5f * m.x, cx, sx);
            PolyCosSin(0.5f * m.y, cy, sy);
            PolyCosSin(0.5f * m.z, cz, sz);
            const float4& p0 = kMuscleEulerSigns.pairs[0];
            const float4& p1 = kMuscleEulerSigns.pairs[1];
            r = float4(p0.x * cy * sx * cz + p1.x * sy * cx * sz, p0.y * cy * sx * sz + p1.y * sy * cx * cz,
                       p0.z * cy * cx * sz + p1.z * sy * sx * cz, p0.w * cy * cx * cz + p1.w * sy * sx * sz);
        }
        else
        {
            const float4 a = ScaleByLimit(axes.m_Limit, m);
            const float lanes[3] = {a.x, a.y, a.z};
            const float signs[3] = {axes.m_Sgn.x, axes.m_Sgn.y, axes.m_Sgn.z};
            float t[3];
            for (int i = 0; i < 3; ++i)
            {
                // Wrapping comes before the clamp: 270 degrees becomes −90, its half −45 and the
                // tangent −1. Unwrapped, the half angle of 135 degrees would be clamped to just
                // under 90 and give another rotation.
                float h = 0.5f * WrapAngle(lanes[i]);
                h = h < -kMaxHalfAngle ? -kMaxHalfAngle : (h > kMaxHalfAngle ? kMaxHalfAngle : h);
                float c, s;
                PolyCosSin(h, c, s);
                t[i] = SignLane(s / c, signs[i]);
            }
            float4 v(t[0], t[1], t[2], 1.0f);
            // The quaternion product (0, t1, t2, 1) * (t0, 0, 0, 1) written out; the other order
            // flips the sign of the cross terms. t = (1, 1, 0) gives (1, 1, −1, 1), normalised to
            // halves.
            if (axes.m_Type == kAxesSwingTwist)
                v = float4(t[0], t[1] + t[0] * t[2], t[2] - t[0] * t[1], 1.0f);
            else if (axes.m_Type == kAxesTwistSwing)
                v = float4(t[0], t[1] - t[0] * t[2], t[2] + t[0] * t[1], 1.0f);
            r = hmath::Normalize(v);
        }
        return hmath::Normalize(hmath::Mul(hmath::Mul(axes.m_PreQ, r), hmath::Conj(axes.m_PostQ)));
    }

    float4 AxesRestRotation(const Axes& axes)
    {
        return hmath::Normalize(hmath::Mul(axes.m_PreQ, hmath::Conj(axes.m_PostQ)));
    }

    const Axes* GetNodeAxes(const Skeleton& skeleton, int32_t node)
    {
        // The node index isn't checked here, and m_AxesId is only tested for being negative;
        // ValidateSkeleton tests its upper bound. The result points into the skeleton's own array.
        const int32_t id = skeleton.m_Node[(uint32_t)node].m_AxesId;
        return id < 0 ? nullptr : &skeleton.m_AxesArray[(uint32_t)id];
    }

    // [SECTION] Node conversions
    float4 RotationToMuscles(const Skeleton& skeleton, const SkeletonPose& pose, int32_t node)
    {
        const float4& q = pose.m_X[(uint32_t)node].q;
        const Axes* axes = GetNodeAxes(skeleton, node);
        return axes == nullptr ? HalfAngleTangents(q) : AxesRotationToMuscles(*axes, q);
    }

    void MusclesToRotation(const Skeleton& skeleton, SkeletonPose& pose, const float4& m, int32_t node)
    {
        const Axes* axes = GetNodeAxes(skeleton, node);
        pose.m_X[(uint32_t)node].q =
            axes == nullptr ? hmath::Normalize(float4(m.x, m.y, m.z, 1.0f)) : AxesMusclesToRotation(*axes, m);
    }

    // [SECTION] Alignment
    void AlignBoneAxis(const Axes& axes, const float4& reference, float4& rotation)
    {
        // The first column of r's rotation matrix. The x term relies on r having length 1, hence
        // the Normalize around each argument below.
        const auto boneAxis = [](const float4& r) {
            return float3(2.0f * (r.x * r.x + r.w * r.w) - 1.0f, 2.0f * (r.x * r.y + r.z * r.w), 2.0f * (r.x * r.z - r.y * r.w));
        };
        const float3 xa = boneAxis(hmath::Normalize(hmath::Mul(reference, axes.m_PostQ)));
        const float3 xb = boneAxis(hmath::Normalize(hmath::Mul(rotation, axes.m_PostQ)));
        const float3 c = hmath::Cross(xb, xa);
        // Shortest-arc quaternion from xb to xa without trigonometry: the cross product as vector,
        // 1 plus the cosine as w. At 90 degrees both have length 1, which normalises to the sine
        // and cosine of 45. The twist of reference about the bone axis isn't taken over.
        const float4 d(c.x, c.y, c.z, hmath::Dot3(xa, xb) + hmath::SafeSqrt(hmath::Dot3(xa, xa) * hmath::Dot3(xb, xb)));
        rotation = hmath::Normalize(hmath::Mul(d, rotation));
    }

    void AlignBoneAxis(const Skeleton& skeleton, const float4& reference, float4& rotation, int32_t node)
    {
        if (const Axes* axes = GetNodeAxes(skeleton, node))
            AlignBoneAxis(*axes, reference, rotation);
    }
}
