/*
 * Maintains the links between a controller, the clips it uses and the objects that depend on it,
 * and turns clip lists into binding sets for derived kinds. Change messages travel along these
 * links, so they are refreshed by LinkClipUsers and cut at clean-up.
 */
#include "Runtime/Animation/Controller/RuntimeAnimatorController.h"

#include "Runtime/Animation/Data/AnimationClip.h"
#include "Runtime/Animation/Kinetra/ClipBindingSet.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"

MORVA_ATTACH_CLASS(RuntimeAnimatorController, 93);

RuntimeAnimatorController::RuntimeAnimatorController(MemLabelIdentifier label, CreationMode mode)
    : NamedObject(label, mode), m_Dependents(this, label), m_ClipLinks(this, label)
{
}

void RuntimeAnimatorController::LinkClipUsers()
{
    ClipList clips = GetAnimationClipsCopy();
    // Dropped before relinking, so clips no longer in use stop being linked here.
    m_ClipLinks.Clear();
    m_ClipLinks.Reserve((int32_t)clips.size());
    for (const PPtr<AnimationClip>& clip : clips)
    {
        if (clip.GetInstanceID() == kInstanceIDNone)
            continue;
        if (Motion* motion = PPtr<Motion>::FromInstanceID(clip.GetInstanceID()).Get())
            motion->LinkDependent(m_ClipLinks);
    }
}

void RuntimeAnimatorController::UnlinkAll()
{
    m_ClipLinks.Clear();
    m_Dependents.Clear();
}

void RuntimeAnimatorController::CleanupBeforeDestroy()
{
    // Sent while the links still stand; after UnlinkAll there would be no dependent left to tell.
    NotifyDependents(EngineMessages::OnDidModifyAnimatorController);
    UnlinkAll();
    Super::CleanupBeforeDestroy();
}

kinetra::ClipBindingSet* RuntimeAnimatorController::BuildClipSetOfList(const ClipList& clips,
                                                                       kinetra::memory::Allocator& allocator)
{
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    ids.reserve(clips.size());
    // Empty and repeated entries are kept, so position i in ids matches position i in clips.
    for (const PPtr<AnimationClip>& clip : clips)
        ids.push_back(clip.GetInstanceID());
    return kinetra::BuildClipBindingSet(ids.data(), (uint32_t)ids.size(), allocator);
}
