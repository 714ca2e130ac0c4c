// An idle mixer's frame: the runtime's update of a mixer with 1,000 values where nothing
// changes, beside a plain pass over 1,000 floats. Only changed values reach the kit, so the
// update should cost about one pass over its values. Aim: within 4 × the plain pass.
#include <benchmark/benchmark.h>

#include <vector>

#include "Platform/SoundKit/SoundKit.h"
#include "Runtime/Audio/Tests/AudioMixerTestSupport.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"

namespace mixerbenchmarks
{
constexpr uint32_t kValueCount = 1000;

void IdleMixerUpdate(benchmark::State& state)
{
    soundkit::System* system = nullptr;
    if (soundkit::System_Create(&system) != soundkit::kOk || system->setOutput(soundkit::kOutputTypeNoSoundNRT) != soundkit::kOk ||
        system->init(32, soundkit::kInitNormal, nullptr) != soundkit::kOk)
    {
        state.SkipWithError("no sound system");
        return;
    }
    audiotest::mixertest::ConstantBuilder builder;
    builder.Snapshot("Idle");
    while (builder.Stored().snapshots[0].values.size() < kValueCount)
        builder.Value(-3.0f);
    kinetra::memory::KinetraAllocator allocator(kMemAudio);
    audiomixer::AudioMixerConstant* constant = audiomixer::PackMixerConstant(builder.Build(), allocator);
    audiomixer::AudioMixerRuntime* runtime = audiomixer::AudioMixerRuntime::Create(*constant, system, allocator, 0, false);
    for (auto _ : state)
    {
        audiomixer::AudioMixerRuntime::Update(*constant, *runtime, system, 0.02f, 1e-8f);
        benchmark::ClobberMemory();
    }
    audiomixer::AudioMixerRuntime::Destroy(runtime, *constant, system, allocator);
    audiomixer::FreeMixerConstant(constant, allocator);
    system->release();
}
BENCHMARK(IdleMixerUpdate)->Unit(benchmark::kNanosecond);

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
