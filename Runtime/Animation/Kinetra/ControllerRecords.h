#pragma once
// [SECTION] Controller runtime records: what changes while one controller runs. The memory
// (layer weights, parameter values, one state machine memory per state machine) persists
// from frame to frame and can be copied into one relocatable block; the input carries the
// per-frame requests; the workspace holds the blend scratch and per-frame results.
//
// Everything is made and freed through the controller playable's kinetra allocator. Every
// create operation answers null when an allocation is refused, having freed what it made;
// destroying null does nothing. A memory that was copied into one block is freed as that
// block, not with DestroyControllerMemory.
//
// Blob form of the memory (CopyControllerMemory, through the blob writer): the fields in
// record order, "m_StateMachineMemory" elements and the "m_Values" record named "data";
// records aligned to 8, float and integer arrays to 4, vector lanes to 16. Inside the value
// array: the six counts each followed by its list.
//
// Index: records | memory | input | workspace | blob copy.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Animation/Kinetra/OffsetPtr.h"

class BlobWrite;
struct StateMachineMixerList;  // the controller playable's mixers of one state machine

namespace kinetra
{
namespace memory { class Allocator; }
    struct BlendTreeInput;
    struct BlendTreeLeafList;
    struct BlendTreeScratch;
    struct ControllerConstant;
    struct StateMachineConstant;
    struct ValueArray;
    struct ValueArrayConstant;

    // [SECTION] Records
    enum : int32_t
    {
        kStateMachineCodeNone = 128,      // no event code
        kControllerNeverEvaluated = 0,    // m_FirstEval
        kControllerFirstEvaluation = 1,
        kControllerEvaluated = 2,
    };
    enum : uint32_t
    {
        kTransitionTypeFired = 1,         // m_TransitionType
        kTransitionTypeEntrySelector = 2,
        kTransitionTypeExitSelector = 4,
    };

    struct alignas(8) StateMachineMemory
    {
        uint32_t m_MotionSetCount;
        OffsetPtr<float> m_MotionSetAutoWeightArray;
        uint32_t m_CurrentStateIndex;
        uint32_t m_NextStateIndex;
        uint32_t m_ExitStateIndex;
        uint32_t m_InterruptedStateIndex;
        int32_t m_TransitionIndex;
        int32_t m_TransitionSourceStateIndex;  // -1 also for an any-state transition
        uint32_t m_TransitionType;
        float m_CurrentStatePreviousTime;      // normalized
        float m_NextStatePreviousTime;
        float m_InterruptedStatePreviousTime;
        float m_ExitStatePreviousTime;
        float m_CurrentStateDuration;          // seconds at the current speed
        float m_NextStateDuration;
        float m_NextStateBaseDuration;         // before speed
        float m_ExitStateDuration;
        float m_InterruptedStateDuration;
        float m_CurrentStateSpeedModifier;
        float m_NextStateSpeedModifier;
        float m_ExitStateSpeedModifier;
        float m_InterruptedStateSpeedModifier;
        float m_TransitionStartTime;
        float m_TransitionTime;                // normalized progress, complete at 1
        float m_TransitionDuration;
        float m_TransitionOffset;
        bool m_InInterruptedTransition;
        bool m_InTransition;
        bool m_InDynamicTransition;            // from a play or cross-fade
        bool m_ActiveGotoState;                // a start request is pending
        bool m_FixedTransition;
        bool m_CleanAfterTransition;
        bool m_ResetPlayableGraph;

        static const char* GetTypeString() { return "StateMachineMemory"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);  // the blob form
    };
    static_assert(sizeof(StateMachineMemory) == 120, "the state machine memory is 120 bytes");

    struct alignas(8) ControllerMemory
    {
        uint32_t m_StateMachineCount;
        OffsetPtr<OffsetPtr<StateMachineMemory>> m_StateMachineMemory;
        uint32_t m_LayerCount;
        OffsetPtr<float> m_LayerWeights;
        OffsetPtr<ValueArray> m_Values;
        int32_t m_FirstEval;
        bool m_InPlayback;  // the recorder plays recorded memory back

        static const char* GetTypeString() { return "ControllerMemory"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);  // the blob form
    };
    static_assert(sizeof(ControllerMemory) == 48, "the controller memory is 48 bytes");

    // A play or cross-fade waiting for its layer's state machine; pending while that memory
    // has m_ActiveGotoState set.
    struct GotoStateRequest
    {
        int32_t m_StateHash;
        float m_NormalizedStartTime;
        float m_TransitionDuration;
        float m_TransitionTime;   // normalized progress to start from
        float m_FixedStartTime;   // seconds
        bool m_Fixed;
    };

    struct ControllerInput
    {
        float m_SpeedFactor;  // the animator's speed, written before each update
        uint64_t m_Reserved[2];
        uint32_t m_LayerCount;
        GotoStateRequest* m_GotoStateRequests;  // per layer
    };

    struct StateMachineOutput
    {
        int32_t m_CurrentCode;
        int32_t m_NextCode;
        int32_t m_InterruptionCode;
        StateMachineMixerList* m_Mixers;  // per motion set
        bool m_IKFlag;                    // set by a state with m_IKOnFeet, never cleared
        bool m_PoseUsed;
        bool m_InterruptedStart;
        bool m_ClipsRebound;
        bool m_TransitionCompleted;
    };

    // Per motion set: the parameters the blend trees read, a leaf list and a scratch for the
    // state machine's largest tree.
    struct MotionSetBlendWorkspace
    {
        uint32_t m_MotionSetCount;
        BlendTreeInput** m_BlendInputs;
        BlendTreeLeafList** m_LeafLists;
        BlendTreeScratch** m_Scratch;
    };

    struct StateMachineWorkspace
    {
        MotionSetBlendWorkspace* m_MotionSets;
        const ValueArrayConstant* m_ValueConstant;  // set by the controller before each evaluation
        uint8_t* m_ConsumedFlags;
        uint32_t m_MaxBlendTreeNodes;               // of any tree of its states, 0 for none
    };

    struct ControllerWorkspace
    {
        StateMachineWorkspace** m_StateMachineWorkspaces;
        StateMachineOutput** m_StateMachineOutputs;
        uint32_t m_ConsumedFlagCount;
        uint8_t* m_ConsumedFlags;  // per bool slot of the parameters (bools and triggers)
        uint32_t m_StateMachineCount;
        uint32_t m_MotionSetCount;  // the largest of the state machines
        float* m_MotionSetTimingWeights;
    };

    // [SECTION] Memory
    // Counts from the constant, the values a copy of its defaults, each layer's default
    // weight, never evaluated; one state machine memory each.
    ControllerMemory* CreateControllerMemory(const ControllerConstant& constant, memory::Allocator& allocator);
    // Every state machine memory (its weights, then the record), the values, the layer
    // weights, the pointer array and the record.
    void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator);
    // At the default state, transition -1 from -1, type 1; no weight array for no motion set.
    StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& constant, memory::Allocator& allocator);
    void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator);

    // [SECTION] Input
    ControllerInput* CreateControllerInput(const ControllerConstant& constant, memory::Allocator& allocator);
    void DestroyControllerInput(ControllerInput* input, memory::Allocator& allocator);

    // [SECTION] Workspace
    // The largest node count of any blend tree of the state machine's states.
    uint32_t GetMaxBlendTreeNodeCount(const StateMachineConstant& constant);
    ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& constant, memory::Allocator& allocator);
    void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator);

    // [SECTION] Blob copy
    // The memory and everything it points to in one fresh block of the allocator (alignment
    // 16); size gets its size. Null when the allocation fails.
    ControllerMemory* CopyControllerMemory(const ControllerMemory& source, memory::Allocator& allocator, size_t& size);
}
