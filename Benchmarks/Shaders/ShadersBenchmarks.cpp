// Property sheets and names against the obvious standard-library forms: setting and
// finding values on small reserved sheets against an unordered_map sheet, the sheet hash
// against raw XXH32 over the same bytes, and interning known names from 8 threads
// against a shared_mutex-guarded std::map. "live_allocs" is the change in live engine
// allocations across the timed loop (0: the setters allocate nothing).
#include <benchmark/benchmark.h>

#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <xxhash.h>

#include "Benchmarks/BenchmarkMain.h"
#include "Benchmarks/Shaders/LiveAllocations.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"

namespace
{
    using shaderbench::LiveAllocations;

    // Interns _BenchProp0 up to _BenchProp(count - 1) and returns their indices. The texts depend
    // on the count alone, so the sheet and map versions of a benchmark work on the same names, and
    // the run with 32 contains the 8 names of the smaller one.
    std::vector<int32_t> Names(int count)
    {
        std::vector<int32_t> names;
        for (int i = 0; i < count; ++i)
            names.push_back(PropertyNameToIndex(("_BenchProp" + std::to_string(i)).c_str()));
        return names;
    }

    // What a sheet would be with a hash map: one entry per (name, kind).
    struct MapSheet
    {
        std::unordered_map<int, float> floats;
        std::unordered_map<int, Vector4f> vectors;
    };

    // Times overwriting floats that already exist. Space is reserved and every name is set once
    // before the baseline is read, so the loop adds no property and live_allocs shows the setter
    // alone.
    void SheetSetFloat(benchmark::State& state)
    {
        const int count = (int)state.range(0);
        const std::vector<int32_t> names = Names(count);
        ShaderPropertySheet sheet(kMemShader);
        sheet.Reserve((size_t)count);
        // Four bytes for each float: 8 names reserve 32 bytes and 32 names reserve 128.
        sheet.ReserveValueBytes((size_t)count * 4);
        for (int32_t name : names)
            sheet.SetFloat(name, 0, 0.0f);
        const int64_t before = LiveAllocations();
        float value = 0;
        for (auto _ : state)
        {
            for (int32_t name : names)
                sheet.SetFloat(name, 0, value);
            value += 1.0f;
        }
        state.counters["live_allocs"] = (double)(LiveAllocations() - before);
        state.SetItemsProcessed(state.iterations() * count);
    }
    BENCHMARK(SheetSetFloat)->Arg(8)->Arg(32);

    // The map counterpart of SheetSetFloat. The buckets are reserved up front, so no rehash falls
    // inside the loop; operator[] inserts the names in the first iteration and overwrites them
    // from the second on.
    void MapSetFloat(benchmark::State& state)
    {
        const int count = (int)state.range(0);
        const std::vector<int32_t> names = Names(count);
        MapSheet sheet;
        sheet.floats.reserve((size_t)count);
        float value = 0;
        for (auto _ : state)
        {
            for (int32_t name : names)
                sheet.floats[name] = value;
            value += 1.0f;
            // The map is not read afterwards, so this marks it as used and keeps the writes from
            // being optimised away.
            benchmark::DoNotOptimize(sheet.floats);
        }
        state.SetItemsProcessed(state.iterations() * count);
    }
    BENCHMARK(MapSetFloat)->Arg(8)->Arg(32);

    void SheetSetVector(benchmark::State& state)
    {
        const int count = (int)state.range(0);
        const std::vector<int32_t> names = Names(count);
        ShaderPropertySheet sheet(kMemShader);
        sheet.Reserve((size_t)count);
        // A vector takes four floats, 16 bytes: 32 names reserve 512 bytes.
        sheet.ReserveValueBytes((size_t)count * 16);
        for (int32_t name : names)
            sheet.SetVector(name, Vector4f(0, 0, 0, 0), 0);
        const int64_t before = LiveAllocations();
        Vector4f value(1, 2, 3, 4);
        for (auto _ : state)
        {
            for (int32_t name : names)
                sheet.SetVector(name, value, 0);
            // Changing one component is enough to make every pass write a different vector.
            value.x += 1.0f;
        }
        state.counters["live_allocs"] = (double)(LiveAllocations() - before);
        state.SetItemsProcessed(state.iterations() * count);
    }
    BENCHMARK(SheetSetVector)->Arg(8)->Arg(32);

    void MapSetVector(benchmark::State& state)
    {
        const int count = (int)state.range(0);
        const std::vector<int32_t> names = Names(count);
        MapSheet sheet;
        sheet.vectors.reserve((size_t)count);
        Vector4f value(1, 2, 3, 4);
        for (auto _ : state)
        {
            for (int32_t name : names)
                sheet.vectors[name] = value;
            value.x += 1.0f;
            benchmark::DoNotOptimize(sheet.vectors);
        }
        state.SetItemsProcessed(state.iterations() * count);
    }
    BENCHMARK(MapSetVector)->Arg(8)->Arg(32);

    // Looks up names that are all present, by name and kind, so this is the cost of a hit. Summing
    // the results and handing the sum to DoNotOptimize keeps the lookups alive.
    void SheetFindProperty(benchmark::State& state)
    {
        const int count = (int)state.range(0);
        const std::vector<int32_t> names = Names(count);
        ShaderPropertySheet sheet(kMemShader);
        sheet.Reserve((size_t)count);
        for (int32_t name : names)
            sheet.SetVector(name, Vector4f(0, 0, 0, 0), 0);
        for (auto _ : state)
        {
            int sum = 0;
            for (int32_t name : names)
                sum += sheet.FindProperty(name, kShaderPropVector);
            benchmark::DoNotOptimize(sum);
        }
        state.SetItemsProcessed(state.iterations() * count);
    }
    BENCHMARK(SheetFindProperty)->Arg(8)->Arg(32);

    void MapFindProperty(benchmark::State& state)
    {
        const int count = (int)state.range(0);
        const std::vector<int32_t> names = Names(count);
        MapSheet sheet;
        for (int32_t name : names)
            sheet.vectors[name] = Vector4f(0, 0, 0, 0);
        for (auto _ : state)
        {
            size_t sum = 0;
            // Every name is in the map, so count returns 1 each time and the sum equals the number
            // of names, 8 or 32.
            for (int32_t name : names)
                sum += sheet.vectors.count(name);
            benchmark::DoNotOptimize(sum);
        }
        state.SetItemsProcessed(state.iterations() * count);
    }
    BENCHMARK(MapFindProperty)->Arg(8)->Arg(32);

    // The same bytes both ways: names, descriptors, values chained.
    void SheetComputeHash(benchmark::State& state)
    {
        const std::vector<int32_t> names = Names(32);
        ShaderPropertySheet sheet(kMemShader);
        for (int32_t name : names)
            sheet.SetVector(name, Vector4f(1, 2, 3, 4), 0);
        for (auto _ : state)
            benchmark::DoNotOptimize(sheet.ComputeHash());
        // Each property adds 8 bytes beside its values, 4 for the name and 4 for the descriptor:
        // 256 bytes for 32 names. RawXXH32 uses the same formula, which makes the two rates
        // comparable.
        state.SetBytesProcessed(state.iterations() * (int64_t)(sheet.GetValueBufferSize() + 8 * names.size()));
    }
    BENCHMARK(SheetComputeHash);

    // Copies the descriptors and values out of an identical sheet before timing, so the loop holds
    // three hash calls and no sheet access.
    void RawXXH32(benchmark::State& state)
    {
        const std::vector<int32_t> names = Names(32);
        ShaderPropertySheet sheet(kMemShader);
        for (int32_t name : names)
            sheet.SetVector(name, Vector4f(1, 2, 3, 4), 0);
        std::vector<uint32_t> descriptors;
        for (int i = 0; i < sheet.GetPropertyCount(); ++i)
            descriptors.push_back(sheet.GetDescriptor(i));
        const std::vector<uint8_t> values(sheet.GetValueBuffer(), sheet.GetValueBuffer() + sheet.GetValueBufferSize());
        for (auto _ : state)
        {
            // The three hashes are chained: each result seeds the next call. The order is
            // therefore part of the final value, and swapping two blocks would change it.
            const uint32_t h1 = XXH32(names.data(), names.size() * 4, 0x8F37154Bu);
            const uint32_t h2 = XXH32(descriptors.data(), descriptors.size() * 4, h1);
            benchmark::DoNotOptimize(XXH32(values.data(), values.size(), h2));
        }
        state.SetBytesProcessed(state.iterations() * (int64_t)(values.size() + 8 * names.size()));
    }
    BENCHMARK(RawXXH32);

    const int kInternNames = 256;
    // Builds the texts ahead of the loops, so neither interning benchmark times string formatting.
    std::vector<std::string> InternTexts()
    {
        std::vector<std::string> texts;
        for (int i = 0; i < kInternNames; ++i)
            texts.push_back("_BenchIntern" + std::to_string(i));
        return texts;
    }

    void FastNameInitKnown(benchmark::State& state)
    {
        static const std::vector<std::string> texts = InternTexts();
        // One thread interns the whole set. The library holds all threads at the start of the
        // timed loop until every one has arrived, so the other seven also find the names known.
        if (state.thread_index() == 0)
        {
            for (const std::string& text : texts)
                PropertyNameToIndex(text.c_str());
        }
        // Each thread starts at its own number, so thread 7 begins with the eighth text, and the
        // remainder wraps back to the first after number 255.
        int i = state.thread_index();
        for (auto _ : state)
        {
            FastPropertyName name;
            name.Init(texts[(size_t)(i++ % kInternNames)].c_str());
            benchmark::DoNotOptimize(name.index);
        }
        state.SetItemsProcessed(state.iterations());
    }
    // With eight threads running at once the rate is taken from wall-clock time, which shows
    // contention that CPU time could hide.
    BENCHMARK(FastNameInitKnown)->Threads(8)->UseRealTime();

    // Maps a text to a number under a reader-writer lock: known texts need the shared lock, and a
    // new one takes the exclusive lock.
    struct MutexNameTable
    {
        std::shared_mutex mutex;
        std::map<std::string, int> names;
        int Intern(const char* text)
        {
            {
                // The inner scope releases the shared lock before the exclusive one is requested.
                // A shared_mutex cannot be upgraded, and a thread that waited for exclusive access
                // while holding its own shared lock would block itself.
                std::shared_lock lock(mutex);
                auto it = names.find(text);
                if (it != names.end())
                    return it->second;
            }
            std::unique_lock lock(mutex);
            // Another thread may have added the text between the two locks. In that case emplace
            // leaves the entry alone and returns it, so both callers get the same number. A new
            // text gets the size before insertion: 0 for the first, 1 for the second.
            return names.emplace(text, (int)names.size()).first->second;
        }
    };

    void MutexMapInitKnown(benchmark::State& state)
    {
        static const std::vector<std::string> texts = InternTexts();
        // Shared by the eight threads and kept between runs. Thread 0 fills it before the loop, so
        // the timed calls end in the shared-lock branch.
        static MutexNameTable table;
        if (state.thread_index() == 0)
        {
            for (const std::string& text : texts)
                table.Intern(text.c_str());
        }
        int i = state.thread_index();
        for (auto _ : state)
            benchmark::DoNotOptimize(table.Intern(texts[(size_t)(i++ % kInternNames)].c_str()));
        state.SetItemsProcessed(state.iterations());
    }
    BENCHMARK(MutexMapInitKnown)->Threads(8)->UseRealTime();
}

MORVA_BENCHMARK_MAIN()
