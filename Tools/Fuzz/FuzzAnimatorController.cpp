// The controller asset's stored form: bytes through the controller's binary, byte-swapped
// and converting read entry points (the converting read by the tree of a controller, either
// byte order), then the after-load validation and the controller written back. Whatever the
// data: no fault, no read past the bytes, the blob never reserves more than its bound
// (kControllerBlobBytesPerStoredByte per byte it came in), and a constant that passes
// validation is walked along every index it holds without leaving its arrays.
//
// Input: byte 0 reader (0 binary, 1 swapped, 2 converting, 3 converting swapped), then the data.
#include <string.h>

#include "Runtime/Animation/Data/AnimatorController.h"
#include "Runtime/Animation/Kinetra/ControllerConstant.h"
#include "Runtime/Objects/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Objects/Serialize/MemoryCacherRead.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Serialize/TypeTree.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
    using namespace kinetra;

    enum Reader { kBinary, kSwapped, kConverting, kConvertingSwapped, kReaderCount };

    // Kind and entry have to match, since the entry point is called with the Kind built here. The
    // entry is named as a member of Object and called on the controller, so one template serves
    // both byte orders.
    template<class Kind, class Entry>
    void ReadBinary(AnimatorController& controller, MemoryCacheReader& cacher, size_t size, Entry entry)
    {
        Kind transfer(kNoTransferFlags, nullptr, kMemTempAlloc);
        transfer.GetCachedReader().InitRead(cacher, 0, size);
        (controller.*entry)(transfer);
        transfer.GetCachedReader().End();
    }

    // Follows every index the way evaluation does, trusting the validation.
    volatile uint32_t s_Sink;
    volatile float s_FloatSink;

    // Serves the any-state transitions and those of a single state. The machine is passed along
    // because a destination is an index into that machine's own arrays.
    void WalkTransitions(const OffsetPtr<TransitionConstant>* transitions, uint32_t count, const StateMachineConstant& machine)
    {
        for (uint32_t t = 0; t < count; ++t)
        {
            const TransitionConstant& transition = *transitions[t];
            for (uint32_t c = 0; c < transition.m_ConditionConstantCount; ++c)
                s_Sink = transition.m_ConditionConstantArray[c]->m_EventID;
            // One number addresses two arrays: below kSelectorStateEncoding it is a state index,
            // from there on a selector state index with the encoding added. kSelectorStateEncoding
            // + 2 is selector state 2.
            const uint32_t destination = transition.m_DestinationState;
            if (destination < kSelectorStateEncoding)
                s_Sink = machine.m_StateConstantArray[destination]->m_NameID;
            else
                s_Sink = machine.m_SelectorStateConstantArray[destination - kSelectorStateEncoding]->m_FullPathID;
        }
    }

    // Goes over the nodes as a flat array and looks only one step down to each child, so it ends
    // after m_NodeCount nodes even if child links form a loop.
    void WalkTree(const BlendTreeConstant& tree)
    {
        for (uint32_t n = 0; n < tree.m_NodeCount; ++n)
        {
            const BlendTreeNodeConstant& node = *tree.m_NodeArray[n];
            for (uint32_t c = 0; c < node.m_ChildCount; ++c)
            {
                // Child indices refer to the whole tree's node array, while c is the place among
                // this node's children and indexes the per-child arrays below.
                s_Sink = tree.m_NodeArray[node.m_ChildIndices[c]]->m_ClipID;
                if (node.m_BlendType == kBlendTree1d)
                    s_FloatSink = node.m_Blend1dData->m_ChildThresholdArray[c];
                else if (node.m_BlendType == kBlendTreeDirect)
                    s_Sink = node.m_BlendDirectData->m_ChildBlendEventIDArray[c];
                else
                {
                    // Any blend type other than 1D and direct is taken as 2D here, so it needs
                    // m_Blend2dData set.
                    const Blend2dDataConstant& data = *node.m_Blend2dData;
                    s_FloatSink = data.m_ChildPositionArray[c].x;
                    // From a simple directional node only the positions are read; the other 2D
                    // types must also have magnitudes, pair tables and neighbour lists.
                    if (node.m_BlendType != kBlendTreeSimpleDirectional2d)
                    {
                        s_FloatSink = data.m_ChildMagnitudeArray[c];
                        // The pair tables are flat squares, m_ChildCount by m_ChildCount, read on
                        // the diagonal. With 3 children, c = 2 gives 2 * 3 + 2 = 8, the last of 9
                        // elements, so a table even one element short would be overrun.
                        s_FloatSink = data.m_ChildPairAvgMagInvArray[c * node.m_ChildCount + c];
                        s_FloatSink = data.m_ChildPairVectorArray[c * node.m_ChildCount + c].y;
                        const MotionNeighborList& list = data.m_ChildNeighborListArray[c];
                        // Neighbours are numbered among this node's children, not among the tree's
                        // nodes.
                        for (uint32_t k = 0; k < list.m_Count; ++k)
                            s_FloatSink = data.m_ChildPositionArray[list.m_NeighborArray[k]].x;
                    }
                }
            }
        }
    }

    // Does no range checks itself, so it may only be given a constant that GetControllerConstant
    // returns after AwakeAfterLoad.
    void Walk(const ControllerConstant& constant)
    {
        for (uint32_t l = 0; l < constant.m_LayerCount; ++l)
        {
            // The layer names a machine by index, and the machine names its default state. That
            // state is read without looking at the count, so a machine used by a layer needs at
            // least one state.
            const StateMachineConstant& machine = *constant.m_StateMachineArray[constant.m_LayerArray[l]->m_StateMachineIndex];
            s_Sink = machine.m_StateConstantArray[machine.m_DefaultState]->m_NameID;
        }
        // Covers the machines that no layer points to as well.
        for (uint32_t m = 0; m < constant.m_StateMachineCount; ++m)
        {
            const StateMachineConstant& machine = *constant.m_StateMachineArray[m];
            WalkTransitions(machine.m_AnyStateTransitionConstantArray.Get(), machine.m_AnyStateTransitionConstantCount, machine);
            for (uint32_t s = 0; s < machine.m_StateConstantCount; ++s)
            {
                const StateConstant& state = *machine.m_StateConstantArray[s];
                WalkTransitions(state.m_TransitionConstantArray.Get(), state.m_TransitionConstantCount, machine);
                // A negative index means no blend tree in that slot: with {-1, 0} only tree 0 is
                // walked.
                for (uint32_t i = 0; i < state.m_BlendTreeConstantIndexCount; ++i)
                    if (state.m_BlendTreeConstantIndexArray[i] >= 0)
                        WalkTree(*state.m_BlendTreeConstantArray[(uint32_t)state.m_BlendTreeConstantIndexArray[i]]);
                // Walks the trees again by position, so those no index refers to are covered too.
                for (uint32_t t = 0; t < state.m_BlendTreeConstantCount; ++t)
                    WalkTree(*state.m_BlendTreeConstantArray[t]);
            }
            // Selector transitions are a type of their own, so their walk is written out here;
            // destinations are encoded as in WalkTransitions.
            for (uint32_t s = 0; s < machine.m_SelectorStateConstantCount; ++s)
            {
                const SelectorStateConstant& selector = *machine.m_SelectorStateConstantArray[s];
                for (uint32_t t = 0; t < selector.m_TransitionConstantCount; ++t)
                {
                    const SelectorTransitionConstant& transition = *selector.m_TransitionConstantArray[t];
                    for (uint32_t c = 0; c < transition.m_ConditionConstantCount; ++c)
                        s_Sink = transition.m_ConditionConstantArray[c]->m_EventID;
                    const uint32_t destination = transition.m_Destination;
                    s_Sink = destination < kSelectorStateEncoding
                                 ? machine.m_StateConstantArray[destination]->m_NameID
                                 : machine.m_SelectorStateConstantArray[destination - kSelectorStateEncoding]->m_FullPathID;
                }
            }
        }
        // The value and default value blocks are followed only when there is a layer, and then
        // both must be present.
        if (constant.m_LayerCount > 0)
            s_Sink = constant.m_Values->m_Count + constant.m_DefaultValues->m_FloatCount;
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartObjectModel, (*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input(data, size);
    const int reader = input.Byte() % kReaderCount;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.resize_without_fill(input.Left(), true);
    if (input.Left() != 0)
        memcpy(bytes.data(), input.Rest(), input.Left());

    {
        AnimatorController controller(kMemTempAlloc);
        MemoryCacheReader cacher(bytes);
        if (reader == kBinary)
            ReadBinary<BinaryReadTransfer>(controller, cacher, bytes.size(), &Object::TransferBinaryRead);
        else if (reader == kSwapped)
            ReadBinary<SwappedBinaryReadTransfer>(controller, cacher, bytes.size(), &Object::TransferSwappedBinaryRead);
        else
        {
            AnimatorController shape(kMemTempAlloc);
            TypeTree tree;
            GenerateTypeTree(shape, tree);
            ConvertingReadTransfer transfer(tree.Root(), cacher, 0, bytes.size(),
                                            reader == kConvertingSwapped ? kSwapEndianess : kNoTransferFlags, kMemTempAlloc);
            controller.TransferConvertingRead(transfer);
            if (transfer.End() > bytes.size())
                fuzz::Fail("the converting read ended past its data");
        }
        // Checked before the after-load step, so it sees what the read itself reserved. The limit
        // is never below one default block, which is what empty data is allowed.
        if (const memory::ChainedAllocator::BlockHeader* first = controller.GetBlobAllocator().GetFirstBlock())
        {
            const size_t stored = bytes.size() * kControllerBlobBytesPerStoredByte;
            const size_t limit = stored > memory::ChainedAllocator::kDefaultBlockSize
                                     ? stored
                                     : (size_t)memory::ChainedAllocator::kDefaultBlockSize;
            if (first->payloadSize > limit)
                fuzz::Fail("the controller blob reserved more than its data");
        }
        // Has to run before the constant is fetched, as this is the validation Walk relies on.
        // When no constant is left, the walk is skipped and the controller is still written back.
        controller.AwakeAfterLoad(0);
        if (const ControllerConstant* constant = controller.GetControllerConstant())
            Walk(*constant);
        dynamic_array<uint8_t> written(kMemTempAlloc);
        WriteObjectToMemory(controller, written);
    }
    // The controller's scope has closed, so it is already destroyed; only bytes is still held.
    fuzz::ReleaseFreedShadow();
    return 0;
}
