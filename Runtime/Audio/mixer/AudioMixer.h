#pragma once
// AudioMixer (class 240): the mixing-desk asset. Its whole description is the mixer
// constant (AudioMixerConstant.h), read from the asset, validated and kept in one block of
// the mixer's allocator; the groups and snapshots it lists are the small assets of
// AudioMixerGroup.h and AudioMixerSnapshot.h. Loaded mixers join the audio manager's list,
// which advances them every frame.
//
// The runtime (AudioMixerRuntime.h) is made from the constant by the first operation that
// needs it (EnsureRuntime) and lives until the mixer, or a mixer it feeds, is destroyed, or
// the sound system closes. An operation that needs it and cannot have it logs "Mixer is not
// initialized"; with audio disabled nothing is made and nothing is logged. A mixer's output
// leads to the mixer owning m_OutputGroup; an output chain that comes back to a mixer is
// reported once per mixer ("AudioMixer %s feeds back into itself through its output; it is
// routed to the device output.") and broken there.
//
// Serialized form: m_Name, m_OutputGroup, m_MasterGroup, m_Snapshots, m_StartSnapshot,
// m_SuspendThreshold, m_EnableSuspend (aligned), m_UpdateMode (aligned), m_MixerConstant.
// A constant that breaks the rules of ValidateMixerConstant is dropped with an error naming
// the mixer; the mixer then has none. A mixer without a constant writes an empty one (its
// own BuildConstant gives none: the player never compiles constants).

#include <stdint.h>
#include <vector>

#include "Platform/SoundKit/SoundKit.h"
#include "Runtime/Audio/mixer/AudioMixerConstant.h"
#include "Runtime/Core/Memory/KinetraAllocator.h"
#include "Runtime/Core/Utilities/LinkedList.h"
#include "Runtime/Objects/BaseObjects/NamedObject.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

class AudioMixerGroup;
class AudioMixerSnapshot;
namespace audiomixer
{
struct AudioMixerRuntime;
}

class AudioMixer : public NamedObject
{
    MORVA_OBJECT_CLASS(AudioMixer, NamedObject)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 240 };
    // m_UpdateMode: transitions advance with the scaled frame time, or (any other value)
    // with the unscaled one.
    enum UpdateMode : int32_t { kUpdateModeNormalTime = 0, kUpdateModeUnscaledTime = 1 };
    static constexpr float kDefaultSuspendThreshold = -80.0f;

    AudioMixer(MemLabelIdentifier label, CreationMode mode);

    // [SECTION] Object overrides
    // The manager releases what the mixer set up; then it leaves the manager's list.
    void CleanupBeforeDestroy() override;
    // Joins the front of the manager's list (leaving it first).
    void AwakeAfterLoad(int mode) override;
    // A start snapshot that does not resolve becomes the first listed one (null when none).
    void CheckConsistency() override;
    void Reset() override;

    // [SECTION] The mixer's own operations, in their slot order
    virtual void SnapshotTransitionHook(PPtr<AudioMixerSnapshot>) {}
    // An unknown name warns "Exposed name does not exist: %s" (the mixer as context), false.
    virtual bool SetExposedValue(const char* name, float value);
    virtual bool ClearExposedValue(const char* name);
    virtual bool CanSetExposedValues() const { return true; }
    virtual int32_t GetStartSnapshotIndex();
    virtual void OnRuntimeCreated() {}
    // Drops every override, then transitions to m_StartSnapshot at once.
    virtual void ResetToStartSnapshot();
    virtual void ClearAllExposedValues();
    // The player never builds a constant from the objects.
    virtual audiomixer::AudioMixerConstant* BuildConstant() { return nullptr; }

    // [SECTION] Operations (main thread)
    // Makes the runtime when there is none: the start snapshot, then mute and solo (which
    // routes the output mixer first, then this one), then bypass. False without a constant,
    // with audio disabled, or when the runtime cannot be made.
    bool EnsureRuntime();
    // EnsureRuntime, logging "Mixer is not initialized" when it fails with audio on.
    bool EnsureRuntimeOrReport();
    // Mutes every group that is muted or under a muted group; while a group is soloed,
    // every group outside the soloed branches instead. Then routes the output.
    void ApplyMuteSolo();
    void ApplyEffectBypass();
    // The group's channel group, the mute group while the group is muted; null for a GUID
    // no group has.
    soundkit::ChannelGroup* FindGroupChannelGroup(const GUID& guid);
    // Resumes this mixer and every mixer its output leads to.
    void WakeUp();
    // The snapshot's index by its name; 0 (with "Snapshot name does not exist: %s") when
    // the constant has no such name, 0 without a constant.
    int32_t FindSnapshotIndex(const AudioMixerSnapshot* snapshot);
    void TransitionToSnapshotNow(PPtr<AudioMixerSnapshot> snapshot);
    // The mixer owning m_OutputGroup, or null (the device output).
    AudioMixer* GetOutputMixer() const;
    // Whether the output chain from this mixer comes back to a mixer it already passed;
    // reported once per mixer.
    bool OutputChainLoops();
    audiomixer::AudioMixerRuntime* GetRuntime() const { return m_Runtime; }
    // The runtime's kit objects and state go; the constant stays for a new one.
    void DestroyRuntime();

    // [SECTION] The constant
    const audiomixer::AudioMixerConstant* GetConstant() const { return m_Constant; }
    // Validates and packs stored into the mixer's constant (freeing the old one and any
    // runtime made from it). A broken
    // one is refused with the error "AudioMixer %s has invalid runtime data (%s); it is
    // ignored." and leaves the mixer without a constant.
    bool AdoptConstant(const audiomixer::StoredMixerConstant& stored);
    // The runtime made from the constant goes first.
    void FreeConstant();
    kinetra::memory::KinetraAllocator& GetAllocator() { return m_Allocator; }

    ListNode<AudioMixer> m_Node;  // in the manager's mixers
    PPtr<AudioMixerGroup> m_MasterGroup;
    std::vector<PPtr<AudioMixerSnapshot>> m_Snapshots;
    PPtr<AudioMixerSnapshot> m_StartSnapshot;
    PPtr<AudioMixerGroup> m_OutputGroup;  // null: the device output
    float m_SuspendThreshold;             // dB
    bool m_EnableSuspend;
    int32_t m_UpdateMode;

protected:
    ~AudioMixer() override;

private:
    template<class TransferFunction>
    void TransferConstant(TransferFunction& transfer);
    // The exposed parameter's index, the runtime made; -1 (with its message) otherwise.
    int32_t FindExposedIndex(const char* name);

    kinetra::memory::KinetraAllocator m_Allocator;
    audiomixer::AudioMixerConstant* m_Constant;
    audiomixer::AudioMixerRuntime* m_Runtime;
    bool m_ReportedOutputLoop;
};
