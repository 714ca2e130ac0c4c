#pragma once
// Mixer constants for the tests: the player never compiles one, so the tests build them.
//
//   mixertest::ConstantBuilder b;
//   b.Snapshot("Snapshot");                    // snapshots first: values go to every one
//   const uint32_t child = b.Group("Child", 0, -6.0f);   // group 0 ("Master") exists
//   b.Effect(audiomixer::kEffectFader, child);
//   mixer->AdoptConstant(b.Build());

#include <stdint.h>
#include <string.h>

#include "Runtime/Audio/mixer/AudioMixerConstant.h"

namespace audiotest
{
namespace mixertest
{
class ConstantBuilder
{
public:
    // The master group "Master" at 0 dB, index 0 (volume, pitch the first two values once a
    // snapshot exists; values added before are kept for snapshots added later).
    ConstantBuilder() { Group("Master", -1); }

    uint32_t Snapshot(const char* name)
    {
        audiomixer::StoredSnapshotConstant snapshot;
        snapshot.nameHash = audiomixer::MixerNameHash(name);
        snapshot.values = m_Defaults;
        m_Stored.snapshots.push_back(snapshot);
        m_Stored.snapshotGUIDs.push_back(MakeGUID(0x5000u + (uint32_t)m_Stored.snapshots.size()));
        AppendName(m_Stored.snapshotNameBuffer, name);
        return (uint32_t)m_Stored.snapshots.size() - 1;
    }
    // A new value, the same in every snapshot.
    uint32_t Value(float value)
    {
        m_Defaults.push_back(value);
        for (audiomixer::StoredSnapshotConstant& snapshot : m_Stored.snapshots)
            snapshot.values.push_back(value);
        return (uint32_t)m_Defaults.size() - 1;
    }
    void SetValue(uint32_t snapshot, uint32_t index, float value) { m_Stored.snapshots[snapshot].values[index] = value; }
    void SetTransition(uint32_t snapshot, uint32_t index, audiomixer::TransitionType type)
    {
        m_Stored.snapshots[snapshot].transitionIndices.push_back(index);
        m_Stored.snapshots[snapshot].transitionTypes.push_back(type);
    }
    // GUID {0x1000 + index, 1, 2, 3}.
    uint32_t Group(const char* name, int32_t parent, float volumeDb = 0.0f, float pitch = 1.0f)
    {
        audiomixer::GroupConstant group;
        group.parentConstantIndex = parent;
        group.volumeIndex = Value(volumeDb);
        group.pitchIndex = Value(pitch);
        m_Stored.groups.push_back(group);
        m_Stored.groupGUIDs.push_back(GroupGUID((uint32_t)m_Stored.groups.size() - 1));
        AppendName(m_Stored.groupNameBuffer, name);
        return (uint32_t)m_Stored.groups.size() - 1;
    }
    audiomixer::GroupConstant& GroupAt(uint32_t index) { return m_Stored.groups[index]; }
    // Appended to the group's chain; receiving kinds get a side-chain buffer.
    uint32_t Effect(int32_t type, uint32_t group)
    {
        audiomixer::StoredEffectConstant effect;
        effect.type = type;
        effect.groupConstantIndex = group;
        for (size_t e = m_Stored.effects.size(); e-- > 0;)
        {
            if (m_Stored.effects[e].groupConstantIndex == group)
            {
                effect.prevEffectIndex = (uint32_t)e;
                break;
            }
        }
        m_Stored.effects.push_back(effect);
        m_Stored.effectGUIDs.push_back(MakeGUID(0x3000u + (uint32_t)m_Stored.effects.size()));
        if (type == audiomixer::kEffectDuckVolume || type == audiomixer::kEffectReceive || type >= audiomixer::kEffectFirstPlugin)
            ++m_Stored.numSideChainBuffers;
        return (uint32_t)m_Stored.effects.size() - 1;
    }
    audiomixer::StoredEffectConstant& EffectAt(uint32_t index) { return m_Stored.effects[index]; }
    void PluginName(const char* name) { AppendName(m_Stored.pluginEffectNameBuffer, name); }
    // The exposed parameter name controls value index.
    void Expose(const char* name, uint32_t index)
    {
        m_Stored.exposedParameterNames.push_back(audiomixer::MixerNameHash(name));
        m_Stored.exposedParameterIndices.push_back(index);
    }

    audiomixer::StoredMixerConstant& Stored() { return m_Stored; }
    const audiomixer::StoredMixerConstant& Build() const { return m_Stored; }

    static GUID MakeGUID(uint32_t first)
    {
        GUID guid;
        guid.data[0] = first;
        guid.data[1] = 1;
        guid.data[2] = 2;
        guid.data[3] = 3;
        return guid;
    }
    static GUID GroupGUID(uint32_t index) { return MakeGUID(0x1000u + index); }

private:
    static void AppendName(std::vector<char>& buffer, const char* name)
    {
        buffer.insert(buffer.end(), name, name + strlen(name) + 1);
    }

    audiomixer::StoredMixerConstant m_Stored;
    std::vector<float> m_Defaults;
};
}  // namespace mixertest
}  // namespace audiotest
