/*
 * Reorders the playables on a state mixer's three inputs when a transition ends or is interrupted,
 * without creating new ones. Each operation reads the peers first, disconnects the ports and then
 * reconnects, because an empty port no longer tells what was on it. m_Mode is also the port number
 * of the pose playable, so the mode and the wiring must change together.
 */
#include "Runtime/Animation/Playables/AnimationStateMachineMixerPlayable.h"

#include "Runtime/Animation/Director/PlayableGraph.h"
#include "Runtime/Animation/Playables/AnimationClipPlayable.h"
#include "Runtime/Animation/Playables/AnimationPosePlayable.h"

namespace
{
    enum : int
    {
        // Ports 0 and 2 have the same numbers as the two modes, which is what lets m_Mode serve as
        // a port.
        kStateMixerCurrentPort = 0,
        kStateMixerNextPort = 1,
        kStateMixerLastPort = 2,
    };

    Playable* StateMixerPeer(const Playable& mixer, int port)
    {
        // A port out of range gives null just like an empty one, so callers need only one test.
        return port >= 0 && port < mixer.GetInputCount() ? mixer.GetInput(port).peer : nullptr;
    }

    void StateMixerClearChanged(Playable* playable)
    {
        // The type test is what makes the static_cast below valid.
        if (playable != nullptr && playable->GetPlayableType() == kPlayableTypeAnimation)
            static_cast<AnimationPlayable*>(playable)->ClearConnectionsChangedSinceBind();
    }

    void StateMixerSetPoseFootIK(Playable* pose, uint8_t footIK)
    {
        if (pose != nullptr && pose->GetPlayableType() == kPlayableTypeAnimation)
            if (AnimationPosePlayable* p = static_cast<AnimationPlayable*>(pose)->AsPosePlayable())
                p->SetFootIK(footIK);
    }
}

AnimationStateMachineMixerPlayable* AnimationStateMachineMixerPlayable::Create(PlayableGraph& graph)
{
    return graph.CreatePlayable<AnimationStateMachineMixerPlayable>();
}

void AnimationStateMachineMixerPlayable::Rewire(Playable* source, int port, int sourcePort)
{
    // Connect takes the source's port before the destination's, the reverse of this method's
    // parameters.
    Playable::Connect(source, this, sourcePort, port);
    ClearConnectionsChangedSinceBind();
    StateMixerClearChanged(source);
}

void AnimationStateMachineMixerPlayable::EndTransition()
{
    if (m_Mode != kModeInterrupted)
    {
        Playable* current = StateMixerPeer(*this, kStateMixerCurrentPort);
        Playable* next = StateMixerPeer(*this, kStateMixerNextPort);
        DisconnectInputAndSource(kStateMixerCurrentPort);
        DisconnectInputAndSource(kStateMixerNextPort);
        Rewire(next, kStateMixerCurrentPort, 0);
        Rewire(current, kStateMixerNextPort, 0);
        if (current != nullptr)
        {
            // The state mixer that leaves keeps only its pose input.
            for (int k = 0; k + 1 < current->GetInputCount(); ++k)
            {
                // With 4 inputs k takes 0, 1 and 2; input 3, the pose playable, keeps its weight.
                current->SetInputWeight(k, 0.0f);
                Playable* peer = current->GetInput(k).peer;
                // The output marker is compared by address and ruled out before the peer is asked
                // for its type.
                if (peer == nullptr || peer == PlayableOutputMarker() || peer->GetPlayableType() != kPlayableTypeAnimation)
                    continue;
                AnimationClipPlayable* clip = static_cast<AnimationPlayable*>(peer)->AsClipPlayable();
                // Clip playables that are already empty are not set again.
                if (clip != nullptr && clip->GetAnimationClip() != nullptr)
                    clip->SetClip(nullptr);
            }
        }
    }
    else
    {
        Playable* pose = StateMixerPeer(*this, kStateMixerCurrentPort);
        Playable* next = StateMixerPeer(*this, kStateMixerNextPort);
        Playable* former = StateMixerPeer(*this, kStateMixerLastPort);
        DisconnectInputAndSource(kStateMixerCurrentPort);
        DisconnectInputAndSource(kStateMixerNextPort);
        DisconnectInputAndSource(kStateMixerLastPort);
        Rewire(next, kStateMixerCurrentPort, 0);
        Rewire(former, kStateMixerNextPort, 0);
        Rewire(pose, kStateMixerLastPort, 0);
        // The pose is back on port 2, the value of kModeNormal, so GetPoseInput finds it again.
        m_Mode = kModeNormal;
        StateMixerSetPoseFootIK(pose, 0);
    }
    // In both modes only input 0 may still carry weight afterwards; its own weight is not set
    // here.
    SetInputWeight(kStateMixerNextPort, 0.0f);
    SetInputWeight(kStateMixerLastPort, 0.0f);
}

void AnimationStateMachineMixerPlayable::BeginInterruption(uint8_t footIK)
{
    // Expects normal mode, as SetInterrupted checks: m_Mode is then 2. With 0 both lookups would
    // return the same playable.
    Playable* pose = StateMixerPeer(*this, m_Mode);
    Playable* current = StateMixerPeer(*this, kStateMixerCurrentPort);
    StateMixerSetPoseFootIK(pose, footIK);
    // Input 1 is left alone, so the next state goes on blending in, now against the frozen pose.
    DisconnectInputAndSource(kStateMixerCurrentPort);
    DisconnectInputAndSource(m_Mode);
    Rewire(pose, kStateMixerCurrentPort, -1);
    Rewire(current, kStateMixerLastPort, -1);
    SetInputWeight(kStateMixerLastPort, 0.0f);
    m_Mode = kModeInterrupted;
}

void AnimationStateMachineMixerPlayable::SetInterrupted(bool interrupted, uint8_t footIK)
{
    // A request that matches the current mode changes nothing, so a caller may repeat it freely.
    if (!interrupted && m_Mode == kModeInterrupted)
        EndTransition();
    else if (interrupted && m_Mode != kModeInterrupted)
        BeginInterruption(footIK);
}

Playable* AnimationStateMachineMixerPlayable::GetOtherBranch(int branch) const
{
    // Branch 0 gives input 1 and branch 1 gives input 0, which holds the pose playable during an
    // interruption.
    return StateMixerPeer(*this, branch ^ 1);
}

Playable* AnimationStateMachineMixerPlayable::GetPoseInput() const
{
    return StateMixerPeer(*this, m_Mode);
}
