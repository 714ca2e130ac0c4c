// The canvas update pass and the indexed set:
//   - CanvasUpdateRegistry's pass (Canvas.SendWillRenderCanvases) over 1,000 elements queued
//     for both passes, against a plain loop making the same Rebuild and completion calls
//     through the interface (aim: at most 2x). Queuing is outside the timing; the elements
//     sit at three depths under native stand-in transforms, so the sort walks parents.
//   - IndexedSet add, contains and remove of 1,000 references against the class library's
//     HashSet<T> plus List<T> doing the same (aim: at most 1.5x; the list's removal by value
//     shifts), and against HashSet<T> alone for the cost of keeping the order.
#include <benchmark/benchmark.h>

#include "Benchmarks/ManagedUi/NativeStandIn.h"

#include <stdint.h>

#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Core/CanvasUpdateRegistry.h"
#include "Platform/ClassLibrary/Collections/HashSet.h"

using namespace quorax;
using namespace MorvaEngine;
using namespace MorvaEngine::UI;

namespace
{
    constexpr int32_t kElements = 1000;
    int64_t s_Work;

    class BenchElement final : public System::Object
    {
        QUORAX_CLASS(BenchElement, "", "BenchElement", System::Object, ICanvasElement)

    public:
        BenchElement() {}
        void Rebuild(CanvasUpdate executing) { s_Work += (int32_t)executing + 1; }
        Ref<Transform> get_transform() { return transform; }
        void LayoutComplete() { ++s_Work; }
        void GraphicUpdateComplete() { ++s_Work; }
        bool IsDestroyed() { return false; }
        Ref<Transform> transform;
    };

    // Three transforms, root <- middle <- leaf, linked in the stand-in of the engine's parent call.
    QuoraxObject* s_Transforms[3];  // static storage: roots
    QuoraxObject* s_Elements;

    Ref<Array<Ref<ICanvasElement>>> Elements() { return Ref<Array<Ref<ICanvasElement>>>::FromObject(s_Elements); }

    void Setup()
    {
        static bool s_Done = false;
        if (s_Done)
            return;
        s_Done = true;
        ui_bench::InstallLookUps();
        for (QuoraxObject*& t : s_Transforms)
            t = QuoraxObjectNew(ClassOf<Transform>());
        ui_bench::s_ParentLinks[0] = { s_Transforms[2], s_Transforms[1] };
        ui_bench::s_ParentLinks[1] = { s_Transforms[1], s_Transforms[0] };
        Ref<Array<Ref<ICanvasElement>>> elements = Array<Ref<ICanvasElement>>::New(kElements);
        for (int32_t i = 0; i < kElements; ++i)
        {
            Ref<BenchElement> e = New<BenchElement>();
            e->transform = Ref<Transform>::FromObject(s_Transforms[(i * 7) % 3]);
            elements->at(i) = Ref<ICanvasElement>(e);
        }
        s_Elements = elements.GetObject();
    }

    void QueueAll(Ref<Array<Ref<ICanvasElement>>> elements, int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(elements->at(i));
            CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(elements->at(i));
        }
    }

    void BM_PerformUpdate(benchmark::State& state)
    {
        Setup();
        const int32_t count = (int32_t)state.range(0);
        Ref<Array<Ref<ICanvasElement>>> elements = Elements();
        QueueAll(elements, count);
        Canvas::SendWillRenderCanvases();  // makes the registry and warms the queues
        for (auto _ : state)
        {
            state.PauseTiming();
            QueueAll(elements, count);
            state.ResumeTiming();
            Canvas::SendWillRenderCanvases();
            benchmark::DoNotOptimize(s_Work);
        }
    }
    BENCHMARK(BM_PerformUpdate)->Arg(kElements);

    // The calls the pass makes, in its order, and nothing else (the queue already sorted).
    void BM_PlainRebuildLoop(benchmark::State& state)
    {
        Setup();
        const int32_t count = (int32_t)state.range(0);
        Ref<Array<Ref<ICanvasElement>>> elements = Elements();
        Ref<ICanvasElement>* data = elements->data();
        for (auto _ : state)
        {
            state.PauseTiming();
            state.ResumeTiming();
            for (int32_t stage = 0; stage < 3; ++stage)
                for (int32_t i = 0; i < count; ++i)
                    data[i]->Rebuild((CanvasUpdate)stage);
            for (int32_t i = 0; i < count; ++i)
                data[i]->LayoutComplete();
            for (int32_t stage = 3; stage < 5; ++stage)
                for (int32_t i = 0; i < count; ++i)
                    data[i]->Rebuild((CanvasUpdate)stage);
            for (int32_t i = 0; i < count; ++i)
                data[i]->GraphicUpdateComplete();
            benchmark::DoNotOptimize(s_Work);
        }
    }
    BENCHMARK(BM_PlainRebuildLoop)->Arg(kElements);

    void BM_IndexedSetAddContainsRemove(benchmark::State& state)
    {
        Setup();
        Ref<Array<Ref<ICanvasElement>>> elements = Elements();
        Ref<IndexedSet<Ref<ICanvasElement>>> set = New<IndexedSet<Ref<ICanvasElement>>>();
        for (auto _ : state)
        {
            for (int32_t i = 0; i < kElements; ++i)
                set->AddUnique(elements->at(i));
            int32_t found = 0;
            for (int32_t i = 0; i < kElements; ++i)
                found += set->Contains(elements->at(i)) ? 1 : 0;
            for (int32_t i = 0; i < kElements; ++i)
                set->Remove(elements->at(i));
            benchmark::DoNotOptimize(found);
        }
    }
    BENCHMARK(BM_IndexedSetAddContainsRemove);

    // What a caller would write without the indexed set: a hash set for membership beside a
    // list for the order.
    void BM_HashSetPlusListAddContainsRemove(benchmark::State& state)
    {
        Setup();
        Ref<Array<Ref<ICanvasElement>>> elements = Elements();
        Ref<System::Collections::Generic::HashSet<Ref<ICanvasElement>>> members = New<System::Collections::Generic::HashSet<Ref<ICanvasElement>>>();
        Ref<System::Collections::Generic::List<Ref<ICanvasElement>>> order = New<System::Collections::Generic::List<Ref<ICanvasElement>>>();
        for (auto _ : state)
        {
            for (int32_t i = 0; i < kElements; ++i)
                if (members->Add(elements->at(i)))
                    order->Add(elements->at(i));
            int32_t found = 0;
            for (int32_t i = 0; i < kElements; ++i)
                found += members->Contains(elements->at(i)) ? 1 : 0;
            for (int32_t i = 0; i < kElements; ++i)
                if (members->Remove(elements->at(i)))
                    order->Remove(elements->at(i));
            benchmark::DoNotOptimize(found);
        }
    }
    BENCHMARK(BM_HashSetPlusListAddContainsRemove);

    // Membership alone, without the order: the floor of any set with a look-up.
    void BM_HashSetAloneAddContainsRemove(benchmark::State& state)
    {
        Setup();
        Ref<Array<Ref<ICanvasElement>>> elements = Elements();
        Ref<System::Collections::Generic::HashSet<Ref<ICanvasElement>>> members = New<System::Collections::Generic::HashSet<Ref<ICanvasElement>>>();
        for (auto _ : state)
        {
            for (int32_t i = 0; i < kElements; ++i)
                members->Add(elements->at(i));
            int32_t found = 0;
            for (int32_t i = 0; i < kElements; ++i)
                found += members->Contains(elements->at(i)) ? 1 : 0;
            for (int32_t i = 0; i < kElements; ++i)
                members->Remove(elements->at(i));
            benchmark::DoNotOptimize(found);
        }
    }
    BENCHMARK(BM_HashSetAloneAddContainsRemove);
}

QUORAX_REGISTER(BenchElement, "Assembly-CSharp.dll") { QUORAX_CONSTRUCTOR(); }
