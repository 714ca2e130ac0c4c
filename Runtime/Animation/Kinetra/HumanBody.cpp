/*
 * Turns a human pose, given as muscle values, into node transforms of the human's skeleton.
 * HumanPoseToSkeleton folds the muscles of absent bones into present ones, rotates the nodes,
 * measures the body's centre and orientation on the result, and re-bases the hips on that so that
 * node 0 can carry the body transform. ApplyTwists is a separate step on local rotations that
 * HumanPoseToSkeleton does not run. Both use globalPose as scratch, and the constant tables tie
 * muscle, bone and goal numbers together.
 */
#include "Runtime/Animation/Kinetra/HumanBody.h"

#include "Runtime/Animation/Kinetra/HumanMath.h"
#include "Runtime/Animation/Kinetra/HumanPose.h"
#include "Runtime/Animation/Kinetra/MuscleSpace.h"
#include "Runtime/Animation/Kinetra/Skeleton.h"
#include "Runtime/Animation/Kinetra/SkeletonPose.h"

namespace kinetra
{
namespace
{
    constexpr int32_t kNoMuscle = -1;

    // Body muscles driving each bone's x (twist), y and z lanes.
    struct BoneMuscles
    {
        int32_t x, y, z;
    };
    // Rows are in HumanBone order, numbers in the order of the body muscle names in Human.cpp.
    // Within a bone the numbering runs z, y, x: LeftUpperLeg has front-back 21 in z, in-out 22 in
    // y and twist 23 in x.
    constexpr BoneMuscles kBoneMuscles[kHumanBoneCount] = {
        {kNoMuscle, kNoMuscle, kNoMuscle},  // Hips
        {23, 22, 21},                        // LeftUpperLeg
        {31, 30, 29},                        // RightUpperLeg
        {25, kNoMuscle, 24},                 // LeftLowerLeg
        {33, kNoMuscle, 32},                 // RightLowerLeg
        {kNoMuscle, 27, 26},                 // LeftFoot
        {kNoMuscle, 35, 34},                 // RightFoot
        {2, 1, 0},                           // Spine
        {5, 4, 3},                           // Chest
        {8, 7, 6},                           // UpperChest
        {11, 10, 9},                         // Neck
        {14, 13, 12},                        // Head
        {kNoMuscle, 38, 37},                 // LeftShoulder
        {kNoMuscle, 47, 46},                 // RightShoulder
        {41, 40, 39},                        // LeftUpperArm
        {50, 49, 48},                        // RightUpperArm
        {43, kNoMuscle, 42},                 // LeftLowerArm
        {52, kNoMuscle, 51},                 // RightLowerArm
        {kNoMuscle, 45, 44},                 // LeftHand
        {kNoMuscle, 54, 53},                 // RightHand
        {kNoMuscle, kNoMuscle, 28},          // LeftToes
        {kNoMuscle, kNoMuscle, 36},          // RightToes
        {kNoMuscle, 16, 15},                 // LeftEye
        {kNoMuscle, 18, 17},                 // RightEye
        {kNoMuscle, 20, 19},                 // Jaw
    };
    static_assert(sizeof(kBoneMuscles) / sizeof(kBoneMuscles[0]) == kHumanBoneCount, "one row per human bone");

    // Finger muscles (0 "1 Stretched", 1 "Spread", 2 "2 Stretched", 3 "3 Stretched") per phalange.
    constexpr BoneMuscles kPhalangeMuscles[kPhalangeCount] = {
        {kNoMuscle, 1, 0},          // Proximal
        {kNoMuscle, kNoMuscle, 2},  // Intermediate
        {kNoMuscle, kNoMuscle, 3},  // Distal
    };

    // Indexed by goal: left foot, right foot, left hand, right hand. Each row names the end of the
    // limb, its upper bone, then the bone whose node sits at the knee or elbow.
    constexpr GoalChain kGoalChains[kHumanGoalCount] = {
        {kLeftFoot, kLeftUpperLeg, kLeftLowerLeg},
        {kRightFoot, kRightUpperLeg, kRightLowerLeg},
        {kLeftHand, kLeftUpperArm, kLeftLowerArm},
        {kRightHand, kRightUpperArm, kRightLowerArm},
    };

    // Translation degrees of freedom: the bone moved and the bone whose frame it moves in.
    struct TranslationRow
    {
        int32_t bone, frame;
    };
    // No other frame is tried when a row's frame bone is absent, so a human without UpperChest
    // gets no translation for Neck and the shoulders either.
    constexpr TranslationRow kTranslationRows[kTranslationDoFCount] = {
        {kSpine, kHips},           {kChest, kSpine},         {kUpperChest, kChest},        {kNeck, kUpperChest},
        {kLeftUpperLeg, kHips},    {kRightUpperLeg, kHips},  {kLeftShoulder, kUpperChest}, {kRightShoulder, kUpperChest},
    };

    enum TwistFactor
    {
        kTwistForeArm,
        kTwistArm,
        kTwistLeg,
        kTwistUpperLeg,
    };
    struct TwistPair
    {
        int32_t parent, child;
        TwistFactor factor;
    };
    // Within each limb the outer pair comes first. SolveTwist on the upper arm hands part of its
    // twist to the lower arm; if that ran first, the lower arm's own pair would pass a share of it
    // on to the hand.
    constexpr TwistPair kTwistPairs[] = {
        {kLeftLowerArm, kLeftHand, kTwistForeArm},       {kLeftUpperArm, kLeftLowerArm, kTwistArm},
        {kRightLowerArm, kRightHand, kTwistForeArm},     {kRightUpperArm, kRightLowerArm, kTwistArm},
        {kLeftLowerLeg, kLeftFoot, kTwistLeg},           {kLeftUpperLeg, kLeftLowerLeg, kTwistUpperLeg},
        {kRightLowerLeg, kRightFoot, kTwistLeg},         {kRightUpperLeg, kRightLowerLeg, kTwistUpperLeg},
    };

    // Shoulder muscles folded into the upper arm when the shoulder is absent.
    constexpr float kShoulderDownUpFold = 0.15f;
    constexpr float kShoulderFrontBackFold = 0.28125f;

    float4 MuscleTriple(const float* dof, const BoneMuscles& row, int32_t offset = 0)
    {
        // The kNoMuscle test comes before the offset is added. With the Middle finger's offset of
        // 8, -1 would otherwise become 7, a muscle of the Index finger.
        const auto lane = [&](int32_t i) { return i == kNoMuscle ? 0.0f : dof[i + offset]; };
        return float4(lane(row.x), lane(row.y), lane(row.z), 0.0f);
    }

    bool HasBone(const Human& human, int32_t bone) { return human.m_HumanBoneIndex[bone] >= 0; }

    const float3& BonePosition(const Human& human, const SkeletonPose& global, int32_t bone)
    {
        return global.m_X[(uint32_t)human.m_HumanBoneIndex[bone]].t;
    }

    float3 Mean(const float3* points, int count)
    {
        float3 sum(0.0f, 0.0f, 0.0f, 0.0f);
        for (int i = 0; i < count; ++i)
            sum = hmath::Add(sum, points[i]);
        return hmath::Scale(sum, 1.0f / (float)count);
    }

    // Columns right, up, forward (not necessarily orthonormal) to a unit quaternion.
    float4 BasisToQuaternion(const float3& c0, const float3& c1, const float3& c2)
    {
        const float m00 = c0.x, m10 = c0.y, m20 = c0.z;
        const float m01 = c1.x, m11 = c1.y, m21 = c1.z;
        const float m02 = c2.x, m12 = c2.y, m22 = c2.z;
        const float trace = m00 + m11 + m22;
        float4 q;
        // Each branch solves first for a component that is not small, so that s, four times that
        // component, is a sound divisor. Identity columns have trace 3, which gives s = 4 and w =
        // 1. A half turn about y has trace -1 and w = 0, so the y branch runs with s = 4 and y =
        // 1.
        if (trace > 0.0f)
        {
            const float s = sqrtf(trace + 1.0f) * 2.0f;
            q = float4((m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s);
        }
        else if (m00 > m11 && m00 > m22)
        {
            const float s = sqrtf(1.0f + m00 - m11 - m22) * 2.0f;
            q = float4(0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s);
        }
        else if (m11 > m22)
        {
            const float s = sqrtf(1.0f + m11 - m00 - m22) * 2.0f;
            q = float4((m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s);
        }
        else
        {
            const float s = sqrtf(1.0f + m22 - m00 - m11) * 2.0f;
            q = float4((m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s);
        }
        return hmath::Normalize(q);
    }

    float3 NormalizeVector(const float3& v)
    {
        const float length = hmath::Length3(v);
        return length > 0.0f ? hmath::Scale(v, 1.0f / length) : v;
    }

    // X ∘ (x with its position scaled by scale).
    xform PlaceInRoot(const xform& rootX, xform x, float scale)
    {
        // x is a copy, so the caller's transform stays unscaled. The scale is applied before the
        // root, which leaves rootX's own translation as it is.
        x.t = hmath::Scale(x.t, scale);
        return math::XformMul(rootX, x);
    }

    float TwistFactorOf(const Human& human, TwistFactor factor)
    {
        switch (factor)
        {
            case kTwistForeArm: return human.m_ForeArmTwist;
            case kTwistArm: return human.m_ArmTwist;
            case kTwistLeg: return human.m_LegTwist;
            case kTwistUpperLeg: return human.m_UpperLegTwist;
        }
        // A factor of 1 leaves the twist unchanged.
        return 1.0f;
    }
}

    // [SECTION] Body rules
    void ApplyHandMuscles(const Hand& hand, const Skeleton& skeleton, const HandPose& handPose, SkeletonPose& localPose)
    {
        for (int32_t finger = 0; finger < kFingerCount; ++finger)
            for (int32_t phalange = 0; phalange < kPhalangeCount; ++phalange)
            {
                // Bones go in threes and muscles in fours: Middle Intermediate is bone 2 * 3 + 1 =
                // 7, but its stretch is muscle 2 * 4 + 2 = 10.
                const int32_t node = hand.m_HandBoneIndex[finger * kPhalangeCount + phalange];
                if (node < 0)
                    continue;
                const float4 m = MuscleTriple(handPose.m_DoFArray, kPhalangeMuscles[phalange], finger * kFingerMuscleCount);
                MusclesToRotation(skeleton, localPose, m, node);
            }
    }

    void ApplyBodyMuscles(const Human& human, SkeletonPose& localPose, const HumanPose& pose)
    {
        const Skeleton& skeleton = *human.m_Skeleton;
        // Hips have no muscles; HumanPoseToSkeleton places them from the body transform instead.
        for (int32_t bone = kHips + 1; bone < kHumanBoneCount; ++bone)
        {
            const int32_t node = human.m_HumanBoneIndex[bone];
            if (node != -1)
                MusclesToRotation(skeleton, localPose, MuscleTriple(pose.m_DoFArray, kBoneMuscles[bone]), node);
        }
        if (human.m_HasLeftHand)
            ApplyHandMuscles(*human.m_LeftHand, skeleton, pose.m_LeftHandPose, localPose);
        if (human.m_HasRightHand)
            ApplyHandMuscles(*human.m_RightHand, skeleton, pose.m_RightHandPose, localPose);
    }

    void FoldMissingBoneMuscles(const Human& human, HumanPose& pose)
    {
        float* dof = pose.m_DoFArray;
        // Adds one bone's three consecutive muscles to another's, lane by lane, which works
        // because the trunk, neck and head bones number theirs in matching order. Clearing the
        // source keeps a second call from adding it again.
        const auto fold = [dof](int32_t into, int32_t from, float share) {
            for (int32_t i = 0; i < 3; ++i)
            {
                dof[into + i] += share * dof[from + i];
                dof[from + i] = 0.0f;
            }
        };
        if (!HasBone(human, kNeck))
            fold(12, 9, 1.0f);
        // UpperChest has to go before Chest. With both absent, 0.8 on UpperChest adds 0.4 to
        // Chest, and the next step carries that on to Spine; in the other order the 0.4 would stay
        // on Chest, which has no node to turn.
        if (!HasBone(human, kUpperChest))
            fold(3, 6, 0.5f);
        if (!HasBone(human, kChest))
            fold(0, 3, 1.0f);
        // A shoulder has two muscles, matching the arm's first two; the arm's twist is untouched.
        // A shoulder down-up of 1.0 adds 0.15 to the arm's.
        const auto foldShoulder = [dof](int32_t shoulder, int32_t arm) {
            dof[arm] += kShoulderDownUpFold * dof[shoulder];
            dof[arm + 1] += kShoulderFrontBackFold * dof[shoulder + 1];
            dof[shoulder] = 0.0f;
            dof[shoulder + 1] = 0.0f;
        };
        if (!HasBone(human, kLeftShoulder))
            foldShoulder(37, 39);
        if (!HasBone(human, kRightShoulder))
            foldShoulder(46, 48);
    }

    // Gives the point where a bone's mass is taken to sit, for limb segments the middle between
    // their own node and the next. These cases read the neighbour without a test, so a mapped
    // lower arm, for example, needs a mapped hand.
    float3 BodyPartCenter(const Human& human, const SkeletonPose& global, int32_t bone)
    {
        const auto pos = [&](int32_t b) { return BonePosition(human, global, b); };
        const auto mid = [&](int32_t a, int32_t b) { return hmath::Scale(hmath::Add(pos(a), pos(b)), 0.5f); };
        const bool neckAndShoulders = HasBone(human, kNeck) && HasBone(human, kLeftShoulder) && HasBone(human, kRightShoulder);
        switch (bone)
        {
            case kHips:
            {
                const float3 p[3] = {pos(kLeftUpperLeg), pos(kRightUpperLeg), pos(kSpine)};
                return Mean(p, 3);
            }
            case kLeftUpperLeg: return mid(kLeftUpperLeg, kLeftLowerLeg);
            case kRightUpperLeg: return mid(kRightUpperLeg, kRightLowerLeg);
            case kLeftLowerLeg: return mid(kLeftLowerLeg, kLeftFoot);
            case kRightLowerLeg: return mid(kRightLowerLeg, kRightFoot);
            case kLeftShoulder: return mid(kLeftShoulder, kLeftUpperArm);
            case kRightShoulder: return mid(kRightShoulder, kRightUpperArm);
            case kLeftUpperArm: return mid(kLeftUpperArm, kLeftLowerArm);
            case kRightUpperArm: return mid(kRightUpperArm, kRightLowerArm);
            case kLeftLowerArm: return mid(kLeftLowerArm, kLeftHand);
            case kRightLowerArm: return mid(kRightLowerArm, kRightHand);
            case kSpine:
                if (HasBone(human, kChest))
                    return mid(kSpine, kChest);
                // Without a chest the spine's centre moves up towards the arms. The weights 0.1 +
                // 0.45 + 0.45 add to 1: a spine at height 1.0 and arms at 1.4 give 1.36.
                return hmath::Add(hmath::Scale(pos(kSpine), 0.1f),
                                  hmath::Scale(hmath::Add(pos(kLeftUpperArm), pos(kRightUpperArm)), 0.45f));
            case kChest:
            case kUpperChest:
            {
                // Only the topmost chest bone is averaged with the neck and shoulders, or with the
                // upper arms when one of those is absent.
                if (bone == kChest && HasBone(human, kUpperChest))
                    return mid(kChest, kUpperChest);
                if (neckAndShoulders)
                {
                    const float3 p[4] = {pos(bone), pos(kNeck), pos(kLeftShoulder), pos(kRightShoulder)};
                    return Mean(p, 4);
                }
                const float3 p[3] = {pos(bone), pos(kLeftUpperArm), pos(kRightUpperArm)};
                return Mean(p, 3);
            }
            case kNeck: return mid(kNeck, kHead);
            default: return pos(bone);
        }
    }

    float4 BodyOrientation(const Human& human, const SkeletonPose& global)
    {
        const auto pos = [&](int32_t b) { return BonePosition(human, global, b); };
        const float3 arms = hmath::Scale(hmath::Add(pos(kLeftUpperArm), pos(kRightUpperArm)), 0.5f);
        const float3 legs = hmath::Scale(hmath::Add(pos(kLeftUpperLeg), pos(kRightUpperLeg)), 0.5f);
        const float3 up = NormalizeVector(hmath::Sub(arms, legs));
        // The hip line and the shoulder line are summed, so in a twisted trunk the side direction
        // falls between the two.
        const float3 side = NormalizeVector(hmath::Add(hmath::Sub(pos(kRightUpperLeg), pos(kLeftUpperLeg)),
                                                       hmath::Sub(pos(kRightUpperArm), pos(kLeftUpperArm))));
        const float3 forward = hmath::Cross(side, up);
        // side need not be at right angles to up. Rebuilding right from up and forward keeps up
        // exact and puts the whole correction into the side direction.
        const float3 right = hmath::Cross(up, forward);
        const float4 basis = BasisToQuaternion(right, up, forward);
        // Measured against the human's own root rotation: a pose whose basis equals m_RootX.q
        // yields the identity.
        return hmath::Normalize(hmath::Mul(basis, hmath::Conj(human.m_RootX.q)));
    }

    xform BodyTransform(const Human& human, const SkeletonPose& global)
    {
        float3 sum(0.0f, 0.0f, 0.0f, 0.0f);
        float mass = 0.0f;
        for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
        {
            if (!HasBone(human, bone))
                continue;
            sum = hmath::Add(sum, hmath::Scale(BodyPartCenter(human, global, bone), human.m_HumanBoneMass[bone]));
            mass += human.m_HumanBoneMass[bone];
        }
        xform body;
        // Absent bones are left out of the sum, so it is divided by the mass actually found. With
        // the default masses and no UpperChest that is 70.5 / 82.5, about 0.855; without the
        // division the centre would be pulled towards the origin.
        if (mass > 0.0f)
            body.t = hmath::Scale(sum, 1.0f / mass);
        body.t.w = 0.0f;
        body.q = BodyOrientation(human, global);
        return body;
    }

    float4 GoalOrientationOffset(uint32_t goal)
    {
        static const float4 kOffsets[kHumanGoalCount] = {float4(0.5f, -0.5f, 0.5f, 0.5f), float4(0.5f, -0.5f, 0.5f, 0.5f),
                                                         float4(0.707107f, 0.0f, 0.707107f, 0.0f),
                                                         float4(0.0f, 0.707107f, 0.0f, 0.707107f)};
        return kOffsets[goal];
    }

    GoalChain GetGoalChain(uint32_t goal) { return kGoalChains[goal]; }

    // A hand's hint is the elbow itself. For a foot, the knee is pushed half a human scale against
    // the y axis of the foot's axes frame, so a scale of 1.0 moves it by 0.5. The foot must be
    // mapped; without axes its plain node rotation is used.
    float3 GoalHintPosition(const Human& human, const SkeletonPose& global, uint32_t goal)
    {
        const GoalChain chain = kGoalChains[goal];
        const float3 middle = BonePosition(human, global, chain.middle);
        if (goal >= kLeftHandGoal)
            return middle;
        const int32_t foot = human.m_HumanBoneIndex[chain.end];
        const Axes* axes = GetNodeAxes(*human.m_Skeleton, foot);
        float4 frame = global.m_X[(uint32_t)foot].q;
        if (axes != nullptr)
            frame = hmath::Mul(frame, axes->m_PostQ);
        const float3 y = hmath::Rotate(frame, float3(0.0f, 1.0f, 0.0f));
        return hmath::Sub(middle, hmath::Scale(y, 0.5f * human.m_Scale));
    }

    // [SECTION] Pose to skeleton
    void HumanPoseToSkeleton(const Human& human, const HumanPose& pose, const HumanPose* secondPose, const xform& rootX,
                             HumanPose& workspace, SkeletonPose& localPose, SkeletonPose& globalPose)
    {
        // pose alone decides how the hips sit relative to the body's centre and orientation.
        // secondPose, when given, supplies the goals and the final muscle rotations.
        const Skeleton& skeleton = *human.m_Skeleton;
        CopyHumanPose(workspace, pose, false);
        workspace.m_RootX = PlaceInRoot(rootX, workspace.m_RootX, human.m_Scale);
        const HumanPose& goals = secondPose != nullptr ? *secondPose : pose;
        for (uint32_t i = 0; i < kHumanGoalCount; ++i)
        {
            xform& goal = workspace.m_GoalArray[i].m_X;
            goal = PlaceInRoot(rootX, goals.m_GoalArray[i].m_X, human.m_Scale);
            if (i > kRightFootGoal)
                continue;
            const int32_t foot = human.m_HumanBoneIndex[i == kLeftFootGoal ? kLeftFoot : kRightFoot];
            const Axes* axes = foot >= 0 ? GetNodeAxes(skeleton, foot) : nullptr;
            const float length = axes != nullptr ? axes->m_Length : 0.0f;
            // Moves the goal back along its own x axis by the foot's axis length: a length of 0.1
            // with a goal scale of 1 shifts it by -0.1. A foot that is absent or has no axes gives
            // length 0 and no shift.
            goal.t = hmath::Add(goal.t, hmath::Rotate(goal.q, float3(-length * goal.s.x, 0.0f, 0.0f)));
        }

        // The whole stored pose is laid down first, so nodes that no muscle drives keep it.
        CopySkeletonPose(*human.m_SkeletonPose, localPose);
        FoldMissingBoneMuscles(human, workspace);
        ApplyBodyMuscles(human, localPose, workspace);
        ComputeGlobalPose(skeleton, localPose, globalPose);
        const xform body = BodyTransform(human, globalPose);
        const int32_t hips = human.m_HumanBoneIndex[kHips];
        if (hips >= 0)
        {
            // Re-expresses the hips relative to the body transform: with the body at height 1.0
            // and the hips at 0.9, both unrotated, the local height is -0.1. Once node 0 holds the
            // placed root, hips hanging directly from it put the body's centre, not the hips, on
            // the root.
            const float4 inverse = hmath::Conj(body.q);
            const xform& g = globalPose.m_X[(uint32_t)hips];
            xform& l = localPose.m_X[(uint32_t)hips];
            l.t = hmath::Rotate(inverse, hmath::Sub(g.t, body.t));
            l.q = hmath::Mul(inverse, g.q);
            l.s = g.s;
        }
        if (secondPose != nullptr)
        {
            // The hips stay where the first pose put them. This copy brings in unfolded muscle
            // values, so the folding has to be repeated before they are applied.
            CopyHumanPose(workspace, *secondPose, true);
            FoldMissingBoneMuscles(human, workspace);
            ApplyBodyMuscles(human, localPose, workspace);
        }
        if (human.m_HasTDoF)
            ApplyTranslationDoF(human, workspace, localPose, globalPose);
        // globalPose is not recomputed after the hips and root have changed, so on return it does
        // not describe localPose.
        localPose.m_X[0] = workspace.m_RootX;
    }

    // Each round rebuilds the globals it needs from localPose and so builds on the shifts of
    // earlier rounds. It has to run after the muscles, whose rotations turn the frames.
    void ApplyTranslationDoF(const Human& human, const HumanPose& pose, SkeletonPose& localPose, SkeletonPose& globalPose)
    {
        const Skeleton& skeleton = *human.m_Skeleton;
        for (int32_t i = 0; i < kTranslationDoFCount; ++i)
        {
            const int32_t a = human.m_HumanBoneIndex[kTranslationRows[i].bone];
            const int32_t f = human.m_HumanBoneIndex[kTranslationRows[i].frame];
            if (a < 0 || f < 0)
                continue;
            const Axes* axes = GetNodeAxes(skeleton, f);
            if (axes == nullptr)
                continue;
            const int32_t parent = skeleton.m_Node[(uint32_t)f].m_ParentId;
            // With the parent as origin, the frame bone's local transform is also its global one,
            // and nothing above it has to be computed.
            if (parent >= 0)
                globalPose.m_X[(uint32_t)parent] = xform();
            globalPose.m_X[(uint32_t)f] = localPose.m_X[(uint32_t)f];
            ComputeGlobalNode(skeleton, localPose, globalPose, a, f);
            const xform& frame = globalPose.m_X[(uint32_t)f];
            const float4 r = hmath::Normalize(hmath::Mul(frame.q, axes->m_PostQ));
            // Pose values are in units of the human scale: 0.1 at a scale of 1.2 moves the bone
            // 0.12 along that frame axis, if the frame node's own scale is 1.
            const float3 d = hmath::Scale(hmath::MulLanes(frame.s, pose.m_TDoFArray[i]), human.m_Scale);
            xform& moved = globalPose.m_X[(uint32_t)a];
            moved.t = hmath::Add(moved.t, hmath::Rotate(r, d));
            ComputeLocalNodes(skeleton, globalPose, localPose, a, a);
        }
    }

    // [SECTION] Twists
    void SolveTwist(const Human& human, SkeletonPose& localPose, SkeletonPose& globalPose, int32_t parentBone,
                    int32_t childBone, float factor)
    {
        // Takes part of the twist out of the parent and lets the child absorb it, while the child
        // keeps its global rotation. With factor 0.5, a parent twist value of 0.6 becomes 0.3;
        // factor 0 passes all of it on.
        const Skeleton& skeleton = *human.m_Skeleton;
        const int32_t p = human.m_HumanBoneIndex[parentBone];
        const int32_t c = human.m_HumanBoneIndex[childBone];
        if (p < 0 || c < 0)
            return;
        const Axes* axes = GetNodeAxes(skeleton, p);
        if (axes == nullptr)
            return;
        const int32_t above = skeleton.m_Node[(uint32_t)p].m_ParentId;
        if (above >= 0)
            globalPose.m_X[(uint32_t)above].q = float4(0.0f, 0.0f, 0.0f, 1.0f);
        ComputeGlobalRotation(skeleton, localPose, globalPose, c, p);
        float4& parentRotation = localPose.m_X[(uint32_t)p].q;
        // This and child are copies, not references, because both originals are overwritten below
        // while the old values are still needed.
        const float4 before = parentRotation;
        const float4 child = globalPose.m_X[(uint32_t)c].q;
        float4 m = AxesRotationToMuscles(*axes, parentRotation);
        m.x *= factor;
        parentRotation = AxesMusclesToRotation(*axes, m);
        AlignBoneAxis(*axes, before, parentRotation);
        // The globals between the two bones must follow the new parent rotation before the child's
        // saved one is put back. The child's local rotation is then derived against them, which is
        // how the removed twist ends up there.
        ComputeGlobalRotation(skeleton, localPose, globalPose, c, p);
        globalPose.m_X[(uint32_t)c].q = child;
        ComputeLocalRotation(skeleton, globalPose, localPose, c, c);
    }

    void ApplyTwists(const Human& human, SkeletonPose& localPose, SkeletonPose& globalPose)
    {
        for (const TwistPair& pair : kTwistPairs)
            SolveTwist(human, localPose, globalPose, pair.parent, pair.child, TwistFactorOf(human, pair.factor));
    }
}
