#pragma once
// [SECTION] The controller constant: the baked form of an animator controller.
// A ControllerConstant (the blob root of an AnimatorController, "m_ControllerSize" /
// "m_Controller") holds the layers, the state machines with their states, transitions and
// conditions, the parameter table (ValueArrayConstant) and the parameters' defaults
// (ValueArray). IDs are CRC-32 name IDs; the controller's "m_TOS" maps them back to text.
//
// Stored forms (ControllerConstant.cpp, every transfer kind but the remap; fields in
// declaration order, "align" pads the stream to 4):
//   ControllerConstant     "m_LayerArray", "m_StateMachineArray", "m_Values", "m_DefaultValues"
//   LayerConstant          indices, "m_BodyMask", "m_SkeletonMask", "m_Binding",
//                          "(int&)m_LayerBlendingMode" (that exact name), weight, two flags, align
//   StateMachineConstant   states, any-state transitions, selectors, default state, motion sets
//   StateConstant          version 3; blend trees (BlendTreeConstant.h), IDs, speed, cycle
//                          offset, four flags, align
//   TransitionConstant     conditions, IDs, timing, two flags, align, interruption, two flags, align
//   ConditionConstant      16 bytes; SelectorStateConstant, SelectorTransitionConstant
// Older data (converting read): "m_HumanLayerArray" / "m_HumanLayerCount" and the state's
// "m_ID" are former names (Objects/Serialize/BuiltinRenamedFields.cpp). A state up to
// version 1 loads cycle offset 0; up to version 2 its blend-tree clip IDs are renumbered
// from the stored "m_LeafInfoArray" (ID at position l of leaf k becomes k's offset + l; the
// last match wins).
//
// Reading takes indices as stored (written-back data depends on them); the loader then runs
// ValidateControllerConstant once, and evaluation trusts a constant that passed it.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Animation/Kinetra/BlendTreeConstant.h"
#include "Runtime/Animation/Kinetra/HumanPose.h"
#include "Runtime/Animation/Kinetra/OffsetPtr.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"

namespace kinetra
{
    // A transition destination below this is a state index; from it on, a selector's.
    constexpr uint32_t kSelectorStateEncoding = 30000;
    constexpr uint32_t kDefaultConditionMode = 1;
    constexpr float kDefaultTransitionExitTime = 0.9f;
    // A controller blob takes at most this much memory per stored byte (a stored empty array
    // of links, 4 bytes, is a 24-byte record and link in memory); a reader reserves the
    // stored size up to this multiple of the bytes left.
    constexpr uint32_t kControllerBlobBytesPerStoredByte = 8;

    struct SkeletonMaskElement
    {
        uint32_t m_PathHash;
        float m_Weight;

        SkeletonMaskElement() : m_PathHash(0), m_Weight(0.0f) {}

        static const char* GetTypeString() { return "SkeletonMaskElement"; }
        static constexpr bool kMightContainPPtr = false;
        static constexpr bool kStoredAsInMemory = true;
        static constexpr size_t kMinimumByteSize = 8;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    struct SkeletonMask
    {
        uint32_t m_Count;
        OffsetPtr<SkeletonMaskElement> m_Data;

        SkeletonMask() : m_Count(0) {}

        static const char* GetTypeString() { return "SkeletonMask"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    struct LayerConstant
    {
        uint32_t m_StateMachineIndex;
        uint32_t m_StateMachineMotionSetIndex;
        HumanPoseMask m_BodyMask;
        OffsetPtr<SkeletonMask> m_SkeletonMask;
        uint32_t m_Binding;
        int32_t m_LayerBlendingMode;
        float m_DefaultWeight;
        bool m_IKPass;
        bool m_SyncedLayerAffectsTiming;

        // Indices, binding and weight start at zero: data lacking them never leaves them open.
        LayerConstant()
            : m_StateMachineIndex(0), m_StateMachineMotionSetIndex(0), m_Binding(0), m_LayerBlendingMode(0),
              m_DefaultWeight(0.0f), m_IKPass(true), m_SyncedLayerAffectsTiming(false)
        {
        }

        static const char* GetTypeString() { return "LayerConstant"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    struct ConditionConstant
    {
        uint32_t m_ConditionMode;
        uint32_t m_EventID;
        float m_EventThreshold;
        float m_ExitTime;

        ConditionConstant() : m_ConditionMode(kDefaultConditionMode), m_EventID(0), m_EventThreshold(0.0f), m_ExitTime(0.0f) {}

        static const char* GetTypeString() { return "ConditionConstant"; }
        static constexpr bool kMightContainPPtr = false;
        static constexpr size_t kMinimumByteSize = 16;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    struct TransitionConstant
    {
        uint32_t m_ConditionConstantCount;
        OffsetPtr<OffsetPtr<ConditionConstant>> m_ConditionConstantArray;
        uint32_t m_DestinationState;
        uint32_t m_FullPathID;
        uint32_t m_ID;
        uint32_t m_UserID;
        float m_TransitionDuration;
        float m_TransitionOffset;
        float m_ExitTime;
        bool m_HasExitTime;
        bool m_HasFixedDuration;
        int32_t m_InterruptionSource;
        bool m_OrderedInterruption;
        bool m_CanTransitionToSelf;

        TransitionConstant()
            : m_ConditionConstantCount(0), m_DestinationState(0), m_FullPathID(0), m_ID(0), m_UserID(0),
              m_TransitionDuration(0.0f), m_TransitionOffset(0.0f), m_ExitTime(kDefaultTransitionExitTime),
              m_HasExitTime(false), m_HasFixedDuration(false), m_InterruptionSource(0), m_OrderedInterruption(true),
              m_CanTransitionToSelf(false)
        {
        }

        static const char* GetTypeString() { return "TransitionConstant"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    struct SelectorTransitionConstant
    {
        uint32_t m_Destination;
        uint32_t m_ConditionConstantCount;
        OffsetPtr<OffsetPtr<ConditionConstant>> m_ConditionConstantArray;

        SelectorTransitionConstant() : m_Destination(0), m_ConditionConstantCount(0) {}

        static const char* GetTypeString() { return "SelectorTransitionConstant"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    struct SelectorStateConstant
    {
        uint32_t m_TransitionConstantCount;
        OffsetPtr<OffsetPtr<SelectorTransitionConstant>> m_TransitionConstantArray;
        uint32_t m_FullPathID;
        bool m_IsEntry;

        SelectorStateConstant() : m_TransitionConstantCount(0), m_FullPathID(0), m_IsEntry(false) {}

        static const char* GetTypeString() { return "SelectorStateConstant"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    // Older state data only: the clip IDs of one blend-tree leaf list.
    struct LeafInfoConstant
    {
        uint32_t m_Count;
        OffsetPtr<uint32_t> m_IDArray;
        uint32_t m_IndexOffset;

        LeafInfoConstant() : m_Count(0), m_IndexOffset(0) {}

        static const char* GetTypeString() { return "LeafInfoConstant"; }
        static constexpr bool kMightContainPPtr = false;
        static constexpr size_t kMinimumByteSize = 8;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    struct StateConstant
    {
        uint32_t m_TransitionConstantCount;
        OffsetPtr<OffsetPtr<TransitionConstant>> m_TransitionConstantArray;
        uint32_t m_BlendTreeConstantIndexCount;
        OffsetPtr<int32_t> m_BlendTreeConstantIndexArray;
        uint32_t m_BlendTreeConstantCount;
        OffsetPtr<OffsetPtr<BlendTreeConstant>> m_BlendTreeConstantArray;
        uint32_t m_NameID;
        uint32_t m_PathID;
        uint32_t m_FullPathID;
        uint32_t m_TagID;
        uint32_t m_SpeedParamID;
        uint32_t m_MirrorParamID;
        uint32_t m_CycleOffsetParamID;
        float m_Speed;
        float m_CycleOffset;
        bool m_IKOnFeet;
        bool m_WriteDefaultValues;
        bool m_Loop;
        bool m_Mirror;

        StateConstant()
            : m_TransitionConstantCount(0), m_BlendTreeConstantIndexCount(0), m_BlendTreeConstantCount(0), m_NameID(0),
              m_PathID(0), m_FullPathID(0), m_TagID(0), m_SpeedParamID(0), m_MirrorParamID(0), m_CycleOffsetParamID(0),
              m_Speed(1.0f), m_CycleOffset(0.0f), m_IKOnFeet(true), m_WriteDefaultValues(true), m_Loop(false),
              m_Mirror(false)
        {
        }

        static const char* GetTypeString() { return "StateConstant"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    struct StateMachineConstant
    {
        uint32_t m_StateConstantCount;
        OffsetPtr<OffsetPtr<StateConstant>> m_StateConstantArray;
        uint32_t m_AnyStateTransitionConstantCount;
        OffsetPtr<OffsetPtr<TransitionConstant>> m_AnyStateTransitionConstantArray;
        uint32_t m_SelectorStateConstantCount;
        OffsetPtr<OffsetPtr<SelectorStateConstant>> m_SelectorStateConstantArray;
        uint32_t m_DefaultState;
        uint32_t m_MotionSetCount;

        StateMachineConstant()
            : m_StateConstantCount(0), m_AnyStateTransitionConstantCount(0), m_SelectorStateConstantCount(0),
              m_DefaultState(0), m_MotionSetCount(0)
        {
        }

        static const char* GetTypeString() { return "StateMachineConstant"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    struct ControllerConstant
    {
        uint32_t m_LayerCount;
        OffsetPtr<OffsetPtr<LayerConstant>> m_LayerArray;
        uint32_t m_StateMachineCount;
        OffsetPtr<OffsetPtr<StateMachineConstant>> m_StateMachineArray;
        OffsetPtr<ValueArrayConstant> m_Values;
        OffsetPtr<ValueArray> m_DefaultValues;

        ControllerConstant() : m_LayerCount(0), m_StateMachineCount(0) {}

        static const char* GetTypeString() { return "ControllerConstant"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    // [SECTION] Validation
    // True when every index, destination and link of the constant stays inside its arrays:
    // layers name existing state machines, default states and destinations existing states
    // or selectors, blend-tree indices existing trees, child indices existing nodes, leaf
    // clip IDs one of clipCount clips, and every node has the data its blend type reads for
    // each child. Otherwise logs the first fault once (with the owner's name) and answers false.
    bool ValidateControllerConstant(const ControllerConstant& constant, uint32_t clipCount, const char* ownerName);
}
