// Human body rules, the human pose to skeleton conversion with translation offsets, and the
// twist distribution, on the small standing humanoid of HumanTestSupport.h.
#include <gtest/gtest.h>

#include <math.h>

#include "Runtime/Animation/Kinetra/HumanBody.h"
#include "Runtime/Animation/Kinetra/HumanMath.h"
#include "Runtime/Animation/Kinetra/HumanPose.h"
#include "Runtime/Animation/Kinetra/MuscleSpace.h"
#include "Runtime/Animation/Tests/HumanTestSupport.h"

namespace kinetrahumanbodytests
{
using namespace kinetra;
using humantest::ExpectNear3;
using humantest::ExpectSameRotation;
using humantest::NodeOf;

using HumanBodyFixture = humantest::HumanFixture;

// Folding moves the muscle values of unmapped bones onto mapped neighbours and leaves the emptied
// slots at exactly zero, so no part of the pose is counted twice. The starting values differ along
// the chain so that the expected sums show which share went where.
TEST_F(HumanBodyFixture, MissingBonesFoldTheirMusclesIntoNeighbours)
{
    HumanPose pose;
    for (int i = 0; i < 3; ++i)
    {
        pose.m_DoFArray[i] = 0.5f;       // spine
        pose.m_DoFArray[3 + i] = 1.0f;   // chest
        pose.m_DoFArray[6 + i] = 2.0f;   // upper chest
        pose.m_DoFArray[9 + i] = 1.0f;   // neck
        pose.m_DoFArray[12 + i] = 0.5f;  // head
    }
    // Slots 39 and 40 still hold their default 0 here, so whatever they hold after the fold came
    // from these two shoulder values.
    pose.m_DoFArray[37] = 1.0f;
    pose.m_DoFArray[38] = 1.0f;
    // An index of -1 marks a human bone as having no skeleton node. Three adjacent bones of the
    // spine chain go missing together, so a share must be able to pass through a bone that is
    // itself missing.
    human.m_HumanBoneIndex[kUpperChest] = -1;
    human.m_HumanBoneIndex[kChest] = -1;
    human.m_HumanBoneIndex[kNeck] = -1;
    human.m_HumanBoneIndex[kLeftShoulder] = -1;
    FoldMissingBoneMuscles(human, pose);
    for (int i = 0; i < 3; ++i)
    {
        // Upper chest 2.0 gives half, 1.0, to the chest, which then holds 2.0 and passes all of it
        // to the spine: 0.5 + 2.0 = 2.5. Folding the chest before the upper chest would strand
        // that 1.0.
        EXPECT_FLOAT_EQ(pose.m_DoFArray[i], 0.5f + 1.0f + 1.0f);  // half the upper chest through the chest
        EXPECT_EQ(pose.m_DoFArray[3 + i], 0.0f);
        EXPECT_EQ(pose.m_DoFArray[6 + i], 0.0f);
        EXPECT_FLOAT_EQ(pose.m_DoFArray[12 + i], 1.5f);
        EXPECT_EQ(pose.m_DoFArray[9 + i], 0.0f);
    }
    EXPECT_FLOAT_EQ(pose.m_DoFArray[39], 0.15f);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[40], 0.28125f);
    EXPECT_EQ(pose.m_DoFArray[37], 0.0f);
    EXPECT_EQ(pose.m_DoFArray[46], 0.0f);  // the right shoulder is present: nothing moves
}

TEST_F(HumanBodyFixture, BodyTransformOfTheStandingPoseAndOfOnePoint)
{
    // The body functions read node positions from the global pose, so it has to be computed from
    // the local one first.
    ComputeGlobalPose(skeleton, *human.m_SkeletonPose, global);
    const xform body = BodyTransform(human, global);
    ExpectSameRotation(body.q, float4(0, 0, 0, 1), 1e-6f);
    EXPECT_NEAR(body.t.x, 0.0f, 1e-6f);  // symmetric
    EXPECT_GT(body.t.y, 0.6f);
    EXPECT_LT(body.t.y, 1.6f);
    // Eyes carry mass 0 by default; hands, eyes and jaw use their own position.
    EXPECT_EQ(human.m_HumanBoneMass[kLeftEye], 0.0f);
    EXPECT_EQ(human.m_HumanBoneMass[kJaw], 0.0f);
    for (int32_t bone : {kLeftHand, kRightHand, kLeftEye, kRightEye})
    {
        const float3 c = BodyPartCenter(human, global, bone);
        const float3& p = global.m_X[(uint32_t)NodeOf(human, bone)].t;
        // Tolerance 0 demands the node position itself, with no averaging towards a neighbouring
        // bone.
        ExpectNear3(c, p.x, p.y, p.z, 0.0f);
    }
    // With every node at one point, a mass-weighted mean must return that point whatever the
    // masses are. A sum that is not divided by the total weight would land elsewhere.
    for (uint32_t i = 0; i < humantest::kNodeCount; ++i)
        global.m_X[i].t = float3(0.3f, -2.0f, 5.0f);
    ExpectNear3(BodyTransform(human, global).t, 0.3f, -2.0f, 5.0f, 1e-5f);
}

TEST_F(HumanBodyFixture, BodyOrientationFollowsTheHipsAndArms)
{
    ComputeGlobalPose(skeleton, *human.m_SkeletonPose, global);
    // The quaternion holds the half angle, so 0.3 here is a turn of 0.6 rad about y.
    const float4 turn(0.0f, sinf(0.3f), 0.0f, cosf(0.3f));
    // Positions are turned while the node rotations stay as they were, so the expected result can
    // come from positions alone.
    for (uint32_t i = 0; i < humantest::kNodeCount; ++i)
        global.m_X[i].t = hmath::Rotate(turn, global.m_X[i].t);
    ExpectSameRotation(BodyOrientation(human, global), turn, 1e-5f);
    // The human's root rotation is taken off.
    human.m_RootX.q = turn;
    // The positions are still turned by the same rotation, so removing an equal root rotation
    // leaves identity.
    ExpectSameRotation(BodyOrientation(human, global), float4(0, 0, 0, 1), 1e-5f);
}

TEST_F(HumanBodyFixture, RootAndFootGoalsArePlacedInTheRootTransform)
{
    // Pose positions are stored for a human of scale 1 and multiplied by this value on conversion:
    // root x 1.0 becomes 2.0.
    human.m_Scale = 2.0f;
    HumanPose pose, workspace;
    pose.m_RootX.t = float3(1.0f, 0.0f, 0.0f);
    human.m_SkeletonPose->m_X[0].t = float3(7.0f, 7.0f, 7.0f);  // overwritten whatever it holds
    HumanPoseToSkeleton(human, pose, nullptr, xform(), workspace, local, global);
    ExpectNear3(local.m_X[0].t, 2.0f, 0.0f, 0.0f);
    ExpectNear3(workspace.m_RootX.t, 2.0f, 0.0f, 0.0f);
    // The foot goal is expected one axis length back along x from the placed goal. The length is
    // used as stored: it is not doubled by the scale of 2.
    const float length = skeleton.m_AxesArray[(uint32_t)skeleton.m_Node[(uint32_t)NodeOf(human, kLeftFoot)].m_AxesId].m_Length;
    ExpectNear3(workspace.m_GoalArray[kLeftFootGoal].m_X.t, -length, 0.0f, 0.0f);
    // A hand goal is only scaled and placed.
    human.m_Scale = 1.0f;
    pose.m_GoalArray[kLeftHandGoal].m_X.t = float3(0.5f, 0.0f, 0.0f);
    xform root;
    root.t = float3(0.0f, 0.0f, 3.0f);
    HumanPoseToSkeleton(human, pose, nullptr, root, workspace, local, global);
    // x stays 0.5 although the pose root is still at x = 1, so a goal is placed by the root
    // argument and not by the pose's own root. z is 0 + 3.
    ExpectNear3(workspace.m_GoalArray[kLeftHandGoal].m_X.t, 0.5f, 0.0f, 3.0f);
}

// With two poses the hips are solved from the first, while the other local rotations and the goals
// come from the second. Two single-pose conversions supply the reference for each half.
TEST_F(HumanBodyFixture, ASecondPoseGivesGoalsAndRotationsTheFirstTheHips)
{
    HumanPose first, second, workspace, onlyFirst, onlySecond;
    // Without a shifted body centre the hips could come out alike for both poses, and the hips
    // checks could not tell which pose was used.
    first.m_DoFArray[21] = 0.6f;   // left upper leg front-back: moves the body centre
    second.m_DoFArray[0] = 0.4f;   // spine
    second.m_GoalArray[kLeftHandGoal].m_X.t = float3(0.0f, 2.0f, 0.0f);
    SkeletonPose& a = *CreateSkeletonPose(skeleton, allocator);
    SkeletonPose& b = *CreateSkeletonPose(skeleton, allocator);
    HumanPoseToSkeleton(human, first, nullptr, xform(), onlyFirst, a, global);
    HumanPoseToSkeleton(human, second, nullptr, xform(), onlySecond, b, global);
    HumanPoseToSkeleton(human, first, &second, xform(), workspace, local, global);
    const uint32_t hips = (uint32_t)NodeOf(human, kHips), spine = (uint32_t)NodeOf(human, kSpine),
                   leg = (uint32_t)NodeOf(human, kLeftUpperLeg);
    ExpectNear3(local.m_X[hips].t, a.m_X[hips].t.x, a.m_X[hips].t.y, a.m_X[hips].t.z, 1e-5f);
    ExpectSameRotation(local.m_X[hips].q, a.m_X[hips].q, 1e-6f);
    ExpectSameRotation(local.m_X[spine].q, b.m_X[spine].q, 1e-6f);
    // Muscle 21 is 0 in the second pose, so the 0.6 set in the first must not show in the leg
    // itself.
    ExpectSameRotation(local.m_X[leg].q, b.m_X[leg].q, 1e-6f);
    // The first pose leaves this goal at the origin, so y = 2 can have come only from the second.
    ExpectNear3(workspace.m_GoalArray[kLeftHandGoal].m_X.t, 0.0f, 2.0f, 0.0f);
}

TEST_F(HumanBodyFixture, TranslationOffsetsSkipRowsWithAMissingBone)
{
    // The flag is on for both conversions, so any difference between them comes from the offsets
    // alone.
    human.m_HasTDoF = true;
    // Only the human mapping is dropped; the skeleton node stays. The neck and shoulder rows below
    // then lose their offset although those bones are themselves mapped.
    human.m_HumanBoneIndex[kUpperChest] = -1;
    HumanPose still, moved, workspace;
    for (uint32_t i = 0; i < kHumanTDoFCount; ++i)
        moved.m_TDoFArray[i] = float3(0.0f, 0.02f, 0.0f);
    // The reference needs storage of its own because the second conversion writes to local. The
    // global pose is shared, as the comparison reads only local values.
    SkeletonPose& reference = *CreateSkeletonPose(skeleton, allocator);
    HumanPoseToSkeleton(human, still, nullptr, xform(), workspace, reference, global);
    HumanPoseToSkeleton(human, moved, nullptr, xform(), workspace, local, global);
    const struct
    {
        int32_t bone;
        bool moves;
    } rows[] = {{kSpine, true},       {kChest, true},          {kNeck, false},          {kLeftUpperLeg, true},
                {kRightUpperLeg, true}, {kLeftShoulder, false}, {kRightShoulder, false}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(GetHumanBoneName(row.bone));
        const uint32_t node = (uint32_t)NodeOf(human, row.bone);
        const float dy = local.m_X[node].t.y - reference.m_X[node].t.y;
        if (row.moves)
            EXPECT_NEAR(dy, 0.02f, 1e-5f);
        else
            EXPECT_NEAR(dy, 0.0f, 1e-6f);
    }
}

// The factor is the share of twist the parent keeps. Whatever it gives up goes to the child, so
// the combined rotation of the two bones must not change.
TEST_F(HumanBodyFixture, TwistFactorOneKeepsBothFactorZeroMovesTheTwistToTheChild)
{
    HumanPose pose, workspace;
    pose.m_DoFArray[41] = 0.5f;  // left upper arm twist
    // These two values add rotation besides the twist, so the solve has to separate the twist from
    // a mixed rotation.
    pose.m_DoFArray[39] = 0.3f;
    pose.m_DoFArray[42] = -0.4f;
    HumanPoseToSkeleton(human, pose, nullptr, xform(), workspace, local, global);
    const uint32_t arm = (uint32_t)NodeOf(human, kLeftUpperArm), fore = (uint32_t)NodeOf(human, kLeftLowerArm);
    SkeletonPose& before = *CreateSkeletonPose(skeleton, allocator);
    CopySkeletonPose(local, before);

    SolveTwist(human, local, global, kLeftUpperArm, kLeftLowerArm, 1.0f);
    ExpectSameRotation(local.m_X[arm].q, before.m_X[arm].q, 1e-5f);
    ExpectSameRotation(local.m_X[fore].q, before.m_X[fore].q, 1e-5f);

    // This can run straight on the earlier result, because factor 1 has just been shown to leave
    // both bones as they were.
    SolveTwist(human, local, global, kLeftUpperArm, kLeftLowerArm, 0.0f);
    EXPECT_NEAR(RotationToMuscles(skeleton, local, (int32_t)arm).x, 0.0f, 1e-5f);
    // The product parent times child is what the bones further down inherit, so an equal product
    // means the hand keeps its orientation.
    ExpectSameRotation(hmath::Mul(local.m_X[arm].q, local.m_X[fore].q), hmath::Mul(before.m_X[arm].q, before.m_X[fore].q),
                       1e-5f);
    // The upper arm still points where it did.
    const float3 was = hmath::Rotate(before.m_X[arm].q, float3(1, 0, 0));
    // A twist about x leaves the x axis where it is, so removing it must not move the direction of
    // the arm.
    ExpectNear3(hmath::Rotate(local.m_X[arm].q, float3(1, 0, 0)), was.x, was.y, was.z, 1e-4f);
}

TEST_F(HumanBodyFixture, GoalHintsSitAtTheElbowAndBelowTheKnee)
{
    human.m_Scale = 2.0f;
    ComputeGlobalPose(skeleton, *human.m_SkeletonPose, global);
    const float3 elbow = global.m_X[(uint32_t)NodeOf(human, kLeftLowerArm)].t;
    const float3 hand = GoalHintPosition(human, global, kLeftHandGoal);
    ExpectNear3(hand, elbow.x, elbow.y, elbow.z, 0.0f);
    const float3 knee = global.m_X[(uint32_t)NodeOf(human, kRightLowerLeg)].t;
    // At scale 2 the foot hint is expected 1.0 below the knee, while the hand hint above takes the
    // elbow position with no offset.
    ExpectNear3(GoalHintPosition(human, global, kRightFootGoal), knee.x, knee.y - 1.0f, knee.z);
}
}
