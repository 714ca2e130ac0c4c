// Pass application on the null device: a pass whose render state reads only a declared
// property takes its prepared device states by the material's key; a pass reading an
// undeclared one builds them at every application. "live_allocs" is the change in live
// engine allocations across the timed loop (0: applying a prepared pass allocates nothing).
#include <benchmark/benchmark.h>

#include "Benchmarks/Shaders/LiveAllocations.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/PictrixPass.h"
#include "Runtime/Shaders/PictrixProgram.h"

namespace
{
    // A pass with a program in slots 1 and 2, the two property sheets its state is resolved
    // against, and a state cache entry already prepared under its key. The flag adds a second
    // blend factor that reads a name missing from both sheets.
    struct PassFixture
    {
        explicit PassFixture(bool propertyDependent)
        {
            // The device is in place before the programs are created and is taken away again in
            // the destructor, before the members it served are destroyed.
            SetGfxDevice(&device);
            const uint8_t code = 0;
            for (int slot = 1; slot <= 2; ++slot)
            {
                Pictrix::Program* program = MORVA_NEW(Pictrix::Program, kMemShader)(1, slot);
                program->AddSubProgram(MORVA_NEW(Pictrix::SubProgram, kMemShader)("Bench", 2, &code, 1, ShaderKeywordSet()));
                Pictrix::SetStateProgram(pass.GetState(), slot, program);
                // Gives up the reference that came with creation; from here the program is reached
                // through the pass state.
                program->Release();
            }
            const int32_t declared = PropertyNameToIndex("_BenchSrcBlend");
            defaults.SetFloat(declared, 0, 5.0f);
            material.SetFloat(declared, 0, 5.0f);
            Pictrix::RenderStateValues& values = pass.GetState().GetRenderState();
            // The source factor names a property that both sheets hold, so its value can be found
            // through the material.
            values.blendTargets[0].sourceFactor.name = declared;
            if (propertyDependent)
                values.blendTargets[0].destinationFactor.name = PropertyNameToIndex("_BenchUndeclared");
            dynamic_array<int32_t> references(kMemShader);
            Pictrix::CollectStatePropertyReferences(pass.GetState(), &defaults, references);
            // The key comes from the collected references and the material's values, so it must be
            // computed after both sheets are filled. The entry is then ensured under the same key
            // that the loop passes to ApplyPass.
            key = Pictrix::ComputeStateKey(references, &material, nullptr);
            Pictrix::EnsureStateCacheEntry(pass.GetState(), key, &material, nullptr);
        }
        ~PassFixture() { SetGfxDevice(nullptr); }

        // Declared first and so destroyed last, after the pass and the sheets.
        GfxDeviceNull device;
        Pictrix::Pass pass;
        ShaderPropertySheet defaults;
        ShaderPropertySheet material;
        ShaderPassContext context;
        int32_t key = 0;
    };

    void ApplyPassLoop(benchmark::State& state, bool propertyDependent)
    {
        PassFixture f(propertyDependent);
        // One application ahead of the baseline keeps anything allocated on first use out of
        // live_allocs.
        Pictrix::ApplyPass(f.pass, f.key, &f.material, f.context, nullptr, 0, nullptr, nullptr);
        const int64_t before = shaderbench::LiveAllocations();
        for (auto _ : state)
            benchmark::DoNotOptimize(Pictrix::ApplyPass(f.pass, f.key, &f.material, f.context, nullptr, 0, nullptr, nullptr));
        state.counters["live_allocs"] = (double)(shaderbench::LiveAllocations() - before);
    }

    void BM_ApplyPreparedPass(benchmark::State& state) { ApplyPassLoop(state, false); }
    void BM_ApplyPropertyDependentPass(benchmark::State& state) { ApplyPassLoop(state, true); }
}

BENCHMARK(BM_ApplyPreparedPass);
BENCHMARK(BM_ApplyPropertyDependentPass);
