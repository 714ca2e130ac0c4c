#pragma once
// AudioReverbZone (class 167): a sphere of reverb in the scene. First cut: its link in the
// audio manager's zone list and the operations the manager asks of it around a restart of
// the sound system, which the zone component implements; no class attaches to the row yet.

#include "Runtime/Core/Utilities/LinkedList.h"
#include "Runtime/Objects/BaseObjects/Behaviour.h"

class AudioReverbZone : public Behaviour
{
    MORVA_OBJECT_CLASS(AudioReverbZone, Behaviour)
public:
    AudioReverbZone(MemLabelIdentifier label, CreationMode mode) : Behaviour(label, mode), m_Node(this) {}

    // Makes (or reuses) the zone's kit reverb and turns it on.
    virtual void ActivateReverb() = 0;
    // The sound system shuts down: the kit reverb is released.
    virtual void ReleaseReverb() = 0;

    ListNode<AudioReverbZone> m_Node;  // in the manager's enabled zones

protected:
    ~AudioReverbZone() override {}
};
