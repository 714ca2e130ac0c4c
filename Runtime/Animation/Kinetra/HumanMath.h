#pragma once
// [SECTION] Scalar float4 helpers of the human evaluation: quaternion products, rotations,
// cross and dot products and lengths on float4 / float3 values (quaternions x, y, z, w;
// a * b applies b first). Thin wrappers over the four-lane arithmetic of Vectors.h.

#include <math.h>

#include "Runtime/Animation/Kinetra/Vectors.h"

namespace kinetra
{
namespace hmath
{
    inline math::v4 V(const float4& a) { return math::Load(a); }
    inline math::v4 V(const float3& a) { return math::Load(a); }
    inline float4 F4(math::v4 v)
    {
        float4 r;
        math::Store(r, v);
        return r;
    }
    inline float3 F3(math::v4 v)
    {
        float3 r;
        math::Store(r, v);
        return r;
    }
    inline float4 Mul(const float4& a, const float4& b) { return F4(math::QuatMul(V(a), V(b))); }
    inline float4 Conj(const float4& q) { return F4(math::QuatConj(V(q))); }
    inline float4 Normalize(const float4& q) { return F4(math::QuatNormalize(V(q))); }
    inline float QDot(const float4& a, const float4& b) { return (a.x * b.x + a.y * b.y) + (a.z * b.z + a.w * b.w); }
    inline float3 Rotate(const float4& q, const float3& v) { return F3(math::Rotate(V(q), V(v))); }
    inline float3 Add(const float3& a, const float3& b) { return float3(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
    inline float3 Sub(const float3& a, const float3& b) { return float3(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
    inline float3 Scale(const float3& a, float f) { return float3(a.x * f, a.y * f, a.z * f, a.w * f); }
    inline float3 MulLanes(const float3& a, const float3& b) { return float3(a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w); }
    inline float Dot3(const float3& a, const float3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    inline float3 Cross(const float3& a, const float3& b)
    {
        return float3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f);
    }
    // Lengths as x·rsqrt(x), 0 kept for x = 0.
    inline float SafeSqrt(float x) { return x > 0.0f ? sqrtf(x) : 0.0f; }
    inline float Length3(const float3& a) { return SafeSqrt(Dot3(a, a)); }
    // The shortest arc from a to b: normalize(a × b, a·b + sqrt(|a|²·|b|²)).
    inline float4 ShortestArc(const float3& a, const float3& b)
    {
        const float3 c = Cross(a, b);
        return Normalize(float4(c.x, c.y, c.z, Dot3(a, b) + SafeSqrt(Dot3(a, a) * Dot3(b, b))));
    }
    // The global rotation q composed as normalize(r * q).
    inline float4 TurnBy(const float4& r, const float4& q) { return Normalize(Mul(r, q)); }
    // a + (s·b − a)·w, s the sign of a·b, normalised: blends without flipping hemispheres.
    inline float4 BlendRotation(const float4& a, const float4& b, float w)
    {
        const float s = QDot(a, b) < 0.0f ? -1.0f : 1.0f;
        return Normalize(float4(a.x + (s * b.x - a.x) * w, a.y + (s * b.y - a.y) * w, a.z + (s * b.z - a.z) * w,
                                a.w + (s * b.w - a.w) * w));
    }
}
}
