/*
 * Registers mixer groups and snapshots under their class ids and moves their fields through
 * serialization. Both are thin records, a pointer to the owning mixer plus a GUID that ties them
 * to an entry of its constant, and both swap that GUID for a fresh one when created at run time.
 */
#include "Runtime/Audio/mixer/AudioMixerGroup.h"

#include <string.h>

#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Audio/mixer/AudioMixerSnapshot.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS(AudioMixerGroup, 273);
MORVA_ATTACH_CLASS(AudioMixerSnapshot, 272);

namespace
{
// The 16 bytes of a new random GUID, in order.
GUID FreshMixerGUID()
{
    const GUIDBytes bytes = CreateGUID();
    GUID guid;
    memcpy(guid.data, bytes.bytes, sizeof(guid.data));
    return guid;
}
}  // namespace

void AudioMixerGroup::AwakeAfterLoad(int mode)
{
    // Loaded objects lack the run-time bit, so they keep the GUID that Transfer read.
    Super::AwakeAfterLoad(mode);
    if ((mode & kRuntimeCreatedAwakeMode) != 0)
        m_GroupID = FreshMixerGUID();
}

template<class TransferFunction>
void AudioMixerGroup::Transfer(TransferFunction& transfer)
{
    // The base's fields come first; the rest follow the serialized order, not the class, which
    // declares m_Children before m_AudioMixer.
    Super::Transfer(transfer);
    transfer.Transfer(m_AudioMixer, "m_AudioMixer");
    transfer.Transfer(m_GroupID, "m_GroupID");
    transfer.Transfer(m_Children, "m_Children");
}

MORVA_IMPLEMENT_TRANSFERS(AudioMixerGroup)

void AudioMixerSnapshot::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    if ((mode & AudioMixerGroup::kRuntimeCreatedAwakeMode) != 0)
        m_SnapshotID = FreshMixerGUID();
}

template<class TransferFunction>
void AudioMixerSnapshot::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AudioMixer, "m_AudioMixer");
    transfer.Transfer(m_SnapshotID, "m_SnapshotID");
}

MORVA_IMPLEMENT_TRANSFERS(AudioMixerSnapshot)
