// Update managers: one BehaviourManager walk over 1,000 behaviours (one queue index, and
// spread over 10 indices) against calling the same behaviours' Update through a plain
// std::vector of pointers in the walk's order (aim: within 2x).
// Quick run: morva_objects_bench --benchmark_filter=Behaviour --benchmark_min_time=0.2

#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Objects/BaseObjects/Behaviour.h"
#include "Runtime/Objects/BaseObjects/BehaviourManager.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"

class BenchBehaviour : public Behaviour
{
    MORVA_OBJECT_CLASS(BenchBehaviour, Behaviour)
public:
    BenchBehaviour(MemLabelIdentifier label, CreationMode mode) : Behaviour(label, mode) {}

    void Update() override { ++updates; }
    void AddToManager() override { GetBehaviourManager()->AddBehaviour(m_Node, queueIndex); }
    void RemoveFromManager() override { GetBehaviourManager()->RemoveBehaviour(m_Node); }

    int32_t queueIndex = 0;
    int updates = 0;

protected:
    ~BenchBehaviour() override {}

private:
    BehaviourListNode m_Node{this};
};

MORVA_ADD_CLASS_ROW(BenchBehaviour, "", 901590, 8, false);

namespace
{
    const int kBehaviours = 1000;

    // Made in creation order, as a scene's behaviours are; members of the manager.
    struct Population
    {
        std::vector<BenchBehaviour*> behaviours;

        explicit Population(int indices)
        {
            // The benchmark main registers the classes only.
            if (GetBehaviourManager() == nullptr)
                CreateBehaviourManagers();
            behaviours.reserve(kBehaviours);
            for (int i = 0; i < kBehaviours; ++i)
            {
                BenchBehaviour* b = static_cast<BenchBehaviour*>(Object::CreateInstanceOfType(
                    TypeOf<BenchBehaviour>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
                b->queueIndex = i % indices;
                b->UpdateManagerState(true);
                behaviours.push_back(b);
            }
            GetBehaviourManager()->IntegratePending();
        }
        ~Population()
        {
            for (BenchBehaviour* b : behaviours)
            {
                b->UpdateManagerState(false);
                DeleteObjectInternal(b);
            }
        }
    };

    void BM_BehaviourManagerUpdate(benchmark::State& state)
    {
        Population population((int)state.range(0));
        BehaviourManager& manager = *GetBehaviourManager();
        for (auto _ : state)
            manager.Update();
        benchmark::DoNotOptimize(population.behaviours[0]->updates);
        state.SetItemsProcessed(state.iterations() * kBehaviours);
    }
    BENCHMARK(BM_BehaviourManagerUpdate)->Arg(1)->Arg(10);

    void BM_BehaviourVectorOfVirtualCalls(benchmark::State& state)
    {
        const int indices = (int)state.range(0);
        Population population(indices);
        // The walk's order: by queue index, then by adding.
        std::vector<Behaviour*> plain;
        plain.reserve(kBehaviours);
        for (int index = 0; index < indices; ++index)
            for (BenchBehaviour* b : population.behaviours)
                if (b->queueIndex == index)
                    plain.push_back(b);
        for (auto _ : state)
        {
            for (Behaviour* b : plain)
                b->Update();
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(population.behaviours[0]->updates);
        state.SetItemsProcessed(state.iterations() * kBehaviours);
    }
    BENCHMARK(BM_BehaviourVectorOfVirtualCalls)->Arg(1)->Arg(10);
}
