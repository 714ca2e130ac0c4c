// One frame of Update over 10,000 script components (one execution-order group) against
// 10,000 C++ virtual calls of the same work (aim: at most 3x). The object model, the bridge's
// hooks and a scripting manager are brought up on first use, as the player has them.
// Under load, compare instruction and simulated cache-miss counts per frame:
//   valgrind --tool=callgrind --cache-sim=yes --toggle-collect='*Frame*'
//       morva_scripting_bench --benchmark_filter=Update --benchmark_min_time=0.05
#include <benchmark/benchmark.h>

#include <vector>

#include "Benchmarks/Quorax/ScriptingManagerStart.h"
#include "Platform/Quorax/Quorax.h"
#include "Managed/Api/Components/Components.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Objects/BaseObjects/BehaviourManager.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/ObjectModelStartup.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"

using namespace quorax;

namespace Bench
{
    class Spinner final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Spinner, "Bench", "Spinner", MorvaEngine::ManagedBehaviour)

    public:
        Spinner() { m_Count = 0; }
        [[gnu::noinline]] void Update() { ++m_Count; }
        int64_t m_Count;
    };

    // The same work behind a C++ virtual call.
    struct NativeSpinner
    {
        virtual ~NativeSpinner() = default;
        [[gnu::noinline]] virtual void Update() { ++m_Count; }
        int64_t m_Count = 0;
    };
}

QUORAX_REGISTER(Bench::Spinner, "Bench.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(m_Count);
    QUORAX_METHOD(Update);
}

namespace
{
    constexpr int kComponents = 10000;

    // Started once for the process; the objects live until it ends.
    void EnsureWorld()
    {
        static bool started = false;
        if (started)
            return;
        started = true;
        StartObjectModel();
        StartScriptingForBenchmarks({"MorvaEngine.dll", "Bench.dll"});

        ScriptingClassPtr klass = reinterpret_cast<ScriptingClassPtr>(const_cast<QuoraxClass*>(ClassOf<Bench::Spinner>()));
        for (int i = 0; i < kComponents; ++i)
        {
            GameObject* gameObject = CreateGameObjectWithComponents("Spinner", nullptr);
            AddComponent(*gameObject, ::TypeOf<ManagedBehaviour>(), klass);
        }
        // Start runs at the first update; done here so that the frames measure Update alone.
        GetBehaviourManager()->Update();
    }

    [[gnu::noinline]] void ScriptFrame(BehaviourManager& behaviours)
    {
        behaviours.Update();
    }

    void BM_ScriptComponentsUpdate(benchmark::State& state)
    {
        EnsureWorld();
        BehaviourManager* behaviours = GetBehaviourManager();
        for (auto _ : state)
            ScriptFrame(*behaviours);
        state.SetItemsProcessed(state.iterations() * kComponents);
        state.counters["members"] = behaviours->GetMemberCount();
    }

    // One frame of the yardstick, a function of its own so that instruction counts can be
    // taken for it alone (valgrind --tool=callgrind --toggle-collect='*Frame*').
    [[gnu::noinline]] void VirtualFrame(const std::vector<Bench::NativeSpinner*>& spinners)
    {
        for (Bench::NativeSpinner* spinner : spinners)
        {
            benchmark::DoNotOptimize(spinner);
            spinner->Update();
        }
    }

    void BM_VirtualUpdate(benchmark::State& state)
    {
        std::vector<Bench::NativeSpinner*> spinners;
        for (int i = 0; i < kComponents; ++i)
            spinners.push_back(new Bench::NativeSpinner);
        for (auto _ : state)
            VirtualFrame(spinners);
        state.SetItemsProcessed(state.iterations() * kComponents);
        for (Bench::NativeSpinner* spinner : spinners)
            delete spinner;
    }

    BENCHMARK(BM_VirtualUpdate);
    BENCHMARK(BM_ScriptComponentsUpdate);
}
