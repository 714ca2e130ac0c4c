// The canvas renderer's split of a UI vertex list into its six attribute streams, as mesh
// effects call it: SplitUIVertexStreamsInternal over 10,000 vertices into lists that already
// have room, beside a hand-written loop over the same managed arrays (aim: at most 1.2x the
// loop; no managed allocation after the first call, reported as gc_bytes_per_split); and the
// index stream's SplitIndiciesStreamsInternal beside a plain counting loop. The bridge, a scripting
// manager with "MorvaEngine.dll" and the engine's bindings come up on first use. Under load,
// compare instruction counts:
//   valgrind --tool=callgrind --toggle-collect='*Split*' morva_ui_bench --benchmark_filter=Split
//       --benchmark_min_time=0.05
#include <benchmark/benchmark.h>

#include "Benchmarks/Quorax/ScriptingManagerStart.h"
#include "Managed/Api/UI/Canvas.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/Quorax/QuoraxApi.h"
#include "Runtime/UI/ScriptBindings/CanvasRendererBindings.h"

using namespace quorax;

namespace
{
    const int32_t kVertices = 10000;

    template<class T>
    using ListOf = System::Collections::Generic::List<T>;

    // In static storage: roots the collector scans.
    Ref<ListOf<MorvaEngine::UIVertex>> s_Vertices;
    Ref<ListOf<MorvaEngine::Vector3>> s_Positions, s_Normals;
    Ref<ListOf<MorvaEngine::Color32>> s_Colors;
    Ref<ListOf<MorvaEngine::Vector2>> s_Uv0, s_Uv1;
    Ref<ListOf<MorvaEngine::Vector4>> s_Tangents;
    Ref<ListOf<int32_t>> s_Indices;

    template<class T>
    ScriptingObjectPtr O(const Ref<T>& r)
    {
        return reinterpret_cast<ScriptingObjectPtr>(r.GetObject());
    }

    // The lists' layout: backing array at 16, count at 24, version at 28; elements at 32.
    struct ListLayout
    {
        void* header[2];
        char* items;
        int32_t count;
        int32_t version;
    };
    template<class T>
    ListLayout& LayoutOf(const Ref<ListOf<T>>& list)
    {
        return *reinterpret_cast<ListLayout*>(list.GetObject());
    }
    template<class T>
    T* Items(const Ref<ListOf<T>>& list)
    {
        return reinterpret_cast<T*>(LayoutOf(list).items + 32);
    }

    void Split()
    {
        CanvasRendererBindings::SplitUIVertexStreamsInternal(O(s_Vertices), O(s_Positions), O(s_Colors), O(s_Uv0), O(s_Uv1),
                                                             O(s_Normals), O(s_Tangents));
    }
    void SplitIndices() { CanvasRendererBindings::SplitIndiciesStreamsInternal(O(s_Vertices), O(s_Indices)); }

    void Prepare()
    {
        if (s_Vertices.Get() != nullptr)
            return;
        RegisterAllInternalCalls();
        StartScriptingForBenchmarks({"MorvaEngine.dll"});
        s_Vertices = New<ListOf<MorvaEngine::UIVertex>>(kVertices);
        for (int32_t i = 0; i < kVertices; ++i)
        {
            MorvaEngine::UIVertex v{};
            v.position = MorvaEngine::Vector3((float)i, 0.5f * i, 0.0f);
            v.normal = MorvaEngine::Vector3(0.0f, 0.0f, -1.0f);
            v.color = MorvaEngine::Color32((uint8_t)i, 255, 255, 255);
            v.uv0 = MorvaEngine::Vector2(0.25f * i, 1.0f);
            v.uv1 = MorvaEngine::Vector2(0.0f, 0.0f);
            v.tangent = MorvaEngine::Vector4(1.0f, 0.0f, 0.0f, -1.0f);
            s_Vertices->Add(v);
        }
        s_Positions = New<ListOf<MorvaEngine::Vector3>>(kVertices);
        s_Normals = New<ListOf<MorvaEngine::Vector3>>(kVertices);
        s_Colors = New<ListOf<MorvaEngine::Color32>>(kVertices);
        s_Uv0 = New<ListOf<MorvaEngine::Vector2>>(kVertices);
        s_Uv1 = New<ListOf<MorvaEngine::Vector2>>(kVertices);
        s_Tangents = New<ListOf<MorvaEngine::Vector4>>(kVertices);
        s_Indices = New<ListOf<int32_t>>(kVertices);
        Split();  // the first calls; the lists have room from here on
        SplitIndices();
    }

    void BM_SplitUIVertexStreamsInternal(benchmark::State& state)
    {
        Prepare();
        const uint64_t before = QuoraxGCGetAllocatedBytes();
        for (auto _ : state)
        {
            Split();
            benchmark::ClobberMemory();
        }
        state.counters["gc_bytes_per_split"] =
            (double)(QuoraxGCGetAllocatedBytes() - before) / (double)(state.iterations() > 0 ? state.iterations() : 1);
        state.SetItemsProcessed(state.iterations() * kVertices);
    }
    BENCHMARK(BM_SplitUIVertexStreamsInternal)->Unit(benchmark::kMicrosecond);

    // The same copies written out by hand into the same backing arrays, counts and versions set.
    // The loops run to the vertex list's count, as the binding's do (a constant bound would let
    // the compiler vectorise what a run-time count does not at -O2).
    template<class T>
    void Finish(const Ref<ListOf<T>>& list)
    {
        LayoutOf(list).count = kVertices;
        ++LayoutOf(list).version;
    }

    void BM_HandWrittenSplitLoop(benchmark::State& state)
    {
        Prepare();
        for (auto _ : state)
        {
            const MorvaEngine::UIVertex* v = Items(s_Vertices);
            MorvaEngine::Vector3* positions = Items(s_Positions);
            MorvaEngine::Vector3* normals = Items(s_Normals);
            MorvaEngine::Color32* colors = Items(s_Colors);
            MorvaEngine::Vector2* uv0 = Items(s_Uv0);
            MorvaEngine::Vector2* uv1 = Items(s_Uv1);
            MorvaEngine::Vector4* tangents = Items(s_Tangents);
            const int32_t n = LayoutOf(s_Vertices).count;  // as the binding, the list's count
            for (int32_t i = 0; i < n; ++i)
            {
                positions[i] = v[i].position;
                normals[i] = v[i].normal;
                colors[i] = v[i].color;
                uv0[i] = v[i].uv0;
                uv1[i] = v[i].uv1;
                tangents[i] = v[i].tangent;
            }
            Finish(s_Positions), Finish(s_Normals), Finish(s_Colors), Finish(s_Uv0), Finish(s_Uv1), Finish(s_Tangents);
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * kVertices);
    }
    BENCHMARK(BM_HandWrittenSplitLoop)->Unit(benchmark::kMicrosecond);

    void BM_SplitIndiciesStreamsInternal(benchmark::State& state)
    {
        Prepare();
        const uint64_t before = QuoraxGCGetAllocatedBytes();
        for (auto _ : state)
        {
            SplitIndices();
            benchmark::ClobberMemory();
        }
        state.counters["gc_bytes_per_split"] =
            (double)(QuoraxGCGetAllocatedBytes() - before) / (double)(state.iterations() > 0 ? state.iterations() : 1);
        state.SetItemsProcessed(state.iterations() * kVertices);
    }
    BENCHMARK(BM_SplitIndiciesStreamsInternal)->Unit(benchmark::kMicrosecond);

    void BM_HandWrittenIndexLoop(benchmark::State& state)
    {
        Prepare();
        for (auto _ : state)
        {
            int32_t* indices = Items(s_Indices);
            const int32_t n = LayoutOf(s_Vertices).count;
            for (int32_t i = 0; i < n; ++i)
                indices[i] = i;
            Finish(s_Indices);
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * kVertices);
    }
    BENCHMARK(BM_HandWrittenIndexLoop)->Unit(benchmark::kMicrosecond);
}
