#pragma once
// [SECTION] RuntimeAnimatorController and AnimatorController: the controller asset.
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
// controller then answers no constant, so evaluation never meets an index outside its
// arrays. This class is the stored form and the lookups the runtime needs; the state
// machine runtime lives with the animation playables.

#include <stdint.h>

#include <map>

#include "Runtime/Core/Managers/LabelledContainers.h"
#include "Runtime/Core/Memory/KinetraAllocator.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Animation/Data/StateMachineBehaviourVectorDescription.h"
#include "Runtime/Objects/BaseObjects/NamedObject.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

namespace kinetra
{
    struct ControllerConstant;
}

class AnimationClip;
class ManagedBehaviour;

class RuntimeAnimatorController : public NamedObject
{
    MORVA_OBJECT_CLASS(RuntimeAnimatorController, NamedObject)
public:
    enum { kClassID = 93 };
    RuntimeAnimatorController(MemLabelIdentifier label, CreationMode mode) : NamedObject(label, mode) {}
};

class AnimatorController : public RuntimeAnimatorController
{
    MORVA_OBJECT_CLASS(AnimatorController, RuntimeAnimatorController)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 91, kVersion = 5 };
    // Name IDs to their text, in ascending ID order.
    typedef std::map<uint32_t, core::string, std::less<uint32_t>,
                     LabelledAllocator<std::pair<const uint32_t, core::string>, kMemAnimation>>
        StringTable;

    explicit AnimatorController(MemLabelIdentifier label = kMemAnimation, CreationMode mode = kCreateObjectDefault);
    ~AnimatorController() override;
    AnimatorController(const AnimatorController&) = delete;
    AnimatorController& operator=(const AnimatorController&) = delete;

    // Validates the loaded constant (once per load).
    void AwakeAfterLoad(int mode) override;
    // Frees the blob, the table and the lists; the stored size stays.
    void CleanupBeforeDestroy() override;

    // The constant evaluation may play: null when there is none or it failed validation.
    const kinetra::ControllerConstant* GetControllerConstant() const { return m_ConstantValid ? m_Controller : nullptr; }
    // The constant as stored, valid or not (tools and tests).
    const kinetra::ControllerConstant* GetStoredControllerConstant() const { return m_Controller; }
    uint32_t GetControllerSize() const { return m_ControllerSize; }
    // The text of a name ID; "" for an ID the table lacks.
    const char* GetStringFromID(uint32_t id) const;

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
    template<class TransferFunction>
    void TransferStringTable(TransferFunction& transfer);

    dynamic_array<PPtr<AnimationClip>> m_AnimationClips;
    kinetra::memory::ChainedAllocator m_Allocator;
    kinetra::ControllerConstant* m_Controller = nullptr;  // in m_Allocator
    uint32_t m_ControllerSize = 0;
    bool m_ConstantValid = false;
    StringTable m_TOS;
    bool m_MultiThreadedStateMachine = true;
    StateMachineBehaviourVectorDescription m_StateMachineBehaviourVectorDescription;
    dynamic_array<PPtr<ManagedBehaviour>> m_StateMachineBehaviours;
};
