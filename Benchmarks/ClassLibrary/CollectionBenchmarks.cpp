// The class library's collections and iterators against their C++ counterparts (aim: at most
// 1.5x each):
//   a string-keyed Dictionary (insert, lookup with keys of equal text) against
//   std::unordered_map<std::u16string, int32_t>;
//   List<int32_t> (growing from empty, reading by index, range-for) against std::vector;
//   an iterator coroutine's MoveNext against a hand-written state machine doing the same.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"

using namespace quorax;
using System::Collections::Generic::Dictionary;
using System::Collections::Generic::List;

namespace
{
    // Every pass of a benchmark does a fixed amount of work, and after the loop the pass count
    // times one of these constants is reported as items. The time per item of a managed benchmark
    // can then be set directly against its C++ twin, which uses the same constant. A loop bound
    // and the SetItemsProcessed call of its benchmark must change together.
    constexpr int32_t kKeys = 1000;
    constexpr int32_t kElements = 10000;
    constexpr int32_t kSteps = 1000;

    // The same i gives the same text each time, and different i give different texts: 0 is
    // "player.0.score", 1 is "player.7919.score", 2 is "player.15838.score". The largest product,
    // 999 * 7919 = 7911081, fits an int32_t. Copying char by char into UTF-16 is right only while
    // the text stays ASCII.
    std::u16string KeyText(int32_t i)
    {
        std::string ascii = "player." + std::to_string(i * 7919) + ".score";
        return std::u16string(ascii.begin(), ascii.end());
    }

    // Two sets of managed keys with the same texts: lookups never find the inserted object itself.
    struct Keys
    {
        // Both arrays exist before the constructor body runs, since member initialisers go first,
        // so the loop only fills their slots.
        Ref<Array<Ref<QuoraxString>>> inserted = Array<Ref<QuoraxString>>::New(kKeys);
        Ref<Array<Ref<QuoraxString>>> probes = Array<Ref<QuoraxString>>::New(kKeys);
        std::vector<std::u16string> text, probeText;
        Keys()
        {
            for (int32_t i = 0; i < kKeys; ++i)
            {
                // Four separate strings are made per index, all of equal text: two std::u16string
                // for the map's insert and find, two managed strings for the Dictionary's. A hit
                // therefore has to come from comparing text, on either side.
                text.push_back(KeyText(i));
                probeText.push_back(KeyText(i));
                inserted->data()[i] = Ref<QuoraxString>(QuoraxStringNewUTF16(text.back().data(), (int32_t)text.back().size()));
                probes->data()[i] = Ref<QuoraxString>(QuoraxStringNewUTF16(text.back().data(), (int32_t)text.back().size()));
            }
        }
    };

    void BM_DictionaryInsert(benchmark::State& state)
    {
        Keys keys;
        for (auto _ : state)
        {
            // A new dictionary per pass, so growing from empty is part of the measured time.
            Ref<Dictionary<Ref<QuoraxString>, int32_t>> d = New<Dictionary<Ref<QuoraxString>, int32_t>>();
            // set_Item is matched with operator[] in the map version: both insert a key or
            // overwrite its value. The keys are built before the loop and cost nothing here.
            for (int32_t i = 0; i < kKeys; ++i)
                d->set_Item(keys.inserted->data()[i], i);
            benchmark::DoNotOptimize(d.Get());
        }
        state.SetItemsProcessed(state.iterations() * kKeys);
    }
    BENCHMARK(BM_DictionaryInsert);

    void BM_UnorderedMapInsert(benchmark::State& state)
    {
        Keys keys;
        for (auto _ : state)
        {
            // The map is destroyed at the end of each pass, so freeing its nodes and key copies is
            // timed along with the inserts.
            std::unordered_map<std::u16string, int32_t> m;
            for (int32_t i = 0; i < kKeys; ++i)
                m[keys.text[(size_t)i]] = i;
            benchmark::DoNotOptimize(m.size());
        }
        state.SetItemsProcessed(state.iterations() * kKeys);
    }
    BENCHMARK(BM_UnorderedMapInsert);

    void BM_DictionaryLookup(benchmark::State& state)
    {
        Keys keys;
        Ref<Dictionary<Ref<QuoraxString>, int32_t>> d = New<Dictionary<Ref<QuoraxString>, int32_t>>();
        // Filled once outside the timed loop, so only lookups are measured.
        for (int32_t i = 0; i < kKeys; ++i)
            d->Add(keys.inserted->data()[i], i);
        for (auto _ : state)
        {
            int64_t sum = 0;
            for (int32_t i = 0; i < kKeys; ++i)
            {
                int32_t value;
                // value has no initial value and is read only after TryGetValue returned true.
                // Every probe has an inserted twin, so this measures hits only, and sum should
                // reach 0 + 1 + ... + 999 = 499500.
                if (d->TryGetValue(keys.probes->data()[i], value))
                    sum += value;
            }
            benchmark::DoNotOptimize(sum);
        }
        state.SetItemsProcessed(state.iterations() * kKeys);
    }
    BENCHMARK(BM_DictionaryLookup);

    void BM_UnorderedMapLookup(benchmark::State& state)
    {
        Keys keys;
        std::unordered_map<std::u16string, int32_t> m;
        for (int32_t i = 0; i < kKeys; ++i)
            m.emplace(keys.text[(size_t)i], i);
        for (auto _ : state)
        {
            int64_t sum = 0;
            for (int32_t i = 0; i < kKeys; ++i)
            {
                // probeText holds its own copies of the key texts, as probes does for the
                // Dictionary, so find compares characters in a different buffer from the stored
                // key.
                auto it = m.find(keys.probeText[(size_t)i]);
                if (it != m.end())
                    sum += it->second;
            }
            benchmark::DoNotOptimize(sum);
        }
        state.SetItemsProcessed(state.iterations() * kKeys);
    }
    BENCHMARK(BM_UnorderedMapLookup);

    // Growing from empty: the managed side allocates zeroed arrays on the collected heap, the
    // C++ side reuses freed blocks of the system allocator.
    void BM_ListGrow(benchmark::State& state)
    {
        for (auto _ : state)
        {
            // Made inside the loop: a list kept between passes would have grown already, which is
            // what BM_ListRefill measures.
            Ref<List<int32_t>> l = New<List<int32_t>>();
            for (int32_t i = 0; i < kElements; ++i)
                l->Add(i);
            benchmark::DoNotOptimize(l.Get());
        }
        state.SetItemsProcessed(state.iterations() * kElements);
    }
    BENCHMARK(BM_ListGrow);

    void BM_VectorGrow(benchmark::State& state)
    {
        for (auto _ : state)
        {
            // No reserve, so push_back reallocates and copies its way up to kElements, the
            // counterpart of the list's growth.
            std::vector<int32_t> v;
            for (int32_t i = 0; i < kElements; ++i)
                v.push_back(i);
            benchmark::DoNotOptimize(v.data());
        }
        state.SetItemsProcessed(state.iterations() * kElements);
    }
    BENCHMARK(BM_VectorGrow);

    // Refilling a kept list, as per-frame result lists are used.
    void BM_ListRefill(benchmark::State& state)
    {
        Ref<List<int32_t>> l = New<List<int32_t>>();
        for (auto _ : state)
        {
            // Without this the list would gain another 10000 elements per pass instead of being
            // refilled to the same length.
            l->Clear();
            for (int32_t i = 0; i < kElements; ++i)
                l->Add(i);
            benchmark::DoNotOptimize(l.Get());
        }
        state.SetItemsProcessed(state.iterations() * kElements);
    }
    BENCHMARK(BM_ListRefill);

    void BM_VectorRefill(benchmark::State& state)
    {
        std::vector<int32_t> v;
        for (auto _ : state)
        {
            // clear keeps the vector's capacity, so from the second pass on no push_back
            // allocates.
            v.clear();
            for (int32_t i = 0; i < kElements; ++i)
                v.push_back(i);
            benchmark::DoNotOptimize(v.data());
        }
        state.SetItemsProcessed(state.iterations() * kElements);
    }
    BENCHMARK(BM_VectorRefill);

    void BM_ListIndex(benchmark::State& state)
    {
        Ref<List<int32_t>> l = New<List<int32_t>>();
        for (int32_t i = 0; i < kElements; ++i)
            l->Add(i);
        for (auto _ : state)
        {
            // The sum gives every read a use, and DoNotOptimize keeps the sum itself alive;
            // otherwise the loop could be removed. For 0 to 9999 it is 49995000.
            int64_t sum = 0;
            // get_Count is asked on each step, as v.size() is in the vector loop, so both pay for
            // their own loop condition.
            for (int32_t i = 0; i < l->get_Count(); ++i)
                sum += l->get_Item(i);
            benchmark::DoNotOptimize(sum);
        }
        state.SetItemsProcessed(state.iterations() * kElements);
    }
    BENCHMARK(BM_ListIndex);

    void BM_VectorIndex(benchmark::State& state)
    {
        std::vector<int32_t> v;
        for (int32_t i = 0; i < kElements; ++i)
            v.push_back(i);
        for (auto _ : state)
        {
            int64_t sum = 0;
            for (size_t i = 0; i < v.size(); ++i)
                sum += v.at(i);  // checked, as List's indexer is
            benchmark::DoNotOptimize(sum);
        }
        state.SetItemsProcessed(state.iterations() * kElements);
    }
    BENCHMARK(BM_VectorIndex);

    void BM_ListRangeFor(benchmark::State& state)
    {
        Ref<List<int32_t>> l = New<List<int32_t>>();
        for (int32_t i = 0; i < kElements; ++i)
            l->Add(i);
        for (auto _ : state)
        {
            int64_t sum = 0;
            // Range-for needs the list itself, not the Ref, hence the dereference. Its cost is
            // that of the list's begin and end iterators in place of get_Item.
            for (int32_t v : *l)
                sum += v;
            benchmark::DoNotOptimize(sum);
        }
        state.SetItemsProcessed(state.iterations() * kElements);
    }
    BENCHMARK(BM_ListRangeFor);

    void BM_VectorRangeFor(benchmark::State& state)
    {
        std::vector<int32_t> v;
        for (int32_t i = 0; i < kElements; ++i)
            v.push_back(i);
        for (auto _ : state)
        {
            int64_t sum = 0;
            // Plain iterators without the bounds check of at(), so this baseline is lower than the
            // one in BM_VectorIndex.
            for (int32_t x : v)
                sum += x;
            benchmark::DoNotOptimize(sum);
        }
        state.SetItemsProcessed(state.iterations() * kElements);
    }
    BENCHMARK(BM_VectorRangeFor);

    // What both enumerate: a fixed array of objects, one element per step.
    Ref<Array<Ref<System::Object>>> Elements()
    {
        static Ref<Array<Ref<System::Object>>> s_Elements;  // static storage: a root
        // Only the first call builds the array. The benchmarks call Elements ahead of their timed
        // loops, so the 1000 boxings are not measured, and all four walk the same objects.
        if (s_Elements.Get() == nullptr)
        {
            s_Elements = Array<Ref<System::Object>>::New(kSteps);
            for (int32_t i = 0; i < kSteps; ++i)
                s_Elements->data()[i] = Box(i);
        }
        return s_Elements;
    }

    // The parameter is taken by value so that the coroutine frame holds its own Ref; a reference
    // could dangle once the caller's variable is gone, as the body goes on running in later
    // MoveNext calls. The loop counter lives in the frame too, and is what HandWalk keeps in
    // m_Index.
    Ref<Iterator> Walk(Ref<Array<Ref<System::Object>>> elements)
    {
        for (int32_t i = 0; i < elements->get_Length(); ++i)
            co_yield elements->data()[i];
    }

    // The same sequence written by hand, as a compiler lowers an iterator method.
    class HandWalk final : public System::Object
    {
        QUORAX_CLASS(HandWalk, "Bench", "HandWalk", System::Object, System::Collections::IEnumerator)

    public:
        explicit HandWalk(Ref<Array<Ref<System::Object>>> elements) : m_Elements(elements) {}
        // State 0 is before the first call, 1 is under way, 2 is finished. With three elements,
        // the calls give indices 0, 1 and 2 and return true; the fourth reaches index 3, moves to
        // state 2 and returns false, and later calls end in the default case without touching the
        // index.
        bool MoveNext()
        {
            switch (m_State)
            {
                case 0:
                    m_Index = 0;
                    m_State = 1;
                    break;
                case 1:
                    ++m_Index;
                    break;
                default:
                    return false;
            }
            // Both live states share this test, so an empty array returns false on the very first
            // call.
            if (m_Index < m_Elements->get_Length())
            {
                m_Current = m_Elements->data()[m_Index];
                return true;
            }
            m_State = 2;
            return false;
        }
        Ref<System::Object> get_Current() { return m_Current; }
        void Reset() {}

    private:
        Ref<Array<Ref<System::Object>>> m_Elements;
        Ref<System::Object> m_Current;
        // Written by state 0 before it is first read; m_State, in contrast, has to be 0 when
        // MoveNext is first called.
        int32_t m_Index;
        int32_t m_State;
    };

    void BM_IteratorMoveNext(benchmark::State& state)
    {
        Ref<Array<Ref<System::Object>>> elements = Elements();
        for (auto _ : state)
        {
            // A walk runs once, so each pass makes a new one, and its creation is spread over the
            // 1000 steps.
            Ref<Iterator> it = Walk(elements);
            int32_t steps = 0;
            // MoveNext is called 1001 times per pass, the last returning false. Reading and
            // testing the current element on each step keeps get_Current in the measurement.
            while (it->MoveNext())
                steps += it->get_Current().Get() != nullptr;
            benchmark::DoNotOptimize(steps);
        }
        state.SetItemsProcessed(state.iterations() * kSteps);
    }
    BENCHMARK(BM_IteratorMoveNext);

    void BM_HandWrittenMoveNext(benchmark::State& state)
    {
        Ref<Array<Ref<System::Object>>> elements = Elements();
        for (auto _ : state)
        {
            // Held by its own type, which is final, so the compiler can call MoveNext directly and
            // inline it.
            Ref<HandWalk> it = New<HandWalk>(elements);
            int32_t steps = 0;
            while (it->MoveNext())
                steps += it->get_Current().Get() != nullptr;
            benchmark::DoNotOptimize(steps);
        }
        state.SetItemsProcessed(state.iterations() * kSteps);
    }
    BENCHMARK(BM_HandWrittenMoveNext);

    // As their users step them: through IEnumerator (engine coroutines, foreach over an interface).
    template<class Make>
    void StepThroughInterface(benchmark::State& state, Make make)
    {
        for (auto _ : state)
        {
            // make runs inside the timed loop, as creation does in the direct benchmarks. Only the
            // type of the Ref differs from those, so the gap between the two results is the cost
            // of calling through the interface.
            Ref<System::Collections::IEnumerator> it = make();
            int32_t steps = 0;
            while (it->MoveNext())
                steps += it->get_Current().Get() != nullptr;
            benchmark::DoNotOptimize(steps);
        }
        state.SetItemsProcessed(state.iterations() * kSteps);
    }
    void BM_IteratorMoveNextThroughInterface(benchmark::State& state)
    {
        Ref<Array<Ref<System::Object>>> elements = Elements();
        // Capturing by reference is enough: elements outlives StepThroughInterface, which calls
        // the lambda only while it runs.
        StepThroughInterface(state, [&] { return Ref<System::Collections::IEnumerator>(Walk(elements)); });
    }
    BENCHMARK(BM_IteratorMoveNextThroughInterface);
    void BM_HandWrittenMoveNextThroughInterface(benchmark::State& state)
    {
        Ref<Array<Ref<System::Object>>> elements = Elements();
        StepThroughInterface(state, [&] { return Ref<System::Collections::IEnumerator>(New<HandWalk>(elements)); });
    }
    BENCHMARK(BM_HandWrittenMoveNextThroughInterface);
}

