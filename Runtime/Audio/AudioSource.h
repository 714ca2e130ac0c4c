#pragma once
// AudioSource (class 82): the component that plays clips. First cut: what the audio manager
// keeps of a source (its links in the manager's two source lists, the scheduled start and
// the main channel) and the operations the manager asks of it, which the source component
// implements; no class attaches to the row yet.

#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Core/Utilities/LinkedList.h"

class AudioSource : public AudioBehaviour
{
    MORVA_OBJECT_CLASS(AudioSource, AudioBehaviour)
public:
    AudioSource(MemLabelIdentifier label, CreationMode mode)
        : AudioBehaviour(label, mode), m_Node(this), m_ScheduledNode(this), m_ScheduledTime(0.0), m_HasScheduledStartDelay(false)
    {
    }

    // [SECTION] What the audio manager asks of a source
    // Pauses or resumes its channels as the manager's IsPausedFor answers for it.
    virtual void UpdatePauseState() = 0;
    // Pushes position, velocity and the 3D settings to every channel.
    virtual void Update3DAllChannels() = 0;
    // Stops or resumes its effect processing (force: whatever it did before).
    virtual void UpdateEffectsActive(bool force) = 0;
    // The sound system shuts down: the source lets go of its channel groups and units.
    virtual void ReleaseChannelGroups() = 0;

    ListNode<AudioSource> m_Node;           // in the manager's sources with live channels
    ListNode<AudioSource> m_ScheduledNode;  // in the manager's sources waiting to start
    // Seconds: above 0 an absolute time on the pause-free DSP clock, below 0 a delay from the
    // update that starts it, 0 none.
    double m_ScheduledTime;
    bool m_HasScheduledStartDelay;  // the main channel waits for a DSP-clock start
    SoundChannel m_Channel;         // the main channel

protected:
    ~AudioSource() override {}
};
