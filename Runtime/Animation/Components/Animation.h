#pragma once
// [SECTION] Animation (class 111): the legacy animation component, a Behaviour that plays
// legacy clips on the transforms and properties of its game object's hierarchy. Each clip
// of m_Animations becomes a named AnimationState (Legacy/AnimationState.h); states play at
// once or cross-faded, queue behind the running ones, are blended by layer into bound
// properties every update and fire the clips' events.
//
// Stored form (version 3), after Behaviour's fields: "m_Animation" (the default clip),
// "m_Animations" (vector of PPtr<AnimationClip>), "m_WrapMode", "m_PlayAutomatically",
// "m_AnimatePhysics", two zero bytes, "m_CullingType". Every read takes the retired culling
// kinds 2 and 3 as 1; a write stores the member as it is. Version 2 stored a bool
// "m_AnimateOnlyIfVisible" in place of the culling type.
//
// Index: [SECTION] States and playing (Legacy/Animation.cpp), Binding (Legacy/
// LegacyCurveBinding.cpp), Blending (Legacy/LegacyBlending.cpp), Culling and the manager
// (Legacy/Animation.cpp, Legacy/LegacyAnimationManager.h).
//
// Play modes: 0 stops or fades out the other states of the target's layer, 4 those of all
// layers; 1 (Play only) queues a clone behind the running states of the layer.
// Dirty flags: 1 the bindings are rebuilt at the next sample, 2 the states are sorted again
// (highest layer first, then by name in descending byte order).
// Main thread only.

#include <stdint.h>

#include "Runtime/Animation/Data/RecordList.h"
#include "Runtime/Core/Startup/AnimationBinding.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Utilities/LinkedList.h"
#include "Runtime/Objects/BaseObjects/Behaviour.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

class AnimationClip;
class AnimationState;
class Renderer;
class Transform;

enum AnimationCullingType : int32_t
{
    kAnimationAlwaysAnimate = 0,
    kAnimationBasedOnRenderers = 1,
    kAnimationCullingRetiredFirst = 2,  // read as kAnimationBasedOnRenderers
    kAnimationCullingRetiredLast = 3,
};

enum AnimationPlayMode : int32_t
{
    kPlayStopSameLayer = 0,
    kPlayQueued = 1,  // Animation::Play only
    kPlayStopAll = 4,
};

// The kinds of a legacy bound curve. Material properties pack their kind: bits 0-3 the
// low kind (10 float, 11 colour or vector component, 12 texture scale-and-offset
// component), bits 4-27 the shader property name ID, bits 28-31 the component.
//
//   31   28 27                        4 3    0
//   [ comp ][   shader property name ID  ][ low ]
enum LegacyBoundCurveKind : uint32_t
{
    kLegacyBoundNone = 0,
    kLegacyBoundPosition = 1,
    kLegacyBoundRotation = 2,
    kLegacyBoundScale = 3,
    kLegacyBoundEuler = 4,
    kLegacyBoundFloat = 5,
    kLegacyBoundBool = 6,
    kLegacyBoundGameObjectActive = 7,
    kLegacyBoundMaterialReference = 8,
    kLegacyBoundSpriteReference = 9,
    kLegacyBoundMaterialFloat = 10,
    kLegacyBoundMaterialVector = 11,
    kLegacyBoundMaterialScaleOffset = 12,
    kLegacyMaterialLowKindMask = 0xFu,
    kLegacyMaterialPropertyShift = 4,
    kLegacyMaterialPropertyMask = 0x00FFFFFFu,
    kLegacyMaterialComponentShift = 28,
};
static_assert((kLegacyMaterialPropertyMask << kLegacyMaterialPropertyShift & kLegacyMaterialLowKindMask) == 0 &&
              ((kLegacyMaterialPropertyMask << kLegacyMaterialPropertyShift) & (0xFu << kLegacyMaterialComponentShift)) == 0);

inline bool IsLegacyTransformKind(int32_t kind) { return kind >= (int32_t)kLegacyBoundPosition && kind <= (int32_t)kLegacyBoundEuler; }
inline bool IsLegacyMaterialKind(int32_t kind) { return (uint32_t)kind >= kLegacyBoundMaterialFloat; }

// A bound curve of the component: the shared record, then the component's bookkeeping. A
// material property keeps its material index in bindingData.
struct LegacyBoundCurve : BoundCurve
{
    int32_t targetInstanceID = 0;
    uint32_t stateMask = 0;  // bit k: active state k has a curve for it
};

// A queued cross-fade: the clone starts once its scope has no more time left than the fade.
struct QueuedAnimation
{
    int32_t playMode;
    float fadeLength;
    AnimationState* state;
};

class Animation : public Behaviour
{
    MORVA_OBJECT_CLASS(Animation, Behaviour)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 111, kVersion = 3 };
    enum DirtyFlags : int32_t
    {
        kDirtyRebind = 1,
        kDirtyResort = 2,
    };
    enum { kActiveStateCapacity = 32 };
    typedef dynamic_array<AnimationState*> StateList;
    typedef dynamic_array<LegacyBoundCurve> BoundCurves;

    Animation(MemLabelIdentifier label, CreationMode mode);

    // [SECTION] Object and component overrides
    // Plays the default clip (mode 4) on a load, activation or instantiation awake of an
    // active object while the world plays, with m_PlayAutomatically.
    void AwakeAfterLoad(int mode) override;
    void CleanupBeforeDestroy() override;
    // Stops every state, empties the queue and drops the bindings.
    void Deactivate(DeactivateOperation operation) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // [SECTION] States and playing
    // Creates the states from m_Animations when there are none yet.
    void BuildStates();
    AnimationState* FindStateByClip(AnimationClip* clip);
    // Plays the default clip's state; false without one (a clip missing from the list logs).
    bool PlayDefault(int32_t playMode);
    void Play(AnimationState& state, int32_t playMode);
    void CrossFade(AnimationState& target, int32_t playMode, bool clearQueue, float fadeLength);
    // The clone, or null when the state is not this component's.
    AnimationState* QueueCrossFade(AnimationState& state, bool startNow, int32_t playMode, float fadeLength);
    // One normalised speed and time for the enabled states of the layer.
    void SyncLayer(int32_t layer);
    void UpdateAnimation(double time);
    void Sample();

    // [SECTION] Binding (Legacy/LegacyCurveBinding.cpp)
    void BindCurves();
    // Bound curves are dropped and rebuilt at the next sample.
    void ClearBoundCurves();

    // [SECTION] Blending (Legacy/LegacyBlending.cpp)
    // False when more states contribute than the active array holds.
    bool CollectActiveStates();
    void BlendMasked();
    void BlendGeneral();
    void BlendAdditive();

    // [SECTION] Culling
    void SetVisible(bool visible);
    void RecomputeCulling();
    bool IsVisible() const { return m_Visible; }

    // [SECTION] Reads
    const StateList& GetStates() const { return m_States; }
    int GetStateCount() const { return (int)m_States.size(); }
    AnimationState* GetState(int index) const { return m_States[index]; }
    const BoundCurves& GetBoundCurves() const { return m_BoundCurves; }
    const dynamic_array<Transform*>& GetAffectedTransforms() const { return m_AffectedTransforms; }
    int32_t GetTransformChangeMask() const { return m_TransformChangeMask; }
    int32_t GetDirtyFlags() const { return m_DirtyFlags; }
    int GetActiveStateCount() const { return m_ActiveStateCount; }
    const dynamic_array<QueuedAnimation>& GetQueue() const { return m_Queue; }
    const dynamic_array<InstanceID>& GetCullingRenderers() const { return m_CullingRenderers; }
    bool IsInManagerList() const { return m_ManagerNode.IsInList(); }
    ListNode<Animation>& GetManagerNode() { return m_ManagerNode; }

    PPtr<AnimationClip> m_Animation;
    RecordList<PPtr<AnimationClip>> m_Animations;
    int32_t m_WrapMode = 0;
    bool m_PlayAutomatically = true;
    bool m_AnimatePhysics = false;
    int32_t m_CullingType = kAnimationAlwaysAnimate;

protected:
    ~Animation() override;

private:
    void DestroyStates();
    bool OwnsState(const AnimationState& state) const;
    void ComputeRemainingTimes(int32_t layer, float& inLayer, float& inAllLayers) const;
    bool ProcessQueue();
    void SortStates();
    bool ValidateBindings();
    void StopListeningToRenderers();
    bool AnyCullingRendererVisible() const;
    void NotifyAffectedTransforms();
    static void OnRendererEvent(void* userData, Object* renderer, int eventKind);

    bool m_Visible = false;
    dynamic_array<Transform*> m_AffectedTransforms;
    int32_t m_TransformChangeMask = 0;
    dynamic_array<InstanceID> m_CullingRenderers;
    BoundCurves m_BoundCurves;
    StateList m_States;
    AnimationState* m_ActiveStates[kActiveStateCapacity] = {};
    int32_t m_ActiveStateCount = 0;
    int32_t m_DirtyFlags = 0;
    ListNode<Animation> m_ManagerNode;
    dynamic_array<int32_t> m_SyncedLayers;
    dynamic_array<QueuedAnimation> m_Queue;
};
