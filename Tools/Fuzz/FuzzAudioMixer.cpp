// The audio mixer's stored form: bytes through the binary, byte-swapped and converting
// readers into a live mixer, then every index of a constant that was kept is followed (group
// parents, value indices, effect chains, send targets, names) and the mixer written back:
// whatever the data, no fault and no read outside the constant's block.
//
// Input: byte reader (binary, swapped, converting), then the mixer's data.
#include <string.h>

#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Objects/Serialize/MemoryCacherRead.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Serialize/TypeTree.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
    // Storing the sum in a volatile keeps the optimiser from dropping the reads in Follow, whose
    // result nothing else uses.
    volatile float s_Sink;

    // The type tree is generated from the object about to be filled, so the converting reader
    // takes the bytes as laid out by the current type, not by a differing stored one.
    void ConvertingRead(Object& object, const dynamic_array<uint8_t>& bytes)
    {
        TypeTree tree;
        GenerateTypeTree(object, tree);
        MemoryCacheReader cacher(bytes);
        ConvertingReadTransfer transfer(tree.Root(), cacher, 0, bytes.size(), kNoTransferFlags, kMemTempAlloc);
        object.TransferConvertingRead(transfer);
        transfer.End();
    }

    // Reads everything the runtime reads, as it reads it.
    void Follow(const audiomixer::AudioMixerConstant& c)
    {
        using namespace audiomixer;
        // No index is checked against its array below, so a bad one that survived loading shows as
        // a fault here. A new index field in the constant needs its own read in this function.
        float sum = 0.0f;
        for (uint32_t s = 0; s < c.snapshotCount; ++s)
        {
            const SnapshotConstant& snapshot = c.snapshots[s];
            for (uint32_t g = 0; g < c.groupCount; ++g)
                sum += snapshot.values[c.groups[g].volumeIndex] + snapshot.values[c.groups[g].pitchIndex];
            for (uint32_t t = 0; t < snapshot.transitionCount; ++t)
                sum += snapshot.values[snapshot.transitionIndices[t]] + (float)snapshot.transitionTypes[t];
            for (uint32_t e = 0; e < c.effectCount; ++e)
            {
                const EffectConstant& effect = c.effects[e];
                // The wet mix level may be absent, marked by kNoIndex; parameter indices have no
                // such mark and must each name a value.
                if (effect.wetMixLevelIndex != kNoIndex)
                    sum += snapshot.values[effect.wetMixLevelIndex];
                for (uint32_t p = 0; p < effect.parameterCount; ++p)
                    sum += snapshot.values[effect.parameterIndices[p]];
            }
            for (uint32_t x = 0; x < c.exposedParameterCount; ++x)
                sum += snapshot.values[c.exposedParameterIndices[x]] + (float)c.exposedParameterNames[x];
        }
        for (uint32_t g = 0; g < c.groupCount; ++g)
        {
            sum += (float)c.groupGUIDs[g].data[0] + (float)strlen(c.GetGroupName(g));
            // The walk stops at index 0 or below, so group 0 adds nothing. Group 3 with parent 1,
            // whose parent is 0, adds 2. It ends only if the parents form no cycle.
            for (int32_t at = (int32_t)g; at > 0; at = c.groups[at].parentConstantIndex)
                sum += 1.0f;
        }
        for (uint32_t e = 0; e < c.effectCount; ++e)
        {
            const EffectConstant& effect = c.effects[e];
            sum += (float)c.groups[effect.groupConstantIndex].mute + (float)c.effectGUIDs[e].data[1];
            // Here 0 is an ordinary effect index and only kNoIndex ends the chain, unlike the
            // group walk above.
            for (uint32_t at = effect.prevEffectIndex; at != kNoIndex; at = c.effects[at].prevEffectIndex)
                sum += 1.0f;
            if (effect.type == kEffectSend && effect.sendTargetEffectIndex != kNoIndex)
                sum += (float)c.effects[effect.sendTargetEffectIndex].type;
            // Plugin types count up from kEffectFirstPlugin, so that type itself reads name 0 and
            // the next one name 1. The strlen also needs each name to be terminated.
            if (effect.type >= kEffectFirstPlugin)
                sum += (float)strlen(c.GetPluginEffectName((uint32_t)(effect.type - kEffectFirstPlugin)));
        }
        for (uint32_t s = 0; s < c.snapshotCount; ++s)
            sum += (float)c.snapshotGUIDs[s].data[2];
        s_Sink = sum;
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartObjectModel, (*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input(data, size);
    const uint8_t reader = input.Byte();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.resize_without_fill(input.Left(), true);
    // With no bytes left either pointer may be null, which memcpy does not allow even for a size
    // of zero.
    if (input.Left() != 0)
        memcpy(bytes.data(), input.Rest(), input.Left());

    AudioMixer* mixer = static_cast<AudioMixer*>(
        Object::CreateInstanceOfType(TypeOf<AudioMixer>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    // A selector byte of 6 gives 0 and reads binary, 7 gives 1 and swaps, 8 gives 2 and converts.
    switch (reader % 3)
    {
    case 0: ReadObjectFromMemory(*mixer, bytes); break;
    case 1: ReadObjectFromMemory(*mixer, bytes, kNoTransferFlags, nullptr, true); break;
    default: ConvertingRead(*mixer, bytes); break;
    }
    // This has to run before Follow, which trusts the indices it finds.
    mixer->CheckConsistency();
    // A mixer left without a constant skips the walk but is still written back and destroyed.
    if (const audiomixer::AudioMixerConstant* constant = mixer->GetConstant())
        Follow(*constant);
    dynamic_array<uint8_t> written(kMemTempAlloc);
    // The written bytes are not compared with the input; only the writing itself is exercised.
    WriteObjectToMemory(*mixer, written);
    DestroyObjectImmediate(mixer);
    fuzz::ReleaseFreedShadow();
    return 0;
}
