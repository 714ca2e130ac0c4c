/*
 * Fills two effect definitions on demand and notes in one shared record what the host passes to
 * their callbacks. Register adds a record that points at Definitions; when the host calls it, the
 * definitions are rebuilt and handed over as a pointer table. The callbacks then write to the
 * notes and return the answers the test set beforehand. All of this state is static, so Unregister
 * has to run before the next test to put notes and answers back.
 */
#include "Runtime/Audio/Tests/AudioTestPlugin.h"

#include <string.h>

#include "Runtime/Audio/AudioEffect.h"
#include "Runtime/Core/Managers/PluginCallbacks.h"

namespace audiotestplugin
{
namespace
{
    Notes s_Notes;
    int s_ProcessAnswer = 0;
    int s_SpatializerCreateAnswer = 0;
    bool s_OfferSideChain = true;

    // A writable array, since FirstParameterDescription hands it out as char*: a caller can change
    // the text in place while the parameter definition keeps the same pointer.
    char s_GainText[] = "output gain";
    AudioEffectParameterDefinition s_SideChainParameters[3] = {
        {"Gain", "dB", s_GainText, -80.0f, 20.0f, 0.0f, {}},
        {"Threshold", "dB", "where it ducks", -60.0f, 0.0f, -20.0f, {}},
        {"Ratio", "", nullptr, 1.0f, 10.0f, 4.0f, {}},
    };

    int SideChainProcess(AudioEffectState* state, float* in, float* out, unsigned int length, int inChannels, int outChannels)
    {
        float sum = 0.0f;
        // The null test is part of the loop condition, so a missing buffer still notes a sum of 0
        // for the call. The samples are interleaved: 256 frames of 2 channels add up 512 floats.
        for (unsigned int i = 0; state->sidechainbuffer != nullptr && i < length * (unsigned int)inChannels; ++i)
            sum += state->sidechainbuffer[i];
        s_Notes.sideChainSums.push_back(sum);
        s_Notes.stateFlags.push_back(state->flags);
        CopyAudioBlock(in, out, length, inChannels, outChannels);
        return s_ProcessAnswer;
    }

    int CountRelease(AudioEffectState*)
    {
        ++s_Notes.releases;
        return 0;
    }

    // An attenuation of 0.8 from the host comes back as 0.2.
    int ShareOfAttenuation(AudioEffectState*, float, float attenuation, float* output)
    {
        *output = attenuation * kAttenuationShare;
        return 0;
    }

    int SpatializerCreate(AudioEffectState* state)
    {
        AudioSpatializerData* data = state->spatializerdata;
        // Starting at -1 tells a create without spatializer data apart from one that received
        // matrices. The listener's floats fill 0 to 15, the source's 16 to 31.
        std::vector<float> matrices(32, -1.0f);
        if (data != nullptr)
        {
            memcpy(matrices.data(), data->listenermatrix, 16 * sizeof(float));
            memcpy(matrices.data() + 16, data->sourcematrix, 16 * sizeof(float));
            data->distanceattenuationcallback = &ShareOfAttenuation;
        }
        s_Notes.spatializerMatrices.push_back(matrices);
        return s_SpatializerCreateAnswer;
    }

    int SpatializerProcess(AudioEffectState*, float* in, float* out, unsigned int length, int inChannels, int outChannels)
    {
        CopyAudioBlock(in, out, length, inChannels, outChannels);
        return 0;
    }

    PluginAudioEffectDefinition MakeDefinition(const char* name, uint64_t flags)
    {
        PluginAudioEffectDefinition definition;
        // Zeroing leaves the callbacks that are not assigned null, and keeps the name terminated
        // because strncpy copies at most one character less than the array holds.
        memset(&definition, 0, sizeof(definition));
        definition.structsize = sizeof(AudioEffectDefinition);
        definition.paramstructsize = sizeof(AudioEffectParameterDefinition);
        definition.flags = flags;
        strncpy(definition.name, name, sizeof(definition.name) - 1);
        definition.release = &CountRelease;
        return definition;
    }

    PluginAudioEffectDefinition s_SideChain;
    PluginAudioEffectDefinition s_Spatializer;
    PluginAudioEffectDefinition* s_Offered[2];

    int Definitions(PluginAudioEffectDefinition*** definitions)
    {
        // Rebuilt at each call, so a change made through OfferSideChain shows the next time the
        // host asks. The definitions are static because the host receives pointers to them.
        s_SideChain = MakeDefinition(kSideChainName, kAudioEffectDefinitionFlagIsSideChainTarget);
        s_SideChain.numparameters = 3;
        s_SideChain.paramdefs = s_SideChainParameters;
        s_SideChain.process = &SideChainProcess;
        s_Spatializer = MakeDefinition(kSpatializerName, kAudioEffectDefinitionFlagIsSpatializer);
        s_Spatializer.create = &SpatializerCreate;
        s_Spatializer.process = &SpatializerProcess;
        int count = 0;
        // Without the side chain the spatializer takes slot 0 and the count is 1.
        if (s_OfferSideChain)
            s_Offered[count++] = &s_SideChain;
        s_Offered[count++] = &s_Spatializer;
        *definitions = s_Offered;
        return count;
    }

    // A record is recognised by the address of its function, as it carries no name.
    bool IsOurs(const PluginCallbackRecord& record) { return record.audioEffectDefinitions == &Definitions; }
}  // namespace

Notes& GetNotes() { return s_Notes; }
void SetProcessAnswer(int answer) { s_ProcessAnswer = answer; }
void SetSpatializerCreateAnswer(int answer) { s_SpatializerCreateAnswer = answer; }
void OfferSideChain(bool offer) { s_OfferSideChain = offer; }
char* FirstParameterDescription() { return s_GainText; }

void Register()
{
    PluginCallbackRecord record{};
    record.audioEffectDefinitions = &Definitions;
    GetPluginCallbackRegistry().records.push_back(record);
}

void Unregister()
{
    dynamic_array<PluginCallbackRecord>& records = GetPluginCallbackRegistry().records;
    // Removes one record and stops, so each Register needs its own Unregister.
    for (size_t i = 0; i < records.size(); ++i)
        if (IsOurs(records[i]))
        {
            records.erase(records.begin() + i);
            break;
        }
    s_Notes = Notes();
    s_ProcessAnswer = 0;
    s_SpatializerCreateAnswer = 0;
    s_OfferSideChain = true;
}
}  // namespace audiotestplugin
