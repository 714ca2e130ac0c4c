/*
 * Loads, validates and releases a baked controller constant, and tells dependents when it goes
 * away or one of its clips changes. Transfer places the blob in the chained allocator;
 * AwakeAfterLoad validates it, links the clips and builds the clip set in the same allocator.
 * GetControllerConstant hands the constant out only while m_ConstantValid is set. Because constant
 * and clip set share one allocator they are freed together, so dependents must be told first.
 */
#include "Runtime/Animation/Data/AnimatorController.h"

#include "Runtime/Animation/Data/AnimationClip.h"
#include "Runtime/Animation/Kinetra/ClipBindingSet.h"
#include "Runtime/Animation/Kinetra/ConstantArrays.h"
#include "Runtime/Animation/Kinetra/ControllerConstant.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(AnimatorController, 91, &AnimatorController::InitializeClass, nullptr, nullptr);

AnimatorController::AnimatorController(MemLabelIdentifier label, CreationMode mode)
    : RuntimeAnimatorController(label, mode), m_AnimationClips(label),
      m_Allocator(kinetra::memory::ChainedAllocator::kDefaultBlockSize, label),
      m_StateMachineBehaviourVectorDescription(label), m_StateMachineBehaviours(label)
{
}

AnimatorController::~AnimatorController()
{
    m_Allocator.Reset();
}

void AnimatorController::ValidateConstant()
{
    // The clip count is an input to the check, so the clip list has to be filled before this runs;
    // a builder sets its clips before calling SetControllerConstant.
    m_ConstantValid = m_Controller != nullptr &&
                      kinetra::ValidateControllerConstant(*m_Controller, (uint32_t)m_AnimationClips.size(), GetName());
}

void AnimatorController::InitializeClass()
{
    // Both clip messages lead to one callback, so dependents see a changed clip and a deleted clip
    // as the same event.
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(*::TypeOf<AnimatorController>(), EngineMessages::OnDidModifyMotion, &OnMotionChanged,
                                    nullptr);
    handler.RegisterMessageCallback(*::TypeOf<AnimatorController>(), EngineMessages::OnDidDeleteMotion, &OnMotionChanged,
                                    nullptr);
}

void AnimatorController::OnMotionChanged(Object* receiver, int, MessageData&)
{
    static_cast<AnimatorController*>(receiver)->NotifyDependents(EngineMessages::OnDidModifyAnimatorController);
}

void AnimatorController::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    ValidateConstant();
    // A repeated awake validates again but stops here once a clip set exists, so the clips are not
    // linked twice nor the set rebuilt. Clear nulls m_ClipSet, which lets a later load build a new
    // one.
    if (m_ClipSet != nullptr || GetControllerConstant() == nullptr)
        return;
    LinkClipUsers();
    m_ClipSet = BuildClipSetOfList(GetAnimationClipList(), m_Allocator);
}

const kinetra::ControllerConstant* AnimatorController::GetControllerConstant(bool)
{
    // The build argument is ignored: nothing is built on demand, the answer depends on the last
    // validation alone.
    return m_ConstantValid ? m_Controller : nullptr;
}

const RuntimeAnimatorController::ClipList& AnimatorController::GetAnimationClipList()
{
    GetControllerConstant(true);
    return m_AnimationClips;
}

RuntimeAnimatorController::ClipList AnimatorController::GetAnimationClipsCopy()
{
    return ClipList(GetAnimationClipList());
}

void AnimatorController::SetControllerConstant(kinetra::ControllerConstant* constant, uint32_t size)
{
    // Only the pointer and size change here; the memory stays owned by m_Allocator, and the clip
    // set is left to AwakeAfterLoad.
    m_Controller = constant;
    m_ControllerSize = size;
    ValidateConstant();
}

void AnimatorController::Clear()
{
    // Both pointers lead into m_Allocator's blocks, so they are dropped before the reset and
    // cannot be left dangling.
    m_ClipSet = nullptr;
    m_Controller = nullptr;
    m_ConstantValid = false;
    m_TOS.clear();
    m_Allocator.Reset();
    m_AnimationClips = dynamic_array<PPtr<AnimationClip>>(GetMemoryLabel());
    m_StateMachineBehaviours = dynamic_array<PPtr<ManagedBehaviour>>(GetMemoryLabel());
    m_StateMachineBehaviourVectorDescription = StateMachineBehaviourVectorDescription(GetMemoryLabel());
    m_MultiThreadedStateMachine = true;
}

void AnimatorController::CleanupBeforeDestroy()
{
    // The users drop the constant and the clip set when told; free them only afterwards.
    NotifyDependents(EngineMessages::OnDidModifyAnimatorController);
    Clear();
    UnlinkAll();
    NamedObject::CleanupBeforeDestroy();  // the base would tell the dependents again
}

const char* AnimatorController::ResolveHash(uint32_t hash)
{
    // An unknown hash gives an empty string, not null, so GetControllerParameter can build a name
    // from the result directly. A found text belongs to the table entry and lasts only until m_TOS
    // is cleared.
    StringTable::const_iterator found = m_TOS.find(hash);
    return found != m_TOS.end() ? found->second.c_str() : "";
}

template<class TransferFunction>
void AnimatorController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kVersion);
    kinetra::TransferConstantBlob(transfer, m_Allocator, m_Controller, "m_Controller", m_ControllerSize, "m_ControllerSize",
                                  kinetra::kControllerBlobBytesPerStoredByte);
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        TransferNameTable(transfer, m_TOS, "m_TOS");
    transfer.Transfer(m_AnimationClips, "m_AnimationClips");
    transfer.Transfer(m_StateMachineBehaviourVectorDescription, "m_StateMachineBehaviourVectorDescription");
    transfer.Transfer(m_StateMachineBehaviours, "m_StateMachineBehaviours");
    // The flag holds no reference, so the remap skips it together with its alignment.
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_MultiThreadedStateMachine, "m_MultiThreadedStateMachine", kHideInEditorMask);
        transfer.Align();
    }
}

MORVA_IMPLEMENT_TRANSFERS(AnimatorController)
