// Controller runtime records: the initial memory, input and workspace of a built controller,
// the empty cases, refused allocations at every step, and the one-block copy of the memory.
#include <gtest/gtest.h>

#include <string.h>
#include <zlib.h>

#include "Runtime/Animation/Kinetra/BlendTree.h"
#include "Runtime/Animation/Kinetra/BuiltinValues.h"
#include "Runtime/Animation/Kinetra/ControllerConstant.h"
#include "Runtime/Animation/Kinetra/ControllerConstantBuilder.h"
#include "Runtime/Animation/Kinetra/ControllerRecords.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Animation/Tests/KinetraTestSupport.h"

namespace kinetra_controller_records_tests
{

using namespace kinetra;

namespace
{
    // The constants are built with allocator while the records under test come from heap, so a
    // record is created and destroyed through the same allocator without touching the constant it
    // was made from.
    class ControllerRecordsTest : public kinetratest::ConstantFixture
    {
    protected:
        // Each call builds a new constant that a test may then edit in place before creating
        // records from it. The clip count stays at 2 whatever the arguments are.
        ControllerConstant& Built(uint32_t layers, uint32_t states = 2, uint32_t parameters = 3)
        {
            ControllerShape shape;
            shape.layerCount = layers;
            shape.statesPerLayer = states;
            shape.clipCount = 2;
            shape.parameterCount = parameters;
            ControllerConstant* constant = BuildControllerConstant(shape, allocator);
            EXPECT_NE(nullptr, constant);
            return *constant;
        }

        memory::KinetraAllocator heap{kMemTest};
    };

    // Refuses each allocation of make in turn; each refusal must leave nothing.
    template<class Make>
    void ExpectRefusalsLeaveNothing(Make make)
    {
        // The first run refuses nothing and only counts how many allocations make performs. The
        // loop then relies on make asking for the same sequence each time: with 3 allocations
        // counted, it refuses numbers 0, 1 and 2 in three separate runs.
        kinetratest::CountingAllocator probe;
        ASSERT_TRUE(make(probe));
        const int steps = probe.allocations;
        for (int refuse = 0; refuse < steps; ++refuse)
        {
            SCOPED_TRACE(refuse);
            // A new allocator per run starts its counts afresh, so what one refusal leaves behind
            // cannot show up in the next.
            kinetratest::CountingAllocator counting;
            counting.refuseAt = refuse;
            EXPECT_FALSE(make(counting));
            EXPECT_EQ(0, counting.live);
        }
    }
}

TEST_F(ControllerRecordsTest, ANewMemoryStartsAtTheDefaultsOfTheConstant)
{
    ControllerConstant& constant = Built(2, 3);
    // The machine has states 0 to 2, so 2 is still a valid index. Being non-zero, it tells a start
    // state read from the constant apart from one that was merely zeroed.
    constant.m_StateMachineArray[1]->m_DefaultState = 2;
    ControllerMemory* memory = CreateControllerMemory(constant, heap);
    ASSERT_NE(nullptr, memory);
    EXPECT_EQ(2u, memory->m_StateMachineCount);
    ASSERT_EQ(2u, memory->m_LayerCount);
    // Only the base layer starts at full weight; the layers above it contribute nothing until
    // their weight is set.
    EXPECT_EQ(1.0f, memory->m_LayerWeights[0]);
    EXPECT_EQ(0.0f, memory->m_LayerWeights[1]);
    EXPECT_EQ(kControllerNeverEvaluated, memory->m_FirstEval);
    EXPECT_FALSE(memory->m_InPlayback);
    ASSERT_EQ(3u, memory->m_Values->m_FloatCount);
    EXPECT_EQ(constant.m_DefaultValues->m_FloatValues[2], memory->m_Values->m_FloatValues[2]);

    const StateMachineMemory& second = *memory->m_StateMachineMemory[1];
    EXPECT_EQ(2u, second.m_CurrentStateIndex);
    // The indices are signed and use -1 for "none", because 0 would name a real entry.
    EXPECT_EQ(-1, second.m_TransitionIndex);
    EXPECT_EQ(-1, second.m_TransitionSourceStateIndex);
    EXPECT_EQ(kTransitionTypeFired, second.m_TransitionType);
    ASSERT_EQ(1u, second.m_MotionSetCount);
    EXPECT_EQ(0.0f, second.m_MotionSetAutoWeightArray[0]);
    EXPECT_FALSE(second.m_InTransition || second.m_ActiveGotoState || second.m_CleanAfterTransition);
    DestroyControllerMemory(memory, heap);
}

TEST_F(ControllerRecordsTest, NoStateMachinesAndNoMotionSetsGiveNoArrays)
{
    // A default constant has neither state machines nor default values. Creation must still
    // succeed: a null record means failure, while an empty record has null arrays and zero counts.
    ControllerConstant empty;
    ControllerMemory* memory = CreateControllerMemory(empty, heap);
    ASSERT_NE(nullptr, memory);
    EXPECT_EQ(0u, memory->m_StateMachineCount);
    EXPECT_TRUE(memory->m_StateMachineMemory.IsNull());
    EXPECT_TRUE(memory->m_Values.IsNull());
    DestroyControllerMemory(memory, heap);

    StateMachineConstant machine;
    StateMachineMemory* machineMemory = CreateStateMachineMemory(machine, heap);
    ASSERT_NE(nullptr, machineMemory);
    EXPECT_TRUE(machineMemory->m_MotionSetAutoWeightArray.IsNull());
    DestroyStateMachineMemory(machineMemory, heap);

    ControllerWorkspace* workspace = CreateControllerWorkspace(empty, heap);
    ASSERT_NE(nullptr, workspace);
    EXPECT_EQ(nullptr, workspace->m_StateMachineWorkspaces);
    EXPECT_EQ(nullptr, workspace->m_MotionSetTimingWeights);
    EXPECT_EQ(nullptr, workspace->m_ConsumedFlags);
    DestroyControllerWorkspace(workspace, heap);
}

TEST_F(ControllerRecordsTest, TheInputHasFullSpeedAndOneClearRequestPerLayer)
{
    ControllerInput* input = CreateControllerInput(Built(3), heap);
    ASSERT_NE(nullptr, input);
    EXPECT_EQ(1.0f, input->m_SpeedFactor);
    // The OR is zero only if both reserved words are zero.
    EXPECT_EQ(0u, input->m_Reserved[0] | input->m_Reserved[1]);
    ASSERT_EQ(3u, input->m_LayerCount);
    EXPECT_EQ(0, input->m_GotoStateRequests[2].m_StateHash);
    EXPECT_FALSE(input->m_GotoStateRequests[2].m_Fixed);
    DestroyControllerInput(input, heap);
}

TEST_F(ControllerRecordsTest, TheWorkspaceSizesItsScratchForTheLargestTreeAndCountsBoolSlots)
{
    ControllerConstant& constant = Built(2, 2, 4);
    // Two bool-slot parameters: a bool and a trigger.
    constant.m_Values->m_ValueArray[1].m_Type = kValueTypeBool;
    constant.m_Values->m_ValueArray[3].m_Type = kValueTypeTrigger;
    // Only machine 1 is raised to two motion sets, yet the workspace count below is 2. If machine
    // 0 has one, as the built machine in the first test does, a sum would give 1 + 2 = 3, so the
    // shared array follows the largest machine.
    constant.m_StateMachineArray[1]->m_MotionSetCount = 2;
    ControllerWorkspace* workspace = CreateControllerWorkspace(constant, heap);
    ASSERT_NE(nullptr, workspace);
    ASSERT_EQ(2u, workspace->m_StateMachineCount);
    // Parameters 1 and 3 of the four are bool slots, which gives two flags; the other two
    // parameters get none.
    EXPECT_EQ(2u, workspace->m_ConsumedFlagCount);
    EXPECT_EQ(0, workspace->m_ConsumedFlags[0] | workspace->m_ConsumedFlags[1]);
    ASSERT_EQ(2u, workspace->m_MotionSetCount);
    EXPECT_EQ(0.0f, workspace->m_MotionSetTimingWeights[1]);

    const StateMachineOutput& output = *workspace->m_StateMachineOutputs[0];
    EXPECT_EQ(kStateMachineCodeNone, output.m_CurrentCode);
    EXPECT_EQ(kStateMachineCodeNone, output.m_NextCode);
    EXPECT_EQ(kStateMachineCodeNone, output.m_InterruptionCode);
    EXPECT_FALSE(output.m_IKFlag || output.m_PoseUsed || output.m_InterruptedStart || output.m_ClipsRebound ||
                 output.m_TransitionCompleted);

    const StateMachineWorkspace& machine = *workspace->m_StateMachineWorkspaces[1];
    EXPECT_EQ(GetMaxBlendTreeNodeCount(*constant.m_StateMachineArray[1]), machine.m_MaxBlendTreeNodes);
    // The literal pins the result as well, since the comparison above would also pass if the
    // helper and the workspace were wrong in the same way. The leaf list and scratch capacities
    // below follow this same node count.
    EXPECT_EQ(3u, machine.m_MaxBlendTreeNodes);
    ASSERT_EQ(2u, machine.m_MotionSets->m_MotionSetCount);
    EXPECT_EQ(3u, machine.m_MotionSets->m_LeafLists[1]->m_Capacity);
    EXPECT_EQ(3u, machine.m_MotionSets->m_Scratch[1]->m_Capacity);
    EXPECT_EQ(nullptr, machine.m_MotionSets->m_BlendInputs[1]->m_Values);
    DestroyControllerWorkspace(workspace, heap);
}

TEST_F(ControllerRecordsTest, ARefusalAtAnyStepLeavesNothingAllocated)
{
    ControllerConstant& constant = Built(2, 2, 2);
    // A trigger gives the workspace a consumed flag, so the allocation for the flags is among the
    // steps refused.
    constant.m_Values->m_ValueArray[1].m_Type = kValueTypeTrigger;
    {
        SCOPED_TRACE("memory");
        ExpectRefusalsLeaveNothing([&](memory::Allocator& allocator) {
            ControllerMemory* memory = CreateControllerMemory(constant, allocator);
            // On a refused run this passes null, so the destroy functions have to accept it. The
            // return below only compares the pointer and does not read the freed record.
            DestroyControllerMemory(memory, allocator);
            return memory != nullptr;
        });
    }
    {
        SCOPED_TRACE("input");
        ExpectRefusalsLeaveNothing([&](memory::Allocator& allocator) {
            ControllerInput* input = CreateControllerInput(constant, allocator);
            DestroyControllerInput(input, allocator);
            return input != nullptr;
        });
    }
    {
        SCOPED_TRACE("workspace");
        ExpectRefusalsLeaveNothing([&](memory::Allocator& allocator) {
            ControllerWorkspace* workspace = CreateControllerWorkspace(constant, allocator);
            DestroyControllerWorkspace(workspace, allocator);
            return workspace != nullptr;
        });
    }
}

TEST_F(ControllerRecordsTest, TheOneBlockCopyKeepsItsPointersWhenMoved)
{
    ControllerMemory* memory = CreateControllerMemory(Built(2, 2, 3), heap);
    ASSERT_NE(nullptr, memory);
    // These values differ from what a new memory holds, such as 0.5 against a starting weight of 0
    // for layer 1, so a copy that merely recreated the defaults would fail.
    memory->m_StateMachineMemory[0]->m_CurrentStateIndex = 1;
    memory->m_StateMachineMemory[1]->m_TransitionTime = 0.25f;
    memory->m_StateMachineMemory[1]->m_MotionSetAutoWeightArray[0] = 0.75f;
    memory->m_LayerWeights[1] = 0.5f;
    memory->m_Values->m_FloatValues[2] = 9.0f;
    memory->m_FirstEval = kControllerEvaluated;

    size_t size = 0;
    ControllerMemory* copy = CopyControllerMemory(*memory, heap, size);
    ASSERT_NE(nullptr, copy);
    // This is only a lower bound, as the block also holds the pointer arrays, weights and values.
    EXPECT_GE(size, sizeof(ControllerMemory) + 2 * sizeof(StateMachineMemory));
    // Moved elsewhere as bytes, the copy still leads to its own parts.
    void* moved = heap.Allocate(size, 16);
    memcpy(moved, copy, size);
    // The old block is overwritten before it is freed, so a pointer still leading there would read
    // 0xCD bytes instead of values that happen to look right.
    memset((void*)copy, 0xCD, size);
    // The copy is a single allocation and is released as one, unlike the original, whose parts
    // need DestroyControllerMemory.
    heap.Deallocate(copy);
    const ControllerMemory& block = *static_cast<ControllerMemory*>(moved);
    const uint8_t* begin = static_cast<const uint8_t*>(moved);
    // The range is half open: begin + size is already outside. The pointers are tested with ASSERT
    // before being followed, so a stray one ends the test instead of being read.
    auto inside = [&](const void* pointer) {
        return static_cast<const uint8_t*>(pointer) >= begin && static_cast<const uint8_t*>(pointer) < begin + size;
    };
    ASSERT_EQ(2u, block.m_StateMachineCount);
    ASSERT_TRUE(inside(block.m_StateMachineMemory[1].Get()));
    EXPECT_EQ(1u, block.m_StateMachineMemory[0]->m_CurrentStateIndex);
    EXPECT_EQ(0.25f, block.m_StateMachineMemory[1]->m_TransitionTime);
    EXPECT_EQ(-1, block.m_StateMachineMemory[1]->m_TransitionIndex);
    ASSERT_TRUE(inside(block.m_StateMachineMemory[1]->m_MotionSetAutoWeightArray.Get()));
    EXPECT_EQ(0.75f, block.m_StateMachineMemory[1]->m_MotionSetAutoWeightArray[0]);
    EXPECT_EQ(0.5f, block.m_LayerWeights[1]);
    ASSERT_TRUE(inside(block.m_Values->m_FloatValues.Get()));
    EXPECT_EQ(9.0f, block.m_Values->m_FloatValues[2]);
    EXPECT_EQ(3u, block.m_Values->m_FloatCount);
    // A null pointer must stay null after the move and not turn into an address relative to the
    // new block.
    EXPECT_TRUE(block.m_Values->m_BoolValues.IsNull());
    EXPECT_EQ(kControllerEvaluated, block.m_FirstEval);
    heap.Deallocate(moved);
    DestroyControllerMemory(memory, heap);
}

TEST(ControllerRecords, TheGravityWeightIDIsTheCRCOfItsName)
{
    const char name[] = "GravityWeight";
    // The length 13 covers the letters alone, 7 + 6; sizeof(name) would be 14 and would hash the
    // terminator too. The cast narrows zlib's unsigned long, which can be 64 bits wide, to the
    // 32-bit ID.
    EXPECT_EQ((uint32_t)crc32(0, (const Bytef*)name, 13), GetBuiltinValueID(kBuiltinGravityWeight));
    EXPECT_STREQ(name, GetBuiltinValueName(kBuiltinGravityWeight));
}

}  // namespace kinetra_controller_records_tests
