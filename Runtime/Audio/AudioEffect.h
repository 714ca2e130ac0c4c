#pragma once
// The native effect host: effects described by a definition record (plug-in effects and the
// engine's own units such as the manager's clock-counting master unit) become kit DSP units.
// The records below are exchanged with plug-in code by address, so their layouts are fixed
// (little-endian, 64-bit pointers) and checked field by field. The kit's own description
// stays private to the bridge: each unit's kit callbacks forward to the definition's, with
// a per-unit state record.
//
// Where to look
//   [SECTION] Records    definition, parameter definition, state, spatializer data
//   [SECTION] Handles    AudioEffectHandle and CreateDSP
//   [SECTION] Registry   the manager's list of plug-in effects and the spatializers in it
//
// Handles and the registry are main-thread objects. A unit's callbacks run on whatever
// thread the kit calls them from (the mixer thread for processing) and read the effect host
// record without a lock. Plug-in callbacks answer 0 for success; any other answer reaches the
// kit as kErrUnsupported and nothing is logged.

#include <stddef.h>
#include <stdint.h>

#include "Platform/SoundKit/SoundKit.h"
#include "Runtime/Core/Managers/PluginCallbacks.h"

struct AudioEffectState;
struct AudioEffectDescription;  // bridge-private: the kit description and the definition's copy
struct EffectHostRecord;

// [SECTION] Records
enum AudioEffectDefinitionFlags : uint64_t
{
    kAudioEffectDefinitionFlagIsSideChainTarget = 1u << 0,  // has a side-chain buffer others write into
    kAudioEffectDefinitionFlagIsSpatializer = 1u << 1,
};

// Parameter definition (64 bytes); the bytes after the default are not read.
struct AudioEffectParameterDefinition
{
    char name[16];
    char unit[16];
    const char* description;
    float min;
    float max;
    float defaultval;
    uint8_t unread[12];
};

typedef int (*AudioEffectCreateCallback)(AudioEffectState* state);
typedef int (*AudioEffectReleaseCallback)(AudioEffectState* state);
typedef int (*AudioEffectResetCallback)(AudioEffectState* state);
typedef int (*AudioEffectProcessCallback)(AudioEffectState* state, float* inBuffer, float* outBuffer, unsigned int length,
                                          int inChannels, int outChannels);
typedef int (*AudioEffectSetPositionCallback)(AudioEffectState* state, unsigned int position);
typedef int (*AudioEffectSetFloatParameterCallback)(AudioEffectState* state, int index, float value);
// valueText has room for 16 characters with the terminator.
typedef int (*AudioEffectGetFloatParameterCallback)(AudioEffectState* state, int index, float* value, char* valueText);

// The definition of one effect (136 bytes), written by its provider. Only the parameter
// count, flags, name, callbacks and parameter definitions are read.
struct AudioEffectDefinition
{
    uint32_t structsize;
    uint32_t paramstructsize;
    uint32_t apiversion;
    uint32_t pluginversion;
    uint32_t channels;
    uint32_t numparameters;
    uint64_t flags;  // AudioEffectDefinitionFlags
    char name[32];   // NUL-padded
    AudioEffectCreateCallback create;
    AudioEffectReleaseCallback release;
    AudioEffectResetCallback reset;
    AudioEffectProcessCallback process;
    AudioEffectSetPositionCallback setposition;
    AudioEffectParameterDefinition* paramdefs;  // numparameters entries
    AudioEffectSetFloatParameterCallback setfloatparameter;
    AudioEffectGetFloatParameterCallback getfloatparameter;
    void* unused;
};

// What a native plug-in hands out through its record's audio-effect slot.
struct PluginAudioEffectDefinition : AudioEffectDefinition
{
};

enum AudioEffectStateFlags : uint32_t
{
    kAudioEffectStateFlagHostMask = 3u,              // copied from the host record
    kAudioEffectStateFlagIsSideChainTarget = 1u << 3,
};

// What a spatializer reads and its source writes (152 bytes): two 4×4 matrices, identity at
// creation, then the source's values; every other field 0 at creation.
struct AudioSpatializerData
{
    typedef int (*DistanceAttenuationCallback)(AudioEffectState* state, float distance, float attenuation, float* output);
    float listenermatrix[16];
    float sourcematrix[16];
    float spatialblend;
    float reserved;  // not written by the audio source
    float spread;
    float stereopan;
    DistanceAttenuationCallback distanceattenuationcallback;
};

// The state every callback of a unit receives: 128 zeroed bytes, of which the plug-in sees
// the first 80.
struct AudioEffectState
{
    static constexpr uint32_t kStructSize = 80;
    static constexpr uint32_t kHostAPIVersion = 0x10300;

    uint32_t structsize;
    uint32_t samplerate;   // refreshed from the host record before create and process
    uint64_t currdsptick;  // likewise
    uint64_t prevdsptick;  // the clock of the previous process call
    float* sidechainbuffer;
    void* effectdata;      // the effect may replace it
    uint32_t flags;        // AudioEffectStateFlags
    uint32_t padding0;
    EffectHostRecord* hostrecord;
    AudioSpatializerData* spatializerdata;
    uint32_t dspbufferlength;
    uint32_t hostapiversion;
    uint8_t padding1[40];
    AudioEffectDescription* description;  // the unit's reference
    soundkit::DSP* dsp;
};

// [SECTION] Handles
// A counted reference on the description made from one definition, with the registry's
// present mark and, for units the kit makes by itself, a kit DSP type (0: none).
class AudioEffectHandle
{
public:
    // A new description from the definition (its texts and parameters copied), count 1.
    explicit AudioEffectHandle(const AudioEffectDefinition& definition);
    ~AudioEffectHandle();
    AudioEffectHandle(const AudioEffectHandle&) = delete;
    AudioEffectHandle& operator=(const AudioEffectHandle&) = delete;

    // A unit of this effect, or null (then nothing is left allocated). With a kit DSP type
    // the kit's own unit of that type. effectData and sideChainBuffer go into the unit's
    // state; spatializerData, when given, receives the spatializer data of a spatializer.
    soundkit::DSP* CreateDSP(soundkit::System* system, void* effectData, float* sideChainBuffer,
                             AudioSpatializerData** spatializerData = nullptr);

    // The definition's copy: its name, flags and parameters as the bridge keeps them.
    const AudioEffectDefinition& GetDefinition() const;
    // The kit description the units are made from.
    const soundkit::DSPDescription& GetKitDescription() const;
    bool IsSpatializer() const { return (GetDefinition().flags & kAudioEffectDefinitionFlagIsSpatializer) != 0; }
    bool IsSideChainTarget() const { return (GetDefinition().flags & kAudioEffectDefinitionFlagIsSideChainTarget) != 0; }

    int32_t GetFMODDSPType() const { return m_FMODDSPType; }
    void SetFMODDSPType(int32_t type) { m_FMODDSPType = type; }
    bool IsPresent() const { return m_Present; }
    void SetPresent(bool present) { m_Present = present; }

private:
    AudioEffectDescription* m_Description;
    bool m_Present;
    int32_t m_FMODDSPType;
};

// [SECTION] Registry
// Brings the audio manager's list up to date with the registered plug-ins' definitions, in
// registration order: a definition whose name is in the list keeps its handle, a new one is
// appended, a handle no plug-in offers any more goes (unless it carries a kit DSP type).
// Answers the list and sets count; null and 0 without a manager, with audio disabled or
// when the list is empty.
AudioEffectHandle* const* UpdateAudioEffectRegistry(size_t& count);
// Runs the update and appends every spatializer in the list to output, in list order.
void CollectSpatializerEffects(dynamic_array<AudioEffectHandle*>& output);

// Copies length frames from inBuffer to outBuffer, channel by channel as far as both have
// channels (what a pass-through unit does).
void CopyAudioBlock(const float* inBuffer, float* outBuffer, unsigned int length, int inChannels, int outChannels);
