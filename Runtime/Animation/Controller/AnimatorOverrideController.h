#pragma once
// [SECTION] AnimatorOverrideController: another controller (its base, maybe an override
// itself) with some of the base's clips replaced.
//
// Stored form (no version of its own), after "m_Name": "m_Controller"
// (PPtr<RuntimeAnimatorController>), "m_Clips" (vector of "AnimationClipOverride":
// "m_OriginalClip", "m_OverrideClip"); nothing aligned after the array, no meta flags.
//
// Effective clips: the base's clip list with each clip replaced by the first m_Clips entry
// that names it as original (its override when that resolves, else the original), in the
// base's order and length. Both caches (distinct base clips, effective clips) fill on
// demand; empty means not computed. The clip set is built from the effective clips through
// the controller's KinetraAllocator.
//
// Chains: the state machine questions (constant, names, behaviours, threading) are answered
// by the controller at the chain's bottom. A chain that revisits a controller or follows
// more than kMaxChainDepth overrides counts as having no base: empty answers, no logging.
// Change relay: "OnDidModifyAnimatorController", "OnDidModifyMotion" and "OnDidDeleteMotion"
// all clear the caches and pass "OnDidModifyAnimatorController" on to the dependents; a
// controller already relaying ignores the echo, so a looping chain stops.
//
// Building without a base (or with a base that has no constant) empties m_Clips. Main thread.

#include <stdint.h>

#include "Runtime/Animation/Controller/RuntimeAnimatorController.h"
#include "Runtime/Animation/Data/AnimationClip.h"
#include "Runtime/Core/Memory/KinetraAllocator.h"

struct AnimatorClipInfo;
struct MessageData;

class AnimatorOverrideController : public RuntimeAnimatorController
{
    MORVA_OBJECT_CLASS(AnimatorOverrideController, RuntimeAnimatorController)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 221 };
    enum : int32_t { kMaxChainDepth = 32 };

    explicit AnimatorOverrideController(MemLabelIdentifier label = kMemAnimation, CreationMode mode = kCreateObjectDefault);
    ~AnimatorOverrideController() override;
    AnimatorOverrideController(const AnimatorOverrideController&) = delete;
    AnimatorOverrideController& operator=(const AnimatorOverrideController&) = delete;

    static void InitializeClass();

    // Links into the base's dependents, tells its own dependents, builds the clip set.
    void AwakeAfterLoad(int mode) override;
    // Leaves the base's dependents, then the base-class clean-up.
    void CleanupBeforeDestroy() override;

    const kinetra::ControllerConstant* GetControllerConstant(bool build = true) override;
    // Builds the clip set first when there is none.
    kinetra::ClipBindingSet* GetSharedClipSet() override;
    const ClipList& GetAnimationClipList() override;
    const char* ResolveHash(uint32_t hash) override;
    const BehaviourList* GetStateMachineBehaviours() override;
    const StateMachineBehaviourVectorDescription* GetStateMachineBehaviourDescription() override;
    bool IsMultiThreaded() override;
    const OverrideList* GetClipOverrides() override { return &m_Clips; }
    // One entry per distinct base clip: its first override as stored (0 when none).
    ClipList GetAnimationClipsCopy() override;
    virtual void BuildSharedClipSet();
    virtual void ClearCaches();

    PPtr<RuntimeAnimatorController> GetController() const { return m_Controller; }
    void SetController(PPtr<RuntimeAnimatorController> controller) { m_Controller = controller; }
    OverrideList& GetClips() { return m_Clips; }

private:
    // Distinct clips of the base's list, ascending; empty without a base.
    const ClipList& GetDistinctBaseClips();
    static void OnChanged(Object* receiver, int messageIndex, MessageData& data);

    PPtr<RuntimeAnimatorController> m_Controller;
    OverrideList m_Clips;
    kinetra::ClipBindingSet* m_ClipSet = nullptr;
    kinetra::memory::KinetraAllocator m_ClipSetAllocator;
    DependentLink m_BaseLink;
    ClipList m_DistinctBaseClips;
    ClipList m_EffectiveClips;
    bool m_Relaying = false;
};

// The controller at the bottom of an override chain: none for none, the controller itself
// when it is no override, none when the chain ends in a missing reference, loops or is
// deeper than AnimatorOverrideController::kMaxChainDepth.
RuntimeAnimatorController* ResolveBaseController(RuntimeAnimatorController* controller);

// The record with its clip replaced by 0 when that is not a live clip.
AnimatorClipInfo CopyClipInfo(const AnimatorClipInfo& info);
