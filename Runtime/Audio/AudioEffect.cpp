// The native effect host: descriptions made from definitions, the forwarding callbacks the
// kit calls, units made from handles, and the manager's registry of plug-in effects.
#include "Runtime/Audio/AudioEffect.h"

#include <string.h>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Core/Memory/MemoryManager.h"

// [SECTION] Layouts shared with plug-ins
static_assert(sizeof(AudioEffectParameterDefinition) == 64 && offsetof(AudioEffectParameterDefinition, unit) == 16 &&
                  offsetof(AudioEffectParameterDefinition, description) == 32 &&
                  offsetof(AudioEffectParameterDefinition, min) == 40 && offsetof(AudioEffectParameterDefinition, max) == 44 &&
                  offsetof(AudioEffectParameterDefinition, defaultval) == 48,
              "the parameter definition's layout");
// A plug-in fills this record in its own binary, so a moved field would make the host call or read
// the wrong slot. The derived plug-in type must add no bytes, as its records are passed on as the
// base type.
static_assert(sizeof(AudioEffectDefinition) == 136 && sizeof(PluginAudioEffectDefinition) == 136 &&
                  offsetof(AudioEffectDefinition, channels) == 16 && offsetof(AudioEffectDefinition, numparameters) == 20 &&
                  offsetof(AudioEffectDefinition, flags) == 24 && offsetof(AudioEffectDefinition, name) == 32 &&
                  offsetof(AudioEffectDefinition, create) == 64 && offsetof(AudioEffectDefinition, release) == 72 &&
                  offsetof(AudioEffectDefinition, reset) == 80 && offsetof(AudioEffectDefinition, process) == 88 &&
                  offsetof(AudioEffectDefinition, setposition) == 96 && offsetof(AudioEffectDefinition, paramdefs) == 104 &&
                  offsetof(AudioEffectDefinition, setfloatparameter) == 112 &&
                  offsetof(AudioEffectDefinition, getfloatparameter) == 120 && offsetof(AudioEffectDefinition, unused) == 128,
              "the effect definition's layout");
// The last field the plug-in knows ends at byte 72, and 40 bytes of padding lead up to 112. The
// description and unit pointers at 112 and 120 are thus outside the 80 bytes announced in
// structsize.
static_assert(sizeof(AudioEffectState) == 128 && offsetof(AudioEffectState, samplerate) == 4 &&
                  offsetof(AudioEffectState, currdsptick) == 8 && offsetof(AudioEffectState, prevdsptick) == 16 &&
                  offsetof(AudioEffectState, sidechainbuffer) == 24 && offsetof(AudioEffectState, effectdata) == 32 &&
                  offsetof(AudioEffectState, flags) == 40 && offsetof(AudioEffectState, hostrecord) == 48 &&
                  offsetof(AudioEffectState, spatializerdata) == 56 && offsetof(AudioEffectState, dspbufferlength) == 64 &&
                  offsetof(AudioEffectState, hostapiversion) == 68 && offsetof(AudioEffectState, description) == 112 &&
                  offsetof(AudioEffectState, dsp) == 120 && AudioEffectState::kStructSize == 80,
              "the effect state's layout: 80 bytes for the plug-in within 128");
// Two matrices of 16 floats take 64 bytes each, which puts spatialblend at 128. The unwritten
// float at 132 keeps spread at 136.
static_assert(sizeof(AudioSpatializerData) == 152 && offsetof(AudioSpatializerData, sourcematrix) == 64 &&
                  offsetof(AudioSpatializerData, spatialblend) == 128 && offsetof(AudioSpatializerData, spread) == 136 &&
                  offsetof(AudioSpatializerData, stereopan) == 140 &&
                  offsetof(AudioSpatializerData, distanceattenuationcallback) == 144,
              "the spatializer data's layout");
// The fields end at byte 20, and the 8-byte alignment of the clock rounds the size up to 24. The
// check on the atomic's size makes sure it carries no extra lock that would shift the fields after
// it.
static_assert(sizeof(EffectHostRecord) == 24 && offsetof(EffectHostRecord, dspClock) == 0 &&
                  offsetof(EffectHostRecord, flags) == 8 && offsetof(EffectHostRecord, sampleRate) == 12 &&
                  offsetof(EffectHostRecord, dspBufferLength) == 16 && sizeof(std::atomic<uint64_t>) == 8,
              "the host record: clock at 0, flags and rate in the word at 8, buffer length at 16");

static_assert(sizeof(AudioEffectHandle) == 16, "a handle is a description reference, the present mark and a kit DSP type");

// The kit description, the definition's copy and the count of handles and units on it.
struct AudioEffectDescription
{
    soundkit::DSPDescription kit;
    AudioEffectDefinition definition;
    int32_t refCount;
};
// The definition takes 136 bytes and the count 4, with 4 of padding at the end, which leaves 136
// for the kit description.
static_assert(sizeof(AudioEffectDescription) == 280, "the shared description is 280 bytes");

namespace
{
    constexpr size_t kStateAllocationSize = 128;
    constexpr size_t kRegistryReserve = 1024;
    constexpr int kPluginSuccess = 0;

    // Returns a copy that the caller must free from kMemAudio, or null for a null text, so a
    // parameter without a description stays without one.
    char* CopyText(const char* text)
    {
        if (text == nullptr)
            return nullptr;
        const size_t length = strlen(text);
        char* copy = static_cast<char*>(MORVA_MALLOC(kMemAudio, length + 1));
        memcpy(copy, text, length + 1);
        return copy;
    }

    // A fixed-size name field, always terminated.
    template<size_t N>
    void CopyName(char (&to)[N], const char* from)
    {
        // Copies N bytes whatever the text's length, so from must be a field of at least N bytes
        // and not just a short terminated string. A name that fills all 32 bytes loses its last
        // character.
        memcpy(to, from, N);
        to[N - 1] = '\0';
    }

    void Retain(AudioEffectDescription* description) { ++description->refCount; }

    // Drops one reference and frees the description with the last. A handle with two live units
    // stands at 3, so deleting the handle leaves 2 and the units keep working.
    void Release(AudioEffectDescription* description)
    {
        if (--description->refCount > 0)
            return;
        const uint32_t count = description->definition.numparameters;
        // Each text is shared by the kit's parameter and the definition's copy, so it is freed
        // through the kit's array alone. The loop needs numparameters to match the arrays, which
        // CreateDescription ensures.
        for (uint32_t i = 0; i < count; ++i)
            MORVA_FREE(kMemAudio, const_cast<char*>(description->kit.paramdesc[i].description));
        MORVA_FREE(kMemAudio, description->kit.paramdesc);
        MORVA_FREE(kMemAudio, description->definition.paramdefs);
        MORVA_DELETE(description, kMemAudio);
    }

    const AudioEffectDefinition& DefinitionOf(const AudioEffectState* state) { return state->description->definition; }

    // [SECTION] Spatializer data
    AudioSpatializerData* CreateSpatializerData()
    {
        AudioSpatializerData* data = static_cast<AudioSpatializerData*>(MORVA_MALLOC(kMemAudio, sizeof(AudioSpatializerData)));
        memset(data, 0, sizeof(*data));
        // Steps of 5 walk the diagonal of a 4×4 matrix: elements 0, 5, 10 and 15 become 1.
        for (int i = 0; i < 4; ++i)
            data->listenermatrix[i * 5] = data->sourcematrix[i * 5] = 1.0f;
        return data;
    }

    void FreeSpatializerData(AudioEffectState* state)
    {
        MORVA_FREE(kMemAudio, state->spatializerdata);
        state->spatializerdata = nullptr;
    }

    // Ends a unit's state: its spatializer data, its reference on the description, then the record
    // itself. The release of the description may delete it, so nothing obtained from DefinitionOf
    // may be used afterwards. The effectdata pointer is not freed here.
    void FreeState(AudioEffectState* state)
    {
        FreeSpatializerData(state);
        Release(state->description);
        MORVA_FREE(kMemAudio, state);
    }

    // [SECTION] Forwarding callbacks
    // The unit's state from its user data; null with the kit's answer in result.
    AudioEffectState* StateOf(soundkit::DSPState* dspState, soundkit::Result& result)
    {
        void* userData = nullptr;
        result = dspState->instance->getUserData(&userData);
        if (result != soundkit::kOk)
            return nullptr;
        // A unit whose user data was cleared, as ForwardRelease does, answers an error instead of
        // handing a null state to a plug-in.
        if (userData == nullptr)
            result = soundkit::kErrInvalidHandle;
        return static_cast<AudioEffectState*>(userData);
    }

    // Copies the host's current values into the state, where the plug-in reads them as plain
    // fields. The loads are relaxed, so each value is whole but the four need not come from the
    // same moment.
    void RefreshFromHost(AudioEffectState& state)
    {
        const EffectHostRecord& host = *state.hostrecord;
        const uint32_t hostFlags = host.flags.load(std::memory_order_relaxed) & kAudioEffectStateFlagHostMask;
        // Takes the two low bits from the host and keeps the unit's own. With unit flags 8
        // (side-chain target) and host flags 1 the result is 9; without the mask, a refresh could
        // drop the side-chain bit.
        state.flags = (state.flags & ~(uint32_t)kAudioEffectStateFlagHostMask) | hostFlags;
        state.samplerate = (uint32_t)host.sampleRate.load(std::memory_order_relaxed);
        state.currdsptick = host.dspClock.load(std::memory_order_relaxed);
        state.dspbufferlength = host.dspBufferLength.load(std::memory_order_relaxed);
    }

    soundkit::Result PluginResult(int answer) { return answer == kPluginSuccess ? soundkit::kOk : soundkit::kErrUnsupported; }

    // Runs during createDSP in AudioEffectHandle::CreateDSP, which has put the state into the
    // description's user data. If the plug-in answers failure, nothing is freed here: the error
    // goes back through the kit and CreateDSP frees the state.
    soundkit::Result ForwardCreate(soundkit::DSPState* dspState)
    {
        soundkit::Result result;
        AudioEffectState* state = StateOf(dspState, result);
        if (state == nullptr)
            return result;
        RefreshFromHost(*state);
        const AudioEffectDefinition& definition = DefinitionOf(state);
        // Made before the plug-in's create, so that callback already finds the matrices at
        // identity.
        if ((definition.flags & kAudioEffectDefinitionFlagIsSpatializer) != 0)
            state->spatializerdata = CreateSpatializerData();
        if (definition.create != nullptr)
            result = PluginResult(definition.create(state));
        dspState->plugindata = state;
        return result;
    }

    soundkit::Result ForwardRelease(soundkit::DSPState* dspState)
    {
        soundkit::Result result;
        AudioEffectState* state = StateOf(dspState, result);
        if (state == nullptr)
            return result;
        // Cleared first, so that a callback arriving from here on finds no state rather than one
        // about to be freed.
        dspState->instance->setUserData(nullptr);
        const AudioEffectDefinition& definition = DefinitionOf(state);
        // The plug-in's release still gets a complete state, with its spatializer data. A failure
        // answer is passed on, but the state is freed all the same.
        if (definition.release != nullptr)
            result = PluginResult(definition.release(state));
        FreeState(state);
        return result;
    }

    // Calls the definition's callback in slot with the state and the kit's arguments; kOk without one.
    template<class Callback, class... Args>
    soundkit::Result ForwardToDefinition(soundkit::DSPState* dspState, Callback AudioEffectDefinition::*slot, Args... args)
    {
        soundkit::Result result;
        AudioEffectState* state = StateOf(dspState, result);
        if (state == nullptr)
            return result;
        // The slot is a member pointer, so one body serves callbacks of different signatures.
        // ForwardSetParameter with index 2 and value 0.5 ends as setfloatparameter(state, 2, 0.5).
        const Callback callback = DefinitionOf(state).*slot;
        return callback != nullptr ? PluginResult(callback(state, args...)) : soundkit::kOk;
    }

    soundkit::Result ForwardReset(soundkit::DSPState* dspState) { return ForwardToDefinition(dspState, &AudioEffectDefinition::reset); }

    soundkit::Result ForwardSetPosition(soundkit::DSPState* dspState, unsigned int position)
    {
        return ForwardToDefinition(dspState, &AudioEffectDefinition::setposition, position);
    }

    soundkit::Result ForwardSetParameter(soundkit::DSPState* dspState, int index, float value)
    {
        return ForwardToDefinition(dspState, &AudioEffectDefinition::setfloatparameter, index, value);
    }

    soundkit::Result ForwardGetParameter(soundkit::DSPState* dspState, int index, float* value, char* valueText)
    {
        return ForwardToDefinition(dspState, &AudioEffectDefinition::getfloatparameter, index, value, valueText);
    }

    soundkit::Result ForwardRead(soundkit::DSPState* dspState, float* inBuffer, float* outBuffer, unsigned int length,
                                 int inChannels, int outChannels)
    {
        soundkit::Result result;
        AudioEffectState* state = StateOf(dspState, result);
        if (state == nullptr)
            return result;
        RefreshFromHost(*state);
        // The side-chain buffer holds what senders wrote for this block only when the last
        // block was the one before; otherwise it is stale.
        const bool sideChain = state->sidechainbuffer != nullptr && (state->flags & kAudioEffectStateFlagIsSideChainTarget) != 0;
        // The buffer is taken to have the input's channel count, so it must hold at least length ×
        // inChannels floats: 1024 frames of 2 channels clear 8192 bytes.
        const size_t sideChainBytes = (size_t)length * (size_t)inChannels * sizeof(float);
        // With blocks of 1024, a clock going from 4096 to 5120 is fresh, while 4096 to 6144 means
        // a block was skipped. A clock that went backwards wraps to a huge unsigned difference and
        // counts as stale too.
        const bool fresh = state->currdsptick - state->prevdsptick == length;
        if (sideChain && !fresh)
            memset(state->sidechainbuffer, 0, sideChainBytes);
        const AudioEffectDefinition& definition = DefinitionOf(state);
        if (definition.process != nullptr)
            result = PluginResult(definition.process(state, inBuffer, outBuffer, length, inChannels, outChannels));
        else
            CopyAudioBlock(inBuffer, outBuffer, length, inChannels, outChannels);
        // Cleared once process has used it, so that this block's samples are not still there when
        // the next block is processed.
        if (sideChain && fresh)
            memset(state->sidechainbuffer, 0, sideChainBytes);
        // Recorded even when process failed, since freshness depends on the blocks having followed
        // each other and not on the plug-in's answer.
        state->prevdsptick = state->currdsptick;
        return result;
    }

    // Builds the shared description with one reference, which belongs to the handle being
    // constructed. Names, parameters and their texts are copied, so the provider's record is not
    // needed for them later; the callbacks still point into the provider's code.
    AudioEffectDescription* CreateDescription(const AudioEffectDefinition& definition)
    {
        AudioEffectDescription* description = MORVA_NEW(AudioEffectDescription, kMemAudio)();
        memset(description, 0, sizeof(*description));
        description->refCount = 1;
        description->definition = definition;
        CopyName(description->definition.name, definition.name);
        // A plug-in that names parameters but gives none has none.
        const uint32_t count = definition.paramdefs != nullptr ? definition.numparameters : 0;
        // The corrected count replaces the provider's, because Release walks the parameter array
        // by it. A record claiming 3 parameters with null paramdefs ends up with 0.
        description->definition.numparameters = count;
        description->definition.paramdefs = nullptr;

        soundkit::DSPDescription& kit = description->kit;
        CopyName(kit.name, definition.name);
        // The kit sees the same forwarding functions for every effect; the state in a unit's user
        // data decides which definition they reach.
        kit.create = &ForwardCreate;
        kit.release = &ForwardRelease;
        kit.reset = &ForwardReset;
        kit.read = &ForwardRead;
        kit.setposition = &ForwardSetPosition;
        kit.setparameter = &ForwardSetParameter;
        kit.getparameter = &ForwardGetParameter;
        kit.numparameters = (int)count;
        if (count == 0)
            return description;

        kit.paramdesc = static_cast<soundkit::DSPParameterDesc*>(MORVA_MALLOC(kMemAudio, sizeof(soundkit::DSPParameterDesc) * count));
        description->definition.paramdefs =
            static_cast<AudioEffectParameterDefinition*>(MORVA_MALLOC(kMemAudio, sizeof(AudioEffectParameterDefinition) * count));
        for (uint32_t i = 0; i < count; ++i)
        {
            const AudioEffectParameterDefinition& from = definition.paramdefs[i];
            AudioEffectParameterDefinition& copy = description->definition.paramdefs[i];
            copy = from;
            // The assignment above already copied the characters; this ends the field with a
            // terminator in case the provider filled all 16 bytes.
            CopyName(copy.name, from.name);
            CopyName(copy.unit, from.unit);
            soundkit::DSPParameterDesc& parameter = kit.paramdesc[i];
            parameter.min = from.min;
            parameter.max = from.max;
            parameter.defaultval = from.defaultval;
            CopyName(parameter.name, from.name);
            CopyName(parameter.label, from.unit);
            parameter.description = CopyText(from.description);
            // Replaces the provider's pointer that came with the assignment, so both arrays share
            // the one copied text.
            copy.description = parameter.description;
        }
        return description;
    }
}

void CopyAudioBlock(const float* inBuffer, float* outBuffer, unsigned int length, int inChannels, int outChannels)
{
    if (inChannels == outChannels)
    {
        memcpy(outBuffer, inBuffer, (size_t)length * (size_t)outChannels * sizeof(float));
        return;
    }
    // Samples are interleaved, so the two sides step by different frame sizes. From 1 channel to
    // 2, frame 3 copies input sample 3 to output sample 6 and leaves output sample 7 as it was.
    const int channels = inChannels < outChannels ? inChannels : outChannels;
    for (unsigned int frame = 0; frame < length; ++frame)
        for (int c = 0; c < channels; ++c)
            outBuffer[(size_t)frame * outChannels + c] = inBuffer[(size_t)frame * inChannels + c];
}

// [SECTION] Handles
AudioEffectHandle::AudioEffectHandle(const AudioEffectDefinition& definition)
    : m_Description(CreateDescription(definition)), m_Present(true), m_FMODDSPType(0)
{
}

AudioEffectHandle::~AudioEffectHandle() { Release(m_Description); }

const AudioEffectDefinition& AudioEffectHandle::GetDefinition() const { return m_Description->definition; }

const soundkit::DSPDescription& AudioEffectHandle::GetKitDescription() const { return m_Description->kit; }

// Makes the unit's state, lends it to the kit through the description's user data and lets
// ForwardCreate pick it up from the new unit. After success the state belongs to the unit, and
// ForwardRelease frees it.
soundkit::DSP* AudioEffectHandle::CreateDSP(soundkit::System* system, void* effectData, float* sideChainBuffer,
                                            AudioSpatializerData** spatializerData)
{
    // The kit's own units have no state record, so effectData and sideChainBuffer go unused here
    // and spatializerData is not written.
    if (m_FMODDSPType != 0)
    {
        soundkit::DSP* dsp = nullptr;
        if (system->createDSPByType((soundkit::DSPType)m_FMODDSPType, &dsp) != soundkit::kOk)
            return nullptr;
        return dsp;
    }
    AudioEffectState* state = static_cast<AudioEffectState*>(MORVA_MALLOC(kMemAudio, kStateAllocationSize));
    memset(state, 0, kStateAllocationSize);
    state->structsize = AudioEffectState::kStructSize;
    state->effectdata = effectData;
    state->sidechainbuffer = sideChainBuffer;
    state->hostrecord = &GetEffectHostRecord();
    state->hostapiversion = AudioEffectState::kHostAPIVersion;
    if (IsSideChainTarget())
        state->flags |= kAudioEffectStateFlagIsSideChainTarget;
    // The unit's own reference keeps the callbacks and parameters available after the registry
    // deletes the handle. FreeState gives it back.
    Retain(m_Description);
    state->description = m_Description;

    // The description is shared by all units of this effect, so its user data is set for this one
    // call and then cleared. Two creations from the same handle must not overlap, or a unit could
    // receive the other's state.
    m_Description->kit.userdata = state;
    const soundkit::Result result = system->createDSP(&m_Description->kit, &state->dsp);
    m_Description->kit.userdata = nullptr;
    if (result != soundkit::kOk || state->dsp == nullptr)
    {
        // The kit calls no release for a unit whose creation failed.
        FreeState(state);
        return nullptr;
    }
    // Stays unwritten for an effect that is no spatializer, so the caller should start with null.
    // The data is freed with the unit and must not be used after its release.
    if (spatializerData != nullptr && state->spatializerdata != nullptr)
        *spatializerData = state->spatializerdata;
    return state->dsp;
}

// [SECTION] Registry
AudioEffectHandle* const* UpdateAudioEffectRegistry(size_t& count)
{
    count = 0;
    AudioManager* manager = GetAudioManagerIfExists();
    if (manager == nullptr || manager->IsAudioDisabled())
        return nullptr;
    dynamic_array<AudioEffectHandle*>& handles = manager->GetNativeEffects();
    if (handles.capacity() == 0)
        handles.reserve(kRegistryReserve);
    // First half of a mark and sweep: handles start as absent unless they carry a kit DSP type,
    // plug-ins mark theirs below, and what is still unmarked at the end is deleted.
    for (AudioEffectHandle* handle : handles)
        handle->SetPresent(handle->GetFMODDSPType() != 0);

    const int plugins = GetPluginCount();
    for (int plugin = 0; plugin < plugins; ++plugin)
    {
        PluginAudioEffectDefinition** definitions = nullptr;
        const int offered = GetPluginAudioEffectDefinitions(plugin, &definitions);
        for (int i = 0; definitions != nullptr && i < offered; ++i)
        {
            const PluginAudioEffectDefinition* definition = definitions[i];
            if (definition == nullptr)
                continue;
            char name[sizeof(definition->name)];
            // The stored names were cut to 31 characters, so the offered name must be cut the same
            // way before comparing; otherwise a full 32-byte name would not match its own handle.
            CopyName(name, definition->name);
            AudioEffectHandle* found = nullptr;
            for (AudioEffectHandle* handle : handles)
                if (strcmp(handle->GetDefinition().name, name) == 0)
                {
                    found = handle;
                    break;
                }
            // A name that is already listed gets its mark and no second handle, even when two
            // plug-ins offer it. The first definition's callbacks and parameters stay in use.
            if (found != nullptr)
                found->SetPresent(true);
            else
                handles.push_back(MORVA_NEW(AudioEffectHandle, kMemAudio)(*definition));
        }
    }

    for (size_t i = 0; i < handles.size();)
    {
        if (handles[i]->IsPresent())
        {
            ++i;
            continue;
        }
        // Gives up the handle's reference; units still alive hold their own. The last handle then
        // fills the gap and i stays put so that it is tested as well: with B absent, A B C D
        // becomes A D C and D comes next.
        MORVA_DELETE(handles[i], kMemAudio);
        handles[i] = handles.back();
        handles.pop_back();
    }
    count = handles.size();
    // Points into the manager's own array, so it holds until the list next grows or loses a
    // handle.
    return count != 0 ? handles.data() : nullptr;
}

// The handles still belong to the registry, and a later update may delete them, so output should
// not be kept across one. Entries already in output are left in place.
void CollectSpatializerEffects(dynamic_array<AudioEffectHandle*>& output)
{
    size_t count = 0;
    AudioEffectHandle* const* handles = UpdateAudioEffectRegistry(count);
    for (size_t i = 0; i < count; ++i)
        if (handles[i]->IsSpatializer())
            output.push_back(handles[i]);
}
