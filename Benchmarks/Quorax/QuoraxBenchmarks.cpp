// The managed runtime against the system allocator and a plain call:
//   New<T> of 16/32/64-byte objects and of 100-unit strings, collections included, against
//   malloc + free of the same sizes (aim: at least half the rate);
//   a full collection with 1M live small objects against freeing 1M malloc'd blocks (aim:
//   at most 3x), and with 1M live strings (no slower: their payloads are not scanned);
//   a resolved internal call against a call through a function pointer (aim: at most 1.2x).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "Platform/Quorax/Quorax.h"

using namespace quorax;

namespace
{
    class Object16 : public System::Object
    {
        QUORAX_CLASS(Object16, "Bench", "Object16", System::Object)
    };
    class Object32 : public System::Object
    {
        QUORAX_CLASS(Object32, "Bench", "Object32", System::Object)

    public:
        int64_t m_A, m_B;
    };
    class Object64 : public System::Object
    {
        QUORAX_CLASS(Object64, "Bench", "Object64", System::Object)

    public:
        int64_t m_Fields[6];
    };
    static_assert(sizeof(Object16) == 16 && sizeof(Object32) == 32 && sizeof(Object64) == 64);

    template<class T>
    void BM_New(benchmark::State& state)
    {
        for (auto _ : state)
            benchmark::DoNotOptimize(New<T>().Get());
        state.SetItemsProcessed(state.iterations());
    }

    template<size_t Size>
    void BM_MallocFree(benchmark::State& state)
    {
        for (auto _ : state)
        {
            void* block = malloc(Size);
            benchmark::DoNotOptimize(block);
            free(block);
        }
        state.SetItemsProcessed(state.iterations());
    }

    const char16_t* HundredUnits()
    {
        static char16_t units[100];
        for (int i = 0; i < 100; ++i)
            units[i] = (char16_t)(u'a' + i % 26);
        return units;
    }

    void BM_NewString100(benchmark::State& state)
    {
        const char16_t* units = HundredUnits();
        for (auto _ : state)
            benchmark::DoNotOptimize(QuoraxStringNewUTF16(units, 100));
        state.SetItemsProcessed(state.iterations());
    }

    void BM_MallocFreeString100(benchmark::State& state)
    {
        const char16_t* units = HundredUnits();
        for (auto _ : state)
        {
            // The same bytes: header, length, 100 units and the terminator.
            char* block = static_cast<char*>(malloc(20 + 2 * 101));
            memcpy(block + 20, units, 200);
            benchmark::DoNotOptimize(block);
            free(block);
        }
        state.SetItemsProcessed(state.iterations());
    }

    constexpr int kLive = 1000000;

    // 1M live objects (each also points at the next) held by one array in static storage.
    Ref<Array<Ref<Object32>>> s_LiveObjects;
    Ref<Array<Ref<QuoraxString>>> s_LiveStrings;

    void BM_CollectWith1MLiveObjects(benchmark::State& state)
    {
        s_LiveObjects = Array<Ref<Object32>>::New(kLive);
        for (int i = 0; i < kLive; ++i)
            s_LiveObjects->at(i) = New<Object32>();
        QuoraxGCCollect();
        for (auto _ : state)
            QuoraxGCCollect();
        s_LiveObjects = nullptr;
        QuoraxGCCollect();
    }

    void BM_CollectWith1MLiveStrings(benchmark::State& state)
    {
        const char16_t* units = HundredUnits();
        s_LiveStrings = Array<Ref<QuoraxString>>::New(kLive);
        for (int i = 0; i < kLive; ++i)
            s_LiveStrings->at(i) = Ref<QuoraxString>(QuoraxStringNewUTF16(units, 1 + i % 24));
        QuoraxGCCollect();
        for (auto _ : state)
            QuoraxGCCollect();
        s_LiveStrings = nullptr;
        QuoraxGCCollect();
    }

    void BM_Free1MMallocBlocks(benchmark::State& state)
    {
        std::vector<void*> blocks(kLive);
        for (auto _ : state)
        {
            state.PauseTiming();
            for (void*& block : blocks)
                block = malloc(32);
            state.ResumeTiming();
            for (void* block : blocks)
                free(block);
        }
    }

    __attribute__((noinline)) int32_t Add(int32_t a, int32_t b) { return a + b; }

    int32_t CallThroughInternalCall(int32_t a)
    {
        return QUORAX_ICALL("Bench.Native::Add(System.Int32,System.Int32)", int32_t (*)(int32_t, int32_t))(a, 1);
    }

    void BM_ResolvedInternalCall(benchmark::State& state)
    {
        QuoraxAddInternalCall("Bench.Native::Add", reinterpret_cast<const void*>(&Add));
        int32_t x = CallThroughInternalCall(0);  // resolves
        for (auto _ : state)
        {
            x = CallThroughInternalCall(x);
            benchmark::DoNotOptimize(x);
        }
    }

    int32_t (*volatile s_Function)(int32_t, int32_t) = &Add;

    void BM_FunctionPointerCall(benchmark::State& state)
    {
        int32_t (*function)(int32_t, int32_t) = s_Function;
        int32_t x = 0;
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(function);  // an indirect call every time
            x = function(x, 1);
            benchmark::DoNotOptimize(x);
        }
    }
}

BENCHMARK(BM_New<Object16>);
BENCHMARK(BM_MallocFree<16>);
BENCHMARK(BM_New<Object32>);
BENCHMARK(BM_MallocFree<32>);
BENCHMARK(BM_New<Object64>);
BENCHMARK(BM_MallocFree<64>);
BENCHMARK(BM_NewString100);
BENCHMARK(BM_MallocFreeString100);
BENCHMARK(BM_CollectWith1MLiveObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollectWith1MLiveStrings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Free1MMallocBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResolvedInternalCall);
BENCHMARK(BM_FunctionPointerCall);
