/*
 * Answers questions about a controller that swaps some clips of another one. State machine
 * questions walk down the m_Controller links to the first controller that is no override and are
 * passed to it, while clip questions go one level down and apply m_Clips to what that level
 * returns. The cached lists and the clip set are derived from both members, so they go stale when
 * either changes. OnChanged drops them when a base or a linked clip reports a change, and the next
 * getter fills them again.
 */
#include "Runtime/Animation/Controller/AnimatorOverrideController.h"

#include <algorithm>

#include "Runtime/Animation/Data/AnimationEvent.h"
#include "Runtime/Animation/Kinetra/ClipBindingSet.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(AnimatorOverrideController, 221, &AnimatorOverrideController::InitializeClass, nullptr,
                              nullptr);

// The header only forward-declares AnimationClipOverride, so OverrideList has to spell out the
// alignment as a number; this stops the build if the real type moves away from it.
static_assert(alignof(AnimationClipOverride) == 4, "RuntimeAnimatorController::OverrideList names this alignment");

namespace
{
    // Relays nested inside one another; a chain deeper than the limit has no base anyway.
    int32_t s_OverrideRelayDepth = 0;

    AnimatorOverrideController* AsOverrideController(RuntimeAnimatorController* controller)
    {
        if (controller == nullptr || !controller->IsDerivedFrom(*::TypeOf<AnimatorOverrideController>()))
            return nullptr;
        return static_cast<AnimatorOverrideController*>(controller);
    }

    // The start is taken as an override whatever its object record says (a controller made
    // outside the object factory has none to ask).
    RuntimeAnimatorController* ResolveOverrideChain(AnimatorOverrideController& start)
    {
        // Slot 0 holds the start and the later slots the overrides below it, so there is room for
        // 32 overrides.
        const RuntimeAnimatorController* visited[AnimatorOverrideController::kMaxChainDepth];
        visited[0] = &start;
        RuntimeAnimatorController* current = start.GetController().Get();
        for (int32_t depth = 1; current != nullptr; ++depth)
        {
            AnimatorOverrideController* override = AsOverrideController(current);
            if (override == nullptr)
                return current;
            // Tested before visited[depth] is written, which keeps the index below 32. A plain
            // controller at depth 32 was already returned above, so 32 overrides over a base still
            // resolve and a 33rd override gives null.
            if (depth == AnimatorOverrideController::kMaxChainDepth)
                return nullptr;
            // In a chain A, B, A the second A is met at depth 2, matches slot 0 and ends the walk.
            for (int32_t i = 0; i < depth; ++i)
            {
                if (visited[i] == current)
                    return nullptr;
            }
            visited[depth] = current;
            current = override->GetController().Get();
        }
        return nullptr;
    }

    // The first entry wins over later ones for the same original.
    const AnimationClipOverride* FindFirstOverride(const RuntimeAnimatorController::OverrideList& clips,
                                                   PPtr<AnimationClip> original)
    {
        for (const AnimationClipOverride& entry : clips)
        {
            if (entry.m_OriginalClip == original)
                return &entry;
        }
        return nullptr;
    }
}

RuntimeAnimatorController* ResolveBaseController(RuntimeAnimatorController* controller)
{
    if (AnimatorOverrideController* override = AsOverrideController(controller))
        return ResolveOverrideChain(*override);
    return controller;
}

AnimatorClipInfo CopyClipInfo(const AnimatorClipInfo& info)
{
    AnimatorClipInfo copy = info;
    // The ID is resolved at the moment of copying, so a record that outlived its clip does not
    // pass on a dead ID.
    if (PPtr<AnimationClip>::FromInstanceID(info.clipInstanceID).Get() == nullptr)
        copy.clipInstanceID = kInstanceIDNone;
    return copy;
}

AnimatorOverrideController::AnimatorOverrideController(MemLabelIdentifier label, CreationMode mode)
    : RuntimeAnimatorController(label, mode), m_Clips(label), m_ClipSetAllocator(label), m_BaseLink(this),
      m_DistinctBaseClips(label), m_EffectiveClips(label)
{
}

AnimatorOverrideController::~AnimatorOverrideController()
{
    // The set was built from m_ClipSetAllocator, a member, so it has to be destroyed in this body,
    // before the members themselves go.
    kinetra::DestroyClipBindingSet(m_ClipSet, m_ClipSetAllocator);
}

void AnimatorOverrideController::InitializeClass()
{
    MessageHandler& handler = GetMessageHandler();
    const TypeRecord& type = *::TypeOf<AnimatorOverrideController>();
    // One callback serves all three, since a changed base, a changed clip and a deleted clip make
    // the same caches stale. Registering under this type is what lets OnChanged cast its receiver
    // unchecked.
    handler.RegisterMessageCallback(type, EngineMessages::OnDidModifyAnimatorController, &OnChanged, nullptr);
    handler.RegisterMessageCallback(type, EngineMessages::OnDidModifyMotion, &OnChanged, nullptr);
    handler.RegisterMessageCallback(type, EngineMessages::OnDidDeleteMotion, &OnChanged, nullptr);
}

void AnimatorOverrideController::OnChanged(Object* receiver, int, MessageData&)
{
    AnimatorOverrideController& controller = *static_cast<AnimatorOverrideController*>(receiver);
    // The flag ends loops and the count ends long straight chains: relays enter with counts 0 to
    // 32, so at most 33 nest on the stack.
    if (controller.m_Relaying || s_OverrideRelayDepth > kMaxChainDepth)
        return;
    controller.m_Relaying = true;
    ++s_OverrideRelayDepth;
    // Cleared before the dependents hear of it, so one that queries this controller while handling
    // the message gets recomputed lists and not the old ones.
    controller.ClearCaches();
    controller.NotifyDependents(EngineMessages::OnDidModifyAnimatorController);
    --s_OverrideRelayDepth;
    controller.m_Relaying = false;
}

void AnimatorOverrideController::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // Joining the base's dependents is what brings the base's later change messages to OnChanged.
    if (RuntimeAnimatorController* base = m_Controller.Get())
        base->GetDependents().AddUser(m_BaseLink);
    NotifyDependents(EngineMessages::OnDidModifyAnimatorController);
    // A dependent told just above may already have asked for the clip set; then it exists and is
    // kept.
    if (m_ClipSet == nullptr)
        BuildSharedClipSet();
}

void AnimatorOverrideController::CleanupBeforeDestroy()
{
    // Leaving first means the base can no longer send messages here while Super notifies and
    // unlinks the dependents.
    m_BaseLink.Clear();
    Super::CleanupBeforeDestroy();
}

const kinetra::ControllerConstant* AnimatorOverrideController::GetControllerConstant(bool build)
{
    RuntimeAnimatorController* bottom = ResolveOverrideChain(*this);
    return bottom != nullptr ? bottom->GetControllerConstant(build) : nullptr;
}

kinetra::ClipBindingSet* AnimatorOverrideController::GetSharedClipSet()
{
    if (m_ClipSet == nullptr)
        BuildSharedClipSet();
    return m_ClipSet;
}

const RuntimeAnimatorController::ClipList& AnimatorOverrideController::GetAnimationClipList()
{
    // A base without clips leaves the cache empty, so it is asked again on each call. A non-null
    // chain result also proves that m_Controller resolves, which the dereference below relies on.
    if (!m_EffectiveClips.empty() || ResolveOverrideChain(*this) == nullptr)
        return m_EffectiveClips;
    // The chain below is sound, so the base's own list recurses at most kMaxChainDepth deep.
    const ClipList& baseClips = m_Controller->GetAnimationClipList();
    m_EffectiveClips.reserve(baseClips.size());
    for (const PPtr<AnimationClip>& clip : baseClips)
    {
        // With base clips A, B, A and an entry A to C the result is C, B, C. If the base is itself
        // an override, its replacements are already in baseClips, so an entry here must name the
        // clip the level below yields.
        const AnimationClipOverride* entry = FindFirstOverride(m_Clips, clip);
        m_EffectiveClips.push_back(entry != nullptr ? entry->GetEffectiveClip() : clip);
    }
    return m_EffectiveClips;
}

const RuntimeAnimatorController::ClipList& AnimatorOverrideController::GetDistinctBaseClips()
{
    if (!m_DistinctBaseClips.empty() || ResolveOverrideChain(*this) == nullptr)
        return m_DistinctBaseClips;
    m_DistinctBaseClips = m_Controller->GetAnimationClipList();
    auto byID = [](const PPtr<AnimationClip>& a, const PPtr<AnimationClip>& b) { return a.GetInstanceID() < b.GetInstanceID(); };
    // std::unique only drops equal neighbours, so the sort by ID has to come first: IDs 7, 3, 7
    // become 3, 7, 7 and then 3, 7.
    std::sort(m_DistinctBaseClips.begin(), m_DistinctBaseClips.end(), byID);
    m_DistinctBaseClips.erase(std::unique(m_DistinctBaseClips.begin(), m_DistinctBaseClips.end()), m_DistinctBaseClips.end());
    return m_DistinctBaseClips;
}

RuntimeAnimatorController::ClipList AnimatorOverrideController::GetAnimationClipsCopy()
{
    const ClipList& distinct = GetDistinctBaseClips();
    ClipList copy(GetMemoryLabel());
    copy.reserve(distinct.size());
    for (const PPtr<AnimationClip>& clip : distinct)
    {
        const AnimationClipOverride* entry = FindFirstOverride(m_Clips, clip);
        // The override is copied without testing that it resolves, unlike in GetEffectiveClip. A
        // clip with no entry gives an empty reference, which LinkClipUsers skips.
        copy.push_back(entry != nullptr ? entry->m_OverrideClip : PPtr<AnimationClip>());
    }
    return copy;
}

const char* AnimatorOverrideController::ResolveHash(uint32_t hash)
{
    RuntimeAnimatorController* bottom = ResolveOverrideChain(*this);
    return bottom != nullptr ? bottom->ResolveHash(hash) : "";
}

const RuntimeAnimatorController::BehaviourList* AnimatorOverrideController::GetStateMachineBehaviours()
{
    RuntimeAnimatorController* bottom = ResolveOverrideChain(*this);
    return bottom != nullptr ? bottom->GetStateMachineBehaviours() : nullptr;
}

const StateMachineBehaviourVectorDescription* AnimatorOverrideController::GetStateMachineBehaviourDescription()
{
    RuntimeAnimatorController* bottom = ResolveOverrideChain(*this);
    return bottom != nullptr ? bottom->GetStateMachineBehaviourDescription() : nullptr;
}

bool AnimatorOverrideController::IsMultiThreaded()
{
    RuntimeAnimatorController* bottom = ResolveOverrideChain(*this);
    return bottom != nullptr && bottom->IsMultiThreaded();
}

void AnimatorOverrideController::BuildSharedClipSet()
{
    ClearCaches();
    if (m_Controller.Get() == nullptr || GetControllerConstant(true) == nullptr)
    {
        // This is the serialized list itself and not a cache, so the entries are gone even if a
        // base is set later.
        m_Clips = OverrideList(GetMemoryLabel());
        return;
    }
    LinkClipUsers();
    m_ClipSet = BuildClipSetOfList(GetAnimationClipList(), m_ClipSetAllocator);
}

void AnimatorOverrideController::ClearCaches()
{
    m_DistinctBaseClips = ClipList(GetMemoryLabel());
    m_EffectiveClips = ClipList(GetMemoryLabel());
    kinetra::DestroyClipBindingSet(m_ClipSet, m_ClipSetAllocator);
    // Null is what makes GetSharedClipSet build again, and it keeps a later clear or the
    // destructor from destroying the same set twice.
    m_ClipSet = nullptr;
}

template<class TransferFunction>
void AnimatorOverrideController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_Clips, "m_Clips");
}

MORVA_IMPLEMENT_TRANSFERS(AnimatorOverrideController)
