#include "Runtime/Audio/mixer/AudioMixer.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/mixer/AudioMixerGroup.h"
#include "Runtime/Audio/mixer/AudioMixerSnapshot.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS(AudioMixer, 240);

using namespace audiomixer;

AudioMixer::AudioMixer(MemLabelIdentifier label, CreationMode mode)
    : NamedObject(label, mode)
    , m_Node(this)
    , m_SuspendThreshold(kDefaultSuspendThreshold)
    , m_EnableSuspend(true)
    , m_UpdateMode(kUpdateModeNormalTime)
    , m_Allocator(label)
    , m_Constant(nullptr)
{
}

AudioMixer::~AudioMixer()
{
    FreeConstant();
}

void AudioMixer::CleanupBeforeDestroy()
{
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->DetachMixer(this);
    FreeConstant();
    m_Node.RemoveFromList();
    Super::CleanupBeforeDestroy();
}

void AudioMixer::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->AddMixer(this);
}

void AudioMixer::CheckConsistency()
{
    Super::CheckConsistency();
    if (static_cast<AudioMixerSnapshot*>(m_StartSnapshot) == nullptr)
        m_StartSnapshot = m_Snapshots.empty() ? PPtr<AudioMixerSnapshot>() : m_Snapshots.front();
}

void AudioMixer::Reset()
{
    Super::Reset();
    m_SuspendThreshold = kDefaultSuspendThreshold;
    m_EnableSuspend = true;
}

bool AudioMixer::AdoptConstant(const StoredMixerConstant& stored)
{
    FreeConstant();
    core::string reason;
    if (!ValidateMixerConstant(stored, reason))
    {
        ErrorStringObject(Format("AudioMixer %s has invalid runtime data (%s); it is ignored.", GetName(), reason.c_str()).c_str(),
                          GetInstanceID());
        return false;
    }
    m_Constant = PackMixerConstant(stored, m_Allocator);
    return m_Constant != nullptr;
}

void AudioMixer::FreeConstant()
{
    FreeMixerConstant(m_Constant, m_Allocator);
    m_Constant = nullptr;
}

template<class TransferFunction>
void AudioMixer::TransferConstant(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else if constexpr (TransferFunction::IsTypeTreeTransfer())
    {
        StoredMixerConstant empty;
        transfer.Transfer(empty, "m_MixerConstant");
    }
    else if constexpr (TransferFunction::IsReading())
    {
        StoredMixerConstant stored;
        transfer.Transfer(stored, "m_MixerConstant");
        AdoptConstant(stored);
    }
    else
    {
        if (m_Constant == nullptr)
            m_Constant = BuildConstant();
        if (m_Constant == nullptr)
        {
            ErrorString(Format("Unable to generate valid runtime data for serialization of AudioMixer: %s.", GetName()).c_str());
            m_Constant = NewEmptyMixerConstant(m_Allocator);
        }
        StoredMixerConstant stored;
        if (m_Constant != nullptr)
            UnpackMixerConstant(*m_Constant, stored);
        transfer.Transfer(stored, "m_MixerConstant");
    }
}

template<class TransferFunction>
void AudioMixer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_OutputGroup, "m_OutputGroup");
    transfer.Transfer(m_MasterGroup, "m_MasterGroup");
    transfer.Transfer(m_Snapshots, "m_Snapshots");
    transfer.Transfer(m_StartSnapshot, "m_StartSnapshot");
    transfer.Transfer(m_SuspendThreshold, "m_SuspendThreshold");
    transfer.Transfer(m_EnableSuspend, "m_EnableSuspend");
    transfer.Align();
    transfer.Transfer(m_UpdateMode, "m_UpdateMode");
    transfer.Align();
    TransferConstant(transfer);
}

MORVA_IMPLEMENT_TRANSFERS(AudioMixer)
