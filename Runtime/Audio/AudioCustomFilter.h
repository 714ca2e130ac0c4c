#pragma once
// A script filter: the kit DSP unit of one script component whose class has
// "OnAudioFilterRead". Its read callback runs on the kit's mixer thread and hands each block
// to the script through the shared filter array (ScriptSampleBuffers), then copies the result
// back. The unit's user data is the filter. Made and destroyed by the audio module
// (AudioModule.h) for the script component; the source or listener on its game object puts
// the unit in its chain (AudioBehaviour::CollectGameObjectFilterDSPs), and a source without a
// clip may play it as its sound.

#include "Platform/SoundKit/SoundKit.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class AudioSource;
class ManagedBehaviour;

class AudioCustomFilter
{
public:
    explicit AudioCustomFilter(ManagedBehaviour* owner);
    virtual ~AudioCustomFilter();
    AudioCustomFilter(const AudioCustomFilter&) = delete;
    AudioCustomFilter& operator=(const AudioCustomFilter&) = delete;

    // Makes the unit when it is missing (bypassed until the component is enabled); nothing
    // with audio disabled.
    void Init();
    soundkit::DSP* GetOrCreateDSP();
    soundkit::DSP* GetDSP() const { return m_DSP; }
    // Stops a source that plays the unit, then releases the unit (made again on demand).
    void ReleaseDSP();
    ManagedBehaviour* GetOwner() const { return m_Owner; }
    bool IsInCallback() const { return m_InCallback; }

    static soundkit::Result ReadCallback(soundkit::DSPState* state, float* in, float* out, unsigned int length, int inChannels,
                                         int outChannels);

    ScriptingDomainPtr m_Domain;
    soundkit::DSP* m_DSP;
    ManagedBehaviour* m_Owner;
    bool m_InCallback;
    // Kept by the audio manager across a restart of the sound system.
    bool m_SavedBypassState;
    // The source playing the unit as its sound; the source clears it when it stops.
    AudioSource* m_PlayingSource;
    void* m_Reserved;
};
