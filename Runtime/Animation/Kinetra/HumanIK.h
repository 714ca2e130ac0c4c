#pragma once
// [SECTION] The humanoid IK pass: look-at (spine, chest, upper chest, neck, head, eyes turned
// toward the pose's look-at position), then the four limb goals (position goals first with
// stretch, the two-bone solve and the knee or elbow hint, then rotation goals whose twist is
// moved into the forearm or shin).
// Poses: L the local pose (written), G the global pose (kept valid along the chain being
// solved, stale elsewhere), S scratch. Nodes are skeleton node indices. Weights at or below
// 0 skip their step, above 1 are clamped. Allocates nothing; degenerate geometry (zero-length
// limbs, a hint on the limb axis) leaves the pose as it is.
//
// Index: pass | limb solvers | look-at.

#include <stdint.h>

#include "Runtime/Animation/Kinetra/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinetra/Vectors.h"

namespace kinetra
{
    struct Human;
    struct Skeleton;
    struct SkeletonPose;

    // [SECTION] Pass
    void SolveHumanIK(const Human& human, const HumanPose& workspace, SkeletonPose& localPose, SkeletonPose& globalPose,
                      SkeletonPose& scratchPose);

    // [SECTION] Limb solvers
    void LimbStretch(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, const float3& target, float stretch,
                     SkeletonPose& localPose, const SkeletonPose& globalPose);
    void SolveTwoBoneIK(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, const float3& goal,
                        SkeletonPose& localPose, SkeletonPose& globalPose, float weight);
    void SolveLimbHint(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, const float3& hint,
                       SkeletonPose& localPose, SkeletonPose& globalPose, float weight, float minimumBend);
    // rotation: the end bone's wanted global rotation.
    void SetGoalRotation(const Human& human, const float4& rotation, uint32_t goal, SkeletonPose& localPose,
                         const SkeletonPose& globalPose, SkeletonPose& scratchPose);
    // Moves the end bone's twist into the middle bone; returns at once below threshold degrees.
    void ResolveEndTwist(const Human& human, SkeletonPose& localPose, SkeletonPose& scratchPose, int32_t middle, int32_t end,
                         int32_t iterations, float thresholdDegrees);

    // [SECTION] Look-at
    // The turn of a bone at pivot so the point looked at from reference along −axis of frame
    // moves onto target; its vector part scaled by the first lane of weight.
    float4 LookAtRotation(const float3& pivot, const float3& reference, const float4& frame, const float3& axis,
                          const float3& target, float weight);
    void SolveLookAt(const Human& human, const HumanPose& workspace, SkeletonPose& localPose, SkeletonPose& globalPose);
}
