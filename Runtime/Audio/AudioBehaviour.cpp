#include "Runtime/Audio/AudioBehaviour.h"

#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Objects/ObjectQueries.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"

class Rigidbody;

MORVA_ATTACH_CLASS(AudioBehaviour, 180);

AudioBehaviour::VelocityUpdateMode AudioBehaviour::GetVelocityUpdateMode(GameObject& gameObject)
{
    return GetComponentInParent(gameObject, ::TypeOf<Rigidbody>()) != nullptr ? kVelocityUpdateFixed : kVelocityUpdateDynamic;
}

Vector3f AudioBehaviour::VelocityFromDisplacement(const Vector3f& position, const Vector3f& lastPosition)
{
    const TimeManager* time = GetTimeManagerIfExists();
    const float inverseStep = time != nullptr ? time->GetInverseDeltaTime() : 0.0f;
    return (position - lastPosition) * inverseStep;
}

bool AudioBehaviour::CollectGameObjectFilterDSPs(GameObject&, dynamic_array<soundkit::DSP*>& dsps, bool)
{
    // The filter components (built-in and script filters) come with the filter module:
    // until it is there no component of a game object yields a unit.
    dsps.clear();
    return false;
}
