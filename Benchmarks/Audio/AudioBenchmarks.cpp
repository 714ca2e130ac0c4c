// The audio module's frame with 32 moving 3D sources: the audio manager's update (the
// listener's and every source's 3D update, the kit's update with its rolloff callback) and
// the sound layer's update, beside OpenAL Soft taking the same 32 sources' position,
// velocity, gain and pitch each frame. Aim: at most 2 × OpenAL Soft's time. Neither side
// mixes here (the kit renders only when asked, OpenAL Soft's loopback device likewise), so
// both measure the per-frame control work. The counter "allocations" is the engine
// allocations per frame (none is the aim).
#include "Benchmarks/AllocationCounter.h"
#include "Benchmarks/BenchmarkMain.h"

#include <math.h>

#include <vector>

#include "Platform/SoundKit/SoundKitTest.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/ObjectModelStartup.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Transform/Transform.h"

#if MORVA_BENCH_HAVE_OPENAL
#define AL_ALEXT_PROTOTYPES 1
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#endif

namespace
{
constexpr int kSources = 32;
constexpr int kRate = 48000;
constexpr int kClipFrames = 4800;
constexpr float kFrameSeconds = 0.02f;

// Source i's position at frame n: a circle of its own radius around the listener.
void SourcePosition(int i, int64_t frame, float& x, float& y, float& z)
{
    const float angle = 0.05f * (float)frame + (float)i;
    const float radius = 2.0f + (float)i;
    x = radius * cosf(angle);
    y = 0.5f * (float)(i % 4);
    z = radius * sinf(angle);
}

template<class T>
T* CreateManager(int slot)
{
    T* manager = static_cast<T*>(Object::CreateInstanceOfType(::TypeOf<T>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    manager->Reset();
    SetGameManager(slot, manager);
    return manager;
}

void EngineAudioFrame(benchmark::State& state)
{
    soundkit::Test_RenderOnCallingThread(true);
    AudioManager* audio = CreateManager<AudioManager>(kAudioManagerSlot);
    audio->AwakeAfterLoad(0);
    TimeManager* time = CreateManager<TimeManager>(kTimeManagerSlot);
    time->ResetClocks(true);
    if (audio->GetFMODSystem() == nullptr)
    {
        state.SkipWithError("no sound system");
        return;
    }
    AudioClip* clip = AudioClip::Construct();
    clip->InitFromScript("loop", kClipFrames, 1, kRate, false);
    std::vector<float> samples(kClipFrames);
    for (int k = 0; k < kClipFrames; ++k)
        samples[(size_t)k] = 0.25f * sinf(2.0f * 3.14159265f * 440.0f * (float)k / (float)kRate);
    clip->SetSamples(samples.data(), kClipFrames, 0);

    std::vector<GameObject*> objects;
    GameObject* listenerObject = CreateGameObjectWithComponents("listener", "Transform", nullptr);
    AddComponent(*listenerObject, ::TypeOf<AudioListener>());
    objects.push_back(listenerObject);
    std::vector<Transform*> transforms;
    for (int i = 0; i < kSources; ++i)
    {
        GameObject* go = CreateGameObjectWithComponents("source", "Transform", nullptr);
        objects.push_back(go);
        float x, y, z;
        SourcePosition(i, 0, x, y, z);
        go->QueryTransform()->SetPosition(Vector3f(x, y, z));
        transforms.push_back(go->QueryTransform());
        AudioSource* source = static_cast<AudioSource*>(AddComponent(*go, ::TypeOf<AudioSource>()));
        source->SetAudioClip(clip);
        source->m_PanLevelCustomCurve.GetKey(0).value = 1.0f;
        source->m_PanLevelCustomCurve.InvalidateCache();
        source->SetLoop(true);
        source->SetVolume(0.5f);
        source->SetPitch(1.0f + 0.01f * (float)i);
        source->Play(0.0);
    }
    audio->Update();
    GetSoundManager()->Update();

    int64_t frame = 1;
    uint64_t allocations = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < kSources; ++i)
        {
            float x, y, z;
            SourcePosition(i, frame, x, y, z);
            transforms[(size_t)i]->SetPosition(Vector3f(x, y, z));
        }
        ++frame;
        const uint64_t before = benchalloc::CountedAllocations();
        state.ResumeTiming();
        audio->Update();
        GetSoundManager()->Update();
        allocations += benchalloc::CountedAllocations() - before;
    }
    state.counters["allocations"] = benchmark::Counter((double)allocations, benchmark::Counter::kAvgIterations);
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        DestroyObjectImmediate(*it);
    DestroyObjectImmediate(clip);
    SetGameManager(kTimeManagerSlot, nullptr);
    DestroyObjectImmediate(time);
    DestroyObjectImmediate(audio);
    soundkit::Test_RenderOnCallingThread(false);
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
    std::vector<float> samples(kClipFrames);
    for (int k = 0; k < kClipFrames; ++k)
        samples[(size_t)k] = 0.25f * sinf(2.0f * 3.14159265f * 440.0f * (float)k / (float)kRate);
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
        SourcePosition(i, 0, last[i][0], last[i][1], last[i][2]);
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
            SourcePosition(i, frame, next[i][0], next[i][1], next[i][2]);
        ++frame;
        state.ResumeTiming();
        for (int i = 0; i < kSources; ++i)
        {
            const float inverseStep = 1.0f / kFrameSeconds;
            alSource3f(sources[i], AL_POSITION, next[i][0], next[i][1], next[i][2]);
            alSource3f(sources[i], AL_VELOCITY, (next[i][0] - last[i][0]) * inverseStep, (next[i][1] - last[i][1]) * inverseStep,
                       (next[i][2] - last[i][2]) * inverseStep);
            alSourcef(sources[i], AL_GAIN, 0.5f);
            alSourcef(sources[i], AL_PITCH, 1.0f + 0.01f * (float)i);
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

MORVA_BENCHMARK_MAIN_AFTER((Thread::SetMainThreadID(Thread::GetCurrentThreadID()), benchalloc::InstallAllocationCounter(), StartObjectModel()))
