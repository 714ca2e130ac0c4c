#pragma once
// [SECTION] Human body rules and the human pose to skeleton conversion.
// Body rules: which muscles drive each bone's three axes, the folding of optional bones'
// muscles into their neighbours, body-part centres, the body transform (mass-weighted
// centre, orientation from the hips and upper arms), the goals' fixed orientation offsets
// and the knee and elbow hint positions. Conversion: a HumanPose into a local pose of the
// human's skeleton (hips placed relative to the body, then translation offsets), and the
// twist distribution along the limbs.
// Every operation writes only the poses it is given and allocates nothing. A translation
// frame bone or twist parent without axes skips its row (the conversion needs its frame).
//
// Index: body rules | pose to skeleton | twists.

#include <stdint.h>

#include "Runtime/Animation/Kinetra/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinetra/Human.h"
#include "Runtime/Animation/Kinetra/Vectors.h"

namespace kinetra
{
    struct Skeleton;
    struct SkeletonPose;

    // [SECTION] Body rules
    void ApplyBodyMuscles(const Human& human, SkeletonPose& localPose, const HumanPose& pose);
    void ApplyHandMuscles(const Hand& hand, const Skeleton& skeleton, const HandPose& handPose, SkeletonPose& localPose);
    // Neck, upper chest, chest, then each shoulder, when the human lacks it.
    void FoldMissingBoneMuscles(const Human& human, HumanPose& pose);
    float3 BodyPartCenter(const Human& human, const SkeletonPose& globalPose, int32_t bone);
    float4 BodyOrientation(const Human& human, const SkeletonPose& globalPose);
    xform BodyTransform(const Human& human, const SkeletonPose& globalPose);
    float4 GoalOrientationOffset(uint32_t goal);  // 0 to 3
    float3 GoalHintPosition(const Human& human, const SkeletonPose& globalPose, uint32_t goal);
    // The end, top and middle human bones of a goal's limb.
    struct GoalChain
    {
        int32_t end, top, middle;
    };
    GoalChain GetGoalChain(uint32_t goal);

    // [SECTION] Pose to skeleton
    // Fills localPose; leaves the goals in workspace moved into rootX's space; globalPose is
    // scratch. secondPose (optional) gives the goals and bone rotations, pose the hips.
    void HumanPoseToSkeleton(const Human& human, const HumanPose& pose, const HumanPose* secondPose, const xform& rootX,
                             HumanPose& workspace, SkeletonPose& localPose, SkeletonPose& globalPose);
    void ApplyTranslationDoF(const Human& human, const HumanPose& pose, SkeletonPose& localPose, SkeletonPose& globalPose);

    // [SECTION] Twists
    // The parent bone keeps factor of its twist; the child takes the rest, its orientation kept.
    void SolveTwist(const Human& human, SkeletonPose& localPose, SkeletonPose& globalPose, int32_t parentBone,
                    int32_t childBone, float factor);
    // The eight limb pairs, lower bone of each limb first.
    void ApplyTwists(const Human& human, SkeletonPose& localPose, SkeletonPose& globalPose);
}
