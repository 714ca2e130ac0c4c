// The render loops' sort on the forward entries of 10k render nodes (one object each),
// with the forward opaque and transparent orders: RenderSort beside std::sort and
// pdqsort with the same comparator, over entries by value and over indices to them, on
// six inputs (random, sorted, reversed, all equal, organ pipe, median-of-3 killer).
// Aims: on random input within 1.1x of std::sort and 1.3x of pdqsort; no input above 3x
// its random-input time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string.h>
#include <vector>

#include <boost/sort/pdqsort/pdqsort.hpp>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderSort.h"
#include "Runtime/Camera/RenderNode.h"

namespace
{
    enum { kCount = 10000 };
    // BM_Sort casts its first argument back to this enum, and Arguments loops from kRandom to
    // kKiller. A new input must therefore stand between those two, or the loop bounds must change
    // with it.
    enum Input { kRandom, kSorted, kReversed, kAllEqual, kOrganPipe, kKiller };
    // Arguments loops from kRenderSort to kPdqSort, so the same ordering rule holds here.
    enum Sorter { kRenderSort, kStdSort, kPdqSort };

    struct Data
    {
        std::vector<RenderNode> nodes;
        std::vector<RenderObjectData> objects;
        // Holds raw pointers into the two vectors above. They survive a move of Data, which keeps
        // the heap buffers, but a copy of Data would still point into the source's vectors.
        ForwardSortContext context;
    };

    const Data& GetData()
    {
        // Built once, on the first call, from a fixed seed, so all runs in the process sort the
        // same scene and their times can be compared.
        static Data data = [] {
            Data d;
            std::mt19937 random(42);
            d.nodes.resize(kCount);
            d.objects.resize(kCount);
            for (int i = 0; i < kCount; ++i)
            {
                RenderNode& node = d.nodes[(size_t)i];
                memset(&node, 0, sizeof(node));
                // About a quarter of the nodes get a lightmap index from 0 to 2 and the others
                // 0xFFFF, so many nodes tie on this field.
                node.lightmapIndex = (uint16_t)(random() % 4 == 0 ? random() % 3 : 0xFFFF);
                node.realtimeLightmapIndex = 0xFFFF;
                node.meshHandle = (int32_t)(random() % 200);
                node.staticBatchInfo = random() % 8 == 0 ? RenderNodeStaticBatchInfo{(uint16_t)(random() % 16), 1}
                                                         : RenderNodeStaticBatchInfo{0, 0};
                RenderObjectData& object = d.objects[(size_t)i];
                memset(&object, 0, sizeof(object));
                object.nodeIndex = (uint32_t)i;
                object.queue = (int16_t)(random() % 3 == 0 ? 2450 : 2000);
                // The mesh handle is below 200 and fits in the low 8 bits, so it can't run into
                // the random part that starts at bit 20. For example, 3 and mesh 5 give 0x300005.
                object.batchKey = ((uint32_t)(random() % 32) << 20) | (uint32_t)node.meshHandle;
                // Distances run from 0 down to -999.99 in steps of 0.01. With 100,000 possible
                // values for 10,000 objects, ties are few.
                object.sortDistance = -(float)(random() % 100000) * 0.01f;
                object.meshSortKey = (uint32_t)node.meshHandle << 16;
                object.sortingGroupKey = 0xFFFFFFFFu;
            }
            // Taken after both vectors have their final size; a later resize could leave these
            // pointers dangling.
            d.context = ForwardSortContext{d.objects.data(), d.nodes.data(), true};
            return d;
        }();
        return data;
    }

    // Shuffles the entries with a fixed seed, then, for the shaped inputs, sorts them with the
    // order under test and rearranges the result. The shapes are thus shapes in that order, not in
    // object index.
    template<class Less>
    std::vector<ForwardPassData> MakeInput(Input input, Less less)
    {
        std::vector<ForwardPassData> entries((size_t)kCount);
        // For kAllEqual each entry refers to object 0, so the entries are identical and no
        // comparison between two of them is true.
        for (int i = 0; i < kCount; ++i)
            entries[(size_t)i] = ForwardPassData{nullptr, input == kAllEqual ? 0u : (uint32_t)i, kForwardPassFirst};
        std::mt19937 random(7);
        std::shuffle(entries.begin(), entries.end(), random);
        if (input == kRandom || input == kAllEqual)
            return entries;
        std::sort(entries.begin(), entries.end(), less);
        // The organ pipe reverses only the second half: ranks 0 to 4999 rise, then 9999 falls to
        // 5000.
        if (input == kReversed)
            std::reverse(entries.begin(), entries.end());
        else if (input == kOrganPipe)
            std::reverse(entries.begin() + kCount / 2, entries.end());
        else if (input == kKiller)
        {
            // Musser's permutation of the sorted ranks.
            std::vector<ForwardPassData> sorted = entries;
            // The first half takes the even ranks and the second half the odd ones. With 8
            // entries, k is 4 and the result is 0 4 2 6 1 3 5 7. This is a permutation only while
            // k is even, so kCount must stay a multiple of 4; otherwise some ranks would appear
            // twice and others be lost.
            const int k = kCount / 2;
            for (int i = 1; i <= k; ++i)
            {
                entries[(size_t)(i - 1)] = sorted[(size_t)((i % 2 == 1 ? i : k + i - 1) - 1)];
                entries[(size_t)(k + i - 1)] = sorted[(size_t)(2 * i - 1)];
            }
        }
        return entries;
    }

    // The comparator stays a template parameter, so each sorter gets the same concrete type and
    // can inline it. RenderSort also takes the element count.
    template<class T, class Less>
    void Run(Sorter sorter, T* first, T* last, Less less)
    {
        switch (sorter)
        {
            case kRenderSort: RenderSort(first, last, last - first, less); break;
            case kStdSort: std::sort(first, last, less); break;
            case kPdqSort: boost::sort::pdqsort(first, last, less); break;
        }
    }

    template<class Order>
    void BM_Sort(benchmark::State& state)
    {
        const Data& data = GetData();
        const Order less{&data.context};
        const Input input = (Input)state.range(0);
        const Sorter sorter = (Sorter)state.range(1);
        const bool byIndex = state.range(2) != 0;
        // Stays unchanged through the run: it refills the entries before each sort, and the index
        // comparator reads it.
        const std::vector<ForwardPassData> source = MakeInput(input, less);
        std::vector<ForwardPassData> entries;
        std::vector<uint32_t> indices;
        // Sorting indices moves only 4-byte values but reaches the entries through one more lookup
        // per operand. It must read source, not entries, so that an index keeps meaning the same
        // entry.
        const auto indexLess = [&](uint32_t a, uint32_t b) { return less(source[a], source[b]); };
        for (auto _ : state)
        {
            // A sort leaves its data sorted, so both arrays are restored before each pass, outside
            // the timed part. Without this, the second pass onward would measure sorted input.
            state.PauseTiming();
            entries = source;
            indices.resize(source.size());
            for (size_t i = 0; i < indices.size(); ++i)
                indices[i] = (uint32_t)i;
            state.ResumeTiming();
            if (byIndex)
                Run(sorter, indices.data(), indices.data() + indices.size(), indexLess);
            else
                Run(sorter, entries.data(), entries.data() + entries.size(), less);
            benchmark::DoNotOptimize(entries.data());
            benchmark::DoNotOptimize(indices.data());
        }
    }

    void Arguments(benchmark::internal::Benchmark* b)
    {
        b->ArgNames({"input", "sorter", "byIndex"});
        // Six inputs, three sorters and two forms make 36 runs for each order.
        for (int input = kRandom; input <= kKiller; ++input)
            for (int sorter = kRenderSort; sorter <= kPdqSort; ++sorter)
                for (int byIndex = 0; byIndex <= 1; ++byIndex)
                    b->Args({input, sorter, byIndex});
        b->Unit(benchmark::kMicrosecond);
    }
}

BENCHMARK_TEMPLATE(BM_Sort, CompareForwardOpaque)->Apply(Arguments);
BENCHMARK_TEMPLATE(BM_Sort, CompareForwardTransparent)->Apply(Arguments);
