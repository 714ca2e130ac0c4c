#pragma once
// [SECTION] Which state machine behaviours of a controller belong to which state.
// The controller keeps its behaviours as one flat list of references; this description cuts
// that list into per-state runs: for each (state ID, layer index) a range of positions in
// m_StateMachineBehaviourIndices, whose entries are positions in the behaviour list.
//
// Stored form (no version of its own): "m_StateMachineBehaviourRanges", a "map" of "pair"
// ("first" StateKey: "m_StateID", "m_LayerIndex"; "second" StateRange: "m_StartIndex",
// "m_Count"), then "m_StateMachineBehaviourIndices", a vector of "unsigned int". Binary:
// count and 16 bytes per pair, count and 4 bytes per index.
// Pairs stay in the order written and are not checked here: a key may occur twice, and
// start, count and indices are taken as stored (the controller's validation checks them).
// The description holds no references; the remap does not visit it.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/Serialize/SerializeTraits.h"

struct StateKey
{
    uint32_t m_StateID = 0;
    int32_t m_LayerIndex = -1;

    static const char* GetTypeString() { return "StateKey"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinimumByteSize = 8;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StateID, "m_StateID");
        transfer.Transfer(m_LayerIndex, "m_LayerIndex");
    }
};

struct StateRange
{
    uint32_t m_StartIndex = 0;
    uint32_t m_Count = 0;

    static const char* GetTypeString() { return "StateRange"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinimumByteSize = 8;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StartIndex, "m_StartIndex");
        transfer.Transfer(m_Count, "m_Count");
    }
};

// One pair of the ranges.
struct StateMachineBehaviourRange
{
    StateKey first;
    StateRange second;

    static const char* GetTypeString() { return "pair"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinimumByteSize = 16;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

struct StateMachineBehaviourVectorDescription
{
    typedef StateMachineBehaviourRange Range;

    explicit StateMachineBehaviourVectorDescription(MemLabelIdentifier label)
        : m_StateMachineBehaviourRanges(label), m_StateMachineBehaviourIndices(label)
    {
    }

    void Clear()
    {
        m_StateMachineBehaviourRanges.clear();
        m_StateMachineBehaviourIndices.clear();
    }

    dynamic_array<Range> m_StateMachineBehaviourRanges;
    dynamic_array<uint32_t> m_StateMachineBehaviourIndices;

    static const char* GetTypeString() { return "StateMachineBehaviourVectorDescription"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (TransferFunction::IsRemapPPtrTransfer())
            return;
        else
        {
            transfer.TransferWithTypeString(m_StateMachineBehaviourRanges, "m_StateMachineBehaviourRanges", "map");
            transfer.Transfer(m_StateMachineBehaviourIndices, "m_StateMachineBehaviourIndices");
        }
    }
};
