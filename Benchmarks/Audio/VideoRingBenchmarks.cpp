// The video audio ring's reader for one 1024-frame stereo block, beside a plain copy loop of
// the same 8 KiB. Aim: the reader within 3 × the copy. Each iteration makes the block
// available again by moving the write counter, so only the reader's work is timed; the read
// starts 300 frames before the buffer's end, so it copies in two pieces as it does once per
// pass through the ring.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Audio/VideoAudioChannel.h"

namespace
{
constexpr uint32_t kFrames = 1024;
constexpr uint32_t kChannels = 2;
constexpr uint32_t kFloats = kFrames * kChannels;

void VideoRingRead(benchmark::State& state)
{
    AudioSampleRing ring(AudioSampleRing::SizeFor(kChannels, 48000));
    const uint32_t start = ring.GetSize() - 300 * kChannels * 4;
    std::vector<float> out(kFloats);
    for (auto _ : state)
    {
        ring.SetPositions(start, start + kFloats * 4);
        benchmark::DoNotOptimize(ring.Read(out.data(), kFloats, kChannels));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * kFloats * 4);
}
BENCHMARK(VideoRingRead);

void PlainCopyLoop(benchmark::State& state)
{
    std::vector<float> in(kFloats, 0.5f);
    std::vector<float> out(kFloats);
    for (auto _ : state)
    {
        for (uint32_t i = 0; i < kFloats; ++i)
            out[i] = in[i];
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * kFloats * 4);
}
BENCHMARK(PlainCopyLoop);
}  // namespace
