/*
 * Runs the human and root-motion steps of an evaluation on an AvatarEvaluationSet, the steps
 * passing results on through its records. EvaluateRootMotionPivot corrects the motion velocity and
 * works out this frame's root from m_AvatarX, so it has to run before AdvanceAvatarX moves that
 * placement. EvaluateHumanPass turns human poses into a skeleton pose and raises foot goals,
 * EvaluateIKPass solves them and remembers the feet for the next frame, and TransferHumanToAvatar
 * writes the result to the avatar skeleton. The human steps return silently when HasHumanRecords
 * finds the set incomplete.
 */
#include "Runtime/Animation/Evaluation/AvatarEvaluationSteps.h"

#include <math.h>

#include "Runtime/Animation/Evaluation/AvatarEvaluationSet.h"
#include "Runtime/Animation/Kinetra/AvatarConstant.h"
#include "Runtime/Animation/Kinetra/Human.h"
#include "Runtime/Animation/Kinetra/HumanBody.h"
#include "Runtime/Animation/Kinetra/HumanIK.h"
#include "Runtime/Animation/Kinetra/HumanMath.h"
#include "Runtime/Animation/Kinetra/HumanPose.h"
#include "Runtime/Animation/Kinetra/MuscleClip.h"
#include "Runtime/Animation/Kinetra/MuscleSpace.h"
#include "Runtime/Animation/Kinetra/Skeleton.h"
#include "Runtime/Animation/Kinetra/SkeletonPose.h"

using namespace kinetra;

namespace
{
    constexpr float kFootStillSpeed = 0.1f;          // m/s: slower feet stay where they are
    constexpr float kFootFastSpeed = 1.0f;           // faster feet catch up twice as fast
    constexpr float kFootStillTurn = 0.17453292f;    // rad/s (10°)
    constexpr float kFootFastTurn = 1.7453293f;      // rad/s (100°)
    constexpr float kStepTangentGuard = 0.000001f;
    constexpr float kStepPi = 3.1415927410125732f;
    constexpr float kStepHalfPi = 1.5707963705062866f;

    // The rotation of angle |ω| about ω; identity for ω = 0.
    float4 RotationFromVector(const float3& w)
    {
        const float angle = hmath::Length3(w);
        // The negated comparison sends NaN to identity as well and keeps a zero angle out of the
        // division below. For w = (0, 0.5, 0), c is 0.969, s is 0.247 and k is 0.495, so y becomes
        // 0.247: half a radian about y.
        if (!(angle > 0.0f))
            return float4(0.0f, 0.0f, 0.0f, 1.0f);
        float c, s;
        PolyCosSin(0.5f * angle, c, s);
        const float k = s / angle;
        return hmath::Normalize(float4(w.x * k, w.y * k, w.z * k, c));
    }

    // 2·(atan(x / w), atan(y / w), atan(z / w)), w guarded.
    float3 AngleVector(const float4& r)
    {
        // Dividing by w makes r and -r, which are the same rotation, give the same angles. A
        // quarter turn about y, (0, 0.707, 0, 0.707), gives 2·atan(1) = 1.571 on y. Near a half
        // turn w approaches zero, and the guard keeps the quotient finite.
        const float w = fabsf(r.w) < kStepTangentGuard ? kStepTangentGuard : r.w;
        return float3(2.0f * PolyAtan(r.x / w), 2.0f * PolyAtan(r.y / w), 2.0f * PolyAtan(r.z / w));
    }

    // Undoes AngleVector for one axis: 1.571 gives h = 0.785 and a tangent of 1. fmodf keeps the
    // sign of its argument, hence the extra 2π for negative values; h = -4 wraps to 2.283 and is
    // then clamped to 1.571.
    float TangentOfHalf(float angle)
    {
        float h = 0.5f * angle;
        h = fmodf(h + kStepPi, 2.0f * kStepPi);
        h = (h < 0.0f ? h + 2.0f * kStepPi : h) - kStepPi;
        h = h < -kStepHalfPi ? -kStepHalfPi : (h > kStepHalfPi ? kStepHalfPi : h);
        float c, s;
        PolyCosSin(h, c, s);
        return s / c;
    }

    // v kept for v > still, doubled above fast, else 0.
    float CatchUpSpeed(float v, float still, float fast)
    {
        if (v <= still)
            return 0.0f;
        return v > fast ? 2.0f * v : v;
    }

    const Human& HumanOf(const AvatarEvaluationSet& set) { return *set.m_AvatarConstant->m_Human; }

    bool HasHumanRecords(const AvatarEvaluationSet& set)
    {
        return IsHumanoidSet(set) && set.m_Input != nullptr && set.m_Output != nullptr && set.m_Memory != nullptr &&
               set.m_Workspace != nullptr && set.m_Output->m_SecondHumanPose != nullptr &&
               set.m_Output->m_HumanPose != nullptr && set.m_Workspace->m_HumanLocalPose != nullptr &&
               set.m_Workspace->m_HumanGlobalPose != nullptr && set.m_Workspace->m_HumanScratchPose != nullptr;
    }

    void ClearGoalWeights(HumanPose& pose)
    {
        for (HumanGoal& goal : pose.m_GoalArray)
        {
            goal.m_WeightT = 0.0f;
            goal.m_WeightR = 0.0f;
            goal.m_HintWeightT = 0.0f;
        }
        pose.m_LookAtWeight = float4(0.0f, 0.0f, 0.0f, 0.0f);
    }

    // The stored foot moved toward its goal by at most the foot's catch-up speed.
    xform StabilizeFoot(const AvatarEvaluationSet& set, const xform& foot, const xform& goal, float linearSpeed,
                        float angularSpeed)
    {
        const float dt = set.m_Input->m_DeltaTime;
        const xform& avatarX = set.m_Memory->m_AvatarX;
        const xform& root = set.m_Workspace->m_RootX;
        const float4 inverse = hmath::Conj(foot.q);
        float3 d = hmath::Rotate(inverse, hmath::Sub(goal.t, foot.t));
        const float distance = hmath::Length3(d);
        if (!(dt > 0.0f))
            d = float3();
        else if (distance > 0.0f)
        {
            const float rootSpeed = hmath::Length3(hmath::Sub(root.t, avatarX.t)) / dt;
            // The limit comes from root speed plus foot speed, so the feet of a standing character
            // do not creep. With dt = 0.02, a distance of 0.05 wants 2.5 m/s; a combined speed of
            // 0.5 allows a fifth of it, a move of 0.01.
            const float v = CatchUpSpeed(rootSpeed + linearSpeed, kFootStillSpeed, kFootFastSpeed);
            const float wanted = distance / dt;
            d = hmath::Scale(d, (v < wanted ? v : wanted) / wanted);
        }

        const float4 r = hmath::Mul(inverse, goal.q);
        float3 j = AngleVector(r);
        const float turn = hmath::Length3(j);
        float4 applied = r;
        if (!(dt > 0.0f))
            applied = float4(0.0f, 0.0f, 0.0f, 1.0f);
        else if (turn > 0.0f)
        {
            const float3 a = AngleVector(hmath::Mul(hmath::Conj(avatarX.q), root.q));
            const float w = CatchUpSpeed(hmath::Length3(a) / dt + angularSpeed, kFootStillTurn, kFootFastTurn);
            const float wanted = turn / dt;
            j = hmath::Scale(j, (w < wanted ? w : wanted) / wanted);
            // Puts the scaled angles back into a quaternion with w set to 1, which the
            // normalisation corrects. A quarter turn cut to half has j.y = 0.785 and a tangent of
            // 0.414, which normalises to an eighth of a turn.
            applied = hmath::Normalize(float4(TangentOfHalf(j.x), TangentOfHalf(j.y), TangentOfHalf(j.z), 1.0f));
        }
        xform moved;
        moved.t = hmath::Add(foot.t, hmath::Rotate(foot.q, hmath::MulLanes(foot.s, d)));
        moved.q = hmath::Mul(foot.q, applied);
        moved.s = foot.s;
        return moved;
    }

    // Both weights go to 1 here, which is what makes EvaluateIKPass solve for this foot. On the
    // first evaluation there is no stored foot to hold on to, so the goal is taken as animated.
    void FootSteps(AvatarEvaluationSet& set, uint32_t goalIndex, xform& storedFoot, float linearSpeed, float angularSpeed)
    {
        HumanGoal& goal = set.m_Output->m_HumanPose->m_GoalArray[goalIndex];
        goal.m_WeightT = 1.0f;
        goal.m_WeightR = 1.0f;
        if (set.m_Input->m_StabilizeFeet != 0 && set.m_Memory->m_FirstEval == 0)
        {
            storedFoot = StabilizeFoot(set, storedFoot, goal.m_X, linearSpeed, angularSpeed);
            goal.m_X = storedFoot;
        }
        const Human& human = HumanOf(set);
        // Moves the feet along the goal's own z axis, right by +u and left by -u; with scale 1 and
        // spacing 0.1 that is 0.1 each way. The height component is dropped below, so spacing does
        // not lift or sink a tilted foot.
        const float u = human.m_Scale * human.m_FeetSpacing * (goalIndex == kRightFootGoal ? 1.0f : -1.0f);
        const float3 o = hmath::Rotate(goal.m_X.q, float3(0.0f, 0.0f, u));
        const float3& s = set.m_Memory->m_AvatarX.s;
        goal.m_X.t = hmath::Add(goal.m_X.t, float3(o.x * s.x, 0.0f, o.z * s.z));
    }
}

bool IsHumanoidSet(const AvatarEvaluationSet& set)
{
    const AvatarConstant* constant = set.m_AvatarConstant;
    return constant != nullptr && !constant->m_Human.IsNull() && !constant->m_Human->m_Skeleton.IsNull() &&
           constant->m_Human->m_Skeleton->m_Count > 0;
}

// Without a human the factor is 1, so AdvanceAvatarX applies generic motion at its own size.
float HumanScaleOf(const AvatarEvaluationSet& set) { return IsHumanoidSet(set) ? HumanOf(set).m_Scale : 1.0f; }

xform GetMotionDeltaX(const MotionOutput& motion)
{
    xform delta;
    delta.t = hmath::Scale(hmath::F3(math::Load(motion.m_Velocity)), motion.m_DeltaTime);
    delta.t.w = 0.0f;
    delta.q = RotationFromVector(hmath::Scale(hmath::F3(math::Load(motion.m_AngularVelocity)), motion.m_DeltaTime));
    return delta;
}

void AdvanceAvatarX(AvatarEvaluationSet& set)
{
    if (set.m_Memory == nullptr || set.m_Output == nullptr || set.m_Output->m_MotionOutput == nullptr)
        return;
    xform& avatarX = set.m_Memory->m_AvatarX;
    const xform delta = GetMotionDeltaX(*set.m_Output->m_MotionOutput);
    // The step is turned by the rotation from before this frame's turn, so avatarX.q must be
    // updated last. Velocity (0, 0, 2) over 0.5 s, with human scale 0.9 and avatar scale 2, moves
    // the avatar 1.8 along its own z axis.
    const float3 step = hmath::MulLanes(hmath::Scale(delta.t, HumanScaleOf(set)), avatarX.s);
    avatarX.t = hmath::Add(avatarX.t, hmath::Rotate(avatarX.q, step));
    avatarX.q = hmath::Mul(avatarX.q, delta.q);
}

void EvaluateRootMotionPivot(AvatarEvaluationSet& set)
{
    if (!HasHumanRecords(set) || set.m_Output->m_MotionOutput == nullptr)
        return;
    MotionOutput& motion = *set.m_Output->m_MotionOutput;
    AvatarEvaluationMemory& memory = *set.m_Memory;
    const HumanPose& animated = *set.m_Output->m_HumanPose;
    const float dt = motion.m_DeltaTime;
    const xform delta = GetMotionDeltaX(motion);
    float3 move = delta.t;
    float left = 0.0f, right = 0.0f;
    if (dt != 0.0f)
    {
        left = hmath::Length3(motion.m_LeftFootDeltaX.t) / dt;
        right = hmath::Length3(motion.m_RightFootDeltaX.t) / dt;
    }
    const float3& leftGoal = animated.m_GoalArray[kLeftFootGoal].m_X.t;
    const float3& rightGoal = animated.m_GoalArray[kRightFootGoal].m_X.t;
    const auto pivotAt = [&](float w) { return hmath::Add(leftGoal, hmath::Scale(hmath::Sub(rightGoal, leftGoal), w)); };
    if (memory.m_FirstEval == 0)
    {
        // Last frame's weight picks the same point between this frame's feet, so it can be
        // compared with the pivot stored then. This has to happen before the weight is replaced
        // below.
        const float3 pivot = pivotAt(memory.m_PivotWeight);
        const float3 stored(memory.m_Pivot.x, memory.m_Pivot.y, memory.m_Pivot.z);
        const float3 drift = hmath::Sub(stored, hmath::Add(move, hmath::Rotate(hmath::Conj(delta.q), pivot)));
        const float f = set.m_Input->m_FeetPivotFactor * motion.m_HorizontalMotionWeight;
        // The height is left out, so vertical movement stays as animated. A pivot factor or
        // horizontal weight of 0 switches the correction off.
        move = hmath::Add(move, float3(f * drift.x, 0.0f, f * drift.z));
        const float inverse = dt != 0.0f ? 1.0f / dt : 0.0f;
        motion.m_Velocity = float4(move.x * inverse, move.y * inverse, move.z * inverse, 0.0f);
    }
    float w = 0.5f;
    if (left != 0.0f || right != 0.0f)
    {
        // The slower foot attracts the pivot: speeds of 3 left and 1 right give a share of 0.75,
        // nearer the right foot. A horizontal weight of 0.5 halves the pull, to 0.625. With both
        // feet still the midpoint is kept, which avoids 0 / 0.
        float share = left / (left + right);
        share = share < 0.0f ? 0.0f : (share > 1.0f ? 1.0f : share);
        w = 0.5f + (share - 0.5f) * motion.m_HorizontalMotionWeight;
    }
    memory.m_PivotWeight = w;
    const float3 pivot = pivotAt(w);
    memory.m_Pivot = float4(pivot.x, pivot.y, pivot.z, 0.0f);

    const xform& avatarX = memory.m_AvatarX;
    xform& root = set.m_Workspace->m_RootX;
    root.t = hmath::Add(avatarX.t, hmath::Rotate(avatarX.q, hmath::MulLanes(hmath::Scale(move, HumanScaleOf(set)), avatarX.s)));
    root.q = hmath::Mul(avatarX.q, delta.q);
    root.s = avatarX.s;
}

void EvaluateHumanPass(AvatarEvaluationSet& set, bool singleLayer)
{
    if (!HasHumanRecords(set))
        return;
    const Human& human = HumanOf(set);
    AvatarEvaluationOutput& output = *set.m_Output;
    HumanPose& animated = *output.m_HumanPose;
    const xform avatarX = set.m_Memory->m_AvatarX;
    HumanPose layered;
    const HumanPose* extra = nullptr;
    HumanPose& other = *output.m_SecondHumanPose;
    // With one layer the second pose has not been filled, so it takes the animated one. With
    // several it must already be filled, and the animated pose goes in as a copy because the call
    // also receives animated itself as a writable reference.
    if (singleLayer)
        CopyHumanPose(other, animated);
    else
    {
        CopyHumanPose(layered, animated);
        extra = &layered;
    }
    HumanPoseToSkeleton(human, other, extra, avatarX, animated, *set.m_Workspace->m_HumanLocalPose,
                        *set.m_Workspace->m_HumanGlobalPose);
    ClearGoalWeights(animated);
    if (set.m_Input->m_FootIK == 0)
        return;
    const MotionOutput* motion = output.m_MotionOutput;
    const float leftT = motion != nullptr ? motion->m_LeftFootSpeedT : 0.0f;
    const float leftQ = motion != nullptr ? motion->m_LeftFootSpeedQ : 0.0f;
    const float rightT = motion != nullptr ? motion->m_RightFootSpeedT : 0.0f;
    const float rightQ = motion != nullptr ? motion->m_RightFootSpeedQ : 0.0f;
    FootSteps(set, kLeftFootGoal, set.m_Memory->m_LeftFootX, leftT, leftQ);
    FootSteps(set, kRightFootGoal, set.m_Memory->m_RightFootX, rightT, rightQ);
}

void EvaluateIKPass(AvatarEvaluationSet& set, bool firstPass)
{
    if (!HasHumanRecords(set))
        return;
    const Human& human = HumanOf(set);
    HumanPose& animated = *set.m_Output->m_HumanPose;
    AvatarEvaluationWorkspace& workspace = *set.m_Workspace;
    bool needed = animated.m_LookAtWeight.x > 0.0f || animated.m_LookAtWeight.y > 0.0f ||
                  animated.m_LookAtWeight.z > 0.0f || animated.m_LookAtWeight.w > 0.0f;
    for (const HumanGoal& goal : animated.m_GoalArray)
        needed = needed || goal.m_WeightT > 0.0f || goal.m_WeightR > 0.0f || goal.m_HintWeightT > 0.0f;
    workspace.m_HumanLocalPose->m_X[0] = animated.m_RootX;
    if (needed || firstPass)
    {
        ComputeGlobalPose(*human.m_Skeleton, *workspace.m_HumanLocalPose, *workspace.m_HumanGlobalPose);
        if (firstPass)
            for (uint32_t i = 0; i < kHumanGoalCount; ++i)
                animated.m_GoalArray[i].m_HintT = GoalHintPosition(human, *workspace.m_HumanGlobalPose, i);
        if (needed)
            SolveHumanIK(human, animated, *workspace.m_HumanLocalPose, *workspace.m_HumanGlobalPose,
                         *workspace.m_HumanScratchPose);
    }
    // Stored even when nothing was solved, so the next frame's StabilizeFoot has a starting point.
    // Clearing the weights afterwards means that a later pass solves only for goals that were
    // weighted again.
    set.m_Memory->m_LeftFootX = animated.m_GoalArray[kLeftFootGoal].m_X;
    set.m_Memory->m_RightFootX = animated.m_GoalArray[kRightFootGoal].m_X;
    ClearGoalWeights(animated);
}

void TransferHumanToAvatar(AvatarEvaluationSet& set)
{
    if (!HasHumanRecords(set) || set.m_Output->m_SkeletonPose == nullptr)
        return;
    const AvatarConstant& constant = *set.m_AvatarConstant;
    const Human& human = HumanOf(set);
    const Skeleton& humanSkeleton = *human.m_Skeleton;
    const Skeleton& avatarSkeleton = *constant.m_AvatarSkeleton;
    AvatarEvaluationWorkspace& workspace = *set.m_Workspace;
    SkeletonPose& human2 = *workspace.m_HumanGlobalPose;
    SkeletonPose& avatarPose = *set.m_Output->m_SkeletonPose;
    // From here the workspace's global pose serves as a scratch copy in local space, so the twists
    // leave m_HumanLocalPose untouched and the earlier global values are lost.
    CopySkeletonPose(*workspace.m_HumanLocalPose, human2);
    ApplyTwists(human, human2, *workspace.m_HumanScratchPose);
    CopySkeletonPose(*constant.m_AvatarSkeletonPose, avatarPose);
    avatarPose.m_X[0] = set.m_Memory->m_AvatarX;

    const int32_t* indices = constant.m_HumanSkeletonIndexArray.Get();
    const uint32_t count = constant.m_HumanSkeletonIndexCount < humanSkeleton.m_Count ? constant.m_HumanSkeletonIndexCount
                                                                                     : humanSkeleton.m_Count;
    const int32_t r = count > 0 ? indices[0] : -1;
    if (r >= 0 && humanSkeleton.m_Count > 1)
    {
        // Node 1 of the human pose re-expressed under avatar node r, which holds the human root.
        ComputeGlobalNode(humanSkeleton, human2, human2, 1, 1);
        ComputeGlobalNode(avatarSkeleton, avatarPose, avatarPose, r, 0);
        // Node 1's global transform is already computed, so moving its parent here changes only
        // the local value derived from it below.
        human2.m_X[0] = avatarPose.m_X[(uint32_t)r];
        ComputeLocalNodes(avatarSkeleton, avatarPose, avatarPose, r, 0);
        ComputeLocalNodes(humanSkeleton, human2, human2, 1, 1);
        // Assigned a second time because node r is now local again; otherwise the loop below would
        // copy its global transform back over it.
        human2.m_X[0] = avatarPose.m_X[(uint32_t)r];
    }
    for (uint32_t i = 0; i < count; ++i)
        if (indices[i] >= 0 && (uint32_t)indices[i] < avatarPose.m_Count)
            avatarPose.m_X[(uint32_t)indices[i]] = human2.m_X[i];
}
