#pragma once
// [SECTION] State machine evaluation: once per frame per state machine, the current state
// advances, transitions are tested in priority order (any-state transitions, then the lists
// the running transition's interruption source allows), transitions and play requests start,
// interrupt and complete, entry and exit selectors are followed, and the state mixers' clip
// inputs get their weights, times and event codes through the states' blend trees.
//
// Everything lives in the state machine's memory, its output and the playables of the
// sub-graph: per motion set a state-machine mixer (input 0 the current state's mixer, input 1
// the next state's, input 2 a pose playable); each state mixer's inputs are clip playables and
// a pose playable last.
//
// Event codes given to clip inputs: 128 none, 25 a state or transition starts (or the first
// evaluation), 26 a transition completed on the branch it leaves (or an interruption began),
// 28 an ordinary frame.
//
// Behaviour messages go through the sender the controller playable supplies; when it says
// messages can no longer be sent (a callback left the controller uninitialised) the
// evaluation stops at once. Without a sender no transition is tested.
//
// The constant is trusted (ValidateControllerConstant). Main thread.

#include <stdint.h>

#include "Runtime/Animation/Kinetra/ControllerRecords.h"

namespace kinetra
{
    struct ClipSetBindings;
    struct StateConstant;
    struct TransitionConstant;

    enum : int32_t
    {
        kStateEventCodeNone = 128,
        kStateEventCodeStart = 25,
        kStateEventCodeLeave = 26,
        kStateEventCodeFrame = 28,
    };
    enum : int32_t
    {
        kSelectorMessageEntry = 32,
        kSelectorMessageExit = 64,
    };

    // The controller playable's behaviour messages.
    struct StateMachineBehaviourSender
    {
        void* m_Context;
        bool (*m_CanSend)(void* context);  // false: stop the evaluation
        void (*m_Send)(void* context, uint32_t fullPathID, int32_t layer, int32_t message);
        bool m_HasBehaviours;
        bool m_Multithreaded;  // messages are not sent from here
    };

    struct StateMachineInput
    {
        float m_DeltaTime;
        const ClipSetBindings* m_Clips;  // clip entries by clip ID
        float m_SpeedFactor;             // the Animator's speed
        const ValueArray* m_Values;      // the parameters
        const float* m_MotionSetTimingWeights;
        GotoStateRequest* m_GotoStateRequest;
        int32_t m_FirstEval;
        const StateMachineBehaviourSender* m_Behaviours;
        int32_t m_LayerIndex;
    };

    // Binds the current state's clips and evaluates it at delta time 0. Nothing without states.
    void InitializeStateMachine(const StateMachineConstant& constant, const StateMachineInput& input,
                                StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace);
    void EvaluateStateMachine(const StateMachineConstant& constant, const StateMachineInput& input,
                              StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace);
    // The first state whose full path, path or name ID is the hash; -1 when none.
    int32_t GetStateIndexByHash(const StateMachineConstant& constant, uint32_t hash);
    // Null without a running transition constant.
    const TransitionConstant* GetActiveTransitionConstant(const StateMachineConstant& constant,
                                                          const StateMachineMemory& memory);
}
