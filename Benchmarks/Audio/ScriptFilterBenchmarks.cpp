// One script filter's read callback for a 1024-frame stereo block (into the shared filter
// array, the script's OnAudioFilterRead, back out), beside a plain copy loop of the same
// 8 KiB (VideoRingBenchmarks.cpp). Aim: the filter within 3 × the copy. The script passes
// the block through untouched, so what is timed is the host's part: the thread attach, the
// filter lock, both copies and the managed invocation.
#include <benchmark/benchmark.h>

#include <vector>

#include "Managed/Api/Components/Components.h"
#include "Platform/Quorax/Quorax.h"
#include "Platform/SoundKit/SoundKitTest.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Runtime/Scripting/ManagedManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

namespace FilterBench
{
    class PassThrough final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(PassThrough, "FilterBench", "PassThrough", MorvaEngine::ManagedBehaviour)
    public:
        void OnAudioFilterRead(quorax::Ref<quorax::Array<float>> data, int32_t) { benchmark::DoNotOptimize(data->get_Length()); }
    };
}

QUORAX_REGISTER(FilterBench::PassThrough, "Bench.dll") { QUORAX_METHOD(OnAudioFilterRead); }

namespace scriptfilterbench
{
constexpr unsigned int kFrames = 1024;
constexpr int kChannels = 2;
constexpr int kManagerStartMode = 3;  // as loaded with the global managers

// The script's filter unit on an audio manager whose kit mixes only when asked; made once
// per process, null when no sound system starts.
soundkit::DSP* FilterUnit()
{
    static soundkit::DSP* unit = nullptr;
    static bool made = false;
    if (made)
        return unit;
    made = true;
    FillScriptingHooks();
    InitializeScriptingManager();
    ManagedManager* scripts = static_cast<ManagedManager*>(
        Object::CreateInstanceOfType(::TypeOf<ManagedManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    scripts->GetAssemblyNames().push_back(core::string("MorvaEngine.dll"));
    scripts->GetAssemblyNames().push_back(core::string("Bench.dll"));
    SetGameManager(kManagedManagerSlot, scripts);
    scripts->AwakeAfterLoad(kManagerStartMode);

    soundkit::Test_RenderOnCallingThread(true);
    AudioManager* audio = static_cast<AudioManager*>(
        Object::CreateInstanceOfType(::TypeOf<AudioManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    audio->Reset();
    SetGameManager(kAudioManagerSlot, audio);
    audio->AwakeAfterLoad(0);
    if (audio->GetFMODSystem() == nullptr)
        return nullptr;
    CreateAudioModule();
    GameObject* go = CreateGameObjectWithComponents("filtered", "Transform", nullptr);
    ManagedBehaviour* script = static_cast<ManagedBehaviour*>(AddComponent(
        *go, ::TypeOf<ManagedBehaviour>(),
        reinterpret_cast<ScriptingClassPtr>(const_cast<QuoraxClass*>(quorax::ClassOf<FilterBench::PassThrough>()))));
    unit = script != nullptr ? script->GetOrCreateAudioFilterDSP() : nullptr;
    return unit;
}

void ScriptFilterBlock(benchmark::State& state)
{
    soundkit::DSP* dsp = FilterUnit();
    if (dsp == nullptr)
    {
        state.SkipWithError("no script filter");
        return;
    }
    std::vector<float> in(kFrames * kChannels, 0.5f), out(kFrames * kChannels);
    soundkit::DSPState dspState = {dsp, nullptr, 0};
    for (auto _ : state)
    {
        AudioCustomFilter::ReadCallback(&dspState, in.data(), out.data(), kFrames, kChannels, kChannels);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * kFrames * kChannels * 4);
}
BENCHMARK(ScriptFilterBlock);
}  // namespace scriptfilterbench
