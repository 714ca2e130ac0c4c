// Muscle clip reads and root motion; see MuscleClip.h.
#include "Runtime/Animation/Kinetra/MuscleClip.h"

#include <math.h>

#include <initializer_list>

#include "Runtime/Animation/Kinetra/ClipSampling.h"
#include "Runtime/Animation/Kinetra/HumanPose.h"

namespace kinetra
{
    using namespace math;

    namespace
    {
        const float kPi = 3.14159265f;
        const float kDegreesToRadians = 0.017453292f;
        // A hair above −π/2, so the cosine of the half offset angle does not reach 0 at the low
        // end of its range.
        const float kLowestHalfOffsetAngle = -1.5707954f;
        const float kScaleEpsilon = 1e-9f;
        const float kFootAngleEpsilon = 1e-6f;

        // Index of the clip curve for entry e, or -1 when missing or past `count`.
        int32_t CurveIndex(const ClipMuscleConstant& c, int32_t entry, uint32_t count)
        {
            // The table holds −1 for an unbound entry. The test against `count` keeps a table that
            // names more curves than the buffer holds from reading past its end.
            const int32_t index = c.m_IndexArray[entry];
            return index >= 0 && (uint32_t)index < count ? index : -1;
        }

        // Reads the seven curves of a transform through `read(curve index)`.
        template<class Read>
        KINETRA_INLINE xform ReadXform(const ClipMuscleConstant& c, int32_t first, uint32_t count, Read read)
        {
            // The usual case, every curve bound and in range, without a test per curve.
            const int32_t* index = &c.m_IndexArray[first];
            bool allBound = true;
            for (int32_t i = 0; i < kCurvesPerTransform; ++i)
                allBound &= (uint32_t)index[i] < count;  // -1 wraps past any count
            if (allBound)
            {
                // Only t and q are filled; the scale stays as xform constructs it. The four
                // rotation curves are read separately, so together they need not form a unit
                // quaternion until normalised.
                xform x;
                x.t = float3(read(index[0]), read(index[1]), read(index[2]), 0.0f);
                Store(x.q, QuatNormalize(Set(read(index[3]), read(index[4]), read(index[5]), read(index[6]))));
                return x;
            }
            // At least one curve is missing, so each is tested alone. With none bound, or a count
            // of 0, the values become 0, 0, 0 and 0, 0, 0, 1, which is the identity.
            float v[kCurvesPerTransform];
            for (int32_t i = 0; i < kCurvesPerTransform; ++i)
            {
                const int32_t index = CurveIndex(c, first + i, count);
                v[i] = index >= 0 ? read(index) : (i == kCurvesPerTransform - 1 ? 1.0f : 0.0f);
            }
            xform x;
            x.t = float3(v[0], v[1], v[2], 0.0f);
            Store(x.q, QuatNormalize(Set(v[3], v[4], v[5], v[6])));
            return x;
        }

        template<class Read>
        void ReadHumanPose(const ClipMuscleConstant& c, uint32_t count, Read read, HumanPose& pose)
        {
            auto value = [&](int32_t entry) {
                const int32_t index = CurveIndex(c, entry, count);
                return index >= 0 ? read(index) : 0.0f;
            };
            // The root and the goals fall back to identity when their curves are missing, while a
            // missing muscle or translation value reads 0.
            pose.m_RootX = ReadXform(c, kRootCurveEntry, count, read);
            for (uint32_t g = 0; g < kHumanGoalCount; ++g)
                pose.m_GoalArray[g].m_X = ReadXform(c, kGoalCurveEntry + kCurvesPerTransform * (int32_t)g, count, read);
            for (uint32_t i = 0; i < kHumanDoFCount; ++i)
                pose.m_DoFArray[i] = value(kBodyMuscleCurveEntry + (int32_t)i);
            for (uint32_t i = 0; i < kHandDoFCount; ++i)
            {
                pose.m_LeftHandPose.m_DoFArray[i] = value(kLeftHandCurveEntry + (int32_t)i);
                pose.m_RightHandPose.m_DoFArray[i] = value(kRightHandCurveEntry + (int32_t)i);
            }
            for (uint32_t i = 0; i < kHumanTDoFCount; ++i)
            {
                // Three entries per degree of freedom, without a rotation: i = 2 starts at 137 + 6
                // = 143.
                const int32_t e = kTDoFCurveEntry + 3 * (int32_t)i;
                pose.m_TDoFArray[i] = float3(value(e), value(e + 1), value(e + 2), 0.0f);
            }
        }

        // x⁻¹: q conjugated, s reciprocal (components below 1e-9 taken as 1), t = −rot(q⁻¹, t) / s.
        // Inline, lanes at once: every motion step inverts three or more transforms.
        KINETRA_INLINE xform Inverse(const xform& x)
        {
            // The fourth lane is 1, so the division leaves it alone. Replacing tiny scales by 1
            // keeps a collapsed axis from giving an infinite reciprocal that would spread into the
            // translation.
            const v4 inverseS = Div(Splat(1.0f), ReplaceSmall(Set(x.s.x, x.s.y, x.s.z, 1.0f), kScaleEpsilon, 1.0f));
            const v4 q = QuatConj(Load(x.q));
            xform r;
            // The translation is turned back first and then divided by the scale. With no
            // rotation, t.x = 2 and scale 2 give −1, and 2 · (−1) + 2 = 0 brings the origin back.
            Store(r.t, Mul(Negate(Rotate(q, Load(x.t))), inverseS));
            Store(r.q, q);
            Store(r.s, inverseS);
            return r;
        }
        KINETRA_INLINE xform InverseMul(const xform& a, const xform& b) { return XformMul(Inverse(a), b); }

        // a⁻¹ ∘ b ignoring scales.
        xform RelativeTo(const xform& a, const xform& b)
        {
            // The result r satisfies a ∘ r = b for unit scales, so it is b as seen from a.
            const v4 inverse = QuatConj(Load(a.q));
            xform r;
            Store(r.t, Rotate(inverse, Sub(Load(b.t), Load(a.t))));
            Store(r.q, QuatMul(inverse, Load(b.q)));
            return r;
        }

        // x ∘ (u · c.t, c.q weighted by u).
        xform ApplyWeighted(const xform& x, const xform& c, float u)
        {
            // Starting from a copy keeps the scale of x; that of c is not used. The offset is
            // turned into the frame of x before it is added, so u = 0.5 moves x by half of c.t
            // along its own axes.
            xform r = x;
            const v4 q = Load(x.q);
            Store(r.t, Add(Load(x.t), Rotate(q, Scale(Load(c.t), u))));
            Store(r.q, QuatMul(q, WeightedRotation(Load(c.q), u)));
            return r;
        }

        // Reflects across the plane x = 0. A reflection negates the translation's x but the
        // rotation's y and z, because a rotation axis flips the opposite way to a position.
        // Applying it twice restores the input.
        void MirrorXform(xform& x)
        {
            x.t = float3(-x.t.x, x.t.y, x.t.z, 0.0f);
            x.q = float4(x.q.x, -x.q.y, -x.q.z, x.q.w);
        }

        // The polynomial serves only |a| ≤ 1. Larger inputs go through atan(x) = ±π/2 − atan(1/x):
        // for x = 2 it evaluates 0.5, gets about 0.4636 and returns 1.5708 − 0.4636 = 1.1071.
        float AtanPolynomial(float x)
        {
            const bool inverted = fabsf(x) > 1.0f;
            const float a = inverted ? 1.0f / x : x;
            const float a2 = a * a;
            const float p =
                a * (0.99999946f +
                     a2 * (-0.3332646f +
                           a2 * (0.19881524f + a2 * (-0.13487266f + a2 * (0.08387136f + a2 * (-0.037013143f + a2 * 0.007862508f))))));
            if (!inverted)
                return p;
            return (x > 0.0f ? 0.5f * kPi : -0.5f * kPi) - p;
        }

        // The per-axis angle vector 2·atan(q.xyz / q.w), |q.w| floored at 1e-6.
        float FootTurnAngle(const float4& q)
        {
            // The floor keeps a half turn, where w is 0, from dividing by zero; the ratio grows
            // large instead and the angle comes out just under π.
            const float w = fabsf(q.w) < kFootAngleEpsilon ? kFootAngleEpsilon : q.w;
            // Dividing by w makes q and −q give the same length. The result is the true angle for
            // a turn about one coordinate axis: y = w = 0.7071 gives 2·atan(1) = π/2. For mixed
            // axes it is larger: all four at 0.5 is a 120° turn but reads about 156°.
            const float x = 2.0f * atanf(q.x / w), y = 2.0f * atanf(q.y / w), z = 2.0f * atanf(q.z / w);
            return sqrtf(x * x + y * y + z * z);
        }
        float Length3(const float3& v) { return sqrtf(v.x * v.x + v.y * v.y + v.z * v.z); }

        // The clip-relative in-cycle time of a normalised time.
        float InCycleTime(const ClipMuscleConstant& c, const ClipTimeRecord& time, float normalizedTime, float& cycles)
        {
            // The sign flag comes from the current time even when the previous time is converted,
            // so both ends of a step are mapped under the same flag. The clip's cycle offset and
            // the record's are summed, and `cycles` returns the cycle count beside the in-cycle
            // time.
            float u = 0.0f;
            ComputeClipTime(c.m_LoopTime, time.m_NormalizedTime < 0.0f, normalizedTime, c.m_StartTime, c.m_StopTime,
                            c.m_CycleOffset + time.m_CycleOffset, time.m_Speed, u, cycles);
            return u;
        }

        float LowestFootHeight(const xform& x, const xform& left, const xform& right)
        {
            // The feet are given relative to x, so they are composed with it before their heights
            // are compared. With x at 1.0 and feet ending at 0.1 and 0.3 the result is 0.1.
            const float own = x.t.y, l = XformMul(x, left).t.y, r = XformMul(x, right).t.y;
            return fminf(own, fminf(l, r));
        }
    }

    void ResetMotionOutput(MotionOutput& o)
    {
        // The MotionOutput constructor relies on this function alone, so a field that is not set
        // here would start out undefined.
        o.m_DeltaTime = 0.0f;
        o.m_Velocity = float4();
        o.m_AngularVelocity = float4();
        o.m_BodyX = o.m_CurrentX = o.m_StartX = o.m_StopX = xform();
        o.m_LeftFootDeltaX = o.m_RightFootDeltaX = o.m_TargetX = xform();
        o.m_LeftFootSpeedT = o.m_LeftFootSpeedQ = o.m_RightFootSpeedT = o.m_RightFootSpeedQ = 0.0f;
        o.m_GravityWeight = 0.0f;
        o.m_HorizontalMotionWeight = 0.0f;
    }

    // Compares with −1 only and not with a buffer size, so an index past the samples still counts
    // as a curve here although reads treat it as missing.
    bool HasMotionCurves(const ClipMuscleConstant& c)
    {
        for (int32_t i = kMotionCurveEntry; i < kMotionCurveEntry + kCurvesPerTransform; ++i)
            if (c.m_IndexArray[i] != -1)
                return true;
        return false;
    }

    bool HasRootCurves(const ClipMuscleConstant& c)
    {
        for (int32_t i = kRootCurveEntry; i < kRootCurveEntry + kCurvesPerTransform; ++i)
            if (c.m_IndexArray[i] != -1)
                return true;
        return false;
    }

    xform GetCurveXform(const ClipMuscleConstant& c, const ClipSampleBuffer& samples, int32_t first)
    {
        return ReadXform(c, first, samples.m_Count, [&](int32_t i) { return samples.m_Values[i]; });
    }

    xform GetStartXform(const ClipMuscleConstant& c, int32_t first)
    {
        // A null array is given the count 0, so no index passes the range test, `d` is not
        // dereferenced and the result is the identity.
        const ValueDelta* d = c.m_ValueArrayDelta.Get();
        return ReadXform(c, first, d != nullptr ? c.m_ValueArrayDeltaCount : 0, [&](int32_t i) { return d[i].m_Start; });
    }

    xform GetStopXform(const ClipMuscleConstant& c, int32_t first)
    {
        const ValueDelta* d = c.m_ValueArrayDelta.Get();
        return ReadXform(c, first, d != nullptr ? c.m_ValueArrayDeltaCount : 0, [&](int32_t i) { return d[i].m_Stop; });
    }

    void GetHumanPoseFromValues(const ClipMuscleConstant& c, const ClipSampleBuffer& samples, HumanPose& pose)
    {
        ReadHumanPose(c, samples.m_Count, [&](int32_t i) { return samples.m_Values[i]; }, pose);
    }

    void GetHumanPoseFromStartValues(const ClipMuscleConstant& c, HumanPose& pose)
    {
        const ValueDelta* d = c.m_ValueArrayDelta.Get();
        ReadHumanPose(c, d != nullptr ? c.m_ValueArrayDeltaCount : 0, [&](int32_t i) { return d[i].m_Start; }, pose);
    }

    xform RepeatTransform(const xform& x, int32_t count)
    {
        v4 t = Splat(0.0f), q = Set(0.0f, 0.0f, 0.0f, 1.0f);
        const v4 xt = Load(x.t), xq = Load(x.q);
        for (int32_t i = 0; i < count; ++i)
        {
            // The translation must be added before q is advanced, since each step moves along the
            // heading reached so far. One unit along z with a 90° turn about y, done twice, gives
            // (0, 0, 1) + (1, 0, 0) = (1, 0, 1) and a 180° turn.
            t = Add(t, Rotate(q, xt));
            q = QuatMul(q, xq);
        }
        xform r;
        Store(r.t, t);
        Store(r.q, q);
        return r;
    }

    xform AdvanceByCycles(const xform& a, const xform& start, const xform& stop, float cycles, float direction)
    {
        // The comparison is negated so that NaN, which fails every ordered comparison, also
        // returns here. The limit bounds both the integer conversion and the loop in
        // RepeatTransform.
        if (cycles == 0.0f || !(fabsf(cycles) <= kMaxAdvanceCycles))
            return a;
        const bool backwards = (cycles < 0.0f) != (direction < 0.0f);
        // The cycle step is multiplied on the left because it acts in the space that holds start
        // and stop. With start at x = 0, stop at x = 2 and three cycles, A moves by 6. A fraction
        // of a cycle is dropped by the cast.
        const xform delta = backwards ? XformMul(start, Inverse(stop)) : XformMul(stop, Inverse(start));
        return XformMul(RepeatTransform(delta, (int32_t)fabsf(cycles)), a);
    }

    void SetMotionVelocities(MotionOutput& o, const xform& delta)
    {
        // Reads m_DeltaTime from the output, so the caller has to set it first.
        const float dt = o.m_DeltaTime;
        if (dt == 0.0f)
        {
            o.m_Velocity = float4();
            o.m_AngularVelocity = float4();
            return;
        }
        const float inverseDt = 1.0f / dt;
        o.m_Velocity = float4(delta.t.x * inverseDt, delta.t.y * inverseDt, delta.t.z * inverseDt, 0.0f);
        float4 q;
        Store(q, QuatNormalize(Load(delta.q)));
        if (q.w < 0.0f)  // the same rotation the short way round
            q = float4(-q.x, -q.y, -q.z, -q.w);
        // For a unit quaternion r is the sine of half the angle, so 1 − r² is the squared cosine
        // and their ratio feeds the arctangent. When rounding brings r to 1 or above, the half
        // angle is taken as π/2.
        const float r = sqrtf(q.x * q.x + q.y * q.y + q.z * q.z);
        if (r == 0.0f)
        {
            o.m_AngularVelocity = float4();
            return;
        }
        const float rest = 1.0f - r * r;
        const float half = rest > 0.0f ? AtanPolynomial(r / sqrtf(rest)) : 0.5f * kPi;
        // Dividing by r turns q.xyz into the unit axis. A 90° turn about y in 0.5 s has r = 0.7071
        // and half = 0.7854, so f is about 4.443 and the y component 4.443 · 0.7071 = 3.1416
        // radians per second.
        const float f = 2.0f * half / r * inverseDt;
        o.m_AngularVelocity = float4(q.x * f, q.y * f, q.z * f, 0.0f);
    }

    float4 GetDeltaPosition(const MotionOutput& o)
    {
        const float dt = o.m_DeltaTime;
        return float4(o.m_Velocity.x * dt, o.m_Velocity.y * dt, o.m_Velocity.z * dt, 0.0f);
    }

    float4 GetDeltaRotation(const MotionOutput& o)
    {
        const float dt = o.m_DeltaTime;
        const float x = o.m_AngularVelocity.x * dt, y = o.m_AngularVelocity.y * dt, z = o.m_AngularVelocity.z * dt;
        // Reverses SetMotionVelocities: the vector's length is the whole angle and s is the sine
        // of its half, so s / theta scales the vector to axis × sine. The zero test avoids 0 / 0
        // for no turn.
        const float theta = sqrtf(x * x + y * y + z * z);
        if (theta == 0.0f)
            return float4(0.0f, 0.0f, 0.0f, 1.0f);
        float c, s;
        HalfAngleCosSin(theta, c, s);
        const float f = s / theta;
        return float4(x * f, y * f, z * f, c);
    }

    void ComputeClipMotion(const ClipMuscleConstant& c, const ClipTimeRecord& time, const ClipSampleBuffer& previous,
                           const ClipSampleBuffer& current, MotionOutput& out, bool human)
    {
        // Has to come before the early return, so that a clip with nothing to move still leaves a
        // defined output with no motion.
        ResetMotionOutput(out);
        const bool motionCurves = HasMotionCurves(c);
        if (!motionCurves && !HasRootCurves(c) && !human)
            return;

        float previousCycles = 0.0f, currentCycles = 0.0f;
        const float previousU = InCycleTime(c, time, time.m_PreviousNormalizedTime, previousCycles);
        const float currentU = InCycleTime(c, time, time.m_NormalizedTime, currentCycles);
        // Two mirrors cancel: a clip mirrored by its own setting and again by the record plays
        // unmirrored.
        const bool mirror = c.m_Mirror != time.m_Mirror;

        // The root is read even when motion curves drive the motion, because the body transform is
        // the root relative to the source.
        const xform previousRoot = GetCurveXform(c, previous, kRootCurveEntry);
        const xform currentRoot = GetCurveXform(c, current, kRootCurveEntry);
        xform previousFeet[2], currentFeet[2];
        if (human)
            for (int f = 0; f < 2; ++f)
            {
                previousFeet[f] = GetCurveXform(c, previous, kGoalCurveEntry + kCurvesPerTransform * f);
                currentFeet[f] = GetCurveXform(c, current, kGoalCurveEntry + kCurvesPerTransform * f);
            }

        // [SECTION] The motion source
        xform start, stop, previousSource, currentSource;
        // Motion curves take precedence and are used as sampled. The orientation offset, level,
        // height from feet and position flags below apply only when the root itself is the source.
        if (motionCurves)
        {
            start = GetStartXform(c, kMotionCurveEntry);
            stop = GetStopXform(c, kMotionCurveEntry);
            previousSource = GetCurveXform(c, previous, kMotionCurveEntry);
            currentSource = GetCurveXform(c, current, kMotionCurveEntry);
        }
        else
        {
            start = GetStartXform(c, kRootCurveEntry);
            stop = GetStopXform(c, kRootCurveEntry);
            previousSource = previousRoot;
            currentSource = currentRoot;

            // Orientation offset about the vertical axis.
            float angle = fmodf(c.m_OrientationOffsetY * kDegreesToRadians, 2.0f * kPi);
            // fmodf leaves an angle between −2π and 2π; one more turn brings it within ±π. An
            // offset of 270° becomes −90°.
            if (angle > kPi)
                angle -= 2.0f * kPi;
            else if (angle < -kPi)
                angle += 2.0f * kPi;
            const float half = fmaxf(0.5f * angle, kLowestHalfOffsetAngle);
            float cosHalf, sinHalf;
            HalfAngleCosSin(2.0f * half, cosHalf, sinHalf);
            // normalise(0, tan(half), 0, 1), without dividing by a cosine that may be 0.
            v4 offset = QuatNormalize(Set(0.0f, sinHalf, 0.0f, cosHalf));
            // The conjugate cancels the start rotation, so start.q ends as the offset alone. This
            // product must be finished before the loop below, which overwrites start.q.
            if (c.m_KeepOriginalOrientation)
                offset = QuatNormalize(QuatMul(offset, QuatConj(Load(start.q))));
            for (xform* x : {&start, &stop, &currentSource, &previousSource})
                Store(x->q, QuatNormalize(QuatMul(offset, Load(x->q))));
            // With all four rotations equal the source no longer turns, and the clip's turning
            // ends up in the body transform instead.
            if (c.m_LoopBlendOrientation)
                stop.q = currentSource.q = previousSource.q = start.q;

            if (human && c.m_HeightFromFeet)
            {
                // The stop feet are the start feet moved on by the delta pose. The heights
                // replaced here must be in place before offsetY and the pinning below read
                // start.t.y.
                const xform stopLeft = XformMul(c.m_LeftFootStartX, c.m_DeltaPose.m_GoalArray[kLeftFootGoal].m_X);
                const xform stopRight = XformMul(c.m_RightFootStartX, c.m_DeltaPose.m_GoalArray[kRightFootGoal].m_X);
                start.t.y = LowestFootHeight(start, c.m_LeftFootStartX, c.m_RightFootStartX);
                stop.t.y = LowestFootHeight(stop, stopLeft, stopRight);
                currentSource.t.y = LowestFootHeight(currentSource, currentFeet[0], currentFeet[1]);
                previousSource.t.y = LowestFootHeight(previousSource, previousFeet[0], previousFeet[1]);
            }
            // With level 0.1, a start height of 1.0 and the flag set, the offset is −0.9, so a
            // source at 1.2 lands at 0.3.
            const float offsetY = c.m_Level - (c.m_KeepOriginalPositionY ? start.t.y : 0.0f);
            const float offsetX = c.m_KeepOriginalPositionXZ ? -start.t.x : 0.0f;
            const float offsetZ = c.m_KeepOriginalPositionXZ ? -start.t.z : 0.0f;
            for (xform* x : {&previousSource, &currentSource, &stop})
            {
                // Pinning to the start height takes vertical movement out of the source, which
                // leaves it in the body; the offset is then not used. The horizontal flag does the
                // same for x and z.
                x->t.y = c.m_LoopBlendPositionY ? start.t.y : x->t.y + offsetY;
                if (c.m_LoopBlendPositionXZ)
                {
                    x->t.x = start.t.x;
                    x->t.z = start.t.z;
                }
                else
                {
                    x->t.x += offsetX;
                    x->t.z += offsetZ;
                }
            }
            out.m_HorizontalMotionWeight = c.m_LoopBlendPositionXZ ? 0.0f : 1.0f;
        }

        // [SECTION] Body transforms and the loop blend
        xform previousBody = InverseMul(previousSource, previousRoot);
        // Source ∘ body gives back the root, so whatever the source does not carry is kept in the
        // body rather than lost.
        xform currentBody = InverseMul(currentSource, currentRoot);
        if (c.m_LoopTime && c.m_LoopBlend)
        {
            // These are the body transforms at the clip's start and stop, and the correction leads
            // from the second to the first. If the body is at height 1.0 at the start and 1.1 at
            // the stop, the correction is −0.1: half a cycle in it lowers the body by 0.05, and at
            // the end by the full amount.
            const xform deltaStart = RelativeTo(start, c.m_StartX);
            const xform deltaStop = RelativeTo(stop, c.m_StopX);
            const xform correction = RelativeTo(deltaStop, deltaStart);
            currentBody = ApplyWeighted(currentBody, correction, currentU);
            if (human)
            {
                previousBody = ApplyWeighted(previousBody, correction, previousU);
                // The feet drift back by the delta pose's foot goals in proportion, so a
                // cycle's end meets its start.
                for (int f = 0; f < 2; ++f)
                {
                    const xform back = Inverse(c.m_DeltaPose.m_GoalArray[f].m_X);
                    previousFeet[f] = ApplyWeighted(previousFeet[f], back, previousU);
                    currentFeet[f] = ApplyWeighted(currentFeet[f], back, currentU);
                }
            }
        }

        // [SECTION] The delta between the samples
        xform delta;
        // A step across the loop point would otherwise jump backwards. With 2 units per cycle,
        // going from 0.9 to 0.1 of the next cycle samples 1.8 and 0.2; one cycle lifts the second
        // to 2.2, and the delta is 0.4.
        if (c.m_LoopTime)
        {
            xform advanced = AdvanceByCycles(currentSource, start, stop, currentCycles - previousCycles, time.m_Speed);
            if (time.m_AbsoluteCycles)
                advanced = AdvanceByCycles(advanced, start, stop, currentCycles, time.m_Speed);
            delta = InverseMul(previousSource, advanced);
        }
        else if (time.m_NormalizedTime != time.m_PreviousNormalizedTime)
        {
            // Without looping there are no cycles to add, and when both times are equal the delta
            // stays the identity.
            delta = InverseMul(previousSource, currentSource);
        }
        xform footDeltas[2];
        if (human)
            for (int f = 0; f < 2; ++f)
                footDeltas[f] = InverseMul(previousFeet[f], currentFeet[f]);

        // Mirroring waits until the deltas and the loop correction are done, since those use
        // unmirrored samples and constants. Each transform in the list is flipped exactly once.
        if (human && mirror)
        {
            for (xform* x : {&delta, &currentBody, &currentSource, &start, &stop, &footDeltas[0], &footDeltas[1]})
                MirrorXform(*x);
            // The feet change sides with the mirror.
            const xform left = footDeltas[0];
            footDeltas[0] = footDeltas[1];
            footDeltas[1] = left;
        }

        // [SECTION] Timing and velocities
        const float speed = fabsf(time.m_Speed);
        // Converts the normalised step to seconds. From 0.2 to 0.3 in a two second clip at speed 2
        // it is 0.1 · 2 / 2 = 0.1. Speed enters by magnitude only, and a speed of 0 gives 0
        // instead of a division by zero.
        out.m_DeltaTime = speed == 0.0f ? 0.0f
                                        : (time.m_NormalizedTime - time.m_PreviousNormalizedTime) *
                                              (c.m_StopTime - c.m_StartTime) / speed;
        xform velocityDelta = delta;
        if (!motionCurves)
        {
            // The delta is expressed in the previous source's frame, so with a tilted source,
            // movement along one world axis can leak into another. Clearing the pinned components
            // keeps the velocity free of it.
            if (c.m_LoopBlendPositionY)
                velocityDelta.t.y = 0.0f;
            if (c.m_LoopBlendPositionXZ)
                velocityDelta.t.x = velocityDelta.t.z = 0.0f;
        }
        SetMotionVelocities(out, velocityDelta);
        out.m_BodyX = currentBody;
        if (!time.m_SkipSource)
        {
            out.m_CurrentX = currentSource;
            out.m_StartX = start;
            out.m_StopX = stop;
        }
        // With no elapsed time the foot deltas stay identity and the speeds 0, as the reset left
        // them.
        if (human && out.m_DeltaTime != 0.0f)
        {
            const float inverseDt = 1.0f / out.m_DeltaTime;
            out.m_LeftFootDeltaX = footDeltas[0];
            out.m_RightFootDeltaX = footDeltas[1];
            out.m_LeftFootSpeedT = Length3(footDeltas[0].t) * inverseDt;
            out.m_LeftFootSpeedQ = FootTurnAngle(footDeltas[0].q) * inverseDt;
            out.m_RightFootSpeedT = Length3(footDeltas[1].t) * inverseDt;
            out.m_RightFootSpeedQ = FootTurnAngle(footDeltas[1].q) * inverseDt;
        }
    }

    void EvaluateClipHumanPose(const ClipMuscleConstant& c, const ClipTimeRecord& time, const ClipSampleBuffer& samples,
                               const MotionOutput& motion, HumanPose& pose)
    {
        float cycles = 0.0f;
        // The same mapping as in ComputeClipMotion, so the pose and the body transform use the
        // same in-cycle time.
        const float u = InCycleTime(c, time, time.m_NormalizedTime, cycles);
        GetHumanPoseFromValues(c, samples, pose);
        if (c.m_LoopTime && c.m_LoopBlend)
        {
            HumanPose scaled;
            ScaleHumanPose(scaled, c.m_DeltaPose, u);
            ComposeHumanPose(pose, pose, scaled);
        }
        if (c.m_Mirror != time.m_Mirror)
            MirrorHumanPose(pose);
        // The root read from the curves is discarded for the motion's body transform, so `motion`
        // must come from the same clip, time and samples. That transform is already mirrored for a
        // human clip, which is why it is assigned after MirrorHumanPose and not before.
        pose.m_RootX = motion.m_BodyX;
        // The goals are read relative to the root, so the root has to be final before they are
        // composed with it.
        for (HumanGoal& goal : pose.m_GoalArray)
            goal.m_X = XformMul(pose.m_RootX, goal.m_X);
    }
}
