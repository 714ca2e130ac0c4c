#pragma once
// AudioListener (class 81): the component that hears for the scene. First cut: its link in
// the audio manager's listener list and the operations the manager asks of it around a
// restart of the sound system, which the listener component implements; no class attaches
// to the row yet.

#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Core/Utilities/LinkedList.h"

class AudioListener : public AudioBehaviour
{
    MORVA_OBJECT_CLASS(AudioListener, AudioBehaviour)
public:
    AudioListener(MemLabelIdentifier label, CreationMode mode) : AudioBehaviour(label, mode), m_Node(this) {}

    // The filter units of its game object join the listener's chain again (after a restart).
    virtual void AttachFilterDSPs() = 0;
    // The sound system shuts down: the filter units of its game object are released.
    virtual void ReleaseFilterDSPs() = 0;

    ListNode<AudioListener> m_Node;  // in the manager's listeners, in the order they were enabled

protected:
    ~AudioListener() override {}
};
