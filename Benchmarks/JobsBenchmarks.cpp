// The job system against a plain pool (one std::mutex, one std::condition_variable, a
// deque of (function, data), the same worker count) and, when built with oneTBB
// (MORVA_BENCH_HAVE_TBB), task_group, parallel_for and the flow graph at the same
// parallelism, the waiting thread included.
//
// Overhead/...: the cost of one job: ScheduleJob + SyncFence of an empty job, a for-each
//   of 1,000 empty jobs, 1,000 jobs through a JobBatchDispatcher (batches of 64); on the
//   main queue (processors - 1 workers).
// FanOut10000/<impl>/us:<n>: a for-each of 10,000 jobs of 0 (empty), 1 or 10 us of
//   arithmetic; "speedup" is against the same jobs run one after the other.
// Chain1000/<impl>: 1,000 empty jobs, each depending on the one before (ScheduleJobDepends;
//   oneTBB: a chain of continue_nodes, and tasks that each run the next).
// WakeOne/<impl>/gap_us:<g>: from one job's submission to its start on a worker (the
//   submitting thread only watches), after a gap of g us since the last job: 0 finds the
//   workers still looking, 5000 finds them asleep (a frame's gap). Manual time: the latency.
// WakeAll/<impl>/gap_us:<g>: from the submission of 4 x workers 20 us jobs to the moment
//   every worker has started one of them (the whole pool awake).
// IdleFrames/<impl>/jobs:<n>: 120 frames at 60 Hz, each scheduling n empty jobs and
//   waiting for them, then sleeping to the frame's end; "idle_cpu_pct" is the CPU the
//   process spent outside the frames' work over the wall time, in percent of one core.
// Soak/ResidentMemory: four million jobs (fan-outs of 100 synced one by one, batches of 64
//   through a JobBatchDispatcher, chains of 1,000) in 20 rounds of 200,000; the process's
//   resident kilobytes after the first round, the tenth and the last (warm pools: no growth
//   from the tenth on).
// Aims (summary): an empty fan-out <= 100 ns per job and <= 4x parallel_for; 1 us jobs at
// least as fast as task_group and >= 0.5x as fast as parallel_for; a chain <= 5x oneTBB
// per link; 10 us jobs level with oneTBB; an empty frame's idle CPU under 2 % of a core.

#include <benchmark/benchmark.h>

#include <stdio.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <time.h>
#include <unistd.h>

#include "Benchmarks/CoreBenchmarkSummary.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Jobs/Jobs.h"

#if defined(MORVA_BENCH_HAVE_TBB)
#include <tbb/blocked_range.h>
#include <tbb/flow_graph.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_group.h>
#endif

namespace
{
    using Clock = std::chrono::steady_clock;

    const int kOverheadJobs = 1000;

    // [SECTION] Work
    std::atomic<double> s_Sink{ 0.0 };

    double Spin(long iterations)
    {
        double x = 1.0;
        for (long i = 0; i < iterations; ++i)
            x = x * 1.0000001 + 1e-9;
        return x;
    }

    // Iterations of Spin per microsecond, measured once.
    long IterationsPerMicrosecond()
    {
        static const long s_Iterations = [] {
            const long probe = 20000000;
            Clock::time_point start = Clock::now();
            s_Sink = s_Sink + Spin(probe);
            double micros = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
            long perMicro = (long)(probe / micros);
            return perMicro > 0 ? perMicro : 1;
        }();
        return s_Iterations;
    }

    struct FanOut
    {
        long iterations;
    };

    void WorkItem(void* data, unsigned)
    {
        FanOut* fanOut = (FanOut*)data;
        double x = Spin(fanOut->iterations);
        if (x == 0.0)
            s_Sink = x;  // never: keeps the loop
    }

    void EmptyJob(void*) {}
    void EmptyForEach(void*, unsigned) {}

    // [SECTION] The plain pool
    class Latch
    {
    public:
        void Reset(int count) { m_Count = count; }
        void CountDown()
        {
            if (m_Count.fetch_sub(1) == 1)
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                m_Done.notify_all();
            }
        }
        void Wait()
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            m_Done.wait(lock, [this] { return m_Count.load() == 0; });
        }

    private:
        std::atomic<int> m_Count{ 0 };
        std::mutex m_Mutex;
        std::condition_variable m_Done;
    };

    class PlainPool
    {
    public:
        typedef void (*Function)(void*);

        explicit PlainPool(int workers)
        {
            for (int i = 0; i < workers; ++i)
                m_Threads.emplace_back([this] { Loop(); });
        }
        ~PlainPool()
        {
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                m_Quit = true;
            }
            m_Wake.notify_all();
            for (std::thread& thread : m_Threads)
                thread.join();
        }

        void Submit(Function function, void* data)
        {
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                m_Queue.push_back({ function, data });
            }
            m_Wake.notify_one();
        }
        // count entries under one lock: the pool's best case for a fan-out.
        void SubmitMany(Function function, void* const* data, int count)
        {
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                for (int i = 0; i < count; ++i)
                    m_Queue.push_back({ function, data[i] });
            }
            m_Wake.notify_all();
        }

    private:
        struct Entry
        {
            Function function;
            void* data;
        };

        void Loop()
        {
            for (;;)
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                m_Wake.wait(lock, [this] { return m_Quit || !m_Queue.empty(); });
                if (m_Queue.empty())
                    return;
                Entry entry = m_Queue.front();
                m_Queue.pop_front();
                lock.unlock();
                entry.function(entry.data);
            }
        }

        std::mutex m_Mutex;
        std::condition_variable m_Wake;
        std::deque<Entry> m_Queue;
        bool m_Quit = false;
        std::vector<std::thread> m_Threads;
    };

    // A plain-pool item: the latch to count down and the work to do.
    struct PlainItem
    {
        Latch* latch;
        FanOut* fanOut;
        static void Empty(void* data) { ((PlainItem*)data)->latch->CountDown(); }
        static void Work(void* data)
        {
            PlainItem* item = (PlainItem*)data;
            WorkItem(item->fanOut, 0);
            item->latch->CountDown();
        }
    };

    struct PlainItems
    {
        PlainItems(int count, Latch* latch, FanOut* fanOut) : items(count), pointers(count)
        {
            for (int i = 0; i < count; ++i)
            {
                items[i] = PlainItem{ latch, fanOut };
                pointers[i] = &items[i];
            }
        }
        std::vector<PlainItem> items;
        std::vector<void*> pointers;
    };

    // [SECTION] The job system
    JobQueue& MainQueue()
    {
        if (GetJobQueue() == nullptr)
            InitializeJobSystem();
        return *GetJobQueue();
    }

    int MainWorkers() { return MainQueue().GetThreadCount(); }

    void PerJob(benchmark::State& state, int jobsPerIteration)
    {
        state.SetItemsProcessed(state.iterations() * jobsPerIteration);
    }

    // [SECTION] Overhead
    void JobsScheduleSync(benchmark::State& state)
    {
        MainQueue();
        JobFence fence;
        for (auto _ : state)
        {
            ScheduleJob(fence, EmptyJob, nullptr);
            SyncFence(fence);
        }
        PerJob(state, 1);
    }

    void JobsForEach(benchmark::State& state)
    {
        MainQueue();
        JobFence fence;
        for (auto _ : state)
        {
            ScheduleJobForEach(fence, EmptyForEach, nullptr, kOverheadJobs);
            SyncFence(fence);
        }
        PerJob(state, kOverheadJobs);
    }

    void JobsBatch(benchmark::State& state)
    {
        MainQueue();
        std::vector<JobFence> fences(kOverheadJobs);
        for (auto _ : state)
        {
            {
                JobBatchDispatcher dispatcher(0, 64);
                for (JobFence& fence : fences)
                    dispatcher.ScheduleJobDepends(fence, EmptyJob, nullptr, JobFence());
            }
            for (JobFence& fence : fences)
                SyncFence(fence);
        }
        PerJob(state, kOverheadJobs);
    }

    void PlainScheduleSync(benchmark::State& state)
    {
        PlainPool pool(MainWorkers());
        Latch latch;
        PlainItem item{ &latch, nullptr };
        for (auto _ : state)
        {
            latch.Reset(1);
            pool.Submit(PlainItem::Empty, &item);
            latch.Wait();
        }
        PerJob(state, 1);
    }

    void PlainForEach(benchmark::State& state)
    {
        PlainPool pool(MainWorkers());
        Latch latch;
        PlainItems items(kOverheadJobs, &latch, nullptr);
        for (auto _ : state)
        {
            latch.Reset(kOverheadJobs);
            pool.SubmitMany(PlainItem::Empty, items.pointers.data(), kOverheadJobs);
            latch.Wait();
        }
        PerJob(state, kOverheadJobs);
    }

    void PlainOneByOne(benchmark::State& state)
    {
        PlainPool pool(MainWorkers());
        Latch latch;
        PlainItems items(kOverheadJobs, &latch, nullptr);
        for (auto _ : state)
        {
            latch.Reset(kOverheadJobs);
            for (void* item : items.pointers)
                pool.Submit(PlainItem::Empty, item);
            latch.Wait();
        }
        PerJob(state, kOverheadJobs);
    }

#if defined(MORVA_BENCH_HAVE_TBB)
    std::unique_ptr<tbb::global_control> Parallelism(int workers)
    {
        return std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism, (size_t)workers + 1);
    }

    void TbbScheduleSync(benchmark::State& state)
    {
        auto control = Parallelism(MainWorkers());
        tbb::task_group group;
        for (auto _ : state)
        {
            group.run([] {});
            group.wait();
        }
        PerJob(state, 1);
    }

    void TbbForEach(benchmark::State& state)
    {
        auto control = Parallelism(MainWorkers());
        for (auto _ : state)
            tbb::parallel_for(tbb::blocked_range<int>(0, kOverheadJobs, 1), [](const tbb::blocked_range<int>&) {},
                              tbb::simple_partitioner());
        PerJob(state, kOverheadJobs);
    }

    void TbbOneByOne(benchmark::State& state)
    {
        auto control = Parallelism(MainWorkers());
        tbb::task_group group;
        for (auto _ : state)
        {
            for (int i = 0; i < kOverheadJobs; ++i)
                group.run([] {});
            group.wait();
        }
        PerJob(state, kOverheadJobs);
    }
#endif

    // [SECTION] Fan-out
    // kFanOutJobs jobs of 0, 1 or 10 us on the main queue (processors - 1 workers and the
    // waiting thread); oneTBB at the same parallelism.
    const int kFanOutJobs = 10000;

    double SerialSeconds(int micros)
    {
        static std::map<int, double> s_Seconds;
        auto found = s_Seconds.find(micros);
        if (found != s_Seconds.end())
            return found->second;
        FanOut fanOut{ micros * IterationsPerMicrosecond() };
        double best = 1e9;
        for (int repeat = 0; repeat < 3; ++repeat)
        {
            Clock::time_point start = Clock::now();
            for (int i = 0; i < kFanOutJobs; ++i)
                WorkItem(&fanOut, (unsigned)i);
            double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            best = seconds < best ? seconds : best;
        }
        s_Seconds[micros] = best;
        return best;
    }

    void ReportFanOut(benchmark::State& state, int micros, Clock::duration total)
    {
        double seconds = std::chrono::duration<double>(total).count() / (double)state.iterations();
        if (micros > 0)
            state.counters["speedup"] = SerialSeconds(micros) / seconds;
        state.counters["ns_per_job"] = seconds * 1e9 / kFanOutJobs;
    }

    long IterationsFor(int micros) { return micros * IterationsPerMicrosecond(); }

    // Repetitions are interleaved: the workers of whichever pool ran last may still be
    // looking for work for a while. Each run first gives them time to go to sleep, so
    // that neither pool is timed against the other's idle threads.
    void LetOtherWorkersSettle()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }

    void JobsFanOut(benchmark::State& state)
    {
        LetOtherWorkersSettle();
        const int micros = (int)state.range(0);
        MainQueue();
        FanOut fanOut{ IterationsFor(micros) };
        JobFence fence;
        Clock::duration total{};
        for (auto _ : state)
        {
            Clock::time_point start = Clock::now();
            ScheduleJobForEach(fence, WorkItem, &fanOut, kFanOutJobs);
            SyncFence(fence);
            total += Clock::now() - start;
        }
        ReportFanOut(state, micros, total);
    }

#if defined(MORVA_BENCH_HAVE_TBB)
    void TbbParallelForFanOut(benchmark::State& state)
    {
        LetOtherWorkersSettle();
        const int micros = (int)state.range(0);
        auto control = Parallelism(MainWorkers());
        FanOut fanOut{ IterationsFor(micros) };
        Clock::duration total{};
        for (auto _ : state)
        {
            Clock::time_point start = Clock::now();
            tbb::parallel_for(
                tbb::blocked_range<int>(0, kFanOutJobs, 1),
                [&fanOut](const tbb::blocked_range<int>& range) {
                    for (int i = range.begin(); i != range.end(); ++i)
                        WorkItem(&fanOut, (unsigned)i);
                },
                tbb::simple_partitioner());
            total += Clock::now() - start;
        }
        ReportFanOut(state, micros, total);
    }

    void TbbTaskGroupFanOut(benchmark::State& state)
    {
        LetOtherWorkersSettle();
        const int micros = (int)state.range(0);
        auto control = Parallelism(MainWorkers());
        FanOut fanOut{ IterationsFor(micros) };
        tbb::task_group group;
        Clock::duration total{};
        for (auto _ : state)
        {
            Clock::time_point start = Clock::now();
            for (int i = 0; i < kFanOutJobs; ++i)
                group.run([&fanOut, i] { WorkItem(&fanOut, (unsigned)i); });
            group.wait();
            total += Clock::now() - start;
        }
        ReportFanOut(state, micros, total);
    }
#endif

    // [SECTION] Dependency chain
    // kChainLinks empty jobs, each depending on the one before, scheduled up front and
    // waited for at the end; time per link.
    const int kChainLinks = 1000;

    void JobsChain(benchmark::State& state)
    {
        LetOtherWorkersSettle();
        MainQueue();
        std::vector<JobFence> fences(kChainLinks);
        for (auto _ : state)
        {
            ScheduleJob(fences[0], EmptyJob, nullptr);
            for (int i = 1; i < kChainLinks; ++i)
                ScheduleJobDepends(fences[i], EmptyJob, nullptr, fences[i - 1]);
            SyncFence(fences[kChainLinks - 1]);
            // All done: the fences are let go without waiting again.
            for (JobFence& fence : fences)
                ClearFenceWithoutSync(fence);
        }
        state.counters["ns_per_link"] = benchmark::Counter((double)state.iterations() * kChainLinks,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

#if defined(MORVA_BENCH_HAVE_TBB)
    void TbbFlowGraphChain(benchmark::State& state)
    {
        LetOtherWorkersSettle();
        auto control = Parallelism(MainWorkers());
        for (auto _ : state)
        {
            tbb::flow::graph graph;
            std::vector<std::unique_ptr<tbb::flow::continue_node<tbb::flow::continue_msg>>> nodes;
            nodes.reserve(kChainLinks);
            for (int i = 0; i < kChainLinks; ++i)
            {
                nodes.emplace_back(new tbb::flow::continue_node<tbb::flow::continue_msg>(graph, [](const tbb::flow::continue_msg&) {}));
                if (i > 0)
                    tbb::flow::make_edge(*nodes[i - 1], *nodes[i]);
            }
            nodes[0]->try_put(tbb::flow::continue_msg());
            graph.wait_for_all();
        }
        state.counters["ns_per_link"] = benchmark::Counter((double)state.iterations() * kChainLinks,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    // Each task runs the next one when it is done.
    struct TaskChain
    {
        tbb::task_group* group;
        int left;
        void Step()
        {
            if (--left > 0)
                group->run([this] { Step(); });
        }
    };

    void TbbTaskGroupChain(benchmark::State& state)
    {
        LetOtherWorkersSettle();
        auto control = Parallelism(MainWorkers());
        tbb::task_group group;
        for (auto _ : state)
        {
            TaskChain chain{ &group, kChainLinks };
            group.run([&chain] { chain.Step(); });
            group.wait();
        }
        state.counters["ns_per_link"] = benchmark::Counter((double)state.iterations() * kChainLinks,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
#endif

    // [SECTION] Wake-up and idle frames
    int64_t NowNs()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
    }

    int64_t CpuNs(clockid_t clock)
    {
        timespec t;
        clock_gettime(clock, &t);
        return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
    }

    // What the probe jobs record: the first start, and per worker thread its first start.
    struct WakeProbe
    {
        std::atomic<int64_t> firstStart{ 0 };
        std::atomic<int> started{ 0 };  // distinct threads that started a job
        std::atomic<int64_t> allStarted{ 0 };
        std::atomic<int> finished{ 0 };
        int threads = 0;
        int jobs = 0;
        int partialRounds = 0;  // rounds whose jobs all ended before every worker had started one
        long workIterations = 0;
        int generation = 0;

        void Reset(int threadCount, int jobCount, long iterations)
        {
            jobs = jobCount;
            firstStart = 0;
            started = 0;
            allStarted = 0;
            finished = 0;
            threads = threadCount;
            workIterations = iterations;
            ++generation;
        }
        void Record()
        {
            const int64_t now = NowNs();
            int64_t none = 0;
            firstStart.compare_exchange_strong(none, now);
            thread_local int seenGeneration = -1;
            thread_local const WakeProbe* seenProbe = nullptr;
            if (seenGeneration != generation || seenProbe != this)
            {
                seenGeneration = generation;
                seenProbe = this;
                if (started.fetch_add(1) + 1 == threads)
                    allStarted = now;
            }
            if (workIterations > 0)
            {
                const double x = Spin(workIterations);
                if (x == 0.0)
                    s_Sink = x;
            }
            // On a loaded machine a worker may not get a processor before the others have
            // run every job: the round then ends with its last job.
            if (finished.fetch_add(1, std::memory_order_acq_rel) + 1 == jobs && allStarted.load() == 0)
            {
                ++partialRounds;
                allStarted = NowNs();
            }
        }
    };
    void WakeProbeJob(void* data) { ((WakeProbe*)data)->Record(); }
    void WakeProbeForEach(void* data, unsigned) { ((WakeProbe*)data)->Record(); }

    const int kWakeJobsPerWorker = 4;
    const int kWakeJobMicros = 20;

    // Waits for the probe's time, at most kWakeWaitLimit: a pool that leaves the job to the
    // submitting thread's own wait (oneTBB may, when no worker joins) would otherwise never
    // start it. False when the limit passed.
    const std::chrono::milliseconds kWakeWaitLimit(100);
    bool WaitFor(const std::atomic<int64_t>& value)
    {
        const Clock::time_point limit = Clock::now() + kWakeWaitLimit;
        while (value.load(std::memory_order_acquire) == 0)
        {
            if (Clock::now() > limit)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

    void Gap(benchmark::State& state)
    {
        if (state.range(0) > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(state.range(0)));
    }

    void JobsWakeOne(benchmark::State& state)
    {
        MainQueue();
        WakeProbe probe;
        JobFence fence;
        for (auto _ : state)
        {
            Gap(state);
            probe.Reset(1, 1, 0);
            const int64_t submitted = NowNs();
            ScheduleJob(fence, WakeProbeJob, &probe);
            WaitFor(probe.firstStart);  // watched, not helped: the job is a worker's
            SyncFence(fence);
            state.SetIterationTime((double)(probe.firstStart.load() - submitted) * 1e-9);
        }
    }

    void PlainWakeOne(benchmark::State& state)
    {
        PlainPool pool(MainWorkers());
        WakeProbe probe;
        for (auto _ : state)
        {
            Gap(state);
            probe.Reset(1, 1, 0);
            const int64_t submitted = NowNs();
            pool.Submit(WakeProbeJob, &probe);
            while (!WaitFor(probe.firstStart)) {}  // only its workers can run it
            state.SetIterationTime((double)(probe.firstStart.load() - submitted) * 1e-9);
        }
    }

    void JobsWakeAll(benchmark::State& state)
    {
        const int workers = MainWorkers();
        WakeProbe probe;
        JobFence fence;
        for (auto _ : state)
        {
            Gap(state);
            probe.Reset(workers, workers * kWakeJobsPerWorker, kWakeJobMicros * IterationsPerMicrosecond());
            const int64_t submitted = NowNs();
            ScheduleJobForEach(fence, WakeProbeForEach, &probe, workers * kWakeJobsPerWorker);
            WaitFor(probe.allStarted);
            SyncFence(fence);
            state.SetIterationTime((double)(probe.allStarted.load() - submitted) * 1e-9);
        }
        state.counters["workers"] = workers;
        state.counters["partial_rounds"] = probe.partialRounds;
    }

    void PlainWakeAll(benchmark::State& state)
    {
        const int workers = MainWorkers();
        PlainPool pool(workers);
        WakeProbe probe;
        std::vector<void*> items((size_t)(workers * kWakeJobsPerWorker), &probe);
        for (auto _ : state)
        {
            Gap(state);
            probe.Reset(workers, workers * kWakeJobsPerWorker, kWakeJobMicros * IterationsPerMicrosecond());
            const int64_t submitted = NowNs();
            pool.SubmitMany(WakeProbeJob, items.data(), (int)items.size());
            while (!WaitFor(probe.allStarted)) {}  // only its workers can run it
            state.SetIterationTime((double)(probe.allStarted.load() - submitted) * 1e-9);
            // The rest of the jobs end before the next gap starts.
            while (probe.finished.load(std::memory_order_acquire) != (int)items.size())
                std::this_thread::yield();
        }
        state.counters["workers"] = workers;
        state.counters["partial_rounds"] = probe.partialRounds;
    }

    // Frames at 60 Hz: the jobs of a frame, then sleep until its end. The CPU outside the
    // frames' own work (the workers looking for work, waking, sleeping) over the wall time.
    template<class RunFrame>
    void IdleFrames(benchmark::State& state, RunFrame runFrame)
    {
        const int kFrames = 120;
        const std::chrono::microseconds kFrame(16667);
        double idlePercent = 0.0;
        for (auto _ : state)
        {
            const int64_t cpuBefore = CpuNs(CLOCK_PROCESS_CPUTIME_ID), mainBefore = CpuNs(CLOCK_THREAD_CPUTIME_ID);
            const Clock::time_point start = Clock::now();
            Clock::time_point frameEnd = start;
            for (int frame = 0; frame < kFrames; ++frame)
            {
                frameEnd += kFrame;
                runFrame((int)state.range(0));
                std::this_thread::sleep_until(frameEnd);
            }
            const double wallNs = (double)std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
            const double others = (double)(CpuNs(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore) - (double)(CpuNs(CLOCK_THREAD_CPUTIME_ID) - mainBefore);
            idlePercent = 100.0 * others / wallNs;
        }
        state.counters["idle_cpu_pct"] = idlePercent;
    }

    void JobsIdleFrames(benchmark::State& state)
    {
        MainQueue();
        IdleFrames(state, [](int jobs) {
            if (jobs == 0)
                return;
            JobFence fence;
            ScheduleJobForEach(fence, EmptyForEach, nullptr, jobs);
            SyncFence(fence);
        });
        state.counters["workers"] = MainWorkers();
    }

#if defined(MORVA_BENCH_HAVE_TBB)
    void TbbWakeOne(benchmark::State& state)
    {
        auto control = Parallelism(MainWorkers());
        tbb::task_group group;
        WakeProbe probe;
        int stalled = 0;
        for (auto _ : state)
        {
            Gap(state);
            probe.Reset(1, 1, 0);
            const int64_t submitted = NowNs();
            group.run([&probe] { probe.Record(); });
            if (!WaitFor(probe.firstStart))
                ++stalled;  // no worker took it: the wait below runs it
            group.wait();
            state.SetIterationTime((double)(probe.firstStart.load() - submitted) * 1e-9);
        }
        state.counters["stalled_rounds"] = stalled;
    }

    void TbbWakeAll(benchmark::State& state)
    {
        const int workers = MainWorkers();
        auto control = Parallelism(workers);
        tbb::task_group group;
        WakeProbe probe;
        for (auto _ : state)
        {
            Gap(state);
            probe.Reset(workers, workers * kWakeJobsPerWorker, kWakeJobMicros * IterationsPerMicrosecond());
            const int64_t submitted = NowNs();
            for (int i = 0; i < workers * kWakeJobsPerWorker; ++i)
                group.run([&probe] { probe.Record(); });
            WaitFor(probe.allStarted);
            group.wait();  // when no worker joined, this runs the jobs and ends the round
            state.SetIterationTime((double)(probe.allStarted.load() - submitted) * 1e-9);
        }
        state.counters["workers"] = workers;
        state.counters["partial_rounds"] = probe.partialRounds;
    }

    void TbbIdleFrames(benchmark::State& state)
    {
        auto control = Parallelism(MainWorkers());
        IdleFrames(state, [](int jobs) {
            if (jobs == 0)
                return;
            tbb::parallel_for(tbb::blocked_range<int>(0, jobs, 1), [](const tbb::blocked_range<int>&) {}, tbb::simple_partitioner());
        });
    }
#endif

    // A sleeping pool is measured over a fixed count: each of its rounds sleeps 5 ms first.
    const int kAsleepRounds = 200;
    void WakeArguments(benchmark::internal::Benchmark* benchmark)
    {
        benchmark->ArgName("gap_us")->Arg(0)->UseManualTime()->Unit(benchmark::kMicrosecond);
    }
    void AsleepArguments(benchmark::internal::Benchmark* benchmark)
    {
        benchmark->ArgName("gap_us")->Arg(5000)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(kAsleepRounds);
    }
    void IdleArguments(benchmark::internal::Benchmark* benchmark)
    {
        benchmark->ArgName("jobs")->Arg(0)->Arg(1)->Arg(64)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
    }

    // [SECTION] Soak
    long ResidentKilobytes()
    {
        FILE* status = fopen("/proc/self/statm", "r");
        if (status == nullptr)
            return -1;
        long pages = 0, resident = 0;
        const int read = fscanf(status, "%ld %ld", &pages, &resident);
        fclose(status);
        return read == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
    }

    // 200,000 jobs: 1,000 fan-outs of 100, 400 batches of 64 and 100 chains of 1,000 minus
    // the batches' share.
    void SoakRound(std::vector<JobFence>& fences)
    {
        for (int i = 0; i < 1000; ++i)
        {
            JobFence fence;
            ScheduleJobForEach(fence, EmptyForEach, nullptr, 100);
            SyncFence(fence);
        }
        for (int b = 0; b < 400; ++b)
        {
            {
                JobBatchDispatcher dispatcher(0, 64);
                for (int i = 0; i < 64; ++i)
                    dispatcher.ScheduleJobDepends(fences[(size_t)i], EmptyJob, nullptr, JobFence());
            }
            for (int i = 0; i < 64; ++i)
                SyncFence(fences[(size_t)i]);
        }
        for (int c = 0; c < 74; ++c)
        {
            ScheduleJob(fences[0], EmptyJob, nullptr);
            for (int i = 1; i < kChainLinks; ++i)
                ScheduleJobDepends(fences[(size_t)i], EmptyJob, nullptr, fences[(size_t)i - 1]);
            SyncFence(fences[kChainLinks - 1]);
            for (JobFence& fence : fences)
                ClearFenceWithoutSync(fence);
        }
    }

    void JobsSoakResident(benchmark::State& state)
    {
        MainQueue();
        std::vector<JobFence> fences(kChainLinks);
        const int kRounds = 20;
        long afterFirst = 0, afterTenth = 0, afterLast = 0;
        for (auto _ : state)
        {
            for (int round = 1; round <= kRounds; ++round)
            {
                SoakRound(fences);
                const long now = ResidentKilobytes();
                afterFirst = round == 1 ? now : afterFirst;
                afterTenth = round == 10 ? now : afterTenth;
                afterLast = now;
            }
        }
        state.counters["rss_kb_round_1"] = (double)afterFirst;
        state.counters["rss_kb_round_10"] = (double)afterTenth;
        state.counters["rss_kb_round_20"] = (double)afterLast;
        state.counters["jobs"] = (double)kRounds * (1000 * 100 + 400 * 64 + 74 * kChainLinks);
    }

    void FanOutArguments(benchmark::internal::Benchmark* benchmark)
    {
        for (int micros : { 0, 1, 10 })
            benchmark->Arg(micros);
        benchmark->ArgName("us")->UseRealTime();
    }

    BENCHMARK(JobsScheduleSync)->Name("Jobs/Overhead/ScheduleSync/JobSystem")->UseRealTime();
    BENCHMARK(PlainScheduleSync)->Name("Jobs/Overhead/ScheduleSync/PlainPool")->UseRealTime();
    BENCHMARK(JobsForEach)->Name("Jobs/Overhead/ForEach1000/JobSystem")->UseRealTime();
    BENCHMARK(PlainForEach)->Name("Jobs/Overhead/ForEach1000/PlainPool")->UseRealTime();
    BENCHMARK(JobsBatch)->Name("Jobs/Overhead/Batch1000/JobSystem")->UseRealTime();
    BENCHMARK(PlainOneByOne)->Name("Jobs/Overhead/Batch1000/PlainPool")->UseRealTime();
#if defined(MORVA_BENCH_HAVE_TBB)
    BENCHMARK(TbbScheduleSync)->Name("Jobs/Overhead/ScheduleSync/TBB")->UseRealTime();
    BENCHMARK(TbbForEach)->Name("Jobs/Overhead/ForEach1000/TBB")->UseRealTime();
    BENCHMARK(TbbOneByOne)->Name("Jobs/Overhead/Batch1000/TBB")->UseRealTime();
#endif
    BENCHMARK(JobsWakeOne)->Name("Jobs/WakeOne/JobSystem")->Apply(WakeArguments);
    BENCHMARK(JobsWakeOne)->Name("Jobs/WakeOne/JobSystem")->Apply(AsleepArguments);
    BENCHMARK(PlainWakeOne)->Name("Jobs/WakeOne/PlainPool")->Apply(WakeArguments);
    BENCHMARK(PlainWakeOne)->Name("Jobs/WakeOne/PlainPool")->Apply(AsleepArguments);
    BENCHMARK(JobsWakeAll)->Name("Jobs/WakeAll/JobSystem")->Apply(WakeArguments);
    BENCHMARK(JobsWakeAll)->Name("Jobs/WakeAll/JobSystem")->Apply(AsleepArguments);
    BENCHMARK(PlainWakeAll)->Name("Jobs/WakeAll/PlainPool")->Apply(WakeArguments);
    BENCHMARK(PlainWakeAll)->Name("Jobs/WakeAll/PlainPool")->Apply(AsleepArguments);
    BENCHMARK(JobsIdleFrames)->Name("Jobs/IdleFrames/JobSystem")->Apply(IdleArguments);
#if defined(MORVA_BENCH_HAVE_TBB)
    BENCHMARK(TbbWakeOne)->Name("Jobs/WakeOne/TBBTaskGroup")->Apply(WakeArguments);
    BENCHMARK(TbbWakeOne)->Name("Jobs/WakeOne/TBBTaskGroup")->Apply(AsleepArguments);
    BENCHMARK(TbbWakeAll)->Name("Jobs/WakeAll/TBBTaskGroup")->Apply(WakeArguments);
    BENCHMARK(TbbWakeAll)->Name("Jobs/WakeAll/TBBTaskGroup")->Apply(AsleepArguments);
    BENCHMARK(TbbIdleFrames)->Name("Jobs/IdleFrames/TBBParallelFor")->Apply(IdleArguments);
#endif
    BENCHMARK(JobsSoakResident)->Name("Jobs/Soak/ResidentMemory")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
    BENCHMARK(JobsFanOut)->Name("Jobs/FanOut10000/JobSystem")->Apply(FanOutArguments);
    BENCHMARK(JobsChain)->Name("Jobs/Chain1000/JobSystem")->UseRealTime();
#if defined(MORVA_BENCH_HAVE_TBB)
    BENCHMARK(TbbParallelForFanOut)->Name("Jobs/FanOut10000/TBBParallelFor")->Apply(FanOutArguments);
    BENCHMARK(TbbTaskGroupFanOut)->Name("Jobs/FanOut10000/TBBTaskGroup")->Apply(FanOutArguments);
    BENCHMARK(TbbFlowGraphChain)->Name("Jobs/Chain1000/TBBFlowGraph")->UseRealTime();
    BENCHMARK(TbbTaskGroupChain)->Name("Jobs/Chain1000/TBBTaskGroup")->UseRealTime();
#endif
}

void PrintJobsSummary(const BenchmarkMedians& m)
{
    if (!m.HasPrefix("Jobs/FanOut10000/") && !m.HasPrefix("Jobs/Chain1000/"))
        return;
    printf("\nJobs (median of the repetitions; wall-clock time of the whole fan-out or chain):\n");
    auto fan = [&](const char* impl, int micros) {
        return m.Ns(std::string("Jobs/FanOut10000/") + impl + "/us:" + std::to_string(micros) + "/real_time");
    };
    for (int micros : { 0, 1, 10 })
        printf("  fan-out of 10,000 %2d us jobs: ours %9.1f us, parallel_for %9.1f us, task_group %9.1f us\n", micros,
               fan("JobSystem", micros) / 1e3, fan("TBBParallelFor", micros) / 1e3, fan("TBBTaskGroup", micros) / 1e3);
    const double chainOurs = m.Ns("Jobs/Chain1000/JobSystem/real_time");
    const double chainGraph = m.Ns("Jobs/Chain1000/TBBFlowGraph/real_time");
    const double chainTasks = m.Ns("Jobs/Chain1000/TBBTaskGroup/real_time");
    printf("  chain of 1,000: ours %.1f ns per link, flow graph %.1f, task_group %.1f\n", chainOurs / 1000, chainGraph / 1000,
           chainTasks / 1000);

    printf("\nJobs aims:\n");
    auto line = [](const char* what, double value, const char* aim, bool met) {
        if (value < 0)
            printf("  %-62s -\n", what);
        else
            printf("  %-62s %7.2f  aim %-8s %s\n", what, value, aim, met ? "met" : "MISSED");
    };
    const double emptyOurs = fan("JobSystem", 0);
    line("empty fan-out, ns per job", emptyOurs > 0 ? emptyOurs / 10000 : -1.0, "<= 100", emptyOurs > 0 && emptyOurs / 10000 <= 100);
    double r = BenchmarkMedians::Ratio(emptyOurs, fan("TBBParallelFor", 0));
    line("empty fan-out, time over parallel_for", r, "<= 4", r >= 0 && r <= 4);
    r = BenchmarkMedians::Ratio(fan("JobSystem", 1), fan("TBBTaskGroup", 1));
    line("1 us fan-out, time over task_group", r, "<= 1", r >= 0 && r <= 1);
    r = BenchmarkMedians::Ratio(fan("TBBParallelFor", 1), fan("JobSystem", 1));
    line("1 us fan-out, speed relative to parallel_for", r, ">= 0.5", r >= 0.5);
    r = BenchmarkMedians::Ratio(chainOurs, chainGraph);
    line("chain, per link over the flow graph", r, "<= 5", r >= 0 && r <= 5);
    r = BenchmarkMedians::Ratio(chainOurs, chainTasks);
    line("chain, per link over task_group", r, "<= 5", r >= 0 && r <= 5);
    r = BenchmarkMedians::Ratio(fan("JobSystem", 10), fan("TBBParallelFor", 10));
    line("10 us fan-out, time over parallel_for (level: about 1)", r, "<= 1.1", r >= 0 && r <= 1.1);
    r = BenchmarkMedians::Ratio(fan("JobSystem", 10), fan("TBBTaskGroup", 10));
    line("10 us fan-out, time over task_group (level: about 1)", r, "<= 1.1", r >= 0 && r <= 1.1);
}
