// UI event dispatch: ExecuteEvents::Execute<T> on a game object with five components (four
// handlers, three of them behaviours, and one other behaviour) against a loop that calls the
// same four handlers directly through their interface (aim: at most 3x), and the collector's
// bytes per dispatch (aim: 0). The engine's side is the shared native stand-in: the object is
// active, every behaviour enabled, and the component query fills the list with the five
// components.
#include <benchmark/benchmark.h>

#include "Benchmarks/ManagedUi/NativeStandIn.h"

#include <stdint.h>

#include "Managed/UI/EventSystems/ExecuteEvents.h"

using namespace quorax;
using namespace MorvaEngine;
using namespace MorvaEngine::EventSystems;

namespace
{
    int64_t s_Handled;

    class IBenchHandler
    {
        QUORAX_INTERFACE(IBenchHandler, "", "IBenchHandler", IEventSystemHandler)

    public:
        struct Table
        {
            void (*OnBench)(QuoraxObject* self, Ref<BaseEventData> data);
        };
        template<class C>
        static constexpr Table kTable = { [](QuoraxObject* self, Ref<BaseEventData> data) { Self<C>(self)->OnBench(data); } };
        void OnBench(Ref<BaseEventData> data) { QuoraxTable().OnBench(QuoraxThis(), data); }
    };

    class BenchBehaviour final : public ManagedBehaviour
    {
        QUORAX_CLASS(BenchBehaviour, "", "BenchBehaviour", ManagedBehaviour, IBenchHandler)

    public:
        void OnBench(Ref<BaseEventData>) { ++s_Handled; }
    };

    class BenchComponent final : public Component
    {
        QUORAX_CLASS(BenchComponent, "", "BenchComponent", Component, IBenchHandler)

    public:
        void OnBench(Ref<BaseEventData>) { ++s_Handled; }
    };

    class IdleBehaviour final : public ManagedBehaviour
    {
        QUORAX_CLASS(IdleBehaviour, "", "IdleBehaviour", ManagedBehaviour)
    };

    using ui_bench::Make;
    QuoraxObject* s_Components[5];  // static storage: roots
    QuoraxObject* s_Target;
    QuoraxObject* s_Data;
    QuoraxObject* s_Function;

    // The target's five components, answered by the shared component query while a dispatch runs.
    struct TargetComponents
    {
        TargetComponents()
        {
            for (int32_t i = 0; i < 5; ++i)
                ui_bench::s_LookUps.components[i] = s_Components[i];
            ui_bench::s_LookUps.componentCount = 5;
        }
        ~TargetComponents() { ui_bench::s_LookUps.componentCount = 0; }
    };
    void Forward(Ref<IBenchHandler> handler, Ref<BaseEventData> data) { handler->OnBench(data); }

    void Setup()
    {
        static bool s_Done = false;
        if (s_Done)
            return;
        s_Done = true;
        ui_bench::InstallLookUps();
        s_Target = Make(ClassOf<GameObject>());
        s_Components[0] = Make(ClassOf<BenchBehaviour>());
        s_Components[1] = Make(ClassOf<IdleBehaviour>());
        s_Components[2] = Make(ClassOf<BenchBehaviour>());
        s_Components[3] = Make(ClassOf<BenchComponent>());
        s_Components[4] = Make(ClassOf<BenchBehaviour>());
        s_Data = New<BaseEventData>(nullptr).GetObject();
        s_Function = ExecuteEvents::EventFunction<IBenchHandler>::Bind<&Forward>().GetObject();
    }

    void BM_ExecuteFiveComponents(benchmark::State& state)
    {
        Setup();
        Ref<GameObject> target = Ref<GameObject>::FromObject(s_Target);
        Ref<BaseEventData> data = Ref<BaseEventData>::FromObject(s_Data);
        Ref<ExecuteEvents::EventFunction<IBenchHandler>> function = Ref<ExecuteEvents::EventFunction<IBenchHandler>>::FromObject(s_Function);
        TargetComponents components;
        for (int i = 0; i < 16; ++i)
            ExecuteEvents::Execute<IBenchHandler>(target, data, function);  // warm the pools
        const uint64_t before = QuoraxGCGetAllocatedBytes();
        for (auto _ : state)
            benchmark::DoNotOptimize(ExecuteEvents::Execute<IBenchHandler>(target, data, function));
        state.counters["gc_bytes_per_dispatch"] =
            (double)(QuoraxGCGetAllocatedBytes() - before) / (double)(state.iterations() > 0 ? state.iterations() : 1);
    }
    BENCHMARK(BM_ExecuteFiveComponents);

    void BM_DirectHandlerLoop(benchmark::State& state)
    {
        Setup();
        Ref<BaseEventData> data = Ref<BaseEventData>::FromObject(s_Data);
        Ref<IBenchHandler> handlers[4] = {
            Ref<IBenchHandler>::FromObject(s_Components[0]), Ref<IBenchHandler>::FromObject(s_Components[2]),
            Ref<IBenchHandler>::FromObject(s_Components[3]), Ref<IBenchHandler>::FromObject(s_Components[4]) };
        for (auto _ : state)
        {
            for (Ref<IBenchHandler>& h : handlers)
                h->OnBench(data);
            benchmark::DoNotOptimize(s_Handled);
        }
    }
    BENCHMARK(BM_DirectHandlerLoop);
}

QUORAX_REGISTER_TYPE(IBenchHandler, "Assembly-CSharp.dll");
QUORAX_REGISTER(BenchBehaviour, "Assembly-CSharp.dll") { QUORAX_METHOD(OnBench); }
QUORAX_REGISTER(BenchComponent, "Assembly-CSharp.dll") { QUORAX_METHOD(OnBench); }
QUORAX_REGISTER_TYPE(IdleBehaviour, "Assembly-CSharp.dll");
