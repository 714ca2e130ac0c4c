/*
 * Plays an animator controller: it creates the runtime records, builds a sub-graph of mixers,
 * clips and poses under itself, and steps the state machines that drive that sub-graph.
 * SetController tears all of this down and rebuilds it as records, graph, behaviours, since each
 * stage needs the one before. Update advances the machines and sends rebind requests up to the
 * topmost animation playable; Bind maps parameters to the curves that animate them, and
 * EvaluateAnimation carries their values in and out. The queries and parameter calls read the same
 * m_Memory and give defaults or error codes until it is initialised.
 */
#include "Runtime/Animation/Playables/AnimatorControllerPlayable.h"

#include <math.h>
#include <string.h>

#include "Runtime/Animation/Components/Animator.h"
#include "Runtime/Animation/Controller/RuntimeAnimatorController.h"
#include "Runtime/Animation/Evaluation/AnimatorBindingContext.h"
#include "Runtime/Animation/Evaluation/AvatarEvaluationSet.h"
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
#include "Runtime/Animation/Kinetra/BlendTreeConstant.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/Instantiate.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Scripting/ManagedClassLookup.h"

namespace
{
    const char kInvalidLayerIndexWarning[] = "Invalid Layer Index '%d'";
    const char kStateNotFoundWarning[] = "Animator.GotoState: State could not be found";
    const char kNoStateMachineWarning[] = "Animator.GotoState: Cannot find statemachine";
    const char kSynchronizedLayerWarning[] = "Calling Animator.GotoState on Synchronize layer";
    const char kTypeMismatchWarning[] = "Parameter type '%s' does not match.";
    const char kMissingWarning[] = "Parameter '%s' does not exist.";
    const char kNotInitializedWarning[] = "Animator has not been initialized.";
    const char kCurveControlledWarning[] = "Parameter '%s' is controlled by a curve.";
    const char kInvalidControllerWarning[] = "The Animator Controller (%s) you have used is not valid. Animations will not play";
    const int32_t kLayerBlendingAdditive = 1;
    const int32_t kEventCodeStartBit = 1;  // bits of a branch's event code
    const int32_t kEventCodeLeaveBit = 2;
    const float kCurrentStateWeight = 1.0f;

    // The context is the BehaviourMessageRecord that RunStateMachine stores in sender.m_Context;
    // the cast here and in SendThroughRecord relies on that.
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
        // A count of 0 also gives null, so callers treat having nothing to hold and a refused
        // allocation alike.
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
        // Connecting to port -1 adds an input at the end, so the new one has the index count - 1.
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
    // The record travels as context to the behaviour callbacks. Its m_Animator is filled in later,
    // by Bind.
    m_MessageRecord.m_ControllerPlayable = this;
    m_MessageRecord.m_Sender = this;
}

AnimatorControllerPlayable::~AnimatorControllerPlayable()
{
    // Takes the same steps as OnDestroy. Each one resets the pointers and counts it released, so
    // running after OnDestroy frees nothing twice.
    FreeGraph();
    UnbindBehaviours();
    FreeRuntimeRecords();
    Unbind();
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
    // Without director data the step is 0: the machines still run, but Update does not count it as
    // the first evaluation.
    Update(visitor.data != nullptr ? (float)visitor.data->deltaTime : 0.0f);
}

void AnimatorControllerPlayable::OnDestroy()
{
    FreeGraph();
    UnbindBehaviours();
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
    // The result points into m_MixerLists, so it is valid only until the next FreeGraph.
    return stateMachine < m_MixerListCount ? &m_MixerLists[stateMachine] : nullptr;
}

void AnimatorControllerPlayable::SetController(RuntimeAnimatorController* controller)
{
    // Setting the same controller again is a no-op, which keeps the parameter values and the
    // current states.
    if (controller == m_Controller)
        return;
    FreeGraph();
    UnbindBehaviours();
    // The curve map and value array describe the old controller's parameters.
    Unbind();
    FreeRuntimeRecords();
    m_Controller = controller;
    // The order matters from here on: BuildGraph does nothing without the constant that this call
    // stores, and BindBehaviours does nothing until the records are initialised.
    CreateRuntimeRecords();
    BuildGraph();
    BindBehaviours();
    // Makes the next Update ask for a rebind; Bind clears it.
    m_Dirty = 1;
    m_MultiThreaded = controller != nullptr && controller->IsMultiThreaded() ? 1 : 0;
}

// [SECTION] Runtime records
void AnimatorControllerPlayable::CreateRuntimeRecords()
{
    if (m_Controller == nullptr)
        return;
    const kinetra::ControllerConstant* constant = m_Controller->GetControllerConstant();
    // An invalid controller only warns. m_Memory stays empty, so BuildGraph finds no constant and
    // builds nothing.
    if (constant == nullptr)
    {
        WarningString(Format(kInvalidControllerWarning, m_Controller->GetName()).c_str());
        return;
    }
    kinetra::memory::Allocator& allocator = GetAllocator();
    m_Memory.m_Input = kinetra::CreateControllerInput(*constant, allocator);
    m_Memory.m_ControllerMemory = kinetra::CreateControllerMemory(*constant, allocator);
    m_Memory.m_Workspace = kinetra::CreateControllerWorkspace(*constant, allocator);
    // Size 0 means the memory consists of separate records from this playable's allocator. Any
    // other size means one block that belongs to m_CompactAllocator.
    m_Memory.m_CompactSize = 0;
    // A refusal leaves nothing half made: the playable stays uninitialised.
    if (m_Memory.m_Input == nullptr || m_Memory.m_ControllerMemory == nullptr || m_Memory.m_Workspace == nullptr)
    {
        FreeRuntimeRecords();
        return;
    }
    // Stored last, so a constant in m_Memory implies that the input, memory and workspace exist
    // too.
    m_Memory.m_Constant = constant;
}

void AnimatorControllerPlayable::FreeRuntimeRecords()
{
    kinetra::memory::Allocator& allocator = GetAllocator();
    kinetra::DestroyControllerWorkspace(m_Memory.m_Workspace, allocator);
    // A single block goes back whole to the allocator that gave it, which need not be this
    // playable's own.
    if (m_Memory.m_CompactSize != 0)
        m_Memory.m_CompactAllocator->Deallocate(m_Memory.m_ControllerMemory);
    else
        kinetra::DestroyControllerMemory(m_Memory.m_ControllerMemory, allocator);
    kinetra::DestroyControllerInput(m_Memory.m_Input, allocator);
    // Resets the pointers, the size and the allocator together, so no later call can take the old
    // size for a new memory.
    m_Memory = Memory();
}

// [SECTION] Sub-graph
void AnimatorControllerPlayable::FreeGraph()
{
    if (m_LayerMixer != nullptr && GetGraph() != nullptr)
        GetGraph()->DestroySubgraph(m_LayerMixer->GetHandle());
    m_LayerMixer = nullptr;
    kinetra::memory::Allocator& allocator = GetAllocator();
    // The lists hold plain pointers to playables of the graph, so only the arrays are released
    // here.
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
    // The count follows the allocation: if the array was refused it is 0, and the index tests
    // against it elsewhere then find no mixers.
    m_MixerListCount = m_MixerLists != nullptr ? constant->m_StateMachineCount : 0;
    for (uint32_t j = 0; j < m_MixerListCount; ++j)
    {
        const uint32_t count = constant->m_StateMachineArray[j]->m_MotionSetCount;
        m_MixerLists[j].m_Mixers = static_cast<AnimationStateMachineMixerPlayable**>(
            AllocateZeroed(allocator, count, sizeof(AnimationStateMachineMixerPlayable*)));
        // The same rule for each machine's own list. Its entries start as null and are filled in
        // by the layer loop below.
        m_MixerLists[j].m_Count = m_MixerLists[j].m_Mixers != nullptr ? count : 0;
    }

    kinetra::ControllerMemory& memory = *m_Memory.m_ControllerMemory;
    for (uint32_t i = 0; i < constant->m_LayerCount; ++i)
    {
        // A layer is one motion set m of one state machine j. Two layers with the same j, one with
        // m 0 and one with m 1, share the machine's state but have a mixer each.
        const kinetra::LayerConstant& layer = *constant->m_LayerArray[i];
        const uint32_t j = layer.m_StateMachineIndex;
        const uint32_t m = layer.m_StateMachineMotionSetIndex;
        // The mixer made below starts in the normal input order, so the machine's memory must not
        // still claim an interruption.
        memory.m_StateMachineMemory[j]->m_InInterruptedTransition = false;
        AnimationStateMachineMixerPlayable* machineMixer = AnimationStateMachineMixerPlayable::Create(*graph);
        // Layers are connected in order, so input i of the layer mixer is layer i.
        // ApplyLayerWeights, PrepareLayer and CollectEvents rely on this.
        ConnectWeighted(machineMixer, m_LayerMixer, i == 0 ? 1.0f : memory.m_LayerWeights[i]);
        AnimationMixerPlayable* stateMixers[2] = { AnimationMixerPlayable::Create(*graph), AnimationMixerPlayable::Create(*graph) };
        // The order of these three connections gives the ports: 0 current state, 1 next state, 2
        // pose. That is the layout kModeNormal stands for.
        ConnectWeighted(stateMixers[0], machineMixer, kCurrentStateWeight);
        ConnectWeighted(stateMixers[1], machineMixer, 0.0f);
        ConnectWeighted(AnimationPosePlayable::Create(*graph), machineMixer, 0.0f);
        machineMixer->SetMode(AnimationStateMachineMixerPlayable::kModeNormal);
        // Each state mixer gets enough clip playables for the machine's largest blend tree, so a
        // change of state needs no new playables. With 5 nodes, inputs 0 to 4 are clips and input
        // 5 is a pose; this is why loops over a state mixer stop at GetInputCount() - 1.
        const uint32_t clipCount = m_Memory.m_Workspace->m_StateMachineWorkspaces[j]->m_MaxBlendTreeNodes;
        for (AnimationMixerPlayable* stateMixer : stateMixers)
        {
            for (uint32_t n = 0; n < clipCount; ++n)
                ConnectWeighted(AnimationClipPlayable::Create(*graph), stateMixer, 0.0f);
            ConnectWeighted(AnimationPosePlayable::Create(*graph), stateMixer, 0.0f);
        }
        // Also covers a list whose allocation was refused, since its count is 0.
        if (m < m_MixerLists[j].m_Count)
            m_MixerLists[j].m_Mixers[m] = machineMixer;
    }

    for (uint32_t j = 0; j < constant->m_StateMachineCount; ++j)
    {
        // Cleared before each machine here, whereas UpdateStateMachines clears once and lets the
        // flags of all machines add up. Initialising does not reset any trigger.
        if (m_Memory.m_Workspace->m_ConsumedFlagCount != 0)
            memset(m_Memory.m_Workspace->m_ConsumedFlags, 0, m_Memory.m_Workspace->m_ConsumedFlagCount);
        // Puts the machine into its starting state with a step of 0, so the new sub-graph has its
        // clips and weights before the first update.
        RunStateMachine(j, 0.0f, true);
    }
    // The layer inputs were connected with the stored weights alone; this adds the machines'
    // automatic weights and fills the layer records.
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
    // During playback the memory comes from a recording, and a step would overwrite it.
    if (memory == nullptr || !HasLayerMixerInput() || memory->m_InPlayback)
        return;
    // Only a non-zero step starts the first evaluation. After an Update(0) the controller still
    // counts as never evaluated, and DispatchBehaviourMessages sends nothing.
    if (deltaTime != 0.0f && memory->m_FirstEval == kinetra::kControllerNeverEvaluated)
        memory->m_FirstEval = kinetra::kControllerFirstEvaluation;
    UpdateStateMachines(deltaTime);

    AnimationPlayable* root = this;
    // Climbs through single outputs to the topmost animation playable. In a chain of controller,
    // mixer, mixer, root ends on the second mixer; a playable with no output or with two ends the
    // climb.
    while (root->GetOutputCount() == 1)
    {
        AnimationPlayable* parent = dynamic_cast<AnimationPlayable*>(root->GetOutput(0).peer);
        if (parent == nullptr)
            break;
        root = parent;
    }
    // The rebind is requested at the top of the chain instead of here. Reasons are a changed
    // controller, a playable not yet bound, or a machine that swapped clips during this update.
    if (m_Dirty != 0 || !IsBound() || GetNeedsRebindFlag())
        root->SetNeedsRebindFlag();
    if (m_Changed != 0)
        root->MarkConnectionsChanged();
}

void AnimatorControllerPlayable::UpdateStateMachines(float deltaTime)
{
    // Cleared before the early return, so Update never reports a change left from an earlier
    // frame.
    m_Changed = 0;
    if (!IsInitialized())
        return;
    kinetra::ControllerWorkspace& workspace = *m_Memory.m_Workspace;
    // One clear for the whole update: a trigger used by machine 0 is still set while machine 1
    // runs, and is reset only after the loop.
    if (workspace.m_ConsumedFlagCount != 0)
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
        // A reset request lasts for one run; the run above has already seen it.
        machine.m_ResetPlayableGraph = false;
        // Behaviours may run code during the step. If messages can no longer be sent afterwards,
        // the method leaves at once, and the remaining machines, the trigger reset and the layer
        // weights are skipped.
        if (!CanSendBehaviourMessages(m_MessageRecord))
            return;
    }
    // Only triggers a transition used are reset; the others stay set for a later frame.
    kinetra::ValueArray& values = *m_Memory.m_ControllerMemory->m_Values;
    // Flags and bool values share their index. With flags 0, 1, 0 only bool 1 is reset; the loop
    // is bounded by both counts.
    for (uint32_t b = 0; b < values.m_BoolCount && b < workspace.m_ConsumedFlagCount; ++b)
        if (workspace.m_ConsumedFlags[b] != 0)
            values.m_BoolValues[b] = 0;
    ApplyLayerWeights();
}

// Gathers the input of one machine from the constant, the memory and the workspace, then
// initialises or steps it. BuildGraph and UpdateStateMachines both come through here, so the two
// cases see the same setup.
void AnimatorControllerPlayable::RunStateMachine(uint32_t index, float deltaTime, bool initialize)
{
    const kinetra::ControllerConstant& constant = *m_Memory.m_Constant;
    kinetra::ControllerWorkspace& workspace = *m_Memory.m_Workspace;
    kinetra::ControllerMemory& memory = *m_Memory.m_ControllerMemory;

    kinetra::StateMachineBehaviourSender sender = {};
    // The sender and the input that points to it live on this stack frame, so their addresses are
    // good only for the duration of the call.
    sender.m_Context = &m_MessageRecord;
    sender.m_CanSend = &CanSendThroughRecord;
    sender.m_Send = &SendThroughRecord;
    sender.m_HasBehaviours = HasBehaviours();
    sender.m_Multithreaded = m_MultiThreaded != 0;

    kinetra::StateMachineInput input = {};
    input.m_DeltaTime = deltaTime;
    // Without a controller or a shared clip set the machine still runs, with a null clip table.
    kinetra::ClipBindingSet* clipSet = m_Controller != nullptr ? m_Controller->GetSharedClipSet() : nullptr;
    input.m_Clips = clipSet != nullptr ? clipSet->m_ClipBindings : nullptr;
    input.m_SpeedFactor = m_Memory.m_Input->m_SpeedFactor;
    input.m_Values = memory.m_Values.Get();
    input.m_MotionSetTimingWeights = workspace.m_MotionSetTimingWeights;
    input.m_FirstEval = memory.m_FirstEval;
    input.m_Behaviours = &sender;
    // Stays -1, with no goto request, if no layer uses this machine with motion set 0.
    input.m_LayerIndex = -1;
    for (uint32_t l = 0; l < constant.m_LayerCount; ++l)
    {
        const kinetra::LayerConstant& layer = *constant.m_LayerArray[l];
        if (layer.m_StateMachineIndex != index)
            continue;
        const uint32_t motionSet = layer.m_StateMachineMotionSetIndex;
        // Motion set 0 counts fully for timing. Another set counts with its layer's weight only if
        // the layer affects timing: at weight 0.5 that gives 0.5 with the flag and 0 without it.
        float timing = 1.0f;
        if (motionSet != 0)
            timing = layer.m_SyncedLayerAffectsTiming ? memory.m_LayerWeights[l] : 0.0f;
        if (motionSet < workspace.m_MotionSetCount)
            workspace.m_MotionSetTimingWeights[motionSet] = timing;
        if (motionSet == 0)
        {
            // Requests are stored per layer, but a machine reads only the one of its motion set 0
            // layer. ValidateGotoState therefore refuses the other layers.
            input.m_GotoStateRequest = &m_Memory.m_Input->m_GotoStateRequests[l];
            input.m_LayerIndex = (int32_t)l;
        }
    }

    kinetra::StateMachineWorkspace& machineWorkspace = *workspace.m_StateMachineWorkspaces[index];
    // These pointers are set again before each run. The consumed flags are one array for all
    // machines, while the mixer list is this machine's own entry.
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
    // Moves only from the first evaluation to evaluated. A controller not yet stepped with a
    // non-zero time keeps its state, so calling this early does no harm to the sequence.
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
        // A motion set without an automatic weight counts as 1. A stored weight of 0.8 with an
        // automatic weight of 0.5 mixes at 0.4.
        const float automatic = motionSet < machine.m_MotionSetCount ? machine.m_MotionSetAutoWeightArray[motionSet] : 1.0f;
        // Layer 0 always mixes fully, whatever its stored weight.
        m_LayerMixer->SetInputWeight((int)i, i == 0 ? 1.0f : weight * automatic);
        if (AnimationLayerRecord* record = m_LayerMixer->GetLayerRecord((int)i))
        {
            // The record keeps the weight without the automatic factor, 0.8 in that example;
            // CollectEvents reads this one.
            record->m_Weight = i == 0 ? 1.0f : weight;
            record->m_Additive = layer.m_LayerBlendingMode == kLayerBlendingAdditive ? 1 : 0;
        }
    }
}

// [SECTION] Controller changes
void AnimatorControllerPlayable::ReplaceController(RuntimeAnimatorController* controller)
{
    // Unlike SetController this keeps the records, the sub-graph and the behaviours; only the
    // pointer changes, and the next Update asks for a rebind.
    m_Controller = controller;
    m_Dirty = 1;
}

// Gives the clip playables of the current and next states the clips of another controller's set.
// The blend trees come from the constant already held and only the clip table from the argument;
// weights and wiring stay as they are.
void AnimatorControllerPlayable::RefreshClips(RuntimeAnimatorController* controller)
{
    if (!IsInitialized() || controller == nullptr)
        return;
    kinetra::ClipBindingSet* clipSet = controller->GetSharedClipSet();
    const kinetra::ClipSetBindings* clips = clipSet != nullptr ? clipSet->m_ClipBindings : nullptr;
    const kinetra::ControllerConstant& constant = *m_Memory.m_Constant;
    for (uint32_t j = 0; j < constant.m_StateMachineCount && j < m_MixerListCount; ++j)
    {
        const kinetra::StateMachineConstant& machine = *constant.m_StateMachineArray[j];
        const kinetra::StateMachineMemory& memory = *m_Memory.m_ControllerMemory->m_StateMachineMemory[j];
        for (uint32_t m = 0; m < m_MixerLists[j].m_Count; ++m)
        {
            AnimationStateMachineMixerPlayable* mixer = m_MixerLists[j].m_Mixers[m];
            if (mixer == nullptr)
                continue;
            // The current branch is input 0 only while the mixer is not interrupted.
            const bool normal = mixer->GetMode() == AnimationStateMachineMixerPlayable::kModeNormal;
            // UINT32_MAX fails the range test below, so branch 0 of an interrupted mixer is
            // skipped. Branch 1 holds the next state in both modes.
            const uint32_t states[2] = { normal ? memory.m_CurrentStateIndex : UINT32_MAX, memory.m_NextStateIndex };
            for (int branch = 0; branch < 2; ++branch)
            {
                if (states[branch] >= machine.m_StateConstantCount || branch >= mixer->GetInputCount())
                    continue;
                Playable* stateMixer = mixer->GetInput(branch).peer;
                const kinetra::StateConstant& state = *machine.m_StateConstantArray[states[branch]];
                // A state may have fewer trees than the machine has motion sets; such a layer has
                // nothing to refresh.
                if (stateMixer == nullptr || m >= state.m_BlendTreeConstantIndexCount)
                    continue;
                const int32_t treeIndex = state.m_BlendTreeConstantIndexArray[m];
                // A negative index means that the state has no tree for this motion set.
                if (treeIndex < 0)
                    continue;
                const kinetra::BlendTreeConstant& tree = *state.m_BlendTreeConstantArray[(uint32_t)treeIndex];
                // Counts only the nodes that carry a clip, while n counts all of them. For the
                // nodes blend, clip, blend, clip, the clips go to inputs 0 and 1.
                int leaf = 0;
                for (uint32_t n = 0; n < tree.m_NodeCount; ++n)
                {
                    const uint32_t clipID = tree.m_NodeArray[n]->m_ClipID;
                    if (clipID == kinetra::kNoBlendClip)
                        continue;
                    // The last input is the pose, so a leaf must stay below it. FollowPassThrough
                    // allows for playables inserted between the mixer and its clip.
                    AnimationPlayable* input = leaf < stateMixer->GetInputCount() - 1
                                                   ? FollowPassThrough(stateMixer->GetInput(leaf).peer)
                                                   : nullptr;
                    ++leaf;
                    // An ID outside the new table clears the clip, so no clip of the old set stays
                    // in use.
                    if (AnimationClipPlayable* clip = input != nullptr ? input->AsClipPlayable() : nullptr)
                        clip->SetClip(clips != nullptr && clipID < clips->m_ClipCount ? clips->m_Clips[clipID].m_Clip : nullptr);
                }
            }
        }
    }
}

// [SECTION] Recorder memory
void AnimatorControllerPlayable::CompactMemory(kinetra::memory::Allocator& allocator)
{
    // A memory that is already one block is left alone; its size is non-zero.
    if (!IsInitialized() || m_Memory.m_CompactSize != 0)
        return;
    size_t size = 0;
    kinetra::ControllerMemory* compact = kinetra::CopyControllerMemory(*m_Memory.m_ControllerMemory, allocator, size);
    if (compact == nullptr)
        return;  // refused: the separate records stay
    // The separate records are released only now that the copy exists. Pointer, size and allocator
    // then change together, because FreeRuntimeRecords chooses how to release the memory from the
    // size.
    kinetra::DestroyControllerMemory(m_Memory.m_ControllerMemory, GetAllocator());
    m_Memory.m_ControllerMemory = compact;
    m_Memory.m_CompactSize = size;
    m_Memory.m_CompactAllocator = &allocator;
}

void AnimatorControllerPlayable::RestoreRecordedMemory(const kinetra::ControllerMemory& recorded, size_t size,
                                                       kinetra::memory::Allocator& allocator)
{
    // A size of 0 would mark the memory as separate records, so it is refused before anything
    // changes.
    if (!IsInitialized() || size == 0)
        return;
    kinetra::ControllerMemory* target = m_Memory.m_ControllerMemory;
    // The blob is relocatable (offset pointers): a byte copy is a valid memory.
    if (m_Memory.m_CompactSize < size)
    {
        // A block is replaced only if it is too small. With 4096 bytes held, a recording of 3000
        // reuses it and m_CompactSize stays 4096; separate records have size 0 and are always
        // replaced.
        target = static_cast<kinetra::ControllerMemory*>(allocator.Allocate(size, 16));
        // The old memory has not been released yet, so a refusal leaves the controller as it was.
        if (target == nullptr)
            return;
        if (m_Memory.m_CompactSize != 0)
            m_Memory.m_CompactAllocator->Deallocate(m_Memory.m_ControllerMemory);
        else
            kinetra::DestroyControllerMemory(m_Memory.m_ControllerMemory, GetAllocator());
        m_Memory.m_ControllerMemory = target;
        m_Memory.m_CompactSize = size;
        m_Memory.m_CompactAllocator = &allocator;
    }
    memcpy(static_cast<void*>(target), &recorded, size);
    // Set after the copy, which would otherwise overwrite it with the recorded flag. Update then
    // stops stepping this memory.
    target->m_InPlayback = true;
    for (uint32_t j = 0; j < target->m_StateMachineCount && j < m_MixerListCount; ++j)
    {
        // The inputs of a mixer are not part of the blob, so they are rotated to match the
        // restored interruption flag. SetInterrupted does nothing if they already match.
        AnimationStateMachineMixerPlayable* mixer = m_MixerLists[j].m_Count > 0 ? m_MixerLists[j].m_Mixers[0] : nullptr;
        if (mixer != nullptr)
            mixer->SetInterrupted(target->m_StateMachineMemory[j]->m_InInterruptedTransition,
                                  m_Memory.m_Workspace->m_StateMachineOutputs[j]->m_IKFlag ? 1 : 0);
    }
}

// [SECTION] Binding
void AnimatorControllerPlayable::Bind(const AnimatorBindingContext& context)
{
    // A playable that is already bound keeps its map, its values and its dirty flag; binding anew
    // takes an Unbind first.
    if (IsBound() || m_Controller == nullptr)
        return;
    m_MessageRecord.m_Animator = context.m_Animator;
    const kinetra::ControllerConstant* constant = m_Memory.m_Constant;
    if (constant != nullptr && IsInitialized())
    {
        kinetra::memory::Allocator& allocator = GetAllocator();
        const kinetra::ValueArrayConstant& parameters = *constant->m_Values;
        // One entry per parameter: the index of the float binding that animates it, or -1. Index 0
        // is a real binding, so the zeroed block must be filled with -1 before use.
        m_CurveMap = static_cast<int32_t*>(AllocateZeroed(allocator, parameters.m_Count, sizeof(int32_t)));
        for (uint32_t i = 0; m_CurveMap != nullptr && i < parameters.m_Count; ++i)
            m_CurveMap[i] = -1;
        // A float curve on the Animator whose attribute is a parameter's ID animates it; the
        // set's float bindings are the first entries of its value constant, in order.
        const kinetra::ClipBindingSet* set = context.m_ClipSet;
        for (int64_t b = 0; m_CurveMap != nullptr && set != nullptr && b < set->m_FloatBindingCount; ++b)
        {
            const GenericBinding& binding = set->m_FloatBindings[b];
            // Float bindings of other classes can carry the same attribute number, so the class is
            // checked before the parameter lookup.
            if (binding.classID != Animator::kClassID)
                continue;
            const int32_t parameter = kinetra::FindValueByID(&parameters, binding.attribute);
            // If float binding 5 has the ID of parameter 2, entry 2 becomes 5, and FindParameter
            // refuses to set that parameter. If two bindings name one parameter, the later one
            // wins.
            if (parameter >= 0)
                m_CurveMap[parameter] = (int32_t)b;
        }
        if (m_LayerMixer != nullptr)
            m_LayerMixer->SetControllerConstant(constant);
        if (context.m_ValueConstant != nullptr)
        {
            // A private set of default values: the context's defaults first, then the current
            // values of the animated parameters on top. EvaluateAnimation passes it down, so the
            // context's own array is not changed.
            m_EvaluationValues = kinetra::CreateValueArray(*context.m_ValueConstant, allocator);
            if (m_EvaluationValues != nullptr && context.m_DefaultValues != nullptr)
                kinetra::CopyValues(*context.m_DefaultValues, *m_EvaluationValues);
            if (m_EvaluationValues != nullptr && m_CurveMap != nullptr)
                kinetra::PushValuesByBinding(parameters, *m_Memory.m_ControllerMemory->m_Values, *context.m_ValueConstant,
                                             *m_EvaluationValues, m_CurveMap);
        }
    }
    // Set even without a constant. The curve map is then null, and EvaluateAnimation skips its
    // curve steps.
    SetBound(true);
    ClearNeedsRebindFlag();
    m_Dirty = 0;
}

void AnimatorControllerPlayable::Unbind()
{
    // The map and the values are created only by Bind, so their release depends on the bound flag.
    // The null pointers tell FindParameter and EvaluateAnimation that no parameter is animated.
    if (IsBound())
    {
        kinetra::memory::Allocator& allocator = GetAllocator();
        if (m_CurveMap != nullptr)
            allocator.Deallocate(m_CurveMap);
        m_CurveMap = nullptr;
        kinetra::DestroyValueArray(m_EvaluationValues, allocator);
        m_EvaluationValues = nullptr;
    }
    SetBound(false);
}

void AnimatorControllerPlayable::LinkDependants(DependentList& users)
{
    if (m_Controller != nullptr)
        m_Controller->GetDependents().AddMutualLink(users);
    AnimationPlayable::LinkDependants(users);
}

// [SECTION] Evaluation
void AnimatorControllerPlayable::EvaluateAnimation(const AnimatorBindingContext& context, const AnimationEvaluationInput& input,
                                                   AnimationOutputView& view)
{
    // One condition guards both the push before the evaluation and the pull after it, so the two
    // always happen together.
    const bool curves = IsBound() && m_CurveMap != nullptr && IsInitialized() && context.m_ValueConstant != nullptr &&
                        view.m_Values != nullptr;
    const kinetra::ValueArrayConstant* parameters = curves ? m_Memory.m_Constant->m_Values.Get() : nullptr;
    // Puts the controller's default values into the slots of animated parameters. A parameter
    // whose curve no playing clip writes thus ends up at its default instead of at whatever the
    // view held.
    if (curves)
        kinetra::PushValuesByBinding(*parameters, *m_Memory.m_Constant->m_DefaultValues, *context.m_ValueConstant,
                                     *view.m_Values, m_CurveMap);
    // The input belongs to the caller, so a copy carries the changed default values to the
    // playables below.
    AnimationEvaluationInput own = input;
    if (m_EvaluationValues != nullptr)
        own.m_DefaultValues = m_EvaluationValues;
    AnimationPlayable::EvaluateAnimation(context, own, view);
    // A transition completed in the last update: the target match starts over. The avatar
    // input is the Animator's own, read-only only to the playables below.
    if (IsInitialized() && m_Memory.m_Constant->m_StateMachineCount > 0 &&
        m_Memory.m_ControllerMemory->m_StateMachineMemory[0]->m_CleanAfterTransition && input.m_AvatarInput != nullptr)
        const_cast<AvatarEvaluationInput*>(input.m_AvatarInput)->m_TargetIndex = -1;
    // Brings the animated results back into the parameters, where the transitions of the next
    // update read them. It must follow the evaluation, which is what writes the view.
    if (curves)
        kinetra::PullValuesByBinding(*context.m_ValueConstant, *view.m_Values, *parameters,
                                     *m_Memory.m_ControllerMemory->m_Values, m_CurveMap);
}

void AnimatorControllerPlayable::CollectClips(dynamic_array<AnimationClip*>& clips)
{
    if (!IsInitialized() || m_Controller == nullptr)
        return;
    // A reference that resolves to null is skipped. A clip listed twice is added twice, and clips
    // already in the array stay.
    for (const PPtr<AnimationClip>& reference : m_Controller->GetAnimationClipList())
        if (AnimationClip* clip = reference)
            clips.push_back(clip);
}

void AnimatorControllerPlayable::PrepareLayer(const AnimatorBindingContext& context, EvaluationOutputBuffers* buffers)
{
    (void)buffers;
    if (IsInitialized() && GetInputCount() > 0 && m_LayerMixer != nullptr)
    {
        // The caller's buffers are not used. Each layer gets the layer mixer's buffers for its own
        // input, and those are what a pose playable captures.
        for (int i = 0; i < m_LayerMixer->GetInputCount(); ++i)
            if (AnimationPlayable* layer = m_LayerMixer->FindAnimationInput(i))
                layer->PrepareLayer(context, m_LayerMixer->GetLayerBuffers(i));
        // The layer mixer is prepared through its layers: its own changes are seen too.
        m_LayerMixer->ClearConnectionsChangedSinceBind();
    }
    // Done even when nothing was prepared, so a change is not reported again in the next frame.
    ClearConnectionsChangedSinceBind();
}

void AnimatorControllerPlayable::CollectStateMixerEvents(AnimationClipEventList& events, Playable* stateMixer, float weight,
                                                         int32_t code)
{
    if (stateMixer == nullptr)
        return;
    // The start and leave codes ask for events even at weight 0.
    const bool asked = (code & (kEventCodeStartBit | kEventCodeLeaveBit)) != 0;
    // Stops before the last input, which is the pose playable and has no events.
    for (int k = 0; k < stateMixer->GetInputCount() - 1; ++k)
    {
        const float w = stateMixer->GetInput(k).weight;
        if (w == 0.0f)
            continue;
        // A state at 0.5 with a clip at 0.4 gives 0.2. In a frame where the state starts or
        // leaves, a state weight of 0 still asks the clip, with t 0; a clip whose own input weight
        // is 0 has already been skipped.
        const float t = weight * w;
        AnimationPlayable* clip = FollowPassThrough(stateMixer->GetInput(k).peer);
        if (clip != nullptr && (t != 0.0f || asked))
            clip->CollectEvents(events, t);
    }
}

void AnimatorControllerPlayable::CollectEvents(AnimationClipEventList& events, float weight)
{
    if (!IsInitialized() || m_LayerMixer == nullptr)
        return;
    const kinetra::ControllerConstant& constant = *m_Memory.m_Constant;
    for (uint32_t i = 0; i < constant.m_LayerCount && (int)i < m_LayerMixer->GetInputCount(); ++i)
    {
        const AnimationLayerRecord* record = m_LayerMixer->GetLayerRecord((int)i);
        // Layer 0 counts fully, as in ApplyLayerWeights. The others use the weight of their
        // record, and a missing record counts as 0.
        const float layerWeight = i == 0 ? 1.0f : (record != nullptr ? record->m_Weight : 0.0f);
        if (layerWeight == 0.0f)
            continue;
        const kinetra::LayerConstant& layer = *constant.m_LayerArray[i];
        const uint32_t j = layer.m_StateMachineIndex;
        const uint32_t m = layer.m_StateMachineMotionSetIndex;
        if (j >= m_MixerListCount || m >= m_MixerLists[j].m_Count || m_MixerLists[j].m_Mixers[m] == nullptr)
            continue;
        AnimationStateMachineMixerPlayable* mixer = m_MixerLists[j].m_Mixers[m];
        const kinetra::StateMachineOutput& output = *m_Memory.m_Workspace->m_StateMachineOutputs[j];
        for (int branch = 0; branch < 2 && branch < mixer->GetInputCount(); ++branch)
        {
            // Input 0 is then the frozen pose and not a state mixer, so it has no clips to ask.
            if (branch == 0 && mixer->GetMode() == AnimationStateMachineMixerPlayable::kModeInterrupted)
                continue;
            const float d = mixer->GetInput(branch).weight;
            // The weights multiply: a layer at 0.5, an incoming weight of 1 and a branch at 0.6
            // give 0.3. The event code is the current or next one of the shared machine, so layers
            // on the same machine pass the same codes.
            CollectStateMixerEvents(events, mixer->GetInput(branch).peer, layerWeight * weight * d,
                                    branch == 0 ? output.m_CurrentCode : output.m_NextCode);
        }
    }
}

// [SECTION] Behaviours
bool AnimatorControllerPlayable::BindBehaviours()
{
    // A repeated call does not clone again; it only reports whether there are behaviours.
    if (!IsInitialized() || !m_Behaviours.empty() || m_Controller == nullptr)
        return !m_Behaviours.empty();
    const RuntimeAnimatorController::BehaviourList* list = m_Controller->GetStateMachineBehaviours();
    if (list == nullptr || list->empty())
        return false;
    m_Behaviours.reserve(list->size());
    m_MessageRecord.m_ControllerPlayable = this;
    const AnimationManagedClassLookup* lookup = GetAnimationManagedClassLookup();
    ScriptingClassPtr shared = lookup != nullptr ? lookup->sharedBetweenAnimatorsAttribute : nullptr;
    for (const PPtr<ManagedBehaviour>& reference : *list)
    {
        ManagedBehaviour* behaviour = reference;
        // Behaviours whose class has the shared attribute are used directly, and the rest are
        // cloned so that each controller keeps its own state. Without the class lookup nothing
        // counts as shared, and all are cloned.
        if (behaviour != nullptr && !(shared != nullptr && ScriptingClassHasAttribute(behaviour->GetClass(), shared)))
        {
            Object* clone = CloneObject(*behaviour);
            ManagedBehaviour* copy = dynamic_cast<ManagedBehaviour*>(clone);
            // One entry is added for each reference, even for a null one or a failed clone, so
            // positions match those in the controller's list.
            m_Behaviours.push_back(PPtr<ManagedBehaviour>(copy));
            if (clone != nullptr)
                clone->SetHideFlags(kClonedBehaviourHideFlags);
        }
        else
            m_Behaviours.push_back(reference);
    }
    return !m_Behaviours.empty();
}

void AnimatorControllerPlayable::UnbindBehaviours()
{
    if (m_Behaviours.empty())
        return;
    const AnimationManagedClassLookup* lookup = GetAnimationManagedClassLookup();
    ScriptingClassPtr shared = lookup != nullptr ? lookup->sharedBetweenAnimatorsAttribute : nullptr;
    for (const PPtr<ManagedBehaviour>& reference : m_Behaviours)
    {
        ManagedBehaviour* behaviour = reference;
        // Must give the same answer as the test in BindBehaviours: only the clones made there may
        // be destroyed, since the shared behaviours still belong to the controller.
        if (behaviour != nullptr && !(shared != nullptr && ScriptingClassHasAttribute(behaviour->GetClass(), shared)))
            DestroyObjectImmediate(behaviour);
    }
    m_Behaviours.free_memory();
}

ManagedBehaviour* AnimatorControllerPlayable::FindBehaviour(ScriptingClassPtr managedClass) const
{
    for (const PPtr<ManagedBehaviour>& reference : m_Behaviours)
    {
        ManagedBehaviour* behaviour = reference;
        // The first match in list order is returned. A null class matches nothing.
        if (behaviour != nullptr && managedClass != nullptr && behaviour->GetClass() != nullptr &&
            ScriptingClassIsSubclassOf(behaviour->GetClass(), managedClass))
            return behaviour;
    }
    return nullptr;
}

// [SECTION] Parameters
int32_t AnimatorControllerPlayable::FindParameter(uint32_t id, bool set, const kinetra::ValueConstant*& entry) const
{
    entry = nullptr;
    if (!IsInitialized())
        return kParameterNotInitialized;
    const kinetra::ValueArrayConstant& parameters = *m_Memory.m_Constant->m_Values;
    const int32_t index = kinetra::FindValueByID(&parameters, id);
    if (index < 0)
        return kParameterDoesNotExist;
    // Applies to writes only, so an animated parameter can still be read. The map exists only
    // while bound; before that no write is refused for this reason.
    if (set && m_CurveMap != nullptr && m_CurveMap[index] != -1)
        return kParameterControlledByCurve;
    entry = &parameters.m_ValueArray[(uint32_t)index];
    return kParameterSucceeded;
}

int32_t AnimatorControllerPlayable::IsParameterControlledByCurve(uint32_t id) const
{
    const kinetra::ValueConstant* entry = nullptr;
    // Asks as a write would and returns a result code instead of a yes or no:
    // kParameterControlledByCurve if a curve drives the parameter, kParameterSucceeded if it could
    // be set.
    return FindParameter(id, true, entry);
}

namespace
{
    bool IsFloatParameter(uint32_t type) { return type == kinetra::kValueTypeFloat; }
    bool IsIntParameter(uint32_t type) { return type == kinetra::kValueTypeInt; }
    // Triggers are kept in the bool list, so the bool calls accept both types.
    bool IsBoolParameter(uint32_t type) { return type == kinetra::kValueTypeBool || type == kinetra::kValueTypeTrigger; }

    // Each of these accessors is paired with the type test of the same kind above; AccessParameter
    // needs the two to agree.
    float* FloatList(kinetra::ValueArray& values) { return values.m_FloatValues.Get(); }
    int32_t* IntList(kinetra::ValueArray& values) { return values.m_IntValues.Get(); }
    uint8_t* BoolList(kinetra::ValueArray& values) { return values.m_BoolValues.Get(); }
}

// One parameter read or written in the list its type selects.
template<class T>
int32_t AnimatorControllerPlayable::AccessParameter(uint32_t id, bool set, bool (*typeMatches)(uint32_t),
                                                    T* (*list)(kinetra::ValueArray&), T& value) const
{
    const kinetra::ValueConstant* entry = nullptr;
    const int32_t result = FindParameter(id, set, entry);
    if (result != kParameterSucceeded)
        return result;
    // Checked before the list is touched, because m_Index counts within the list of its own type.
    // Reading a float parameter with index 3 as an integer would give the value of some other
    // parameter.
    if (!typeMatches(entry->m_Type))
        return kParameterTypeMismatch;
    // The method is const, yet it can write: constness covers the pointers in m_Memory and not the
    // records they point to.
    T& slot = list(*m_Memory.m_ControllerMemory->m_Values)[entry->m_Index];
    if (set)
        slot = value;
    else
        value = slot;
    return kParameterSucceeded;
}

int32_t AnimatorControllerPlayable::GetFloat(uint32_t id, float& value) const
{
    // Set first, so the caller gets 0 along with any error code.
    value = 0.0f;
    return AccessParameter(id, false, &IsFloatParameter, &FloatList, value);
}

int32_t AnimatorControllerPlayable::SetFloat(uint32_t id, float value)
{
    // value is this method's own copy, so it can be passed by reference to the shared helper.
    return AccessParameter(id, true, &IsFloatParameter, &FloatList, value);
}

int32_t AnimatorControllerPlayable::GetInteger(uint32_t id, int32_t& value) const
{
    value = 0;
    return AccessParameter(id, false, &IsIntParameter, &IntList, value);
}

int32_t AnimatorControllerPlayable::SetInteger(uint32_t id, int32_t value)
{
    return AccessParameter(id, true, &IsIntParameter, &IntList, value);
}

int32_t AnimatorControllerPlayable::GetBool(uint32_t id, uint8_t& value) const
{
    value = 0;
    return AccessParameter(id, false, &IsBoolParameter, &BoolList, value);
}

int32_t AnimatorControllerPlayable::SetBool(uint32_t id, uint8_t value)
{
    // Any non-zero value is stored as 1, so 5 becomes 1. This is also the way to set a trigger,
    // which stays set until a transition uses it.
    uint8_t stored = value != 0 ? 1 : 0;
    return AccessParameter(id, true, &IsBoolParameter, &BoolList, stored);
}

// [SECTION] Queries
InstanceID AnimatorControllerPlayable::GetControllerInstanceID() const
{
    return m_Controller != nullptr ? m_Controller->GetInstanceID() : kInstanceIDNone;
}

void AnimatorControllerPlayable::ReportParameterError(int32_t result, const char* name) const
{
    const InstanceID object = GetControllerInstanceID();
    // The codes are tested as bits, so a result that combines several would print one warning for
    // each.
    if ((result & kParameterTypeMismatch) != 0)
        WarningStringObject(Format(kTypeMismatchWarning, name).c_str(), object);
    if ((result & kParameterDoesNotExist) != 0)
        WarningStringObject(Format(kMissingWarning, name).c_str(), object);
    if ((result & kParameterNotInitialized) != 0)
        WarningStringObject(kNotInitializedWarning, object);
    if ((result & kParameterControlledByCurve) != 0)
        WarningStringObject(Format(kCurveControlledWarning, name).c_str(), object);
}

bool AnimatorControllerPlayable::ValidateLayer(int32_t layer) const
{
    // An uninitialised controller fails quietly; only a bad index on a working one prints a
    // warning.
    if (!IsInitialized())
        return false;
    if (layer < 0 || (uint32_t)layer >= m_Memory.m_Constant->m_LayerCount)
    {
        WarningStringObject(Format(kInvalidLayerIndexWarning, layer).c_str(), GetControllerInstanceID());
        return false;
    }
    return true;
}

int32_t AnimatorControllerPlayable::GetLayerCount() const
{
    return IsInitialized() ? (int32_t)m_Memory.m_Constant->m_LayerCount : 0;
}

core::string AnimatorControllerPlayable::GetLayerName(int32_t layer) const
{
    if (!ValidateLayer(layer) || m_Controller == nullptr)
        return core::string();
    // m_Binding holds the CRC-32 of the layer's name, the same value that GetLayerIndex compares,
    // and the controller turns it back into text.
    return core::string(m_Controller->ResolveHash(m_Memory.m_Constant->m_LayerArray[(uint32_t)layer]->m_Binding));
}

int32_t AnimatorControllerPlayable::GetLayerIndex(const char* name) const
{
    if (!IsInitialized() || name == nullptr)
        return -1;
    // Names are compared by hash only, with upper and lower case distinct; the first layer with
    // the hash is returned.
    const uint32_t hash = CRC32End(CRC32Update(CRC32Begin(), name, strlen(name)));
    for (uint32_t i = 0; i < m_Memory.m_Constant->m_LayerCount; ++i)
        if (m_Memory.m_Constant->m_LayerArray[i]->m_Binding == hash)
            return (int32_t)i;
    return -1;
}

float AnimatorControllerPlayable::GetLayerWeight(int32_t layer) const
{
    // Layer 0 reports 1 even before initialisation, in line with its always mixing fully; any
    // other layer that fails the check reports 0.
    if (!ValidateLayer(layer))
        return layer == 0 ? 1.0f : 0.0f;
    // The stored weight, without the machine's automatic weight.
    return m_Memory.m_ControllerMemory->m_LayerWeights[(uint32_t)layer];
}

void AnimatorControllerPlayable::SetLayerWeight(int32_t layer, float weight)
{
    // Only stores the value; the mixer sees it when the next ApplyLayerWeights runs. For layer 0
    // it is stored too, but mixing does not use it.
    if (ValidateLayer(layer))
        m_Memory.m_ControllerMemory->m_LayerWeights[(uint32_t)layer] = weight;
}

bool AnimatorControllerPlayable::IsInTransition(int32_t layer) const
{
    if (!ValidateLayer(layer))
        return false;
    // The state belongs to the machine, so layers that share one give the same answer.
    const uint32_t machine = m_Memory.m_Constant->m_LayerArray[(uint32_t)layer]->m_StateMachineIndex;
    return machine < m_Memory.m_Constant->m_StateMachineCount && m_Memory.m_ControllerMemory->m_StateMachineMemory[machine]->m_InTransition;
}

bool AnimatorControllerPlayable::HasState(int32_t layer, uint32_t hash) const
{
    if (!ValidateLayer(layer))
        return false;
    const uint32_t machine = m_Memory.m_Constant->m_LayerArray[(uint32_t)layer]->m_StateMachineIndex;
    return machine < m_Memory.m_Constant->m_StateMachineCount &&
           kinetra::GetStateIndexByHash(*m_Memory.m_Constant->m_StateMachineArray[machine], hash) >= 0;
}

// Picks one of the machine's four state slots and combines its times from the memory with the
// names and settings in the constant. info is written only on success.
bool AnimatorControllerPlayable::GetAnimatorStateInfo(int32_t layer, AnimatorStateSelector which, AnimatorStateInfo& info) const
{
    if (!ValidateLayer(layer))
        return false;
    const uint32_t j = m_Memory.m_Constant->m_LayerArray[(uint32_t)layer]->m_StateMachineIndex;
    if (j >= m_Memory.m_Constant->m_StateMachineCount)
        return false;
    const kinetra::StateMachineConstant& machine = *m_Memory.m_Constant->m_StateMachineArray[j];
    const kinetra::StateMachineMemory& memory = *m_Memory.m_ControllerMemory->m_StateMachineMemory[j];
    // Left unset on purpose: each case either fills all four or returns.
    uint32_t index;
    float time, duration, speedModifier;
    switch (which)
    {
        case kStateCurrent:
            index = memory.m_CurrentStateIndex, time = memory.m_CurrentStatePreviousTime;
            duration = memory.m_CurrentStateDuration, speedModifier = memory.m_CurrentStateSpeedModifier;
            break;
        case kStateNext:
            // Outside a transition there is no next state to report.
            if (!memory.m_InTransition)
                return false;
            index = memory.m_NextStateIndex, time = memory.m_NextStatePreviousTime;
            duration = memory.m_NextStateDuration, speedModifier = memory.m_NextStateSpeedModifier;
            break;
        case kStateExit:
            index = memory.m_ExitStateIndex, time = memory.m_ExitStatePreviousTime;
            duration = memory.m_ExitStateDuration, speedModifier = memory.m_ExitStateSpeedModifier;
            break;
        case kStateInterrupted:
            index = memory.m_InterruptedStateIndex, time = memory.m_InterruptedStatePreviousTime;
            duration = memory.m_InterruptedStateDuration, speedModifier = memory.m_InterruptedStateSpeedModifier;
            break;
        default:
            return false;
    }
    // Also rejects a slot that holds no state: an index such as UINT32_MAX is beyond any count.
    if (index >= machine.m_StateConstantCount)
        return false;
    const kinetra::StateConstant& state = *machine.m_StateConstantArray[index];
    info.name = (int32_t)state.m_NameID;
    info.path = (int32_t)state.m_PathID;
    info.fullPath = (int32_t)state.m_FullPathID;
    info.normalizedTime = time;
    info.length = duration;
    // The state's own speed and its current multiplier are reported separately and not multiplied
    // together.
    info.speed = state.m_Speed;
    info.speedMultiplier = speedModifier;
    info.tag = (int32_t)state.m_TagID;
    info.loop = state.m_Loop ? 1 : 0;
    return true;
}

bool AnimatorControllerPlayable::GetAnimatorTransitionInfo(int32_t layer, AnimatorTransitionInfo& info) const
{
    if (!ValidateLayer(layer))
        return false;
    const uint32_t j = m_Memory.m_Constant->m_LayerArray[(uint32_t)layer]->m_StateMachineIndex;
    if (j >= m_Memory.m_Constant->m_StateMachineCount)
        return false;
    const kinetra::StateMachineMemory& memory = *m_Memory.m_ControllerMemory->m_StateMachineMemory[j];
    // Outside a transition the method returns false and leaves info as it was.
    if (!memory.m_InTransition)
        return false;
    // A play or cross-fade has no transition constant: hashes 0, from any state, type 0.
    const kinetra::TransitionConstant* transition =
        kinetra::GetActiveTransitionConstant(*m_Memory.m_Constant->m_StateMachineArray[j], memory);
    info = AnimatorTransitionInfo();
    info.normalizedTime = memory.m_TransitionTime;
    // A source state index of 3 gives 0, while -1 or a missing constant gives 1.
    info.anyState = transition == nullptr || memory.m_TransitionSourceStateIndex == -1 ? 1 : 0;
    if (transition != nullptr)
    {
        info.fullPath = (int32_t)transition->m_FullPathID;
        info.userName = (int32_t)transition->m_UserID;
        info.name = (int32_t)transition->m_ID;
        info.transitionType = (int32_t)memory.m_TransitionType;
    }
    return true;
}

// Finds the state mixer for a layer's current or next state and the share its clips have in the
// blend. A null result comes with factor 0.
Playable* AnimatorControllerPlayable::ClipInfoMixer(int32_t layer, bool current, float& factor) const
{
    factor = 0.0f;
    if (!ValidateLayer(layer))
        return nullptr;
    const kinetra::LayerConstant& constant = *m_Memory.m_Constant->m_LayerArray[(uint32_t)layer];
    const uint32_t j = constant.m_StateMachineIndex;
    const uint32_t m = constant.m_StateMachineMotionSetIndex;
    if (j >= m_MixerListCount || m >= m_MixerLists[j].m_Count || m_MixerLists[j].m_Mixers[m] == nullptr)
        return nullptr;
    const kinetra::StateMachineMemory& memory = *m_Memory.m_ControllerMemory->m_StateMachineMemory[j];
    // The current state has been replaced by a frozen pose, which has no clips to list.
    if (current && memory.m_InInterruptedTransition)
        return nullptr;
    AnimationStateMachineMixerPlayable* mixer = m_MixerLists[j].m_Mixers[m];
    if (mixer->GetMode() == AnimationStateMachineMixerPlayable::kModeInterrupted || mixer->GetInputCount() < 2)
        return nullptr;
    // In the frame a transition completed, the state that is now current still sits on input 1.
    const bool completed = m_Memory.m_Workspace->m_StateMachineOutputs[j]->m_TransitionCompleted;
    // Normally current is branch 0 and next is branch 1. With completed set, a request for the
    // current state takes branch 1 as well.
    const int branch = current && !completed ? 0 : 1;
    const float g = mixer->GetInputWeight(0);
    // Branch 1 gets the remainder: with 0.7 on input 0 the factors are 0.7 and 0.3.
    factor = branch == 0 ? g : 1.0f - g;
    return mixer->GetInput(branch).peer;
}

bool AnimatorControllerPlayable::GetAnimatorClipInfo(int32_t layer, bool current, dynamic_array<AnimatorClipInfo>& clips) const
{
    float factor = 0.0f;
    Playable* stateMixer = ClipInfoMixer(layer, current, factor);
    if (stateMixer == nullptr)
        return false;
    for (int k = 0; k < stateMixer->GetInputCount() - 1; ++k)
    {
        const float w = stateMixer->GetInputWeight(k);
        AnimationPlayable* input = FollowPassThrough(stateMixer->GetInput(k).peer);
        AnimationClip* clip = input != nullptr ? input->GetAnimationClip() : nullptr;
        // Inputs that are unused by the present blend tree have no clip or no weight and are left
        // out.
        if (clip == nullptr || w == 0.0f)
            continue;
        AnimatorClipInfo info;
        info.clipInstanceID = clip->GetInstanceID();
        // The clip's weight within the state times the state's share: 0.3 times 0.5 gives 0.15.
        // Entries are added to what the array already holds.
        info.weight = factor * w;
        clips.push_back(info);
    }
    return true;
}

int32_t AnimatorControllerPlayable::GetAnimatorClipInfoCount(int32_t layer, bool current) const
{
    float factor = 0.0f;
    Playable* stateMixer = ClipInfoMixer(layer, current, factor);
    int32_t count = 0;
    // Counts weighted inputs without looking up their clips, so the result is an upper bound for
    // the entries GetAnimatorClipInfo adds.
    for (int k = 0; stateMixer != nullptr && k < stateMixer->GetInputCount() - 1; ++k)
        if (stateMixer->GetInputWeight(k) != 0.0f)
            ++count;
    return count;
}

void AnimatorControllerPlayable::GetParameters(dynamic_array<AnimatorParameterRecord>& parameters) const
{
    if (!IsInitialized())
        return;
    const kinetra::ValueArrayConstant& constant = *m_Memory.m_Constant->m_Values;
    const kinetra::ValueArray& defaults = *m_Memory.m_Constant->m_DefaultValues;
    for (uint32_t i = 0; i < constant.m_Count; ++i)
    {
        const kinetra::ValueConstant& entry = constant.m_ValueArray[i];
        AnimatorParameterRecord record;
        // Parameters are stored under a hash; the readable name comes from the controller and is
        // empty without one.
        record.name = m_Controller != nullptr ? m_Controller->ResolveHash(entry.m_ID) : "";
        record.type = (int32_t)entry.m_Type;
        // Each default is read only if the type matches, since m_Index is a position in that
        // type's own list. The fields of the other types are 0 or false.
        record.defaultFloat = entry.m_Type == kinetra::kValueTypeFloat && entry.m_Index < defaults.m_FloatCount
                                  ? defaults.m_FloatValues[entry.m_Index]
                                  : 0.0f;
        record.defaultInt =
            entry.m_Type == kinetra::kValueTypeInt && entry.m_Index < defaults.m_IntCount ? defaults.m_IntValues[entry.m_Index] : 0;
        // A trigger reports false here, because the test accepts only the plain bool type.
        record.defaultBool = entry.m_Type == kinetra::kValueTypeBool && entry.m_Index < defaults.m_BoolCount &&
                             defaults.m_BoolValues[entry.m_Index] != 0;
        parameters.push_back(record);
    }
}

core::string AnimatorControllerPlayable::ResolveHash(uint32_t hash) const
{
    return m_Controller != nullptr ? core::string(m_Controller->ResolveHash(hash)) : core::string();
}

// [SECTION] Play requests
bool AnimatorControllerPlayable::ValidateGotoState(int32_t& layer, uint32_t hash) const
{
    if (!IsInitialized())
        return false;
    const kinetra::ControllerConstant& constant = *m_Memory.m_Constant;
    if (layer == -1)
    {
        // Hash 0 names no particular state, so layer 0 is taken without a search.
        if (hash == 0)
            layer = 0;
        for (uint32_t i = 0; layer == -1 && i < constant.m_LayerCount; ++i)
        {
            const kinetra::LayerConstant& candidate = *constant.m_LayerArray[i];
            // Only layers with motion set 0 are searched, since the others would be refused below
            // anyway.
            if (candidate.m_StateMachineMotionSetIndex != 0 || candidate.m_StateMachineIndex >= constant.m_StateMachineCount)
                continue;
            if (kinetra::GetStateIndexByHash(*constant.m_StateMachineArray[candidate.m_StateMachineIndex], hash) >= 0)
                layer = (int32_t)i;
        }
        // layer is still -1 after this warning, so ValidateLayer fails and the request is refused.
        // A layer given by the caller is not searched for the state.
        if (layer == -1)
            WarningString(kStateNotFoundWarning);
    }
    if (!ValidateLayer(layer))
        return false;
    const kinetra::LayerConstant& chosen = *constant.m_LayerArray[(uint32_t)layer];
    // UINT32_MAX stands for a layer without a machine and is refused quietly; any other index out
    // of range prints a warning.
    if (chosen.m_StateMachineIndex == UINT32_MAX)
        return false;
    if (chosen.m_StateMachineIndex >= constant.m_StateMachineCount)
    {
        WarningString(kNoStateMachineWarning);
        return false;
    }
    // Such a layer follows the state of motion set 0, and RunStateMachine never reads its request.
    if (chosen.m_StateMachineMotionSetIndex != 0)
    {
        WarningString(kSynchronizedLayerWarning);
        return false;
    }
    return true;
}

bool AnimatorControllerPlayable::GotoState(int32_t layer, uint32_t stateHash, bool fixedTime, float time,
                                           float transitionDuration, float transitionTime)
{
    if (!ValidateGotoState(layer, stateHash))
        return false;
    const kinetra::ControllerConstant& constant = *m_Memory.m_Constant;
    const uint32_t j = constant.m_LayerArray[(uint32_t)layer]->m_StateMachineIndex;
    kinetra::StateMachineMemory& memory = *m_Memory.m_ControllerMemory->m_StateMachineMemory[j];
    // A time of minus infinity stands for no start time given. Finite times skip this block, so
    // asking for the current state with time 0 does restart it.
    if (isinf(time) && time < 0.0f)
    {
        // The state asked for again keeps playing.
        const kinetra::StateMachineConstant& machine = *constant.m_StateMachineArray[j];
        // During a transition even the current state is requested anew, starting at 0.
        if (!memory.m_InTransition && memory.m_CurrentStateIndex < machine.m_StateConstantCount)
        {
            const kinetra::StateConstant& current = *machine.m_StateConstantArray[memory.m_CurrentStateIndex];
            // The hash may be that of the full path, the path or the name. A match returns true
            // without a request being made.
            if (stateHash == current.m_FullPathID || stateHash == current.m_PathID || stateHash == current.m_NameID)
                return true;
        }
        // Keeps the infinity out of the request.
        time = 0.0f;
    }
    memory.m_ActiveGotoState = true;
    // The slot is per layer and holds one request: a second call before the next update overwrites
    // the first.
    kinetra::GotoStateRequest& request = m_Memory.m_Input->m_GotoStateRequests[(uint32_t)layer];
    request.m_StateHash = (int32_t)stateHash;
    // The time goes into just one of the two fields. With fixedTime set and time 1.5 the
    // normalised start is 0 and the fixed start 1.5.
    request.m_NormalizedStartTime = fixedTime ? 0.0f : time;
    request.m_FixedStartTime = fixedTime ? time : 0.0f;
    request.m_TransitionDuration = transitionDuration;
    request.m_TransitionTime = transitionTime;
    request.m_Fixed = fixedTime;
    return true;
}

// [SECTION] Behaviour messages of the last update
namespace
{
    const int32_t kFrameMessages = kBehaviourMessageStateUpdate | kBehaviourMessageStateMove | kBehaviourMessageStateIK;

    int32_t MessagesOfCode(int32_t code)
    {
        switch (code)
        {
            // A state that starts gets its enter message and the per-frame messages in the same
            // update; one that leaves gets only the exit message.
            case kinetra::kStateEventCodeStart:
                return kBehaviourMessageStateEnter | kFrameMessages;
            case kinetra::kStateEventCodeFrame:
                return kFrameMessages;
            case kinetra::kStateEventCodeLeave:
                return kBehaviourMessageStateExit;
            default:
                return 0;
        }
    }
}

// Sends the messages that follow from the last update's event codes, limited to those in mask, and
// returns whether any of them was handled. It reads the outputs the machines left in the
// workspace, so it belongs after the update.
bool AnimatorControllerPlayable::DispatchBehaviourMessages(int32_t mask)
{
    if (!IsInitialized() || !HasBehaviours() || m_Memory.m_ControllerMemory->m_FirstEval == kinetra::kControllerNeverEvaluated)
        return false;
    const kinetra::ControllerConstant& constant = *m_Memory.m_Constant;
    bool handled = false;
    for (uint32_t i = 0; i < constant.m_StateMachineCount; ++i)
        for (uint32_t l = 0; l < constant.m_LayerCount; ++l)
        {
            // A behaviour called for an earlier layer may have released the records, so this is
            // asked again before the workspace is read.
            if (!IsInitialized())
                return handled;
            // Each layer that uses the machine gets the messages, with its own layer index.
            if (constant.m_LayerArray[l]->m_StateMachineIndex != i)
                continue;
            const kinetra::StateMachineOutput& output = *m_Memory.m_Workspace->m_StateMachineOutputs[i];
            // When a transition from A to B has just ended, the memory already has B as current
            // and A as exit state. The current code then goes to A and the next code to B, so A
            // gets its exit and B its frame messages.
            const bool completed = output.m_TransitionCompleted;
            // (messages, state): the leaving or current state, the next or new current one,
            // the interrupted one.
            const struct
            {
                int32_t messages;
                AnimatorStateSelector which;
            } branches[3] = {
                { MessagesOfCode(output.m_CurrentCode), completed ? kStateExit : kStateCurrent },
                { MessagesOfCode(output.m_NextCode), completed ? kStateCurrent : kStateNext },
                { MessagesOfCode(output.m_InterruptionCode), kStateInterrupted },
            };
            for (const auto& branch : branches)
            {
                const int32_t messages = branch.messages & mask;
                AnimatorStateInfo info;
                // A branch whose slot holds no valid state is skipped, for example the next state
                // outside a transition.
                if (messages == 0 || !GetAnimatorStateInfo((int32_t)l, branch.which, info))
                    continue;
                // Sends one message per bit, from the enter bit upwards, so a starting state is
                // entered before it is updated. The call stands before the || so that an earlier
                // success never suppresses a later message.
                for (int32_t bit = kBehaviourMessageStateEnter; bit <= kBehaviourMessageStateIK; bit <<= 1)
                    if ((messages & bit) != 0 && IsInitialized())
                        handled = SendStateBehaviourMessage(m_MessageRecord, info, (int32_t)l, bit) || handled;
            }
        }
    return handled;
}
