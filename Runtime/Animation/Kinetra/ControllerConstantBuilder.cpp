/*
 * Builds a synthetic ControllerConstant from a ControllerShape, top down: Controller makes the
 * root, Machine fills one state machine per layer, and Transition and Tree fill the records below
 * it. Link, Links and Values do the allocating: they store what they get in an OffsetPtr and note
 * a failure in m_Failed, and the latter two also set the matching count. A step that gets no
 * storage skips its own part while others may go on; Controller tests m_Failed last, so a
 * half-filled constant is never returned.
 */
#include "Runtime/Animation/Kinetra/ControllerConstantBuilder.h"

#include "Runtime/Animation/Kinetra/ConstantArrays.h"
#include "Runtime/Animation/Kinetra/ControllerConstant.h"

namespace kinetra
{
    namespace
    {
        // Storage failures are caught once at the end: every step tolerates null.
        class Builder
        {
        public:
            explicit Builder(memory::Allocator& allocator) : m_Allocator(allocator) {}

            template<class T>
            T* Link(OffsetPtr<T>& link)
            {
                T* target = NewConstant<T>(m_Allocator);
                m_Failed |= target == nullptr;
                link.Set(target);
                return target;
            }

            // n linked default records; false when storage ran out.
            template<class T>
            bool Links(OffsetPtr<OffsetPtr<T>>& array, uint32_t& count, uint32_t n)
            {
                OffsetPtr<T>* elements = NewConstantArray<OffsetPtr<T>>(m_Allocator, n);
                if (elements == nullptr)
                {
                    // A null for n of 0 is not counted as a failure, but it still answers false,
                    // so the caller skips its element work either way.
                    m_Failed |= n > 0;
                    return false;
                }
                array.Set(elements);
                // The count is set before the elements are linked. If a Link below fails, later
                // links stay unset, and the false result keeps the caller from following them.
                count = n;
                for (uint32_t i = 0; i < n; ++i)
                    if (Link(elements[i]) == nullptr)
                        return false;
                return true;
            }

            template<class T>
            T* Values(OffsetPtr<T>& array, uint32_t& count, uint32_t n)
            {
                T* elements = NewConstantArray<T>(m_Allocator, n);
                m_Failed |= elements == nullptr && n > 0;
                array.Set(elements);
                // The count falls back to 0 when storage ran out, so it never promises elements
                // that the array lacks.
                count = elements != nullptr ? n : 0;
                return elements;
            }

            // Node 0 is the root and nodes 1 and 2 are its leaves. clipCount must not be 0,
            // because the leaf clips are taken modulo it.
            void Tree(BlendTreeConstant& tree, uint32_t firstClip, uint32_t clipCount)
            {
                if (!Links(tree.m_NodeArray, tree.m_NodeCount, 3))
                    return;
                BlendTreeNodeConstant& root = *tree.m_NodeArray[0];
                // This is the ID that Controller gives the first parameter, so that parameter
                // drives the blend.
                root.m_BlendEventID = 1;
                if (uint32_t* children = Values(root.m_ChildIndices, root.m_ChildCount, 2))
                {
                    children[0] = 1;
                    children[1] = 2;
                }
                if (Blend1dDataConstant* data = Link(root.m_Blend1dData))
                {
                    // Thresholds run parallel to the root's children, so index 1 belongs to node
                    // 2.
                    if (float* thresholds = Values(data->m_ChildThresholdArray, data->m_ChildCount, 2))
                        thresholds[1] = 1.0f;
                }
                for (uint32_t leaf = 1; leaf <= 2; ++leaf)
                {
                    // With firstClip 2 and three clips, leaf 1 plays clip 2 and leaf 2 wraps to
                    // clip 0. With a single clip both leaves play clip 0.
                    tree.m_NodeArray[leaf]->m_ClipID = (firstClip + leaf - 1) % clipCount;
                    tree.m_NodeArray[leaf]->m_Duration = 1.0f;
                }
            }

            void Transition(TransitionConstant& transition, uint32_t destination)
            {
                transition.m_DestinationState = destination;
                transition.m_TransitionDuration = 0.25f;
                transition.m_HasExitTime = true;
                // The condition names parameter ID 1 and keeps the constructor's mode and its
                // threshold of 0.
                if (Links(transition.m_ConditionConstantArray, transition.m_ConditionConstantCount, 1))
                    transition.m_ConditionConstantArray[0]->m_EventID = 1;
            }

            void Machine(StateMachineConstant& machine, uint32_t layer, const ControllerShape& shape)
            {
                // One motion set goes with the single blend-tree index that each state gets below.
                machine.m_MotionSetCount = 1;
                if (!Links(machine.m_StateConstantArray, machine.m_StateConstantCount, shape.statesPerLayer))
                    return;
                for (uint32_t s = 0; s < shape.statesPerLayer; ++s)
                {
                    StateConstant& state = *machine.m_StateConstantArray[s];
                    // Layer 0 state 2 gets 0x1002 and layer 1 state 0 gets 0x2000. IDs stay
                    // distinct across layers while a layer has at most 0x1000 states.
                    state.m_NameID = 0x1000u * (layer + 1) + s;
                    state.m_Loop = true;
                    // The states form a ring: of three states, state 2 leads back to 0. A lone
                    // state leads to itself.
                    if (Links(state.m_TransitionConstantArray, state.m_TransitionConstantCount, 1))
                        Transition(*state.m_TransitionConstantArray[0], (s + 1) % shape.statesPerLayer);
                    if (int32_t* indices = Values(state.m_BlendTreeConstantIndexArray, state.m_BlendTreeConstantIndexCount, 1))
                        indices[0] = 0;
                    if (Links(state.m_BlendTreeConstantArray, state.m_BlendTreeConstantCount, 1))
                        Tree(*state.m_BlendTreeConstantArray[0], s, shape.clipCount);
                }
                if (Links(machine.m_AnyStateTransitionConstantArray, machine.m_AnyStateTransitionConstantCount, 1))
                    Transition(*machine.m_AnyStateTransitionConstantArray[0], 0);
                if (Links(machine.m_SelectorStateConstantArray, machine.m_SelectorStateConstantCount, 1))
                {
                    SelectorStateConstant& entry = *machine.m_SelectorStateConstantArray[0];
                    entry.m_IsEntry = true;
                    if (Links(entry.m_TransitionConstantArray, entry.m_TransitionConstantCount, 1))
                        entry.m_TransitionConstantArray[0]->m_Destination = 0;
                }
            }

            ControllerConstant* Controller(const ControllerShape& shape)
            {
                ControllerConstant* constant = NewConstant<ControllerConstant>(m_Allocator);
                if (constant == nullptr)
                    return nullptr;
                // The loop follows link l of both arrays, so both must be complete first. With no
                // layers nothing is filled here, and the parameters are still built.
                if (Links(constant->m_StateMachineArray, constant->m_StateMachineCount, shape.layerCount) &&
                    Links(constant->m_LayerArray, constant->m_LayerCount, shape.layerCount))
                {
                    for (uint32_t l = 0; l < shape.layerCount; ++l)
                    {
                        LayerConstant& layer = *constant->m_LayerArray[l];
                        layer.m_StateMachineIndex = l;
                        layer.m_Binding = 0x100u + l;
                        // Only the first layer starts with full weight; the others start at 0.
                        layer.m_DefaultWeight = l == 0 ? 1.0f : 0.0f;
                        Machine(*constant->m_StateMachineArray[l], l, shape);
                    }
                }
                ValueArrayConstant* parameters = CreateValueArrayConstant(kValueTypeFloat, shape.parameterCount, m_Allocator);
                m_Failed |= parameters == nullptr;
                constant->m_Values.Set(parameters);
                for (uint32_t i = 0; parameters != nullptr && i < parameters->m_Count; ++i)
                    parameters->m_ValueArray[i].m_ID = i + 1;
                if (ValueArray* defaults = Link(constant->m_DefaultValues))
                {
                    // Values stand in parameter order: the parameter with ID 3 is at index 2 and
                    // defaults to 2.0.
                    if (float* values = Values(defaults->m_FloatValues, defaults->m_FloatCount, shape.parameterCount))
                        for (uint32_t i = 0; i < shape.parameterCount; ++i)
                            values[i] = (float)i;
                }
                return m_Failed ? nullptr : constant;
            }

        private:
            memory::Allocator& m_Allocator;
            bool m_Failed = false;
        };
    }

    ControllerConstant* BuildControllerConstant(const ControllerShape& shape, memory::Allocator& allocator)
    {
        // Machine and Tree use these two counts as divisors of a modulo, so zero has to be turned
        // away before building starts.
        if (shape.clipCount == 0 || shape.statesPerLayer == 0)
            return nullptr;
        Builder builder(allocator);
        return builder.Controller(shape);
    }
}
