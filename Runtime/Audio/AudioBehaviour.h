#pragma once
// AudioBehaviour (class 180, abstract): the base of the audio components that play or hear
// sound. It adds no fields to Behaviour.

#include "Runtime/Objects/BaseObjects/Behaviour.h"

class AudioBehaviour : public Behaviour
{
    MORVA_OBJECT_CLASS(AudioBehaviour, Behaviour)
public:
    AudioBehaviour(MemLabelIdentifier label, CreationMode mode) : Behaviour(label, mode) {}

protected:
    ~AudioBehaviour() override {}
};
