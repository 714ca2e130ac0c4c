/*
 * Converts a mixer description between its stored form, made of separate vectors, and one
 * contiguous block whose arrays are reached through offset pointers, and looks up names and GUIDs
 * in that block. Packing copies indices and counts without checking them, so ValidateMixerConstant
 * is meant to run before it. The same layout routine runs twice, once to measure and once to fill,
 * and both runs must place the same arrays in the same order. Unpacking copies the block back into
 * vectors for saving. Because everything sits in a single allocation, one deallocation frees it
 * all.
 */
#include "Runtime/Audio/mixer/AudioMixerConstant.h"

#include <new>
#include <string.h>

#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Core/Utilities/TextUtilities.h"

namespace audiomixer
{
uint32_t MixerNameHash(const char* name)
{
    // The terminator is not hashed. The name must not be null; an empty one gives the hash of zero
    // bytes.
    return CRC32End(CRC32Update(CRC32Begin(), name, strlen(name)));
}

namespace
{
    // The index-th of the NUL-terminated names laid end to end in bytes[0, size).
    const char* NthName(const char* bytes, uint32_t size, uint32_t index)
    {
        // start marks where the current name begins. For the 5 bytes "A\0BC\0" and index 1, the
        // NUL at 1 lowers index to 0 and moves start to 2, and the NUL at 4 returns "BC". Index 2
        // runs off the end and gives null, as does a last name without its NUL.
        uint32_t start = 0;
        for (uint32_t i = 0; i < size; ++i)
        {
            if (bytes[i] != '\0')
                continue;
            if (index == 0)
                return bytes + start;
            --index;
            start = i + 1;
        }
        return nullptr;
    }

    uint32_t CountNames(const std::vector<char>& buffer)
    {
        // Counts terminators, which matches NthName: an unterminated tail is not a name, and two
        // NULs in a row hold an empty one.
        uint32_t names = 0;
        for (char c : buffer)
            names += c == '\0' ? 1u : 0u;
        return names;
    }

    bool OwnsSideChainBuffer(int32_t type)
    {
        return type == kEffectDuckVolume || type == kEffectReceive || type >= kEffectFirstPlugin;
    }

    bool KnownEffectType(int32_t type)
    {
        // The upper range is left open here; validation later bounds plugin types by the number of
        // plugin names.
        return (type >= kEffectDuckVolume && type <= kEffectMixerUnit) || type >= kEffectFirstKitType;
    }
}

const char* AudioMixerConstant::GetGroupName(uint32_t index) const
{
    // The scan starts at the first name on each call, and the result points into the block, so it
    // lives only as long as the constant. Validation demands at least one name per group, so an
    // index below groupCount finds one.
    return NthName(groupNameBuffer.Get(), groupNameByteCount, index);
}

const char* AudioMixerConstant::GetPluginEffectName(uint32_t index) const
{
    return NthName(pluginEffectNameBuffer.Get(), pluginEffectNameByteCount, index);
}

int32_t AudioMixerConstant::FindGroupIndex(const GUID& guid) const
{
    for (uint32_t g = 0; g < groupCount; ++g)
    {
        // With duplicate GUIDs the lowest index wins.
        if (groupGUIDs[g] == guid)
            return (int32_t)g;
    }
    return -1;
}

int32_t AudioMixerConstant::FindSnapshotIndex(const char* name) const
{
    const uint32_t hash = MixerNameHash(name);
    for (uint32_t s = 0; s < snapshotCount; ++s)
    {
        // Only hashes are compared; the snapshot name buffer is not consulted. The stored nameHash
        // must therefore come from the same hash as MixerNameHash, and of two names with equal
        // hashes the first is found.
        if (snapshots[s].nameHash == hash)
            return (int32_t)s;
    }
    return -1;
}

// [SECTION] Validation
bool ValidateMixerConstant(const StoredMixerConstant& stored, core::string& reason)
{
    const size_t groupCount = stored.groups.size();
    const size_t effectCount = stored.effects.size();
    const size_t snapshotCount = stored.snapshots.size();
    // The packed form keeps one count for each array and its GUIDs, so unequal lengths would make
    // readers run past the shorter array.
    if (stored.groupGUIDs.size() != groupCount || stored.effectGUIDs.size() != effectCount ||
        stored.snapshotGUIDs.size() != snapshotCount)
    {
        reason = "a GUID array's length differs from its owner's";
        return false;
    }
    // Packing takes the shared count from the names alone, so the indices must match it.
    if (stored.exposedParameterNames.size() != stored.exposedParameterIndices.size())
    {
        reason = "the exposed parameter arrays differ in length";
        return false;
    }
    // Each group needs volume and pitch values, and those exist only in snapshots. A description
    // with no groups and no snapshots passes this test, which lets the empty constant be valid.
    if (groupCount > 0 && snapshotCount == 0)
    {
        reason = "groups without a snapshot";
        return false;
    }

    // Value indices are shared by all snapshots, so snapshot 0 sets the length for the rest. With
    // 4 values, index 3 passes and 4 fails; without snapshots the count is 0 and every index
    // fails.
    const size_t valueCount = snapshotCount != 0 ? stored.snapshots[0].values.size() : 0;
    auto badValue = [&](uint32_t index) { return index >= valueCount; };
    for (size_t s = 0; s < snapshotCount; ++s)
    {
        const StoredSnapshotConstant& snapshot = stored.snapshots[s];
        if (snapshot.values.size() != valueCount)
        {
            reason = Format("snapshot %zu has %zu values, snapshot 0 %zu", s, snapshot.values.size(), valueCount);
            return false;
        }
        // As with the exposed parameters, one count taken from the types serves both arrays once
        // packed.
        if (snapshot.transitionTypes.size() != snapshot.transitionIndices.size())
        {
            reason = Format("snapshot %zu's transition arrays differ in length", s);
            return false;
        }
        for (size_t t = 0; t < snapshot.transitionIndices.size(); ++t)
        {
            if (badValue(snapshot.transitionIndices[t]) || snapshot.transitionTypes[t] >= kTransitionTypeCount)
            {
                reason = Format("snapshot %zu's transition %zu is out of range", s, t);
                return false;
            }
        }
    }

    for (size_t g = 0; g < groupCount; ++g)
    {
        const GroupConstant& group = stored.groups[g];
        // Group 0 is the single root and must have parent -1; any other group must name an
        // existing parent. A parent may be listed after its child.
        const bool rootOk = g == 0 ? group.parentConstantIndex == -1
                                   : group.parentConstantIndex >= 0 && (size_t)group.parentConstantIndex < groupCount;
        if (!rootOk)
        {
            reason = Format("group %zu has parent index %d", g, group.parentConstantIndex);
            return false;
        }
        if (badValue(group.volumeIndex) || badValue(group.pitchIndex))
        {
            reason = Format("group %zu names a value beyond the %zu values", g, valueCount);
            return false;
        }
        // Every parent chain reaches the master within groupCount steps.
        size_t steps = 0;
        for (int32_t at = (int32_t)g; at > 0; at = stored.groups[(size_t)at].parentConstantIndex)
        {
            if (++steps > groupCount)
            {
                reason = Format("group %zu's parents form a cycle", g);
                return false;
            }
        }
    }
    // Surplus names are accepted; too few would make GetGroupName return null for a real group.
    if (CountNames(stored.groupNameBuffer) < groupCount)
    {
        reason = "fewer group names than groups";
        return false;
    }

    size_t sideChainOwners = 0;
    const uint32_t pluginNames = CountNames(stored.pluginEffectNameBuffer);
    for (size_t e = 0; e < effectCount; ++e)
    {
        const StoredEffectConstant& effect = stored.effects[e];
        if (!KnownEffectType(effect.type))
        {
            reason = Format("effect %zu has the unknown type %d", e, effect.type);
            return false;
        }
        // With no groups this refuses any effect at all.
        if (effect.groupConstantIndex >= groupCount)
        {
            reason = Format("effect %zu names group %u of %zu", e, effect.groupConstantIndex, groupCount);
            return false;
        }
        // The wet level is optional, marked by kNoIndex; the parameter indices below have no such
        // exception.
        if (effect.wetMixLevelIndex != kNoIndex && badValue(effect.wetMixLevelIndex))
        {
            reason = Format("effect %zu's wet level is beyond the %zu values", e, valueCount);
            return false;
        }
        for (uint32_t index : effect.parameterIndices)
        {
            if (badValue(index))
            {
                reason = Format("effect %zu names a parameter value beyond the %zu values", e, valueCount);
                return false;
            }
        }
        // The distance from kEffectFirstPlugin is the index of the plugin's name. With 2 names,
        // kEffectFirstPlugin and the type after it pass, and the next is refused.
        if (effect.type >= kEffectFirstPlugin && (uint32_t)(effect.type - kEffectFirstPlugin) >= pluginNames)
        {
            reason = Format("effect %zu names plugin %d of %u", e, effect.type - kEffectFirstPlugin, pluginNames);
            return false;
        }
        // A send may have no target. The target's range is tested before its type is read, so the
        // order of the conditions matters.
        if (effect.type == kEffectSend && effect.sendTargetEffectIndex != kNoIndex &&
            (effect.sendTargetEffectIndex >= effectCount || !OwnsSideChainBuffer(stored.effects[effect.sendTargetEffectIndex].type)))
        {
            reason = Format("send %zu targets effect %u, which has no side-chain buffer", e, effect.sendTargetEffectIndex);
            return false;
        }
        // kNoIndex marks the first effect of a chain. Otherwise the range test again comes before
        // the read of the other effect's group.
        if (effect.prevEffectIndex != kNoIndex &&
            (effect.prevEffectIndex >= effectCount || stored.effects[effect.prevEffectIndex].groupConstantIndex != effect.groupConstantIndex))
        {
            reason = Format("effect %zu follows effect %u outside its group's chain", e, effect.prevEffectIndex);
            return false;
        }
        size_t steps = 0;
        for (uint32_t at = effect.prevEffectIndex; at != kNoIndex; at = stored.effects[at].prevEffectIndex)
        {
            if (++steps > effectCount)
            {
                reason = Format("effect %zu's chain feeds itself", e);
                return false;
            }
        }
        // Plugin effects are accepted as send targets but not counted here, so the total is a
        // lower bound for the duck and receive effects alone; more buffers are fine.
        if (effect.type == kEffectDuckVolume || effect.type == kEffectReceive)
            ++sideChainOwners;
    }
    if (stored.numSideChainBuffers < sideChainOwners)
    {
        reason = Format("%u side-chain buffers for %zu receiving effects", stored.numSideChainBuffers, sideChainOwners);
        return false;
    }
    for (uint32_t index : stored.exposedParameterIndices)
    {
        if (badValue(index))
        {
            reason = Format("an exposed parameter names a value beyond the %zu values", valueCount);
            return false;
        }
    }
    return true;
}

// [SECTION] Packing
namespace
{
    // Sizes the block in a first pass and places the arrays in a second, same order.
    class BlockLayout
    {
    public:
        explicit BlockLayout(uint8_t* block) : m_Block(block) {}

        template<class T>
        T* Place(size_t count)
        {
            // Rounds the offset up to the type's alignment, a power of two. At offset 13, three
            // 4-byte items start at (13 + 3) & ~3 = 16 and end at 28. This aligns offsets, not
            // addresses, so the block itself must begin suitably aligned.
            m_Size = (m_Size + alignof(T) - 1) & ~(alignof(T) - 1);
            // Null while sizing and for an empty array. The padding above is added even then, in
            // both passes, so the offsets still agree.
            T* at = m_Block != nullptr && count != 0 ? reinterpret_cast<T*>(m_Block + m_Size) : nullptr;
            m_Size += count * sizeof(T);
            return at;
        }
        size_t GetSize() const { return m_Size; }

    private:
        uint8_t* m_Block;
        size_t m_Size = 0;
    };

    template<class T>
    void CopyInto(BlockLayout& layout, OffsetPtr<T>& field, const std::vector<T>& from)
    {
        T* to = layout.Place<T>(from.size());
        // A plain byte copy, so T must hold no pointers or owned memory of its own; that is why
        // effects and snapshots, whose stored forms contain vectors, don't go through here.
        if (to != nullptr)
            memcpy((void*)to, from.data(), from.size() * sizeof(T));
        field.Set(to);
    }

    // A null block only sizes.
    void Lay(BlockLayout& layout, const StoredMixerConstant& stored, AudioMixerConstant* constant)
    {
        // While sizing there is no block to write to, so the fields go to a scratch record and are
        // thrown away; only the layout's size survives.
        AudioMixerConstant scratch;
        AudioMixerConstant& c = constant != nullptr ? *constant : scratch;
        c.groupCount = (uint32_t)stored.groups.size();
        CopyInto(layout, c.groups, stored.groups);
        CopyInto(layout, c.groupGUIDs, stored.groupGUIDs);
        c.effectCount = (uint32_t)stored.effects.size();
        // Reserves the records as one contiguous array; the loop below fills them and puts their
        // parameter arrays after all the top-level ones.
        EffectConstant* effects = layout.Place<EffectConstant>(stored.effects.size());
        c.effects.Set(effects);
        CopyInto(layout, c.effectGUIDs, stored.effectGUIDs);
        c.numSideChainBuffers = stored.numSideChainBuffers;
        c.snapshotCount = (uint32_t)stored.snapshots.size();
        SnapshotConstant* snapshots = layout.Place<SnapshotConstant>(stored.snapshots.size());
        c.snapshots.Set(snapshots);
        CopyInto(layout, c.snapshotGUIDs, stored.snapshotGUIDs);
        c.groupNameByteCount = (uint32_t)stored.groupNameBuffer.size();
        CopyInto(layout, c.groupNameBuffer, stored.groupNameBuffer);
        c.snapshotNameByteCount = (uint32_t)stored.snapshotNameBuffer.size();
        CopyInto(layout, c.snapshotNameBuffer, stored.snapshotNameBuffer);
        c.pluginEffectNameByteCount = (uint32_t)stored.pluginEffectNameBuffer.size();
        CopyInto(layout, c.pluginEffectNameBuffer, stored.pluginEffectNameBuffer);
        c.exposedParameterCount = (uint32_t)stored.exposedParameterNames.size();
        CopyInto(layout, c.exposedParameterNames, stored.exposedParameterNames);
        CopyInto(layout, c.exposedParameterIndices, stored.exposedParameterIndices);

        for (size_t e = 0; e < stored.effects.size(); ++e)
        {
            const StoredEffectConstant& from = stored.effects[e];
            EffectConstant scratchEffect;
            // The block is raw memory, so each record is constructed in its place before its
            // fields are set. While sizing, a scratch record takes the writes, but the parameter
            // array is still measured.
            EffectConstant& to = effects != nullptr ? *new (&effects[e]) EffectConstant() : scratchEffect;
            to.type = from.type;
            to.groupConstantIndex = from.groupConstantIndex;
            to.sendTargetEffectIndex = from.sendTargetEffectIndex;
            to.wetMixLevelIndex = from.wetMixLevelIndex;
            to.prevEffectIndex = from.prevEffectIndex;
            to.bypass = from.bypass;
            to.parameterCount = (uint32_t)from.parameterIndices.size();
            CopyInto(layout, to.parameterIndices, from.parameterIndices);
        }
        for (size_t s = 0; s < stored.snapshots.size(); ++s)
        {
            const StoredSnapshotConstant& from = stored.snapshots[s];
            SnapshotConstant scratchSnapshot;
            SnapshotConstant& to = snapshots != nullptr ? *new (&snapshots[s]) SnapshotConstant() : scratchSnapshot;
            to.nameHash = from.nameHash;
            to.valueCount = (uint32_t)from.values.size();
            CopyInto(layout, to.values, from.values);
            to.transitionCount = (uint32_t)from.transitionTypes.size();
            CopyInto(layout, to.transitionTypes, from.transitionTypes);
            CopyInto(layout, to.transitionIndices, from.transitionIndices);
        }
    }

    template<class T>
    void CopyOut(std::vector<T>& to, const OffsetPtr<T>& from, uint32_t count)
    {
        // A null pointer yields an empty vector whatever the count says.
        to.assign(from.Get(), from.Get() + (from.IsNull() ? 0 : count));
    }
}

AudioMixerConstant* PackMixerConstant(const StoredMixerConstant& stored, kinetra::memory::Allocator& allocator)
{
    BlockLayout sizing(nullptr);
    // Placed first in both passes, so the constant sits at offset 0 and its address is the block's
    // own. FreeMixerConstant depends on that.
    sizing.Place<AudioMixerConstant>(1);
    Lay(sizing, stored, nullptr);
    void* block = allocator.Allocate(sizing.GetSize(), alignof(AudioMixerConstant));
    // Nothing has been built yet, so there is nothing to undo; callers have to handle null.
    if (block == nullptr)
        return nullptr;
    // Gives the padding between arrays a fixed content instead of whatever the memory held before.
    memset(block, 0, sizing.GetSize());
    BlockLayout layout(static_cast<uint8_t*>(block));
    AudioMixerConstant* constant = new (layout.Place<AudioMixerConstant>(1)) AudioMixerConstant();
    Lay(layout, stored, constant);
    return constant;
}

AudioMixerConstant* NewEmptyMixerConstant(kinetra::memory::Allocator& allocator)
{
    // All arrays are empty, so the result has no groups, effects or snapshots, yet it is not null
    // unless the allocation fails.
    return PackMixerConstant(StoredMixerConstant(), allocator);
}

void UnpackMixerConstant(const AudioMixerConstant& c, StoredMixerConstant& stored)
{
    CopyOut(stored.groups, c.groups, c.groupCount);
    CopyOut(stored.groupGUIDs, c.groupGUIDs, c.groupCount);
    // Starts from fresh records, so nothing from an earlier use of stored remains in their inner
    // vectors.
    stored.effects.assign(c.effectCount, StoredEffectConstant());
    for (uint32_t e = 0; e < c.effectCount; ++e)
    {
        const EffectConstant& from = c.effects[e];
        StoredEffectConstant& to = stored.effects[e];
        to.type = from.type;
        to.groupConstantIndex = from.groupConstantIndex;
        to.sendTargetEffectIndex = from.sendTargetEffectIndex;
        to.wetMixLevelIndex = from.wetMixLevelIndex;
        to.prevEffectIndex = from.prevEffectIndex;
        to.bypass = from.bypass;
        CopyOut(to.parameterIndices, from.parameterIndices, from.parameterCount);
    }
    CopyOut(stored.effectGUIDs, c.effectGUIDs, c.effectCount);
    stored.numSideChainBuffers = c.numSideChainBuffers;
    stored.snapshots.assign(c.snapshotCount, StoredSnapshotConstant());
    for (uint32_t s = 0; s < c.snapshotCount; ++s)
    {
        const SnapshotConstant& from = c.snapshots[s];
        StoredSnapshotConstant& to = stored.snapshots[s];
        to.nameHash = from.nameHash;
        CopyOut(to.values, from.values, from.valueCount);
        CopyOut(to.transitionTypes, from.transitionTypes, from.transitionCount);
        CopyOut(to.transitionIndices, from.transitionIndices, from.transitionCount);
    }
    CopyOut(stored.snapshotGUIDs, c.snapshotGUIDs, c.snapshotCount);
    CopyOut(stored.groupNameBuffer, c.groupNameBuffer, c.groupNameByteCount);
    CopyOut(stored.snapshotNameBuffer, c.snapshotNameBuffer, c.snapshotNameByteCount);
    CopyOut(stored.pluginEffectNameBuffer, c.pluginEffectNameBuffer, c.pluginEffectNameByteCount);
    CopyOut(stored.exposedParameterNames, c.exposedParameterNames, c.exposedParameterCount);
    CopyOut(stored.exposedParameterIndices, c.exposedParameterIndices, c.exposedParameterCount);
}

void FreeMixerConstant(AudioMixerConstant* constant, kinetra::memory::Allocator& allocator)
{
    // Null is accepted so that AudioMixer::FreeConstant can call this unconditionally. The
    // allocator must be the one that packed the constant.
    if (constant != nullptr)
        allocator.Deallocate(constant);
}
}
