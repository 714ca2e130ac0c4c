// One director frame against plain loops. The frame: 50 playing graphs of 10 playables
// (a root with 9 inputs) in phase 2, as the player runs it: the frame start (pool restock,
// clock, frame ids) and the phase run (commands, then every graph's walk: time advance,
// notifications, PrepareFrame). The yardsticks: a plain loop advancing 500 flat records by the
// same rule (wrap, jump flag), and a plain loop calling AdvanceTime on the same 500 playables
// the graphs hold. The aim: a frame within 3x of the loop, with no allocation per frame after
// warm-up. "Inline" evaluates the graphs on the main thread (no job system), "Jobs" in one
// job per graph on the job system's workers (BenchJobSystem.h). Counters per frame:
// allocations through the memory manager's allocators outside the temp-job allocator, and
// temp-job blocks.
#include <benchmark/benchmark.h>

#include <math.h>

#include <vector>

#include "Benchmarks/AllocationCounter.h"
#include "Benchmarks/BenchJobSystem.h"
#include "Benchmarks/BenchmarkMain.h"
#include "Runtime/Animation/Director/DirectorManager.h"
#include "Runtime/Animation/Director/Playable.h"
#include "Runtime/Animation/Director/PlayableGraph.h"
#include "Runtime/Animation/Director/PlayableOutput.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Objects/BaseObjects/ObjectModelStartup.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Benchmarks/Animation/AnimationBenchAllocations.h"

namespace animationbench
{
    bool InstallAllocationCounter() { return benchalloc::InstallAllocationCounter(); }
    uint64_t AllocationsOutsideTempJob()
    {
        return benchalloc::CountedAllocations() - benchalloc::CountedAllocationsOf(kMemTempJobAlloc);
    }
}

namespace
{
    constexpr int kGraphs = 50;
    constexpr int kPlayablesPerGraph = 10;
    constexpr int kAdvances = kGraphs * kPlayablesPerGraph;
    constexpr double kDuration = 3.0;
    constexpr double kFrameDelta = 1.0 / 60.0;

    // [SECTION] The flat yardstick
    struct PlainRecord
    {
        double time = 0.0;
        double previousTime = 0.0;
        double duration = kDuration;
        double speed = 1.0;
        int wrap = kPlayableWrapLoop;
        bool jumped = false;
    };

    void PlainAdvance(PlainRecord& r, double delta)
    {
        const double t = r.time;
        r.previousTime = t;
        double next = t + delta;
        if (r.wrap == kPlayableWrapLoop && next >= r.duration)
            next = fabs(r.duration) <= 1e-6 ? 0.0 : fmod(next, r.duration);
        else if (r.wrap != kPlayableWrapLoop && next > r.duration)
            next = r.duration;
        r.time = next;
        r.jumped = fabs(next - (t + delta)) > 1e-6;
    }

    void BM_PlainLoopAdvancing500(benchmark::State& state)
    {
        std::vector<PlainRecord> records(kAdvances);
        for (auto _ : state)
        {
            for (PlainRecord& r : records)
                PlainAdvance(r, kFrameDelta * r.speed);
            benchmark::ClobberMemory();
        }
        state.counters["advances/frame"] = kAdvances;
    }
    BENCHMARK(BM_PlainLoopAdvancing500)->Unit(benchmark::kMicrosecond);

    // [SECTION] The graphs
    class BenchmarkOutput : public PlayableOutput
    {
    public:
        explicit BenchmarkOutput(PlayableGraph& graph) : PlayableOutput(0, graph) {}
        int GetPlayableType() const override { return kPlayableTypeAnimation; }
        void CollectProcessCallbacks(DirectorProcessCallbackList&) override {}
        void OnConnectionsChanged() override {}
    };

    Playable* LoopingPlayable(PlayableGraph& graph)
    {
        Playable* playable = graph.CreatePlayable<Playable>();
        playable->SetWrapMode(kPlayableWrapLoop);
        playable->SetDuration(kDuration);
        return playable;
    }

    // The benchmark's 50 graphs, played, the commands run; their playables into *playables.
    std::vector<PlayableGraphHandle> MakeGraphs(std::vector<Playable*>* playables)
    {
        DirectorManager& director = GetDirectorManager();
        std::vector<PlayableGraphHandle> graphs;
        for (int g = 0; g < kGraphs; ++g)
        {
            PlayableGraph* graph = director.CreateGraph();
            graph->SetTimeUpdateMode(kTimeUpdateGameTime);
            Playable* root = LoopingPlayable(*graph);
            if (playables != nullptr)
                playables->push_back(root);
            for (int i = 1; i < kPlayablesPerGraph; ++i)
            {
                Playable* input = LoopingPlayable(*graph);
                Playable::Connect(input, root, -1, -1);
                if (playables != nullptr)
                    playables->push_back(input);
            }
            BenchmarkOutput* output = MORVA_NEW_ALIGNED(BenchmarkOutput, kMemDirector, 16)(*graph);
            graph->AddOutput(*output);
            output->SetSourcePlayable(root);
            graph->Play();
            graphs.push_back(graph->GetHandle());
        }
        director.ExecuteGraphCommands();
        return graphs;
    }

    void DestroyGraphs(const std::vector<PlayableGraphHandle>& graphs)
    {
        for (PlayableGraphHandle handle : graphs)
            GetDirectorManager().DestroyGraph(handle);
        GetDirectorManager().ExecuteGraphCommands();
    }

    // [SECTION] The yardstick over the graphs' own playables
    void BM_PlainLoopOverThePlayables(benchmark::State& state)
    {
        std::vector<Playable*> playables;
        const std::vector<PlayableGraphHandle> graphs = MakeGraphs(&playables);
        for (auto _ : state)
        {
            for (Playable* p : playables)
                p->AdvanceTime(kFrameDelta * p->GetSpeed());
            benchmark::ClobberMemory();
        }
        state.counters["advances/frame"] = (double)playables.size();
        DestroyGraphs(graphs);
    }
    BENCHMARK(BM_PlainLoopOverThePlayables)->Unit(benchmark::kMicrosecond);

    // [SECTION] The director's frame
    double s_Now = 100.0;
    double BenchmarkClock() { return s_Now; }

    // A time manager whose frame delta is 1/60 s.
    struct FrameClock
    {
        FrameClock()
        {
            TimeManager::SetRealTimeFunction(&BenchmarkClock);
            time = static_cast<TimeManager*>(
                Object::CreateInstanceOfType(TypeOf<TimeManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            time->Reset();
            time->ResetClocks(true);
            SetGameManager(kTimeManagerSlot, time);
            for (int i = 0; i < 3; ++i)
            {
                s_Now += kFrameDelta;
                time->Update();
            }
        }
        ~FrameClock()
        {
            SetGameManager(kTimeManagerSlot, nullptr);
            DeleteObjectInternal(time);
            TimeManager::SetRealTimeFunction(nullptr);
        }
        TimeManager* time;
    };

    void RunDirectorFrame(benchmark::State& state, bool jobs)
    {
        static bool counting = benchalloc::InstallAllocationCounter();
        benchjobs::UseWorkers(jobs ? benchjobs::kDefaultWorkers : benchjobs::kNoJobSystem);
        FrameClock clock;
        DirectorManager& director = GetDirectorManager();
        const std::vector<PlayableGraphHandle> graphs = MakeGraphs(nullptr);
        // Warm-up: the lists and pools reach their sizes, the workers make their one-time
        // records.
        for (int frame = 0; frame < 16; ++frame)
        {
            director.BeginFrame();
            director.RunPhase(kDirectorPhaseAfterUpdate);
        }
        const uint64_t allBefore = benchalloc::CountedAllocations();
        const uint64_t tempBefore = benchalloc::CountedAllocationsOf(kMemTempJobAlloc);
        for (auto _ : state)
        {
            director.BeginFrame();
            director.RunPhase(kDirectorPhaseAfterUpdate);
        }
        const double frames = (double)state.iterations();
        const uint64_t temp = benchalloc::CountedAllocationsOf(kMemTempJobAlloc) - tempBefore;
        state.counters["allocs/frame"] = counting ? (double)(benchalloc::CountedAllocations() - allBefore - temp) / frames : -1;
        state.counters["temp-job blocks/frame"] = counting ? (double)temp / frames : -1;
        state.counters["workers"] = GetJobQueue() != nullptr ? GetJobQueueThreadCount() : 0;
        state.counters["advances/frame"] = kAdvances;
        DestroyGraphs(graphs);
    }

    void BM_DirectorFrameInline(benchmark::State& state) { RunDirectorFrame(state, false); }
    void BM_DirectorFrameJobs(benchmark::State& state) { RunDirectorFrame(state, true); }
    BENCHMARK(BM_DirectorFrameInline)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_DirectorFrameJobs)->Unit(benchmark::kMicrosecond);
}

// The counter is hooked before any benchmark starts a worker that could allocate meanwhile.
MORVA_BENCHMARK_MAIN_AFTER((StartObjectModel(), benchalloc::InstallAllocationCounter()))
