// Engine core benchmarks; this file also holds the program's main, which starts the
// memory manager as the engine does, runs every benchmark linked in and prints each
// area's summary (CoreBenchmarkSummary.h) from the medians of the repetitions.
//
// Allocation: ns per allocate+free for
//   Label5       AllocateWithLabel, label Default (5): the default heap behind the routing
//   New          MORVA_NEW / MORVA_DELETE of 16-256 byte objects in label 5, the sizes in
//                turn (small sizes only; see MorvaNew)
//   Heap         the same heap, called directly (routing cost = the difference)
//   Label8       the global operator new/delete (label NewDelete, 8)
//   Label1       AllocateWithLabel, label TempAlloc (1): the calling thread's scratch stack;
//                benchmark threads are attached with AttachThread (256 KiB, the main
//                thread keeps its 1 MiB). Pairs only: other patterns are no scratch use.
//   Label2       AllocateWithLabel, label TempJobAlloc (2): job-temporary memory
//   Malloc       glibc malloc/free, the baseline
//   MiMalloc     mi_malloc/mi_free from libmimalloc.so.2, opened at run time and
//                never linked (its library exports malloc and operator new: linking
//                it would turn the baseline into mimalloc)
// over the same seeded sizes, small (16-256 B) and mixed (16 B-64 KiB, log-uniform), as
//   pairs        allocate+free
//   random4096   4,096 live blocks per thread, a random one replaced each time
//   window1024   a FIFO window of 1,024 live blocks per thread
//   crossthread  (Label5, Label2, Malloc, MiMalloc) every thread allocates, hands the block to the
//                next thread through a 1,024-entry ring, and frees what the previous
//                thread handed it (as jobs free what the main thread allocated); a block
//                whose ring is full is freed by its own thread (share in freed_locally)
// on 1, 2, 4 and 8 threads. The summary gives the ratios to glibc against the aims, and
// bookkeeping bytes per block.
// Quick run: morva_core_bench --benchmark_filter=Alloc/ --benchmark_min_time=0.1

#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <malloc.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Benchmarks/CoreBenchmarkSummary.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/IphoneNewLabelAllocator.h"
#include "Runtime/Core/Memory/LargeBlockHeader.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Threads/Thread.h"

namespace
{
    // [SECTION] Allocators under test
    typedef void* (*MallocFunction)(size_t);
    typedef void (*FreeFunction)(void*);
    typedef size_t (*UsableSizeFunction)(const void*);

    struct MiMalloc
    {
        MallocFunction malloc = nullptr;
        FreeFunction free = nullptr;
        UsableSizeFunction usableSize = nullptr;
    };

    MiMalloc& GetMiMalloc()
    {
        static MiMalloc mi = []() {
            MiMalloc m;
            if (void* library = dlopen("libmimalloc.so.2", RTLD_NOW | RTLD_LOCAL))
            {
                m.malloc = reinterpret_cast<MallocFunction>(dlsym(library, "mi_malloc"));
                m.free = reinterpret_cast<FreeFunction>(dlsym(library, "mi_free"));
                m.usableSize = reinterpret_cast<UsableSizeFunction>(dlsym(library, "mi_usable_size"));
                if (m.malloc == nullptr || m.free == nullptr)
                    m = MiMalloc();
            }
            return m;
        }();
        return mi;
    }

    BaseAllocator* DefaultHeap()
    {
        static BaseAllocator* heap = GetMemoryManager().GetAllocatorForLabel(kMemDefault);
        return heap;
    }

    template<MemLabelIdentifier Label>
    struct LabelRouting
    {
        static void* Allocate(size_t size) { return AllocateWithLabel(size, 16, Label); }
        static void Free(void* p) { FreeWithLabel(p, Label); }
    };
    typedef LabelRouting<kMemDefault> Label5;
    typedef LabelRouting<kMemTempAlloc> Label1;
    typedef LabelRouting<kMemTempJobAlloc> Label2;
    struct DirectHeap
    {
        static void* Allocate(size_t size) { return DefaultHeap()->Allocate(size, 16); }
        static void Free(void* p) { DefaultHeap()->Deallocate(p); }
    };
    struct GlobalNew
    {
        static void* Allocate(size_t size) { return ::operator new(size); }
        static void Free(void* p) { ::operator delete(p); }
    };
    struct SystemMalloc
    {
        static void* Allocate(size_t size) { return malloc(size); }
        static void Free(void* p) { free(p); }
    };
    struct MiMallocCalls
    {
        static void* Allocate(size_t size) { return GetMiMalloc().malloc(size); }
        static void Free(void* p) { GetMiMalloc().free(p); }
    };

    // MORVA_NEW of objects of 16 to 256 bytes, one type per 16-byte size. The types come
    // in turn, 16, 32, ... 256, like a frame that makes many kinds of objects (a type
    // drawn at random would time the mispredicted branch to its constructor, not the
    // allocation); the request's size is not used. Every type derives from one trivially
    // destructible base, which the delete goes through, as engine code deletes through a
    // base class.
    struct ObjectBase
    {
        unsigned char sizeClass;
    };
    template<size_t N>
    struct Object : ObjectBase
    {
        char bytes[N - sizeof(ObjectBase)];
    };
    static_assert(sizeof(Object<16>) == 16 && sizeof(Object<256>) == 256, "object sizes");
    template<size_t N>
    inline void* NewObject()
    {
        Object<N>* object = MORVA_NEW(Object<N>, kMemDefault);
        object->sizeClass = (unsigned char)(N / 16 - 1);
        return object;
    }
    struct MorvaNew
    {
        static void* Allocate(size_t)
        {
            static thread_local unsigned s_Next = 0;
            switch (s_Next++ & 15)
            {
                case 0: return NewObject<16>();
                case 1: return NewObject<32>();
                case 2: return NewObject<48>();
                case 3: return NewObject<64>();
                case 4: return NewObject<80>();
                case 5: return NewObject<96>();
                case 6: return NewObject<112>();
                case 7: return NewObject<128>();
                case 8: return NewObject<144>();
                case 9: return NewObject<160>();
                case 10: return NewObject<176>();
                case 11: return NewObject<192>();
                case 12: return NewObject<208>();
                case 13: return NewObject<224>();
                case 14: return NewObject<240>();
                default: return NewObject<256>();
            }
        }
        static void Free(void* p) { MORVA_DELETE(static_cast<ObjectBase*>(p), kMemDefault); }
    };

    // Benchmark threads other than the main one get a scratch stack for their run, as
    // engine threads do.
    class ScratchAttachment
    {
    public:
        ScratchAttachment()
        {
            m_Attached = !GetMemoryManager().GetAllocatorForLabel(kMemTempAlloc)->ServesCurrentThread();
            if (m_Attached)
                GetMemoryManager().AttachThread(256 * 1024);
        }
        ~ScratchAttachment()
        {
            if (m_Attached && !Thread::CurrentThreadIsMainThread())
                GetMemoryManager().DetachThread();
        }
        ScratchAttachment(const ScratchAttachment&) = delete;
        ScratchAttachment& operator=(const ScratchAttachment&) = delete;

    private:
        bool m_Attached;
    };

    // [SECTION] Workloads
    enum SizeMix { kSmall, kMixed };
    const size_t kSizeTableLength = 4096;
    const size_t kWindow = 1024;
    const size_t kRandomLive = 4096;
    const size_t kSlotTableLength = 65536;

    const std::vector<size_t>& Sizes(SizeMix mix)
    {
        static const std::vector<size_t> tables[2] = {
            []() {
                std::mt19937 random(20240601);
                std::uniform_int_distribution<size_t> pick(16, 256);
                std::vector<size_t> t(kSizeTableLength);
                for (size_t& s : t)
                    s = pick(random);
                return t;
            }(),
            []() {
                std::mt19937 random(20240602);
                std::uniform_real_distribution<double> exponent(4.0, 16.0);  // 16 B .. 64 KiB
                std::vector<size_t> t(kSizeTableLength);
                for (size_t& s : t)
                    s = (size_t)exp2(exponent(random));
                return t;
            }(),
        };
        return tables[mix];
    }

    // Which live block each step of the random pattern replaces.
    const std::vector<uint16_t>& RandomSlots()
    {
        static const std::vector<uint16_t> slots = []() {
            std::mt19937 random(20240603);
            std::uniform_int_distribution<unsigned> pick(0, kRandomLive - 1);
            std::vector<uint16_t> t(kSlotTableLength);
            for (uint16_t& s : t)
                s = (uint16_t)pick(random);
            return t;
        }();
        return slots;
    }

    template<class A>
    void Pairs(benchmark::State& state, SizeMix mix)
    {
        const std::vector<size_t>& sizes = Sizes(mix);
        size_t i = (size_t)state.thread_index() * 997;
        for (auto _ : state)
        {
            char* p = static_cast<char*>(A::Allocate(sizes[i++ % kSizeTableLength]));
            p[1] = 1;
            benchmark::DoNotOptimize(p);
            A::Free(p);
        }
        state.SetItemsProcessed(state.iterations());
    }

    template<class A>
    void Window(benchmark::State& state, SizeMix mix)
    {
        const std::vector<size_t>& sizes = Sizes(mix);
        size_t i = (size_t)state.thread_index() * 997;
        std::vector<char*> live(kWindow);
        for (char*& p : live)
        {
            p = static_cast<char*>(A::Allocate(sizes[i++ % kSizeTableLength]));
            p[1] = 1;
        }
        size_t slot = 0;
        for (auto _ : state)
        {
            A::Free(live[slot]);
            char* p = static_cast<char*>(A::Allocate(sizes[i++ % kSizeTableLength]));
            p[1] = 1;
            benchmark::DoNotOptimize(p);
            live[slot] = p;
            slot = (slot + 1) % kWindow;
        }
        for (char* p : live)
            A::Free(p);
        state.SetItemsProcessed(state.iterations());
    }

    template<class A>
    void RandomLifetimes(benchmark::State& state, SizeMix mix)
    {
        const std::vector<size_t>& sizes = Sizes(mix);
        const std::vector<uint16_t>& slots = RandomSlots();
        size_t i = (size_t)state.thread_index() * 997;
        size_t k = (size_t)state.thread_index() * 7919;
        std::vector<char*> live(kRandomLive);
        for (char*& p : live)
        {
            p = static_cast<char*>(A::Allocate(sizes[i++ % kSizeTableLength]));
            p[1] = 1;
        }
        for (auto _ : state)
        {
            const size_t slot = slots[k++ % kSlotTableLength];
            A::Free(live[slot]);
            char* p = static_cast<char*>(A::Allocate(sizes[i++ % kSizeTableLength]));
            p[1] = 1;
            benchmark::DoNotOptimize(p);
            live[slot] = p;
        }
        for (char* p : live)
            A::Free(p);
        state.SetItemsProcessed(state.iterations());
    }

    // [SECTION] Cross-thread hand-off
    // Thread i hands its blocks to thread i + 1 (mod the thread count) through ring i and
    // frees what arrives in ring i - 1. A thread whose ring is full frees from its input
    // meanwhile, so a cycle of full rings always drains.
    const int kMaxThreads = 8;
    const unsigned kRingSize = 1024;
    struct alignas(64) HandOffRing
    {
        void* slots[kRingSize];
        alignas(64) std::atomic<unsigned> head{ 0 };  // consumer
        alignas(64) std::atomic<unsigned> tail{ 0 };  // producer
        alignas(64) std::atomic<bool> producerDone{ false };

        bool Push(void* p)
        {
            unsigned t = tail.load(std::memory_order_relaxed);
            if (t - head.load(std::memory_order_acquire) == kRingSize)
                return false;
            slots[t % kRingSize] = p;
            tail.store(t + 1, std::memory_order_release);
            return true;
        }
        void* Pop()
        {
            unsigned h = head.load(std::memory_order_relaxed);
            if (h == tail.load(std::memory_order_acquire))
                return nullptr;
            void* p = slots[h % kRingSize];
            head.store(h + 1, std::memory_order_release);
            return p;
        }
    };
    HandOffRing s_Rings[kMaxThreads];

    template<class A>
    void CrossThread(benchmark::State& state, SizeMix mix)
    {
        const std::vector<size_t>& sizes = Sizes(mix);
        const int threads = state.threads();
        const int self = state.thread_index();
        HandOffRing& out = s_Rings[self];
        HandOffRing& in = s_Rings[(self + threads - 1) % threads];
        size_t i = (size_t)self * 997;
        int64_t local = 0;
        for (auto _ : state)
        {
            char* p = static_cast<char*>(A::Allocate(sizes[i++ % kSizeTableLength]));
            p[0] = 1;
            // A full ring does not wait for its consumer (which may already wait for the
            // others at the end of the run, and whose waits would be timed here).
            if (!out.Push(p))
            {
                if (void* q = in.Pop())
                    A::Free(q);
                if (!out.Push(p))
                {
                    A::Free(p);
                    ++local;
                }
            }
            if (void* q = in.Pop())
                A::Free(q);
        }
        out.producerDone.store(true, std::memory_order_release);
        for (;;)
        {
            if (void* q = in.Pop())
            {
                A::Free(q);
                continue;
            }
            if (in.producerDone.load(std::memory_order_acquire) && in.head.load() == in.tail.load())
                break;
        }
        in.producerDone.store(false, std::memory_order_relaxed);  // for the next run; its producer is done
        state.counters["freed_locally"] = benchmark::Counter((double)local / (double)state.iterations(), benchmark::Counter::kAvgThreads);
        state.SetItemsProcessed(state.iterations());
    }

    enum Pattern { kPairs, kRandomPattern, kWindowPattern, kCrossThread, kPatternCount };

    template<class A>
    void Run(benchmark::State& state, Pattern pattern, SizeMix mix)
    {
        ScratchAttachment scratch;
        if (pattern == kWindowPattern)
            Window<A>(state, mix);
        else if (pattern == kRandomPattern)
            RandomLifetimes<A>(state, mix);
        else if (pattern == kCrossThread)
            CrossThread<A>(state, mix);
        else
            Pairs<A>(state, mix);
    }

    struct Candidate
    {
        const char* name;
        void (*run)(benchmark::State&, Pattern, SizeMix);
        bool patterns[kPatternCount];
        bool mixedSizes;
    };
    const Candidate kCandidates[] = {
        { "Label5", Run<Label5>, { true, true, true, true }, true },
        { "New", Run<MorvaNew>, { true, true, true, false }, false },
        { "Heap", Run<DirectHeap>, { true, true, true, false }, true },
        { "Label8", Run<GlobalNew>, { true, true, true, false }, true },
        { "Label1", Run<Label1>, { true, false, false, false }, true },
        { "Label2", Run<Label2>, { true, true, true, true }, true },
        { "Malloc", Run<SystemMalloc>, { true, true, true, true }, true },
        { "MiMalloc", Run<MiMallocCalls>, { true, true, true, true }, true },
    };
    const char* const kPatterns[kPatternCount] = { "pairs", "random4096", "window1024", "crossthread" };
    const char* const kMixes[2] = { "small", "mixed" };
    const int kThreadCounts[] = { 1, 2, 4, 8 };

    std::string RunName(const char* allocator, int pattern, int mix)
    {
        return std::string("Alloc/") + allocator + "/" + kPatterns[pattern] + "/" + kMixes[mix];
    }

    std::string ThreadRunName(const char* allocator, int pattern, int mix, int threads)
    {
        return RunName(allocator, pattern, mix) + "/real_time/threads:" + std::to_string(threads);
    }

    // Routing cost: routed and direct pairs timed alternately, so both meet the same heap
    // state (which otherwise moves between runs and hides a few nanoseconds).
    template<class A>
    double TimePairs(const std::vector<size_t>& sizes, size_t& i, int count)
    {
        auto start = std::chrono::steady_clock::now();
        for (int k = 0; k < count; ++k)
        {
            char* p = static_cast<char*>(A::Allocate(sizes[i++ % kSizeTableLength]));
            p[1] = 1;
            benchmark::DoNotOptimize(p);
            A::Free(p);
        }
        return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }

    void RoutingCost(benchmark::State& state)
    {
        const std::vector<size_t>& sizes = Sizes(kSmall);
        const int kBatch = 256;
        size_t i = 0;
        double routed = 0, direct = 0;
        for (auto _ : state)
        {
            size_t j = i;
            routed += TimePairs<Label5>(sizes, i, kBatch);
            direct += TimePairs<DirectHeap>(sizes, j, kBatch);
        }
        const double pairs = (double)state.iterations() * kBatch;
        state.counters["routed_ns"] = routed / pairs;
        state.counters["direct_ns"] = direct / pairs;
        state.counters["routing_ns"] = (routed - direct) / pairs;
    }

    void RegisterAllocationBenchmarks()
    {
        for (const Candidate& c : kCandidates)
        {
            for (int pattern = 0; pattern < kPatternCount; ++pattern)
            {
                if (!c.patterns[pattern])
                    continue;
                for (int mix = 0; mix < 2; ++mix)
                {
                    if (mix == kMixed && !c.mixedSizes)
                        continue;
                    auto* b = benchmark::RegisterBenchmark(RunName(c.name, pattern, mix).c_str(),
                        [c, pattern, mix](benchmark::State& state) {
                            if (c.run == Run<MiMallocCalls> && GetMiMalloc().malloc == nullptr)
                            {
                                state.SkipWithError("libmimalloc.so.2 not found (install libmimalloc2.0)");
                                for (auto _ : state)
                                {
                                }
                                return;
                            }
                            c.run(state, (Pattern)pattern, (SizeMix)mix);
                        });
                    for (int threads : kThreadCounts)
                        b->Threads(threads);
                    b->UseRealTime();
                }
            }
        }
        benchmark::RegisterBenchmark("Alloc/RoutingCost/pairs/small", RoutingCost);
    }

    // [SECTION] Bookkeeping
    // Bytes per live block beyond the request, over one window of blocks: "own" is what
    // the allocator adds itself (headers, tables, as it counts them), "total" also holds
    // the system's slack under it (usable size + the 8-byte chunk header - request).
    struct Bookkeeping
    {
        const char* name;
        double own, total;  // < 0: not measured
    };

    size_t SystemHeld(void* block) { return malloc_usable_size(block) + 8; }

    std::vector<Bookkeeping> MeasureBookkeeping(SizeMix mix)
    {
        const std::vector<size_t>& sizes = Sizes(mix);
        std::vector<Bookkeeping> rows;
        std::vector<void*> blocks(kWindow);
        size_t requested = 0;
        for (size_t i = 0; i < kWindow; ++i)
            requested += sizes[i];
        auto perBlock = [](size_t bytes, size_t count) { return (double)bytes / (double)count; };

        // Label 5: 23 bytes and the address tables; the system block is size + 23.
        BaseAllocator* heap = DefaultHeap();
        size_t kept = heap->GetBookkeepingBytes(), held = 0;
        for (size_t i = 0; i < kWindow; ++i)
        {
            blocks[i] = AllocateWithLabel(sizes[i], 16, kMemDefault);
            held += SystemHeld(large_block::BlockStart(blocks[i]));
        }
        rows.push_back({ "Label5", perBlock(heap->GetBookkeepingBytes() - kept, kWindow),
                         perBlock(held - requested + (heap->GetBookkeepingBytes() - kept) - 23 * kWindow, kWindow) });
        for (void* p : blocks)
            FreeWithLabel(p, kMemDefault);

        // Label 8: the 16-byte header inside a system block.
        held = 0;
        for (size_t i = 0; i < kWindow; ++i)
        {
            blocks[i] = ::operator new(sizes[i]);
            held += SystemHeld(new_label_allocator::SystemBlockOf(blocks[i]));
        }
        rows.push_back({ "Label8", 16, perBlock(held - requested, kWindow) });
        for (void* p : blocks)
            ::operator delete(p);

        // Labels 1 and 2 bump upwards: headers and alignment padding are the gaps between
        // consecutive blocks (a jump to another block or the overflow label is left out).
        auto bumpRow = [&](const char* name, MemLabelIdentifier label, double own) {
            BaseAllocator* allocator = GetMemoryManager().GetAllocatorForLabel(label);
            const size_t kept = allocator->GetBookkeepingBytes();
            size_t count = 0, gaps = 0, gapBytes = 0, taken = 0;
            for (size_t i = 0; i < kWindow && taken + sizes[i] + 64 < 200 * 1024; ++i, ++count)  // fits either block
            {
                taken += sizes[i] + 64;
                blocks[i] = AllocateWithLabel(sizes[i], 16, label);
                if (i == 0)
                    continue;
                const ptrdiff_t step = static_cast<char*>(blocks[i]) - static_cast<char*>(blocks[i - 1]);
                if (step > (ptrdiff_t)sizes[i - 1] && step < (ptrdiff_t)sizes[i - 1] + 4096)
                {
                    ++gaps;
                    gapBytes += (size_t)step - sizes[i - 1];
                }
            }
            if (own < 0)
                own = perBlock(allocator->GetBookkeepingBytes() - kept, count);
            rows.push_back({ name, own, gaps > 0 ? perBlock(gapBytes, gaps) : -1.0 });
            for (size_t i = count; i-- > 0;)
                FreeWithLabel(blocks[i], label);
        };
        bumpRow("Label1", kMemTempAlloc, -1);  // the stack counts its headers
        bumpRow("Label2", kMemTempJobAlloc, 16);

        // glibc: its chunk header; usable size + header in total.
        held = 0;
        for (size_t i = 0; i < kWindow; ++i)
        {
            blocks[i] = malloc(sizes[i]);
            held += SystemHeld(blocks[i]);
        }
        rows.push_back({ "Malloc", 8, perBlock(held - requested, kWindow) });
        for (void* p : blocks)
            free(p);

        // mimalloc: size-class rounding (its page metadata is not per block).
        if (GetMiMalloc().usableSize != nullptr)
        {
            held = 0;
            for (size_t i = 0; i < kWindow; ++i)
            {
                blocks[i] = GetMiMalloc().malloc(sizes[i]);
                held += GetMiMalloc().usableSize(blocks[i]);
            }
            rows.push_back({ "MiMalloc", 0, perBlock(held - requested, kWindow) });
            for (void* p : blocks)
                GetMiMalloc().free(p);
        }
        return rows;
    }

    // [SECTION] Allocation summary
    void PrintAllocationTable(const BenchmarkMedians& m)
    {
        printf("\nAllocation: wall-clock ns per allocate+free, all threads together (so 1 / throughput),\n"
               "median of the repetitions, ratio to glibc malloc in brackets\n");
        printf("%-24s %8s", "workload", "threads");
        for (const Candidate& c : kCandidates)
            printf(" %20s", c.name);
        printf("\n");
        for (int pattern = 0; pattern < kPatternCount; ++pattern)
        {
            for (int mix = 0; mix < 2; ++mix)
            {
                for (int threads : kThreadCounts)
                {
                    const double baseline = m.Ns(ThreadRunName("Malloc", pattern, mix, threads));
                    bool any = false;
                    for (const Candidate& c : kCandidates)
                        any = any || m.Ns(ThreadRunName(c.name, pattern, mix, threads)) > 0;
                    if (!any)
                        continue;
                    std::string workload = std::string(kPatterns[pattern]) + "/" + kMixes[mix];
                    printf("%-24s %8d", workload.c_str(), threads);
                    for (const Candidate& c : kCandidates)
                    {
                        double t = m.Ns(ThreadRunName(c.name, pattern, mix, threads));
                        if (t < 0)
                            printf(" %20s", "-");
                        else
                            printf(" %10.1f (%5.2fx)", t, baseline > 0 ? t / baseline : 0.0);
                    }
                    printf("\n");
                }
            }
        }
    }

    // "value (aim)", or "-" when a run is missing.
    void PrintRatio(const char* what, double ratio, const char* aim, bool met)
    {
        if (ratio < 0)
            printf("  %-58s -\n", what);
        else
            printf("  %-58s %6.2f  aim %-8s %s\n", what, ratio, aim, met ? "met" : "MISSED");
    }
}

void PrintAllocationSummary(const BenchmarkMedians& m)
{
    if (!m.HasPrefix("Alloc/"))
        return;
    PrintAllocationTable(m);
    auto ratio = [&](const char* allocator, int pattern, int mix, int threads) {
        return BenchmarkMedians::Ratio(m.Ns(ThreadRunName(allocator, pattern, mix, threads)),
                                       m.Ns(ThreadRunName("Malloc", pattern, mix, threads)));
    };

    printf("\nAllocation aims (time ratio to glibc malloc, below 1 is faster; small = 16-256 B):\n");
    char what[128];
    for (const char* allocator : { "Label5", "New" })
    {
        for (int threads : { 1, 8 })
        {
            const double limit = threads == 1 ? 1.5 : 2.0;
            double r = ratio(allocator, kPairs, kSmall, threads);
            snprintf(what, sizeof(what), "%s pairs/small, %d thread%s", allocator, threads, threads > 1 ? "s" : "");
            PrintRatio(what, r, threads == 1 ? "<= 1.5" : "<= 2", r >= 0 && r <= limit);
        }
        for (int threads : { 1, 8 })
        {
            double r = ratio(allocator, kRandomPattern, kSmall, threads);
            snprintf(what, sizeof(what), "%s random4096/small, %d thread%s", allocator, threads, threads > 1 ? "s" : "");
            PrintRatio(what, r, "<= 2", r >= 0 && r <= 2.0);
        }
    }
    for (int pattern : { (int)kPairs, (int)kWindowPattern })
        for (int mix = 0; mix < 2; ++mix)
            for (int threads : kThreadCounts)
            {
                double r = ratio("Label8", pattern, mix, threads);
                snprintf(what, sizeof(what), "global new %s/%s, %d thread%s", kPatterns[pattern], kMixes[mix], threads,
                         threads > 1 ? "s" : "");
                PrintRatio(what, r, "<= 1.3", r >= 0 && r <= 1.3);
            }
    const double routing = m.Counter("Alloc/RoutingCost/pairs/small", "routing_ns");
    if (routing > -1.0)
        printf("  %-58s %6.1f  aim %-8s %s\n", "routing ns over the heap (label 5 pairs, 1 thread)", routing, "<= 5 ns",
               routing <= 5.0 ? "met" : "MISSED");

    const double single = m.Ns(ThreadRunName("Label1", kPairs, kSmall, 1));
    for (int threads : kThreadCounts)
    {
        double r = ratio("Label1", kPairs, kSmall, threads);
        snprintf(what, sizeof(what), "label 1 pairs/small, %d thread%s: times faster than glibc", threads, threads > 1 ? "s" : "");
        PrintRatio(what, r > 0 ? 1.0 / r : -1.0, ">= 4", r > 0 && 1.0 / r >= 4.0);
    }
    for (int threads : kThreadCounts)
    {
        double t = m.Ns(ThreadRunName("Label1", kPairs, kSmall, threads));
        double perThread = BenchmarkMedians::Ratio(t * threads, single);
        snprintf(what, sizeof(what), "label 1 ns per op per thread, %d over 1 thread", threads);
        PrintRatio(what, perThread, "<= 1.3", perThread >= 0 && perThread <= 1.3);
    }
    for (int mix = 0; mix < 2; ++mix)
    {
        double r = ratio("Label2", kCrossThread, mix, 4);
        snprintf(what, sizeof(what), "label 2 crossthread/%s, 4 threads", kMixes[mix]);
        PrintRatio(what, r, "<= 2", r >= 0 && r <= 2.0);
    }
    printf("  (mimalloc for scale: pairs/small 1 thread %.2f, 8 threads %.2f; random4096/small 1 thread %.2f, 8 threads %.2f)\n",
           ratio("MiMalloc", kPairs, kSmall, 1), ratio("MiMalloc", kPairs, kSmall, 8), ratio("MiMalloc", kRandomPattern, kSmall, 1),
           ratio("MiMalloc", kRandomPattern, kSmall, 8));

    printf("\nBookkeeping bytes per block beyond the request (window of %zu blocks): own (headers, tables) /\n"
           "total (with the system's slack under it: usable size + 8-byte chunk header - request)\n", kWindow);
    for (int mix = 0; mix < 2; ++mix)
    {
        printf("  %-6s", kMixes[mix]);
        for (const Bookkeeping& b : MeasureBookkeeping((SizeMix)mix))
        {
            printf(" | %s %.1f / ", b.name, b.own);
            if (b.total < 0)
                printf("-");
            else
                printf("%.1f", b.total);
        }
        printf("\n");
    }
    if (GetMiMalloc().malloc == nullptr)
        printf("mimalloc: libmimalloc.so.2 not found, its runs were skipped\n");
}

namespace
{
    // [SECTION] Program summary
    // Collects every run, repetitions included; aggregates other than the median are
    // left to the console.
    class RecordingReporter : public benchmark::ConsoleReporter
    {
    public:
        void ReportRuns(const std::vector<Run>& runs) override
        {
            for (const Run& run : runs)
            {
                if (run.error_occurred)
                    continue;
                const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
                if (run.run_type != Run::RT_Iteration && !median)
                    continue;
                std::string name = run.run_name.str();
                // Aggregates only: the median stands for its repetitions.
                std::vector<double>& times = medians.nanoseconds[name];
                if (median)
                    times.clear();
                else if (!medianSeen[name].empty())
                    continue;
                times.push_back(run.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                                benchmark::GetTimeUnitMultiplier(run.time_unit));
                for (const auto& counter : run.counters)
                {
                    std::vector<double>& values = medians.counters[name][counter.first];
                    if (median)
                        values.clear();
                    values.push_back(counter.second.value);
                }
                if (median)
                    medianSeen[name] = "yes";
            }
            ConsoleReporter::ReportRuns(runs);
        }
        BenchmarkMedians medians;
        std::map<std::string, std::string> medianSeen;
    };

    bool HasFlag(int argc, char** argv, const char* flag)
    {
        const size_t length = strlen(flag);
        for (int i = 1; i < argc; ++i)
            if (strncmp(argv[i], flag, length) == 0)
                return true;
        return false;
    }
}

int main(int argc, char** argv)
{
    MemoryManager& memory = GetMemoryManager();
    memory.AttachThread(1024 * 1024);

    // Interleaved repetitions by default: see CoreBenchmarkSummary.h.
    std::vector<char*> arguments(argv, argv + argc);
    static char repetitions[] = "--benchmark_repetitions=5";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    if (!HasFlag(argc, argv, "--benchmark_repetitions"))
        arguments.push_back(repetitions);
    if (!HasFlag(argc, argv, "--benchmark_enable_random_interleaving"))
        arguments.push_back(interleave);
    if (!HasFlag(argc, argv, "--benchmark_report_aggregates_only") && !HasFlag(argc, argv, "--benchmark_display_aggregates_only"))
        arguments.push_back(aggregates);
    int count = (int)arguments.size();

    RegisterAllocationBenchmarks();
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintAllocationSummary(reporter.medians);
    PrintJobsSummary(reporter.medians);
    PrintStreamSummary(reporter.medians);
    benchmark::Shutdown();
    return 0;
}
