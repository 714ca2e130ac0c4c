/*
 * Defines how animator controller data is serialized and how it is checked after loading. Each
 * Transfer template visits its type's fields in a fixed order, nested arrays included, and
 * StateConstant's also converts data stored in older versions. ValidateControllerConstant then
 * walks the same hierarchy, from state machines through states, transitions and blend trees to
 * layers, testing pointers, indices and array sizes. The walk stops at the first failure, which is
 * logged once and returned as false. State machines are checked before layers, because the layer
 * checks dereference the machines they name.
 */
#include "Runtime/Animation/Kinetra/ControllerConstant.h"

#include "Runtime/Animation/Kinetra/ConstantArrays.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

namespace kinetra
{
    // [SECTION] Transfers
    template<class TransferFunction>
    void SkeletonMaskElement::Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_PathHash, "m_PathHash");
        transfer.Transfer(m_Weight, "m_Weight");
    }

    template<class TransferFunction>
    void SkeletonMask::Transfer(TransferFunction& transfer)
    {
        // The array and its count travel as one item, so m_Count is not transferred separately.
        TransferConstantArray(transfer, m_Data, m_Count, "m_Data");
    }

    template<class TransferFunction>
    void LayerConstant::Transfer(TransferFunction& transfer)
    {
        // Both indices are plain numbers here. ControllerChecker later tests the first against the
        // controller's machine array and the second against the chosen machine's motion set count.
        transfer.Transfer(m_StateMachineIndex, "m_StateMachineIndex");
        transfer.Transfer(m_StateMachineMotionSetIndex, "m_StateMachineMotionSetIndex");
        transfer.Transfer(m_BodyMask, "m_BodyMask");
        transfer.Transfer(m_SkeletonMask, "m_SkeletonMask");
        transfer.Transfer(m_Binding, "m_Binding");
        // The string is handed over as the field's name exactly as written, cast included. It is
        // data rather than code, so tidying it changes the name the transfer sees.
        transfer.Transfer(m_LayerBlendingMode, "(int&)m_LayerBlendingMode");
        transfer.Transfer(m_DefaultWeight, "m_DefaultWeight");
        transfer.Transfer(m_IKPass, "m_IKPass");
        transfer.Transfer(m_SyncedLayerAffectsTiming, "m_SyncedLayerAffectsTiming");
        // Realigns after the trailing flags, so whatever is transferred next starts on an aligned
        // position.
        transfer.Align();
    }

    template<class TransferFunction>
    void ConditionConstant::Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ConditionMode, "m_ConditionMode");
        transfer.Transfer(m_EventID, "m_EventID");
        transfer.Transfer(m_EventThreshold, "m_EventThreshold");
        transfer.Transfer(m_ExitTime, "m_ExitTime");
    }

    template<class TransferFunction>
    void TransitionConstant::Transfer(TransferFunction& transfer)
    {
        TransferConstantArray(transfer, m_ConditionConstantArray, m_ConditionConstantCount, "m_ConditionConstantArray");
        // Holds either a state index or, from kSelectorStateEncoding upwards, a selector index
        // plus that constant. ControllerChecker::Destination shows the decoding.
        transfer.Transfer(m_DestinationState, "m_DestinationState");
        transfer.Transfer(m_FullPathID, "m_FullPathID");
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_UserID, "m_UserID");
        transfer.Transfer(m_TransitionDuration, "m_TransitionDuration");
        transfer.Transfer(m_TransitionOffset, "m_TransitionOffset");
        transfer.Transfer(m_ExitTime, "m_ExitTime");
        transfer.Transfer(m_HasExitTime, "m_HasExitTime");
        transfer.Transfer(m_HasFixedDuration, "m_HasFixedDuration");
        // There are two alignment points in this type, one after each run of flags. Moving a field
        // across either one, or dropping one, changes the stored layout.
        transfer.Align();
        transfer.Transfer(m_InterruptionSource, "m_InterruptionSource");
        transfer.Transfer(m_OrderedInterruption, "m_OrderedInterruption");
        transfer.Transfer(m_CanTransitionToSelf, "m_CanTransitionToSelf");
        transfer.Align();
    }

    template<class TransferFunction>
    void SelectorTransitionConstant::Transfer(TransferFunction& transfer)
    {
        // The destination precedes the conditions here, the reverse of TransitionConstant. The two
        // types are laid out independently, so their orders must not be unified.
        transfer.Transfer(m_Destination, "m_Destination");
        TransferConstantArray(transfer, m_ConditionConstantArray, m_ConditionConstantCount, "m_ConditionConstantArray");
    }

    template<class TransferFunction>
    void SelectorStateConstant::Transfer(TransferFunction& transfer)
    {
        TransferConstantArray(transfer, m_TransitionConstantArray, m_TransitionConstantCount, "m_TransitionConstantArray");
        transfer.Transfer(m_FullPathID, "m_FullPathID");
        transfer.Transfer(m_IsEntry, "m_IsEntry");
        transfer.Align();
    }

    // StateConstant::Transfer reads these lists when it converts data of version 2 or below;
    // current states do not hold them.
    template<class TransferFunction>
    void LeafInfoConstant::Transfer(TransferFunction& transfer)
    {
        TransferConstantArray(transfer, m_IDArray, m_Count, "m_IDArray");
        transfer.Transfer(m_IndexOffset, "m_IndexOffset");
    }

    namespace
    {
        // Older states named their blend-tree clips by ID; the leaf lists give each ID its
        // index: the ID at position l of leaf k becomes k's offset + l, the last match winning.
        void RenumberLeafClips(StateConstant& state, const LeafInfoConstant* leaves, uint32_t leafCount)
        {
            // Without leaf lists there is nothing to map, so the nodes keep the clip values they
            // were read with.
            if (leafCount == 0)
                return;
            for (uint32_t t = 0; t < state.m_BlendTreeConstantCount; ++t)
            {
                const BlendTreeConstant* tree = state.m_BlendTreeConstantArray[t].Get();
                // Missing trees and nodes are passed over here because this step only converts.
                // ControllerChecker is what reports them.
                if (tree == nullptr)
                    continue;
                for (uint32_t n = 0; n < tree->m_NodeCount; ++n)
                {
                    BlendTreeNodeConstant* node = tree->m_NodeArray[n].Get();
                    if (node == nullptr)
                        continue;
                    // The ID is copied first because m_ClipID is overwritten inside the loops. Say
                    // leaf 0 has offset 0 and IDs {7, 9}, and leaf 1 has offset 2 and IDs {1}. A
                    // node storing 9 becomes 0 + 1 = 1; comparing against the live field would
                    // then match leaf 1's ID 1 and turn it into 2. An ID found in no leaf stays as
                    // it is.
                    const uint32_t storedID = node->m_ClipID;
                    for (uint32_t k = 0; k < leafCount; ++k)
                    {
                        for (uint32_t l = 0; l < leaves[k].m_Count; ++l)
                        {
                            if (leaves[k].m_IDArray[l] == storedID)
                                node->m_ClipID = leaves[k].m_IndexOffset + l;
                        }
                    }
                }
            }
        }
    }

    template<class TransferFunction>
    void StateConstant::Transfer(TransferFunction& transfer)
    {
        // Declares the current version before any field is transferred. The conversions below
        // compare the stored version with older ones, so a layout change needs a higher number
        // here and a matching branch.
        transfer.SetVersion(3);
        TransferConstantArray(transfer, m_TransitionConstantArray, m_TransitionConstantCount, "m_TransitionConstantArray");
        // Each entry is an index into m_BlendTreeConstantArray, or -1 for no tree, as
        // ControllerChecker::State enforces.
        TransferConstantArray(transfer, m_BlendTreeConstantIndexArray, m_BlendTreeConstantIndexCount,
                              "m_BlendTreeConstantIndexArray");
        TransferConstantArray(transfer, m_BlendTreeConstantArray, m_BlendTreeConstantCount, "m_BlendTreeConstantArray");
        transfer.Transfer(m_NameID, "m_NameID");
        transfer.Transfer(m_PathID, "m_PathID");
        transfer.Transfer(m_FullPathID, "m_FullPathID");
        transfer.Transfer(m_TagID, "m_TagID");
        transfer.Transfer(m_SpeedParamID, "m_SpeedParamID");
        transfer.Transfer(m_MirrorParamID, "m_MirrorParamID");
        transfer.Transfer(m_CycleOffsetParamID, "m_CycleOffsetParamID");
        transfer.Transfer(m_Speed, "m_Speed");
        transfer.Transfer(m_CycleOffset, "m_CycleOffset");
        // This branch is compiled only for transfers that can convert old data. The field is still
        // transferred above, but a value from version 1 or earlier is discarded and replaced by
        // zero.
        if constexpr (TransferFunction::IsConvertingRead())
        {
            if (transfer.IsStoredVersionAtMost(1))
                m_CycleOffset = 0.0f;
        }
        transfer.Transfer(m_IKOnFeet, "m_IKOnFeet");
        transfer.Transfer(m_WriteDefaultValues, "m_WriteDefaultValues");
        transfer.Transfer(m_Loop, "m_Loop");
        transfer.Transfer(m_Mirror, "m_Mirror");
        transfer.Align();
        // Runs last because the renumbering edits nodes inside m_BlendTreeConstantArray, which
        // must already have been read. Version 3 data holds clip indices already and skips this.
        if constexpr (TransferFunction::IsConvertingRead())
        {
            if (transfer.IsStoredVersionAtMost(2))
            {
                // Scratch in the transfer's allocator: the leaf lists are not part of the state.
                uint32_t leafCount = 0;
                OffsetPtr<LeafInfoConstant> leaves;
                TransferConstantArray(transfer, leaves, leafCount, "m_LeafInfoArray");
                RenumberLeafClips(*this, leaves.Get(), leafCount);
            }
        }
    }

    template<class TransferFunction>
    void StateMachineConstant::Transfer(TransferFunction& transfer)
    {
        TransferConstantArray(transfer, m_StateConstantArray, m_StateConstantCount, "m_StateConstantArray");
        TransferConstantArray(transfer, m_AnyStateTransitionConstantArray, m_AnyStateTransitionConstantCount,
                              "m_AnyStateTransitionConstantArray");
        TransferConstantArray(transfer, m_SelectorStateConstantArray, m_SelectorStateConstantCount,
                              "m_SelectorStateConstantArray");
        // An index into m_StateConstantArray. It has to be in range only when the machine has
        // states.
        transfer.Transfer(m_DefaultState, "m_DefaultState");
        transfer.Transfer(m_MotionSetCount, "m_MotionSetCount");
    }

    template<class TransferFunction>
    void ControllerConstant::Transfer(TransferFunction& transfer)
    {
        // Layers refer to state machines by index rather than by pointer, so they can be
        // transferred before the machines exist.
        TransferConstantArray(transfer, m_LayerArray, m_LayerCount, "m_LayerArray");
        TransferConstantArray(transfer, m_StateMachineArray, m_StateMachineCount, "m_StateMachineArray");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_DefaultValues, "m_DefaultValues");
    }

    // [SECTION] Validation
    namespace
    {
        // Walks one controller and returns false at the first problem. Each method logs through
        // Fail or passes on a false that a nested call has already logged, so a rejected
        // controller produces a single message. Callers must not call Fail again after a nested
        // check fails.
        class ControllerChecker
        {
        public:
            ControllerChecker(uint32_t clipCount, const char* ownerName) : m_ClipCount(clipCount), m_OwnerName(ownerName) {}

            // Always returns false, so a check can be written as "condition || Fail(text)", where
            // short-circuiting logs only if the condition does not hold.
            bool Fail(const char* what)
            {
                // A null owner name is replaced by an empty string, since passing null to %s is
                // undefined. The formatted temporary lives until the end of the full expression,
                // so its c_str() is valid for the call.
                ErrorString(Format("The animator controller '%s' holds corrupted data (%s); it will not play",
                                   m_OwnerName != nullptr ? m_OwnerName : "", what).c_str());
                return false;
            }

            bool Conditions(const OffsetPtr<ConditionConstant>* conditions, uint32_t count)
            {
                for (uint32_t i = 0; i < count; ++i)
                    if (conditions[i].IsNull())
                        return Fail("a condition is missing");
                return true;
            }

            // Splits the encoded destination into its two ranges. A value below
            // kSelectorStateEncoding must be a state index of this machine; kSelectorStateEncoding
            // + 2 means selector 2 and needs at least three selectors. The subtraction cannot
            // wrap, because smaller values have returned already.
            bool Destination(uint32_t destination, const StateMachineConstant& machine)
            {
                if (destination < kSelectorStateEncoding)
                    return destination < machine.m_StateConstantCount || Fail("a transition leads to no state");
                return destination - kSelectorStateEncoding < machine.m_SelectorStateConstantCount ||
                       Fail("a transition leads to no selector");
            }

            // Serves both a state's own transitions and the machine's any-state transitions.
            // Destinations are relative to the machine passed in, so it must be the one that owns
            // the transitions.
            bool Transitions(const OffsetPtr<TransitionConstant>* transitions, uint32_t count, const StateMachineConstant& machine)
            {
                for (uint32_t i = 0; i < count; ++i)
                {
                    const TransitionConstant* transition = transitions[i].Get();
                    if (transition == nullptr)
                        return Fail("a transition is missing");
                    if (!Conditions(transition->m_ConditionConstantArray.Get(), transition->m_ConditionConstantCount) ||
                        !Destination(transition->m_DestinationState, machine))
                        return false;
                }
                return true;
            }

            // Checks that the data block belonging to the node's blend type exists and covers
            // every child. Larger blocks are accepted, as only the first m_ChildCount entries are
            // required.
            bool ChildData(const BlendTreeNodeConstant& node)
            {
                const uint32_t children = node.m_ChildCount;
                // A node without children blends nothing, so neither its blend type nor its data
                // blocks are examined.
                if (children == 0)
                    return true;
                switch (node.m_BlendType)
                {
                    case kBlendTree1d:
                        return (node.m_Blend1dData.Get() != nullptr && node.m_Blend1dData->m_ChildCount >= children) ||
                               Fail("a 1D blend lacks thresholds");
                    case kBlendTreeSimpleDirectional2d:
                    case kBlendTreeFreeformDirectional2d:
                    case kBlendTreeFreeformCartesian2d:
                        return Blend2d(node.m_Blend2dData.Get(), node.m_BlendType, children);
                    case kBlendTreeDirect:
                        return (node.m_BlendDirectData.Get() != nullptr && node.m_BlendDirectData->m_ChildCount >= children) ||
                               Fail("a direct blend lacks parameters");
                    // An unlisted type is rejected because there is no way to tell which data
                    // block it would need. A new blend type must get a case here or its
                    // controllers will fail.
                    default:
                        return Fail("a blend tree node has an unknown blend type");
                }
            }

            bool Blend2d(const Blend2dDataConstant* data, uint32_t type, uint32_t children)
            {
                // The null test comes first, as everything below dereferences data.
                if (data == nullptr || data->m_ChildCount < children)
                    return Fail("a 2D blend lacks positions");
                // The simple directional type needs only the positions; the precomputed tables
                // below are required for the two freeform types.
                if (type == kBlendTreeSimpleDirectional2d)
                    return true;
                // The pair tables hold one entry per ordered pair of children, so 3 children need
                // 9. The product is widened to 64 bits because 65536 children would give
                // 4294967296, which wraps to 0 in 32 bits and would let empty tables pass.
                const uint64_t pairs = (uint64_t)children * children;
                if (data->m_ChildMagnitudeCount < children || data->m_ChildPairAvgMagInvCount < pairs ||
                    data->m_ChildPairVectorCount < pairs || data->m_ChildNeighborListCount < children)
                    return Fail("a freeform 2D blend lacks its precomputed data");
                // Reading the lists is valid only after the count test above has shown there is
                // one per child. Neighbours are child positions, not node indices: with 4
                // children, 0 to 3 pass. An empty list passes.
                for (uint32_t i = 0; i < children; ++i)
                {
                    const MotionNeighborList& list = data->m_ChildNeighborListArray[i];
                    for (uint32_t j = 0; j < list.m_Count; ++j)
                        if (list.m_NeighborArray[j] >= children)
                            return Fail("a 2D blend names a neighbour it lacks");
                }
                return true;
            }

            bool Tree(const BlendTreeConstant& tree)
            {
                for (uint32_t n = 0; n < tree.m_NodeCount; ++n)
                {
                    const BlendTreeNodeConstant* node = tree.m_NodeArray[n].Get();
                    if (node == nullptr)
                        return Fail("a blend tree node is missing");
                    // Child entries index the tree's own node array, so in a tree of 3 nodes only
                    // 0 to 2 are accepted.
                    for (uint32_t c = 0; c < node->m_ChildCount; ++c)
                        if (node->m_ChildIndices[c] >= tree.m_NodeCount)
                            return Fail("a blend tree names a node it lacks");
                    if (!ChildData(*node))
                        return false;
                    // kNoBlendClip marks a node without a clip and is exempt from the range test.
                    // Any other value must be below the clip count, so with 0 clips only the
                    // marker passes. An old clip ID that found no leaf match is held to the same
                    // test.
                    if (node->m_ClipID != kNoBlendClip && node->m_ClipID >= m_ClipCount)
                        return Fail("a blend tree names a clip the controller lacks");
                }
                return true;
            }

            // Takes the owning machine as well, because the state's transitions name destinations
            // within it.
            bool State(const StateConstant& state, const StateMachineConstant& machine)
            {
                if (!Transitions(state.m_TransitionConstantArray.Get(), state.m_TransitionConstantCount, machine))
                    return false;
                for (uint32_t t = 0; t < state.m_BlendTreeConstantCount; ++t)
                {
                    const BlendTreeConstant* tree = state.m_BlendTreeConstantArray[t].Get();
                    if (tree == nullptr)
                        return Fail("a blend tree is missing");
                    if (!Tree(*tree))
                        return false;
                }
                for (uint32_t i = 0; i < state.m_BlendTreeConstantIndexCount; ++i)
                {
                    // Kept signed so that -1 can stand for no tree. With 2 trees, -1, 0 and 1 pass
                    // while -2 and 2 fail; the negative test precedes the cast to unsigned.
                    const int32_t index = state.m_BlendTreeConstantIndexArray[i];
                    if (index != -1 && (index < 0 || (uint32_t)index >= state.m_BlendTreeConstantCount))
                        return Fail("a state names a blend tree it lacks");
                }
                return true;
            }

            bool Machine(const StateMachineConstant& machine)
            {
                // A machine without states has no valid default, so the test is skipped for it.
                // Such a machine is rejected later only if a layer plays it.
                if (machine.m_StateConstantCount > 0 && machine.m_DefaultState >= machine.m_StateConstantCount)
                    return Fail("a default state is missing");
                for (uint32_t s = 0; s < machine.m_StateConstantCount; ++s)
                {
                    const StateConstant* state = machine.m_StateConstantArray[s].Get();
                    if (state == nullptr)
                        return Fail("a state is missing");
                    if (!State(*state, machine))
                        return false;
                }
                if (!Transitions(machine.m_AnyStateTransitionConstantArray.Get(), machine.m_AnyStateTransitionConstantCount,
                                 machine))
                    return false;
                // Selector transitions are a separate type, so they are walked here instead of
                // through Transitions, but they share its condition and destination checks. A
                // selector may therefore lead to a state or to another selector.
                for (uint32_t s = 0; s < machine.m_SelectorStateConstantCount; ++s)
                {
                    const SelectorStateConstant* selector = machine.m_SelectorStateConstantArray[s].Get();
                    if (selector == nullptr)
                        return Fail("a selector is missing");
                    for (uint32_t t = 0; t < selector->m_TransitionConstantCount; ++t)
                    {
                        const SelectorTransitionConstant* transition = selector->m_TransitionConstantArray[t].Get();
                        if (transition == nullptr)
                            return Fail("a selector transition is missing");
                        if (!Conditions(transition->m_ConditionConstantArray.Get(), transition->m_ConditionConstantCount) ||
                            !Destination(transition->m_Destination, machine))
                            return false;
                    }
                }
                return true;
            }

            // A controller with no machines and no layers passes, since both loops are empty and
            // the parameter test applies only when there are layers.
            bool Controller(const ControllerConstant& constant)
            {
                for (uint32_t m = 0; m < constant.m_StateMachineCount; ++m)
                {
                    const StateMachineConstant* machine = constant.m_StateMachineArray[m].Get();
                    if (machine == nullptr)
                        return Fail("a state machine is missing");
                    if (!Machine(*machine))
                        return false;
                    // One motion set per layer that plays the machine: more would only size
                    // records (per motion set) from an unchecked count.
                    if (machine->m_MotionSetCount > constant.m_LayerCount)
                        return Fail("a state machine has more motion sets than the controller has layers");
                }
                for (uint32_t l = 0; l < constant.m_LayerCount; ++l)
                {
                    const LayerConstant* layer = constant.m_LayerArray[l].Get();
                    if (layer == nullptr)
                        return Fail("a layer is missing");
                    if (layer->m_StateMachineIndex >= constant.m_StateMachineCount)
                        return Fail("a layer names a state machine the controller lacks");
                    // Dereferenced without a null test: the first loop has rejected missing
                    // machines, and the index was bounded just above. This loop must stay after
                    // that one.
                    const StateMachineConstant& machine = *constant.m_StateMachineArray[layer->m_StateMachineIndex];
                    if (machine.m_StateConstantCount == 0)
                        return Fail("a layer plays a state machine without states");
                    if (layer->m_StateMachineMotionSetIndex >= machine.m_MotionSetCount && machine.m_MotionSetCount > 0)
                        return Fail("a layer names a motion set its state machine lacks");
                }
                // Parameters are required only once a layer exists; without layers both blocks may
                // be null.
                if (constant.m_LayerCount > 0 && (constant.m_Values.IsNull() || constant.m_DefaultValues.IsNull()))
                    return Fail("the parameters are missing");
                return true;
            }

        private:
            uint32_t m_ClipCount;
            // Borrowed, not copied, so the string must outlive the checker. May be null.
            const char* m_OwnerName;
        };
    }

    // The clip count is the exclusive upper bound for clip indices in blend trees, so it must
    // describe the clips this controller will be used with. The owner name appears only in the log
    // message. The constant is not modified, and a false result has already been logged.
    bool ValidateControllerConstant(const ControllerConstant& constant, uint32_t clipCount, const char* ownerName)
    {
        ControllerChecker checker(clipCount, ownerName);
        return checker.Controller(constant);
    }
}

// The Transfer bodies are templates defined in this source file, so other translation units depend
// on the instantiations provided here. Each type with a Transfer above has its own line, and a new
// one needs the same.
MORVA_EXPORT_TRANSFER_TEMPLATE(kinetra::SkeletonMaskElement)
MORVA_EXPORT_TRANSFER_TEMPLATE(kinetra::SkeletonMask)
MORVA_EXPORT_TRANSFER_TEMPLATE(kinetra::LayerConstant)
MORVA_EXPORT_TRANSFER_TEMPLATE(kinetra::ConditionConstant)
MORVA_EXPORT_TRANSFER_TEMPLATE(kinetra::TransitionConstant)
MORVA_EXPORT_TRANSFER_TEMPLATE(kinetra::SelectorTransitionConstant)
MORVA_EXPORT_TRANSFER_TEMPLATE(kinetra::SelectorStateConstant)
MORVA_EXPORT_TRANSFER_TEMPLATE(kinetra::LeafInfoConstant)
MORVA_EXPORT_TRANSFER_TEMPLATE(kinetra::StateConstant)
MORVA_EXPORT_TRANSFER_TEMPLATE(kinetra::StateMachineConstant)
MORVA_EXPORT_TRANSFER_TEMPLATE(kinetra::ControllerConstant)
