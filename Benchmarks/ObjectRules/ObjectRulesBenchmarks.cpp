// Unloading unused assets over 10^4 and 10^5 objects, half of them reachable through
// chains of 50 references from one component, the other half in chains nothing reaches
// (made again before each pass, outside the timing). Reports the pass's own phase times;
// aims: the 10^5 pass within 12x of the 10^4 pass ("vs_10k" on the 10^5 run, which needs
// the 10^4 run first), and the candidate map never growing while it fills ("map_grew" 0).
//
// Destroying a hierarchy of 10^4 objects (5,000 game objects with their transforms, fan-out
// 8): main-thread time of the batched destruction (the deleter thread runs the
// destructors) against deleting each object in turn with DeleteObjectInternal after the
// same deactivation and marking; aim: "batched_vs_one_by_one" below 1.
// Quick run: morva_objectrules_bench --benchmark_min_time=0.2

#include <benchmark/benchmark.h>

#include <stdarg.h>
#include <time.h>

#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/BatchDelete.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Objects/UnloadUnusedAssets.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/Component.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/NamedObject.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"

// [SECTION] Bench classes
class UnloadBenchAsset : public NamedObject
{
    MORVA_OBJECT_CLASS(UnloadBenchAsset, NamedObject)
    MORVA_DECLARE_TRANSFERS()
public:
    UnloadBenchAsset(MemLabelIdentifier label, CreationMode mode) : NamedObject(label, mode) {}
    PPtr<Object> m_Next;

protected:
    ~UnloadBenchAsset() override {}
};

class UnloadBenchHolder : public Morva::Component
{
    MORVA_OBJECT_CLASS(UnloadBenchHolder, Morva::Component)
    MORVA_DECLARE_TRANSFERS()
public:
    UnloadBenchHolder(MemLabelIdentifier label, CreationMode mode) : Component(label, mode), m_Heads(kMemBaseObject) {}
    dynamic_array<PPtr<Object>> m_Heads;

protected:
    ~UnloadBenchHolder() override {}
};

MORVA_ADD_CLASS_ROW(UnloadBenchAsset, "", 905180, 130, false);
MORVA_ADD_CLASS_ROW(UnloadBenchHolder, "", 905181, 2, false);

template<class TransferFunction>
void UnloadBenchAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Next, "m_Next");
}
MORVA_IMPLEMENT_TRANSFERS(UnloadBenchAsset)

template<class TransferFunction>
void UnloadBenchHolder::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Heads, "m_Heads");
}
MORVA_IMPLEMENT_TRANSFERS(UnloadBenchHolder)

namespace
{
    const int kChainLength = 50;

    template<class T>
    T* Create()
    {
        return static_cast<T*>(
            Object::CreateInstanceOfType(TypeOf<T>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    }

    double NowSeconds()
    {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
    }

    // The summary lines of every pass would drown the benchmark's own output.
    bool SwallowConsole(int, const char*, va_list) { return false; }

    // count assets in chains; appends the chain heads and every ID.
    void MakeChains(int count, dynamic_array<PPtr<Object>>* heads, std::vector<InstanceID>& ids)
    {
        UnloadBenchAsset* previous = nullptr;
        for (int i = 0; i < count; ++i)
        {
            UnloadBenchAsset* asset = Create<UnloadBenchAsset>();
            ids.push_back(asset->GetInstanceID());
            if (i % kChainLength == 0)
            {
                if (heads != nullptr)
                    heads->push_back(PPtr<Object>(asset));
            }
            else
            {
                previous->m_Next = PPtr<Object>(asset);
            }
            previous = asset;
        }
    }

    double s_MeanTotalMsAt10k = 0.0;

    void BM_UnloadUnusedAssets(benchmark::State& state)
    {
        const int objects = (int)state.range(0);
        SetPrintfConsoleHook(&SwallowConsole);
        UnloadBenchHolder* holder = Create<UnloadBenchHolder>();
        std::vector<InstanceID> kept;
        kept.push_back(holder->GetInstanceID());
        MakeChains(objects / 2, &holder->m_Heads, kept);

        double sumTotal = 0, sumFind = 0, sumMapping = 0, sumMark = 0, sumDelete = 0;
        int passes = 0, grew = 0;
        size_t buckets = 0;
        std::vector<InstanceID> unreachable;
        for (auto _ : state)
        {
            unreachable.clear();
            MakeChains(objects - objects / 2, nullptr, unreachable);
            UnloadUnusedAssetsReport report;
            UnloadUnusedAssetsImmediate(true, &report);
            state.SetIterationTime(report.totalMs / 1000.0);
            if (report.deletedCount != (int)unreachable.size())
                state.SkipWithError("the pass did not delete exactly the unreachable half");
            sumTotal += report.totalMs;
            sumFind += report.findLiveObjectsMs;
            sumMapping += report.createObjectMappingMs;
            sumMark += report.markObjectsMs;
            sumDelete += report.deleteObjectsMs;
            grew += report.mapBucketsSized != report.mapBucketsFilled;
            buckets = report.mapBucketsFilled;
            ++passes;
        }
        BatchDeleteObjects(kept.data(), kept.size());
        SetPrintfConsoleHook(nullptr);

        if (passes == 0)
            return;
        const double n = (double)passes;
        state.counters["FindLiveObjects_ms"] = sumFind / n;
        state.counters["CreateObjectMapping_ms"] = sumMapping / n;
        state.counters["MarkObjects_ms"] = sumMark / n;
        state.counters["DeleteObjects_ms"] = sumDelete / n;
        state.counters["map_buckets"] = (double)buckets;
        state.counters["map_grew"] = grew;
        if (objects == 10000)
            s_MeanTotalMsAt10k = sumTotal / n;
        else if (objects == 100000 && s_MeanTotalMsAt10k > 0.0)
            state.counters["vs_10k"] = (sumTotal / n) / s_MeanTotalMsAt10k;
    }
    BENCHMARK(BM_UnloadUnusedAssets)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

    // [SECTION] Destroying a hierarchy
    const int kGameObjects = 5000;
    const int kFanOut = 8;

    // Game object i's parent is (i - 1) / 8; the root is activated last, which activates all.
    GameObject* MakeHierarchy(std::vector<GameObject*>& nodes)
    {
        nodes.clear();
        nodes.reserve(kGameObjects);
        for (int i = 0; i < kGameObjects; ++i)
        {
            GameObject* go = Create<GameObject>();
            go->Reset();
            Transform* transform = Create<Transform>();
            transform->Reset();
            go->InsertTransformFirst(*transform);
            if (i > 0)
                transform->SetParent(nodes[(size_t)(i - 1) / kFanOut]->QueryTransform(), false);
            nodes.push_back(go);
        }
        nodes[0]->Activate();
        return nodes[0];
    }

    // The same preparation as a hierarchy destruction, then every object on its own:
    // children before parents, components before their game object.
    void DestroyOneByOne(std::vector<GameObject*>& nodes)
    {
        GameObject& root = *nodes[0];
        root.Deactivate(kDeactivateWillDestroyGameObject);
        for (GameObject* go : nodes)
            go->MarkBeingDestroyed();
        root.QueryTransform()->RemoveFromParentForDestruction();
        for (size_t i = nodes.size(); i-- > 0;)
        {
            GameObject* go = nodes[i];
            for (int c = 0; c < go->GetComponentCount(); ++c)
                DeleteObjectInternal(go->GetComponentPtrAtIndex(c));
            DeleteObjectInternal(go);
        }
    }

    void BM_DestroyHierarchy(benchmark::State& state)
    {
        std::vector<GameObject*> nodes;
        double sumBatched = 0, sumOneByOne = 0;
        int rounds = 0;
        for (auto _ : state)
        {
            GameObject* root = MakeHierarchy(nodes);
            double start = NowSeconds();
            DestroyObjectImmediate(root, false);
            const double batched = NowSeconds() - start;

            MakeHierarchy(nodes);
            start = NowSeconds();
            DestroyOneByOne(nodes);
            const double oneByOne = NowSeconds() - start;

            state.SetIterationTime(batched);
            sumBatched += batched;
            sumOneByOne += oneByOne;
            ++rounds;
        }
        if (rounds == 0)
            return;
        state.counters["objects"] = 2 * kGameObjects;
        state.counters["one_by_one_ms"] = sumOneByOne / rounds * 1000.0;
        state.counters["batched_vs_one_by_one"] = sumBatched / sumOneByOne;
    }
    BENCHMARK(BM_DestroyHierarchy)->UseManualTime()->Unit(benchmark::kMillisecond);
}
