// The temporary render-buffer pool in its steady state: a take and a release of a 256 x 256
// buffer (a 1280 x 720 relative one through the current camera's size is the same path
// after the size is resolved), beside what the pool saves its callers: making a render
// texture with its surfaces and destroying it again. Counters: "allocs" (memory-manager
// allocations per take-and-release pair, expected 0) and "created" (textures the pool made
// per pair, expected 0). Both run on the null device; the object model starts as the
// player's does (Benchmarks/Objects/ObjectsBenchmarkMain.cpp).
//
//   morva_renderers_bench --benchmark_filter=TempBuffer
#include <benchmark/benchmark.h>

#include "Benchmarks/AllocationCounter.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
    struct DeviceScope
    {
        DeviceScope()
        {
            GraphicsCaps& caps = GetGraphicsCaps();
            caps.maxRenderbufferSize = 4096;
            caps.npotRenderTextureSupport = 2;
            for (bool& f : caps.supportsRenderTextureFormat)
                f = true;
            SetGfxDevice(&device);
            InitializeRenderBufferManager();
        }
        ~DeviceScope()
        {
            CleanupRenderBufferManager();
            SetGfxDevice(nullptr);
        }
        GfxDeviceNull device;
    };

    RenderTextureDesc Desc()
    {
        RenderTextureDesc desc;
        desc.width = 256;
        desc.height = 256;
        desc.depthFormat = 1;
        return desc;
    }

    void BM_TempBufferTakeRelease(benchmark::State& state)
    {
        static const bool counting = benchalloc::InstallAllocationCounter();
        if (!counting)
        {
            state.SkipWithError("the allocation counter sees no allocation");
            return;
        }
        DeviceScope scope;
        RenderBufferManager& pool = GetRenderBufferManager();
        // Warm-up: the buffers, the node pool's chunk and the taken table's capacity.
        RenderTextureDesc warm[2] = {Desc(), Desc()};
        RenderTexture* a = pool.GetTempBufferFromDesc(warm[0]);
        RenderTexture* b = pool.GetTempBufferFromDesc(warm[1]);
        pool.ReleaseTempBuffer(b);
        pool.ReleaseTempBuffer(a);
        const int created = pool.GetCreatedCount();
        const uint64_t allocationsBefore = benchalloc::CountedAllocations();
        int64_t pairs = 0;
        for (auto _ : state)
        {
            RenderTextureDesc desc = Desc();
            RenderTexture* texture = pool.GetTempBufferFromDesc(desc);
            benchmark::DoNotOptimize(texture);
            pool.ReleaseTempBuffer(texture);
            ++pairs;
        }
        state.counters["allocs"] = (double)(benchalloc::CountedAllocations() - allocationsBefore) / (double)(pairs > 0 ? pairs : 1);
        state.counters["created"] = (double)(pool.GetCreatedCount() - created) / (double)(pairs > 0 ? pairs : 1);
        state.SetItemsProcessed(pairs);
    }
    BENCHMARK(BM_TempBufferTakeRelease);

    // The yardstick: what a caller without the pool does for every pass.
    void BM_TempBufferCreateDestroyYardstick(benchmark::State& state)
    {
        static const bool counting = benchalloc::InstallAllocationCounter();
        DeviceScope scope;
        const uint64_t allocationsBefore = benchalloc::CountedAllocations();
        int64_t pairs = 0;
        for (auto _ : state)
        {
            RenderTexture* texture = MORVA_NEW(RenderTexture, kMemTexture)(kMemTexture, kCreateObjectDefault);
            texture->AssignNewInstanceID();
            texture->Reset();
            texture->SetRenderTextureDesc(Desc());
            texture->AwakeAfterLoad(4);
            texture->Create();
            benchmark::DoNotOptimize(texture);
            DeleteObjectInternal(texture);
            ++pairs;
        }
        if (counting)
            state.counters["allocs"] =
                (double)(benchalloc::CountedAllocations() - allocationsBefore) / (double)(pairs > 0 ? pairs : 1);
        state.SetItemsProcessed(pairs);
    }
    BENCHMARK(BM_TempBufferCreateDestroyYardstick);
}
