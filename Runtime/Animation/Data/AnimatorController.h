#pragma once
// [SECTION] AnimatorController: the state machine controller asset.
// An AnimatorController carries the baked controller constant (kinetra::ControllerConstant,
// a blob in its own chained allocator), the table from name IDs back to their text
// ("m_TOS"), the clips it plays, its state machine behaviours and their per-state ranges
// (StateMachineBehaviourVectorDescription.h) and a multithreading flag.
//
// Stored form (class version 5), after "m_Name" and an alignment:
//   "m_ControllerSize", "m_Controller"  the blob (size first; a reader reserves at most the
//                                       bytes left and reuses a live root)
//   "m_TOS"                             map of "unsigned int" to "string", ascending keys;
//                                       a read empties it first and keeps the first of
//                                       duplicate keys
//   "m_AnimationClips"                  vector of PPtr<AnimationClip>
//   "m_StateMachineBehaviourVectorDescription", "m_StateMachineBehaviours"
//   "m_MultiThreadedStateMachine"       bool, meta flag 0x1, then an alignment
// The remap visits the clips and the behaviours only.
//
// After loading the constant is validated once (kinetra::ValidateControllerConstant,
// against the clip count): a constant that fails is reported as corrupted and the
// controller then answers no constant and builds no clip set, so evaluation never meets an
// index outside its arrays; the stored constant stays for writing back.
//
// Run time: a valid load links the controller with its clips (LinkClipUsers) and builds the
// clip set every Animator playing it alone shares, in the same chained allocator (block
// 4096) as the constant. A clip's "OnDidModifyMotion" or "OnDidDeleteMotion" is relayed to
// the dependents as "OnDidModifyAnimatorController". Clean-up sends that message first,
// while the constant and clip set still exist, and only then frees them (the users wait for
// their evaluation jobs when told). The state machine runtime lives with the playables.

#include <stdint.h>

#include "Runtime/Core/Managers/LabelledContainers.h"
#include "Runtime/Core/Memory/KinetraAllocator.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Animation/Controller/RuntimeAnimatorController.h"
#include "Runtime/Animation/Data/NameTable.h"
#include "Runtime/Animation/Data/StateMachineBehaviourVectorDescription.h"

struct MessageData;

class AnimatorController : public RuntimeAnimatorController
{
    MORVA_OBJECT_CLASS(AnimatorController, RuntimeAnimatorController)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 91, kVersion = 5 };
    // Name IDs to their text, in ascending ID order.
    typedef AnimationNameTable StringTable;

    explicit AnimatorController(MemLabelIdentifier label = kMemAnimation, CreationMode mode = kCreateObjectDefault);
    ~AnimatorController() override;
    AnimatorController(const AnimatorController&) = delete;
    AnimatorController& operator=(const AnimatorController&) = delete;

    static void InitializeClass();

    // Validates the loaded constant (once per load); a valid one without a clip set links the
    // clips and builds the shared clip set.
    void AwakeAfterLoad(int mode) override;
    // Tells the dependents, then frees the blob, the clip set, the table and the lists; the
    // stored size stays.
    void CleanupBeforeDestroy() override;

    // The constant evaluation may play: null when there is none or it failed validation.
    const kinetra::ControllerConstant* GetControllerConstant(bool build = true) override;
    kinetra::ClipBindingSet* GetSharedClipSet() override { return m_ClipSet; }
    const ClipList& GetAnimationClipList() override;
    const char* ResolveHash(uint32_t hash) override;
    const BehaviourList* GetStateMachineBehaviours() override { return &m_StateMachineBehaviours; }
    const StateMachineBehaviourVectorDescription* GetStateMachineBehaviourDescription() override
    {
        return &m_StateMachineBehaviourVectorDescription;
    }
    bool IsMultiThreaded() override { return m_MultiThreadedStateMachine; }
    ClipList GetAnimationClipsCopy() override;

    // The constant as stored, valid or not (tools and tests).
    const kinetra::ControllerConstant* GetStoredControllerConstant() const { return m_Controller; }
    uint32_t GetControllerSize() const { return m_ControllerSize; }

    const StringTable& GetStringTable() const { return m_TOS; }
    const dynamic_array<PPtr<AnimationClip>>& GetAnimationClips() const { return m_AnimationClips; }
    const dynamic_array<PPtr<ManagedBehaviour>>& GetBehaviours() const { return m_StateMachineBehaviours; }
    const StateMachineBehaviourVectorDescription& GetBehaviourDescription() const
    {
        return m_StateMachineBehaviourVectorDescription;
    }
    bool GetMultiThreadedStateMachine() const { return m_MultiThreadedStateMachine; }

    // For builders: the blob allocator the constant and everything it links live in.
    kinetra::memory::ChainedAllocator& GetBlobAllocator() { return m_Allocator; }
    // Adopts a constant built in the blob allocator (validated as a load would).
    void SetControllerConstant(kinetra::ControllerConstant* constant, uint32_t size);
    StringTable& GetStringTable() { return m_TOS; }
    dynamic_array<PPtr<AnimationClip>>& GetAnimationClips() { return m_AnimationClips; }
    dynamic_array<PPtr<ManagedBehaviour>>& GetBehaviours() { return m_StateMachineBehaviours; }
    StateMachineBehaviourVectorDescription& GetBehaviourDescription() { return m_StateMachineBehaviourVectorDescription; }

private:
    void ValidateConstant();
    // Forgets the constant and clip set, resets the allocator (freeing both) and empties the
    // table and lists.
    void Clear();
    static void OnMotionChanged(Object* receiver, int messageIndex, MessageData& data);

    dynamic_array<PPtr<AnimationClip>> m_AnimationClips;
    kinetra::memory::ChainedAllocator m_Allocator;
    kinetra::ControllerConstant* m_Controller = nullptr;  // in m_Allocator
    uint32_t m_ControllerSize = 0;
    bool m_ConstantValid = false;
    kinetra::ClipBindingSet* m_ClipSet = nullptr;  // in m_Allocator
    StringTable m_TOS;
    bool m_MultiThreadedStateMachine = true;
    StateMachineBehaviourVectorDescription m_StateMachineBehaviourVectorDescription;
    dynamic_array<PPtr<ManagedBehaviour>> m_StateMachineBehaviours;
};
