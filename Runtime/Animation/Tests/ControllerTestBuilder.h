// Controller constants for the controller playable and Animator tests: states playing one
// clip each through a one-leaf tree (1 s), trigger transitions without duration, one
// state machine per layer.
#pragma once

#include <stdint.h>

#include <vector>

#include "Runtime/Animation/Kinetra/BlendTreeConstant.h"
#include "Runtime/Animation/Kinetra/ControllerConstant.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Animation/Tests/ConstantBlobBuilder.h"

namespace animtest
{
    struct ControllerTestBuilder : ConstantBlobBuilder
    {
        using ConstantBlobBuilder::ConstantBlobBuilder;
        enum : uint32_t { kConditionIf = 1 };

        kinetra::StateConstant* State(uint32_t clip, uint32_t nameID, std::vector<kinetra::TransitionConstant*> transitions = {})
        {
            kinetra::StateConstant* state = New<kinetra::StateConstant>();
            state->m_WriteDefaultValues = true;
            state->m_NameID = nameID;
            state->m_FullPathID = nameID;
            state->m_Speed = 1.0f;
            Links(state->m_TransitionConstantArray, state->m_TransitionConstantCount, transitions);
            int32_t* index = static_cast<int32_t*>(blob.Allocate(sizeof(int32_t), 4));
            *index = 0;
            state->m_BlendTreeConstantIndexArray.Set(index);
            state->m_BlendTreeConstantIndexCount = 1;
            kinetra::BlendTreeNodeConstant* leaf = New<kinetra::BlendTreeNodeConstant>();
            leaf->m_ClipID = clip;
            leaf->m_Duration = 1.0f;
            kinetra::BlendTreeConstant* tree = New<kinetra::BlendTreeConstant>();
            Links(tree->m_NodeArray, tree->m_NodeCount, {leaf});
            Links(state->m_BlendTreeConstantArray, state->m_BlendTreeConstantCount, {tree});
            return state;
        }
        kinetra::TransitionConstant* TriggerTransition(uint32_t destination, uint32_t trigger)
        {
            kinetra::ConditionConstant* condition = New<kinetra::ConditionConstant>();
            condition->m_ConditionMode = kConditionIf;
            condition->m_EventID = trigger;
            kinetra::TransitionConstant* transition = New<kinetra::TransitionConstant>();
            transition->m_DestinationState = destination;
            transition->m_TransitionDuration = 0.0f;
            Links(transition->m_ConditionConstantArray, transition->m_ConditionConstantCount, {condition});
            return transition;
        }
        kinetra::StateMachineConstant* Machine(std::vector<kinetra::StateConstant*> states)
        {
            kinetra::StateMachineConstant* machine = New<kinetra::StateMachineConstant>();
            Links(machine->m_StateConstantArray, machine->m_StateConstantCount, states);
            machine->m_MotionSetCount = 1;
            return machine;
        }
        kinetra::LayerConstant* Layer(uint32_t machine, float weight)
        {
            kinetra::LayerConstant* layer = New<kinetra::LayerConstant>();
            layer->m_StateMachineIndex = machine;
            layer->m_DefaultWeight = weight;
            return layer;
        }
        // The parameters (ID, type, slot) and their default values (all 0).
        kinetra::ValueArray* Parameters(kinetra::ControllerConstant& constant, const std::vector<kinetra::ValueConstant>& entries)
        {
            kinetra::ValueArrayConstant* values =
                kinetra::CreateValueArrayConstant(kinetra::kValueTypeUnset, (uint32_t)entries.size(), blob);
            for (size_t i = 0; i < entries.size(); ++i)
                values->m_ValueArray[(uint32_t)i] = entries[i];
            constant.m_Values.Set(values);
            kinetra::ValueArray* defaults = kinetra::CreateValueArray(*values, blob);
            constant.m_DefaultValues.Set(defaults);
            return defaults;
        }
        static kinetra::ValueConstant Parameter(uint32_t id, uint32_t type, uint32_t index)
        {
            kinetra::ValueConstant entry;
            entry.m_ID = id;
            entry.m_Type = type;
            entry.m_Index = index;
            return entry;
        }
    };
}
