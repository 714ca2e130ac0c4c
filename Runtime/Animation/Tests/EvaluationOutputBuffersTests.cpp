// Evaluation output buffers: which members a layer's buffers get, creation when the
// allocator refuses at each step, and the motion output copied by parts.
#include <gtest/gtest.h>

#include <stddef.h>

#include <vector>

#include "Runtime/Animation/Evaluation/EvaluationOutputBuffers.h"
#include "Runtime/Animation/Kinetra/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinetra/HumanPose.h"
#include "Runtime/Animation/Kinetra/MuscleClip.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Animation/Tests/KinetraTestSupport.h"
#include "Runtime/Core/Memory/KinetraAllocator.h"

namespace evaluation_output_buffers_tests
{

namespace
{
    using kinetratest::CountingAllocator;

    // One row of the table below: the three flags handed to CreateLayerBuffers, then what must
    // come back. Motion output is expected when either root motion or human is set, and the pose
    // count is 0 without human, 1 for a human single layer and 2 for a human layer among several.
    struct Shape
    {
        bool rootMotion;
        bool human;
        bool singleLayer;
        bool motion;
        int humanPoses;
    };
}

TEST(EvaluationOutputBuffers, MembersFollowRootMotionHumanAndLayerCount)
{
    kinetra::memory::KinetraAllocator allocator(kMemTest);
    kinetra::ValueArrayConstant* constant = kinetra::CreateValueArrayConstant(kinetra::kValueTypeFloat, 3, allocator);
    // Flags run in the order root motion, human, single layer. The last two rows differ in the
    // single-layer flag, which takes the pose count from 1 to 2 while the motion output stays.
    const Shape shapes[] = {
        {false, false, false, false, 0}, {true, false, false, true, 0}, {false, true, true, true, 1}, {false, true, false, true, 2}};
    for (const Shape& shape : shapes)
    {
        EvaluationOutputBuffers* buffers = CreateLayerBuffers(*constant, shape.rootMotion, shape.human, shape.singleLayer, allocator);
        ASSERT_NE(nullptr, buffers);
        EXPECT_NE(nullptr, buffers->m_Values);
        EXPECT_NE(nullptr, buffers->m_ValueMask);
        EXPECT_EQ(shape.motion, buffers->m_MotionOutput != nullptr);
        // The two pose pointers are summed, so a single-layer failure shows as a wrong count
        // without telling which pointer was set.
        EXPECT_EQ(shape.humanPoses, (buffers->m_HumanPose != nullptr ? 1 : 0) + (buffers->m_SecondHumanPose != nullptr ? 1 : 0));
        EXPECT_EQ(nullptr, buffers->m_Unused);
        DestroyLayerBuffers(buffers, allocator);
    }
    kinetra::DestroyValueArrayConstant(constant, allocator);
}

TEST(EvaluationOutputBuffers, ARefusalAtAnyStepLeavesNothingAllocated)
{
    // The constant comes from its own allocator, so its memory enters neither the step count nor
    // the live count checked below.
    kinetra::memory::KinetraAllocator constants(kMemTest);
    kinetra::ValueArrayConstant* constant = kinetra::CreateValueArrayConstant(kinetra::kValueTypeFloat, 2, constants);
    CountingAllocator probe;
    // A dry run without refusals counts the allocations. Root motion and human on with single
    // layer off asks for the motion output and both poses, the fullest set in the table above.
    DestroyLayerBuffers(CreateLayerBuffers(*constant, true, true, false, probe), probe);
    const int steps = probe.allocations;
    // Values, mask, motion output and two poses make five. The bound also keeps the loop below
    // from passing with no rounds.
    ASSERT_GE(steps, 5);
    for (int refuse = 0; refuse < steps; ++refuse)
    {
        SCOPED_TRACE(refuse);
        // A fresh allocator restarts the count, so round 0 refuses the first request and round
        // steps - 1 the last.
        CountingAllocator allocator;
        allocator.refuseAt = refuse;
        EXPECT_EQ(nullptr, CreateLayerBuffers(*constant, true, true, false, allocator));
        // Zero live blocks means the parts made before the refusal were given back, although the
        // caller received null and could not free them.
        EXPECT_EQ(0, allocator.live);
    }
    kinetra::DestroyValueArrayConstant(constant, constants);
}

TEST(EvaluationOutputBuffers, TheMotionOutputCopiesByPartsOfTheMask)
{
    // The source values are nonzero, so a copied member can be told from one left at the
    // destination's 0.
    kinetra::MotionOutput source;
    source.m_DeltaTime = 0.5f;
    source.m_GravityWeight = 0.25f;
    source.m_TargetX.t = kinetra::float3(1.0f, 0.0f, 0.0f);
    source.m_LeftFootSpeedT = 2.0f;
    source.m_RightFootSpeedT = 3.0f;
    source.m_HorizontalMotionWeight = 0.75f;
    struct Case
    {
        // Inputs first, then the groups expected to arrive: each of the five flags is checked
        // through one representative member.
        bool rootMotion, human;
        std::vector<uint32_t> bits;
        bool body, target, left, right, horizontal;
    };
    // The first row sets mask bits with both flags off and nothing is copied. Root motion alone
    // brings the body but not the target; human with the root bit brings both. The horizontal
    // weight follows human even with an empty mask, and each foot needs its own goal bit.
    const Case cases[] = {
        {false, false, {0, 56, 57}, false, false, false, false, false},
        {true, false, {}, true, false, false, false, false},
        {false, true, {}, false, false, false, false, true},
        {false, true, {kinetra::kMaskRootBit}, true, true, false, false, true},
        {false, true, {kinetra::kMaskLeftFootGoalBit}, false, false, true, false, true},
        {true, true, {kinetra::kMaskRightFootGoalBit}, true, false, false, true, true},
    };
    for (const Case& c : cases)
    {
        kinetra::HumanPoseMask mask;
        for (uint32_t bit : c.bits)
            mask.Set(bit, true);
        // A new destination per case keeps members copied by an earlier row from passing for this
        // one's.
        kinetra::MotionOutput destination;
        CopyMotionOutputByParts(source, destination, c.rootMotion, c.human, mask);
        EXPECT_EQ(0.0f, destination.m_DeltaTime);  // never copied
        EXPECT_EQ(c.body ? 0.25f : 0.0f, destination.m_GravityWeight);
        EXPECT_EQ(c.target ? 1.0f : 0.0f, destination.m_TargetX.t.x);
        EXPECT_EQ(c.left ? 2.0f : 0.0f, destination.m_LeftFootSpeedT);
        EXPECT_EQ(c.right ? 3.0f : 0.0f, destination.m_RightFootSpeedT);
        EXPECT_EQ(c.horizontal ? 0.75f : 0.0f, destination.m_HorizontalMotionWeight);
    }
}
}  // namespace evaluation_output_buffers_tests
