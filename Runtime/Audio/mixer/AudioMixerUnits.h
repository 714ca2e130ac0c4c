#pragma once
// The mixer's own processing units, placed into the kit's graph through the effect host:
// a group's attenuation ("EmbeddedFader") and volume ("VUFader") units, "Send" and
// "Receive" moving audio between groups through side-chain buffers, and the "Duck Volume"
// compressor. Also the decibel arithmetic the runtime shares with them.
//
// The callbacks run on the kit's mixer thread. The runtime writes target gains, flags, wet
// levels and the suspend countdown from the main thread; those fields are relaxed 32-bit
// atomics, read once per block, so a change takes effect at the next block.

#include <atomic>
#include <stdint.h>

#include "Runtime/Audio/AudioEffect.h"

namespace audiomixer
{
enum FaderFlags : uint32_t
{
    kFaderApplyGain = 1u << 0,
    kFaderMaster = 1u << 1,
    kFaderTrackSuspend = 1u << 2,
};

struct FaderState
{
    std::atomic<float> targetGain;
    float currentGain;
    float levelCoefficient;
    float suspendLevel;
    std::atomic<uint32_t> flags;
    std::atomic<int32_t> suspendCountdown;  // samples still to process; -1 after a suspension
};

struct EffectUnitRecord
{
    soundkit::DSP* unit;
    soundkit::DSPConnection* wetConnection;
    soundkit::DSPConnection* dryConnection;
    std::atomic<float> wetLevel;  // a send's target send level
    float sendRampLevel;
    float* sideChainBuffer;  // output channels x DSP buffer length, interleaved, or null
};

// Volumes at or below this are silence.
constexpr float kMinimumDecibels = -80.0f;
float DecibelsToGain(float decibels);
float DecibelsToPowerRatio(float decibels);

// The suspend level's smoothing: 99 % of a step in 0.3 s.
void InitFaderState(FaderState& state, uint32_t sampleRate);

// The definitions the runtime makes its units from.
const AudioEffectDefinition& FaderEffectDefinition();    // "EmbeddedFader"
const AudioEffectDefinition& VUFaderEffectDefinition();  // "VUFader"
const AudioEffectDefinition& SendEffectDefinition();
const AudioEffectDefinition& ReceiveEffectDefinition();
const AudioEffectDefinition& DuckVolumeEffectDefinition();

// The callbacks, for the tests.
int FaderProcess(AudioEffectState* state, float* in, float* out, unsigned int frames, int inChannels, int outChannels);
int SendProcess(AudioEffectState* state, float* in, float* out, unsigned int frames, int inChannels, int outChannels);
int ReceiveProcess(AudioEffectState* state, float* in, float* out, unsigned int frames, int inChannels, int outChannels);
int DuckVolumeCreate(AudioEffectState* state);
int DuckVolumeRelease(AudioEffectState* state);
int DuckVolumeProcess(AudioEffectState* state, float* in, float* out, unsigned int frames, int inChannels, int outChannels);
int DuckVolumeSetParameter(AudioEffectState* state, int index, float value);
int DuckVolumeGetMeter(AudioEffectState* state, const char* name, float* buffer);

enum DuckVolumeParameter : int
{
    kDuckThreshold,
    kDuckRatio,
    kDuckAttackTime,
    kDuckReleaseTime,
    kDuckMakeUpGain,
    kDuckKnee,
    kDuckSideChainMix,
    kDuckParameterCount,
};

struct DuckVolumeData
{
    float detectorLevel;  // mean square
    float currentGain;
    float parameters[kDuckParameterCount];
};
}
