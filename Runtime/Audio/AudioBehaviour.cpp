/*
 * Chooses how an audio component tracks its velocity, turns a displacement into a velocity, and
 * gathers or releases the filter units of one game object. The functions keep no state of their
 * own. Gathered units are plain pointers that remain with their filters, so a list must not be
 * used after the units have been released.
 */
#include "Runtime/Audio/AudioBehaviour.h"

#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilter.h"

#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Objects/ObjectQueries.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"

class Rigidbody;

MORVA_ATTACH_CLASS(AudioBehaviour, 180);

AudioBehaviour::VelocityUpdateMode AudioBehaviour::GetVelocityUpdateMode(GameObject& gameObject)
{
    return GetComponentInParent(gameObject, ::TypeOf<Rigidbody>()) != nullptr ? kVelocityUpdateFixed : kVelocityUpdateDynamic;
}

Vector3f AudioBehaviour::VelocityFromDisplacement(const Vector3f& position, const Vector3f& lastPosition)
{
    const TimeManager* time = GetTimeManagerIfExists();
    // Without a time manager the velocity is zero. Otherwise a move of 0.1 in a step of 0.02
    // seconds gives 0.1 * 50 = 5 per second.
    const float inverseStep = time != nullptr ? time->GetInverseDeltaTime() : 0.0f;
    return (position - lastPosition) * inverseStep;
}

bool AudioBehaviour::CollectGameObjectFilterDSPs(GameObject& gameObject, dynamic_array<soundkit::DSP*>& dsps, bool create)
{
    dsps.clear();
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Morva::Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component != nullptr && component->Is<ManagedBehaviour>())
        {
            ManagedBehaviour* behaviour = static_cast<ManagedBehaviour*>(component);
            // A behaviour without an audio filter yields null here and adds nothing to the list.
            soundkit::DSP* dsp = create ? behaviour->GetOrCreateAudioFilterDSP() : behaviour->GetAudioFilterDSP();
            if (dsp != nullptr)
                dsps.push_back(dsp);
            continue;
        }
        if (component == nullptr || !component->Is<AudioFilter>())
            continue;
        AudioFilter* filter = static_cast<AudioFilter*>(component);
        if (create)
            filter->GetOrCreateDSP();
        // Asked again after the creation, so a filter that still has no unit is left out and the
        // list holds no null entries.
        if (filter->GetDSP() != nullptr)
            dsps.push_back(filter->GetDSP());
    }
    return !dsps.empty();
}

void AudioBehaviour::ReleaseGameObjectFilterDSPs(GameObject& gameObject)
{
    // Goes through the filters that exist and creates none, unlike gathering with create set.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Morva::Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component != nullptr && component->Is<AudioFilter>())
            static_cast<AudioFilter*>(component)->ReleaseDSP();
        else if (component != nullptr && component->Is<ManagedBehaviour>())
            if (AudioCustomFilter* filter = static_cast<ManagedBehaviour*>(component)->GetAudioFilter())
                filter->ReleaseDSP();
    }
}
