// Instance-ID look-up: InstanceIDTable::Find over 100,000 live objects against
// std::unordered_map with the same Jenkins hash (aim: no slower).
//
// The objects are real engine objects made with run-time IDs (-12, -14, ...), so the
// process table holds exactly them; the unordered map holds the same (ID, object) pairs.
// Each iteration looks up 4,096 IDs: live IDs in a seeded shuffled order (Hit) or IDs
// no object has (Miss, the odd numbers between them). Find is the position form of the
// table (bucket, then the entry's object); IDToPointer is the look-up that PPtr uses.
// Quick run: morva_objects_bench --benchmark_filter=InstanceID --benchmark_min_time=0.2

#include <benchmark/benchmark.h>

#include <stdint.h>

#include <algorithm>
#include <random>
#include <unordered_map>
#include <vector>

#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/InstanceIDTable.h"
#include "Runtime/Objects/BaseObjects/NamedObject.h"

namespace
{
    class InstanceIDBenchObject : public NamedObject
    {
        MORVA_OBJECT_CLASS(InstanceIDBenchObject, NamedObject)
    public:
        InstanceIDBenchObject(MemLabelIdentifier label, CreationMode mode) : NamedObject(label, mode) {}
    };

    struct JenkinsHash
    {
        size_t operator()(int32_t id) const { return JenkinsIntHash32((uint32_t)id); }
    };

    const int kLiveObjects = 100000;
    const int kLookupsPerIteration = 4096;

    struct Population
    {
        std::vector<Object*> objects;
        std::unordered_map<int32_t, Object*, JenkinsHash> map;
        std::vector<int32_t> hits;
        std::vector<int32_t> misses;
    };

    // Made once, on first use, after main has started the object model.
    Population& GetPopulation()
    {
        static Population* population = [] {
            Population* p = new Population;
            p->objects.reserve(kLiveObjects);
            p->map.reserve(kLiveObjects);
            for (int i = 0; i < kLiveObjects; ++i)
            {
                Object* object = Object::CreateInstanceOfType(TypeOf<InstanceIDBenchObject>(), kInstanceIDNone,
                                                              kMemBaseObject, kCreateObjectDefault);
                p->objects.push_back(object);
                if (object != nullptr)
                    p->map.emplace(object->GetInstanceID(), object);
            }
            std::mt19937 random(20240613u);
            std::uniform_int_distribution<int> pick(0, kLiveObjects - 1);
            for (int i = 0; i < kLookupsPerIteration; ++i)
            {
                Object* object = p->objects[pick(random)];
                const int32_t id = object != nullptr ? object->GetInstanceID() : 0;
                p->hits.push_back(id);
                p->misses.push_back(id + 1);
            }
            return p;
        }();
        return *population;
    }

    bool Ready(benchmark::State& state)
    {
        Population& p = GetPopulation();
        if (p.map.size() != (size_t)kLiveObjects || GetInstanceIDTable() == nullptr)
        {
            state.SkipWithError("the benchmark objects could not be made");
            return false;
        }
        return true;
    }

    void SetCounters(benchmark::State& state)
    {
        state.SetItemsProcessed(state.iterations() * kLookupsPerIteration);
        state.counters["buckets"] = (double)GetInstanceIDTable()->BucketCount();
    }

    void BM_InstanceIDTableFind(benchmark::State& state, bool hit)
    {
        if (!Ready(state))
            return;
        const InstanceIDTable& table = *GetInstanceIDTable();
        const std::vector<int32_t>& ids = hit ? GetPopulation().hits : GetPopulation().misses;
        for (auto _ : state)
        {
            for (int32_t id : ids)
            {
                InstanceIDTable::Position p = table.Find(id);
                Object* object = p != table.End() ? table.GetObjectAt(p) : nullptr;
                benchmark::DoNotOptimize(object);
            }
        }
        SetCounters(state);
    }

    void BM_InstanceIDToPointer(benchmark::State& state, bool hit)
    {
        if (!Ready(state))
            return;
        const std::vector<int32_t>& ids = hit ? GetPopulation().hits : GetPopulation().misses;
        for (auto _ : state)
        {
            for (int32_t id : ids)
                benchmark::DoNotOptimize(Object::IDToPointer(id));
        }
        SetCounters(state);
    }

    void BM_UnorderedMapFind(benchmark::State& state, bool hit)
    {
        if (!Ready(state))
            return;
        const std::unordered_map<int32_t, Object*, JenkinsHash>& map = GetPopulation().map;
        const std::vector<int32_t>& ids = hit ? GetPopulation().hits : GetPopulation().misses;
        for (auto _ : state)
        {
            for (int32_t id : ids)
            {
                auto it = map.find(id);
                Object* object = it != map.end() ? it->second : nullptr;
                benchmark::DoNotOptimize(object);
            }
        }
        SetCounters(state);
    }
}

MORVA_ADD_CLASS_ROW(InstanceIDBenchObject, "", 900200, 130, false);

BENCHMARK_CAPTURE(BM_InstanceIDTableFind, Hit, true);
BENCHMARK_CAPTURE(BM_InstanceIDToPointer, Hit, true);
BENCHMARK_CAPTURE(BM_UnorderedMapFind, Hit, true);
BENCHMARK_CAPTURE(BM_InstanceIDTableFind, Miss, false);
BENCHMARK_CAPTURE(BM_InstanceIDToPointer, Miss, false);
BENCHMARK_CAPTURE(BM_UnorderedMapFind, Miss, false);
