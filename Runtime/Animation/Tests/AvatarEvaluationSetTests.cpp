// The avatar evaluation set: the default constant without an avatar, initial contents, which
// poses each avatar kind gets, refused allocations, the controller buffers, a skeleton node's
// global transform with and without a ready output, and the one-block memory.
#include <gtest/gtest.h>

#include <stdint.h>

#include <cmath>
#include <initializer_list>

#include "Runtime/Animation/Avatar/AvatarBindings.h"
#include "Runtime/Animation/Binding/ControllerBinding.h"
#include "Runtime/Animation/Evaluation/AvatarEvaluationSet.h"
#include "Runtime/Animation/Kinetra/AvatarConstant.h"
#include "Runtime/Animation/Kinetra/ClipBindingSet.h"
#include "Runtime/Animation/Kinetra/Human.h"
#include "Runtime/Animation/Kinetra/MuscleClip.h"
#include "Runtime/Animation/Kinetra/SkeletonPose.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Animation/Tests/AnimationObjectTestSupport.h"
#include "Runtime/Animation/Tests/KinetraTestSupport.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace avatar_evaluation_set_tests
{

using namespace kinetra;

namespace
{
    // The avatar constants come from the fixture's allocator and the sets from the counting one. A
    // live count of 0 thus means that the set gave everything back, whatever constants still
    // exist.
    class AvatarEvaluationSetTest : public kinetratest::ConstantFixture, public animationtest::HierarchyBuilder
    {
    protected:
        AvatarEvaluationSetTest()
        {
            // The root gets a position and scale that differ from identity, so a test can see
            // whether its transform was taken into account. Its rotation is left alone.
            root = Make("Root", nullptr);
            root->SetLocalPosition(Vector3f(1, 2, 3));
            root->SetLocalScale(Vector3f(2, 2, 2));
        }

        // Three nodes in a chain; a human avatar gets a two-node human skeleton on nodes 1
        // and 2.
        AvatarConstant* MakeAvatar(bool human)
        {
            AvatarConstant* avatar = NewConstant<AvatarConstant>(allocator);
            avatar->m_AvatarSkeleton.Set(kinetratest::MakeSkeleton({-1, 0, 1}, allocator));
            if (human)
            {
                // The human carries a skeleton and nothing else. Its two nodes against the
                // avatar's three let a test tell by the count which skeleton a pose was made for.
                Human* record = NewConstant<Human>(allocator);
                record->m_Skeleton.Set(kinetratest::MakeSkeleton({-1, 0}, allocator));
                avatar->m_Human.Set(record);
                int32_t* indices = NewConstantArray<int32_t>(allocator, 2);
                indices[0] = 1;
                indices[1] = 2;
                avatar->m_HumanSkeletonIndexArray.Set(indices);
                avatar->m_HumanSkeletonIndexCount = 2;
            }
            return avatar;
        }

        bool Create(AvatarEvaluationSet& set, const AvatarConstant* avatar, bool hierarchy, memory::Allocator& with)
        {
            // The root stands in for both transforms that the function takes, so these tests do
            // not tell the two apart.
            return CreateAvatarEvaluationSet(set, avatar, hierarchy, *root, *root, with);
        }

        Transform* root = nullptr;
        kinetratest::CountingAllocator counting;
    };

    // Taking plain const void pointers allows poses and buffers of different types in one list.
    int Count(std::initializer_list<const void*> pointers)
    {
        int present = 0;
        for (const void* pointer : pointers)
            present += pointer != nullptr ? 1 : 0;
        return present;
    }

    bool Near(const float3& a, float x, float y, float z)
    {
        return std::abs(a.x - x) < 1e-5f && std::abs(a.y - y) < 1e-5f && std::abs(a.z - z) < 1e-5f;
    }
}

TEST_F(AvatarEvaluationSetTest, WithoutAvatarAHierarchyGetsTheDefaultConstantAndNoHierarchyStaysUnbound)
{
    AvatarEvaluationSet set = {};
    ASSERT_TRUE(Create(set, nullptr, true, counting));
    EXPECT_TRUE(set.m_Initialized);
    // Without an avatar the set makes a constant and owns it, so destroying the set must free it.
    // With an avatar given, the constant is borrowed and stays with its owner.
    EXPECT_TRUE(set.m_OwnsConstant);
    const AvatarConstant& constant = *set.m_AvatarConstant;
    EXPECT_TRUE(constant.m_AvatarSkeleton.IsNull());
    EXPECT_TRUE(constant.m_DefaultPose.IsNull());
    EXPECT_TRUE(constant.m_Human.IsNull());
    EXPECT_EQ(-1, constant.m_RootMotionBoneIndex);
    // The default constant is not just zeroed memory: its transform is an identity, with a
    // rotation w and scale of 1. All zeros would flatten whatever is multiplied by it.
    EXPECT_EQ(1.0f, constant.m_RootMotionBoneX.q.w);
    EXPECT_EQ(1.0f, constant.m_RootMotionBoneX.s.y);
    // The record holds vector data and must start on a 16-byte boundary.
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(&constant) % 16);
    ASSERT_NE(nullptr, set.m_AvatarBindings);
    EXPECT_EQ(0u, set.m_AvatarBindings->skeletonNodeCount);
    DestroyAvatarEvaluationSet(set, counting);
    EXPECT_EQ(0, counting.live);
    // The set is cleared as well as freed, so its pointers do not dangle and the same set can be
    // used again.
    EXPECT_EQ(nullptr, set.m_AvatarConstant);
    EXPECT_FALSE(set.m_OwnsConstant);

    AvatarEvaluationSet unbound = {};
    // Having neither an avatar nor a hierarchy is a refusal, not an empty set: the call returns
    // false and leaves nothing behind.
    EXPECT_FALSE(Create(unbound, nullptr, false, counting));
    EXPECT_FALSE(unbound.m_Initialized);
    EXPECT_EQ(nullptr, unbound.m_AvatarConstant);
    EXPECT_EQ(nullptr, unbound.m_Memory);
    EXPECT_EQ(0, counting.live);
}

TEST_F(AvatarEvaluationSetTest, FreshRecordsHoldTheirInitialContentsAndTheRootStartsAtTheAnimator)
{
    AvatarEvaluationSet set = {};
    ASSERT_TRUE(Create(set, MakeAvatar(false), true, counting));
    const AvatarEvaluationMemory& memory = *set.m_Memory;
    EXPECT_EQ(1, memory.m_FirstEval);
    EXPECT_EQ(0.5f, memory.m_PivotWeight);
    EXPECT_EQ(0, memory.m_SkeletonPoseOutputReady);
    // The starting transform is read from the root at creation, giving position (1, 2, 3) and
    // scale 2. The foot transform below starts as an identity instead.
    EXPECT_TRUE(Near(memory.m_AvatarX.t, 1, 2, 3));
    EXPECT_TRUE(Near(memory.m_AvatarX.s, 2, 2, 2));
    EXPECT_EQ(1.0f, memory.m_AvatarX.q.w);
    EXPECT_EQ(1.0f, memory.m_LeftFootX.q.w);
    // A size of 0 says that the memory is not yet one block. It changes when
    // MakeAvatarMemoryOneBlock succeeds.
    EXPECT_EQ(0u, set.m_MemorySize);

    const AvatarEvaluationInput& input = *set.m_Input;
    EXPECT_EQ(0.0f, input.m_DeltaTime);
    EXPECT_EQ(-1, input.m_TargetIndex);
    EXPECT_EQ(1.0f, input.m_TargetTime);
    EXPECT_EQ(1.0f, input.m_FeetPivotFactor);
    // Adding the flags checks four in one line, since the sum is 0 when none of them is set.
    EXPECT_EQ(0, input.m_StabilizeFeet + input.m_SingleLayer + input.m_LinearVelocityBlending + input.m_FootIK);

    const AvatarEvaluationWorkspace& workspace = *set.m_Workspace;
    EXPECT_EQ(1.0f, workspace.m_RootX.q.w);
    EXPECT_EQ(1.0f, workspace.m_RootX.s.x);
    EXPECT_EQ(0, workspace.m_FirstPass + workspace.m_PosePending + workspace.m_NeedsWrite);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(set.m_Workspace) % 16);

    const AvatarEvaluationOutput& output = *set.m_Output;
    // Creating the set does not make the value buffers. They need a controller's value list and
    // come later, from CreateOutputControllerBuffers or CreateControllerOutput.
    EXPECT_EQ(0, Count({output.m_Values, output.m_ValueMask, output.m_MotionOutput, output.m_Unused}));
    DestroyAvatarEvaluationSet(set, counting);
    EXPECT_EQ(0, counting.live);
}

TEST_F(AvatarEvaluationSetTest, PosesFollowTheAvatarKindAndTheTransformHierarchy)
{
    struct Shape
    {
        bool human;
        bool hierarchy;
        int workspacePoses;
        int skeletonPoses;
        bool globalPose;
        int humanPoses;
        uint32_t boundNodes;
    };
    // With a hierarchy the nodes are bound to transforms and no global pose is made; without one
    // both skeleton poses exist and no node is bound. A human adds three workspace poses and two
    // human poses in either case, and needs the local skeleton pose even with a hierarchy. Bound
    // nodes counts the skeleton's nodes, so it is 3 for the generic avatar too.
    const Shape shapes[] = {
        {false, true, 0, 0, false, 0, 3},
        {false, false, 0, 2, true, 0, 0},
        {true, true, 3, 1, false, 2, 3},
        {true, false, 3, 2, true, 2, 0},
    };
    for (const Shape& shape : shapes)
    {
        SCOPED_TRACE(testing::Message() << "human " << shape.human << ", hierarchy " << shape.hierarchy);
        AvatarEvaluationSet set = {};
        ASSERT_TRUE(Create(set, MakeAvatar(shape.human), shape.hierarchy, counting));
        EXPECT_FALSE(set.m_OwnsConstant);
        const AvatarEvaluationWorkspace& workspace = *set.m_Workspace;
        EXPECT_EQ(shape.workspacePoses,
                  Count({workspace.m_HumanLocalPose, workspace.m_HumanGlobalPose, workspace.m_HumanScratchPose}));
        if (workspace.m_HumanLocalPose != nullptr)
        {
            // Workspace poses follow the human skeleton with its two nodes, while the output's
            // skeleton pose below follows the avatar's three.
            EXPECT_EQ(2u, workspace.m_HumanLocalPose->m_Count);
        }
        const AvatarEvaluationOutput& output = *set.m_Output;
        EXPECT_EQ(shape.skeletonPoses, Count({output.m_SkeletonPose, output.m_GlobalSkeletonPose}));
        EXPECT_EQ(shape.globalPose, output.m_GlobalSkeletonPose != nullptr);
        if (output.m_SkeletonPose != nullptr)
        {
            EXPECT_EQ(3u, output.m_SkeletonPose->m_Count);
        }
        EXPECT_EQ(shape.humanPoses, Count({output.m_HumanPose, output.m_SecondHumanPose}));
        EXPECT_EQ(shape.boundNodes, set.m_AvatarBindings->skeletonNodeCount);
        DestroyAvatarEvaluationSet(set, counting);
        EXPECT_EQ(0, counting.live);
    }
}

TEST_F(AvatarEvaluationSetTest, ARefusalAtAnyStepLeavesNothingAllocatedAndTheSetCleared)
{
    for (const AvatarConstant* avatar : {(const AvatarConstant*)MakeAvatar(true), (const AvatarConstant*)nullptr})
    {
        for (bool hierarchy : {false, true})
        {
            // This pair never makes a set, so there is no step at which an allocation could be
            // refused.
            if (avatar == nullptr && !hierarchy)
                continue;
            // A first run without refusals counts the allocations, so the loop below covers each
            // step even when their number changes.
            kinetratest::CountingAllocator probe;
            AvatarEvaluationSet set = {};
            ASSERT_TRUE(Create(set, avatar, hierarchy, probe));
            DestroyAvatarEvaluationSet(set, probe);
            // Freeing lowers live but not allocations, so the count can still be read after the
            // set is destroyed.
            const int steps = probe.allocations;
            // Without this a count of 0 would skip the loop, and the test would pass without
            // trying anything.
            ASSERT_GE(steps, 5);
            for (int refuse = 0; refuse < steps; ++refuse)
            {
                SCOPED_TRACE(testing::Message() << "avatar " << (avatar != nullptr) << ", hierarchy " << hierarchy
                                                << ", refused " << refuse);
                kinetratest::CountingAllocator refusing;
                // The number is the index of the allocation to refuse: 0 fails the first, and
                // steps - 1 the last, when nearly everything has been made and must be given back.
                refusing.refuseAt = refuse;
                AvatarEvaluationSet failed = {};
                EXPECT_FALSE(Create(failed, avatar, hierarchy, refusing));
                EXPECT_EQ(0, refusing.live);
                EXPECT_FALSE(failed.m_Initialized);
                EXPECT_EQ(nullptr, failed.m_Output);
                EXPECT_EQ(nullptr, failed.m_AvatarConstant);
            }
        }
    }
}

TEST_F(AvatarEvaluationSetTest, TheConstantOnDemandMakesTheSetOnce)
{
    AvatarEvaluationSet set = {};
    const AvatarConstant* constant = GetAvatarConstantOnDemand(set, nullptr, true, *root, *root, counting);
    ASSERT_NE(nullptr, constant);
    EXPECT_TRUE(set.m_Initialized);
    const int made = counting.allocations;
    // An initialised set is returned as it stands. The same pointer and an unchanged allocation
    // count show that the second call made nothing.
    EXPECT_EQ(constant, GetAvatarConstantOnDemand(set, nullptr, true, *root, *root, counting));
    EXPECT_EQ(made, counting.allocations);
    DestroyAvatarEvaluationSet(set, counting);

    // The set was destroyed just before, so this call starts from a cleared one. With no hierarchy
    // it cannot be made, and null is the answer.
    EXPECT_EQ(nullptr, GetAvatarConstantOnDemand(set, nullptr, false, *root, *root, counting));
    EXPECT_EQ(0, counting.live);
}

TEST_F(AvatarEvaluationSetTest, AMotionOutputIsNeededForRootMotionAHumanARootBoneOrMovingClips)
{
    AvatarConstant* generic = MakeAvatar(false);
    AvatarConstant* human = MakeAvatar(true);
    AvatarConstant* rootBone = MakeAvatar(false);
    rootBone->m_RootMotionBoneIndex = 1;
    // This set has no clip bindings at all, so the check must test that pointer before it reads
    // m_HasRootMotion.
    ClipBindingSet still = {};
    ClipSetBindings moving = {};
    moving.m_HasRootMotion = true;
    ClipBindingSet movingSet = {};
    movingSet.m_ClipBindings = &moving;
    struct Case
    {
        bool applyRootMotion;
        const AvatarConstant* avatar;
        const ClipBindingSet* clips;
        bool needed;
    };
    // The first row has none of the four reasons and needs no motion output. Each later row
    // changes one thing from it, so every reason is shown to be enough by itself.
    const Case cases[] = {
        {false, generic, &still, false}, {true, generic, &still, true}, {false, human, &still, true},
        {false, rootBone, &still, true}, {false, generic, &movingSet, true},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].needed, ControllerNeedsMotionOutput(cases[i].applyRootMotion, *cases[i].avatar, *cases[i].clips));
    }
}

TEST_F(AvatarEvaluationSetTest, ControllerBuffersAreMadeWholeOrNotAtAllAndFreedWithTheSet)
{
    ValueArrayConstant* constant = CreateValueArrayConstant(kValueTypeFloat, 4, allocator);
    AvatarEvaluationSet set = {};
    ASSERT_TRUE(Create(set, MakeAvatar(false), true, counting));
    AvatarEvaluationOutput& output = *set.m_Output;
    for (bool motion : {false, true})
    {
        SCOPED_TRACE(motion);
        ASSERT_TRUE(CreateOutputControllerBuffers(output, motion, *constant, counting));
        EXPECT_EQ(4u, output.m_Values->m_FloatCount);
        EXPECT_NE(nullptr, output.m_ValueMask);
        EXPECT_EQ(motion, output.m_MotionOutput != nullptr);
        // Frees the buffers and nulls their pointers while the set stays in use, so the next round
        // can make them afresh.
        DestroyOutputControllerBuffers(output, counting);
        EXPECT_EQ(0, Count({output.m_Values, output.m_ValueMask, output.m_MotionOutput}));
    }
    // The set's own blocks are still alive here, so a refused call must come back to this number
    // and not to 0.
    const int setBlocks = counting.live;
    for (int refuse = 0; refuse < 3; ++refuse)
    {
        SCOPED_TRACE(refuse);
        // The index counts from the allocator's first allocation, so the number made so far is
        // added. With refuse at 0, 1 and 2, the next, second next and third next allocation fail
        // in turn.
        counting.refuseAt = counting.allocations + refuse;
        EXPECT_FALSE(CreateOutputControllerBuffers(output, true, *constant, counting));
        EXPECT_EQ(setBlocks, counting.live);
        EXPECT_EQ(0, Count({output.m_Values, output.m_ValueMask, output.m_MotionOutput}));
    }
    // An index of -1 matches no allocation, which switches the refusals off for the rest of the
    // test.
    counting.refuseAt = -1;

    // At bind time the values start from the binding's defaults.
    memory::KinetraAllocator heap(kMemTest);
    // The defaults live on a heap of their own, so they do not disturb the count kept for the set.
    SkeletonValueOutput* defaults = CreateSkeletonValueOutput(nullptr, *constant, 4, OffsetPtr<Skeleton>(), heap);
    ASSERT_NE(nullptr, defaults);
    // One value is given a number that fresh buffers would not hold, so finding it in the output
    // shows that the defaults were taken over.
    defaults->values->m_FloatValues[2] = 0.75f;
    ControllerBinding binding = {};
    binding.valueSet = defaults;
    ASSERT_TRUE(CreateControllerOutput(output, true, binding, counting));
    EXPECT_EQ(0.75f, output.m_Values->m_FloatValues[2]);
    EXPECT_NE(nullptr, output.m_MotionOutput);
    DestroySkeletonValueOutput(defaults, heap);
    // The controller buffers are still in place, and no separate call frees them. Destroying the
    // set has to do it for the live count to reach 0.
    DestroyAvatarEvaluationSet(set, counting);
    EXPECT_EQ(0, counting.live);
}

TEST_F(AvatarEvaluationSetTest, ANodesGlobalTransformComesFromTheDefaultPoseOrTheReadyOutput)
{
    AvatarConstant* avatar = MakeAvatar(false);
    SkeletonPose* defaults = CreateSkeletonPose(*avatar->m_AvatarSkeleton, allocator);
    // Node 1 sits one unit up from its parent, and node 2 one unit along z from node 1. These are
    // local transforms, so the global ones come from multiplying down the chain.
    defaults->m_X[1] = kinetratest::MakeXform(0, 1, 0, 0, 0, 0, 1, 1, 1, 1);
    defaults->m_X[2] = kinetratest::MakeXform(0, 0, 1, 0, 0, 0, 1, 1, 1, 1);
    avatar->m_DefaultPose.Set(defaults);
    xform global;
    SkeletonPose* temporary = nullptr;

    AvatarEvaluationSet withHierarchy = {};
    ASSERT_TRUE(Create(withHierarchy, avatar, true, counting));
    // With a hierarchy there is no pose in the set to answer from, even though the avatar has a
    // default pose. The call returns false and hands out no temporary.
    EXPECT_FALSE(GetSkeletonNodeGlobalTransform(withHierarchy, 2, global, temporary));
    EXPECT_EQ(nullptr, temporary);
    DestroyAvatarEvaluationSet(withHierarchy, counting);

    AvatarEvaluationSet set = {};
    ASSERT_TRUE(Create(set, avatar, false, counting));
    // Not ready: node 0 at the root (1, 2, 3) scaled by 2, the defaults below it.
    ASSERT_TRUE(GetSkeletonNodeGlobalTransform(set, 2, global, temporary));
    // The global pose is worked out for this call and handed to the caller, who must give it to
    // FreeTemporaryGlobalPose. Passing null there is allowed, so callers need not test first.
    ASSERT_NE(nullptr, temporary);
    EXPECT_EQ(3u, temporary->m_Count);
    // The root's scale of 2 doubles each offset below it. Node 1 lands at (1, 2 + 2, 3) = (1, 4,
    // 3) and node 2 at (1, 4, 3 + 2) = (1, 4, 5).
    EXPECT_TRUE(Near(global.t, 1, 4, 5));
    EXPECT_TRUE(Near(temporary->m_X[1].t, 1, 4, 3));
    FreeTemporaryGlobalPose(temporary);
    FreeTemporaryGlobalPose(nullptr);

    // Ready: the output's local pose.
    set.m_Memory->m_SkeletonPoseOutputReady = 1;
    set.m_Output->m_SkeletonPose->m_X[1] = kinetratest::MakeXform(5, 0, 0, 0, 0, 0, 1, 1, 1, 1);
    ASSERT_TRUE(GetSkeletonNodeGlobalTransform(set, 1, global, temporary));
    EXPECT_EQ(nullptr, temporary);
    // The root's transform takes no part once the output is ready. Applied as before, it would
    // have given (1 + 2 * 5, 2, 3) = (11, 2, 3).
    EXPECT_TRUE(Near(global.t, 5, 0, 0));

    // One index just below the first node and one just past the last of three. Both are refused,
    // and temporary comes back null, so there is nothing to free.
    for (int32_t outside : {-1, 3})
    {
        SCOPED_TRACE(outside);
        EXPECT_FALSE(GetSkeletonNodeGlobalTransform(set, outside, global, temporary));
        EXPECT_EQ(nullptr, temporary);
    }
    DestroyAvatarEvaluationSet(set, counting);
    EXPECT_EQ(0, counting.live);
}

TEST_F(AvatarEvaluationSetTest, TheMemoryBecomesOneBlockOnceKeepingItsValues)
{
    AvatarEvaluationSet set = {};
    ASSERT_TRUE(Create(set, nullptr, true, counting));
    // Differs from the initial 0.5, so the check after the move tells copied contents from freshly
    // initialised ones.
    set.m_Memory->m_PivotWeight = 0.25f;
    AvatarEvaluationMemory* before = set.m_Memory;
    const int live = counting.live;

    // Refuses the very next allocation, the one for the new block. The old memory must then stay
    // in place with its size still 0, so the set remains usable after a failure.
    counting.refuseAt = counting.allocations;
    EXPECT_FALSE(MakeAvatarMemoryOneBlock(set, counting));
    EXPECT_EQ(before, set.m_Memory);
    EXPECT_EQ(0u, set.m_MemorySize);

    counting.refuseAt = -1;
    ASSERT_TRUE(MakeAvatarMemoryOneBlock(set, counting));
    // The memory moves, so a pointer taken from the set before the call must not be used after it.
    // The unchanged live count shows that the old memory was freed.
    EXPECT_NE(before, set.m_Memory);
    EXPECT_EQ(live, counting.live);
    EXPECT_NE(0u, set.m_MemorySize);
    EXPECT_EQ(0u, set.m_MemorySize % 16);
    EXPECT_EQ(0.25f, set.m_Memory->m_PivotWeight);
    EXPECT_EQ(1, set.m_Memory->m_FirstEval);
    EXPECT_TRUE(Near(set.m_Memory->m_AvatarX.t, 1, 2, 3));

    AvatarEvaluationMemory* block = set.m_Memory;
    // Once the size is set, a further call succeeds without moving anything, so it may be repeated
    // freely.
    EXPECT_TRUE(MakeAvatarMemoryOneBlock(set, counting));
    EXPECT_EQ(block, set.m_Memory);
    DestroyAvatarEvaluationSet(set, counting);
    EXPECT_EQ(0, counting.live);
    EXPECT_EQ(0u, set.m_MemorySize);
    // A destroyed set has no memory to turn into a block, and the call reports that as a failure.
    EXPECT_FALSE(MakeAvatarMemoryOneBlock(set, counting));
}

}  // namespace avatar_evaluation_set_tests
