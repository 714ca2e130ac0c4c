/*
 * Does the sample work of the mixer's faders, sends, receives and volume ducker, and describes
 * each to the kit as an effect definition holding its callbacks. Every process callback finds its
 * own data in state->effectdata and works on interleaved samples. A send adds its signal to a
 * side-chain buffer, which a receive mixes into its output and the ducker measures to set its
 * gain. Gains and levels move gradually and carry over between blocks in the unit's data, so a
 * block continues where the last one stopped. The ducker's create callback must have run before
 * its process callback, which uses the data unchecked.
 */
#include "Runtime/Audio/mixer/AudioMixerUnits.h"

#include <math.h>
#include <string.h>

#include "Runtime/Audio/AudioMath.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace audiomixer
{
namespace
{
// log2(10), rounded up as the decibel conversions have always used it.
constexpr float kLog2Of10 = 3.322996f;
// 0.01, as the duck's detector coefficients are taken (99 % of a step in the given time).
constexpr float kDuckResidual = 0.0099999905f;
constexpr float kLevelFloor = 1e-16f;  // keeps the smoothed levels out of denormals
// Target gains closer to 1 than this count as unity: 0.9995 takes the plain copy path, 0.998 is
// multiplied in.
constexpr float kGainTolerance = 0.001f;

AudioEffectDefinition MakeDefinition(const char* name, uint64_t flags, AudioEffectProcessCallback process)
{
    AudioEffectDefinition definition;
    // Callbacks and fields not set afterwards stay null or zero, and the name keeps a terminator
    // even when strncpy fills all the bytes it is given.
    memset(&definition, 0, sizeof(definition));
    definition.structsize = sizeof(AudioEffectDefinition);
    definition.paramstructsize = sizeof(AudioEffectParameterDefinition);
    definition.flags = flags;
    strncpy(definition.name, name, sizeof(definition.name) - 1);
    definition.process = process;
    return definition;
}

AudioEffectParameterDefinition DuckParameter(const char* name, const char* unit, const char* description, float min, float max,
                                             float defaultValue)
{
    AudioEffectParameterDefinition parameter;
    memset(&parameter, 0, sizeof(parameter));
    strncpy(parameter.name, name, sizeof(parameter.name) - 1);
    strncpy(parameter.unit, unit, sizeof(parameter.unit) - 1);
    // Only the pointer is kept, so the text must outlive the definition; string literals do.
    parameter.description = description;
    parameter.min = min;
    parameter.max = max;
    parameter.defaultval = defaultValue;
    return parameter;
}

// Gives the share of the remaining distance to cover per step so that 1 % is left after the given
// number of steps. For 2 steps it is 1 - 0.01^(1/2) = 0.9, leaving 0.1 and then 0.01. A time of
// zero gives 1: the detector follows at once.
float DetectorCoefficient(float samples)
{
    return samples > 0.0f ? 1.0f - powf(kDuckResidual, 1.0f / samples) : 1.0f;
}
}

float DecibelsToGain(float decibels)
{
    // The exponential alone would approach zero without reaching it; the cut-off makes the bottom
    // of the range true silence.
    if (decibels <= kMinimumDecibels)
        return 0.0f;
    // 10^(dB/20) written as a power of two: -20 dB gives 2^-3.323, about 0.1.
    return FastExp2(decibels * 0.05f * kLog2Of10);
}

float DecibelsToPowerRatio(float decibels)
{
    // Divides by 10 rather than 20 because power is the square of amplitude: -20 dB gives about
    // 0.01. There is no silent cut-off here.
    return FastExp2(decibels * 0.1f * kLog2Of10);
}

void InitFaderState(FaderState& state, uint32_t sampleRate)
{
    state.levelCoefficient = PowApprox(0.99f, 0.3f * (float)sampleRate);
}

int FaderProcess(AudioEffectState* state, float* in, float* out, unsigned int frames, int, int outChannels)
{
    FaderState& fader = *static_cast<FaderState*>(state->effectdata);
    const uint32_t flags = fader.flags.load(std::memory_order_relaxed);
    const float target = fader.targetGain.load(std::memory_order_relaxed);
    const size_t channels = outChannels > 0 ? (size_t)outChannels : 0;
    if ((flags & kFaderApplyGain) != 0 && fabsf(target - 1.0f) >= kGainTolerance && frames != 0)
    {
        float gain = fader.currentGain;
        // Spreads the change over the block to avoid a click. From 1 to 0.5 in 4 frames the gains
        // used are 1, 0.875, 0.75 and 0.625, and 0.5 is kept for the next block. The division
        // relies on the frames test above.
        const float step = (target - gain) / (float)frames;
        for (size_t frame = 0; frame < frames; ++frame)
        {
            for (size_t c = 0; c < channels; ++c)
                out[frame * channels + c] = in[frame * channels + c] * gain;
            gain += step;
        }
        fader.currentGain = gain;
    }
    else if (in != out)
        memcpy(out, in, frames * channels * sizeof(float));

    if ((flags & kFaderTrackSuspend) != 0)
    {
        // Runs after the gain is applied, so it measures what leaves the fader. The level follows
        // the squared peak across the channels, a power rather than an amplitude.
        for (size_t frame = 0; frame < frames; ++frame)
        {
            float peak = 0.0f;
            for (size_t c = 0; c < channels; ++c)
                peak = fmaxf(peak, fabsf(out[frame * channels + c]));
            fader.suspendLevel += (peak * peak - fader.suspendLevel) * fader.levelCoefficient + kLevelFloor;
        }
        const int32_t countdown = fader.suspendCountdown.load(std::memory_order_relaxed);
        // Counted in frames and stopped at zero: 300 left with blocks of 256 becomes 44, then 0.
        if (countdown > 0)
            fader.suspendCountdown.store(countdown > (int32_t)frames ? countdown - (int32_t)frames : 0, std::memory_order_relaxed);
    }
    return 0;
}

int SendProcess(AudioEffectState* state, float* in, float* out, unsigned int frames, int inChannels, int)
{
    EffectUnitRecord& record = *static_cast<EffectUnitRecord*>(state->effectdata);
    const size_t count = (size_t)frames * (size_t)(inChannels > 0 ? inChannels : 0);
    // An empty block must leave before the division by count, and leaves the ramp level as it was.
    if (count == 0)
        return 0;
    float* buffer = state->sidechainbuffer != nullptr ? state->sidechainbuffer : record.sideChainBuffer;
    float level = record.sendRampLevel;
    const float step = (record.wetLevel.load(std::memory_order_relaxed) - level) / (float)count;
    for (size_t i = 0; i < count; ++i)
    {
        const float sample = in[i];
        out[i] = sample;
        // Adds instead of assigning, so several sends can share one buffer. The dry signal passes
        // through unchanged; only the side-chain copy is scaled by the ramped level.
        if (buffer != nullptr)
            buffer[i] += level * sample;
        level += step;
    }
    record.sendRampLevel = level;
    return 0;
}

int ReceiveProcess(AudioEffectState* state, float* in, float* out, unsigned int frames, int inChannels, int)
{
    const size_t count = (size_t)frames * (size_t)(inChannels > 0 ? inChannels : 0);
    const float* buffer = state->sidechainbuffer;
    // Without a connected buffer the input passes through unchanged.
    for (size_t i = 0; i < count; ++i)
        out[i] = in[i] + (buffer != nullptr ? buffer[i] : 0.0f);
    return 0;
}

int DuckVolumeCreate(AudioEffectState* state)
{
    DuckVolumeData* data = static_cast<DuckVolumeData*>(MORVA_MALLOC_ALIGNED(kMemAudio, sizeof(DuckVolumeData), alignof(DuckVolumeData)));
    memset(data, 0, sizeof(*data));
    const AudioEffectDefinition& definition = DuckVolumeEffectDefinition();
    // The defaults come from the definition's own table, so a new unit and the advertised defaults
    // cannot drift apart.
    for (int i = 0; i < kDuckParameterCount; ++i)
        data->parameters[i] = definition.paramdefs[i].defaultval;
    state->effectdata = data;
    return 0;
}

int DuckVolumeRelease(AudioEffectState* state)
{
    MORVA_FREE(kMemAudio, state->effectdata);
    // The parameter and meter callbacks test for null, so after release they do nothing.
    state->effectdata = nullptr;
    return 0;
}

int DuckVolumeSetParameter(AudioEffectState* state, int index, float value)
{
    DuckVolumeData* data = static_cast<DuckVolumeData*>(state->effectdata);
    // An unknown index is ignored and still returns 0. The value is stored without clamping, and
    // processing divides by the ratio, so callers must keep to the advertised range.
    if (data != nullptr && index >= 0 && index < kDuckParameterCount)
        data->parameters[index] = value;
    return 0;
}

int DuckVolumeGetMeter(AudioEffectState* state, const char*, float* buffer)
{
    const DuckVolumeData* data = static_cast<const DuckVolumeData*>(state->effectdata);
    if (data == nullptr || buffer == nullptr)
        return 0;
    // The detector holds a power and takes a factor of 10; the gain is an amplitude and takes 20.
    // The buffer needs room for two floats.
    buffer[0] = 10.0f * log10f(data->detectorLevel);
    buffer[1] = 20.0f * log10f(data->currentGain);
    return 0;
}

int DuckVolumeProcess(AudioEffectState* state, float* in, float* out, unsigned int frames, int inChannels, int)
{
    DuckVolumeData& data = *static_cast<DuckVolumeData*>(state->effectdata);
    const float* p = data.parameters;
    const float channels = (float)inChannels;
    const float rate = (float)state->samplerate;
    // The detector advances once per interleaved sample, not per frame, so the time is scaled by
    // the channel count: 0.1 s of stereo at 48000 Hz is 9600 steps.
    const float attack = DetectorCoefficient(channels * p[kDuckAttackTime] * rate);
    const float release = DetectorCoefficient(channels * p[kDuckReleaseTime] * rate);
    const float makeUp = powf(10.0f, p[kDuckMakeUpGain] * 0.05f);
    // Only keeps the knee division defined. With a knee of 0 both limits below are 1, so the
    // middle branch is never reached.
    const float knee = p[kDuckKnee] > 0.0f ? p[kDuckKnee] : 1.0f;
    const float threshold = powf(10.0f, -0.1f * p[kDuckThreshold]);
    const float low = powf(10.0f, -0.1f * p[kDuckKnee]);
    // The halving turns a power ratio into an amplitude gain. At ratio 2 the exponent is -0.25, so
    // a level 10 dB over the threshold (v = 10) is lowered by 5 dB.
    const float exponent = (1.0f / p[kDuckRatio] - 1.0f) * 0.5f;
    const float mix = p[kDuckSideChainMix];
    const float* sideChain = state->sidechainbuffer;
    const size_t count = (size_t)frames * (size_t)(inChannels > 0 ? inChannels : 0);
    for (size_t i = 0; i < count; ++i)
    {
        const float x = in[i];
        // A mix of 1 listens to the side chain alone, 0 to the input alone. A missing buffer
        // counts as silence.
        const float detected = x + ((sideChain != nullptr ? sideChain[i] : 0.0f) - x) * mix;
        const float power = detected * detected + 1e-11f;
        const float coefficient = power > data.detectorLevel ? attack : release;
        // One detector serves all channels, so they duck together.
        data.detectorLevel += (power - data.detectorLevel) * coefficient + kLevelFloor;
        const float v = threshold * data.detectorLevel;
        float gain = makeUp;
        if (v >= 1.0f / low)
            gain = makeUp * powf(v, exponent);
        else if (v >= low)
        {
            // Bends the curve smoothly from one knee width below the threshold to one above. With
            // knee 10 and exponent -0.25, v = 0.1 gives over = 0 and no reduction; v = 10 gives
            // over = 20 and 10^-0.25, exactly where the straight branch takes over.
            const float over = 10.0f * log10f(v) + p[kDuckKnee];
            gain = makeUp * powf(10.0f, over * over * exponent * 0.025f / knee);
        }
        data.currentGain = gain;
        out[i] = x * gain;
    }
    return 0;
}

const AudioEffectDefinition& FaderEffectDefinition()
{
    static const AudioEffectDefinition definition = MakeDefinition("EmbeddedFader", 0, &FaderProcess);
    return definition;
}

const AudioEffectDefinition& VUFaderEffectDefinition()
{
    // Shares its callback with the embedded fader; the flags in each unit's own state decide
    // whether it applies gain, tracks the level or both.
    static const AudioEffectDefinition definition = MakeDefinition("VUFader", 0, &FaderProcess);
    return definition;
}

const AudioEffectDefinition& SendEffectDefinition()
{
    static const AudioEffectDefinition definition = MakeDefinition("Send", 0, &SendProcess);
    return definition;
}

const AudioEffectDefinition& ReceiveEffectDefinition()
{
    static const AudioEffectDefinition definition =
        MakeDefinition("Receive", kAudioEffectDefinitionFlagIsSideChainTarget, &ReceiveProcess);
    return definition;
}

const AudioEffectDefinition& DuckVolumeEffectDefinition()
{
    // Static because the definition keeps a pointer to it. Rows must stay in the order of the
    // parameter indices, since defaults are copied by position and read back by index.
    static AudioEffectParameterDefinition parameters[kDuckParameterCount] = {
        DuckParameter("Threshold", "dB", "Sidechain threshold above which ducking is applied", -80.0f, 0.0f, -10.0f),
        DuckParameter("Ratio", "%", "Ducking ratio", 0.2f, 10.0f, 2.0f),
        DuckParameter("Attack Time", "s", "Attack time for sidechain level detector", 0.0f, 10.0f, 0.1f),
        DuckParameter("Release Time", "s", "Release time for sidechain level detector", 0.0f, 10.0f, 0.3f),
        DuckParameter("Make-up Gain", "dB", "Make-up gain", -80.0f, 40.0f, 0.0f),
        DuckParameter("Knee", "dB", "Sharpness of compression curve knee", 0.0f, 50.0f, 10.0f),
        DuckParameter("Sidechain Mix", "%",
                      "Sidechain/source mix. If set to 100% the compressor detects level entirely from sidechain signal.", 0.0f,
                      1.0f, 1.0f),
    };
    static const AudioEffectDefinition definition = [] {
        AudioEffectDefinition d = MakeDefinition("Duck Volume", kAudioEffectDefinitionFlagIsSideChainTarget, &DuckVolumeProcess);
        d.numparameters = kDuckParameterCount;
        d.paramdefs = parameters;
        d.create = &DuckVolumeCreate;
        d.release = &DuckVolumeRelease;
        d.setfloatparameter = &DuckVolumeSetParameter;
        return d;
    }();
    return definition;
}
}
