// The graphic rebuild: 1,000 plain graphics with dirty vertices, rebuilt by the canvas update
// pass (Canvas.SendWillRenderCanvases: the default quad into the shared helper, the modifier
// look-up, the helper into the worker mesh, the mesh to the canvas renderer), against a plain
// loop filling the same quads into a std::vector (aim: at most 4x), and the collector's bytes
// per frame (aim: 0). Dirtying is outside the timing. The engine's side is the shared native
// stand-in: every object active and enabled, one overlay canvas above all graphics, no
// modifiers, a mesh that takes its channels without copying.
#include <benchmark/benchmark.h>

#include "Benchmarks/ManagedUi/NativeStandIn.h"

#include <stdint.h>

#include <vector>

#include "Managed/Api/Rendering/Mesh.h"
#include "Managed/UI/Core/Graphic.h"
#include "Managed/UI/Utility/VertexHelper.h"

using namespace quorax;
using namespace MorvaEngine;
using namespace MorvaEngine::UI;

namespace
{
    constexpr int32_t kGraphics = 1000;

    class BenchGraphic final : public Graphic
    {
        QUORAX_CLASS(BenchGraphic, "", "BenchGraphic", Graphic)
    };

    using ui_bench::Make;
    QuoraxObject* s_Graphics;  // static storage: a root

    Ref<Array<Ref<BenchGraphic>>> Graphics() { return Ref<Array<Ref<BenchGraphic>>>::FromObject(s_Graphics); }

    void Setup()
    {
        static bool s_Done = false;
        if (s_Done)
            return;
        s_Done = true;
        ui_bench::InstallLookUps();
        Ref<Array<Ref<BenchGraphic>>> graphics = Array<Ref<BenchGraphic>>::New(kGraphics);
        for (int32_t i = 0; i < kGraphics; ++i)
        {
            Ref<BenchGraphic> g = Ref<BenchGraphic>::FromObject(Make(ClassOf<BenchGraphic>()));
            QuoraxObjectRunDefaultConstructor(g.GetObject());
            graphics->at(i) = g;
        }
        s_Graphics = graphics.GetObject();
    }

    void DirtyAll(Ref<Array<Ref<BenchGraphic>>> graphics)
    {
        for (int32_t i = 0; i < kGraphics; ++i)
            graphics->at(i)->SetVerticesDirty();
    }

    void BM_RebuildDirtyGraphics(benchmark::State& state)
    {
        Setup();
        Ref<Array<Ref<BenchGraphic>>> graphics = Graphics();
        for (int32_t warm = 0; warm < 4; ++warm)
        {
            DirtyAll(graphics);
            Canvas::SendWillRenderCanvases();  // the registry, pools and worker mesh made
        }
        uint64_t allocated = 0;
        for (auto _ : state)
        {
            state.PauseTiming();
            DirtyAll(graphics);
            const uint64_t before = QuoraxGCGetAllocatedBytes();
            state.ResumeTiming();
            Canvas::SendWillRenderCanvases();
            state.PauseTiming();
            allocated += QuoraxGCGetAllocatedBytes() - before;
            state.ResumeTiming();
        }
        state.counters["gc_bytes_per_frame"] = (double)allocated / (double)(state.iterations() > 0 ? state.iterations() : 1);
        state.counters["meshes"] = (double)ui_bench::s_MeshesTaken;
    }
    BENCHMARK(BM_RebuildDirtyGraphics);

    struct PlainVertex
    {
        float position[3];
        uint8_t color[4];
        float uv[2];
    };

    // The same quads, each into one reused vertex and index buffer, handed on by count.
    void BM_PlainQuadLoop(benchmark::State& state)
    {
        std::vector<PlainVertex> vertices;
        std::vector<int32_t> indices;
        int64_t handed = 0;
        for (auto _ : state)
        {
            for (int32_t g = 0; g < kGraphics; ++g)
            {
                const float x0 = -50, y0 = -25, x1 = 50, y1 = 25;
                vertices.clear();
                indices.clear();
                vertices.push_back({ { x0, y0, 0 }, { 255, 255, 255, 255 }, { 0, 0 } });
                vertices.push_back({ { x0, y1, 0 }, { 255, 255, 255, 255 }, { 0, 1 } });
                vertices.push_back({ { x1, y1, 0 }, { 255, 255, 255, 255 }, { 1, 1 } });
                vertices.push_back({ { x1, y0, 0 }, { 255, 255, 255, 255 }, { 1, 0 } });
                for (int32_t i : { 0, 1, 2, 2, 3, 0 })
                    indices.push_back(i);
                benchmark::DoNotOptimize(vertices.data());
                benchmark::DoNotOptimize(indices.data());
                handed += (int64_t)vertices.size();
            }
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(handed);
    }
    BENCHMARK(BM_PlainQuadLoop);
}

QUORAX_REGISTER_TYPE(BenchGraphic, "Assembly-CSharp.dll");
