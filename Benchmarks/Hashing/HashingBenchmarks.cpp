// Hash throughput: the engine's Hash128Spooky and XXH32 wrapper against libxxhash called
// directly, over message sizes from a few bytes (per-hash cost) to 64 MiB (memory bound),
// with a plain 64-bit summing read loop as the bandwidth ceiling.
#include <benchmark/benchmark.h>

#include <stdint.h>
#include <string.h>

#include <xxhash.h>

#include "Benchmarks/BenchmarkMain.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Core/Utilities/XXHash.h"

namespace
{
    // Times several hash functions over prefixes of one shared buffer of pseudo-random bytes. Each
    // benchmark hands a small lambda to a common timing loop, which takes the length from the
    // benchmark argument and reports bytes per second, so the cases differ only in the lambda. The
    // buffer size is also the upper limit for the registered lengths: a longer one would read past
    // the end.
    constexpr size_t kLargest = 64u << 20;

    // One buffer for every case, filled once so no page is touched for the first time inside
    // a measurement.
    const uint8_t* Buffer()
    {
        // Filled on the first call and kept until the process ends. RunHash calls this ahead of
        // its timed loop, so the fill is not measured.
        static uint8_t* s_Buffer = nullptr;
        if (s_Buffer == nullptr)
        {
            s_Buffer = static_cast<uint8_t*>(MORVA_MALLOC_ALIGNED(kMemDefault, kLargest, 64));
            uint32_t state = 0x1234567u;
            for (size_t i = 0; i < kLargest; ++i)
            {
                // Unsigned arithmetic wraps modulo 2^32 by definition, and the fixed seed gives
                // the same bytes in each run. The top byte is taken because the low bits of such a
                // generator repeat after short periods.
                state = state * 1664525u + 1013904223u;
                s_Buffer[i] = static_cast<uint8_t>(state >> 24);
            }
        }
        return s_Buffer;
    }

    template<class Hash>
    void RunHash(benchmark::State& state, Hash hash)
    {
        const uint8_t* data = Buffer();
        const size_t length = static_cast<size_t>(state.range(0));
        for (auto _ : state)
        {
            // Makes the compiler treat the pointer as used and possibly changed, so it cannot
            // compute the hash once and reuse it for later iterations.
            benchmark::DoNotOptimize(data);
            hash(data, length);
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(length));
    }

    void BM_Hash128Spooky(benchmark::State& state)
    {
        RunHash(state, [](const uint8_t* data, size_t length) {
            // Zeroed for each call, so no result feeds the next one.
            uint64_t h1 = 0, h2 = 0;
            Hash128Spooky(data, length, &h1, &h2);
            benchmark::DoNotOptimize(h1);
            benchmark::DoNotOptimize(h2);
        });
    }

    void BM_EngineXXH32(benchmark::State& state)
    {
        RunHash(state, [](const uint8_t* data, size_t length) { benchmark::DoNotOptimize(ComputeXXHash32(data, length)); });
    }

    void BM_LibXXH32(benchmark::State& state)
    {
        RunHash(state, [](const uint8_t* data, size_t length) { benchmark::DoNotOptimize(XXH32(data, length, 0x8f37154bu)); });
    }

    void BM_LibXXH64(benchmark::State& state)
    {
        RunHash(state, [](const uint8_t* data, size_t length) { benchmark::DoNotOptimize(XXH64(data, length, 0)); });
    }

    void BM_LibXXH3_128bits(benchmark::State& state)
    {
        RunHash(state, [](const uint8_t* data, size_t length) { benchmark::DoNotOptimize(XXH3_128bits(data, length)); });
    }

    // The bandwidth ceiling: every 64-bit word read once and summed, four chains deep.
    void BM_ReadLoop64(benchmark::State& state)
    {
        // Only whole words are read: 191 bytes give 23 words, five rounds of four and three single
        // ones, and the last 7 bytes are left out.
        RunHash(state, [](const uint8_t* data, size_t length) {
            uint64_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
            const size_t words = length / 8;
            size_t i = 0;
            // Written as an addition because words - 4 would wrap to a huge value for 16 bytes,
            // which hold just two words.
            for (; i + 4 <= words; i += 4)
            {
                uint64_t w[4];
                // memcpy reads the bytes as words without breaking the aliasing rules.
                memcpy(w, data + i * 8, sizeof(w));
                s0 += w[0];
                s1 += w[1];
                s2 += w[2];
                s3 += w[3];
            }
            for (; i < words; ++i)
            {
                uint64_t w;
                memcpy(&w, data + i * 8, 8);
                s0 += w;
            }
            benchmark::DoNotOptimize(s0 + s1 + s2 + s3);
        });
    }

    void Sizes(benchmark::internal::Benchmark* b)
    {
        // 191 and 192 differ by one byte, so a clear step between them comes from the code path
        // and not from the amount of data. The last size equals kLargest.
        for (int64_t size : {16, 64, 191, 192, 4096, 1 << 20, 64 << 20})
            b->Arg(size);
    }
}

BENCHMARK(BM_Hash128Spooky)->Apply(Sizes);
BENCHMARK(BM_EngineXXH32)->Apply(Sizes);
BENCHMARK(BM_LibXXH32)->Apply(Sizes);
BENCHMARK(BM_LibXXH64)->Apply(Sizes);
BENCHMARK(BM_LibXXH3_128bits)->Apply(Sizes);
BENCHMARK(BM_ReadLoop64)->Apply(Sizes);

MORVA_BENCHMARK_MAIN()
