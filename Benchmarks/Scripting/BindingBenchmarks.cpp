// Internal calls against plain C++:
//   a managed stub calling an internal call that converts its engine-object receiver and
//   returns an int, against a direct C++ call of the same engine function (aim: at most 2x);
//   a binding taking a 100-unit string argument (aim: no allocation; the counters report
//   holders whose text was not in their own buffer and TempAlloc use).
#include <benchmark/benchmark.h>

#include <string>

#include "Platform/Quorax/Quorax.h"
#include "Platform/Quorax/QuoraxInternalCall.h"
#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Core/Memory/TLSAllocator.h"
#include "Runtime/Scripting/Bindings/BindingConventions.h"

using namespace quorax;

namespace
{
    // The engine side: an object behind a wrapper, and its operation.
    struct Counter
    {
        [[gnu::noinline]] int32_t GetValue() { return ++value; }
        int32_t value;
    };

    int32_t Counter_get_value(ScriptingObjectPtr self)
    {
        return ScriptingObjectToNative<Counter>(self)->GetValue();
    }

    const char* s_LastText = nullptr;
    int32_t Counter_Measure(ScriptingObjectPtr self, ScriptingStringPtr text)
    {
        Counter* counter = ScriptingObjectToNative<Counter>(self);
        ScriptingStringArgument argument(text);
        s_LastText = argument.c_str();
        return counter->GetValue() + (int32_t)argument.size();
    }

    void RegisterBindings()
    {
        RegisterInternalCall("Bench.CounterWrapper::get_value", reinterpret_cast<const void*>(&Counter_get_value));
        RegisterInternalCall("Bench.CounterWrapper::Measure", reinterpret_cast<const void*>(&Counter_Measure));
    }
}

namespace Bench
{
    // The managed wrapper: its first field is the engine object's address.
    class CounterWrapper : public System::Object
    {
        QUORAX_CLASS(CounterWrapper, "Bench", "CounterWrapper", System::Object)

    public:
        [[gnu::noinline]] int32_t get_value()
        {
            return QUORAX_ICALL("Bench.CounterWrapper::get_value()", int32_t (*)(CounterWrapper*))(this);
        }
        [[gnu::noinline]] int32_t Measure(Ref<System::String> text)
        {
            return QUORAX_ICALL("Bench.CounterWrapper::Measure(System.String)", int32_t (*)(CounterWrapper*, QuoraxString*))(this, text.Get());
        }
        void* m_CachedPtr;
    };
}

QUORAX_REGISTER(Bench::CounterWrapper, "Bench.dll")
{
    QUORAX_FIELD(m_CachedPtr);
    QUORAX_METHOD(get_value);
    QUORAX_METHOD(Measure);
}

namespace
{
    Ref<Bench::CounterWrapper> Wrap(Counter* counter)
    {
        RegisterBindings();
        Ref<Bench::CounterWrapper> wrapper = New<Bench::CounterWrapper>();
        wrapper->m_CachedPtr = counter;
        return wrapper;
    }

    void BM_DirectEngineCall(benchmark::State& state)
    {
        Counter counter{ 0 };
        Counter* target = &counter;
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(target);
            benchmark::DoNotOptimize(target->GetValue());
        }
        state.SetItemsProcessed(state.iterations());
    }

    void BM_InternalCallWithReceiver(benchmark::State& state)
    {
        Counter counter{ 0 };
        Ref<Bench::CounterWrapper> wrapper = Wrap(&counter);
        Bench::CounterWrapper* target = wrapper.Get();
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(target);
            benchmark::DoNotOptimize(target->get_value());
        }
        if (counter.value != (int32_t)state.iterations())
            state.SkipWithError("the binding did not reach the engine object");
        state.SetItemsProcessed(state.iterations());
    }

    size_t ScratchPeak()
    {
        StackAllocator* scratch = TLSAllocator<StackAllocator>::GetCurrentThreadAllocator();
        return scratch != nullptr ? scratch->GetPeakUsedBytes() : 0;
    }

    void BM_InternalCallWithStringArgument(benchmark::State& state)
    {
        const int units = (int)state.range(0);
        std::u16string text;
        for (int i = 0; i < units; ++i)
            text += (char16_t)(i % 3 == 0 ? 0x00E9 : u'a' + i % 26);
        Ref<System::String> string(QuoraxStringNewUTF16(text.data(), units));
        Counter counter{ 0 };
        Ref<Bench::CounterWrapper> wrapper = Wrap(&counter);
        const size_t scratchBefore = ScratchPeak();
        int64_t outsideHolder = 0;
        for (auto _ : state)
        {
            char marker;
            benchmark::DoNotOptimize(wrapper->Measure(string));
            // The holder lived in the binding's frame, below this one on the stack.
            const uintptr_t at = reinterpret_cast<uintptr_t>(s_LastText);
            outsideHolder += at >= reinterpret_cast<uintptr_t>(&marker) || at + 64 * 1024 < reinterpret_cast<uintptr_t>(&marker) ? 1 : 0;
        }
        state.counters["outside_holder"] = (double)outsideHolder;
        state.counters["tempalloc_bytes"] = (double)(ScratchPeak() - scratchBefore);
        state.SetItemsProcessed(state.iterations());
    }

    BENCHMARK(BM_DirectEngineCall);
    BENCHMARK(BM_InternalCallWithReceiver);
    BENCHMARK(BM_InternalCallWithStringArgument)->Arg(100)->Arg(600);
}
