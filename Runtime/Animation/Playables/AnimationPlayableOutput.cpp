/*
 * Links a graph output to the target it drives and registers the work done for that target in a
 * frame. A change of target or source runs as Unbind, change, Bind, because both helpers read the
 * current target and source to decide whether there is a list entry to remove or add. The two
 * static pass functions forward to a single pair of function pointers that all outputs share.
 */
#include "Runtime/Animation/Playables/AnimationPlayableOutput.h"

#include <string.h>

#include "Runtime/Animation/Components/Animator.h"
#include "Runtime/Animation/Director/PlayableGraph.h"
#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CRC32.h"

namespace
{
    AnimationOutputPasses s_Passes;
}

void InstallAnimationOutputPasses(const AnimationOutputPasses& passes)
{
    s_Passes = passes;
}

void AnimationPlayableOutput::RunStateMachinePass(PlayableOutput* const* outputs, int count)
{
    // The pointer is read at call time, so passes installed after the callbacks were collected
    // still take effect.
    if (s_Passes.stateMachinePass != nullptr)
        s_Passes.stateMachinePass(outputs, count);
}

void AnimationPlayableOutput::RunWritePass(PlayableOutput* const* outputs, int count)
{
    if (s_Passes.writePass != nullptr)
        s_Passes.writePass(outputs, count);
}

AnimationPlayableOutput* AnimationPlayableOutput::Create(PlayableGraph& graph, const char* name, PlayableOutputHandle& handle)
{
    // Hashes the characters without the terminating zero; name must not be null, since strlen
    // reads it.
    const int32_t hash = (int32_t)CRC32End(CRC32Update(CRC32Begin(), name, strlen(name)));
    AnimationPlayableOutput* output = MORVA_NEW_ALIGNED(AnimationPlayableOutput, kMemDirector, 16)(hash, graph);
    graph.AddOutput(*output);
    handle = output->GetHandle();
    return output;
}

void AnimationPlayableOutput::Unbind()
{
    if (m_TargetAnimator != nullptr && GetSourceHandle().IsValid())
        m_TargetAnimator->RemoveBoundOutput(*this);
}

void AnimationPlayableOutput::Bind()
{
    if (m_TargetAnimator != nullptr && GetSourcePlayable() != nullptr)
        m_TargetAnimator->AddBoundOutput(*this);
}

void AnimationPlayableOutput::ReleaseResources()
{
    // Comes first, while the target and source that Unbind tests are still set.
    Unbind();
    PlayableOutput::ReleaseResources();
}

void AnimationPlayableOutput::CollectProcessCallbacks(DirectorProcessCallbackList& list)
{
    const bool physics =
        m_TargetAnimator != nullptr && m_TargetAnimator->GetOutputUpdateMode() == kAnimatorUpdateAnimatePhysics;
    // Tested before the update mode, so a physics target also gets these two phases while the
    // world is not playing.
    if (!IsWorldPlayingThisFrame())
    {
        list.Add(&RunStateMachinePass, kDirectorPhaseAfterUpdate);
        list.Add(&RunWritePass, kDirectorPhaseAfterLateUpdate);
    }
    else if (physics)
    {
        list.Add(&RunStateMachinePass, kDirectorPhaseFixedAfterScripts);
        list.Add(&RunWritePass, kDirectorPhaseFixedAfterPhysics);
    }
    else
    {
        list.Add(&RunStateMachinePass, kDirectorPhaseBeforeLegacyAnimation);
        list.Add(&RunWritePass, kDirectorPhaseAfterLegacyAnimation);
    }
}

bool AnimationPlayableOutput::SetSourcePlayable(Playable* playable)
{
    Unbind();
    const bool set = PlayableOutput::SetSourcePlayable(playable);
    Bind();
    return set;
}

void AnimationPlayableOutput::OnTargetDestroyed(Object* object)
{
    // The destruction of any object other than the target's own leaves the link as it is.
    if (m_TargetAnimator == nullptr || object != m_TargetAnimator->GetOutputTargetObject())
        return;
    Unbind();
    m_TargetAnimator = nullptr;
    // With the target now null this adds nothing; it only completes the usual sequence.
    Bind();
}

void AnimationPlayableOutput::OnConnectionsChanged()
{
    if (m_TargetAnimator != nullptr)
        m_TargetAnimator->OnOutputSourceChanged(GetSourcePlayable(), GetSourceOutputPort());
}

void AnimationPlayableOutput::SetTarget(IAnimationOutputTarget* target)
{
    Unbind();
    m_TargetAnimator = target;
    Bind();
}
