/*
 * Ties a mixer's packed constant to the live runtime made from it on demand. Loading validates and
 * packs the stored form; the first operation that needs sound builds the runtime, then applies
 * mute, solo and bypass and routes the output. Later operations turn a name into an index through
 * the constant and hand that index to the runtime. Both belong to this object and come from its
 * allocator, and teardown takes the runtime before the constant.
 */
#include "Runtime/Audio/mixer/AudioMixer.h"

#include <algorithm>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/mixer/AudioMixerGroup.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"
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
    , m_Runtime(nullptr)
    , m_ReportedOutputLoop(false)
{
}

AudioMixer::~AudioMixer()
{
    // After CleanupBeforeDestroy both pointers are null and this does nothing; it matters for a
    // mixer destroyed without that call.
    FreeConstant();
}

void AudioMixer::CleanupBeforeDestroy()
{
    // The manager lets go while the runtime still exists; FreeConstant below destroys it.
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
    // The old constant goes even when the new one is refused, so pointers obtained from
    // GetConstant or GetRuntime are dead after this call either way.
    FreeConstant();
    core::string reason;
    if (!ValidateMixerConstant(stored, reason))
    {
        ErrorStringObject(Format("AudioMixer %s has invalid runtime data (%s); it is ignored.", GetName(), reason.c_str()).c_str(),
                          GetInstanceID());
        return false;
    }
    m_Constant = PackMixerConstant(stored, m_Allocator);
    // A failed allocation also gives false, without a message.
    return m_Constant != nullptr;
}

void AudioMixer::FreeConstant()
{
    // The runtime points into the constant.
    DestroyRuntime();
    FreeMixerConstant(m_Constant, m_Allocator);
    m_Constant = nullptr;
}

void AudioMixer::DestroyRuntime()
{
    if (m_Runtime == nullptr)
        return;
    AudioManager* manager = GetAudioManagerIfExists();
    // Destroy takes the constant by reference, so it must still be alive here. A runtime is only
    // ever made from a constant, which makes the dereference valid.
    AudioMixerRuntime::Destroy(m_Runtime, *m_Constant, manager != nullptr ? manager->GetFMODSystem() : nullptr, m_Allocator);
    m_Runtime = nullptr;
}

// [SECTION] Operations
namespace
{
bool AudioEnabled()
{
    const AudioManager* manager = GetAudioManagerIfExists();
    return manager != nullptr && !manager->IsAudioDisabled() && manager->GetFMODSystem() != nullptr;
}
}  // namespace

bool AudioMixer::EnsureRuntime()
{
    // Tested before the existing runtime, so a mixer that already has one still answers false
    // while audio is disabled.
    if (!AudioEnabled())
        return false;
    if (m_Runtime != nullptr)
        return true;
    if (m_Constant == nullptr)
        m_Constant = BuildConstant();
    if (m_Constant == nullptr)
        return false;
    // An unknown start snapshot logs and gives index 0, so the runtime is still made.
    const int32_t start = GetStartSnapshotIndex();
    m_Runtime = AudioMixerRuntime::Create(*m_Constant, GetAudioManager().GetFMODSystem(), m_Allocator, start, m_EnableSuspend);
    if (m_Runtime == nullptr)
        return false;
    // The calls below do nothing while m_Runtime is null, so they have to follow its assignment.
    // The hook runs first and sees the runtime before mute, solo and bypass are applied.
    OnRuntimeCreated();
    ApplyMuteSolo();
    ApplyEffectBypass();
    return true;
}

bool AudioMixer::EnsureRuntimeOrReport()
{
    if (EnsureRuntime())
        return true;
    if (AudioEnabled())
        ErrorString("Mixer is not initialized");
    return false;
}

void AudioMixer::ApplyMuteSolo()
{
    if (m_Runtime == nullptr)
        return;
    const AudioMixerConstant& constant = *m_Constant;
    // One soloed group switches the whole mixer from mute flags to solo flags; the mute flags then
    // count for nothing.
    bool anySolo = false;
    for (uint32_t g = 0; g < constant.groupCount; ++g)
        anySolo = anySolo || constant.groups[g].solo;
    for (uint32_t g = 0; g < constant.groupCount; ++g)
    {
        // The parent chain is acyclic (checked when the constant was read).
        bool flagged = false;
        // The walk starts at the group itself and climbs until a flag is found. Say group 2 is a
        // child of group 1, and group 3 a sibling of group 1. With only 1 soloed, 2 finds the flag
        // one step up and stays audible even if its own mute is set, while 3 finds none and is
        // muted.
        for (int32_t a = (int32_t)g; a >= 0 && !flagged; a = constant.groups[a].parentConstantIndex)
            flagged = anySolo ? constant.groups[a].solo : constant.groups[a].mute;
        AudioMixerRuntime::SetGroupMuted(constant, *m_Runtime, g, anySolo ? !flagged : flagged);
    }
    AudioManager& manager = GetAudioManager();
    // On a loop the output mixer leads back here, so only this mixer is routed.
    if (!OutputChainLoops())
        if (AudioMixer* output = GetOutputMixer())
            manager.RouteMixerOutput(output);
    manager.RouteMixerOutput(this);
}

void AudioMixer::ApplyEffectBypass()
{
    if (m_Runtime != nullptr)
        AudioMixerRuntime::ApplyBypass(*m_Constant, *m_Runtime);
}

soundkit::ChannelGroup* AudioMixer::FindGroupChannelGroup(const GUID& guid)
{
    if (!EnsureRuntimeOrReport())
        return nullptr;
    return AudioMixerRuntime::GetGroupChannelGroup(*m_Constant, *m_Runtime, guid);
}

void AudioMixer::WakeUp()
{
    std::vector<AudioMixer*> visited;
    for (AudioMixer* mixer = this; mixer != nullptr; mixer = mixer->GetOutputMixer())
    {
        // In a chain A → B → C → B the walk from A meets B a second time. B lies on the loop, so
        // asking B, not A, gives the report.
        if (std::find(visited.begin(), visited.end(), mixer) != visited.end())
        {
            mixer->OutputChainLoops();  // reports it
            return;
        }
        visited.push_back(mixer);
        // A mixer that can't get a runtime ends the walk; those before it are already resumed.
        if (!mixer->EnsureRuntimeOrReport())
            return;
        AudioMixerRuntime::SetSuspended(*mixer->m_Runtime, false);
    }
}

AudioMixer* AudioMixer::GetOutputMixer() const
{
    const AudioMixerGroup* group = m_OutputGroup;
    return group != nullptr ? static_cast<AudioMixer*>(group->m_AudioMixer) : nullptr;
}

bool AudioMixer::OutputChainLoops()
{
    // The walk ends at the device output, at this mixer, or where another loop closes.
    std::vector<const AudioMixer*> visited;
    bool loops = false;
    for (const AudioMixer* mixer = GetOutputMixer(); mixer != nullptr && !loops; mixer = mixer->GetOutputMixer())
    {
        // True only when the chain returns to this very mixer. In A → B → C → B, B and C get true;
        // asked of A, the walk stops at the second B and gives false. Without the visited list it
        // would circle between B and C forever.
        loops = mixer == this;
        if (std::find(visited.begin(), visited.end(), mixer) != visited.end())
            break;
        visited.push_back(mixer);
    }
    if (loops && !m_ReportedOutputLoop)
    {
        m_ReportedOutputLoop = true;
        ErrorStringObject(
            Format("AudioMixer %s feeds back into itself through its output; it is routed to the device output.", GetName()).c_str(),
            GetInstanceID());
    }
    return loops;
}

// Index 0 is both the first snapshot and the fallback, so a caller can't tell a match from a miss
// by the result.
int32_t AudioMixer::FindSnapshotIndex(const AudioMixerSnapshot* snapshot)
{
    if (m_Constant == nullptr)
        m_Constant = BuildConstant();
    // No snapshot object (a mixer that lists none) has no name to look for.
    if (m_Constant == nullptr || snapshot == nullptr)
        return 0;
    const char* name = snapshot->GetName();
    const int32_t index = AudioMixerRuntime::FindSnapshotByName(*m_Constant, name);
    if (index >= 0)
        return index;
    ErrorString(Format("Snapshot name does not exist: %s", name).c_str());
    return 0;
}

void AudioMixer::TransitionToSnapshotNow(PPtr<AudioMixerSnapshot> snapshot)
{
    if (!EnsureRuntimeOrReport())
        return;
    // The runtime comes first, which guarantees a constant for the name lookup. The hook receives
    // the snapshot asked for, even when the lookup fell back to index 0.
    AudioMixerRuntime::BeginTransition(*m_Runtime, FindSnapshotIndex(snapshot), 0.0f);
    SnapshotTransitionHook(snapshot);
}

int32_t AudioMixer::GetStartSnapshotIndex() { return FindSnapshotIndex(m_StartSnapshot); }

bool AudioMixer::SetExposedValue(const char* name, float value)
{
    // Asked first, so a mixer that refuses neither makes a runtime nor warns about the name.
    if (!CanSetExposedValues())
        return false;
    const int32_t index = FindExposedIndex(name);
    if (index < 0)
        return false;
    // An index of 0 or more implies that FindExposedIndex has made the runtime, so m_Runtime is
    // not null here.
    AudioMixerRuntime::SetExposedOverride(*m_Runtime, index, value);
    return true;
}

bool AudioMixer::ClearExposedValue(const char* name)
{
    const int32_t index = FindExposedIndex(name);
    if (index < 0)
        return false;
    AudioMixerRuntime::ClearExposedOverride(*m_Runtime, index);
    return true;
}

int32_t AudioMixer::FindExposedIndex(const char* name)
{
    if (!EnsureRuntimeOrReport())
        return -1;
    const int32_t index = AudioMixerRuntime::FindExposedParameter(*m_Constant, name);
    if (index < 0)
        WarningStringObject(Format("Exposed name does not exist: %s", name).c_str(), GetInstanceID());
    return index;
}

void AudioMixer::ClearAllExposedValues()
{
    // Overrides live in the runtime; with none there is nothing to clear, and none is made for it.
    if (m_Runtime != nullptr)
        AudioMixerRuntime::ClearAllExposedOverrides(*m_Constant, *m_Runtime);
}

void AudioMixer::ResetToStartSnapshot()
{
    ClearAllExposedValues();
    TransitionToSnapshotNow(m_StartSnapshot);
}

template<class TransferFunction>
void AudioMixer::TransferConstant(TransferFunction& transfer)
{
    // The constant refers to groups and effects by index and GUID, not by object reference, so
    // there is nothing to remap.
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
        // The result is ignored: the mixer finishes loading without a constant, and its operations
        // fail later instead.
        AdoptConstant(stored);
    }
    else
    {
        if (m_Constant == nullptr)
            m_Constant = BuildConstant();
        // The empty constant keeps the field present in the output. It also stays in m_Constant,
        // so later calls no longer ask BuildConstant.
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
    // The bool is shorter than the alignment, so reader and writer must both pad here for
    // m_UpdateMode to be found where it was written.
    transfer.Align();
    transfer.Transfer(m_UpdateMode, "m_UpdateMode");
    transfer.Align();
    TransferConstant(transfer);
}

MORVA_IMPLEMENT_TRANSFERS(AudioMixer)
