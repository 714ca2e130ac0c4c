// Muscle clip reads, cycles, velocities and the root motion between two samples.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>
#include <zlib.h>

#include "Runtime/Animation/Kinetra/ClipSampling.h"
#include "Runtime/Animation/Kinetra/HumanPose.h"
#include "Runtime/Animation/Kinetra/MuscleClip.h"
#include "Runtime/Animation/Kinetra/MuscleCurveNames.h"

namespace kinetra_clip_motion_tests
{

using namespace kinetra;

namespace
{
    const float kTestPi = 3.14159265f;

    // The hash covers the characters without the terminating zero and starts from crc32's seed of
    // 0. FindMuscleCurveIndex is given such a hash, never the text, so another seed or an included
    // terminator would find nothing.
    uint32_t NameID(const char* name) { return (uint32_t)crc32(0, (const Bytef*)name, (uInt)strlen(name)); }

    // A sample buffer over caller-owned values.
    struct Samples
    {
        // Zeroed, so a curve that is mapped to a slot the test never writes reads as 0, not as
        // garbage.
        float values[8] = {};
        // The buffer points into this same object, so a copied Samples would go on reading the
        // values of the one it was copied from.
        ClipSampleBuffer buffer{8, values};
    };

    // Builds the quaternion (axis × sin(angle/2), cos(angle/2)). The axis must have unit length,
    // or the result is no rotation. A quarter turn about y gives (0, 0.7071, 0, 0.7071).
    float4 AxisAngle(float x, float y, float z, float angle)
    {
        const float s = sinf(0.5f * angle);
        return float4(x * s, y * s, z * s, cosf(0.5f * angle));
    }

    // Compares component by component, so q and −q fail here although they are the same rotation.
    // Callers need to expect the right sign. A tolerance of 0 demands exact equality.
    void ExpectQNear(const float4& a, const float4& b, float tolerance = 1e-5f)
    {
        EXPECT_NEAR(a.x, b.x, tolerance);
        EXPECT_NEAR(a.y, b.y, tolerance);
        EXPECT_NEAR(a.z, b.z, tolerance);
        EXPECT_NEAR(a.w, b.w, tolerance);
    }
    void ExpectTNear(const float3& a, float x, float y, float z, float tolerance = 1e-5f)
    {
        EXPECT_NEAR(a.x, x, tolerance);
        EXPECT_NEAR(a.y, y, tolerance);
        EXPECT_NEAR(a.z, z, tolerance);
    }

    // A root clip whose x ramps as slope × clip time: curve 0 is RootT.x.
    struct RampClip
    {
        ClipMuscleConstant constant;
        ValueDelta deltas[1];
        Samples previous, current;

        // Sets up a clip with the root's x as its one curve; the other index entries keep their
        // default, which reads as missing. The start time is left alone as well, and Sample counts
        // on it being 0.
        RampClip(float length, float slope, bool loop)
        {
            constant.m_StopTime = length;
            constant.m_LoopTime = loop;
            constant.m_IndexArray[kRootCurveEntry] = 0;
            // The values at the clip's two ends. Their difference is what one full cycle adds,
            // which a looping clip needs when its time wraps.
            deltas[0].m_Start = 0.0f;
            deltas[0].m_Stop = slope * length;
            constant.m_ValueArrayDeltaCount = 1;
            constant.m_ValueArrayDelta.Set(deltas);
            this->slope = slope;
        }
        // Writes the two values that sampling the ramp would give, without a sampler. With length
        // 2 and slope 3, Sample(0.2, 0.4) stores 1.2 and 2.4. The arguments are positions within
        // the clip, so for a looping clip the caller wraps them first: 0.1 for a time of 1.1.
        void Sample(float previousU, float currentU)
        {
            previous.values[0] = slope * constant.m_StopTime * previousU;
            current.values[0] = slope * constant.m_StopTime * currentU;
        }
        float slope;
    };
}

TEST(MuscleClip, NameTableAndCurveReads)
{
    // The table is checked from hash to index and from index to name. These numbers pin its order:
    // inserting or moving an entry shifts every index behind it.
    EXPECT_EQ(FindMuscleCurveIndex(NameID("RootQ.w")), 13);
    EXPECT_STREQ(GetMuscleCurveName(97), "LeftHand.Thumb.1 Stretched");
    EXPECT_STREQ(GetMuscleCurveName(160), "RightShoulderTDOF.z");

    ClipMuscleConstant constant;
    Samples samples;
    samples.values[0] = 2.0f;
    samples.values[1] = 3.0f;  // RootQ.y, unnormalised
    constant.m_IndexArray[kRootCurveEntry] = 0;
    // A transform takes seven consecutive entries, t.x to t.z and then q.x to q.w, so offset 4 is
    // q.y.
    constant.m_IndexArray[kRootCurveEntry + 4] = 1;
    constant.m_IndexArray[kRootCurveEntry + 1] = 5000;  // past the buffer: missing
    EXPECT_TRUE(HasRootCurves(constant));
    EXPECT_FALSE(HasMotionCurves(constant));
    const xform root = GetCurveXform(constant, samples.buffer, kRootCurveEntry);
    ExpectTNear(root.t, 2.0f, 0.0f, 0.0f);
    // Rotation (0, 3, 0, w missing → 1), normalised.
    ExpectQNear(root.q, float4(0.0f, 3.0f / sqrtf(10.0f), 0.0f, 1.0f / sqrtf(10.0f)));
    ExpectQNear(GetCurveXform(constant, samples.buffer, kMotionCurveEntry).q, float4(0.0f, 0.0f, 0.0f, 1.0f), 0.0f);

    // Start values past a short delta array read as missing.
    ValueDelta deltas[1];
    // Only index 0 has a delta now. RootT.x maps to it and reads 4, while RootQ.y maps to index 1,
    // one past the count, and falls back to 0. That leaves the rotation at exact identity.
    deltas[0].m_Start = 4.0f;
    constant.m_ValueArrayDelta.Set(deltas);
    constant.m_ValueArrayDeltaCount = 1;
    EXPECT_FLOAT_EQ(GetStartXform(constant, kRootCurveEntry).t.x, 4.0f);
    ExpectQNear(GetStartXform(constant, kRootCurveEntry).q, float4(0.0f, 0.0f, 0.0f, 1.0f), 0.0f);
}

TEST(MuscleClip, HumanPoseFromValues)
{
    ClipMuscleConstant constant;
    Samples samples;
    // Each slot gets its own nonzero value, so a curve read from the wrong slot, or not read at
    // all, shows up in the comparison.
    for (int i = 0; i < 8; ++i)
        samples.values[i] = 0.5f + (float)i;
    // Goals follow each other in runs of seven entries, so 7 + 2 is goal 1, t.z. The translations
    // further down use runs of three: 3 × 7 + 2 is the z of number 7.
    constant.m_IndexArray[kGoalCurveEntry + 7 + 2] = 0;         // right foot t.z
    constant.m_IndexArray[kBodyMuscleCurveEntry + 54] = 1;      // last body muscle
    constant.m_IndexArray[kLeftHandCurveEntry + 19] = 2;
    constant.m_IndexArray[kRightHandCurveEntry] = 3;
    constant.m_IndexArray[kTDoFCurveEntry + 3 * 7 + 2] = 4;     // last translation z
    HumanPose pose;
    // A leftover from an earlier evaluation. Muscle 0 has no curve, so the read has to overwrite
    // this 9 with 0 rather than skip the muscle.
    pose.m_DoFArray[0] = 9.0f;
    GetHumanPoseFromValues(constant, samples.buffer, pose);
    EXPECT_EQ(pose.m_GoalArray[1].m_X.t.z, 0.5f);
    EXPECT_EQ(pose.m_DoFArray[54], 1.5f);
    EXPECT_EQ(pose.m_DoFArray[0], 0.0f);
    EXPECT_EQ(pose.m_LeftHandPose.m_DoFArray[19], 2.5f);
    EXPECT_EQ(pose.m_RightHandPose.m_DoFArray[0], 3.5f);
    EXPECT_EQ(pose.m_TDoFArray[7].z, 4.5f);
    EXPECT_EQ(pose.m_RootX.q.w, 1.0f);
}

TEST(MuscleClip, RepeatAndAdvanceByCycles)
{
    // One step along x followed by a quarter turn about z. When repeated, the second step is taken
    // in the turned frame and goes along y, so two repeats end at (1, 1, 0) with a half turn.
    const xform turn(float3(1.0f, 0.0f, 0.0f), AxisAngle(0.0f, 0.0f, 1.0f, 0.5f * kTestPi), float3(1, 1, 1, 1));
    const xform none = RepeatTransform(turn, 0);
    ExpectTNear(none.t, 0.0f, 0.0f, 0.0f, 0.0f);
    ExpectQNear(none.q, float4(0.0f, 0.0f, 0.0f, 1.0f), 0.0f);
    const xform twice = RepeatTransform(turn, 2);
    ExpectTNear(twice.t, 1.0f, 1.0f, 0.0f);
    ExpectQNear(twice.q, AxisAngle(0.0f, 0.0f, 1.0f, kTestPi));

    xform start, stop, a;
    start.t = float3(1.0f, 0.0f, 0.0f);
    stop.t = float3(4.0f, 0.0f, 0.0f);
    a.t = float3(0.0f, 0.0f, 2.0f);
    struct Case
    {
        float cycles, direction, expectedX;
    };
    // One cycle moves by stop − start = 3 along x, multiplied by cycles × direction, so −1 cycles
    // in direction −1 gives +3 again. A cycle count that is not finite adds nothing.
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f},   {1.0f, 1.0f, 3.0f},    {2.0f, 1.0f, 6.0f}, {-1.0f, 1.0f, -3.0f},
        {-1.0f, -1.0f, 3.0f}, {1.0f, -1.0f, -3.0f},  {NAN, 1.0f, 0.0f},  {INFINITY, 1.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        const xform r = AdvanceByCycles(a, start, stop, c.cycles, c.direction);
        EXPECT_NEAR(r.t.x, c.expectedX, 1e-5f) << c.cycles << " " << c.direction;
        // The z of the input has to survive, since the cycles are added to the transform and don't
        // replace it.
        EXPECT_NEAR(r.t.z, 2.0f, 1e-5f);
    }
}

// Runs the two conversions against each other's definition: angular velocity × time step to a
// rotation, and a rotation ÷ time step back to an angular velocity, over angles from −π to π.
TEST(MuscleClip, DeltaRotationAndVelocitiesFollowLibm)
{
    const float axis[3] = {0.48f, -0.6f, 0.64f};  // unit
    for (int i = -100; i <= 100; ++i)
    {
        const float angle = kTestPi * (float)i / 100.0f;
        MotionOutput output;
        output.m_DeltaTime = 0.5f;
        // Angle ÷ 0.5 s is angle × 2, so one time step turns by exactly the angle. Within ±π the
        // half angle's cosine doesn't go below zero beyond rounding, which lets the quaternions be
        // compared without a sign check.
        output.m_AngularVelocity = float4(axis[0] * angle * 2.0f, axis[1] * angle * 2.0f, axis[2] * angle * 2.0f, 0.0f);
        ExpectQNear(GetDeltaRotation(output), AxisAngle(axis[0], axis[1], axis[2], angle), 1e-4f);

        xform delta;
        delta.q = AxisAngle(axis[0], axis[1], axis[2], angle);
        delta.t = float3(1.0f, 2.0f, 3.0f);
        SetMotionVelocities(output, delta);
        // A half turn either way is the same rotation.
        const float sign = (i == 100 || i == -100) && output.m_AngularVelocity.x * axis[0] * angle < 0.0f ? -1.0f : 1.0f;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR((&output.m_AngularVelocity.x)[k], sign * axis[k] * angle / 0.5f, 1e-4f) << angle;
        EXPECT_FLOAT_EQ(output.m_Velocity.y, 4.0f);
    }
    // No time step is set here. The displacement of 1 has to come out as velocity 0, not as the
    // result of a division by zero.
    MotionOutput still;
    xform delta;
    delta.t = float3(1.0f, 0.0f, 0.0f);
    SetMotionVelocities(still, delta);
    EXPECT_EQ(still.m_Velocity.x, 0.0f);
}

TEST(MuscleClip, RootRampGivesItsSlope)
{
    RampClip clip(2.0f, 3.0f, false);
    // x goes from 1.2 to 2.4 while 0.2 of a 2 second clip passes: 1.2 ÷ 0.4 s = 3, the slope.
    clip.Sample(0.2f, 0.4f);
    ClipTimeRecord time;
    time.m_PreviousNormalizedTime = 0.2f;
    time.m_NormalizedTime = 0.4f;
    MotionOutput out;
    ComputeClipMotion(clip.constant, time, clip.previous.buffer, clip.current.buffer, out, false);
    EXPECT_NEAR(out.m_DeltaTime, 0.2f * 2.0f, 1e-6f);
    EXPECT_NEAR(out.m_Velocity.x, 3.0f, 1e-4f);
    EXPECT_EQ(out.m_HorizontalMotionWeight, 1.0f);
    EXPECT_NEAR(out.m_CurrentX.t.x, 3.0f * 2.0f * 0.4f, 1e-5f);
    // The body follows the source: nothing left over.
    ExpectTNear(out.m_BodyX.t, 0.0f, 0.0f, 0.0f);

    // The samples still differ, but at speed 0 no time passes, so the velocities must be written
    // as 0. The same output is reused, and a value left from the call before would fail here.
    time.m_Speed = 0.0f;
    ComputeClipMotion(clip.constant, time, clip.previous.buffer, clip.current.buffer, out, false);
    EXPECT_EQ(out.m_DeltaTime, 0.0f);
    EXPECT_EQ(out.m_Velocity.x, 0.0f);
    EXPECT_EQ(out.m_AngularVelocity.y, 0.0f);

    // The source skipped: current, start and stop stay identity.
    time.m_Speed = 1.0f;
    time.m_SkipSource = true;
    ComputeClipMotion(clip.constant, time, clip.previous.buffer, clip.current.buffer, out, false);
    EXPECT_EQ(out.m_CurrentX.t.x, 0.0f);
    // The velocity is worked out from the two samples even though the source transforms are not
    // filled in.
    EXPECT_NEAR(out.m_Velocity.x, 3.0f, 1e-4f);

    // Horizontal loop blend takes the motion out.
    clip.constant.m_LoopBlendPositionXZ = true;
    ComputeClipMotion(clip.constant, time, clip.previous.buffer, clip.current.buffer, out, false);
    EXPECT_EQ(out.m_Velocity.x, 0.0f);
    EXPECT_EQ(out.m_HorizontalMotionWeight, 0.0f);
    EXPECT_NEAR(out.m_BodyX.t.x, 3.0f * 2.0f * 0.4f, 1e-5f);
}

TEST(MuscleClip, LoopingClipCarriesTheCycleAcrossItsEnd)
{
    RampClip clip(1.0f, 1.0f, true);
    // The samples alone say x fell by 0.8. The unwrapped times below, 0.9 and 1.1, show that one
    // cycle ended in between, which adds 1: 0.2 in 0.2 s is velocity 1.
    clip.Sample(0.9f, 0.1f);
    ClipTimeRecord time;
    time.m_PreviousNormalizedTime = 0.9f;
    time.m_NormalizedTime = 1.1f;
    MotionOutput out;
    ComputeClipMotion(clip.constant, time, clip.previous.buffer, clip.current.buffer, out, false);
    EXPECT_NEAR(out.m_DeltaTime, 0.2f, 1e-6f);
    EXPECT_NEAR(out.m_Velocity.x, 1.0f, 1e-4f);
}

TEST(MuscleClip, NothingToMoveLeavesIdentity)
{
    ClipMuscleConstant constant;
    Samples a, b;
    ClipTimeRecord time;
    time.m_NormalizedTime = 0.5f;
    MotionOutput out;
    // Has to be cleared: with neither root nor motion curves the evaluation still resets the
    // output, and it reports a time step of 0 although the normalised time moved to 0.5.
    out.m_Velocity.x = 7.0f;
    ComputeClipMotion(constant, time, a.buffer, b.buffer, out, false);
    EXPECT_EQ(out.m_Velocity.x, 0.0f);
    EXPECT_EQ(out.m_DeltaTime, 0.0f);
    EXPECT_EQ(out.m_BodyX.q.w, 1.0f);
}

TEST(MuscleClip, HumanEvaluationMeasuresTheFeet)
{
    ClipMuscleConstant constant;
    constant.m_IndexArray[kGoalCurveEntry] = 0;                           // left foot t.x
    constant.m_IndexArray[kGoalCurveEntry + kCurvesPerTransform + 2] = 1;  // right foot t.z
    Samples previous, current;
    // The previous values stay 0, so in 0.5 s the left foot moves 0.3 and the right foot 0.6,
    // giving speeds of 0.6 and 1.2.
    current.values[0] = 0.3f;
    current.values[1] = 0.6f;
    ClipTimeRecord time;
    time.m_NormalizedTime = 0.5f;
    MotionOutput out;
    ComputeClipMotion(constant, time, previous.buffer, current.buffer, out, false);
    EXPECT_EQ(out.m_LeftFootSpeedT, 0.0f);  // no root or motion curves: nothing for a generic clip
    ComputeClipMotion(constant, time, previous.buffer, current.buffer, out, true);
    EXPECT_NEAR(out.m_DeltaTime, 0.5f, 1e-6f);
    EXPECT_NEAR(out.m_LeftFootSpeedT, 0.6f, 1e-5f);
    EXPECT_NEAR(out.m_RightFootSpeedT, 1.2f, 1e-5f);
    EXPECT_NEAR(out.m_LeftFootDeltaX.t.x, 0.3f, 1e-6f);
    EXPECT_EQ(out.m_LeftFootSpeedQ, 0.0f);

    // Mirrored, the feet change sides.
    time.m_Mirror = true;
    // The right foot takes over the left one's 0.3 with x negated, and the left foot takes over
    // the right one's speed of 1.2.
    ComputeClipMotion(constant, time, previous.buffer, current.buffer, out, true);
    EXPECT_NEAR(out.m_LeftFootSpeedT, 1.2f, 1e-5f);
    EXPECT_NEAR(out.m_RightFootDeltaX.t.x, -0.3f, 1e-6f);

    // No time passed: no foot speeds.
    time.m_Mirror = false;
    // Now equal to the default previous time. The samples still differ, so the zero speed has to
    // come from the time step.
    time.m_NormalizedTime = 0.0f;
    ComputeClipMotion(constant, time, previous.buffer, current.buffer, out, true);
    EXPECT_EQ(out.m_LeftFootSpeedT, 0.0f);
}

TEST(MuscleClip, OrientationOffsetTurnsTheMotion)
{
    RampClip clip(1.0f, 1.0f, false);
    clip.constant.m_OrientationOffsetY = 90.0f;
    clip.Sample(0.0f, 0.5f);
    ClipTimeRecord time;
    time.m_NormalizedTime = 0.5f;
    MotionOutput out;
    ComputeClipMotion(clip.constant, time, clip.previous.buffer, clip.current.buffer, out, false);
    // The delta is expressed in the turned previous frame: +x becomes +z there.
    EXPECT_NEAR(out.m_Velocity.x, 0.0f, 1e-4f);
    EXPECT_NEAR(out.m_Velocity.z, 1.0f, 1e-4f);
    // The clip has no rotation curves; the quarter turn in the current transform comes from the
    // offset alone.
    ExpectQNear(out.m_CurrentX.q, AxisAngle(0.0f, 1.0f, 0.0f, 0.5f * kTestPi), 1e-4f);
}

TEST(MuscleClip, HumanPoseTakesTheBodyAndMovesGoalsIntoMotionSpace)
{
    ClipMuscleConstant constant;
    constant.m_LoopTime = true;
    constant.m_LoopBlend = true;
    constant.m_DeltaPose.m_DoFArray[3] = 1.0f;
    Samples samples;
    samples.values[0] = 1.0f;  // left foot t.x
    samples.values[1] = 0.25f;
    constant.m_IndexArray[kGoalCurveEntry] = 0;
    constant.m_IndexArray[kBodyMuscleCurveEntry + 3] = 1;
    ClipTimeRecord time;
    time.m_NormalizedTime = 0.5f;
    MotionOutput motion;
    // EvaluateClipHumanPose takes the body transform from the motion output it is given. Filling
    // it by hand stands in for a ComputeClipMotion call before it.
    motion.m_BodyX.t = float3(0.0f, 1.0f, 0.0f);
    motion.m_BodyX.q = AxisAngle(0.0f, 1.0f, 0.0f, 0.5f * kTestPi);
    HumanPose pose;
    EvaluateClipHumanPose(constant, time, samples.buffer, motion, pose);
    EXPECT_NEAR(pose.m_DoFArray[3], 0.25f + 0.5f, 1e-6f);  // the delta pose in proportion
    ExpectTNear(pose.m_RootX.t, 0.0f, 1.0f, 0.0f, 0.0f);
    // (1, 0, 0) turned 90° about y is (0, 0, −1), then raised by the body.
    ExpectTNear(pose.m_GoalArray[0].m_X.t, 0.0f, 1.0f, -1.0f);

    // The body transform is used as it was passed in and is not mirrored here: (−1, 0, 0) turned
    // by the same quarter turn is (0, 0, 1), then raised by 1.
    time.m_Mirror = true;
    EvaluateClipHumanPose(constant, time, samples.buffer, motion, pose);
    // Mirrored: the left foot's sample moved to the right goal, x negated.
    ExpectTNear(pose.m_GoalArray[1].m_X.t, 0.0f, 1.0f, 1.0f);
}

}  // namespace kinetra_clip_motion_tests
