#pragma once
// AudioMixerSnapshot (class 272): one snapshot of a mixer, found in the owner's constant by
// the hash of its name. Serialized form: m_Name, m_AudioMixer, m_SnapshotID. A snapshot made
// at run time takes a fresh GUID.

#include "Runtime/Core/Managers/GUID.h"
#include "Runtime/Objects/BaseObjects/NamedObject.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

class AudioMixer;

class AudioMixerSnapshot : public NamedObject
{
    MORVA_OBJECT_CLASS(AudioMixerSnapshot, NamedObject)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 272 };

    AudioMixerSnapshot(MemLabelIdentifier label, CreationMode mode) : NamedObject(label, mode) {}

    void AwakeAfterLoad(int mode) override;

    PPtr<AudioMixer> m_AudioMixer;
    GUID m_SnapshotID;

protected:
    ~AudioMixerSnapshot() override {}
};
