/*
 * Creates and destroys the records a controller works on at run time (memory, input and
 * workspace), each sized from a ControllerConstant, and describes the memory's layout for copying
 * it as a blob. The Create functions start from zeroed storage and store an array's count only
 * once the array exists. That lets the Destroy functions also clean up a record whose creation
 * stopped halfway, which is how the larger Create functions handle a failed allocation. The
 * constant's links are followed without null tests, so it must be fully linked, as
 * ValidateControllerConstant checks. The Transfer methods write each count, then its pointer, then
 * the pointed-to data, and CopyControllerMemory hands the record to the blob copy.
 */
#include "Runtime/Animation/Kinetra/ControllerRecords.h"

#include <new>
#include <string.h>

#include "Runtime/Animation/Kinetra/BlendTree.h"
#include "Runtime/Animation/Kinetra/BlobCopy.h"
#include "Runtime/Animation/Kinetra/BlendTreeConstant.h"
#include "Runtime/Animation/Kinetra/ControllerConstant.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Core/Memory/KinetraAllocator.h"

namespace kinetra
{
    namespace
    {
        // Gives zero bytes and runs no constructor; a type that needs one gets a placement new at
        // the call site. Null means either a count of 0 or failed storage, so callers test the
        // count first wherever an empty array is allowed.
        template<class T>
        T* NewZeroed(memory::Allocator& allocator, uint32_t count = 1)
        {
            if (count == 0)
                return nullptr;
            void* storage = allocator.Allocate(sizeof(T) * count, alignof(T));
            if (storage != nullptr)
                memset((void*)storage, 0, sizeof(T) * count);
            return static_cast<T*>(storage);
        }

        // Lets cleanup code pass on arrays that were never allocated. Where the pointer is known
        // to be set, the code calls Deallocate directly.
        void Release(memory::Allocator& allocator, void* pointer)
        {
            if (pointer != nullptr)
                allocator.Deallocate(pointer);
        }

        // Writes one counted array in three steps: the count, the pointer, then the elements. The
        // pointer is marked as set only if the count is nonzero and the list exists, so an empty
        // array becomes a null pointer in the blob.
        template<class TransferFunction, class T>
        void TransferBlobArray(TransferFunction& transfer, uint32_t& count, OffsetPtr<T>& list, const char* countName)
        {
            transfer.Transfer(count, countName);
            transfer.WriteOffsetPointer(count != 0 && !list.IsNull(), nullptr, alignof(T));
            transfer.TransferArrayTarget(list.Get(), count);
        }

        // [SECTION] Blob views: how the blob writer reaches what a pointer leads to.
        // The state machine memories of a controller memory, one pointer each.
        struct StateMachineMemoryPointers
        {
            OffsetPtr<StateMachineMemory>* elements;
            uint32_t count;

            static const char* GetTypeString() { return "StateMachineMemoryPointers"; }
            static constexpr bool kMightContainPPtr = false;
            template<class TransferFunction>
            void Transfer(TransferFunction& transfer)
            {
                for (uint32_t i = 0; i < count; ++i)
                {
                    StateMachineMemory* target = elements[i].Get();
                    transfer.WriteOffsetPointer(target != nullptr, nullptr, alignof(StateMachineMemory));
                    // A null element gets only its null pointer and no data, so the array keeps
                    // its length and the other elements keep their index.
                    if (target != nullptr)
                        transfer.Transfer(*target, "data");
                }
            }
        };

        // A value array laid out as it is in memory.
        struct ValueArrayBlob
        {
            // Borrowed, and must not be null: Transfer reads through it at once.
            // ControllerMemory::Transfer builds the view only for a value array that exists.
            ValueArray* values;

            static const char* GetTypeString() { return "ValueArray"; }
            static constexpr bool kMightContainPPtr = false;
            template<class TransferFunction>
            void Transfer(TransferFunction& transfer)
            {
                TransferBlobArray(transfer, values->m_PositionCount, values->m_PositionValues, "m_PositionCount");
                TransferBlobArray(transfer, values->m_QuaternionCount, values->m_QuaternionValues, "m_QuaternionCount");
                TransferBlobArray(transfer, values->m_ScaleCount, values->m_ScaleValues, "m_ScaleCount");
                TransferBlobArray(transfer, values->m_FloatCount, values->m_FloatValues, "m_FloatCount");
                TransferBlobArray(transfer, values->m_IntCount, values->m_IntValues, "m_IntCount");
                TransferBlobArray(transfer, values->m_BoolCount, values->m_BoolValues, "m_BoolCount");
            }
        };

        BlendTreeInput* NewBlendInput(memory::Allocator& allocator)
        {
            return NewZeroed<BlendTreeInput>(allocator);
        }

        // Also takes a half-built workspace. If one of the three pointer arrays is missing,
        // m_MotionSetCount is still 0 and the loop does not run. If a single set failed, the slots
        // after it are still null from NewZeroed.
        void DestroyMotionSets(MotionSetBlendWorkspace* sets, memory::Allocator& allocator)
        {
            if (sets == nullptr)
                return;
            for (uint32_t m = 0; m < sets->m_MotionSetCount; ++m)
            {
                if (sets->m_BlendInputs != nullptr)
                    Release(allocator, sets->m_BlendInputs[m]);
                if (sets->m_LeafLists != nullptr)
                    DestroyBlendTreeLeafList(sets->m_LeafLists[m], allocator);
                if (sets->m_Scratch != nullptr)
                    DestroyBlendTreeScratch(sets->m_Scratch[m], allocator);
            }
            Release(allocator, sets->m_BlendInputs);
            Release(allocator, sets->m_LeafLists);
            Release(allocator, sets->m_Scratch);
            allocator.Deallocate(sets);
        }

        // Makes one blend input, one leaf list and one scratch per motion set. nodes is the size
        // of the machine's largest blend tree, so the buffers of a set serve whichever tree it
        // plays.
        MotionSetBlendWorkspace* CreateMotionSets(uint32_t motionSets, uint32_t nodes, memory::Allocator& allocator)
        {
            MotionSetBlendWorkspace* sets = NewZeroed<MotionSetBlendWorkspace>(allocator);
            if (sets == nullptr)
                return nullptr;
            // No motion sets still gives an empty record instead of null, because the caller takes
            // null as failed storage.
            if (motionSets == 0)
                return sets;
            sets->m_BlendInputs = NewZeroed<BlendTreeInput*>(allocator, motionSets);
            sets->m_LeafLists = NewZeroed<BlendTreeLeafList*>(allocator, motionSets);
            sets->m_Scratch = NewZeroed<BlendTreeScratch*>(allocator, motionSets);
            bool complete = sets->m_BlendInputs != nullptr && sets->m_LeafLists != nullptr && sets->m_Scratch != nullptr;
            // The count must be set before the loop fills the slots, since DestroyMotionSets walks
            // that many. If set 1 of 3 fails, the cleanup still visits all three and frees what
            // sets 0 and 1 already hold.
            if (complete)
                sets->m_MotionSetCount = motionSets;
            for (uint32_t m = 0; complete && m < motionSets; ++m)
            {
                // The chain stops at the first failed allocation, and the loop condition then ends
                // the loop, leaving the remaining slots null.
                complete = (sets->m_BlendInputs[m] = NewBlendInput(allocator)) != nullptr &&
                           (sets->m_LeafLists[m] = CreateBlendTreeLeafList(nodes, allocator)) != nullptr &&
                           (sets->m_Scratch[m] = CreateBlendTreeScratch(nodes, allocator)) != nullptr;
            }
            if (!complete)
            {
                DestroyMotionSets(sets, allocator);
                return nullptr;
            }
            return sets;
        }

        void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator)
        {
            if (workspace == nullptr)
                return;
            // The motion sets are null when CreateStateMachineWorkspace gives up early;
            // DestroyMotionSets accepts that.
            DestroyMotionSets(workspace->m_MotionSets, allocator);
            allocator.Deallocate(workspace);
        }

        StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& constant, memory::Allocator& allocator)
        {
            StateMachineWorkspace* workspace = NewZeroed<StateMachineWorkspace>(allocator);
            if (workspace == nullptr)
                return nullptr;
            // Computed first because the motion sets below are sized by it.
            workspace->m_MaxBlendTreeNodes = GetMaxBlendTreeNodeCount(constant);
            workspace->m_MotionSets = CreateMotionSets(constant.m_MotionSetCount, workspace->m_MaxBlendTreeNodes, allocator);
            if (workspace->m_MotionSets == nullptr)
            {
                DestroyStateMachineWorkspace(workspace, allocator);
                return nullptr;
            }
            return workspace;
        }

        // The output holds no allocations made here, so DestroyControllerWorkspace frees it with a
        // plain Release.
        StateMachineOutput* CreateStateMachineOutput(memory::Allocator& allocator)
        {
            // The three codes get an explicit "none" value, so that a fresh output reports no
            // state machine code before anything has been evaluated.
            StateMachineOutput* output = NewZeroed<StateMachineOutput>(allocator);
            if (output != nullptr)
                output->m_CurrentCode = output->m_NextCode = output->m_InterruptionCode = kStateMachineCodeNone;
            return output;
        }
    }

    // [SECTION] Blob forms
    template<class TransferFunction>
    void StateMachineMemory::Transfer(TransferFunction& transfer)
    {
        // The order of these calls is the order of the fields in the blob. Adding, moving or
        // dropping one shifts everything after it, so the list has to change together with the
        // record's fields.
        TransferBlobArray(transfer, m_MotionSetCount, m_MotionSetAutoWeightArray, "m_MotionSetCount");
        transfer.Transfer(m_CurrentStateIndex, "m_CurrentStateIndex");
        transfer.Transfer(m_NextStateIndex, "m_NextStateIndex");
        transfer.Transfer(m_ExitStateIndex, "m_ExitStateIndex");
        transfer.Transfer(m_InterruptedStateIndex, "m_InterruptedStateIndex");
        transfer.Transfer(m_TransitionIndex, "m_TransitionIndex");
        transfer.Transfer(m_TransitionSourceStateIndex, "m_TransitionSourceStateIndex");
        transfer.Transfer(m_TransitionType, "m_TransitionType");
        transfer.Transfer(m_CurrentStatePreviousTime, "m_CurrentStatePreviousTime");
        transfer.Transfer(m_NextStatePreviousTime, "m_NextStatePreviousTime");
        // In the previous times the interrupted state comes before the exit state; in the indices,
        // durations and speed modifiers the exit state comes first.
        transfer.Transfer(m_InterruptedStatePreviousTime, "m_InterruptedStatePreviousTime");
        transfer.Transfer(m_ExitStatePreviousTime, "m_ExitStatePreviousTime");
        transfer.Transfer(m_CurrentStateDuration, "m_CurrentStateDuration");
        transfer.Transfer(m_NextStateDuration, "m_NextStateDuration");
        transfer.Transfer(m_NextStateBaseDuration, "m_NextStateBaseDuration");
        transfer.Transfer(m_ExitStateDuration, "m_ExitStateDuration");
        transfer.Transfer(m_InterruptedStateDuration, "m_InterruptedStateDuration");
        transfer.Transfer(m_CurrentStateSpeedModifier, "m_CurrentStateSpeedModifier");
        transfer.Transfer(m_NextStateSpeedModifier, "m_NextStateSpeedModifier");
        transfer.Transfer(m_ExitStateSpeedModifier, "m_ExitStateSpeedModifier");
        transfer.Transfer(m_InterruptedStateSpeedModifier, "m_InterruptedStateSpeedModifier");
        transfer.Transfer(m_TransitionStartTime, "m_TransitionStartTime");
        transfer.Transfer(m_TransitionTime, "m_TransitionTime");
        transfer.Transfer(m_TransitionDuration, "m_TransitionDuration");
        transfer.Transfer(m_TransitionOffset, "m_TransitionOffset");
        transfer.Transfer(m_InInterruptedTransition, "m_InInterruptedTransition");
        transfer.Transfer(m_InTransition, "m_InTransition");
        transfer.Transfer(m_InDynamicTransition, "m_InDynamicTransition");
        transfer.Transfer(m_ActiveGotoState, "m_ActiveGotoState");
        transfer.Transfer(m_FixedTransition, "m_FixedTransition");
        transfer.Transfer(m_CleanAfterTransition, "m_CleanAfterTransition");
        transfer.Transfer(m_ResetPlayableGraph, "m_ResetPlayableGraph");
    }

    template<class TransferFunction>
    void ControllerMemory::Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StateMachineCount, "m_StateMachineCount");
        // The same test decides both whether the pointer is marked as set and whether data follows
        // it. The two must agree, or the blob would hold a pointer without a target or data that
        // nothing points to.
        const bool machines = m_StateMachineCount != 0 && !m_StateMachineMemory.IsNull();
        // The pointer leads to an array of links, so it takes the alignment of a link and not that
        // of StateMachineMemory.
        transfer.WriteOffsetPointer(machines, nullptr, alignof(OffsetPtr<StateMachineMemory>));
        if (machines)
        {
            StateMachineMemoryPointers pointers = {m_StateMachineMemory.Get(), m_StateMachineCount};
            transfer.Transfer(pointers, "m_StateMachineMemory");
        }
        TransferBlobArray(transfer, m_LayerCount, m_LayerWeights, "m_LayerCount");
        // The value array has no count in this record. Its pointer alone tells whether it is
        // there, and its six counts are written inside ValueArrayBlob.
        transfer.WriteOffsetPointer(!m_Values.IsNull(), nullptr, alignof(ValueArray));
        if (ValueArray* values = m_Values.Get())
        {
            ValueArrayBlob blob = {values};
            transfer.Transfer(blob, "data");
        }
        transfer.Transfer(m_FirstEval, "m_FirstEval");
        transfer.Transfer(m_InPlayback, "m_InPlayback");
    }

    // [SECTION] Memory
    StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& constant, memory::Allocator& allocator)
    {
        StateMachineMemory* memory = NewZeroed<StateMachineMemory>(allocator);
        if (memory == nullptr)
            return nullptr;
        // Has to run before the assignments below, since constructing the object may rewrite its
        // fields.
        new (memory) StateMachineMemory();
        // The machine starts in its default state. The transition index and its source are -1
        // because 0 is a valid index and would name a real transition or state.
        memory->m_CurrentStateIndex = constant.m_DefaultState;
        memory->m_TransitionIndex = -1;
        memory->m_TransitionSourceStateIndex = -1;
        memory->m_TransitionType = kTransitionTypeFired;
        if (constant.m_MotionSetCount != 0)
        {
            // One weight per motion set, all starting at 0. A machine without motion sets keeps a
            // null array and a count of 0.
            float* weights = NewZeroed<float>(allocator, constant.m_MotionSetCount);
            if (weights == nullptr)
            {
                // Nothing else is owned yet, so freeing the record itself is enough.
                allocator.Deallocate(memory);
                return nullptr;
            }
            memory->m_MotionSetAutoWeightArray.Set(weights);
            memory->m_MotionSetCount = constant.m_MotionSetCount;
        }
        return memory;
    }

    void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator)
    {
        if (memory == nullptr)
            return;
        // The array is reached through the record and so must be freed before it. It is null for a
        // machine without motion sets.
        Release(allocator, memory->m_MotionSetAutoWeightArray.Get());
        allocator.Deallocate(memory);
    }

    // Builds in the order state machines, layer weights, values. Each step runs only while
    // complete holds, so a failure anywhere falls through to the single cleanup at the end.
    ControllerMemory* CreateControllerMemory(const ControllerConstant& constant, memory::Allocator& allocator)
    {
        ControllerMemory* memory = NewZeroed<ControllerMemory>(allocator);
        if (memory == nullptr)
            return nullptr;
        new (memory) ControllerMemory();
        // Marks the memory as never evaluated, so a fresh one can be told from one that has
        // already run.
        memory->m_FirstEval = kControllerNeverEvaluated;
        bool complete = true;
        if (constant.m_StateMachineCount != 0)
        {
            OffsetPtr<StateMachineMemory>* machines =
                NewZeroed<OffsetPtr<StateMachineMemory>>(allocator, constant.m_StateMachineCount);
            memory->m_StateMachineMemory.Set(machines);
            complete = machines != nullptr;
            // Set before the machines are made, so that a cleanup walks every slot. Slots not
            // reached yet are zero bytes, and the cleanup relies on a zeroed OffsetPtr reading as
            // null.
            if (complete)
                memory->m_StateMachineCount = constant.m_StateMachineCount;
            for (uint32_t i = 0; complete && i < constant.m_StateMachineCount; ++i)
            {
                StateMachineMemory* machine = CreateStateMachineMemory(*constant.m_StateMachineArray[i], allocator);
                // Stored even when null; the next line then ends the loop and the cleanup skips
                // the slot.
                machines[i].Set(machine);
                complete = machine != nullptr;
            }
        }
        if (complete && constant.m_LayerCount != 0)
        {
            float* weights = NewZeroed<float>(allocator, constant.m_LayerCount);
            memory->m_LayerWeights.Set(weights);
            complete = weights != nullptr;
            if (complete)
            {
                memory->m_LayerCount = constant.m_LayerCount;
                // Weights start at the layers' defaults. A three-layer constant from
                // BuildControllerConstant gives 1, 0, 0.
                for (uint32_t i = 0; i < constant.m_LayerCount; ++i)
                    weights[i] = constant.m_LayerArray[i]->m_DefaultWeight;
            }
        }
        if (complete && !constant.m_Values.IsNull())
        {
            // The parameter table decides the size and layout of the values; the defaults are then
            // copied over them. Without defaults the values stay as CreateValueArray made them.
            ValueArray* values = CreateValueArray(*constant.m_Values, allocator);
            memory->m_Values.Set(values);
            complete = values != nullptr;
            if (complete && !constant.m_DefaultValues.IsNull())
                CopyValues(*constant.m_DefaultValues, *values);
        }
        if (!complete)
        {
            DestroyControllerMemory(memory, allocator);
            return nullptr;
        }
        return memory;
    }

    // Frees from the inside out: each machine, then the arrays, then the record. The array of
    // links must outlive the loop that reads it, and the record must outlive the reads of its
    // pointers.
    void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator)
    {
        if (memory == nullptr)
            return;
        if (OffsetPtr<StateMachineMemory>* machines = memory->m_StateMachineMemory.Get())
        {
            for (uint32_t i = 0; i < memory->m_StateMachineCount; ++i)
                DestroyStateMachineMemory(machines[i].Get(), allocator);
        }
        DestroyValueArray(memory->m_Values.Get(), allocator);
        Release(allocator, memory->m_LayerWeights.Get());
        Release(allocator, memory->m_StateMachineMemory.Get());
        allocator.Deallocate(memory);
    }

    // [SECTION] Input
    ControllerInput* CreateControllerInput(const ControllerConstant& constant, memory::Allocator& allocator)
    {
        ControllerInput* input = NewZeroed<ControllerInput>(allocator);
        if (input == nullptr)
            return nullptr;
        // The factor starts at 1, as the zero from NewZeroed would multiply time away.
        input->m_SpeedFactor = 1.0f;
        if (constant.m_LayerCount != 0)
        {
            // One request slot per layer, zeroed. With no layers the pointer stays null and the
            // count 0.
            input->m_GotoStateRequests = NewZeroed<GotoStateRequest>(allocator, constant.m_LayerCount);
            if (input->m_GotoStateRequests == nullptr)
            {
                allocator.Deallocate(input);
                return nullptr;
            }
            input->m_LayerCount = constant.m_LayerCount;
        }
        return input;
    }

    void DestroyControllerInput(ControllerInput* input, memory::Allocator& allocator)
    {
        if (input == nullptr)
            return;
        Release(allocator, input->m_GotoStateRequests);
        allocator.Deallocate(input);
    }

    // [SECTION] Workspace
    uint32_t GetMaxBlendTreeNodeCount(const StateMachineConstant& constant)
    {
        uint32_t largest = 0;
        for (uint32_t s = 0; s < constant.m_StateConstantCount; ++s)
        {
            const StateConstant& state = *constant.m_StateConstantArray[s];
            for (uint32_t t = 0; t < state.m_BlendTreeConstantCount; ++t)
            {
                const BlendTreeConstant& tree = *state.m_BlendTreeConstantArray[t];
                if (tree.m_NodeCount > largest)
                    largest = tree.m_NodeCount;
            }
        }
        return largest;
    }

    ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& constant, memory::Allocator& allocator)
    {
        ControllerWorkspace* workspace = NewZeroed<ControllerWorkspace>(allocator);
        if (workspace == nullptr)
            return nullptr;
        const uint32_t machines = constant.m_StateMachineCount;
        bool complete = true;
        if (machines != 0)
        {
            workspace->m_StateMachineWorkspaces = NewZeroed<StateMachineWorkspace*>(allocator, machines);
            workspace->m_StateMachineOutputs = NewZeroed<StateMachineOutput*>(allocator, machines);
            complete = workspace->m_StateMachineWorkspaces != nullptr && workspace->m_StateMachineOutputs != nullptr;
            // The count covers both arrays, so it is set only when both exist.
            // DestroyControllerWorkspace can then index either one without a test of its own.
            if (complete)
                workspace->m_StateMachineCount = machines;
        }
        uint32_t motionSets = 0;
        for (uint32_t i = 0; complete && i < machines; ++i)
        {
            const StateMachineConstant& machine = *constant.m_StateMachineArray[i];
            // Keeps the largest motion set count of all machines. Counts of 1, 3 and 2 give 3, so
            // the one timing-weight array made below is long enough for whichever machine uses it.
            if (machine.m_MotionSetCount > motionSets)
                motionSets = machine.m_MotionSetCount;
            // Output and workspace i belong to state machine i. If the second allocation fails,
            // the output is already in its slot and the cleanup finds it.
            complete = (workspace->m_StateMachineOutputs[i] = CreateStateMachineOutput(allocator)) != nullptr &&
                       (workspace->m_StateMachineWorkspaces[i] = CreateStateMachineWorkspace(machine, allocator)) != nullptr;
        }
        if (complete && motionSets != 0)
        {
            workspace->m_MotionSetTimingWeights = NewZeroed<float>(allocator, motionSets);
            complete = workspace->m_MotionSetTimingWeights != nullptr;
            if (complete)
                workspace->m_MotionSetCount = motionSets;
        }
        uint32_t flags = 0;
        if (const ValueArrayConstant* values = constant.m_Values.Get())
        {
            for (uint32_t i = 0; i < values->m_Count; ++i)
            {
                const uint32_t type = values->m_ValueArray[i].m_Type;
                // Only bool and trigger parameters are counted; other types need no consumed flag.
                // A table of float, bool, trigger and int gives 2.
                if (type == kValueTypeBool || type == kValueTypeTrigger)
                    ++flags;
            }
        }
        if (complete && flags != 0)
        {
            // One byte per counted parameter, all starting at 0. The array is shorter than the
            // parameter table whenever other types are present, so a parameter's index in the
            // table is not its index here.
            workspace->m_ConsumedFlags = NewZeroed<uint8_t>(allocator, flags);
            complete = workspace->m_ConsumedFlags != nullptr;
            if (complete)
                workspace->m_ConsumedFlagCount = flags;
        }
        if (!complete)
        {
            // Every array or slot that was not reached is still null, which the Destroy function
            // and its helpers accept.
            DestroyControllerWorkspace(workspace, allocator);
            return nullptr;
        }
        return workspace;
    }

    void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator)
    {
        if (workspace == nullptr)
            return;
        // Works on a half-built workspace too: the count is 0 if either pointer array is missing,
        // and unfilled slots are null.
        for (uint32_t i = 0; i < workspace->m_StateMachineCount; ++i)
        {
            Release(allocator, workspace->m_StateMachineOutputs[i]);
            DestroyStateMachineWorkspace(workspace->m_StateMachineWorkspaces[i], allocator);
        }
        Release(allocator, workspace->m_MotionSetTimingWeights);
        Release(allocator, workspace->m_ConsumedFlags);
        // These arrays hold the pointers that the loop above reads, so they are freed only after
        // it.
        Release(allocator, workspace->m_StateMachineWorkspaces);
        Release(allocator, workspace->m_StateMachineOutputs);
        allocator.Deallocate(workspace);
    }

    // [SECTION] Blob copy
    ControllerMemory* CopyControllerMemory(const ControllerMemory& source, memory::Allocator& allocator, size_t& size)
    {
        // The copy and all it points to lie in one block. It must not go to
        // DestroyControllerMemory, which frees each part as an allocation of its own.
        return CopyToOneBlock(source, allocator, size);
    }
}
