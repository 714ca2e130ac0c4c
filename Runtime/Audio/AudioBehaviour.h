#pragma once
// AudioBehaviour (class 180, abstract): the base of the audio components that play or hear
// sound. It adds no fields to Behaviour; it holds what the source and the listener share:
// how they follow their movement and the filter units of their game object.

#include <stdint.h>

#include "Platform/SoundKit/SoundKit.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/Behaviour.h"

class GameObject;

class AudioBehaviour : public Behaviour
{
    MORVA_OBJECT_CLASS(AudioBehaviour, Behaviour)
public:
    AudioBehaviour(MemLabelIdentifier label, CreationMode mode) : Behaviour(label, mode) {}

    // How a component follows its movement: decided at its first update, then kept.
    enum VelocityUpdateMode : int32_t
    {
        kVelocityUpdateUnknown = 0,
        kVelocityUpdateFixed = 1,    // a Rigidbody moves it: fixed steps
        kVelocityUpdateDynamic = 2,  // every frame
    };
    // Fixed when the game object or an ancestor has a Rigidbody, else dynamic.
    static VelocityUpdateMode GetVelocityUpdateMode(GameObject& gameObject);
    // (position - last) per second of the current step (the fixed one inside a fixed step).
    static Vector3f VelocityFromDisplacement(const Vector3f& position, const Vector3f& lastPosition);

    // The units of the filter components and script filters on the game object, in
    // component order (created first when asked); whether there are any.
    static bool CollectGameObjectFilterDSPs(GameObject& gameObject, dynamic_array<soundkit::DSP*>& dsps, bool create);
    // The sound system goes: each filter component and script filter of the game object
    // releases its unit (a source playing a script's unit stops first).
    static void ReleaseGameObjectFilterDSPs(GameObject& gameObject);

protected:
    ~AudioBehaviour() override {}
};
