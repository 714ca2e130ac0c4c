// The avatar steps over hand-made evaluation records: foot stabilisation and feet spacing in
// the human pass, the root-motion pivot, the stored root's advance, the IK pass's stored
// feet and the transfer of the human skeleton onto an avatar skeleton with an extra node.
#include <gtest/gtest.h>

#include <math.h>

#include "Runtime/Animation/Evaluation/AvatarEvaluationSet.h"
#include "Runtime/Animation/Evaluation/AvatarEvaluationSteps.h"
#include "Runtime/Animation/Kinetra/AvatarConstant.h"
#include "Runtime/Animation/Kinetra/HumanBody.h"
#include "Runtime/Animation/Kinetra/HumanMath.h"
#include "Runtime/Animation/Kinetra/HumanPose.h"
#include "Runtime/Animation/Kinetra/MuscleClip.h"
#include "Runtime/Animation/Tests/HumanTestSupport.h"

namespace avatarevaluationstepstests
{
using namespace kinetra;
using humantest::ExpectNear3;
using humantest::ExpectSameRotation;

// An avatar skeleton of the human's nodes below one extra "armature" node: human node 0 is
// avatar node 1, human node i avatar node i + 1.
class AvatarStepsFixture : public kinetratest::ConstantFixture
{
protected:
    // Shared setup for the tests below: one human, one avatar skeleton with default pose, zeroed
    // or default records, and a set whose pointers lead to the fixture's own members. A test
    // changes a member and calls a step, so it never has to rebuild the set.
    AvatarStepsFixture() : human(*humantest::MakeHuman(allocator))
    {
        // The armature is node 0 and has no parent. Adding 1 to a human parent index shifts it
        // past the armature, and turns a human root's -1 into 0, so the human root hangs under the
        // armature.
        std::vector<int32_t> parents = {-1};
        for (const humantest::BoneRow& row : humantest::kBones)
            parents.push_back(row.parent + 1);
        Skeleton* avatarSkeleton = kinetratest::MakeSkeleton(parents, allocator);
        SkeletonPose* avatarPose = CreateSkeletonPose(*avatarSkeleton, allocator);
        // Avatar node 1 gets a default position of its own. The loop below starts at human node 1
        // so that it doesn't overwrite this value with the human root's default.
        avatarPose->m_X[1].t = float3(0.0f, 0.0f, 1.0f);
        for (uint32_t i = 1; i < humantest::kNodeCount; ++i)
            avatarPose->m_X[i + 1] = human.m_SkeletonPose->m_X[i];
        constant.m_AvatarSkeleton.Set(avatarSkeleton);
        constant.m_AvatarSkeletonPose.Set(avatarPose);
        constant.m_Human.Set(&human);
        // The array is kept in a member as well as in the constant, so a test can unmap a human
        // node after construction by writing -1 into it.
        indices = static_cast<int32_t*>(allocator.Allocate(sizeof(int32_t) * humantest::kNodeCount, alignof(int32_t)));
        for (uint32_t i = 0; i < humantest::kNodeCount; ++i)
            indices[i] = (int32_t)i + 1;
        constant.m_HumanSkeletonIndexCount = humantest::kNodeCount;
        constant.m_HumanSkeletonIndexArray.Set(indices);

        workspace.m_HumanLocalPose = CreateSkeletonPose(*human.m_Skeleton, allocator);
        workspace.m_HumanGlobalPose = CreateSkeletonPose(*human.m_Skeleton, allocator);
        workspace.m_HumanScratchPose = CreateSkeletonPose(*human.m_Skeleton, allocator);
        output.m_SkeletonPose = CreateSkeletonPose(*avatarSkeleton, allocator);
        output.m_MotionOutput = &motion;
        output.m_HumanPose = &animated;
        output.m_SecondHumanPose = &other;
        // Tests run as a later evaluation by default, with stored values taken as valid. The pivot
        // test sets this to 1 itself to cover the first evaluation.
        memory.m_FirstEval = 0;
        input.m_DeltaTime = 0.1f;
        set.m_AvatarConstant = &constant;
        set.m_Input = &input;
        set.m_Output = &output;
        set.m_Memory = &memory;
        set.m_Workspace = &workspace;
    }

    // The animated goal that the human pass places at t with rotation q (identity root).
    void PlaceGoal(uint32_t goal, const float3& t, const float4& q)
    {
        // The human pass moves a foot goal back along its own x axis by this length. Adding the
        // rotated offset here cancels that: for t = (0.5, 0, 0) and no rotation the goal is stored
        // at 0.6 and the pass brings it to 0.5.
        const float length = 0.1f;  // the test human's foot axes
        animated.m_GoalArray[goal].m_X.t = hmath::Add(t, hmath::Rotate(q, float3(length, 0.0f, 0.0f)));
        animated.m_GoalArray[goal].m_X.q = q;
    }

    Human& human;
    AvatarConstant constant;
    int32_t* indices = nullptr;
    AvatarEvaluationInput input;
    AvatarEvaluationOutput output;
    AvatarEvaluationMemory memory;
    AvatarEvaluationWorkspace workspace;
    MotionOutput motion;
    HumanPose other, animated;
    AvatarEvaluationSet set = {};
};

// With a delta time of 0.1 the step isn't simply speed times time. Speed 0.2 moves 0.02, which is
// 0.2 * 0.1, but speed 2.0 moves 0.4, twice the product. Speed 0.05 doesn't move the foot at all,
// and speed 30 stops at the target 0.5 instead of overshooting.
TEST_F(AvatarStepsFixture, StabilisedFeetCatchUpByTheirSpeed)
{
    input.m_StabilizeFeet = 1;
    input.m_FootIK = 1;
    const struct
    {
        float speed, moved;
    } rows[] = {{0.05f, 0.0f}, {0.2f, 0.02f}, {2.0f, 0.4f}, {30.0f, 0.5f}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.speed);
        // The pass writes both the stored foot and the goal in place, so both are set again for
        // each row. Otherwise a row would start from where the previous one ended.
        memory.m_LeftFootX = xform();
        PlaceGoal(kLeftFootGoal, float3(0.5f, 0.0f, 0.0f), float4(0, 0, 0, 1));
        motion.m_LeftFootSpeedT = row.speed;
        EvaluateHumanPass(set, true);
        ExpectNear3(memory.m_LeftFootX.t, row.moved, 0.0f, 0.0f, 1e-5f);
        // The goal takes the stabilised position, not the animated one, so the IK pass would pull
        // the foot to the lagging place.
        ExpectNear3(animated.m_GoalArray[kLeftFootGoal].m_X.t, row.moved, 0.0f, 0.0f, 1e-5f);
        EXPECT_EQ(animated.m_GoalArray[kLeftFootGoal].m_WeightT, 1.0f);
        EXPECT_EQ(animated.m_GoalArray[kLeftFootGoal].m_WeightR, 1.0f);
    }
}

// The rotation counterpart of the test above. The target is 1 radian about y (the sine and cosine
// take half angles), and speed 2.0 turns 2.0 * 0.1 * 2 = 0.4 radians of it. Speed 0.1 is too slow
// to turn the foot.
TEST_F(AvatarStepsFixture, StabilisedFeetTurnByTheirAngularSpeed)
{
    input.m_StabilizeFeet = 1;
    input.m_FootIK = 1;
    const struct
    {
        float speed, turned;
    } rows[] = {{2.0f, 0.4f}, {0.1f, 0.0f}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.speed);
        memory.m_LeftFootX = xform();
        PlaceGoal(kLeftFootGoal, float3(), float4(0.0f, sinf(0.5f), 0.0f, cosf(0.5f)));
        motion.m_LeftFootSpeedQ = row.speed;
        EvaluateHumanPass(set, true);
        ExpectSameRotation(memory.m_LeftFootX.q, float4(0.0f, sinf(0.5f * row.turned), 0.0f, cosf(0.5f * row.turned)),
                           1e-5f);
        ExpectNear3(memory.m_LeftFootX.t, 0.0f, 0.0f, 0.0f, 1e-5f);
    }
}

// Spacing is multiplied by the human scale, applied along the goal's own z axis and then flattened
// to the ground. The tilt about x makes that axis point partly downwards, so a missing flattening
// step would show up in y.
TEST_F(AvatarStepsFixture, FeetSpacingMovesTheGoalsSidewaysOnTheGround)
{
    input.m_FootIK = 1;
    human.m_Scale = 2.0f;
    const float4 tilt(sinf(0.25f), 0.0f, 0.0f, cosf(0.25f));
    animated.m_GoalArray[kLeftFootGoal].m_X.q = tilt;
    animated.m_GoalArray[kRightFootGoal].m_X.q = tilt;
    // This pass gives the baseline without the spacing set below. Comparing against it leaves just
    // the spacing in the differences.
    EvaluateHumanPass(set, true);
    const float3 left = animated.m_GoalArray[kLeftFootGoal].m_X.t, right = animated.m_GoalArray[kRightFootGoal].m_X.t;
    human.m_FeetSpacing = 0.1f;
    // The first pass changed the goals in place, so they go back to their starting state before
    // the second one.
    animated.m_GoalArray[kLeftFootGoal].m_X = animated.m_GoalArray[kRightFootGoal].m_X = xform();
    animated.m_GoalArray[kLeftFootGoal].m_X.q = tilt;
    animated.m_GoalArray[kRightFootGoal].m_X.q = tilt;
    EvaluateHumanPass(set, true);
    // The 0.2 is the spacing 0.1 times the scale 2. Tilted by 0.5 radians it becomes about (0,
    // -0.096, 0.176), so the left foot should move by -0.176 in z, the right by +0.176, and
    // neither in y.
    const float3 z = hmath::Rotate(tilt, float3(0.0f, 0.0f, 0.2f));
    const float3 l = animated.m_GoalArray[kLeftFootGoal].m_X.t, r = animated.m_GoalArray[kRightFootGoal].m_X.t;
    ExpectNear3(hmath::Sub(l, left), -z.x, 0.0f, -z.z, 1e-5f);
    ExpectNear3(hmath::Sub(r, right), z.x, 0.0f, z.z, 1e-5f);
    // The stored feet do not take the spacing (no stabilisation: untouched).
    ExpectNear3(memory.m_LeftFootX.t, 0.0f, 0.0f, 0.0f, 0.0f);
}

TEST_F(AvatarStepsFixture, PivotFollowsTheStillFootAndCorrectsTheVelocity)
{
    motion.m_DeltaTime = 0.1f;
    motion.m_HorizontalMotionWeight = 1.0f;
    // Only the left foot moves, so the right one is the still foot. The pivot weight should then
    // be 1 and the pivot should equal the right foot's goal, (0.1, 0, -0.1).
    motion.m_LeftFootDeltaX.t = float3(0.05f, 0.0f, 0.0f);
    animated.m_GoalArray[kLeftFootGoal].m_X.t = float3(-0.1f, 0.0f, 0.2f);
    animated.m_GoalArray[kRightFootGoal].m_X.t = float3(0.1f, 0.0f, -0.1f);
    memory.m_FirstEval = 1;
    // A stored pivot far from the feet. If the first evaluation used it, the resulting drift would
    // change the velocity, which must stay 1.
    memory.m_Pivot = float4(5.0f, 5.0f, 5.0f, 0.0f);
    motion.m_Velocity = float4(1.0f, 0.0f, 0.0f, 0.0f);
    memory.m_AvatarX.t = float3(0.0f, 0.0f, 2.0f);
    EvaluateRootMotionPivot(set);
    // First evaluation: the plain motion delta, the velocity as it was.
    ExpectNear3(workspace.m_RootX.t, 0.1f, 0.0f, 2.0f, 1e-6f);
    EXPECT_EQ(motion.m_Velocity.x, 1.0f);
    EXPECT_FLOAT_EQ(memory.m_PivotWeight, 1.0f);
    ExpectNear3(float3(memory.m_Pivot.x, memory.m_Pivot.y, memory.m_Pivot.z), 0.1f, 0.0f, -0.1f, 1e-6f);

    // Then the drift of the pivot from where it was is taken out of the horizontal motion.
    memory.m_FirstEval = 0;
    // The stored x is 0.1 further than the pivot's new place, so the velocity should become 2. The
    // 0.7 in y differs from the pivot's height on purpose: vertical drift must not reach the
    // velocity.
    memory.m_Pivot = float4(0.3f, 0.7f, -0.1f, 0.0f);
    EvaluateRootMotionPivot(set);
    // pivot now 0.1, 0, −0.1 moved by 0.1 along x: drift (0.3 − 0.2, ·, 0) kept horizontally.
    EXPECT_NEAR(motion.m_Velocity.x, (0.1f + 0.1f) / 0.1f, 1e-4f);
    EXPECT_NEAR(motion.m_Velocity.y, 0.0f, 1e-6f);
    EXPECT_NEAR(motion.m_Velocity.z, 0.0f, 1e-5f);

    // No foot moving: an even pivot; a zero delta time: zero speeds and velocity.
    motion.m_LeftFootDeltaX.t = float3();
    // Speeds and velocity are divided by the delta time, so zero needs its own path. The velocity
    // was 2 before this call, so the 0 expected below has to be written by the step, not left
    // over.
    motion.m_DeltaTime = 0.0f;
    EvaluateRootMotionPivot(set);
    EXPECT_FLOAT_EQ(memory.m_PivotWeight, 0.5f);
    EXPECT_EQ(motion.m_Velocity.x, 0.0f);
}

// The motion covers 1.0 * 0.5 = 0.5 along x, doubled to 1 by the human scale. The stored root
// faces 90° about y, which turns +x into -z, hence (0, 0, -1). The turn of 1.0 * 0.5 = 0.5 radians
// isn't scaled and adds 0.25 to the half angle.
TEST_F(AvatarStepsFixture, TheStoredRootAdvancesByTheScaledMotion)
{
    human.m_Scale = 2.0f;
    motion.m_DeltaTime = 0.5f;
    motion.m_Velocity = float4(1.0f, 0.0f, 0.0f, 0.0f);
    motion.m_AngularVelocity = float4(0.0f, 1.0f, 0.0f, 0.0f);
    memory.m_AvatarX.q = float4(0.0f, sinf(0.7853982f), 0.0f, cosf(0.7853982f));  // 90° about y
    AdvanceAvatarX(set);
    ExpectNear3(memory.m_AvatarX.t, 0.0f, 0.0f, -1.0f, 1e-5f);
    ExpectSameRotation(memory.m_AvatarX.q, float4(0.0f, sinf(0.7853982f + 0.25f), 0.0f, cosf(0.7853982f + 0.25f)), 1e-5f);
    // The plain delta carries neither the human scale nor the root's rotation. Both are applied
    // when the stored root advances.
    const xform delta = GetMotionDeltaX(motion);
    ExpectNear3(delta.t, 0.5f, 0.0f, 0.0f, 0.0f);
}

TEST_F(AvatarStepsFixture, TheIKPassStoresTheFeetAndClearsTheWeights)
{
    animated.m_DoFArray[51] = 0.5f;  // a bent right elbow
    animated.m_GoalArray[kRightFootGoal].m_X.t = float3(0.1f, 0.1f, 0.3f);
    animated.m_GoalArray[kRightHandGoal].m_WeightT = 1.0f;
    animated.m_LookAtWeight = float4(0.0f, 0.0f, 0.5f, 0.0f);
    EvaluateHumanPass(set, true);  // clears the graph's weights
    EXPECT_EQ(animated.m_GoalArray[kRightHandGoal].m_WeightT, 0.0f);
    EXPECT_EQ(animated.m_LookAtWeight.z, 0.0f);
    const uint32_t hand = (uint32_t)humantest::NodeOf(human, kRightHand);
    SkeletonPose& global = *workspace.m_HumanGlobalPose;
    // The root has to be in the local pose before the global pose is computed, so that the hand
    // position, and the goal derived from it, are in the space of the animated root.
    workspace.m_HumanLocalPose->m_X[0] = animated.m_RootX;
    ComputeGlobalPose(*human.m_Skeleton, *workspace.m_HumanLocalPose, global);
    const float3 goal = hmath::Add(global.m_X[hand].t, float3(-0.05f, -0.1f, 0.1f));
    animated.m_GoalArray[kRightHandGoal].m_X.t = goal;
    // The weight is set after the human pass because that pass clears it. Set earlier, the hand
    // would have no goal to reach.
    animated.m_GoalArray[kRightHandGoal].m_WeightT = 1.0f;
    EvaluateIKPass(set, true);
    const float3 foot = animated.m_GoalArray[kRightFootGoal].m_X.t;
    ExpectNear3(memory.m_RightFootX.t, foot.x, foot.y, foot.z, 0.0f);
    ExpectNear3(foot, 0.0f, 0.1f, 0.3f, 1e-6f);  // moved back along its x by the foot length
    EXPECT_EQ(animated.m_GoalArray[kRightHandGoal].m_WeightT, 0.0f);
    // The first pass puts the hints at the knees and elbows.
    const float3 elbow = global.m_X[(uint32_t)humantest::NodeOf(human, kLeftLowerArm)].t;
    ExpectNear3(animated.m_GoalArray[kLeftHandGoal].m_HintT, elbow.x, elbow.y, elbow.z, 1e-6f);
    // The hand reached its goal.
    ComputeGlobalPose(*human.m_Skeleton, *workspace.m_HumanLocalPose, global);
    // The global pose was recomputed from the local pose, so this checks that the solved arm is
    // written back to the local pose.
    ExpectNear3(global.m_X[hand].t, goal.x, goal.y, goal.z, 2e-3f);
}

TEST_F(AvatarStepsFixture, TheTransferPlacesTheHumanUnderTheAvatarNodes)
{
    memory.m_AvatarX.t = float3(1.0f, 0.0f, 0.0f);
    animated.m_DoFArray[0] = 0.3f;
    EvaluateHumanPass(set, true);
    EvaluateIKPass(set, true);
    SkeletonPose& humanGlobal = *CreateSkeletonPose(*human.m_Skeleton, allocator);
    SkeletonPose& twisted = *CreateSkeletonPose(*human.m_Skeleton, allocator);
    // The expected pose is built on a copy, because the transfer still needs the workspace's pose
    // as the IK pass left it. The twists go in before the final global pose, so the comparison
    // also covers them.
    CopySkeletonPose(*workspace.m_HumanLocalPose, twisted);
    ApplyTwists(human, twisted, humanGlobal);
    ComputeGlobalPose(*human.m_Skeleton, twisted, humanGlobal);

    // -1 means that the human node has no avatar node.
    indices[humantest::NodeOf(human, kRightEye)] = -1;
    TransferHumanToAvatar(set);
    SkeletonPose& avatarGlobal = *CreateSkeletonPose(*constant.m_AvatarSkeleton, allocator);
    ComputeGlobalPose(*constant.m_AvatarSkeleton, *output.m_SkeletonPose, avatarGlobal);
    // The stored root goes to the armature node. The bones below must still match the human's
    // global pose, so their offset can't be counted a second time.
    ExpectNear3(output.m_SkeletonPose->m_X[0].t, 1.0f, 0.0f, 0.0f, 0.0f);
    // Hands, feet and head sit at the ends of chains, where an error in a parent's transform would
    // add up.
    for (int32_t bone : {kHips, kSpine, kLeftHand, kRightFoot, kHead})
    {
        SCOPED_TRACE(GetHumanBoneName(bone));
        const uint32_t node = (uint32_t)humantest::NodeOf(human, bone);
        const xform& a = avatarGlobal.m_X[node + 1];
        const xform& h = humanGlobal.m_X[node];
        ExpectNear3(a.t, h.t.x, h.t.y, h.t.z, 1e-5f);
        ExpectSameRotation(a.q, h.q, 1e-5f);
    }
    // A human node without an avatar node writes nothing: the default stays.
    const uint32_t eye = (uint32_t)humantest::NodeOf(human, kRightEye) + 1;
    ExpectNear3(output.m_SkeletonPose->m_X[eye].t, constant.m_AvatarSkeletonPose->m_X[eye].t.x,
                constant.m_AvatarSkeletonPose->m_X[eye].t.y, constant.m_AvatarSkeletonPose->m_X[eye].t.z, 0.0f);
}

// Without a human the steps return before touching the records: the stored pivot keeps its 3. The
// scale falls back to 1, so multiplying by it changes nothing.
TEST_F(AvatarStepsFixture, NonHumanoidSetsAreLeftAlone)
{
    constant.m_Human.Set(nullptr);
    memory.m_Pivot = float4(3.0f, 0.0f, 0.0f, 0.0f);
    EvaluateRootMotionPivot(set);
    EvaluateHumanPass(set, true);
    EvaluateIKPass(set, true);
    TransferHumanToAvatar(set);
    EXPECT_EQ(memory.m_Pivot.x, 3.0f);
    EXPECT_FALSE(IsHumanoidSet(set));
    EXPECT_EQ(HumanScaleOf(set), 1.0f);
}
}
