#pragma once
// [SECTION] Muscle space of a skeleton node: a node's local rotation as up to three muscle
// values (x the twist about the bone axis, y and z the swing) measured in its Axes frame,
// normalised by its limits, and back; the bone-axis alignment; the fixed polynomials for
// arc tangent, sine and cosine that these conversions use.
// Frame: conj(m_PreQ) * q * m_PostQ; the bone axis is the x axis of q * m_PostQ. Axes kinds
// (m_Type): 1 swing * twist, 2 twist * swing, 3 Euler angles qz * qy * qx, any other a plain
// split into half-angle tangents. Half-angle tangents divide by w, or by 1e-6 when |w| is
// below 1e-6. Pure functions apart from the pose entry written; safe on job threads.
//
// Index: polynomials | limits | axes conversions | node conversions | alignment.

#include <stdint.h>

#include "Runtime/Animation/Kinetra/Skeleton.h"
#include "Runtime/Animation/Kinetra/SkeletonPose.h"
#include "Runtime/Animation/Kinetra/Vectors.h"

namespace kinetra
{
    enum AxesType : uint32_t
    {
        kAxesSwingTwist = 1,  // r = swing * twist
        kAxesTwistSwing = 2,  // r = twist * swing
        kAxesEuler = 3,       // r = qz * qy * qx
    };

    // [SECTION] Polynomials (no library calls; about 1e-6 from the exact functions)
    float PolyAtan(float u);
    float PolyAtan2(float n, float d);
    float PolyAsin(float s);
    float PolyAcos(float x);
    // cos and sin of an angle h (radians) from the polynomial in turns.
    void PolyCosSin(float h, float& c, float& s);
    // x⁴ as 2^(4·log2 x) through the fast log2 and exp2 polynomials; 0 for x ≤ 0.
    float PolyPow4(float x);

    // [SECTION] Limits (component-wise; a minimum above the maximum passes values through)
    float4 NormalizeByLimit(const Limit& limit, const float4& angles);
    float4 ScaleByLimit(const Limit& limit, const float4& muscles);

    // [SECTION] Conversions through one Axes record
    float4 HalfAngleTangents(const float4& q);  // fourth lane 0
    float4 AxesRotationToMuscles(const Axes& axes, const float4& q);
    float4 AxesMusclesToRotation(const Axes& axes, const float4& muscles);
    // The rotation all muscles 0 give: normalize(m_PreQ * conj(m_PostQ)).
    float4 AxesRestRotation(const Axes& axes);
    // The node's axes, or null for m_AxesId -1.
    const Axes* GetNodeAxes(const Skeleton& skeleton, int32_t node);

    // [SECTION] Node conversions (a node without axes uses the half-angle tangents)
    float4 RotationToMuscles(const Skeleton& skeleton, const SkeletonPose& pose, int32_t node);
    void MusclesToRotation(const Skeleton& skeleton, SkeletonPose& pose, const float4& muscles, int32_t node);

    // [SECTION] Alignment
    // Turns rotation so the node's bone axis points as under reference; no axes: nothing.
    void AlignBoneAxis(const Skeleton& skeleton, const float4& reference, float4& rotation, int32_t node);
    // The same for explicit axes.
    void AlignBoneAxis(const Axes& axes, const float4& reference, float4& rotation);
}
