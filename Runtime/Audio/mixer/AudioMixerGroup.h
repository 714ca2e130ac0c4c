#pragma once
// AudioMixerGroup (class 273): one group of a mixer, named by its GUID inside the owner's
// constant. Sources play into it through AudioMixer::FindGroupChannelGroup.
// Serialized form: m_Name, m_AudioMixer, m_GroupID, m_Children.
// A group made at run time (awake mode kRuntimeCreatedAwakeMode) takes a fresh GUID, so
// no constant knows it.

#include <vector>

#include "Runtime/Core/Managers/GUID.h"
#include "Runtime/Objects/BaseObjects/NamedObject.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

class AudioMixer;

class AudioMixerGroup : public NamedObject
{
    MORVA_OBJECT_CLASS(AudioMixerGroup, NamedObject)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 273 };
    // The awake-mode bit of objects created at run time rather than loaded.
    static constexpr int kRuntimeCreatedAwakeMode = 4;

    AudioMixerGroup(MemLabelIdentifier label, CreationMode mode) : NamedObject(label, mode) {}

    void AwakeAfterLoad(int mode) override;

    std::vector<PPtr<AudioMixerGroup>> m_Children;  // as authored; the constant has the tree
    PPtr<AudioMixer> m_AudioMixer;
    GUID m_GroupID;

protected:
    ~AudioMixerGroup() override {}
};
