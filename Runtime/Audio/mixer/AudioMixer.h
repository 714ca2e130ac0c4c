#pragma once
// AudioMixer (class 240): the mixing-desk asset. Its whole description is the mixer
// constant (AudioMixerConstant.h), read from the asset, validated and kept in one block of
// the mixer's allocator; the groups and snapshots it lists are the small assets of
// AudioMixerGroup.h and AudioMixerSnapshot.h. Loaded mixers join the audio manager's list,
// which advances them every frame.
//
// Serialized form: m_Name, m_OutputGroup, m_MasterGroup, m_Snapshots, m_StartSnapshot,
// m_SuspendThreshold, m_EnableSuspend (aligned), m_UpdateMode (aligned), m_MixerConstant.
// A constant that breaks the rules of ValidateMixerConstant is dropped with an error naming
// the mixer; the mixer then has none. A mixer without a constant writes an empty one (its
// own BuildConstant gives none: the player never compiles constants).

#include <stdint.h>
#include <vector>

#include "Runtime/Audio/mixer/AudioMixerConstant.h"
#include "Runtime/Core/Memory/KinetraAllocator.h"
#include "Runtime/Core/Utilities/LinkedList.h"
#include "Runtime/Objects/BaseObjects/NamedObject.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

class AudioMixerGroup;
class AudioMixerSnapshot;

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

    // [SECTION] The mixer's own operations
    virtual void SnapshotTransitionHook(PPtr<AudioMixerSnapshot>) {}
    virtual bool CanSetExposedValues() const { return true; }
    virtual void OnRuntimeCreated() {}
    // The player never builds a constant from the objects.
    virtual audiomixer::AudioMixerConstant* BuildConstant() { return nullptr; }

    // [SECTION] The constant
    const audiomixer::AudioMixerConstant* GetConstant() const { return m_Constant; }
    // Validates and packs stored into the mixer's constant (freeing the old one). A broken
    // one is refused with the error "AudioMixer %s has invalid runtime data (%s); it is
    // ignored." and leaves the mixer without a constant.
    bool AdoptConstant(const audiomixer::StoredMixerConstant& stored);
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

    kinetra::memory::KinetraAllocator m_Allocator;
    audiomixer::AudioMixerConstant* m_Constant;
};
