// Humanoid IK: stretch, the two-bone solve, hints, rotation goals with the end-twist
// follow-up, and the look-at, on the small standing humanoid with a bent left knee.
#include <gtest/gtest.h>

#include <math.h>

#include "Runtime/Animation/Kinetra/HumanBody.h"
#include "Runtime/Animation/Kinetra/HumanIK.h"
#include "Runtime/Animation/Kinetra/HumanMath.h"
#include "Runtime/Animation/Kinetra/HumanPose.h"
#include "Runtime/Animation/Kinetra/MuscleSpace.h"
#include "Runtime/Animation/Tests/HumanTestSupport.h"

namespace kinetrahumaniktests
{
using namespace kinetra;
using humantest::ExpectNear3;
using humantest::ExpectSameRotation;
using humantest::NodeOf;

// Starts each test from the standing pose with a bent left knee and keeps a snapshot to compare
// against. Solvers change the local pose; positions are read from the global one, so Refresh must
// run between a solve and the next use of At.
class HumanIKFixture : public humantest::HumanFixture
{
protected:
    // The base class is built before these members, so skeleton and allocator are ready for the
    // two allocations.
    HumanIKFixture()
        : scratch(*CreateSkeletonPose(skeleton, allocator)), before(*CreateSkeletonPose(skeleton, allocator))
    {
        CopySkeletonPose(*human.m_SkeletonPose, local);
        // Half angle 0.2, so the knee bends 0.4 rad, about 23°, around x. The bend gives the leg a
        // plane to work in; the right leg stays straight.
        local.m_X[(uint32_t)Node(kLeftLowerLeg)].q = float4(sinf(0.2f), 0.0f, 0.0f, cosf(0.2f));
        Refresh();
        // Taken after the bend, so Unchanged measures against the bent leg and not the standing
        // pose.
        CopySkeletonPose(local, before);
    }
    int32_t Node(int32_t bone) const { return NodeOf(human, bone); }
    void Refresh() { ComputeGlobalPose(skeleton, local, global); }
    // The reference points into the global pose and its value changes with the next Refresh. Copy
    // it when the old position is needed, as the tests do with the hip.
    const float3& At(int32_t bone) const { return global.m_X[(uint32_t)Node(bone)].t; }
    // Compares bit-for-bit equal values rather than near ones, so a solver that merely rewrites a
    // bone with rounding error counts as a change. Scale is not compared.
    bool Unchanged(int32_t bone) const
    {
        const xform &a = local.m_X[(uint32_t)Node(bone)], &b = before.m_X[(uint32_t)Node(bone)];
        return a.q.x == b.q.x && a.q.y == b.q.y && a.q.z == b.q.z && a.q.w == b.q.w && a.t.x == b.t.x && a.t.y == b.t.y &&
               a.t.z == b.t.z;
    }
    void SolveLeftLeg(const float3& goal, float weight)
    {
        SolveTwoBoneIK(skeleton, Node(kLeftUpperLeg), Node(kLeftLowerLeg), Node(kLeftFoot), goal, local, global, weight);
        Refresh();
    }

    // Working storage handed to the solvers that need a second pose.
    SkeletonPose& scratch;
    // The baseline for Unchanged. Tests that solve in several steps copy local over it to measure
    // from the latest state.
    SkeletonPose& before;
};

TEST_F(HumanIKFixture, TwoBoneSolveReachesWithWeightOneAndKeepsWithZero)
{
    const float3 hip = At(kLeftUpperLeg);
    // The goal is about 0.68 from the hip, sqrt(0.01 + 0.36 + 0.09), inside the leg's reach of
    // 0.9, so it can be met exactly.
    const float3 goal = hmath::Add(hip, float3(0.1f, -0.6f, 0.3f));
    SolveLeftLeg(goal, 0.0f);
    EXPECT_TRUE(Unchanged(kLeftUpperLeg));
    EXPECT_TRUE(Unchanged(kLeftLowerLeg));
    SolveLeftLeg(goal, 1.0f);
    ExpectNear3(At(kLeftFoot), goal.x, goal.y, goal.z, 1e-3f);
}

TEST_F(HumanIKFixture, AFarGoalStraightensTheLimbTowardIt)
{
    const float3 hip = At(kLeftUpperLeg);
    // Already of length 1 (0.64 + 0.36), so the goal below lies 3.0 away, far beyond the 0.9 the
    // leg can reach.
    const float3 direction(0.0f, -0.8f, 0.6f);
    SolveLeftLeg(hmath::Add(hip, hmath::Scale(direction, 3.0f)), 1.0f);
    const float3 reach = hmath::Sub(At(kLeftFoot), hip);
    EXPECT_NEAR(hmath::Length3(reach), 0.9f, 1e-3f);  // both bones in line
    ExpectNear3(hmath::Scale(reach, 1.0f / hmath::Length3(reach)), direction.x, direction.y, direction.z, 1e-3f);
}

TEST_F(HumanIKFixture, StretchLengthensTheLowerBonesNearFullReach)
{
    const float3 hip = At(kLeftUpperLeg);
    const uint32_t knee = (uint32_t)Node(kLeftLowerLeg), foot = (uint32_t)Node(kLeftFoot);
    // The sum of the two bones, not the distance from hip to foot, which is shorter while the knee
    // is bent.
    const float length = hmath::Length3(hmath::Sub(At(kLeftLowerLeg), hip)) +
                         hmath::Length3(hmath::Sub(At(kLeftFoot), At(kLeftLowerLeg)));
    const float3 target = hmath::Add(hip, float3(0.0f, -1.05f * length, 0.0f));
    LimbStretch(skeleton, Node(kLeftUpperLeg), Node(kLeftLowerLeg), Node(kLeftFoot), target, 0.1f, local, global);
    // A target at 1.05 of the length lies 0.75 of the way from 0.9 to 1.1. Squared and multiplied
    // by 0.1 this lengthens the bones by 5.625 percent.
    const float k = 1.0f + 0.1f * 0.75f * 0.75f;
    // The stretch shows in the local translations of knee and foot, since a bone's length is the
    // offset of its child.
    EXPECT_NEAR(local.m_X[knee].t.y, before.m_X[knee].t.y * k, 1e-5f);
    EXPECT_NEAR(local.m_X[foot].t.y, before.m_X[foot].t.y * k, 1e-5f);
    // Below 1 − s of the length nothing changes.
    CopySkeletonPose(before, local);
    // 0.5 is well under 0.9 of the 0.9 leg length, which is 0.81. The pose was restored just
    // before, otherwise the first stretch would still show.
    LimbStretch(skeleton, Node(kLeftUpperLeg), Node(kLeftLowerLeg), Node(kLeftFoot), hmath::Add(hip, float3(0, -0.5f, 0)),
                0.1f, local, global);
    EXPECT_TRUE(Unchanged(kLeftLowerLeg));
}

TEST_F(HumanIKFixture, HintsSwingTheKneeUnlessTheLimbIsStraight)
{
    HumanPose workspace;
    HumanGoal& goal = workspace.m_GoalArray[kLeftFootGoal];
    goal.m_HintWeightT = 0.5f;
    // One unit to the side of the knee, out of the plane in which it is bent, so following the
    // hint needs a swing.
    goal.m_HintT = hmath::Add(At(kLeftLowerLeg), float3(1.0f, 0.0f, 0.0f));
    SolveHumanIK(human, workspace, local, global, scratch);
    EXPECT_FALSE(Unchanged(kLeftUpperLeg));  // solved though the position weight is 0
    // The foot keeps its place and the bone lengths are fixed, so the bend angle is already right;
    // the swing is done by the upper leg alone.
    EXPECT_TRUE(Unchanged(kLeftLowerLeg));

    // The right leg is straight: its hint is ignored.
    workspace.m_GoalArray[kLeftFootGoal].m_HintWeightT = 0.0f;
    workspace.m_GoalArray[kRightFootGoal].m_HintWeightT = 1.0f;
    workspace.m_GoalArray[kRightFootGoal].m_HintT = hmath::Add(At(kRightLowerLeg), float3(0.0f, 0.0f, 1.0f));
    // The left leg has moved, so the baseline is renewed before the right leg is tested.
    CopySkeletonPose(local, before);
    SolveHumanIK(human, workspace, local, global, scratch);
    EXPECT_TRUE(Unchanged(kRightUpperLeg));
}

// A quaternion and its negative are the same rotation, so blending towards the negated one must
// leave the hand where it is.
TEST_F(HumanIKFixture, ARotationGoalOfTheNegatedQuaternionDoesNotFlip)
{
    const uint32_t hand = (uint32_t)Node(kLeftHand);
    const float4 current = global.m_X[hand].q;
    HumanPose workspace;
    // Half weight is the hardest case: blended without matching signs, 0.5q + 0.5(-q) is zero and
    // leaves no rotation to normalize.
    workspace.m_GoalArray[kLeftHandGoal].m_WeightR = 0.5f;
    workspace.m_GoalArray[kLeftHandGoal].m_X.q = float4(-current.x, -current.y, -current.z, -current.w);
    SolveHumanIK(human, workspace, local, global, scratch);
    // The solver's result is judged from the local pose, so the global rotations are rebuilt
    // first.
    Refresh();
    ExpectSameRotation(global.m_X[hand].q, current, 1e-5f);
}

TEST_F(HumanIKFixture, EndTwistMovesIntoTheMiddleBoneAboveTheThreshold)
{
    const int32_t fore = Node(kLeftLowerArm), hand = Node(kLeftHand);
    // Below 0.05° nothing is touched.
    local.m_X[(uint32_t)hand].q = hmath::Normalize(float4(sinf(0.0002f), 0.0f, 0.0f, cosf(0.0002f)));
    CopySkeletonPose(local, before);
    // The hand's half angle of 0.0002 is a turn of 0.0004 rad, about 0.023°, which is under the
    // limit, so both bones must stay identical to the last bit.
    ResolveEndTwist(human, local, scratch, fore, hand, 1, 0.05f);
    EXPECT_TRUE(Unchanged(kLeftLowerArm));
    EXPECT_TRUE(Unchanged(kLeftHand));

    // The z part adds some swing to the twist about x, so the solve must move the twist and leave
    // the swing in the hand.
    local.m_X[(uint32_t)hand].q = hmath::Normalize(float4(sinf(0.3f), 0.0f, 0.1f, cosf(0.3f)));
    // Recorded before the solve: moving twist between the two bones must keep this product, or the
    // hand would turn in space.
    const float4 wanted = hmath::Mul(local.m_X[(uint32_t)fore].q, local.m_X[(uint32_t)hand].q);
    ResolveEndTwist(human, local, scratch, fore, hand, 1, 0.05f);
    ExpectSameRotation(hmath::Mul(local.m_X[(uint32_t)fore].q, local.m_X[(uint32_t)hand].q), wanted, 1e-5f);
    EXPECT_GT(fabsf(RotationToMuscles(skeleton, local, fore).x), 0.1f);  // the forearm took the twist
    EXPECT_LT(fabsf(RotationToMuscles(skeleton, local, hand).x), 0.05f);
}

TEST_F(HumanIKFixture, LookAtWeightsZeroChangeNothingAndNoChestTurnsOnlyTheSpine)
{
    HumanPose workspace;
    workspace.m_LookAtPosition = float3(1.0f, 1.0f, 2.0f);
    // All look-at weights are at their defaults here, and even so distant a target must leave the
    // bones untouched.
    SolveLookAt(human, workspace, local, global);
    for (int32_t bone : {kSpine, kChest, kUpperChest, kNeck, kHead, kLeftEye})
        EXPECT_TRUE(Unchanged(bone)) << GetHumanBoneName(bone);

    human.m_HumanBoneIndex[kChest] = -1;
    // x is the clamp, y the body share and z the head share. With the chest unmapped, the whole
    // body share falls to the spine.
    workspace.m_LookAtWeight = float4(0.0f, 1.0f, 0.0f, 0.0f);
    SolveLookAt(human, workspace, local, global);
    EXPECT_FALSE(Unchanged(kSpine));
    // These compare local values: the bones are carried along by the spine but do not turn
    // relative to their parents.
    for (int32_t bone : {kUpperChest, kNeck, kHead})
        EXPECT_TRUE(Unchanged(bone)) << GetHumanBoneName(bone);
    // The whole body share: the head now looks from its new place through the target
    // as seen from the spine, so the spine rotation is the full turn.
    Refresh();
    const float3 spine = At(kSpine);
    const float3 head = At(kHead);
    // The head looks along -y of its frame. Going that way by the distance to the target gives the
    // point it now looks at.
    const float3 look = hmath::Sub(head, hmath::Rotate(global.m_X[(uint32_t)Node(kHead)].q,
                                                        float3(0.0f, hmath::Length3(hmath::Sub(workspace.m_LookAtPosition, head)), 0.0f)));
    const float3 a = hmath::Sub(look, spine), b = hmath::Sub(workspace.m_LookAtPosition, spine);
    // The cosine between the two directions seen from the spine: 1 means that the gaze point and
    // the target lie on one ray.
    EXPECT_NEAR(hmath::Dot3(a, b) / (hmath::Length3(a) * hmath::Length3(b)), 1.0f, 1e-4f);
}

TEST_F(HumanIKFixture, TheClampKeepsNearTargetsAndMovesFarOnes)
{
    // The head looks along −y of its frame: straight down here.
    const float3 eyes = hmath::Scale(hmath::Add(At(kLeftEye), At(kRightEye)), 0.5f);
    // Restores local and global before each solve, so the calls are independent and can be
    // compared in any order.
    const auto solve = [&](float clamp, const float3& target) {
        CopySkeletonPose(before, local);
        Refresh();
        HumanPose workspace;
        workspace.m_LookAtPosition = target;
        workspace.m_LookAtWeight = float4(clamp, 1.0f, 0.0f, 0.0f);
        SolveLookAt(human, workspace, local, global);
        return local.m_X[(uint32_t)Node(kSpine)].q;
    };
    const float3 near = hmath::Add(eyes, float3(0.0f, -1.0f, 0.5f));  // about 27° off
    // A target inside the allowed cone must give the same turn as no clamp at all.
    ExpectSameRotation(solve(0.5f, near), solve(0.0f, near), 1e-6f);
    // Measured from straight down this is 90° plus atan(0.2), about 101°.
    const float3 far = hmath::Add(eyes, float3(0.0f, 0.2f, 1.0f));  // past 90°
    const float4 unclamped = solve(0.0f, far), clamped = solve(0.5f, far);
    // The absolute value treats q and -q as equal, so a result below 1 means two truly different
    // rotations.
    EXPECT_LT(fabsf(hmath::QDot(unclamped, clamped)), 1.0f - 1e-5f);
    // Clamp 1 moves even a slightly off-axis target.
    const float4 free = solve(0.0f, near), full = solve(1.0f, near);
    EXPECT_GT(fabsf(free.x - full.x) + fabsf(free.y - full.y) + fabsf(free.z - full.z), 1e-3f);
}

TEST_F(HumanIKFixture, HeadWeightHalfTurnsTheNeckAQuarter)
{
    HumanPose workspace;
    workspace.m_LookAtPosition = float3(0.5f, 1.0f, 1.0f);
    workspace.m_LookAtWeight = float4(0.0f, 0.0f, 0.5f, 0.0f);
    // Adds the local eye offsets to the head position without turning them, which gives the eye
    // midpoint as long as the head frame is aligned with the world, as in this pose.
    const float3 eyes = hmath::Add(At(kHead), hmath::Scale(hmath::Add(before.m_X[(uint32_t)Node(kLeftEye)].t,
                                                                       before.m_X[(uint32_t)Node(kRightEye)].t),
                                                            0.5f));
    // The neck gets half of the head weight: 0.5 * 0.5 = 0.25. Computed before the solve, while
    // the global pose still holds the starting positions.
    const float4 expected = LookAtRotation(At(kNeck), eyes, global.m_X[(uint32_t)Node(kHead)].q, float3(0, 1, 0),
                                           workspace.m_LookAtPosition, 0.25f);
    const float4 neckBefore = global.m_X[(uint32_t)Node(kNeck)].q;
    SolveLookAt(human, workspace, local, global);
    Refresh();
    // The look-at turn is in global space, so it multiplies the old neck rotation from the left.
    ExpectSameRotation(global.m_X[(uint32_t)Node(kNeck)].q, hmath::Normalize(hmath::Mul(expected, neckBefore)), 1e-5f);
    EXPECT_FALSE(Unchanged(kHead));
    EXPECT_TRUE(Unchanged(kSpine));
}
}
