// Path resolution: FileSystem::GetHandlerForPath with 0, 4 and 8 mounted handlers, from 1
// and 4 threads against the same file system, against the same list of handlers behind a
// std::shared_mutex (aim: at most 1.0 times its time, and no allocation).
//
// The path asked is claimed by none of the mounted handlers, so every one of them is asked
// before the root answers: the longest walk. Allocations are counted by an allocator hook
// (below) over every allocator of the memory manager; "allocs/op" must read 0.
// Quick run: morva_files_bench --benchmark_filter=Resolve --benchmark_min_time=0.5

#include <benchmark/benchmark.h>

#include <string.h>

#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "Benchmarks/AllocationCounter.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/LocalFileSystem.h"

namespace
{
    using benchalloc::InstallAllocationCounter;
    using benchalloc::CountedAllocations;

    // [SECTION] The handlers and the two lists

    // Claims the paths below its own prefix, as mounted handlers do.
    class PrefixHandler : public LocalFileSystemPosix
    {
    public:
        void SetPrefix(int index) { m_Prefix = "mount" + std::to_string(index) + ":/"; }
        bool IsPathHandled(const char* path) const override
        {
            return strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
        }

    private:
        std::string m_Prefix;
    };

    const char* const kPath = "/var/mobile/Applications/Game/Data/level3/sharedassets7.resource";
    const int kMaxMounted = 8;

    // The same mounted handlers as a vector under a std::shared_mutex.
    struct SharedMutexList
    {
        FileSystemHandler* Resolve(const char* path)
        {
            std::shared_lock<std::shared_mutex> lock(mutex);
            for (size_t i = mounted.size(); i-- != 0;)
                if (mounted[i]->IsPathHandled(path))
                    return mounted[i];
            return root;
        }
        std::shared_mutex mutex;
        std::vector<FileSystemHandler*> mounted;
        FileSystemHandler* root = nullptr;
    };

    // One file system and one shared-mutex list per mounted count, made once.
    struct Lists
    {
        Lists()
        {
            for (int i = 0; i < kMaxMounted; ++i)
                handlers[i].SetPrefix(i);
            const int counts[3] = { 0, 4, 8 };
            for (int c = 0; c < 3; ++c)
            {
                fileSystems[c] = new FileSystem();
                baselines[c].root = fileSystems[c]->GetRootHandler();
                for (int i = 0; i < counts[c]; ++i)
                {
                    fileSystems[c]->Mount(&handlers[i]);
                    baselines[c].mounted.push_back(&handlers[i]);
                }
            }
        }
        static int Index(int mounted) { return mounted == 0 ? 0 : mounted == 4 ? 1 : 2; }

        PrefixHandler handlers[kMaxMounted];
        FileSystem* fileSystems[3];
        SharedMutexList baselines[3];
    };

    bool CounterWorks()
    {
        static bool works = InstallAllocationCounter();
        return works;
    }

    Lists& GetLists()
    {
        static Lists* lists = new Lists();
        return *lists;
    }

    // Allocations per resolution over all threads, reported by the first thread (the
    // threads meet before and after the timed loop).
    template<class Body>
    void RunCounted(benchmark::State& state, Body body)
    {
        if (!CounterWorks())
        {
            state.SkipWithError("the allocation counter sees no allocation");
            return;
        }
        const uint64_t before = CountedAllocations();
        for (auto _ : state)
            benchmark::DoNotOptimize(body());
        if (state.thread_index() == 0)
        {
            const double operations = static_cast<double>(state.iterations()) * state.threads();
            state.counters["allocs/op"] = static_cast<double>(CountedAllocations() - before) / operations;
        }
    }
}

static void BM_ResolveFileSystem(benchmark::State& state)
{
    CounterWorks();
    FileSystem& fs = *GetLists().fileSystems[Lists::Index(static_cast<int>(state.range(0)))];
    RunCounted(state, [&] { return fs.GetHandlerForPath(kPath); });
}

static void BM_ResolveSharedMutex(benchmark::State& state)
{
    CounterWorks();
    SharedMutexList& list = GetLists().baselines[Lists::Index(static_cast<int>(state.range(0)))];
    RunCounted(state, [&] { return list.Resolve(kPath); });
}

BENCHMARK(BM_ResolveFileSystem)->ArgName("mounted")->Arg(0)->Arg(4)->Arg(8)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_ResolveSharedMutex)->ArgName("mounted")->Arg(0)->Arg(4)->Arg(8)->Threads(1)->Threads(4)->UseRealTime();
