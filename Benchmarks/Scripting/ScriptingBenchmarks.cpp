// The scripting bridge against plain C++:
//   ScriptingInvocation of an instance method with no and with two arguments against a C++
//   virtual call of the same method (aim: at most 4x);
//   ScriptingStringToCore of 100- and 499-unit strings into a kept engine string against the
//   core's UTF-16 -> UTF-8 converter alone into a kept buffer (aim: at most 1.1x, no
//   allocation: the counters report reallocations of the target and TempAlloc use).
#include <benchmark/benchmark.h>

#include <string>

#include "Platform/Quorax/Quorax.h"
#include "Runtime/Core/Memory/TLSAllocator.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/UTFConversion.h"
#include "Runtime/Scripting/ManagedClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

using namespace quorax;

namespace Bench
{
    class Worker : public System::Object
    {
        QUORAX_CLASS(Worker, "Bench", "Worker", System::Object)

    public:
        [[gnu::noinline]] virtual void Tick() { ++m_Count; }
        [[gnu::noinline]] virtual void Add(int32_t a, int32_t b) { m_Count += a ^ b; }
        int64_t m_Count;
    };
}

QUORAX_REGISTER(Bench::Worker, "Bench.dll")
{
    QUORAX_FIELD(m_Count);
    QUORAX_METHOD(Tick);
    QUORAX_METHOD(Add);
}

namespace
{
    ScriptingClassPtr WorkerClass()
    {
        return reinterpret_cast<ScriptingClassPtr>(const_cast<QuoraxClass*>(ClassOf<Bench::Worker>()));
    }

    // [SECTION] Invocation
    void BM_VirtualCallNoArguments(benchmark::State& state)
    {
        Ref<Bench::Worker> worker = New<Bench::Worker>();
        Bench::Worker* target = worker.Get();
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(target);
            target->Tick();
        }
        benchmark::DoNotOptimize(worker->m_Count);
        state.SetItemsProcessed(state.iterations());
    }

    void BM_InvocationNoArguments(benchmark::State& state)
    {
        Ref<Bench::Worker> worker = New<Bench::Worker>();
        ScriptingObjectPtr target = reinterpret_cast<ScriptingObjectPtr>(worker.GetObject());
        const ScriptingMethod tick = FindMethodByName(WorkerClass(), "Tick", 0, kSearchAnyMethod);
        for (auto _ : state)
        {
            ScriptingInvocation invocation(target, tick);
            ScriptingExceptionPtr exception = nullptr;
            benchmark::DoNotOptimize(invocation.Invoke(exception));
        }
        benchmark::DoNotOptimize(worker->m_Count);
        state.SetItemsProcessed(state.iterations());
    }

    void BM_VirtualCallTwoArguments(benchmark::State& state)
    {
        Ref<Bench::Worker> worker = New<Bench::Worker>();
        Bench::Worker* target = worker.Get();
        int32_t a = 3, b = 5;
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(target);
            benchmark::DoNotOptimize(a);
            target->Add(a, b);
        }
        benchmark::DoNotOptimize(worker->m_Count);
        state.SetItemsProcessed(state.iterations());
    }

    void BM_InvocationTwoArguments(benchmark::State& state)
    {
        Ref<Bench::Worker> worker = New<Bench::Worker>();
        ScriptingObjectPtr target = reinterpret_cast<ScriptingObjectPtr>(worker.GetObject());
        const ScriptingMethod add = FindMethodByName(WorkerClass(), "Add", 2, kSearchAnyMethod);
        int32_t a = 3, b = 5;
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(a);
            ScriptingInvocation invocation(target, add);
            invocation.AddInt(a);
            invocation.AddInt(b);
            ScriptingExceptionPtr exception = nullptr;
            benchmark::DoNotOptimize(invocation.Invoke(exception));
        }
        benchmark::DoNotOptimize(worker->m_Count);
        state.SetItemsProcessed(state.iterations());
    }

    BENCHMARK(BM_VirtualCallNoArguments);
    BENCHMARK(BM_InvocationNoArguments);
    BENCHMARK(BM_VirtualCallTwoArguments);
    BENCHMARK(BM_InvocationTwoArguments);

    // [SECTION] Strings
    Ref<QuoraxString> MixedText(int units)
    {
        // Latin, accented and CJK units: one, two and three UTF-8 bytes.
        static const char16_t kUnits[] = { u'a', u'b', 0x00E9, u'c', 0x4E2D, u'd', 0x6587, u' ' };
        std::u16string text;
        for (int i = 0; i < units; ++i)
            text += kUnits[i % 8];
        return Ref<QuoraxString>(QuoraxStringNewUTF16(text.data(), units));
    }

    size_t ScratchPeak()
    {
        StackAllocator* scratch = TLSAllocator<StackAllocator>::GetCurrentThreadAllocator();
        return scratch != nullptr ? scratch->GetPeakUsedBytes() : 0;
    }

    void BM_CoreConverter(benchmark::State& state)
    {
        const int units = (int)state.range(0);
        Ref<QuoraxString> text = MixedText(units);
        char* buffer = static_cast<char*>(AllocateWithLabel(4 * (size_t)units, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__));
        for (auto _ : state)
        {
            size_t bytes = 0;
            ConvertUTF16ToUTF8(reinterpret_cast<const uint16_t*>(QuoraxStringChars(text.Get())), (size_t)QuoraxStringLength(text.Get()),
                               buffer, bytes);
            benchmark::DoNotOptimize(bytes);
            benchmark::ClobberMemory();
        }
        FreeWithLabel(buffer, kMemDefault);
        state.SetItemsProcessed(state.iterations());
    }

    void BM_ScriptingStringToCore(benchmark::State& state)
    {
        const int units = (int)state.range(0);
        Ref<QuoraxString> text = MixedText(units);
        ScriptingStringPtr string = reinterpret_cast<ScriptingStringPtr>(text.Get());
        core::string out(kMemString);
        ScriptingStringToCoreString(string, out);  // the target's capacity, once
        const char* storage = out.c_str();
        const size_t scratchBefore = ScratchPeak();
        int64_t reallocations = 0;
        for (auto _ : state)
        {
            ScriptingStringToCoreString(string, out);
            reallocations += out.c_str() != storage ? 1 : 0;
            storage = out.c_str();
            benchmark::DoNotOptimize(out.size());
            benchmark::ClobberMemory();
        }
        state.counters["reallocations"] = (double)reallocations;
        state.counters["tempalloc_bytes"] = (double)(ScratchPeak() - scratchBefore);
        state.SetItemsProcessed(state.iterations());
    }

    BENCHMARK(BM_CoreConverter)->Arg(100)->Arg(499);
    BENCHMARK(BM_ScriptingStringToCore)->Arg(100)->Arg(499);
}
