// The canvas update on the main thread: UpdateCanvas over one overlay canvas of 1,000, 5,000
// and 20,000 quad elements (panels of ten, four materials in turn) whose colours all change
// every frame, so each frame syncs every renderer and schedules the batch and geometry jobs.
// "Main" times UpdateCanvas and its scheduling alone (the jobs are waited for untimed);
// "ToBatches" also waits for the jobs. Without the job system the chain runs inline; with it
// the queue has one worker per processor but one (run under "taskset -c 0,1" for a single
// worker). Counters per frame after warm-up: allocations through the memory manager's
// allocators outside the temp-job allocator (the aim: none), and the temp-job blocks of the
// jobs' memory. With the job system the count can also show the queue's own group pool, which
// now and then makes a group (three allocations) when the scheduling thread's cache and the
// shared pool are both empty while the workers still hold the recycled ones.
#include <benchmark/benchmark.h>

#include <vector>

#include "Benchmarks/AllocationCounter.h"
#include "Benchmarks/BenchJobSystem.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/UI/Canvas/Canvas.h"
#include "Runtime/UI/Canvas/CanvasDrawing.h"
#include "Runtime/UI/Canvas/CanvasModule.h"
#include "Runtime/UI/Canvas/CanvasRenderer.h"
#include "Runtime/UI/Canvas/CanvasUpdate.h"

namespace
{
    // The null device with memory behind its buffers, so the geometry job writes.
    class BufferMemoryDevice : public GfxDeviceNull
    {
    public:
        void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override
        {
            for (Memory& m : m_Memory)
                if (m.buffer == buffer)
                    return m.bytes.data() + offset;
            m_Memory.push_back(Memory{buffer, std::vector<uint8_t>((size_t)buffer->GetDesc().size)});
            (void)size;
            return m_Memory.back().bytes.data() + offset;
        }
        void EndBufferWrite(GfxBuffer*, size_t) override {}
        void DeleteBuffer(GfxBuffer* buffer) override
        {
            for (size_t i = 0; i < m_Memory.size(); ++i)
                if (m_Memory[i].buffer == buffer)
                {
                    m_Memory.erase(m_Memory.begin() + (long)i);
                    break;
                }
            GfxDeviceNull::DeleteBuffer(buffer);
        }

    private:
        struct Memory
        {
            GfxBuffer* buffer;
            std::vector<uint8_t> bytes;
        };
        std::vector<Memory> m_Memory;
    };

    struct Scene
    {
        std::vector<GameObject*> objects;  // destroyed in reverse
        std::vector<Mesh*> meshes;
        std::vector<UI::CanvasRenderer*> renderers;
        UI::Canvas* canvas = nullptr;

        GameObject* UIObject(const char* name, GameObject* parent)
        {
            GameObject* go = CreateGameObjectWithComponents(name, "RectTransform", nullptr);
            objects.push_back(go);
            if (parent != nullptr)
                go->QueryComponent<Transform>()->SetParent(parent->QueryComponent<Transform>(), false);
            return go;
        }
        explicit Scene(int elements)
        {
            GameObject* root = UIObject("Canvas", nullptr);
            root->SetActive(false);
            canvas = static_cast<UI::Canvas*>(AddComponentUnchecked(*root, TypeOf<UI::Canvas>()));
            canvas->SetRenderMode(UI::kRenderModeScreenOverlay);
            root->SetActive(true);
            GameObject* materials[4];
            for (GameObject*& material : materials)
                material = UIObject("Material", nullptr);
            GameObject* panel = nullptr;
            for (int i = 0; i < elements; ++i)
            {
                if (i % 10 == 0)
                    panel = UIObject("Panel", root);
                GameObject* go = UIObject("Element", panel);
                auto* renderer = static_cast<UI::CanvasRenderer*>(AddComponentUnchecked(*go, TypeOf<UI::CanvasRenderer>()));
                Mesh* mesh = NewMesh();
                meshes.push_back(mesh);
                const float x = (float)(i % 100) * 12, y = (float)(i / 100) * 12;
                const Vector3f points[4] = {Vector3f(x, y, 0), Vector3f(x, y + 10, 0), Vector3f(x + 10, y + 10, 0),
                                            Vector3f(x + 10, y, 0)};
                const float uv[8] = {0, 0, 0, 1, 1, 1, 1, 0};
                const int32_t indices[6] = {0, 1, 2, 2, 3, 0};
                mesh->SetVertices(points, 4);
                mesh->SetUv(0, uv, 2, 4);
                mesh->SetTriangles(indices, 6, 0, true);
                renderer->SetMesh(mesh);
                renderer->SetMaterialCount(1);
                renderer->SetMaterial(materials[(i / 10) % 4], 0);
                renderers.push_back(renderer);
            }
        }
        ~Scene()
        {
            for (auto it = objects.rbegin(); it != objects.rend(); ++it)
                DestroyObjectImmediate(*it);
            for (Mesh* mesh : meshes)
                DeleteObjectInternal(mesh);
        }
        void ChangeColours(int frame)
        {
            const float shade = (frame & 1) != 0 ? 0.5f : 1.0f;
            for (UI::CanvasRenderer* renderer : renderers)
                renderer->SetColor(ColorRGBAf(shade, 1, 1, 1));
        }
    };

    void RunUpdate(benchmark::State& state, bool jobs, bool waitTimed)
    {
        static bool counting = benchalloc::InstallAllocationCounter();
        benchjobs::UseWorkers(jobs ? benchjobs::kDefaultWorkers : benchjobs::kNoJobSystem);
        BufferMemoryDevice device;
        SetGfxDevice(&device);
        {
            Scene scene((int)state.range(0));
            // Warm-up: the buffers, sheets, sets and build arrays reach their sizes, and the
            // workers make their one-time wait records (a fill job waits for its batch job).
            int frame = 0;
            for (; frame < 16; ++frame)
            {
                scene.ChangeColours(frame);
                UI::UpdateCanvas(*scene.canvas, false);
                UI::SyncBatchWork(*scene.canvas);
            }
            uint64_t allocations = 0, tempJob = 0;
            for (auto _ : state)
            {
                state.PauseTiming();
                scene.ChangeColours(frame++);
                const uint64_t allBefore = benchalloc::CountedAllocations();
                const uint64_t tempBefore = benchalloc::CountedAllocationsOf(kMemTempJobAlloc);
                state.ResumeTiming();
                UI::UpdateCanvas(*scene.canvas, false);
                if (!waitTimed)
                    state.PauseTiming();
                UI::SyncBatchWork(*scene.canvas);
                const uint64_t temp = benchalloc::CountedAllocationsOf(kMemTempJobAlloc) - tempBefore;
                tempJob += temp;
                allocations += benchalloc::CountedAllocations() - allBefore - temp;
                if (!waitTimed)
                    state.ResumeTiming();
            }
            const double frames = (double)state.iterations();
            state.counters["allocs/frame"] = counting ? (double)allocations / frames : -1;
            state.counters["temp-job blocks/frame"] = counting ? (double)tempJob / frames : -1;
            state.counters["workers"] = GetJobQueue() != nullptr ? GetJobQueueThreadCount() : 0;
            state.counters["elements/s"] =
                benchmark::Counter(state.range(0) * frames, benchmark::Counter::kIsRate);
        }
        UI::ReleaseAllCanvasBatches();
        SetGfxDevice(nullptr);
    }

    void BM_UpdateCanvasInlineMain(benchmark::State& state) { RunUpdate(state, false, false); }
    void BM_UpdateCanvasJobsMain(benchmark::State& state) { RunUpdate(state, true, false); }
    void BM_UpdateCanvasJobsToBatches(benchmark::State& state) { RunUpdate(state, true, true); }

    BENCHMARK(BM_UpdateCanvasInlineMain)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_UpdateCanvasJobsMain)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_UpdateCanvasJobsToBatches)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);
}
