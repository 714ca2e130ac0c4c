// The job system against a plain pool (one std::mutex, one std::condition_variable, a
// deque of (function, data), the same worker count) and, when built with oneTBB
// (MORVA_BENCH_HAVE_TBB), task_group and parallel_for at the same parallelism, the
// waiting thread included.
//
// Overhead/...: the cost of one job: ScheduleJob + SyncFence of an empty job, a for-each
//   of 1,000 empty jobs, 1,000 jobs through a JobBatchDispatcher (batches of 64); on the
//   main queue (processors - 1 workers).
// FanOut/<impl>/<workers>/<us>: a for-each of 256 jobs of 1, 10 or 100 us of arithmetic
//   on a queue of 1, 2, 4 or 7 workers; "speedup" is against FanOut/Serial/<us>, the
//   same jobs run one after the other.
// Aim: under 1 us per job amortised in fan-outs; faster than the plain pool everywhere;
// 10 us jobs reach 80 % of linear scaling (workers + the waiting thread).

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Jobs/Jobs.h"

#if defined(MORVA_BENCH_HAVE_TBB)
#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_group.h>
#endif

namespace
{
    using Clock = std::chrono::steady_clock;

    const int kOverheadJobs = 1000;
    const int kFanOutJobs = 256;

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

    // ScheduleJobForEach, on any queue.
    JobFence ForEachOn(JobQueue& queue, JobForEachFunc* function, void* data, int count)
    {
        JobGroup* group = queue.CreateJobGroup(count, queue.GetGlobalDependency());
        unsigned index = 0;
        for (JobNode* node = group->FirstJob(); node != nullptr; node = node->NextJob(), ++index)
            node->Set((void*)function, data, index | JobNode::kForEach | JobNode::kMultiple);
        return queue.ScheduleGroup(group, kJobScheduleQueued);
    }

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
    // Serial seconds of kFanOutJobs jobs of the given size, measured once per size.
    double SerialSeconds(int micros)
    {
        static std::map<int, double> s_Seconds;
        auto found = s_Seconds.find(micros);
        if (found != s_Seconds.end())
            return found->second;
        FanOut fanOut{ micros * IterationsPerMicrosecond() };
        double best = 1e9;
        for (int repeat = 0; repeat < 5; ++repeat)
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

    void ReportFanOut(benchmark::State& state, int micros, int threads, Clock::duration total)
    {
        double seconds = std::chrono::duration<double>(total).count() / (double)state.iterations();
        double speedup = SerialSeconds(micros) / seconds;
        state.counters["speedup"] = speedup;
        state.counters["of_linear"] = speedup / threads;
        // Time beyond the ideal split of the work, per job.
        double ideal = SerialSeconds(micros) / threads;
        state.counters["overhead_us_per_job"] = (seconds - ideal) * 1e6 * threads / kFanOutJobs;
        PerJob(state, kFanOutJobs);
    }

    void SerialFanOut(benchmark::State& state)
    {
        const int micros = (int)state.range(0);
        FanOut fanOut{ micros * IterationsPerMicrosecond() };
        for (auto _ : state)
            for (int i = 0; i < kFanOutJobs; ++i)
                WorkItem(&fanOut, (unsigned)i);
        PerJob(state, kFanOutJobs);
    }

    void JobsFanOut(benchmark::State& state)
    {
        const int workers = (int)state.range(0);
        const int micros = (int)state.range(1);
        SerialSeconds(micros);
        JobQueue queue(workers, 65536, -1, 3, "Bench Jobs", "Bench Worker");
        FanOut fanOut{ micros * IterationsPerMicrosecond() };
        Clock::duration total{};
        for (auto _ : state)
        {
            Clock::time_point start = Clock::now();
            JobFence fence = ForEachOn(queue, WorkItem, &fanOut, kFanOutJobs);
            queue.WaitForJobGroup(fence.group, fence.version);
            total += Clock::now() - start;
        }
        ReportFanOut(state, micros, workers + 1, total);
    }

    void PlainFanOut(benchmark::State& state)
    {
        const int workers = (int)state.range(0);
        const int micros = (int)state.range(1);
        SerialSeconds(micros);
        PlainPool pool(workers);
        Latch latch;
        FanOut fanOut{ micros * IterationsPerMicrosecond() };
        PlainItems items(kFanOutJobs, &latch, &fanOut);
        Clock::duration total{};
        for (auto _ : state)
        {
            Clock::time_point start = Clock::now();
            latch.Reset(kFanOutJobs);
            pool.SubmitMany(PlainItem::Work, items.pointers.data(), kFanOutJobs);
            latch.Wait();
            total += Clock::now() - start;
        }
        // The waiting thread of the plain pool only sleeps.
        ReportFanOut(state, micros, workers, total);
    }

#if defined(MORVA_BENCH_HAVE_TBB)
    void TbbFanOut(benchmark::State& state)
    {
        const int workers = (int)state.range(0);
        const int micros = (int)state.range(1);
        SerialSeconds(micros);
        auto control = Parallelism(workers);
        FanOut fanOut{ micros * IterationsPerMicrosecond() };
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
        ReportFanOut(state, micros, workers + 1, total);
    }
#endif

    void FanOutArguments(benchmark::internal::Benchmark* benchmark)
    {
        for (int micros : { 1, 10, 100 })
            for (int workers : { 1, 2, 4, 7 })
                benchmark->Args({ workers, micros });
        benchmark->ArgNames({ "workers", "us" })->UseRealTime();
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
    BENCHMARK(SerialFanOut)->Name("Jobs/FanOut/Serial")->Arg(1)->Arg(10)->Arg(100)->ArgName("us")->UseRealTime();
    BENCHMARK(JobsFanOut)->Name("Jobs/FanOut/JobSystem")->Apply(FanOutArguments);
    BENCHMARK(PlainFanOut)->Name("Jobs/FanOut/PlainPool")->Apply(FanOutArguments);
#if defined(MORVA_BENCH_HAVE_TBB)
    BENCHMARK(TbbFanOut)->Name("Jobs/FanOut/TBB")->Apply(FanOutArguments);
#endif
}
