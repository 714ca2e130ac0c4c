// The outline effect on a 1,000-character text's mesh (4,000 vertices as quads, a 6,000-vertex
// triangle stream): its ModifyMesh (the stream out of the helper, four shadow blocks appended,
// the 30,000 vertices back into the helper), against a plain loop appending the same 5N
// vertices to a reserved std::vector (aim: at most 2x), with the collector's bytes per call
// (aim: 0); the shadow's ModifyMesh over the same mesh beside it. Refilling the helper with
// the text's quads is outside the timing. The engine's side is the shared native stand-in:
// every object active and enabled, no graphic to mark.
#include <benchmark/benchmark.h>

#include "Benchmarks/ManagedUi/NativeStandIn.h"

#include <stdint.h>

#include <vector>

#include "Managed/UI/Core/Outline.h"
#include "Managed/UI/Utility/VertexHelper.h"

using namespace quorax;
using namespace MorvaEngine;
using namespace MorvaEngine::UI;

namespace
{
    constexpr int32_t kCharacters = 1000;

    using ui_bench::Make;
    QuoraxObject* s_Helper;  // static storage: roots
    QuoraxObject* s_Outline;
    QuoraxObject* s_Shadow;

    // The text's glyph quads: 10-unit cells in rows of 50, half-transparent white.
    void FillText(Ref<VertexHelper> vh)
    {
        vh->Clear();
        const Color32 color(255, 255, 255, 128);
        for (int32_t c = 0; c < kCharacters; ++c)
        {
            const float x = (float)(c % 50) * 10.0f, y = -(float)(c / 50) * 12.0f;
            const int32_t first = c * 4;
            vh->AddVert(Vector3(x, y, 0), color, Vector2(0, 0));
            vh->AddVert(Vector3(x, y + 10, 0), color, Vector2(0, 1));
            vh->AddVert(Vector3(x + 8, y + 10, 0), color, Vector2(1, 1));
            vh->AddVert(Vector3(x + 8, y, 0), color, Vector2(1, 0));
            vh->AddTriangle(first, first + 1, first + 2);
            vh->AddTriangle(first + 2, first + 3, first);
        }
    }

    void Setup()
    {
        static bool s_Done = false;
        if (s_Done)
            return;
        s_Done = true;
        ui_bench::InstallLookUps();
        ui_bench::InstallStreamConverters();
        s_Helper = New<VertexHelper>().GetObject();
        Ref<Outline> outline = Ref<Outline>::FromObject(Make(ClassOf<Outline>()));
        QuoraxObjectRunDefaultConstructor(outline.GetObject());
        outline->set_effectDistance(Vector2(1, -1));
        s_Outline = outline.GetObject();
        Ref<Shadow> shadow = Ref<Shadow>::FromObject(Make(ClassOf<Shadow>()));
        QuoraxObjectRunDefaultConstructor(shadow.GetObject());
        s_Shadow = shadow.GetObject();
    }

    void RunEffect(benchmark::State& state, Ref<BaseMeshEffect> effect)
    {
        Ref<VertexHelper> vh = Ref<VertexHelper>::FromObject(s_Helper);
        for (int32_t warm = 0; warm < 2; ++warm)  // the pool's list and the helper's lists grow once
        {
            FillText(vh);
            effect->ModifyMesh(vh);
        }
        uint64_t allocated = 0;
        int64_t vertices = 0;
        for (auto _ : state)
        {
            state.PauseTiming();
            FillText(vh);
            const uint64_t before = QuoraxGCGetAllocatedBytes();
            state.ResumeTiming();
            effect->ModifyMesh(vh);
            state.PauseTiming();
            allocated += QuoraxGCGetAllocatedBytes() - before;
            vertices += vh->get_currentVertCount();
            state.ResumeTiming();
        }
        state.counters["vertices_out"] = (double)vh->get_currentVertCount();
        state.counters["vertices_per_second"] = benchmark::Counter((double)vertices, benchmark::Counter::kIsRate);
        state.counters["gc_bytes_per_call"] = (double)allocated / (double)(state.iterations() > 0 ? state.iterations() : 1);
    }

    void BM_OutlineModifyMesh(benchmark::State& state)
    {
        Setup();
        RunEffect(state, Ref<BaseMeshEffect>::FromObject(s_Outline));
    }
    BENCHMARK(BM_OutlineModifyMesh);

    void BM_ShadowModifyMesh(benchmark::State& state)
    {
        Setup();
        RunEffect(state, Ref<BaseMeshEffect>::FromObject(s_Shadow));
    }
    BENCHMARK(BM_ShadowModifyMesh);

    // The reference: the triangle stream's 6,000 vertices copied into a reserved vector and the
    // four shadow passes appended as the outline does, shadow alpha from the vertex alpha.
    void BM_ReferenceOutlineLoop(benchmark::State& state)
    {
        std::vector<UIVertex> stream;
        for (int32_t c = 0; c < kCharacters; ++c)
            for (int32_t k = 0; k < 6; ++k)
            {
                UIVertex v{};
                v.position = Vector3((float)(c % 50) * 10.0f + (float)k, -(float)(c / 50) * 12.0f, 0);
                v.color = Color32(255, 255, 255, 128);
                stream.push_back(v);
            }
        const int32_t n = (int32_t)stream.size();
        std::vector<UIVertex> out;
        out.reserve((size_t)n * 5);
        const Color32 shadow(0, 0, 0, 127);
        const float dx[4] = { 1, 1, -1, -1 }, dy[4] = { -1, 1, -1, 1 };
        int64_t vertices = 0;
        for (auto _ : state)
        {
            out.assign(stream.begin(), stream.end());
            for (int32_t pass = 0; pass < 4; ++pass)
                for (int32_t i = pass * n; i < (pass + 1) * n; ++i)
                {
                    UIVertex v = out[(size_t)i];
                    out.push_back(v);
                    v.position.x += dx[pass];
                    v.position.y += dy[pass];
                    Color32 c = shadow;
                    c.a = (uint8_t)((int32_t)c.a * (int32_t)v.color.a / 255);
                    v.color = c;
                    out[(size_t)i] = v;
                }
            vertices += (int64_t)out.size();
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
        state.counters["vertices_out"] = (double)out.size();
        state.counters["vertices_per_second"] = benchmark::Counter((double)vertices, benchmark::Counter::kIsRate);
    }
    BENCHMARK(BM_ReferenceOutlineLoop);
}
