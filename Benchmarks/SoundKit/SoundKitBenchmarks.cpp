// The sound kit's mix: 32 real voices (of 512 channels) of a looping 44.1 kHz PCM16 sound,
// resampled to 48 kHz stereo in 1024-frame blocks under four nested groups. The aim is a
// block in under 5 % of one core (about 1 ms of a 21.3 ms block), and no slower than OpenAL
// Soft's loopback device rendering the same sources with its linear resampler.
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

#if MORVA_BENCH_HAVE_OPENAL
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
