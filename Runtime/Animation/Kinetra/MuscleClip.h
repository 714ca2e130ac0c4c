#pragma once
// [SECTION] Muscle clips: transforms and human poses read out of a clip's samples, and the
// root motion between two samples.
// A ClipMuscleConstant's m_IndexArray names, per entry of the 161-entry muscle curve table
// (MuscleCurveNames.h), the clip curve that carries it. Reads check every index against the
// sample buffer (or m_ValueArrayDelta) they read from: an index past its end reads as a
// missing curve. Missing translations and rotation x, y, z read 0, a missing rotation w 1.
// The per-frame trigonometry (GetDeltaRotation, SetMotionVelocities, the orientation
// offset) uses fixed polynomials instead of library calls, so every platform gets the same
// numbers. Everything works on caller-owned records; safe on any evaluation thread.

#include <stdint.h>

#include "Runtime/Animation/Kinetra/ClipMuscleConstant.h"

namespace kinetra
{
    struct ClipSampleBuffer;

    // First entries of the transforms in m_IndexArray (seven curves each: t.xyz, q.xyzw).
    enum MuscleCurveEntry : int32_t
    {
        kMotionCurveEntry = 0,
        kRootCurveEntry = 7,
        kGoalCurveEntry = 14,  // goal g at 14 + 7g
        kBodyMuscleCurveEntry = 42,
        kLeftHandCurveEntry = 97,
        kRightHandCurveEntry = 117,
        kTDoFCurveEntry = 137,
        kCurvesPerTransform = 7,
    };

    struct MotionOutput;
    // Numbers 0, transforms identity.
    void ResetMotionOutput(MotionOutput& output);

    // The root motion of one evaluation.
    struct MotionOutput
    {
        float m_DeltaTime;
        float4 m_Velocity;         // delta translation / delta time
        float4 m_AngularVelocity;  // axis × angle / delta time
        xform m_BodyX;             // the root relative to the motion source
        xform m_CurrentX;          // the motion source now, at the clip's start and stop
        xform m_StartX;
        xform m_StopX;
        xform m_LeftFootDeltaX;
        xform m_RightFootDeltaX;
        float m_LeftFootSpeedT;
        float m_LeftFootSpeedQ;
        float m_RightFootSpeedT;
        float m_RightFootSpeedQ;
        float m_GravityWeight;
        float m_HorizontalMotionWeight;  // 1 when horizontal root motion stays in the motion
        xform m_TargetX;

        MotionOutput() { ResetMotionOutput(*this); }
    };

    // What the clip playable hands over for one evaluation.
    struct ClipTimeRecord
    {
        float m_NormalizedTime = 0.0f;
        float m_PreviousNormalizedTime = 0.0f;
        float m_Speed = 1.0f;  // sign bit: played backwards; magnitude scales time
        bool m_Mirror = false;
        float m_CycleOffset = 0.0f;  // added to the clip's own
        bool m_AbsoluteCycles = false;
        bool m_SkipSource = false;  // leave current, start and stop transforms at identity
    };

    bool HasMotionCurves(const ClipMuscleConstant& constant);
    bool HasRootCurves(const ClipMuscleConstant& constant);

    // The transform of the seven curves from firstEntry; rotation normalised, unit scale.
    xform GetCurveXform(const ClipMuscleConstant& constant, const ClipSampleBuffer& samples, int32_t firstEntry);
    // The same from m_ValueArrayDelta's start (or stop) values.
    xform GetStartXform(const ClipMuscleConstant& constant, int32_t firstEntry);
    xform GetStopXform(const ClipMuscleConstant& constant, int32_t firstEntry);
    // Root, goals, body and hand muscles and translation degrees of freedom from the curves.
    void GetHumanPoseFromValues(const ClipMuscleConstant& constant, const ClipSampleBuffer& samples, HumanPose& pose);
    void GetHumanPoseFromStartValues(const ClipMuscleConstant& constant, HumanPose& pose);

    // x composed with itself n times (unit scale); n ≤ 0: identity.
    xform RepeatTransform(const xform& x, int32_t count);
    // A moved on by |cycles| whole cycles of stop ∘ start⁻¹ (start ∘ stop⁻¹ when exactly one
    // of cycles and direction is negative). A cycle count that is not a finite number of at
    // most kMaxAdvanceCycles leaves A as it is.
    xform AdvanceByCycles(const xform& a, const xform& start, const xform& stop, float cycles, float direction);
    constexpr float kMaxAdvanceCycles = 1048576.0f;

    // Velocities from a delta over output.m_DeltaTime (0 when that is 0).
    void SetMotionVelocities(MotionOutput& output, const xform& delta);
    float4 GetDeltaPosition(const MotionOutput& output);
    float4 GetDeltaRotation(const MotionOutput& output);

    // The motion between the previous and the current samples.
    void ComputeClipMotion(const ClipMuscleConstant& constant, const ClipTimeRecord& time,
                           const ClipSampleBuffer& previous, const ClipSampleBuffer& current, MotionOutput& output,
                           bool human);
    // The clip's human pose at the current time, its root the motion's body transform and its
    // goals in motion space.
    void EvaluateClipHumanPose(const ClipMuscleConstant& constant, const ClipTimeRecord& time,
                               const ClipSampleBuffer& samples, const MotionOutput& motion, HumanPose& pose);
}
