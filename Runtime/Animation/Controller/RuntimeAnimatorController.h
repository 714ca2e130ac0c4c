#pragma once
// [SECTION] RuntimeAnimatorController: what Animators, controller playables and bindings ask
// of any controller asset (the state machine controller or an override controller).
//
// Two dependent lists: the dependents (each Animator that plays the controller, each override
// controller whose base it is) and the clip links, mutually linked with the dependents lists
// of the clips the controller uses (filled by LinkClipUsers). Clip lists are clip instance
// IDs held as PPtr<AnimationClip>.
//
// Virtual operations in slot order after Object's: GetControllerConstant, GetSharedClipSet,
// GetAnimationClipList, ResolveHash, GetStateMachineBehaviours,
// GetStateMachineBehaviourDescription, IsMultiThreaded, GetClipOverrides, LinkClipUsers,
// GetAnimationClipsCopy (the override controller adds BuildSharedClipSet and ClearCaches).
//
// Clean-up tells the dependents "OnDidModifyAnimatorController", then clears both lists.
// The only stored data is NamedObject's. Main thread.

#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/DependentList.h"
#include "Runtime/Objects/BaseObjects/NamedObject.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

namespace kinetra
{
    namespace memory { class Allocator; }
    struct ControllerConstant;
    struct ClipBindingSet;
}

class AnimationClip;
class ManagedBehaviour;
struct AnimationClipOverride;
struct EngineMessage;
struct StateMachineBehaviourVectorDescription;

class RuntimeAnimatorController : public NamedObject
{
    MORVA_OBJECT_CLASS(RuntimeAnimatorController, NamedObject)
public:
    enum { kClassID = 93 };
    typedef dynamic_array<PPtr<AnimationClip>> ClipList;
    typedef dynamic_array<PPtr<ManagedBehaviour>> BehaviourList;
    typedef dynamic_array<AnimationClipOverride, 4> OverrideList;  // two instance IDs each

    RuntimeAnimatorController(MemLabelIdentifier label, CreationMode mode);

    // The constant evaluation plays; null without one (build: make it first where a kind builds).
    virtual const kinetra::ControllerConstant* GetControllerConstant(bool build = true) = 0;
    // The clip set every Animator playing this controller alone shares; null when none.
    virtual kinetra::ClipBindingSet* GetSharedClipSet() = 0;
    virtual const ClipList& GetAnimationClipList() = 0;
    // The name stored under a name ID; "" (never null) when unknown.
    virtual const char* ResolveHash(uint32_t hash) = 0;
    virtual const BehaviourList* GetStateMachineBehaviours() = 0;
    virtual const StateMachineBehaviourVectorDescription* GetStateMachineBehaviourDescription() = 0;
    virtual bool IsMultiThreaded() = 0;
    // The override table of an override controller; null for other kinds.
    virtual const OverrideList* GetClipOverrides() { return nullptr; }
    // Relinks the clip links with every live clip of GetAnimationClipsCopy.
    virtual void LinkClipUsers();
    // A new list owned by the caller.
    virtual ClipList GetAnimationClipsCopy() = 0;

    void CleanupBeforeDestroy() override;

    void NotifyDependents(const EngineMessage& message) { m_Dependents.SendMessage(message); }
    DependentList& GetDependents() { return m_Dependents; }
    DependentList& GetClipLinks() { return m_ClipLinks; }

protected:
    ~RuntimeAnimatorController() override {}
    // Clears the clip links, then the dependents (their links drop on both sides).
    void UnlinkAll();
    // The clip set of a clip list (missing clips keep an entry); null when refused.
    static kinetra::ClipBindingSet* BuildClipSetOfList(const ClipList& clips, kinetra::memory::Allocator& allocator);

private:
    DependentList m_Dependents;
    DependentList m_ClipLinks;
};
