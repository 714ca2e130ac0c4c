#pragma once
// The mixer constant: the flat description of a mixing desk the authoring tools compile and
// the player only reads. In memory it is one block taken from the mixer's allocator: the
// AudioMixerConstant record first, then every array it points to, each reached through an
// OffsetPtr (a byte offset from the field itself), so the block never holds a raw pointer.
//
// The serialized form is StoredMixerConstant (type "AudioMixerConstant"): every array as a
// "vector" with its own count, even where the record shares one count between arrays. A
// read goes through the stored form, is validated (the data arrives in downloaded bundles),
// and only then packed into a block; a write unpacks the block into the stored form.
//
//   StoredMixerConstant stored;  ... transfer or build it ...
//   core::string reason;
//   if (ValidateMixerConstant(stored, reason))
//       constant = PackMixerConstant(stored, allocator);  // FreeMixerConstant when done

#include <stddef.h>
#include <stdint.h>
#include <vector>

#include "Runtime/Core/Managers/GUID.h"
#include "Runtime/Core/Memory/KinetraAllocator.h"
#include "Runtime/Core/Memory/OffsetPtr.h"
#include "Runtime/Core/Utilities/CoreString.h"

namespace audiomixer
{
using kinetra::OffsetPtr;

// "none" for the effect's group, send target, wet level and previous effect.
constexpr uint32_t kNoIndex = 0xFFFFFFFFu;

// EffectConstant::type; 1..999 are the kit's unit types, 1000 and above plugin effects
// (type - 1000 is the position of the plugin's name).
enum EffectType : int32_t
{
    kEffectDuckVolume = -5,
    kEffectReceive = -4,
    kEffectSend = -3,
    kEffectFader = -2,
    kEffectMixerUnit = -1,
    kEffectFirstKitType = 1,
    kEffectLastKitType = 999,
    kEffectFirstPlugin = 1000,
};

// SnapshotConstant::transitionTypes; values not listed interpolate linearly.
enum TransitionType : uint32_t
{
    kTransitionLinear = 0,
    kTransitionSmoothstep = 1,
    kTransitionSquare = 2,
    kTransitionSquareRoot = 3,
    kTransitionJumpAtStart = 4,
    kTransitionJumpAtEnd = 5,
    kTransitionTypeCount = 6,
};

// CRC-32 of the name's bytes (no NUL); snapshot and exposed parameter names are found by it.
uint32_t MixerNameHash(const char* name);

struct GroupConstant
{
    int32_t parentConstantIndex = -1;  // -1 only for group 0, the master
    uint32_t volumeIndex = 0;          // value index, decibels
    uint32_t pitchIndex = 0;           // value index, a ratio
    bool mute = false;
    bool solo = false;
    bool bypassEffects = false;

    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinimumByteSize = 16;
    static const char* GetTypeString() { return "GroupConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(parentConstantIndex, "parentConstantIndex");
        transfer.Transfer(volumeIndex, "volumeIndex");
        transfer.Transfer(pitchIndex, "pitchIndex");
        transfer.Transfer(mute, "mute");
        transfer.Transfer(solo, "solo");
        transfer.Transfer(bypassEffects, "bypassEffects");
        transfer.Align();
    }
};

struct EffectConstant
{
    int32_t type = kEffectMixerUnit;
    uint32_t groupConstantIndex = kNoIndex;
    uint32_t sendTargetEffectIndex = kNoIndex;  // a send: the effect whose side-chain buffer it feeds
    uint32_t wetMixLevelIndex = kNoIndex;       // value index, decibels
    uint32_t prevEffectIndex = kNoIndex;        // the one before in the group's chain
    bool bypass = false;
    uint32_t parameterCount = 0;
    OffsetPtr<uint32_t> parameterIndices;  // value index of parameter k at k
};

struct SnapshotConstant
{
    uint32_t nameHash = 0;
    uint32_t valueCount = 0;
    OffsetPtr<float> values;
    uint32_t transitionCount = 0;
    OffsetPtr<uint32_t> transitionTypes;
    OffsetPtr<uint32_t> transitionIndices;
};

struct AudioMixerConstant
{
    uint32_t groupCount = 0;
    OffsetPtr<GroupConstant> groups;
    OffsetPtr<GUID> groupGUIDs;
    uint32_t effectCount = 0;
    OffsetPtr<EffectConstant> effects;
    OffsetPtr<GUID> effectGUIDs;
    uint32_t numSideChainBuffers = 0;
    uint32_t snapshotCount = 0;
    OffsetPtr<SnapshotConstant> snapshots;
    OffsetPtr<GUID> snapshotGUIDs;
    uint32_t groupNameByteCount = 0;
    OffsetPtr<char> groupNameBuffer;
    uint32_t snapshotNameByteCount = 0;
    OffsetPtr<char> snapshotNameBuffer;
    uint32_t pluginEffectNameByteCount = 0;
    OffsetPtr<char> pluginEffectNameBuffer;
    uint32_t exposedParameterCount = 0;
    OffsetPtr<uint32_t> exposedParameterNames;    // name hashes
    OffsetPtr<uint32_t> exposedParameterIndices;  // value indices

    // Values of every snapshot (they all have the same count).
    uint32_t GetValueCount() const { return snapshotCount != 0 ? snapshots[0].valueCount : 0; }
    // The index-th NUL-terminated name of a buffer; null past its end.
    const char* GetGroupName(uint32_t index) const;
    const char* GetPluginEffectName(uint32_t index) const;

    // The first group (lowest index) with this GUID, or -1.
    int32_t FindGroupIndex(const GUID& guid) const;
    // The first snapshot whose stored hash is this name's, or -1.
    int32_t FindSnapshotIndex(const char* name) const;
};

// [SECTION] The serialized form
struct StoredEffectConstant
{
    int32_t type = kEffectMixerUnit;
    uint32_t groupConstantIndex = kNoIndex;
    uint32_t sendTargetEffectIndex = kNoIndex;
    uint32_t wetMixLevelIndex = kNoIndex;
    uint32_t prevEffectIndex = kNoIndex;
    bool bypass = false;
    std::vector<uint32_t> parameterIndices;

    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinimumByteSize = 28;
    static const char* GetTypeString() { return "EffectConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(type, "type");
        transfer.Transfer(groupConstantIndex, "groupConstantIndex");
        transfer.Transfer(sendTargetEffectIndex, "sendTargetEffectIndex");
        transfer.Transfer(wetMixLevelIndex, "wetMixLevelIndex");
        transfer.Transfer(prevEffectIndex, "prevEffectIndex");
        transfer.Transfer(bypass, "bypass");
        transfer.Align();
        transfer.Transfer(parameterIndices, "parameterIndices");
    }
};

struct StoredSnapshotConstant
{
    uint32_t nameHash = 0;
    std::vector<float> values;
    std::vector<uint32_t> transitionTypes;
    std::vector<uint32_t> transitionIndices;

    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinimumByteSize = 16;
    static const char* GetTypeString() { return "SnapshotConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(nameHash, "nameHash");
        transfer.Transfer(values, "values");
        transfer.Transfer(transitionTypes, "transitionTypes");
        transfer.Transfer(transitionIndices, "transitionIndices");
    }
};

struct StoredMixerConstant
{
    std::vector<GroupConstant> groups;
    std::vector<GUID> groupGUIDs;
    std::vector<StoredEffectConstant> effects;
    std::vector<GUID> effectGUIDs;
    uint32_t numSideChainBuffers = 0;
    std::vector<StoredSnapshotConstant> snapshots;
    std::vector<GUID> snapshotGUIDs;
    std::vector<char> groupNameBuffer;
    std::vector<char> snapshotNameBuffer;
    std::vector<char> pluginEffectNameBuffer;
    std::vector<uint32_t> exposedParameterNames;
    std::vector<uint32_t> exposedParameterIndices;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "AudioMixerConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(groups, "groups");
        transfer.Transfer(groupGUIDs, "groupGUIDs");
        transfer.Transfer(effects, "effects");
        transfer.Transfer(effectGUIDs, "effectGUIDs");
        transfer.Transfer(numSideChainBuffers, "numSideChainBuffers");
        transfer.Transfer(snapshots, "snapshots");
        transfer.Transfer(snapshotGUIDs, "snapshotGUIDs");
        transfer.Transfer(groupNameBuffer, "groupNameBuffer");
        transfer.Align();
        transfer.Transfer(snapshotNameBuffer, "snapshotNameBuffer");
        transfer.Align();
        transfer.Transfer(pluginEffectNameBuffer, "pluginEffectNameBuffer");
        transfer.Align();
        transfer.Transfer(exposedParameterNames, "exposedParameterNames");
        transfer.Transfer(exposedParameterIndices, "exposedParameterIndices");
    }
};

// [SECTION] Validation, packing, freeing
// True when every index the runtime follows stays inside its array: parents (group 0 the
// only root, parents acyclic), value indices below the common value count, effect groups,
// previous effects (same group, no cycle), send targets (an effect with a side-chain
// buffer), enough side-chain buffers and names, equal lengths of paired arrays, known
// effect and transition types. Otherwise false with the first broken rule in reason.
bool ValidateMixerConstant(const StoredMixerConstant& stored, core::string& reason);

// One block holding the record and all its arrays; null when the allocator refuses.
AudioMixerConstant* PackMixerConstant(const StoredMixerConstant& stored, kinetra::memory::Allocator& allocator);
// The record with every count 0 and no arrays; null when the allocator refuses.
AudioMixerConstant* NewEmptyMixerConstant(kinetra::memory::Allocator& allocator);
void UnpackMixerConstant(const AudioMixerConstant& constant, StoredMixerConstant& stored);
// Null allowed.
void FreeMixerConstant(AudioMixerConstant* constant, kinetra::memory::Allocator& allocator);
}
