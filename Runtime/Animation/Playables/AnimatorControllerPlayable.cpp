#include "Runtime/Animation/Playables/AnimatorControllerPlayable.h"

#include <string.h>

#include "Runtime/Animation/Controller/RuntimeAnimatorController.h"
#include "Runtime/Animation/Director/PlayableGraph.h"
#include "Runtime/Animation/Kinetra/ClipBindingSet.h"
#include "Runtime/Animation/Kinetra/ControllerConstant.h"
#include "Runtime/Animation/Kinetra/ControllerRecords.h"
#include "Runtime/Animation/Kinetra/StateMachine.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Animation/Playables/AnimationClipPlayable.h"
#include "Runtime/Animation/Playables/AnimationLayerMixerPlayable.h"
#include "Runtime/Animation/Playables/AnimationMixerPlayable.h"
#include "Runtime/Animation/Playables/AnimationPosePlayable.h"
#include "Runtime/Animation/Playables/AnimationStateMachineMixerPlayable.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Scripting/ManagedClassLookup.h"

namespace
{
    const char kInvalidControllerWarning[] = "The Animator Controller (%s) you have used is not valid. Animations will not play";
    const int32_t kLayerBlendingAdditive = 1;
    const float kCurrentStateWeight = 1.0f;

    bool CanSendThroughRecord(void* context)
    {
        return CanSendBehaviourMessages(*static_cast<BehaviourMessageRecord*>(context));
    }

    void SendThroughRecord(void* context, uint32_t fullPathID, int32_t layer, int32_t message)
    {
        SendStateMachineBehaviourMessage(*static_cast<BehaviourMessageRecord*>(context), fullPathID, layer, message);
    }

    // Zeroed, or null when refused.
    void* AllocateZeroed(kinetra::memory::Allocator& allocator, size_t count, size_t size)
    {
        if (count == 0)
            return nullptr;
        void* block = allocator.Allocate(count * size, 8);
        if (block != nullptr)
            memset(block, 0, count * size);
        return block;
    }

    bool ConnectWeighted(Playable* source, Playable* destination, float weight)
    {
        if (!Playable::Connect(source, destination, -1, -1))
            return false;
        destination->SetInputWeight(destination->GetInputCount() - 1, weight);
        return true;
    }
}

AnimatorControllerPlayable* AnimatorControllerPlayable::Create(PlayableGraph& graph)
{
    return graph.CreatePlayable<AnimatorControllerPlayable>();
}

AnimatorControllerPlayable::AnimatorControllerPlayable() : m_Behaviours(kMemAnimation)
{
    // The controller runs its sub-graph itself.
    ClearFlag(kPlayableTraverseInputs);
    m_MessageRecord.m_ControllerPlayable = this;
    m_MessageRecord.m_Sender = this;
}

AnimatorControllerPlayable::~AnimatorControllerPlayable()
{
    FreeGraph();
    FreeRuntimeRecords();
}

ScriptingClassPtr AnimatorControllerPlayable::GetManagedClass() const
{
    const AnimationManagedClassLookup* lookup = GetAnimationManagedClassLookup();
    return lookup != nullptr ? lookup->animatorControllerPlayable : nullptr;
}

bool AnimatorControllerPlayable::IsManagedClass(ScriptingClassPtr managedClass) const
{
    return managedClass == GetManagedClass() || AnimationPlayable::IsManagedClass(managedClass);
}

void AnimatorControllerPlayable::PrepareFrame(const DirectorVisitorInfo& visitor)
{
    Update(visitor.data != nullptr ? (float)visitor.data->deltaTime : 0.0f);
}

void AnimatorControllerPlayable::OnDestroy()
{
    FreeGraph();
    FreeRuntimeRecords();
    Unbind();
    AnimationPlayable::OnDestroy();
}

void AnimatorControllerPlayable::CollectControllerPlayables(dynamic_array<AnimatorControllerPlayable*>& playables)
{
    playables.push_back(this);
}

const StateMachineBehaviourVectorDescription* AnimatorControllerPlayable::GetBehaviourDescription() const
{
    return m_Controller != nullptr ? m_Controller->GetStateMachineBehaviourDescription() : nullptr;
}

const StateMachineMixerList* AnimatorControllerPlayable::GetStateMachineMixers(uint32_t stateMachine) const
{
    return stateMachine < m_MixerListCount ? &m_MixerLists[stateMachine] : nullptr;
}

void AnimatorControllerPlayable::SetController(RuntimeAnimatorController* controller)
{
    if (controller == m_Controller)
        return;
    FreeGraph();
    FreeRuntimeRecords();
    m_Controller = controller;
    CreateRuntimeRecords();
    BuildGraph();
    m_Dirty = 1;
    m_MultiThreaded = controller != nullptr && controller->IsMultiThreaded() ? 1 : 0;
}

// [SECTION] Runtime records
void AnimatorControllerPlayable::CreateRuntimeRecords()
{
    if (m_Controller == nullptr)
        return;
    const kinetra::ControllerConstant* constant = m_Controller->GetControllerConstant();
    if (constant == nullptr)
    {
        WarningString(Format(kInvalidControllerWarning, m_Controller->GetName()).c_str());
        return;
    }
    kinetra::memory::Allocator& allocator = GetAllocator();
    m_Memory.m_Input = kinetra::CreateControllerInput(*constant, allocator);
    m_Memory.m_ControllerMemory = kinetra::CreateControllerMemory(*constant, allocator);
    m_Memory.m_Workspace = kinetra::CreateControllerWorkspace(*constant, allocator);
    m_Memory.m_CompactSize = 0;
    // A refusal leaves nothing half made: the playable stays uninitialised.
    if (m_Memory.m_Input == nullptr || m_Memory.m_ControllerMemory == nullptr || m_Memory.m_Workspace == nullptr)
    {
        FreeRuntimeRecords();
        return;
    }
    m_Memory.m_Constant = constant;
}

void AnimatorControllerPlayable::FreeRuntimeRecords()
{
    kinetra::memory::Allocator& allocator = GetAllocator();
    kinetra::DestroyControllerWorkspace(m_Memory.m_Workspace, allocator);
    if (m_Memory.m_CompactSize != 0)
        allocator.Deallocate(m_Memory.m_ControllerMemory);
    else
        kinetra::DestroyControllerMemory(m_Memory.m_ControllerMemory, allocator);
    kinetra::DestroyControllerInput(m_Memory.m_Input, allocator);
    m_Memory = Memory();
}

// [SECTION] Sub-graph
void AnimatorControllerPlayable::FreeGraph()
{
    if (m_LayerMixer != nullptr && GetGraph() != nullptr)
        GetGraph()->DestroySubgraph(m_LayerMixer->GetHandle());
    m_LayerMixer = nullptr;
    kinetra::memory::Allocator& allocator = GetAllocator();
    for (uint32_t i = 0; i < m_MixerListCount; ++i)
        if (m_MixerLists[i].m_Mixers != nullptr)
            allocator.Deallocate(m_MixerLists[i].m_Mixers);
    if (m_MixerLists != nullptr)
        allocator.Deallocate(m_MixerLists);
    m_MixerLists = nullptr;
    m_MixerListCount = 0;
}

void AnimatorControllerPlayable::BuildGraph()
{
    const kinetra::ControllerConstant* constant = m_Memory.m_Constant;
    PlayableGraph* graph = GetGraph();
    if (constant == nullptr || graph == nullptr)
        return;
    m_LayerMixer = AnimationLayerMixerPlayable::Create(*graph);
    // Port 0 again after a controller change (the old mixer left it empty): updates read input 0.
    Playable::Connect(m_LayerMixer, this, -1, GetInputCount() > 0 ? 0 : -1);

    kinetra::memory::Allocator& allocator = GetAllocator();
    m_MixerLists = static_cast<StateMachineMixerList*>(AllocateZeroed(allocator, constant->m_StateMachineCount, sizeof(StateMachineMixerList)));
    m_MixerListCount = m_MixerLists != nullptr ? constant->m_StateMachineCount : 0;
    for (uint32_t j = 0; j < m_MixerListCount; ++j)
    {
        const uint32_t count = constant->m_StateMachineArray[j]->m_MotionSetCount;
        m_MixerLists[j].m_Mixers = static_cast<AnimationStateMachineMixerPlayable**>(
            AllocateZeroed(allocator, count, sizeof(AnimationStateMachineMixerPlayable*)));
        m_MixerLists[j].m_Count = m_MixerLists[j].m_Mixers != nullptr ? count : 0;
    }

    kinetra::ControllerMemory& memory = *m_Memory.m_ControllerMemory;
    for (uint32_t i = 0; i < constant->m_LayerCount; ++i)
    {
        const kinetra::LayerConstant& layer = *constant->m_LayerArray[i];
        const uint32_t j = layer.m_StateMachineIndex;
        const uint32_t m = layer.m_StateMachineMotionSetIndex;
        memory.m_StateMachineMemory[j]->m_InInterruptedTransition = false;
        AnimationStateMachineMixerPlayable* machineMixer = AnimationStateMachineMixerPlayable::Create(*graph);
        ConnectWeighted(machineMixer, m_LayerMixer, i == 0 ? 1.0f : memory.m_LayerWeights[i]);
        AnimationMixerPlayable* stateMixers[2] = { AnimationMixerPlayable::Create(*graph), AnimationMixerPlayable::Create(*graph) };
        ConnectWeighted(stateMixers[0], machineMixer, kCurrentStateWeight);
        ConnectWeighted(stateMixers[1], machineMixer, 0.0f);
        ConnectWeighted(AnimationPosePlayable::Create(*graph), machineMixer, 0.0f);
        machineMixer->SetMode(AnimationStateMachineMixerPlayable::kModeNormal);
        const uint32_t clipCount = m_Memory.m_Workspace->m_StateMachineWorkspaces[j]->m_MaxBlendTreeNodes;
        for (AnimationMixerPlayable* stateMixer : stateMixers)
        {
            for (uint32_t n = 0; n < clipCount; ++n)
                ConnectWeighted(AnimationClipPlayable::Create(*graph), stateMixer, 0.0f);
            ConnectWeighted(AnimationPosePlayable::Create(*graph), stateMixer, 0.0f);
        }
        if (m < m_MixerLists[j].m_Count)
            m_MixerLists[j].m_Mixers[m] = machineMixer;
    }

    for (uint32_t j = 0; j < constant->m_StateMachineCount; ++j)
    {
        memset(m_Memory.m_Workspace->m_ConsumedFlags, 0, m_Memory.m_Workspace->m_ConsumedFlagCount);
        RunStateMachine(j, 0.0f, true);
    }
    ApplyLayerWeights();
}

// [SECTION] Update
bool AnimatorControllerPlayable::HasLayerMixerInput() const
{
    return GetInputCount() > 0 && GetInput(0).peer != nullptr;
}

void AnimatorControllerPlayable::Update(float deltaTime)
{
    kinetra::ControllerMemory* memory = m_Memory.m_ControllerMemory;
    if (memory == nullptr || !HasLayerMixerInput() || memory->m_InPlayback)
        return;
    if (deltaTime != 0.0f && memory->m_FirstEval == kinetra::kControllerNeverEvaluated)
        memory->m_FirstEval = kinetra::kControllerFirstEvaluation;
    UpdateStateMachines(deltaTime);

    AnimationPlayable* root = this;
    while (root->GetOutputCount() == 1)
    {
        AnimationPlayable* parent = dynamic_cast<AnimationPlayable*>(root->GetOutput(0).peer);
        if (parent == nullptr)
            break;
        root = parent;
    }
    if (m_Dirty != 0 || !IsBound() || GetNeedsRebindFlag())
        root->SetNeedsRebindFlag();
    if (m_Changed != 0)
        root->MarkConnectionsChanged();
}

void AnimatorControllerPlayable::UpdateStateMachines(float deltaTime)
{
    m_Changed = 0;
    if (!IsInitialized())
        return;
    kinetra::ControllerWorkspace& workspace = *m_Memory.m_Workspace;
    memset(workspace.m_ConsumedFlags, 0, workspace.m_ConsumedFlagCount);
    for (uint32_t i = 0; i < m_Memory.m_Constant->m_StateMachineCount; ++i)
    {
        RunStateMachine(i, deltaTime, false);
        kinetra::StateMachineMemory& machine = *m_Memory.m_ControllerMemory->m_StateMachineMemory[i];
        const kinetra::StateMachineOutput& output = *workspace.m_StateMachineOutputs[i];
        if (machine.m_InInterruptedTransition || output.m_PoseUsed)
            m_Changed = 1;
        if (output.m_ClipsRebound)
            SetNeedsRebindFlag();
        machine.m_ResetPlayableGraph = false;
        if (!CanSendBehaviourMessages(m_MessageRecord))
            return;
    }
    // Only triggers a transition used are reset; the others stay set for a later frame.
    kinetra::ValueArray& values = *m_Memory.m_ControllerMemory->m_Values;
    for (uint32_t b = 0; b < values.m_BoolCount && b < workspace.m_ConsumedFlagCount; ++b)
        if (workspace.m_ConsumedFlags[b] != 0)
            values.m_BoolValues[b] = 0;
    ApplyLayerWeights();
}

void AnimatorControllerPlayable::RunStateMachine(uint32_t index, float deltaTime, bool initialize)
{
    const kinetra::ControllerConstant& constant = *m_Memory.m_Constant;
    kinetra::ControllerWorkspace& workspace = *m_Memory.m_Workspace;
    kinetra::ControllerMemory& memory = *m_Memory.m_ControllerMemory;

    kinetra::StateMachineBehaviourSender sender = {};
    sender.m_Context = &m_MessageRecord;
    sender.m_CanSend = &CanSendThroughRecord;
    sender.m_Send = &SendThroughRecord;
    sender.m_HasBehaviours = HasBehaviours();
    sender.m_Multithreaded = m_MultiThreaded != 0;

    kinetra::StateMachineInput input = {};
    input.m_DeltaTime = deltaTime;
    kinetra::ClipBindingSet* clipSet = m_Controller != nullptr ? m_Controller->GetSharedClipSet() : nullptr;
    input.m_Clips = clipSet != nullptr ? clipSet->m_ClipBindings : nullptr;
    input.m_SpeedFactor = m_Memory.m_Input->m_SpeedFactor;
    input.m_Values = memory.m_Values.Get();
    input.m_MotionSetTimingWeights = workspace.m_MotionSetTimingWeights;
    input.m_FirstEval = memory.m_FirstEval;
    input.m_Behaviours = &sender;
    input.m_LayerIndex = -1;
    for (uint32_t l = 0; l < constant.m_LayerCount; ++l)
    {
        const kinetra::LayerConstant& layer = *constant.m_LayerArray[l];
        if (layer.m_StateMachineIndex != index)
            continue;
        const uint32_t motionSet = layer.m_StateMachineMotionSetIndex;
        float timing = 1.0f;
        if (motionSet != 0)
            timing = layer.m_SyncedLayerAffectsTiming ? memory.m_LayerWeights[l] : 0.0f;
        if (motionSet < workspace.m_MotionSetCount)
            workspace.m_MotionSetTimingWeights[motionSet] = timing;
        if (motionSet == 0)
        {
            input.m_GotoStateRequest = &m_Memory.m_Input->m_GotoStateRequests[l];
            input.m_LayerIndex = (int32_t)l;
        }
    }

    kinetra::StateMachineWorkspace& machineWorkspace = *workspace.m_StateMachineWorkspaces[index];
    machineWorkspace.m_ValueConstant = constant.m_Values.Get();
    machineWorkspace.m_ConsumedFlags = workspace.m_ConsumedFlags;
    kinetra::StateMachineOutput& output = *workspace.m_StateMachineOutputs[index];
    output.m_Mixers = m_MixerLists != nullptr ? &m_MixerLists[index] : nullptr;
    const kinetra::StateMachineConstant& machine = *constant.m_StateMachineArray[index];
    kinetra::StateMachineMemory& machineMemory = *memory.m_StateMachineMemory[index];
    if (initialize)
        kinetra::InitializeStateMachine(machine, input, output, machineMemory, machineWorkspace);
    else
        kinetra::EvaluateStateMachine(machine, input, output, machineMemory, machineWorkspace);
}

void AnimatorControllerPlayable::FinishFirstEvaluation()
{
    if (IsInitialized() && m_Memory.m_ControllerMemory->m_FirstEval == kinetra::kControllerFirstEvaluation)
        m_Memory.m_ControllerMemory->m_FirstEval = kinetra::kControllerEvaluated;
}

void AnimatorControllerPlayable::ApplyLayerWeights()
{
    if (!HasLayerMixerInput() || m_LayerMixer == nullptr || !IsInitialized())
        return;
    const kinetra::ControllerConstant& constant = *m_Memory.m_Constant;
    const kinetra::ControllerMemory& memory = *m_Memory.m_ControllerMemory;
    for (uint32_t i = 0; i < constant.m_LayerCount; ++i)
    {
        const kinetra::LayerConstant& layer = *constant.m_LayerArray[i];
        const float weight = memory.m_LayerWeights[i];
        const kinetra::StateMachineMemory& machine = *memory.m_StateMachineMemory[layer.m_StateMachineIndex];
        const uint32_t motionSet = layer.m_StateMachineMotionSetIndex;
        const float automatic = motionSet < machine.m_MotionSetCount ? machine.m_MotionSetAutoWeightArray[motionSet] : 1.0f;
        // Layer 0 always mixes fully, whatever its stored weight.
        m_LayerMixer->SetInputWeight((int)i, i == 0 ? 1.0f : weight * automatic);
        if (AnimationLayerRecord* record = m_LayerMixer->GetLayerRecord((int)i))
        {
            record->m_Weight = i == 0 ? 1.0f : weight;
            record->m_Additive = layer.m_LayerBlendingMode == kLayerBlendingAdditive ? 1 : 0;
        }
    }
}
