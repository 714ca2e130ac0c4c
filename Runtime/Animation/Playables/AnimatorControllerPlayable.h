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
// Bound (Bind against an Animator's binding context): a curve map names, per controller
// parameter, the generic binding of the context's clip set that animates it (-1 none), and
// an evaluation value array holds the binding's defaults with the current parameter values
// in those entries. Each evaluation resets the animated parameters to the controller's
// defaults, evaluates, and copies the result back into the parameters, so scripts cannot
// set them (result 16) and read the animated value.
//
// Behaviours: bound with the controller; each one whose class is not marked shared between
// animators is cloned for this playable (hide flags 61) and destroyed when unbound.
//
// Parameter access answers result codes (kParameter*), or'ed by callers across playables.
//
// The graph does not walk into the sub-graph by itself (inputs are not traversed). Main
// thread, except what the multithreaded flag lets the graph run on a worker.
#include <stdint.h>

#include "Runtime/Animation/Data/AnimationEvent.h"
#include "Runtime/Animation/Playables/AnimationPlayable.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Animation/Playables/StateMachineBehaviourMessages.h"

class AnimationLayerMixerPlayable;
class PlayableGraph;
class RuntimeAnimatorController;
struct StateMachineMixerList;

namespace kinetra
{
    namespace memory { class Allocator; }
    struct ControllerConstant;
    struct ControllerInput;
    struct ControllerMemory;
    struct ControllerWorkspace;
    struct ValueArray;
    struct ValueConstant;
}

// Result codes of the parameter operations (bits).
enum : int32_t
{
    kParameterSucceeded = 1,
    kParameterTypeMismatch = 2,
    kParameterDoesNotExist = 4,
    kParameterNotInitialized = 8,
    kParameterControlledByCurve = 16,
};

// The transition record of the queries (the managed AnimatorTransitionInfo's native form).
struct AnimatorTransitionInfo
{
    int32_t fullPath = 0;
    int32_t userName = 0;
    int32_t name = 0;
    float normalizedTime = 0.0f;
    int32_t anyState = 0;  // non-zero: from any state, or a play or cross-fade
    int32_t transitionType = 0;
};
static_assert(sizeof(AnimatorTransitionInfo) == 24);

// One parameter as the queries report it: defaults from the constant, not current values.
struct AnimatorParameterRecord
{
    const char* name;  // the controller's text, valid while the controller lives; never null
    int32_t type;
    float defaultFloat;
    int32_t defaultInt;
    bool defaultBool;
};

// Which state a state-info query reads.
enum AnimatorStateSelector : int32_t
{
    kStateCurrent = 0,
    kStateNext = 1,
    kStateExit = 2,
    kStateInterrupted = 3,
};

// Hide flags of a behaviour cloned for one playable.
enum : int { kClonedBehaviourHideFlags = 61 };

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
    void EvaluateAnimation(const AnimatorBindingContext& context, const AnimationEvaluationInput& input,
                           AnimationOutputView& view) override;
    void CollectClips(dynamic_array<AnimationClip*>& clips) override;
    void PrepareLayer(const AnimatorBindingContext& context, EvaluationOutputBuffers* buffers) override;
    void CollectEvents(AnimationClipEventList& events, float weight) override;
    void LinkDependants(DependentList& users) override;
    void Bind(const AnimatorBindingContext& context) override;
    void Unbind() override;

    // Nothing when unchanged; otherwise frees the old records and sub-graph and builds them for
    // the new controller. An invalid controller leaves the playable uninitialised, with a warning.
    void SetController(RuntimeAnimatorController* controller);
    RuntimeAnimatorController* GetController() const { return m_Controller; }
    // For a controller overriding the same base: keeps records, graph and behaviours.
    void ReplaceController(RuntimeAnimatorController* controller);
    // Gives the bound states' clip inputs the clips of the controller's clip set again.
    void RefreshClips(RuntimeAnimatorController* controller);

    // Behaviours: true when the list is not empty afterwards (also when not initialised).
    bool BindBehaviours();
    void UnbindBehaviours();
    // The first listed behaviour whose managed class is managedClass or derives from it.
    ManagedBehaviour* FindBehaviour(ScriptingClassPtr managedClass) const;

    // The recorder's: the memory into one blob of allocator (once), and a recorded blob
    // copied over the memory, which then plays back (m_InPlayback). The allocator then holds
    // the memory: it must outlive the records.
    void CompactMemory(kinetra::memory::Allocator& allocator);
    void RestoreRecordedMemory(const kinetra::ControllerMemory& recorded, size_t size, kinetra::memory::Allocator& allocator);

    // Parameters by ID (the name hash); result codes above. Gets write 0 when refused.
    virtual int32_t GetFloat(uint32_t id, float& value) const;
    virtual int32_t SetFloat(uint32_t id, float value);
    virtual int32_t GetInteger(uint32_t id, int32_t& value) const;
    virtual int32_t SetInteger(uint32_t id, int32_t value);
    virtual int32_t GetBool(uint32_t id, uint8_t& value) const;
    virtual int32_t SetBool(uint32_t id, uint8_t value);
    virtual int32_t ResetTrigger(uint32_t id) { return SetBool(id, 0); }
    virtual int32_t SetTrigger(uint32_t id) { return SetBool(id, 1); }
    // 16 animated, 1 not, 4 no such parameter, 8 not initialised.
    int32_t IsParameterControlledByCurve(uint32_t id) const;
    // One warning per set bit (2, 4, 8, 16) with the controller's instance ID; name is the
    // parameter's name or "Hash %d".
    void ReportParameterError(int32_t result, const char* name) const;

    // [SECTION] Layers, states, transitions, clips. A bad layer index while initialised
    // warns "Invalid Layer Index '%d'"; uninitialised calls answer the neutral value silently.
    int32_t GetLayerCount() const;
    core::string GetLayerName(int32_t layer) const;
    // The first layer whose binding is the CRC-32 of name; -1 when none.
    int32_t GetLayerIndex(const char* name) const;
    // A bad index: 1 for index 0, else 0.
    float GetLayerWeight(int32_t layer) const;
    void SetLayerWeight(int32_t layer, float weight);
    bool IsInTransition(int32_t layer) const;
    bool HasState(int32_t layer, uint32_t hash) const;
    // info is written only on success.
    bool GetAnimatorStateInfo(int32_t layer, AnimatorStateSelector which, AnimatorStateInfo& info) const;
    bool GetAnimatorTransitionInfo(int32_t layer, AnimatorTransitionInfo& info) const;
    bool GetAnimatorClipInfo(int32_t layer, bool current, dynamic_array<AnimatorClipInfo>& clips) const;
    int32_t GetAnimatorClipInfoCount(int32_t layer, bool current) const;
    void GetParameters(dynamic_array<AnimatorParameterRecord>& parameters) const;
    core::string ResolveHash(uint32_t hash) const;

    // The state messages of the last update whose bits are in mask (1 enter, 2 exit, 4 update,
    // 8 move, 16 IK), per layer of each state machine, from each branch's event code: a state
    // starting gets enter and the frame messages, a playing one the frame messages, one left
    // at a completed transition exit. True when a behaviour handled one. Stops when the
    // playable turns uninitialised.
    bool DispatchBehaviourMessages(int32_t mask);

    // Play and cross-fade: one request for the layer's state machine at its next update.
    // layer -1 searches the layers (hash 0: layer 0); time minus infinity keeps a current
    // state that is asked for again.
    bool GotoState(int32_t layer, uint32_t stateHash, bool fixedTime, float time, float transitionDuration,
                   float transitionTime);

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
    // Bound only: per controller parameter the animating binding, -1 none.
    const int32_t* GetCurveMap() const { return m_CurveMap; }
    const kinetra::ValueArray* GetEvaluationValues() const { return m_EvaluationValues; }

private:
    // The controller's runtime records.
    struct Memory
    {
        const kinetra::ControllerConstant* m_Constant = nullptr;  // borrowed from the controller
        kinetra::ControllerInput* m_Input = nullptr;
        kinetra::ControllerMemory* m_ControllerMemory = nullptr;
        kinetra::ControllerWorkspace* m_Workspace = nullptr;
        size_t m_CompactSize = 0;  // 0: the memory is in its separately allocated form
        kinetra::memory::Allocator* m_CompactAllocator = nullptr;  // the compact blob's
    };

    void CreateRuntimeRecords();
    void FreeRuntimeRecords();
    void FreeGraph();
    void BuildGraph();
    void RunStateMachine(uint32_t index, float deltaTime, bool initialize);
    void ApplyLayerWeights();
    bool HasLayerMixerInput() const;
    // The parameter's value entry, or the refusal (set: curve-controlled entries refused).
    int32_t FindParameter(uint32_t id, bool set, const kinetra::ValueConstant*& entry) const;
    template<class T>
    int32_t AccessParameter(uint32_t id, bool set, bool (*typeMatches)(uint32_t), T* (*list)(kinetra::ValueArray&),
                            T& value) const;
    bool ValidateLayer(int32_t layer) const;
    bool ValidateGotoState(int32_t& layer, uint32_t hash) const;
    // The state mixer clip info reads and its factor; null when none.
    Playable* ClipInfoMixer(int32_t layer, bool current, float& factor) const;
    InstanceID GetControllerInstanceID() const;
    void CollectStateMixerEvents(AnimationClipEventList& events, Playable* stateMixer, float weight, int32_t code);

    RuntimeAnimatorController* m_Controller = nullptr;
    Memory m_Memory;
    dynamic_array<PPtr<ManagedBehaviour>> m_Behaviours;
    BehaviourMessageRecord m_MessageRecord;
    int32_t* m_CurveMap = nullptr;
    kinetra::ValueArray* m_EvaluationValues = nullptr;
    AnimationLayerMixerPlayable* m_LayerMixer = nullptr;
    StateMachineMixerList* m_MixerLists = nullptr;
    uint32_t m_MixerListCount = 0;
    uint8_t m_MultiThreaded = 1;
    uint8_t m_Changed = 0;
    uint8_t m_Dirty = 0;
};
