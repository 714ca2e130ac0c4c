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
#include "Runtime/Core/Objects/DestroyRules.h"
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
        void OnAudioFilterRead(quorax::Ref<quorax::Array<float>> data, int32_t)
        {
            benchmark::DoNotOptimize(data->get_Length());
            ++s_Calls;
        }
        static inline int64_t s_Calls = 0;  // blocks the script saw: a measurement that skipped it timed nothing
    };
}

QUORAX_REGISTER(FilterBench::PassThrough, "Bench.dll") { QUORAX_METHOD(OnAudioFilterRead); }

namespace scriptfilterbench
{
constexpr unsigned int kFrames = 1024;
constexpr int kChannels = 2;
constexpr int kManagerStartMode = 3;  // as loaded with the global managers

// The managed side, started once per process.
void StartScripts()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    FillScriptingHooks();
    InitializeScriptingManager();
    ManagedManager* scripts = static_cast<ManagedManager*>(
        Object::CreateInstanceOfType(::TypeOf<ManagedManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    scripts->GetAssemblyNames().push_back(core::string("MorvaEngine.dll"));
    scripts->GetAssemblyNames().push_back(core::string("Bench.dll"));
    SetGameManager(kManagedManagerSlot, scripts);
    scripts->AwakeAfterLoad(kManagerStartMode);
}

// The script's filter unit on an audio manager whose kit mixes only when asked, made for
// each run of the benchmark (the program's other benchmarks put audio managers of their own
// in the slot and destroy them); the unit is null when no sound system starts.
class FilterScene
{
public:
    FilterScene()
    {
        StartScripts();
        soundkit::Test_RenderOnCallingThread(true);
        m_Audio = static_cast<AudioManager*>(
            Object::CreateInstanceOfType(::TypeOf<AudioManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        m_Audio->Reset();
        SetGameManager(kAudioManagerSlot, m_Audio);
        m_Audio->AwakeAfterLoad(0);
        if (m_Audio->GetFMODSystem() == nullptr)
            return;
        CreateAudioModule();
        m_Object = CreateGameObjectWithComponents("filtered", "Transform", nullptr);
        ManagedBehaviour* script = static_cast<ManagedBehaviour*>(AddComponent(
            *m_Object, ::TypeOf<ManagedBehaviour>(),
            reinterpret_cast<ScriptingClassPtr>(const_cast<QuoraxClass*>(quorax::ClassOf<FilterBench::PassThrough>()))));
        m_Unit = script != nullptr ? script->GetOrCreateAudioFilterDSP() : nullptr;
    }
    ~FilterScene()
    {
        if (m_Object != nullptr)
            DestroyObjectImmediate(m_Object);
        SetGameManager(kAudioManagerSlot, nullptr);
        DestroyObjectImmediate(m_Audio);
        soundkit::Test_RenderOnCallingThread(false);
    }
    FilterScene(const FilterScene&) = delete;
    FilterScene& operator=(const FilterScene&) = delete;

    soundkit::DSP* Unit() const { return m_Unit; }

private:
    AudioManager* m_Audio = nullptr;
    GameObject* m_Object = nullptr;
    soundkit::DSP* m_Unit = nullptr;
};

void ScriptFilterBlock(benchmark::State& state)
{
    FilterScene scene;
    soundkit::DSP* dsp = scene.Unit();
    if (dsp == nullptr)
    {
        state.SkipWithError("no script filter");
        return;
    }
    std::vector<float> in(kFrames * kChannels, 0.5f), out(kFrames * kChannels);
    soundkit::DSPState dspState = {dsp, nullptr, 0};
    const int64_t callsBefore = FilterBench::PassThrough::s_Calls;
    for (auto _ : state)
    {
        AudioCustomFilter::ReadCallback(&dspState, in.data(), out.data(), kFrames, kChannels, kChannels);
        benchmark::ClobberMemory();
    }
    if (FilterBench::PassThrough::s_Calls - callsBefore != (int64_t)state.iterations())
        state.SkipWithError("the script did not see every block");
    state.SetBytesProcessed((int64_t)state.iterations() * kFrames * kChannels * 4);
}
BENCHMARK(ScriptFilterBlock);
}  // namespace scriptfilterbench
