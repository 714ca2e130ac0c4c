// Delayed calls with 10,000 records: scheduling, walks (every record due and run once,
// every record repeating at the frame rate, every record due under a mask it does not
// match) and cancelling each record by object, call and user data. Report only.
//
// The records are spread over 100 live objects (as coroutines and invokes of 100 script
// components would be) with distinct delays; the time manager runs on a clock the
// benchmark sets.
// Quick run: morva_objects_bench --benchmark_filter=DelayedCall --benchmark_min_time=0.2

#include <benchmark/benchmark.h>

#include <stdint.h>

#include <vector>

#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/DelayedCallManager.h"
#include "Runtime/Objects/BaseObjects/NamedObject.h"

namespace
{
    class DelayedCallBenchObject : public NamedObject
    {
        MORVA_OBJECT_CLASS(DelayedCallBenchObject, NamedObject)
    public:
        DelayedCallBenchObject(MemLabelIdentifier label, CreationMode mode) : NamedObject(label, mode) {}
    };

    const int kRecords = 10000;
    const int kObjects = 100;
    const float kFrameTime = 1.0f / 60.0f;

    double s_Clock = 0;
    double BenchClock() { return s_Clock; }

    int s_Calls = 0;
    int CountCall(Object*, void*)
    {
        ++s_Calls;
        return 0;
    }
    void NoCleanup(void*) {}
    bool SameData(void* userData, void* matchData) { return userData == matchData; }

    template<class T>
    T* Create()
    {
        return static_cast<T*>(
            Object::CreateInstanceOfType(TypeOf<T>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    }

    // The managers and objects for the whole program, made on first use.
    struct World
    {
        TimeManager* time = nullptr;
        DelayedCallManager* manager = nullptr;
        std::vector<InstanceID> objects;

        // A frame that took seconds.
        void Frame(double seconds)
        {
            s_Clock += seconds;
            time->Update();
        }
    };

    World& GetWorld()
    {
        static World* world = [] {
            World* w = new World;
            TimeManager::SetRealTimeFunction(&BenchClock);
            w->time = Create<TimeManager>();
            w->time->Reset();
            w->time->ResetClocks(true);
            SetGameManager(kTimeManagerSlot, w->time);
            w->manager = Create<DelayedCallManager>();
            SetGameManager(kDelayedCallManagerSlot, w->manager);
            for (int i = 0; i < kObjects; ++i)
                w->objects.push_back(Create<DelayedCallBenchObject>()->GetInstanceID());
            w->Frame(kFrameTime);
            w->Frame(kFrameTime);
            return w;
        }();
        return *world;
    }

    // Record i: object i % 100, user data i, delay spread over [0, 1) s (distinct times).
    void ScheduleAll(World& world, int mode, float rate)
    {
        for (int i = 0; i < kRecords; ++i)
            world.manager->Schedule(&CountCall, world.objects[(size_t)(i % kObjects)], (void*)(intptr_t)(i + 1),
                                    &NoCleanup, (float)i / (float)kRecords, mode, rate);
    }
}

MORVA_ADD_CLASS_ROW(DelayedCallBenchObject, "", 900290, 130, false);

static void BM_DelayedCallSchedule(benchmark::State& state)
{
    World& world = GetWorld();
    for (auto _ : state)
    {
        ScheduleAll(world, kDelayedCallFrame, 0.0f);
        state.PauseTiming();
        world.manager->ClearAll();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_DelayedCallSchedule)->Unit(benchmark::kMicrosecond);

// Every record due and run once, then gone.
static void BM_DelayedCallUpdateRunOnce(benchmark::State& state)
{
    World& world = GetWorld();
    for (auto _ : state)
    {
        state.PauseTiming();
        ScheduleAll(world, kDelayedCallFrame, 0.0f);
        world.Frame(1.0);  // clamped to the maximum step, still past every delay
        world.Frame(1.0);
        world.Frame(1.0);
        s_Calls = 0;
        state.ResumeTiming();
        world.manager->Update(kDelayedCallFrame);
        benchmark::DoNotOptimize(s_Calls);
    }
    if (s_Calls != kRecords)
        state.SkipWithError("not every record ran");
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_DelayedCallUpdateRunOnce)->Unit(benchmark::kMicrosecond);

// Every record repeating at the frame rate: each walk runs and reinserts all of them.
static void BM_DelayedCallUpdateRepeating(benchmark::State& state)
{
    World& world = GetWorld();
    world.manager->ClearAll();
    // Due half a frame before each frame's time, so rounding never moves a run across a frame.
    for (int i = 0; i < kRecords; ++i)
        world.manager->Schedule(&CountCall, world.objects[(size_t)(i % kObjects)], (void*)(intptr_t)(i + 1),
                                &NoCleanup, 0.5f * kFrameTime, kDelayedCallFrame, kFrameTime);
    for (auto _ : state)
    {
        state.PauseTiming();
        world.Frame((double)kFrameTime);
        s_Calls = 0;
        state.ResumeTiming();
        world.manager->Update(kDelayedCallFrame);
        benchmark::DoNotOptimize(s_Calls);
    }
    if (s_Calls != kRecords)
        state.SkipWithError("not every record ran once");
    state.SetItemsProcessed(state.iterations() * kRecords);
    world.manager->ClearAll();
}
BENCHMARK(BM_DelayedCallUpdateRepeating)->Unit(benchmark::kMicrosecond);

// Every record due but for another phase: the walk visits and skips all of them.
static void BM_DelayedCallUpdateSkipAll(benchmark::State& state)
{
    World& world = GetWorld();
    world.manager->ClearAll();
    ScheduleAll(world, kDelayedCallEndOfFrame, 0.0f);
    world.Frame(1.0);
    world.Frame(1.0);
    world.Frame(1.0);
    for (auto _ : state)
        world.manager->Update(kDelayedCallFrame);
    if (world.manager->GetRecordCount() != kRecords)
        state.SkipWithError("records were lost");
    state.SetItemsProcessed(state.iterations() * kRecords);
    world.manager->ClearAll();
}
BENCHMARK(BM_DelayedCallUpdateSkipAll)->Unit(benchmark::kMicrosecond);

// Each record cancelled on its own (object, call, user data), in scheduling order; every
// cancel walks every record left.
static void BM_DelayedCallCancelEach(benchmark::State& state)
{
    World& world = GetWorld();
    for (auto _ : state)
    {
        state.PauseTiming();
        world.manager->ClearAll();
        ScheduleAll(world, kDelayedCallFrame, 0.0f);
        state.ResumeTiming();
        for (int i = 0; i < kRecords; ++i)
            world.manager->Cancel(world.objects[(size_t)(i % kObjects)], &CountCall, &SameData, (void*)(intptr_t)(i + 1));
    }
    if (world.manager->GetRecordCount() != 0)
        state.SkipWithError("records were left");
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_DelayedCallCancelEach)->Unit(benchmark::kMillisecond);
