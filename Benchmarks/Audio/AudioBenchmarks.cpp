// The audio module's frame with 32 moving 3D sources: the audio manager's update (the
// listener's and every source's 3D update, the kit's update with its rolloff callback) and
// the sound layer's update, beside OpenAL Soft taking the same 32 sources' position,
// velocity, gain and pitch each frame. Aim: at most 2 × OpenAL Soft's time. Neither side
// mixes here (the kit renders only when asked, OpenAL Soft's loopback device likewise), so
// both measure the per-frame control work. The counter "allocations" is the engine
// allocations per frame on the main thread (none is the aim).
#include "Benchmarks/AllocationCounter.h"
#include "Benchmarks/BenchmarkMain.h"

#include "Benchmarks/Audio/MovingSourcesScene.h"
#include "Platform/Quorax/QuoraxApi.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/BaseObjects/ObjectModelStartup.h"

#if MORVA_BENCH_HAVE_OPENAL
#define AL_ALEXT_PROTOTYPES 1
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#endif

namespace
{
using namespace audioscene;
constexpr float kFrameSeconds = 0.02f;

void EngineAudioFrame(benchmark::State& state)
{
    MovingSourcesScene scene;
    if (!scene.IsPlaying())
    {
        state.SkipWithError("no sound system");
        return;
    }
    uint64_t allocations = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.Move();
        const uint64_t before = benchalloc::CountedAllocationsOnThisThread();
        state.ResumeTiming();
        scene.Update();
        allocations += benchalloc::CountedAllocationsOnThisThread() - before;
    }
    state.counters["allocations"] = benchmark::Counter((double)allocations, benchmark::Counter::kAvgIterations);
}
BENCHMARK(EngineAudioFrame)->Unit(benchmark::kMicrosecond);

#if MORVA_BENCH_HAVE_OPENAL
void OpenALSoftSourceFrame(benchmark::State& state)
{
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (device == nullptr)
    {
        state.SkipWithError("no loopback device");
        return;
    }
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, kRate, ALC_MONO_SOURCES, kSources, 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    alcMakeContextCurrent(context);
    const std::vector<float> samples = Tone();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO_FLOAT32, samples.data(), (ALsizei)(samples.size() * sizeof(float)), kRate);
    ALuint sources[kSources];
    alGenSources(kSources, sources);
    float last[kSources][3];
    for (int i = 0; i < kSources; ++i)
    {
        alSourcei(sources[i], AL_BUFFER, (ALint)buffer);
        alSourcei(sources[i], AL_LOOPING, AL_TRUE);
        const Vector3f p = SourcePosition(i, 0);
        last[i][0] = p.x;
        last[i][1] = p.y;
        last[i][2] = p.z;
        alSourcePlay(sources[i]);
    }
    if (alGetError() != AL_NO_ERROR)
    {
        state.SkipWithError("OpenAL Soft refused the sources");
        return;
    }
    int64_t frame = 1;
    for (auto _ : state)
    {
        state.PauseTiming();
        float next[kSources][3];
        for (int i = 0; i < kSources; ++i)
        {
            const Vector3f p = SourcePosition(i, frame);
            next[i][0] = p.x;
            next[i][1] = p.y;
            next[i][2] = p.z;
        }
        ++frame;
        state.ResumeTiming();
        for (int i = 0; i < kSources; ++i)
        {
            const float inverseStep = 1.0f / kFrameSeconds;
            alSource3f(sources[i], AL_POSITION, next[i][0], next[i][1], next[i][2]);
            alSource3f(sources[i], AL_VELOCITY, (next[i][0] - last[i][0]) * inverseStep, (next[i][1] - last[i][1]) * inverseStep,
                       (next[i][2] - last[i][2]) * inverseStep);
            alSourcef(sources[i], AL_GAIN, 0.5f);
            alSourcef(sources[i], AL_PITCH, SourcePitch(i));
            last[i][0] = next[i][0];
            last[i][1] = next[i][1];
            last[i][2] = next[i][2];
        }
    }
    alDeleteSources(kSources, sources);
    alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
}
BENCHMARK(OpenALSoftSourceFrame)->Unit(benchmark::kMicrosecond);
#endif
}  // namespace

// The managed runtime for the script filter's benchmark.
MORVA_BENCHMARK_MAIN_AFTER((Thread::SetMainThreadID(Thread::GetCurrentThreadID()), benchalloc::InstallAllocationCounter(),
                            StartObjectModel(), QuoraxInit("QUORAX Root Domain")))
