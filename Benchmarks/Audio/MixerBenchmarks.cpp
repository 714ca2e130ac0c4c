// An idle mixer's frame: the runtime's update of a mixer with 1,000 values where nothing
// changes, beside a plain pass over 1,000 floats. Only changed values reach the kit, so the
// update should cost about one pass over its values. Aim: within 4 × the plain pass.
// A mixer in a long transition shows what the full value passes cost when values move.
#include <benchmark/benchmark.h>

#include <vector>

#include "Platform/SoundKit/SoundKit.h"
#include "Runtime/Audio/Tests/AudioMixerTestSupport.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"

namespace mixerbenchmarks
{
constexpr uint32_t kValueCount = 1000;

// A runtime over a kit without output for a mixer with kValueCount values in two snapshots
// (-3 dB and -9 dB).
class BenchMixer
{
public:
    BenchMixer()
    {
        if (soundkit::System_Create(&m_System) != soundkit::kOk || m_System->setOutput(soundkit::kOutputTypeNoSoundNRT) != soundkit::kOk ||
            m_System->init(32, soundkit::kInitNormal, nullptr) != soundkit::kOk)
            return;
        audiotest::mixertest::ConstantBuilder builder;
        builder.Snapshot("Idle");
        builder.Snapshot("Other");
        while (builder.Stored().snapshots[0].values.size() < kValueCount)
            builder.Value(-3.0f);
        for (uint32_t i = 0; i < kValueCount; ++i)
            builder.SetValue(1, i, -9.0f);
        m_Constant = audiomixer::PackMixerConstant(builder.Build(), m_Allocator);
        if (m_Constant != nullptr)
            m_Runtime = audiomixer::AudioMixerRuntime::Create(*m_Constant, m_System, m_Allocator, 0, false);
    }
    ~BenchMixer()
    {
        if (m_Runtime != nullptr)
            audiomixer::AudioMixerRuntime::Destroy(m_Runtime, *m_Constant, m_System, m_Allocator);
        audiomixer::FreeMixerConstant(m_Constant, m_Allocator);
        if (m_System != nullptr)
            m_System->release();
    }
    audiomixer::AudioMixerRuntime* Runtime() const { return m_Runtime; }
    void Update() { audiomixer::AudioMixerRuntime::Update(*m_Constant, *m_Runtime, m_System, 0.02f, 1e-8f); }

private:
    soundkit::System* m_System = nullptr;
    kinetra::memory::KinetraAllocator m_Allocator{kMemAudio};
    audiomixer::AudioMixerConstant* m_Constant = nullptr;
    audiomixer::AudioMixerRuntime* m_Runtime = nullptr;
};

void IdleMixerUpdate(benchmark::State& state)
{
    BenchMixer mixer;
    if (mixer.Runtime() == nullptr)
    {
        state.SkipWithError("no sound system");
        return;
    }
    for (auto _ : state)
    {
        mixer.Update();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(IdleMixerUpdate)->Unit(benchmark::kNanosecond);

// Every value moves every frame: a transition of 1,000 s, turned round when it lands.
void TransitioningMixerUpdate(benchmark::State& state)
{
    BenchMixer mixer;
    if (mixer.Runtime() == nullptr)
    {
        state.SkipWithError("no sound system");
        return;
    }
    audiomixer::AudioMixerRuntime& runtime = *mixer.Runtime();
    for (auto _ : state)
    {
        if (runtime.transitionProgress >= 1.0f)
            audiomixer::AudioMixerRuntime::BeginTransition(runtime, 1 - runtime.targetSnapshot, 1000.0f);
        mixer.Update();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(TransitioningMixerUpdate)->Unit(benchmark::kNanosecond);

// What "one pass over the values" costs: compare each value with its previous one.
void PlainPassOverValues(benchmark::State& state)
{
    std::vector<float> current(kValueCount, -3.0f);
    std::vector<float> previous(kValueCount, -3.0f);
    std::vector<uint8_t> changed(kValueCount, 0);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(current.data());
        for (uint32_t i = 0; i < kValueCount; ++i)
            changed[i] = current[i] != previous[i] ? 1 : 0;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(PlainPassOverValues)->Unit(benchmark::kNanosecond);
}  // namespace mixerbenchmarks
