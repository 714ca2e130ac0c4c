#pragma once
// [SECTION] Transforms between skeleton poses and value arrays, the avatar memory's
// first-evaluation flag, and the re-rooting of a generic avatar's root-motion bone.
//
// A TransformValueBinding names the position, quaternion and scale slots of one bound
// transform in a ValueArray; a slot past its list (kNoValueSlot among them) is unbound: its
// channel reads the binding's default transform and is never written. The chain walks take
// node a and its ancestors below stop node b (b itself excluded), ancestors first; a = -1 or
// a = b does nothing. Parents come from the skeleton as validated at load.
//
// Re-rooting: the clip playable moves the root of a clip with a root-motion bone to a
// transform of its own; RerootValues rewrites the bone's curve values so that the bone keeps
// the placement it had under the identity root. The chain is the avatar's root-motion
// skeleton (node 0 the root, the last node the bone), each node standing for the avatar node
// m_RootMotionSkeletonIndexArray names; the skeleton map holds one binding per avatar node
// and m_AvatarSkeletonPose its defaults.

#include <stdint.h>

#include "Runtime/Animation/Kinetra/Vectors.h"

namespace kinetra
{
    struct AvatarConstant;
    struct AvatarEvaluationMemory;
    struct MotionOutput;
    struct Skeleton;
    struct SkeletonPose;
    struct ValueArray;

    constexpr uint32_t kNoValueSlot = 0xFFFFFFFFu;

    struct TransformValueBinding
    {
        uint32_t m_PositionIndex;
        uint32_t m_RotationIndex;
        uint32_t m_ScaleIndex;
    };

    // pose[n] for n on the chain from the binding map[n] names, defaults[map[n]] where unbound.
    void ValuesToPoseChain(const Skeleton& skeleton, const xform* defaults, const ValueArray& values,
                           const TransformValueBinding* bindings, const int32_t* map, SkeletonPose& pose, int32_t a,
                           int32_t b);
    // The reverse: each bound channel of pose[n] into its slot.
    void PoseToValuesChain(const Skeleton& skeleton, const SkeletonPose& pose, const TransformValueBinding* bindings,
                           const int32_t* map, ValueArray& values, int32_t a, int32_t b);
    // Pose transform i into binding i's slots, for i below count.
    void PoseToValues(uint32_t count, const SkeletonPose& pose, const TransformValueBinding* bindings, ValueArray& values);
    // The reverse for one node: pose[node] from binding node's slots, defaults[node] where unbound.
    void ValuesToPoseNode(const xform* defaults, const ValueArray& values, const TransformValueBinding* bindings,
                          SkeletonPose& pose, uint32_t node);

    // The flag stays set only while evaluations come with a delta time of 0.
    void ClearAvatarFirstEval(AvatarEvaluationMemory& memory, float deltaTime);

    // The bone's values in `values` re-rooted at root; local and global are scratch poses of
    // the root-motion skeleton. An avatar without a root-motion chain of two nodes or more
    // is left alone.
    void RerootValues(const AvatarConstant& avatar, const TransformValueBinding* skeletonMap, const xform& root,
                      ValueArray& values, SkeletonPose& local, SkeletonPose& global);
    // With startAndStop, start at motion.m_StartX and stop at motion.m_StopX first; then
    // current at motion.m_CurrentX.
    void RerootRootMotionBone(const AvatarConstant& avatar, const TransformValueBinding* skeletonMap,
                              const MotionOutput& motion, ValueArray& current, ValueArray& start, ValueArray& stop,
                              SkeletonPose& local, SkeletonPose& global, bool startAndStop);
}
