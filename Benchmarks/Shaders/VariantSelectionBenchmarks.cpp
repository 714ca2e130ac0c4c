// Variant selection: a FindSubProgram cache hit against scoring every variant of a program
// (SelectSubProgram) for 8, 32 and 128 variants; the cache should win from 8 on. Each
// variant carries two of 40 keywords; the request enables three. "live_allocs" is the change
// in live engine allocations across the cache-hit loop (0: a hit allocates nothing).
#include <benchmark/benchmark.h>

#include "Benchmarks/Shaders/LiveAllocations.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Shaders/PictrixProgram.h"

namespace
{
    struct VariantProgram
    {
        explicit VariantProgram(int count)
        {
            SetGfxDevice(&device);
            program = MORVA_NEW(Pictrix::Program, kMemShader)(count, 1);
            const uint8_t code = 0;
            for (int i = 0; i < count; ++i)
            {
                ShaderKeywordSet keywords;
                keywords.Enable(20 + i % 40);
                keywords.Enable(20 + (i * 7 + 3) % 40);
                if (i >= 40)
                    keywords.Enable(100 + i);
                program->AddSubProgram(MORVA_NEW(Pictrix::SubProgram, kMemShader)("Bench", 2, &code, 1, keywords));
            }
            requested.Enable(21);
            requested.Enable(30);
            requested.Enable(45);
        }
        ~VariantProgram()
        {
            program->Release();
            SetGfxDevice(nullptr);
        }
        GfxDeviceNull device;
        Pictrix::Program* program;
        ShaderKeywordSet requested;
    };

    void BM_FindSubProgramCacheHit(benchmark::State& state)
    {
        VariantProgram p((int)state.range(0));
        ShaderKeywordSet refused;
        int status = 0;
        p.program->FindSubProgram(p.requested, refused, status);
        const int64_t before = shaderbench::LiveAllocations();
        for (auto _ : state)
            benchmark::DoNotOptimize(p.program->FindSubProgram(p.requested, refused, status));
        state.counters["live_allocs"] = (double)(shaderbench::LiveAllocations() - before);
    }

    void BM_ScoreEveryVariant(benchmark::State& state)
    {
        VariantProgram p((int)state.range(0));
        for (auto _ : state)
            benchmark::DoNotOptimize(p.program->SelectSubProgram(p.requested));
    }
}

BENCHMARK(BM_FindSubProgramCacheHit)->Arg(8)->Arg(32)->Arg(128);
BENCHMARK(BM_ScoreEveryVariant)->Arg(8)->Arg(32)->Arg(128);
