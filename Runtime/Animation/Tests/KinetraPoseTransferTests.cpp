// Pose and value transfer along chains, the avatar's first-evaluation flag, and re-rooting
// of a root-motion bone.
#include <gtest/gtest.h>

#include <math.h>

#include <new>

#include "Runtime/Animation/Kinetra/AvatarConstant.h"
#include "Runtime/Animation/Kinetra/MuscleClip.h"
#include "Runtime/Animation/Kinetra/PoseTransfer.h"
#include "Runtime/Animation/Kinetra/Skeleton.h"
#include "Runtime/Animation/Kinetra/SkeletonPose.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Core/Memory/KinetraAllocator.h"

namespace kinetra_pose_transfer_tests
{
using namespace kinetra;

namespace
{
    // Marks a channel without a value: reading a pose from values then takes the default, and
    // writing back skips it.
    constexpr uint32_t kNone = kNoValueSlot;

    // A chain skeleton 0 <- 1 <- 2 (<- 3 ...), value arrays of two positions, two rotations
    // and one scale, and bindings node n -> binding n.
    class PoseTransferTest : public ::testing::Test
    {
    protected:
        PoseTransferTest() : allocator(memory::ChainedAllocator::kDefaultBlockSize, kMemTest)
        {
            skeleton = CreateSkeleton(kNodes, 0, allocator);
            // Starts at 1 because a new skeleton's parents are -1, which already makes node 0 the
            // root.
            for (uint32_t i = 1; i < kNodes; ++i)
                skeleton->m_Node[i].m_ParentId = (int32_t)i - 1;
            pose = CreateSkeletonPose(*skeleton, allocator);
            global = CreateSkeletonPose(*skeleton, allocator);
            constant = CreateValueArrayConstant(kValueTypePosition, 5, allocator);
            // All five entries start as positions, and the last three are retyped here. An index
            // counts within its own type, so rotations and scales start again at 0. This must come
            // before CreateValueArray, which builds its arrays from the constant.
            ValueConstant* v = constant->m_ValueArray.Get();
            v[2].m_Type = kValueTypeQuaternion, v[2].m_Index = 0;
            v[3].m_Type = kValueTypeQuaternion, v[3].m_Index = 1;
            v[4].m_Type = kValueTypeScale, v[4].m_Index = 0;
            values = CreateValueArray(*constant, allocator);
            for (uint32_t i = 0; i < kNodes; ++i)
            {
                map[i] = (int32_t)i;
                // The x position of 100 + i tells which node's default was taken, and the scale of
                // 2 sets defaults apart from the values the tests write.
                defaults[i] = xform(float3(100.0f + i, 0, 0, 0), float4(0, 0, 0, 1), float3(2, 2, 2, 0));
            }
            // Node 0 unbound, nodes 1 and 2 bound (node 2 without a scale).
            bindings[0] = {kNone, kNone, kNone};
            bindings[1] = {0, 0, 0};
            bindings[2] = {1, 1, kNone};
            bindings[3] = {kNone, kNone, kNone};
        }

        static constexpr uint32_t kNodes = 4;
        memory::ChainedAllocator allocator;
        Skeleton* skeleton;
        SkeletonPose* pose;
        SkeletonPose* global;
        ValueArrayConstant* constant;
        ValueArray* values;
        int32_t map[kNodes];
        xform defaults[kNodes];
        TransformValueBinding bindings[kNodes];
    };

    float4 AxisAngleY(float radians) { return float4(0.0f, sinf(0.5f * radians), 0.0f, cosf(0.5f * radians)); }

    void ExpectNear(const float3& a, const float3& b)
    {
        EXPECT_NEAR(a.x, b.x, 1e-4f);
        EXPECT_NEAR(a.y, b.y, 1e-4f);
        EXPECT_NEAR(a.z, b.z, 1e-4f);
    }
    // q and -q are the same rotation, so b is negated when the dot product is negative. Comparing
    // (0, 0, 0, 1) with (0, 0, 0, -1) passes.
    void ExpectNear(const float4& a, const float4& b)
    {
        const float sign = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0.0f ? -1.0f : 1.0f;
        EXPECT_NEAR(a.x, sign * b.x, 1e-4f);
        EXPECT_NEAR(a.y, sign * b.y, 1e-4f);
        EXPECT_NEAR(a.z, sign * b.z, 1e-4f);
        EXPECT_NEAR(a.w, sign * b.w, 1e-4f);
    }
}

TEST_F(PoseTransferTest, ChainsStopBelowTheStopNodeAndUnboundChannelsTakeDefaults)
{
    values->m_PositionValues[0] = float4(1, 2, 3, 0);
    values->m_PositionValues[1] = float4(4, 5, 6, 0);
    values->m_QuaternionValues[1] = AxisAngleY(0.5f);
    values->m_ScaleValues[0] = float4(3, 3, 3, 0);
    // -1 occurs in neither the values nor the defaults, so finding it later means that the node
    // wasn't written.
    const xform marker(float3(-1, -1, -1, 0), float4(0, 0, 0, 1), float3(-1, -1, -1, 0));
    for (uint32_t i = 0; i < kNodes; ++i)
        pose->m_X[i] = marker;

    // With start and stop the same, the chain is empty and not even the start node is written.
    ValuesToPoseChain(*skeleton, defaults, *values, bindings, map, *pose, 2, 2);  // a = b
    EXPECT_EQ(-1.0f, pose->m_X[2].t.x);

    ValuesToPoseChain(*skeleton, defaults, *values, bindings, map, *pose, 2, 0);
    EXPECT_EQ(-1.0f, pose->m_X[0].t.x);  // the stop node itself is not written
    EXPECT_EQ(-1.0f, pose->m_X[3].t.x);  // below a
    // Node 1 reads position slot 0, (1, 2, 3), and scale slot 0; node 2 reads position slot 1, (4,
    // 5, 6).
    EXPECT_EQ(2.0f, pose->m_X[1].t.y);
    EXPECT_EQ(3.0f, pose->m_X[1].s.z);
    EXPECT_EQ(5.0f, pose->m_X[2].t.y);
    EXPECT_EQ(2.0f, pose->m_X[2].s.x);  // no scale slot: the default's
    EXPECT_FLOAT_EQ(sinf(0.25f), pose->m_X[2].q.y);

    // A binding with no slot at all takes its default whole.
    ValuesToPoseChain(*skeleton, defaults, *values, bindings, map, *pose, 3, -1);
    // A stop of -1 takes the root in too. Nodes 0 and 3 have no slots, so they show 100 and 103
    // from their defaults.
    EXPECT_EQ(100.0f, pose->m_X[0].t.x);
    EXPECT_EQ(103.0f, pose->m_X[3].t.x);
    EXPECT_EQ(2.0f, pose->m_X[3].s.y);

    // Back into values: unbound channels are not written; ancestors before descendants, so
    // a slot two nodes share ends with the descendant's value.
    pose->m_X[1].t = float3(7, 7, 7, 0);
    pose->m_X[2].t = float3(8, 8, 8, 0);
    pose->m_X[2].s = float3(9, 9, 9, 0);
    // Nodes 1 and 2 now share position slot 0. The chain from 3 to 0 writes 7 for node 1 and then
    // 8 for node 2, so 8 remains; node 3 has no slots and adds nothing.
    bindings[2].m_PositionIndex = 0;
    PoseToValuesChain(*skeleton, *pose, bindings, map, *values, 2, 2);
    EXPECT_EQ(1.0f, values->m_PositionValues[0].x);
    PoseToValuesChain(*skeleton, *pose, bindings, map, *values, 3, 0);
    EXPECT_EQ(8.0f, values->m_PositionValues[0].x);
    EXPECT_EQ(3.0f, values->m_ScaleValues[0].x);  // node 1's scale, node 2 has no slot

    pose->m_X[1].s = float3(4, 4, 4, 0);
    // The count of 2 covers nodes 0 and 1, so the shared slot gets node 1's 7 and node 2 no longer
    // overwrites it.
    PoseToValues(2, *pose, bindings, *values);
    EXPECT_EQ(7.0f, values->m_PositionValues[0].x);
    EXPECT_EQ(4.0f, values->m_ScaleValues[0].y);
}

TEST(PoseTransferFlags, FirstEvaluationSurvivesOnlyZeroDeltaTimes)
{
    struct Case
    {
        float deltaTime;
        uint8_t after;
    };
    // Negative zero compares equal to zero and keeps the flag. NaN equals nothing, so it clears
    // the flag, as does a negative step.
    for (const Case& c : {Case{0.0f, 1}, Case{-0.0f, 1}, Case{0.016f, 0}, Case{-0.5f, 0}, Case{NAN, 0}})
    {
        AvatarEvaluationMemory memory;
        ClearAvatarFirstEval(memory, c.deltaTime);
        EXPECT_EQ(c.after, memory.m_FirstEval) << c.deltaTime;
        // A later zero step must not bring the flag back: once 0 it stays 0.
        ClearAvatarFirstEval(memory, 0.0f);
        EXPECT_EQ(c.after, memory.m_FirstEval) << c.deltaTime;
    }
}

// [SECTION] Re-rooting: the root-motion skeleton is the chain of the first three nodes, the
// bone node 2 (avatar nodes 0, 1, 2).
namespace
{
    class RerootTest : public PoseTransferTest
    {
    protected:
        RerootTest()
        {
            chain = CreateSkeleton(3, 0, allocator);
            chain->m_Node[1].m_ParentId = 0;
            chain->m_Node[2].m_ParentId = 1;
            local = CreateSkeletonPose(*chain, allocator);
            chainGlobal = CreateSkeletonPose(*chain, allocator);
            avatarPose = CreateSkeletonPose(*skeleton, allocator);
            for (uint32_t i = 0; i < kNodes; ++i)
                avatarPose->m_X[i] = defaults[i];
            // Built in place in the allocator's memory, like the skeleton and poses it refers to,
            // so it is not deleted on its own.
            avatar = new (allocator.Allocate(sizeof(AvatarConstant), alignof(AvatarConstant))) AvatarConstant();
            avatar->m_RootMotionSkeleton.Set(chain);
            avatar->m_AvatarSkeletonPose.Set(avatarPose);
            avatar->m_RootMotionSkeletonIndexArray.Set(map);
            // The map has four entries, but the root-motion chain has three nodes and uses just
            // the first three.
            avatar->m_RootMotionSkeletonIndexCount = 3;
            avatar->m_RootMotionBoneIndex = 2;

            values->m_PositionValues[0] = float4(0, 1, 0, 0);
            values->m_QuaternionValues[0] = AxisAngleY(0.3f);
            values->m_ScaleValues[0] = float4(1, 1, 1, 0);
            values->m_PositionValues[1] = float4(0.5f, 0, 0.25f, 0);
            values->m_QuaternionValues[1] = AxisAngleY(-0.7f);
            bindings[2].m_ScaleIndex = kNone;
            defaults[2].s = float3(1, 1, 1, 0);
            // The avatar's pose was filled before this default changed, so node 2 is copied again.
            // It has no scale slot, and without this its scale would still be 2.
            avatarPose->m_X[2] = defaults[2];
        }

        // The bone's global transform with node 0 at root, from the values.
        xform BoneUnder(const xform& root)
        {
            // The chain stops at node 0 and leaves it unwritten, so the root must be set
            // afterwards and before the global pose is computed. Both poses are scratch space that
            // the re-rooting calls use as well, hence the result is returned by value.
            ValuesToPoseChain(*chain, avatarPose->m_X.Get(), *values, bindings, map, *local, 2, 0);
            local->m_X[0] = root;
            ComputeGlobalPose(*chain, *local, *chainGlobal);
            return chainGlobal->m_X[2];
        }

        Skeleton* chain;
        SkeletonPose* local;
        SkeletonPose* chainGlobal;
        SkeletonPose* avatarPose;
        AvatarConstant* avatar;
    };
}

TEST_F(RerootTest, TheBoneKeepsItsPlacementUnderTheNewRoot)
{
    // Must be taken before any re-rooting, since that rewrites the bone's values.
    const xform before = BoneUnder(xform());
    const float4 parentPosition = values->m_PositionValues[0];

    // The identity root changes nothing.
    RerootValues(*avatar, bindings, xform(), *values, *local, *chainGlobal);
    ExpectNear(before.t, BoneUnder(xform()).t);
    ExpectNear(before.q, BoneUnder(xform()).q);

    const xform root(float3(3, 0, -2, 0), AxisAngleY(1.1f), float3(1, 1, 1, 0));
    // Node 1 keeps its values and so moves with the new root. The bone's own values have to cancel
    // that movement, which is why its global placement is compared with the one under the identity
    // root.
    RerootValues(*avatar, bindings, root, *values, *local, *chainGlobal);
    const xform after = BoneUnder(root);
    ExpectNear(before.t, after.t);
    ExpectNear(before.q, after.q);
    EXPECT_EQ(parentPosition.y, values->m_PositionValues[0].y);  // only the bone is rewritten
    EXPECT_EQ(1.0f, values->m_ScaleValues[0].x);
}

TEST_F(RerootTest, ABoneIndexOfZeroLeavesTheBoneAsItWas)
{
    // Zero stands for no root-motion bone, so the motion below, which would otherwise shift node
    // 2, must have no effect.
    avatar->m_RootMotionBoneIndex = 0;
    const float4 bonePosition = values->m_PositionValues[1];
    const float4 boneRotation = values->m_QuaternionValues[1];
    MotionOutput motion;
    motion.m_CurrentX = xform(float3(3, 0, -2, 0), AxisAngleY(1.1f), float3(1, 1, 1, 0));
    // One array serves for all three value arguments, so a write through any of them would show in
    // the checks below.
    RerootRootMotionBone(*avatar, bindings, motion, *values, *values, *values, *local, *chainGlobal, false);
    EXPECT_NEAR(bonePosition.x, values->m_PositionValues[1].x, 1e-5f);
    EXPECT_NEAR(bonePosition.z, values->m_PositionValues[1].z, 1e-5f);
    ExpectNear(boneRotation, values->m_QuaternionValues[1]);
}

}  // namespace kinetra_pose_transfer_tests
