// The sound kit's mix: 32 real voices (of 512 channels) of a looping 44.1 kHz PCM16 sound,
// resampled to 48 kHz stereo in 1024-frame blocks under four nested groups. The aim is a
// block in under 5 % of one core (about 1 ms of a 21.3 ms block), and no slower than OpenAL
// Soft's loopback device rendering the same sources with its linear resampler.
// The spatial mix: the same 32 voices in 3D around the listener, each in a group of its own
// with a low-pass unit, and the global reverb in a zone around the listener fed by every
// voice; the aim is at most 1.5 × the time of OpenAL Soft's loopback device rendering 32
// spatialised sources with EFX low-pass filters and one EAX reverb slot. Its argument adds
// pass-through custom units to the master group: the time per block over the plain spatial
// mix, divided by the count, is the cost of one custom unit (SoundKitCustomUnitChain
// measures the same on an idle kit, with less else going on).
// Counters: s_per_voice (block time per real voice), core_share (block time / block duration).
#include <math.h>
#include <string.h>

#include <vector>

#include "Benchmarks/BenchmarkMain.h"
#include "Platform/SoundKit/SoundKit.h"

#if MORVA_BENCH_HAVE_OPENAL
#define AL_ALEXT_PROTOTYPES 1
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx-presets.h>
#include <AL/efx.h>
#endif

namespace
{
constexpr int kRate = 48000;
constexpr int kSourceRate = 44100;
constexpr unsigned int kBlock = 1024;
constexpr int kRealVoices = 32;
constexpr double kBlockSeconds = (double)kBlock / kRate;

std::vector<int16_t> SineSound()
{
    std::vector<int16_t> samples(kSourceRate);
    for (int i = 0; i < kSourceRate; ++i)
        samples[i] = (int16_t)(12000.0 * sin(2.0 * M_PI * 440.0 * i / kSourceRate));
    return samples;
}

float VoicePitch(int voice) { return 0.9f + 0.01f * (float)voice; }

// Inverted rates: seconds of block time per voice, and block time over block duration.
void ReportCounters(benchmark::State& state, int voices)
{
    const auto perIteration = benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert;
    state.counters["s_per_voice"] = benchmark::Counter((double)voices, perIteration);
    state.counters["core_share"] = benchmark::Counter(kBlockSeconds, perIteration);
}

// Arg: channels playing; the first 32 by priority are real, the rest virtual.
void SoundKitMix(benchmark::State& state)
{
    using namespace soundkit;
    const int playing = (int)state.range(0);
    System* system = nullptr;
    if (System_Create(&system) != kOk || system->setOutput(kOutputTypeNoSoundNRT) != kOk ||
        system->setDSPBufferSize(kBlock, 4) != kOk || system->setSoftwareChannels(kRealVoices) != kOk ||
        system->init(512, kInitNormal, nullptr) != kOk)
    {
        state.SkipWithError("the kit did not start");
        return;
    }
    std::vector<int16_t> samples = SineSound();
    CreateSoundExInfo exinfo;
    memset(&exinfo, 0, sizeof(exinfo));
    exinfo.cbsize = sizeof(exinfo);
    exinfo.length = (unsigned int)(samples.size() * 2);
    exinfo.numchannels = 1;
    exinfo.defaultfrequency = kSourceRate;
    exinfo.format = kSoundFormatPcm16;
    Sound* sound = nullptr;
    system->createSound(reinterpret_cast<const char*>(samples.data()), kOpenMemory | kOpenRaw | kLoopNormal, &exinfo, &sound);
    ChannelGroup* parent = nullptr;
    system->getMasterChannelGroup(&parent);
    for (int g = 0; g < 4; ++g)
    {
        ChannelGroup* group = nullptr;
        system->createChannelGroup("nested", &group);
        parent->addGroup(group);
        group->setVolume(0.9f);
        parent = group;
    }
    for (int i = 0; i < playing; ++i)
    {
        Channel* channel = nullptr;
        if (system->playSound(kChannelFree, sound, true, &channel) != kOk)
        {
            state.SkipWithError("playSound failed");
            break;
        }
        channel->setChannelGroup(parent);
        channel->setFrequency((float)kSourceRate * VoicePitch(i % kRealVoices));
        channel->setPriority(i < kRealVoices ? 0 : 200);
        channel->setPosition((unsigned int)(i * 997) % kSourceRate, kTimeUnitPcm);
        channel->setPaused(false);
    }
    for (auto _ : state)
        system->renderBlocks(1);
    ReportCounters(state, kRealVoices);
    system->release();
}
BENCHMARK(SoundKitMix)->Arg(32)->Arg(512)->Unit(benchmark::kMicrosecond);

// [SECTION] Spatial mix
// Where voice i stands: on a ring of radius 3 to 6 around the listener.
soundkit::Vector VoicePosition(int voice)
{
    const double angle = 2.0 * M_PI * voice / kRealVoices;
    const double radius = 3.0 + 3.0 * (voice % 4) / 3.0;
    return soundkit::Vector{(float)(radius * sin(angle)), 0.0f, (float)(radius * cos(angle))};
}

float InverseRolloff(soundkit::Channel*, float distance) { return distance <= 1.0f ? 1.0f : 1.0f / distance; }

soundkit::Result PassThrough(soundkit::DSPState*, float* in, float* out, unsigned int length, int inChannels, int)
{
    memcpy(out, in, (size_t)length * (size_t)inChannels * sizeof(float));
    return soundkit::kOk;
}

// The spatial scene on a deterministic kit, with customUnits pass-through units on the
// master group; null when the kit refused something.
soundkit::System* SpatialScene(const std::vector<int16_t>& samples, int customUnits)
{
    using namespace soundkit;
    System* system = nullptr;
    if (System_Create(&system) != kOk || system->setOutput(kOutputTypeNoSoundNRT) != kOk ||
        system->setDSPBufferSize(kBlock, 4) != kOk || system->setSoftwareChannels(kRealVoices) != kOk ||
        system->init(512, kInitNormal, nullptr) != kOk)
        return nullptr;
    bool ok = system->set3DSettings(0.0f, 1.0f, 1.0f) == kOk && system->set3DRolloffCallback(InverseRolloff) == kOk;
    CreateSoundExInfo exinfo;
    memset(&exinfo, 0, sizeof(exinfo));
    exinfo.cbsize = sizeof(exinfo);
    exinfo.length = (unsigned int)(samples.size() * 2);
    exinfo.numchannels = 1;
    exinfo.defaultfrequency = kSourceRate;
    exinfo.format = kSoundFormatPcm16;
    Sound* sound = nullptr;
    ok = ok && system->createSound(reinterpret_cast<const char*>(samples.data()), kOpenMemory | kOpenRaw | kLoopNormal | k3D,
                                   &exinfo, &sound) == kOk;
    for (int i = 0; ok && i < kRealVoices; ++i)
    {
        ChannelGroup* group = nullptr;
        DSP* lowpass = nullptr;
        Channel* channel = nullptr;
        const Vector at = VoicePosition(i);
        ok = system->createChannelGroup("voice", &group) == kOk && system->createDSPByType(kDSPTypeLowpass, &lowpass) == kOk &&
             lowpass->setParameter(kDSPLowpassCutoff, 5000.0f) == kOk && group->addDSP(lowpass, nullptr) == kOk &&
             system->playSound(kChannelFree, sound, true, &channel) == kOk && channel->setChannelGroup(group) == kOk &&
             channel->setFrequency((float)kSourceRate * VoicePitch(i)) == kOk &&
             channel->setPosition((unsigned int)(i * 997) % kSourceRate, kTimeUnitPcm) == kOk &&
             channel->set3DAttributes(&at, nullptr) == kOk && channel->setPaused(false) == kOk;
    }
    Reverb* zone = nullptr;
    const Vector centre{0.0f, 0.0f, 0.0f};
    ok = ok && system->createReverb(&zone) == kOk && zone->setProperties(&kReverbPresets[kReverbPresetGeneric]) == kOk &&
         zone->set3DAttributes(&centre, 10.0f, 15.0f) == kOk;
    ChannelGroup* master = nullptr;
    ok = ok && system->getMasterChannelGroup(&master) == kOk;
    for (int i = 0; ok && i < customUnits; ++i)
    {
        DSPDescription description;
        memset(&description, 0, sizeof(description));
        strcpy(description.name, "pass");
        description.read = PassThrough;
        DSP* unit = nullptr;
        ok = system->createDSP(&description, &unit) == kOk && master->addDSP(unit, nullptr) == kOk;
    }
    ok = ok && system->update() == kOk;
    if (!ok)
    {
        system->release();
        return nullptr;
    }
    return system;
}

// Arg: custom units on the master group (0 is the scene OpenAL Soft renders below).
void SoundKitSpatialMix(benchmark::State& state)
{
    soundkit::System* system = SpatialScene(SineSound(), (int)state.range(0));
    if (system == nullptr)
    {
        state.SkipWithError("the kit refused the scene");
        return;
    }
    for (auto _ : state)
        system->renderBlocks(1);
    ReportCounters(state, kRealVoices);
    system->release();
}
BENCHMARK(SoundKitSpatialMix)->Arg(0)->Arg(1)->Arg(16)->Unit(benchmark::kMicrosecond);

// Arg: pass-through custom units on the master group of an otherwise idle kit; the time
// per block, less Arg 0's, over the count is what one unit costs on its own.
void SoundKitCustomUnitChain(benchmark::State& state)
{
    using namespace soundkit;
    System* system = nullptr;
    ChannelGroup* master = nullptr;
    bool ok = System_Create(&system) == kOk && system->setOutput(kOutputTypeNoSoundNRT) == kOk &&
              system->setDSPBufferSize(kBlock, 4) == kOk && system->init(512, kInitNormal, nullptr) == kOk &&
              system->getMasterChannelGroup(&master) == kOk;
    for (int i = 0; ok && i < (int)state.range(0); ++i)
    {
        DSPDescription description;
        memset(&description, 0, sizeof(description));
        description.read = PassThrough;
        DSP* unit = nullptr;
        ok = system->createDSP(&description, &unit) == kOk && master->addDSP(unit, nullptr) == kOk;
    }
    if (!ok)
    {
        state.SkipWithError("the kit refused the units");
        return;
    }
    for (auto _ : state)
        system->renderBlocks(1);
    system->release();
}
BENCHMARK(SoundKitCustomUnitChain)->Arg(0)->Arg(64)->Unit(benchmark::kMicrosecond);

#if MORVA_BENCH_HAVE_OPENAL
// The spatial scene on OpenAL Soft's loopback device: float stereo at 48 kHz, no HRTF, no
// limiter; the 32 sources placed as the kit's voices, inverse distance, linear resampling,
// each through a low-pass filter and sending to one slot with the generic EAX reverb.
void OpenALSoftSpatialMix(benchmark::State& state)
{
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (device == nullptr ||
        alcIsRenderFormatSupportedSOFT(device, kRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) != ALC_TRUE)
    {
        state.SkipWithError("no loopback device");
        return;
    }
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, kRate, ALC_HRTF_SOFT, ALC_FALSE, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE,
                                 ALC_MONO_SOURCES, kRealVoices, ALC_MAX_AUXILIARY_SENDS, 1, 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    alcMakeContextCurrent(context);
    ALint linear = -1;
    ALint resamplers = alGetInteger(AL_NUM_RESAMPLERS_SOFT);
    for (ALint i = 0; i < resamplers; ++i)
    {
        const char* name = alGetStringiSOFT(AL_RESAMPLER_NAME_SOFT, i);
        if (name != nullptr && strstr(name, "inear") != nullptr)
            linear = i;
    }
    if (linear < 0)
    {
        state.SkipWithError("no linear resampler");
        return;
    }
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    const EFXEAXREVERBPROPERTIES generic = EFX_REVERB_PRESET_GENERIC;
    ALuint effect = 0, slot = 0, filter = 0;
    alGenEffects(1, &effect);
    alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
    alEffectf(effect, AL_EAXREVERB_DENSITY, generic.flDensity);
    alEffectf(effect, AL_EAXREVERB_DIFFUSION, generic.flDiffusion);
    alEffectf(effect, AL_EAXREVERB_GAIN, generic.flGain);
    alEffectf(effect, AL_EAXREVERB_GAINHF, generic.flGainHF);
    alEffectf(effect, AL_EAXREVERB_DECAY_TIME, generic.flDecayTime);
    alEffectf(effect, AL_EAXREVERB_DECAY_HFRATIO, generic.flDecayHFRatio);
    alEffectf(effect, AL_EAXREVERB_REFLECTIONS_GAIN, generic.flReflectionsGain);
    alEffectf(effect, AL_EAXREVERB_REFLECTIONS_DELAY, generic.flReflectionsDelay);
    alEffectf(effect, AL_EAXREVERB_LATE_REVERB_GAIN, generic.flLateReverbGain);
    alEffectf(effect, AL_EAXREVERB_LATE_REVERB_DELAY, generic.flLateReverbDelay);
    alGenAuxiliaryEffectSlots(1, &slot);
    alAuxiliaryEffectSloti(slot, AL_EFFECTSLOT_EFFECT, (ALint)effect);
    alGenFilters(1, &filter);
    alFilteri(filter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
    alFilterf(filter, AL_LOWPASS_GAIN, 1.0f);
    alFilterf(filter, AL_LOWPASS_GAINHF, 0.5f);
    std::vector<int16_t> samples = SineSound();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, samples.data(), (ALsizei)(samples.size() * 2), kSourceRate);
    ALuint sources[kRealVoices];
    alGenSources(kRealVoices, sources);
    for (int i = 0; i < kRealVoices; ++i)
    {
        const soundkit::Vector at = VoicePosition(i);
        alSourcei(sources[i], AL_BUFFER, (ALint)buffer);
        alSourcei(sources[i], AL_LOOPING, AL_TRUE);
        alSourcei(sources[i], AL_SOURCE_RESAMPLER_SOFT, linear);
        alSourcef(sources[i], AL_PITCH, VoicePitch(i));
        // The kit's listener looks along +z in a left-handed world; OpenAL's along -z.
        alSource3f(sources[i], AL_POSITION, at.x, at.y, -at.z);
        alSourcei(sources[i], AL_DIRECT_FILTER, (ALint)filter);
        alSource3i(sources[i], AL_AUXILIARY_SEND_FILTER, (ALint)slot, 0, AL_FILTER_NULL);
        alSourcei(sources[i], AL_SAMPLE_OFFSET, (i * 997) % kSourceRate);
        alSourcePlay(sources[i]);
    }
    if (alGetError() != AL_NO_ERROR)
    {
        state.SkipWithError("OpenAL Soft refused the scene");
        return;
    }
    std::vector<float> out(kBlock * 2);
    for (auto _ : state)
        alcRenderSamplesSOFT(device, out.data(), kBlock);
    ReportCounters(state, kRealVoices);
    alDeleteSources(kRealVoices, sources);
    alDeleteBuffers(1, &buffer);
    alDeleteFilters(1, &filter);
    alDeleteAuxiliaryEffectSlots(1, &slot);
    alDeleteEffects(1, &effect);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
}
BENCHMARK(OpenALSoftSpatialMix)->Unit(benchmark::kMicrosecond);

// The same 32 sources on OpenAL Soft's loopback device: float stereo at 48 kHz, no HRTF, no
// limiter, no spatialisation (mono sources straight to both sides), linear resampling.
void OpenALSoftLoopbackMix(benchmark::State& state)
{
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (device == nullptr ||
        alcIsRenderFormatSupportedSOFT(device, kRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) != ALC_TRUE)
    {
        state.SkipWithError("no loopback device");
        return;
    }
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, kRate, ALC_HRTF_SOFT, ALC_FALSE, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE,
                                 ALC_MONO_SOURCES, kRealVoices, 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    alcMakeContextCurrent(context);
    ALint linear = -1;
    ALint resamplers = alGetInteger(AL_NUM_RESAMPLERS_SOFT);
    for (ALint i = 0; i < resamplers; ++i)
    {
        const char* name = alGetStringiSOFT(AL_RESAMPLER_NAME_SOFT, i);
        if (name != nullptr && strstr(name, "inear") != nullptr)
            linear = i;
    }
    if (linear < 0)
    {
        state.SkipWithError("no linear resampler");
        return;
    }
    std::vector<int16_t> samples = SineSound();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, samples.data(), (ALsizei)(samples.size() * 2), kSourceRate);
    ALuint sources[kRealVoices];
    alGenSources(kRealVoices, sources);
    const float gain = 0.9f * 0.9f * 0.9f * 0.9f;
    for (int i = 0; i < kRealVoices; ++i)
    {
        alSourcei(sources[i], AL_BUFFER, (ALint)buffer);
        alSourcei(sources[i], AL_LOOPING, AL_TRUE);
        alSourcei(sources[i], AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcei(sources[i], AL_SOURCE_SPATIALIZE_SOFT, AL_FALSE);
        alSourcei(sources[i], AL_SOURCE_RESAMPLER_SOFT, linear);
        alSourcef(sources[i], AL_PITCH, VoicePitch(i));
        alSourcef(sources[i], AL_GAIN, gain);
        alSourcei(sources[i], AL_SAMPLE_OFFSET, (i * 997) % kSourceRate);
        alSourcePlay(sources[i]);
    }
    if (alGetError() != AL_NO_ERROR)
    {
        state.SkipWithError("OpenAL Soft refused the sources");
        return;
    }
    std::vector<float> out(kBlock * 2);
    for (auto _ : state)
        alcRenderSamplesSOFT(device, out.data(), kBlock);
    ReportCounters(state, kRealVoices);
    alDeleteSources(kRealVoices, sources);
    alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
}
BENCHMARK(OpenALSoftLoopbackMix)->Unit(benchmark::kMicrosecond);
#endif
}  // namespace

MORVA_BENCHMARK_MAIN()
