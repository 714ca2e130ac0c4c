// A mesh's positions through its internal calls, as a script's mesh.vertices get and set do
// them: GetAllocArrayFromChannelImpl (a new managed Vector3[]) and SetArrayForChannelImpl of
// that array back, each alone and one after the other, beside memcpy of the same bytes into a
// preallocated array (aim: the pair at most 2x the memcpy); and the pair reading into the
// caller's array instead. 65,535 positions, the most a mesh takes. The bridge, a scripting manager with "MorvaEngine.dll" and the engine's bindings
// come up on first use, as the player has them. Under load, compare instruction counts:
//   valgrind --tool=callgrind --toggle-collect='*ChannelImpl*' morva_mesh_bench
//       --benchmark_filter=Positions --benchmark_min_time=0.05
#include <benchmark/benchmark.h>

#include <string.h>

#include <vector>

#include "Benchmarks/Quorax/ScriptingManagerStart.h"
#include "Managed/Api/Rendering/Mesh.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/ScriptBindings/MeshBindings.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

using namespace quorax;

namespace
{
    const int32_t kPositions = 65535;
    const size_t kBytes = (size_t)kPositions * sizeof(Vector3f);

    struct Scripted
    {
        ScriptingObjectPtr mesh = nullptr;
        ScriptingArrayPtr positions = nullptr;  // both kept alive by the statics below
    };

    // In static storage: a root the collector scans.
    Ref<MorvaEngine::Mesh> s_Mesh;
    Ref<Array<MorvaEngine::Vector3>> s_Positions;

    Scripted& TheMesh()
    {
        static Scripted s_Scripted;
        if (s_Scripted.mesh != nullptr)
            return s_Scripted;
        RegisterAllInternalCalls();
        StartScriptingForBenchmarks({"MorvaEngine.dll"});

        s_Mesh = New<MorvaEngine::Mesh>();
        s_Positions = Array<MorvaEngine::Vector3>::New(kPositions);
        for (int32_t i = 0; i < kPositions; ++i)
            s_Positions->at(i) = MorvaEngine::Vector3((float)i, 0.5f * i, -0.25f * i);
        s_Scripted.mesh = reinterpret_cast<ScriptingObjectPtr>(s_Mesh.GetObject());
        s_Scripted.positions = reinterpret_cast<ScriptingArrayPtr>(s_Positions.GetObject());
        MeshBindings::SetArrayForChannelImpl(s_Scripted.mesh, kShaderChannelVertex, 0, 3, s_Scripted.positions, kPositions);
        return s_Scripted;
    }

    void BM_GetPositions(benchmark::State& state)
    {
        const Scripted& m = TheMesh();
        for (auto _ : state)
        {
            ScriptingArrayPtr array = MeshBindings::GetAllocArrayFromChannelImpl(m.mesh, kShaderChannelVertex, 0, 3);
            benchmark::DoNotOptimize(array);
        }
        state.SetBytesProcessed((int64_t)(kBytes * state.iterations()));
    }
    BENCHMARK(BM_GetPositions)->Unit(benchmark::kMicrosecond);

    void BM_SetPositions(benchmark::State& state)
    {
        const Scripted& m = TheMesh();
        for (auto _ : state)
        {
            MeshBindings::SetArrayForChannelImpl(m.mesh, kShaderChannelVertex, 0, 3, m.positions, kPositions);
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed((int64_t)(kBytes * state.iterations()));
    }
    BENCHMARK(BM_SetPositions)->Unit(benchmark::kMicrosecond);

    void BM_GetAndSetPositions(benchmark::State& state)
    {
        const Scripted& m = TheMesh();
        for (auto _ : state)
        {
            ScriptingArrayPtr array = MeshBindings::GetAllocArrayFromChannelImpl(m.mesh, kShaderChannelVertex, 0, 3);
            MeshBindings::SetArrayForChannelImpl(m.mesh, kShaderChannelVertex, 0, 3, array, kPositions);
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed((int64_t)(kBytes * state.iterations()));
    }
    BENCHMARK(BM_GetAndSetPositions)->Unit(benchmark::kMicrosecond);

    // The same pair without the new array: read into the caller's array (as the list forms
    // do), then set from it. What separates it from the pair above is the managed allocation.
    void BM_GetIntoAndSetPositions(benchmark::State& state)
    {
        const Scripted& m = TheMesh();
        for (auto _ : state)
        {
            MeshBindings::GetArrayFromChannelImpl(m.mesh, kShaderChannelVertex, 0, 3, m.positions);
            MeshBindings::SetArrayForChannelImpl(m.mesh, kShaderChannelVertex, 0, 3, m.positions, kPositions);
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed((int64_t)(kBytes * state.iterations()));
    }
    BENCHMARK(BM_GetIntoAndSetPositions)->Unit(benchmark::kMicrosecond);

    void BM_MemcpyOfThePositions(benchmark::State& state)
    {
        const Scripted& m = TheMesh();
        const void* from = ScriptingArrayElementAddress(m.positions, sizeof(Vector3f), 0);
        std::vector<uint8_t> to(kBytes);
        for (auto _ : state)
        {
            memcpy(to.data(), from, kBytes);
            benchmark::DoNotOptimize(to.data());
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed((int64_t)(kBytes * state.iterations()));
    }
    BENCHMARK(BM_MemcpyOfThePositions)->Unit(benchmark::kMicrosecond);
}
