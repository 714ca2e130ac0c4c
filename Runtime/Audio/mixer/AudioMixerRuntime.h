#pragma once
// The mixer runtime: one mixer constant made into kit objects (a channel group per mixer
// group, each with its chain of units, its faders and the side-chain buffers joining sends
// and receives), and the per-frame evaluation: the snapshot transition, script overrides
// of exposed parameters, decibels to gains, and only values whose number changed pushed
// into the kit (an idle mixer, whose values cannot have changed, does not even look at
// them). An idle, quiet mixer suspends its processing. Main thread only; every
// array is taken from the mixer's allocator at creation.
//
//   AudioMixerRuntime* runtime = AudioMixerRuntime::Create(*constant, system, allocator, start, suspend);
//   AudioMixerRuntime::Update(*constant, *runtime, system, delta, threshold);   // every frame
//   AudioMixerRuntime::Destroy(runtime, *constant, system, allocator);
//
// Failed kit calls print "FMOD error in <file> line <n>: code=<text> (<code>)" to the
// console and the step goes on; a unit that could not be made is absent from its chain.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Audio/mixer/AudioMixerConstant.h"
#include "Runtime/Audio/mixer/AudioMixerUnits.h"

namespace audiomixer
{
struct AudioMixerRuntime
{
    soundkit::ChannelGroup** groupChannelGroups;
    soundkit::DSP** vuFaderUnits;
    FaderState* embeddedFaderStates;
    FaderState* vuFaderStates;
    EffectUnitRecord* effectRecords;
    uint64_t valueCount;
    float* fromValues;
    float* currentValues;
    float* previousValues;  // -infinity after creation: everything reaches the kit once
    uint8_t* changedFlags;
    float* exposedOverrides;  // -infinity: none
    float transitionProgress;
    float transitionDuration;
    int32_t targetSnapshot;
    // The last value pass changed nothing and nothing it reads has been set since: while the
    // progress stands still, another pass would find the same values, so an idle mixer's
    // update skips the passes.
    bool valuesAtRest;
    uint8_t* groupMuted;
    soundkit::ChannelGroup* muteGroup;
    float* sideChainBuffers;
    const AudioMixerConstant* constant;

    static AudioMixerRuntime* Create(const AudioMixerConstant& constant, soundkit::System* system,
                                     kinetra::memory::Allocator& allocator, int32_t startSnapshot, bool suspendEnabled);
    static void Update(const AudioMixerConstant& constant, AudioMixerRuntime& runtime, soundkit::System* system, float deltaTime,
                       float suspendThreshold);
    // Null allowed.
    static void Destroy(AudioMixerRuntime* runtime, const AudioMixerConstant& constant, soundkit::System* system,
                        kinetra::memory::Allocator& allocator);
    static void FreeConstant(AudioMixerConstant* constant, kinetra::memory::Allocator& allocator);

    static void BeginTransition(AudioMixerRuntime& runtime, int32_t snapshot, float duration);
    static int32_t FindSnapshotByName(const AudioMixerConstant& constant, const char* name);
    static int32_t FindExposedParameter(const AudioMixerConstant& constant, const char* name);
    static void SetExposedOverride(AudioMixerRuntime& runtime, int32_t index, float value);
    static void ClearExposedOverride(AudioMixerRuntime& runtime, int32_t index);
    static void ClearAllExposedOverrides(const AudioMixerConstant& constant, AudioMixerRuntime& runtime);
    static int32_t FindGroupByGUID(const AudioMixerConstant& constant, const GUID& guid);
    // The group's channel group, the mute group while it is muted, null when unknown.
    static soundkit::ChannelGroup* GetGroupChannelGroup(const AudioMixerConstant& constant, const AudioMixerRuntime& runtime,
                                                        const GUID& guid);
    // Moves the master out of the mute group onto output.
    static void ConnectOutput(AudioMixerRuntime& runtime, soundkit::ChannelGroup* output);
    static void SetGroupMuted(const AudioMixerConstant& constant, AudioMixerRuntime& runtime, uint32_t group, bool muted);
    static void ApplyBypass(const AudioMixerConstant& constant, AudioMixerRuntime& runtime);
    static void SetSuspended(AudioMixerRuntime& runtime, bool suspended);
    static bool IsAnythingPlaying(soundkit::ChannelGroup* group);
};

// The threshold Create's first update passes, above any level: an idle mixer suspends at once.
constexpr float kInitialSuspendThreshold = 10000.0f;
}
