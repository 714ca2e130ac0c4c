#pragma once
// [SECTION] AnimatorControllerPlayable: runs one animator controller. It owns the controller's
// runtime records (input, memory, workspace), builds the sub-graph its layers need and drives
// the state machines once per frame.
//
// Sub-graph: input 0 is a layer mixer with one input per layer. Each layer has a state-machine
// mixer (mode 2, kept in its state machine's list at the layer's motion set) whose inputs are
// 0 the current-state mixer, 1 the next-state mixer, 2 a pose playable (weights 1, 0, 0); each
// state mixer has one clip playable per node of the state machine's largest blend tree and a
// pose playable last, all at weight 0.
//
// Update: the state machines in order, then the triggers a transition used are reset and the
// layer weights applied (layer 0 always mixes at 1); a behaviour callback that leaves the
// playable uninitialised ends the update at once. While the recorder plays memory back
// (m_InPlayback) updates do nothing.
//
// The graph does not walk into the sub-graph by itself (inputs are not traversed). Main
// thread, except what the multithreaded flag lets the graph run on a worker.
#include <stdint.h>

#include "Runtime/Animation/Playables/AnimationPlayable.h"
#include "Runtime/Animation/Playables/StateMachineBehaviourMessages.h"

class AnimationLayerMixerPlayable;
class PlayableGraph;
class RuntimeAnimatorController;
struct StateMachineMixerList;

namespace kinetra
{
    struct ControllerConstant;
    struct ControllerInput;
    struct ControllerMemory;
    struct ControllerWorkspace;
}

class AnimatorControllerPlayable : public AnimationPlayable, public IStateMachineBehaviourSender
{
public:
    // Allocated in the director's label and added to the graph.
    static AnimatorControllerPlayable* Create(PlayableGraph& graph);

    AnimatorControllerPlayable();
    ~AnimatorControllerPlayable() override;

    bool CanEvaluateOffMainThread() const override { return m_MultiThreaded != 0; }
    void PrepareFrame(const DirectorVisitorInfo& visitor) override;
    ScriptingClassPtr GetManagedClass() const override;
    bool IsManagedClass(ScriptingClassPtr managedClass) const override;
    void OnDestroy() override;
    void CollectControllerPlayables(dynamic_array<AnimatorControllerPlayable*>& playables) override;

    // Nothing when unchanged; otherwise frees the old records and sub-graph and builds them for
    // the new controller. An invalid controller leaves the playable uninitialised, with a warning.
    void SetController(RuntimeAnimatorController* controller);
    RuntimeAnimatorController* GetController() const { return m_Controller; }

    // The per-frame entry and its state-machine step (which the Animator also calls directly).
    void Update(float deltaTime);
    void UpdateStateMachines(float deltaTime);
    // After the graph was evaluated: a first evaluation becomes an evaluated one.
    void FinishFirstEvaluation();

    // IStateMachineBehaviourSender
    bool IsInitialized() const override { return m_Memory.m_ControllerMemory != nullptr; }
    bool HasBehaviours() const override { return !m_Behaviours.empty(); }
    const dynamic_array<PPtr<ManagedBehaviour>>* GetBehaviours() const override { return &m_Behaviours; }
    const StateMachineBehaviourVectorDescription* GetBehaviourDescription() const override;

    const kinetra::ControllerConstant* GetControllerConstant() const { return m_Memory.m_Constant; }
    kinetra::ControllerInput* GetControllerInput() const { return m_Memory.m_Input; }
    kinetra::ControllerMemory* GetControllerMemory() const { return m_Memory.m_ControllerMemory; }
    kinetra::ControllerWorkspace* GetControllerWorkspace() const { return m_Memory.m_Workspace; }
    AnimationLayerMixerPlayable* GetLayerMixer() const { return m_LayerMixer; }
    // State machine i's mixers by motion set; null outside.
    const StateMachineMixerList* GetStateMachineMixers(uint32_t stateMachine) const;
    BehaviourMessageRecord& GetBehaviourMessageRecord() { return m_MessageRecord; }
    bool IsDirty() const { return m_Dirty != 0; }

private:
    // The controller's runtime records.
    struct Memory
    {
        const kinetra::ControllerConstant* m_Constant = nullptr;  // borrowed from the controller
        kinetra::ControllerInput* m_Input = nullptr;
        kinetra::ControllerMemory* m_ControllerMemory = nullptr;
        kinetra::ControllerWorkspace* m_Workspace = nullptr;
        size_t m_CompactSize = 0;  // 0: the memory is in its separately allocated form
    };

    void CreateRuntimeRecords();
    void FreeRuntimeRecords();
    void FreeGraph();
    void BuildGraph();
    void RunStateMachine(uint32_t index, float deltaTime, bool initialize);
    void ApplyLayerWeights();
    bool HasLayerMixerInput() const;

    RuntimeAnimatorController* m_Controller = nullptr;
    Memory m_Memory;
    dynamic_array<PPtr<ManagedBehaviour>> m_Behaviours;
    BehaviourMessageRecord m_MessageRecord;
    AnimationLayerMixerPlayable* m_LayerMixer = nullptr;
    StateMachineMixerList* m_MixerLists = nullptr;
    uint32_t m_MixerListCount = 0;
    uint8_t m_MultiThreaded = 1;
    uint8_t m_Changed = 0;
    uint8_t m_Dirty = 0;
};
