#pragma once
// [SECTION] Animator (class 95): the component that plays an animator controller on its
// game object, optionally through an avatar.
//
// It owns a playable graph with one animation output, "AnimatorOuput", whose source is the
// controller playable it makes for m_Controller. Other graphs' animation outputs may target
// it too; it then evaluates them all together (its own controller playable first) and builds
// a clip set of its own from every source's clips instead of the controller's shared one.
//
// Bound = the avatar evaluation set is initialised and a controller binding exists. Binding
// is lazy: everything that evaluates or queries runs EnsureBound, which prepares (avatar
// set, graph, controller playable, controller binding, the playables bound against the
// binding context); ClearBindings (the asset change messages, a new avatar) waits for the
// evaluation jobs and frees it all but the graph. Every step that runs script callbacks
// re-checks bound afterwards; the pass flags make re-entered steps return at once.
//
// Frame evaluation (AnimatorEvaluation.cpp): ProcessOutputs runs the state-machine pass
// (evaluate the playables as jobs, fire events and behaviour messages, apply root motion)
// and the write pass (transforms as jobs grouped by hierarchy, then properties) over the
// animation outputs of one director phase, a pass of few animated values on the calling
// thread (kMinJobValues); Update(delta) runs both for its own output.
//
// Stored form (version 3), after Behaviour's fields, 40 bytes: "m_Avatar", "m_Controller"
// (12 bytes each), "m_CullingMode", "m_UpdateMode" (int32), "m_ApplyRootMotion",
// "m_LinearVelocityBlending", two zero bytes, "m_HasTransformHierarchy",
// "m_AllowConstantClipSamplingOptimization", two zero bytes. The four bools carry
// kDontAnimate. Up to version 2 "m_AnimatePhysics" stood for the physics update mode.
//
// Main thread, but for what the evaluation jobs read between the Animator's fences.

#include <stdint.h>

#include "Runtime/Animation/Animator/AvatarPlayback.h"
#include "Runtime/Animation/Avatar/AvatarRootSearch.h"
#include "Runtime/Animation/Data/AnimationEvent.h"
#include "Runtime/Animation/Director/PlayableHandle.h"
#include "Runtime/Animation/Evaluation/AnimatorBindingContext.h"
#include "Runtime/Animation/Evaluation/AvatarEvaluationSet.h"
#include "Runtime/Animation/Playables/AnimationPlayableOutput.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Memory/KinetraAllocator.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/Behaviour.h"
#include "Runtime/Objects/BaseObjects/DependentList.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

class AnimationClip;
class AnimationPlayable;
class AnimatorControllerPlayable;
class Avatar;
class ManagedBehaviour;
struct ScriptingClass;
typedef ScriptingClass* ScriptingClassPtr;
class PlayableGraph;
class RuntimeAnimatorController;
class Transform;
struct EvaluationOutputBuffers;
struct MessageData;

enum AnimatorCullingMode : int32_t
{
    kAnimatorAlwaysAnimate = 0,  // any other value: visibility from the renderers
    kAnimatorCullUpdateTransforms = 1,  // invisible: evaluate, write nothing
    kAnimatorCullCompletely = 2,        // invisible: neither evaluate nor write
};

enum AnimatorUpdateMode : int32_t
{
    kAnimatorUpdateNormal = 0,
    kAnimatorUpdateAnimatePhysics = 1,  // the fixed step; what "m_AnimatePhysics" meant
    kAnimatorUpdateUnscaledTime = 2,
};

// The name of the Animator's own output.
extern const char kAnimatorOutputName[];

// The root-motion results of the last evaluation, world space.
struct AnimatorRootMotion
{
    float deltaPosition[3];
    float deltaRotation[4];  // identity when reset
    float velocity[3];
    float angularVelocity[3];
    float pivotPosition[3];
    float targetPosition[3];
    float targetRotation[4];
};

class Animator : public Behaviour, public IAnimationOutputTarget
{
    MORVA_OBJECT_CLASS(Animator, Behaviour)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 95, kVersion = 3 };
    // The pass flags.
    enum : uint8_t
    {
        kPassRootMotion = 1,
        kPassIK = 2,
        kPassFiringEvents = 4,
        kPassWrite = 8,  // also the re-entry guard of preparing, clearing and rebinding
        kPassReinitialize = 16,
    };

    Animator(MemLabelIdentifier label, CreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    // Culling and update mode 0, no root motion, a transform hierarchy; the references,
    // velocity blending and clip sampling choice stay.
    void Reset() override;
    void AwakeAfterLoad(int mode) override;
    void CleanupBeforeDestroy() override;
    void Deactivate(DeactivateOperation operation) override;
    // Play and stop the graph with the component's membership.
    void AddToManager() override;
    void RemoveFromManager() override;

    // IAnimationOutputTarget
    void AddBoundOutput(AnimationPlayableOutput& output) override;
    void RemoveBoundOutput(AnimationPlayableOutput& output) override;
    void OnOutputSourceChanged(Playable* source, int32_t port) override;
    int32_t GetOutputUpdateMode() const override { return m_UpdateMode; }
    Object* GetOutputTargetObject() override { return this; }

    // [SECTION] Managed operations
    RuntimeAnimatorController* GetRuntimeAnimatorController() const;
    // Same controller: nothing; an override without a base: the error, nothing else; an
    // override of the current base: the clips are swapped, states and parameters kept.
    void SetRuntimeAnimatorController(RuntimeAnimatorController* controller);
    Avatar* GetAvatar() const;
    void SetAvatar(Avatar* avatar);
    void SetApplyRootMotion(bool apply) { m_ApplyRootMotion = apply; }
    // max(value, 0): negative and NaN store 0.
    void SetSpeed(float speed);
    float GetSpeed() const { return m_Speed; }
    bool HasBoundPlayables() const { return !m_BoundOutputs.empty(); }
    void SetFireEvents(bool fire) { m_FireEvents = fire ? 1 : 0; }
    // The manual evaluation: the graph at deltaTime, then both passes over the own output.
    void Update(float deltaTime);

    // [SECTION] Parameters and queries, forwarded to every controller playable (results or'ed;
    // 64 without a bound output, 0 without a controller playable). name is what a warning
    // names: the caller's text, or null for "Hash %d". Only a result of exactly 2, 4 or 16
    // is reported.
    enum : int32_t { kParameterAnimatorNotInitialized = 64 };
    int32_t SetFloat(uint32_t id, float value, const char* name = nullptr);
    int32_t SetBool(uint32_t id, bool value, const char* name = nullptr);
    int32_t SetInteger(uint32_t id, int32_t value, const char* name = nullptr);
    int32_t SetTrigger(uint32_t id, const char* name = nullptr);
    int32_t ResetTrigger(uint32_t id, const char* name = nullptr);
    // The first controller playable's value; 0 when refused.
    int32_t GetInteger(uint32_t id, int32_t& value, const char* name = nullptr);
    // The standard CRC-32 of the UTF-8 bytes, signed; null and "" give 0.
    static int32_t StringToHash(const char* text);
    // Every controller playable goes to the state (no transition).
    void Play(uint32_t stateHash, int32_t layer, float normalizedTime);
    int32_t GetLayerCount() const;
    bool IsInTransition(int32_t layer) const;
    // All zero without controller playable or bound output.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int32_t layer) const;
    // Every controller playable's behaviour messages of the last update in mask; true when a
    // behaviour handled one. Nothing without behaviours.
    bool DispatchBehaviourMessages(int32_t mask);
    // The first behaviour of the class (or derived) in the bound outputs' controller playables.
    ManagedBehaviour* GetBehaviour(ScriptingClassPtr managedClass) const;

    // [SECTION] Binding
    bool IsBound() const { return m_EvaluationSet.m_Initialized != 0 && m_ControllerBinding != nullptr; }
    // Prepares when unbound; writes the speed into the controller playable; answers bound.
    bool EnsureBound();
    void Prepare();
    void ClearBindings();
    // full: the bound values written back and the controller playable destroyed first.
    void Rebind(bool full = true);
    void CollectControllerPlayables();
    const dynamic_array<PPtr<ManagedBehaviour>>* GetControllerBehaviourList() const;
    // Every live Animator rebinds (the engine's re-initialisation callback).
    static void ReinitializeAll();

    // [SECTION] Culling by renderer visibility (modes 1 and 2): the renderers below the
    // Animator, whose object events (visible, invisible, going away) decide `visible`.
    void RegisterCullingRenderers();
    void UnregisterCullingRenderers();
    // Turning visible in a frame with time evaluates at once (the state-machine pass too in
    // mode 2 or on a first evaluation); then the playables' play states follow.
    void SetVisible(bool visible);
    // Mode 2 and invisible: the outputs' playables stop; otherwise they play.
    void ApplyCullingToPlayables();
    const dynamic_array<InstanceID>& GetCullingRenderers() const { return m_CullingRenderers; }
    // The renderers whose material properties the controller binding animates, once each in
    // binding order (collected when bound); their property blocks go on Deactivate.
    const dynamic_array<InstanceID>& GetPropertyRenderers() const { return m_PropertyRenderers; }

    // [SECTION] What other parts read
    AnimatorControllerPlayable* GetControllerPlayable() const { return m_ControllerPlayable; }
    const dynamic_array<AnimatorControllerPlayable*>& GetControllerPlayables() const { return m_ControllerPlayables; }
    uint32_t GetMaxLayerCount() const { return m_MaxLayerCount; }
    PlayableGraph* GetGraph() const;
    const PlayableOutputHandle& GetOutputHandle() const { return m_Output; }
    const AnimatorBindingContext& GetBindingContext() const { return m_BindingContext; }
    const AvatarEvaluationSet& GetEvaluationSet() const { return m_EvaluationSet; }
    const ControllerBinding* GetControllerBinding() const { return m_ControllerBinding; }
    const kinetra::ClipBindingSet* GetClipSet() const { return m_ClipSet; }
    bool OwnsClipSet() const { return m_OwnsClipSet != 0; }
    const AnimatorRootMotion& GetRootMotion() const { return m_RootMotion; }
    uint8_t GetPassFlags() const { return m_PassFlags; }
    bool IsVisible() const { return m_Visible != 0; }
    bool HasStateMachineBehaviours() const { return m_HasStateMachineBehaviours != 0; }
    size_t GetBoundOutputCount() const { return m_BoundOutputs.size(); }
    // The fence of the evaluation job; work scheduled after it may put its own fence here.
    JobFence* GetEvaluationFence() { return &m_Fence; }
    // The avatar constant the evaluation runs on, the evaluation set made first when needed;
    // null when there is none (no avatar and a transform hierarchy's default not made).
    const kinetra::AvatarConstant* GetAvatarConstantOnDemand();

    // [SECTION] Frame evaluation (AnimatorEvaluation.cpp)
    // A pass whose Animators hold fewer animated values than this (each counts one more than
    // its positions, rotations, scales, floats and integers) runs on the calling thread: so
    // few values cost less to evaluate than the Animators' data costs to move to other
    // processors and back (docs/performance.md, the Animator frame).
    static const uint32_t kMinJobValues = 4096;
    // Both passes over the outputs of one phase; force evaluates disabled Animators too.
    static void ProcessOutputs(PlayableOutput* const* outputs, int count, bool stateMachinePass, bool writePass,
                               bool force);
    // Installs the two passes with the animation outputs (module start-up), and removes them.
    static void InstallOutputPasses();
    static void RemoveOutputPasses();

    PPtr<Avatar> m_Avatar;
    PPtr<RuntimeAnimatorController> m_Controller;
    AnimatorCullingMode m_CullingMode = kAnimatorAlwaysAnimate;
    AnimatorUpdateMode m_UpdateMode = kAnimatorUpdateNormal;
    bool m_ApplyRootMotion = false;
    bool m_LinearVelocityBlending = false;
    bool m_HasTransformHierarchy = true;
    bool m_AllowConstantClipSamplingOptimization = true;

protected:
    ~Animator() override;

private:
    friend struct AnimatorFrame;  // the frame evaluation

    struct BoundOutput
    {
        PlayableOutputHandle output;
        BoundOutputEntry entry;
    };

    Transform* GetTransform() const;
    bool IsGameObjectActive() const;
    Transform& GetAvatarRoot(const kinetra::AvatarConstant* avatar) const;
    bool SetupAvatarEvaluation();
    void CreateGraph();
    void CreateControllerPlayable();
    void DestroyControllerPlayable();
    bool BindController();
    void ReleaseControllerBinding();
    void RefreshBindingContext();
    void BindPlayables();
    void UnbindPlayables();
    // A playable and every animation input below it, parents first (a controller hands its
    // layer mixer the constant the mixer binds with).
    template<class Operation>
    int32_t ForEachControllerPlayable(uint32_t id, const char* name, Operation operation);
    void ReportParameterResult(int32_t result, uint32_t id, const char* name) const;
    static void BindTree(AnimationPlayable& playable, const AnimatorBindingContext& context);
    static void UnbindTree(AnimationPlayable& playable);
    void WriteBackDefaults();
    void RebindOverrideClips();
    void ApplyUpdateModeToGraph();
    AnimationPlayable* GetEvaluatingPlayable(const BoundOutput& bound) const;
    // The controller playables of every bound output's source, in output order.
    void CollectBoundControllerPlayables(dynamic_array<AnimatorControllerPlayable*>& found) const;
    static void OnControllerModified(Object* receiver, int messageIndex, MessageData& data);
    static void OnOverrideClipModified(Object* receiver, int messageIndex, MessageData& data);
    static void OnAssetModified(Object* receiver, int messageIndex, MessageData& data);
    static void OnTransformChangedMessage(Object* receiver, int messageIndex, MessageData& data);
    static void OnComponentAdded(Object* receiver, int messageIndex, MessageData& data);
    static void OnRendererEvent(void* userData, Object* renderer, int eventKind);
    bool AnyCullingRendererVisible() const;
    void CollectPropertyRenderers();

    AnimatorBindingContext m_BindingContext;
    dynamic_array<BoundOutput> m_BoundOutputs;
    EvaluationOutputBuffers* m_LayerBuffers = nullptr;
    uint8_t m_Visible = 1;
    uint8_t m_PassFlags = 0;
    kinetra::memory::KinetraAllocator m_ClipAllocator;        // own clip set, layer buffers
    kinetra::memory::KinetraAllocator m_AvatarAllocator;      // avatar evaluation set
    kinetra::memory::KinetraAllocator m_BindingAllocator;     // controller binding, output buffers
    AvatarEvaluationSet m_EvaluationSet = {};
    AvatarPlayback m_Recorder;  // idle: nothing gives it a capacity
    ControllerBinding* m_ControllerBinding = nullptr;
    kinetra::ClipBindingSet* m_ClipSet = nullptr;
    uint8_t m_OwnsClipSet = 0;
    JobFence m_Fence;
    AnimatorRootMotion m_RootMotion = {};
    float m_Speed = 1.0f;
    uint8_t m_FireEvents = 1;
    uint8_t m_HasStateMachineBehaviours = 0;
    dynamic_array<AnimatorControllerPlayable*> m_ControllerPlayables;
    uint32_t m_MaxLayerCount = 0;
    dynamic_array<InstanceID> m_CullingRenderers;
    dynamic_array<InstanceID> m_PropertyRenderers;
    DependentLink m_AvatarLink;
    DependentList m_ClipLinks;
    DependentList m_ControllerLinks;
    dynamic_array<AnimationClip*> m_Clips;
    AnimatorControllerPlayable* m_ControllerPlayable = nullptr;
    PlayableGraphHandle m_Graph;
    PlayableOutputHandle m_Output;
};
