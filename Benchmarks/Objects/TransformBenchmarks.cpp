// Transform hierarchies: 10,000 transforms as 100 trees of 100 nodes, or as chains of depth
// 1, 8 and 32 (shape argument 0, 1, 8, 32).
// - SetLocalPosition on every node, no observers, against writing the same values into a
//   plain std::vector of position, rotation and scale (aim: within 5x), and through one
//   pointer per node into heap nodes.
// - GetLocalToWorldMatrix and GetPosition of every node, against a naive tree of one heap
//   node per transform with a parent pointer and the same float math (aim: no slower).
// - GetAndClearChangedTransforms over 100,000 changed nodes in 1,000 hierarchies, on one
//   thread and in jobs (aim: 2x or better with 4 or more workers). Reports the hierarchy's
//   bytes per node (about 100).
//   With oneTBB (MORVA_BENCH_HAVE_TBB), the same pass as a parallel_for on 1 thread and on
//   the job system's workers plus the calling thread: the speed-up this machine allows.
// The one-thread collection stops the job system for its run (the jobs benchmark starts
// it), so the two may run in any order, interleaved.
// Quick run: morva_objects_bench --benchmark_filter=Transform --benchmark_min_time=0.2

#include <benchmark/benchmark.h>

#include <atomic>
#include <vector>

#if defined(MORVA_BENCH_HAVE_TBB)
#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#endif

#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/Transform/TransformChangeDispatch.h"
#include "Runtime/Objects/Transform/TransformMath.h"

namespace
{
    const int kNodes = 10000;

    // The object model's class hooks the benchmark needs (the benchmark main registers the
    // classes only).
    void EnsureTransformClasses()
    {
        if (GetTransformChangeDispatch() == nullptr)
            Transform::InitializeClass();
        if (GetActiveGameObjectLists() == nullptr)
            GameObject::InitializeClass();
    }

    Transform* NewTransform(Transform* parent)
    {
        Transform* t = static_cast<Transform*>(
            Object::CreateInstanceOfType(TypeOf<Transform>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        t->Reset();
        t->AwakeAfterLoad(4);
        if (parent != nullptr)
            t->SetParent(parent, false);
        return t;
    }

    // Transforms without game objects: a hierarchy needs none.
    struct Forest
    {
        std::vector<Transform*> nodes;  // parents before children
        std::vector<Transform*> roots;

        explicit Forest(int shape)
        {
            EnsureTransformClasses();
            nodes.reserve(kNodes);
            if (shape == 0)
            {
                // 100 trees of 100: a root with 9 children of 10 leaves each.
                for (int tree = 0; tree < 100; ++tree)
                {
                    Transform* root = NewTransform(nullptr);
                    roots.push_back(root);
                    nodes.push_back(root);
                    for (int c = 0; c < 9; ++c)
                    {
                        Transform* child = NewTransform(root);
                        nodes.push_back(child);
                        for (int l = 0; l < 10; ++l)
                            nodes.push_back(NewTransform(child));
                    }
                }
            }
            else
            {
                while ((int)nodes.size() + shape <= kNodes)
                {
                    Transform* parent = nullptr;
                    for (int d = 0; d < shape; ++d)
                    {
                        parent = NewTransform(parent);
                        if (d == 0)
                            roots.push_back(parent);
                        nodes.push_back(parent);
                    }
                }
            }
            int i = 0;
            for (Transform* t : nodes)
            {
                ++i;
                t->SetLocalPositionRotationAndScale(Vector3f(0.01f * i, 1.0f, -0.5f),
                                                    TransformMath::NormalizeSafe(Quaternionf(0.1f, 0.2f * (i % 3), 0.3f, 0.9f)),
                                                    Vector3f(1.0f, 1.0f + 0.001f * (i % 7), 1.0f));
            }
        }
        ~Forest()
        {
            for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
                DeleteObjectInternal(*it);
        }
    };

    const char* ShapeName(int shape)
    {
        switch (shape)
        {
            case 0: return "100 trees of 100";
            case 1: return "chains of 1";
            case 8: return "chains of 8";
            default: return "chains of 32";
        }
    }

    // [SECTION] Writes
    void BM_TransformSetLocalPosition(benchmark::State& state)
    {
        Forest forest((int)state.range(0));
        float value = 0.0f;
        for (auto _ : state)
        {
            value += 1.0f;
            for (Transform* t : forest.nodes)
                t->SetLocalPosition(Vector3f(value, 2.0f, 3.0f));
        }
        state.SetItemsProcessed(state.iterations() * (int64_t)forest.nodes.size());
        state.SetLabel(ShapeName((int)state.range(0)));
    }

    struct PlainTRS
    {
        Vector3f position;
        Quaternionf rotation;
        Vector3f scale;
    };

    void BM_PlainVectorSetPosition(benchmark::State& state)
    {
        std::vector<PlainTRS> values(kNodes, PlainTRS{Vector3f(0, 0, 0), Quaternionf::identity, Vector3f(1, 1, 1)});
        float value = 0.0f;
        for (auto _ : state)
        {
            value += 1.0f;
            for (PlainTRS& v : values)
                v.position = Vector3f(value, 2.0f, 3.0f);
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * kNodes);
    }

    // [SECTION] Reads against a naive tree
    struct NaiveNode
    {
        NaiveNode* parent;
        Vector3f t;
        Quaternionf q;
        Vector3f s;
    };

    // A second yardstick for the writes: the same plain stores, but through one pointer per
    // node to nodes on the heap (the naive tree's), as a write reaches a transform through
    // the caller's pointer to it.
    void BM_PlainNodeSetPosition(benchmark::State& state)
    {
        std::vector<NaiveNode*> nodes;
        nodes.reserve(kNodes);
        for (int i = 0; i < kNodes; ++i)
            nodes.push_back(new NaiveNode{nullptr, Vector3f(0, 0, 0), Quaternionf::identity, Vector3f(1, 1, 1)});
        float value = 0.0f;
        for (auto _ : state)
        {
            value += 1.0f;
            for (NaiveNode* n : nodes)
                n->t = Vector3f(value, 2.0f, 3.0f);
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * kNodes);
        for (NaiveNode* n : nodes)
            delete n;
    }

    struct NaiveForest
    {
        std::vector<NaiveNode*> nodes;
        explicit NaiveForest(const Forest& forest)
        {
            std::vector<std::pair<const Transform*, NaiveNode*>> made;
            for (Transform* t : forest.nodes)
            {
                NaiveNode* parent = nullptr;
                for (auto it = made.rbegin(); it != made.rend() && t->GetParent() != nullptr; ++it)
                    if (it->first == t->GetParent())
                    {
                        parent = it->second;
                        break;
                    }
                NaiveNode* node = new NaiveNode{parent, t->GetLocalPosition(), t->GetLocalRotation(), t->GetLocalScale()};
                nodes.push_back(node);
                made.push_back({t, node});
            }
        }
        ~NaiveForest()
        {
            for (NaiveNode* n : nodes)
                delete n;
        }
    };

    // The walks as the hierarchy does them: the running value in registers.
    void NaiveLocalToWorld(const NaiveNode* node, Matrix4x4f& out)
    {
        TransformMath::Affine m = TransformMath::LevelAffine(node->t, node->q, node->s);
        for (const NaiveNode* a = node->parent; a != nullptr; a = a->parent)
            m = TransformMath::MultiplyAffine(TransformMath::LevelAffine(a->t, a->q, a->s), m);
        TransformMath::StoreAffine(m, out);
    }

    Vector3f NaivePosition(const NaiveNode* node)
    {
        if (node->parent == nullptr)
            return node->t;
        __m128 p = TransformMath::LoadVector3(node->t);
        for (const NaiveNode* a = node->parent; a != nullptr; a = a->parent)
            p = TransformMath::ApplyLevel(a->t, a->q, a->s, p);
        return TransformMath::StoreVector3(p);
    }

    void BM_TransformGetLocalToWorldMatrix(benchmark::State& state)
    {
        Forest forest((int)state.range(0));
        Matrix4x4f m;
        for (auto _ : state)
        {
            for (Transform* t : forest.nodes)
            {
                t->GetLocalToWorldMatrix(m);
                benchmark::DoNotOptimize(m);
            }
        }
        state.SetItemsProcessed(state.iterations() * (int64_t)forest.nodes.size());
        state.SetLabel(ShapeName((int)state.range(0)));
    }

    void BM_NaiveGetLocalToWorldMatrix(benchmark::State& state)
    {
        Forest forest((int)state.range(0));
        NaiveForest naive(forest);
        Matrix4x4f m;
        for (auto _ : state)
        {
            for (const NaiveNode* n : naive.nodes)
            {
                NaiveLocalToWorld(n, m);
                benchmark::DoNotOptimize(m);
            }
        }
        state.SetItemsProcessed(state.iterations() * (int64_t)naive.nodes.size());
        state.SetLabel(ShapeName((int)state.range(0)));
    }

    void BM_TransformGetPosition(benchmark::State& state)
    {
        Forest forest((int)state.range(0));
        for (auto _ : state)
        {
            for (Transform* t : forest.nodes)
                benchmark::DoNotOptimize(t->GetPosition());
        }
        state.SetItemsProcessed(state.iterations() * (int64_t)forest.nodes.size());
        state.SetLabel(ShapeName((int)state.range(0)));
    }

    // The same reads through the nodes' handles, as the engine's systems read transforms:
    // the hierarchy store alone, without touching the transform objects.
    std::vector<TransformHierarchyHandle> HandlesOf(const Forest& forest)
    {
        std::vector<TransformHierarchyHandle> handles;
        for (Transform* t : forest.nodes)
            handles.push_back(t->GetHierarchyHandle());
        return handles;
    }

    void BM_TransformHandleGetLocalToWorldMatrix(benchmark::State& state)
    {
        Forest forest((int)state.range(0));
        const std::vector<TransformHierarchyHandle> handles = HandlesOf(forest);
        Matrix4x4f m;
        for (auto _ : state)
        {
            for (const TransformHierarchyHandle& h : handles)
            {
                Transform::GetLocalToWorldMatrix(h, m);
                benchmark::DoNotOptimize(m);
            }
        }
        state.SetItemsProcessed(state.iterations() * (int64_t)handles.size());
        state.SetLabel(ShapeName((int)state.range(0)));
    }

    void BM_TransformHandleGetPosition(benchmark::State& state)
    {
        Forest forest((int)state.range(0));
        const std::vector<TransformHierarchyHandle> handles = HandlesOf(forest);
        for (auto _ : state)
        {
            for (const TransformHierarchyHandle& h : handles)
                benchmark::DoNotOptimize(Transform::GetPosition(h));
        }
        state.SetItemsProcessed(state.iterations() * (int64_t)handles.size());
        state.SetLabel(ShapeName((int)state.range(0)));
    }

    void BM_NaiveGetPosition(benchmark::State& state)
    {
        Forest forest((int)state.range(0));
        NaiveForest naive(forest);
        for (auto _ : state)
        {
            for (const NaiveNode* n : naive.nodes)
                benchmark::DoNotOptimize(NaivePosition(n));
        }
        state.SetItemsProcessed(state.iterations() * (int64_t)naive.nodes.size());
        state.SetLabel(ShapeName((int)state.range(0)));
    }

    // [SECTION] Collection
    struct CollectionSet
    {
        static const int kHierarchies = 1000;
        static const int kPerHierarchy = 100;
        std::vector<Transform*> roots;
        std::vector<Transform*> nodes;
        int system;

        CollectionSet()
        {
            EnsureTransformClasses();
            static const int s_System = GetTransformChangeDispatch()->RegisterSystem(TransformChangeDispatch::kInterestedInPosition);
            system = s_System;
            for (int h = 0; h < kHierarchies; ++h)
            {
                Transform* root = NewTransform(nullptr);
                roots.push_back(root);
                nodes.push_back(root);
                Transform* parent = root;
                for (int i = 1; i < kPerHierarchy; ++i)
                {
                    Transform* t = NewTransform(parent);
                    nodes.push_back(t);
                    if (i % 10 == 0)
                        parent = t;
                }
                TransformHierarchy& hierarchy = *root->GetHierarchy();
                int32_t slot = 0;
                for (int i = 0; i < kPerHierarchy; ++i, slot = hierarchy.nextIndices[slot])
                    GetTransformChangeDispatch()->SetSystemInterest(hierarchy, slot, system, true);
            }
        }
        ~CollectionSet()
        {
            for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
                DeleteObjectInternal(*it);
        }
        void ChangeAll(float value)
        {
            for (Transform* root : roots)
                root->SetLocalPosition(Vector3f(value, 0.0f, 0.0f));
        }
        // The hierarchy block per slot, and per node in use (blocks grow to twice the need).
        double BytesPerSlot() const { return (double)BlockBytes() / (double)roots[0]->GetHierarchy()->capacity; }
        double BytesPerUsedNode() const { return (double)BlockBytes() / (double)kPerHierarchy; }
        size_t BlockBytes() const
        {
            TransformHierarchy* h = roots[0]->GetHierarchy();
            BaseAllocator* allocator = GetMemoryManager().FindOwningAllocator(h);
            return allocator != nullptr ? allocator->GetAllocationSize(h) : 0;
        }
    };

    // Per-job output on a cache line of its own, as callers keep it: jobs writing into one
    // shared line would measure the line's transfers between cores.
    struct Counts
    {
        struct alignas(64) PerJob
        {
            int64_t count;
        };
        PerJob perJob[kMaxJobRanges];
    };
    void CountChanged(void* user, int jobIndex, const TransformHierarchyHandle*, int count)
    {
        static_cast<Counts*>(user)->perJob[jobIndex].count += count;
    }

    void RunCollection(benchmark::State& state, CollectionSet& set)
    {
        float value = 0.0f;
        int64_t collected = 0;
        for (auto _ : state)
        {
            state.PauseTiming();
            value += 1.0f;
            set.ChangeAll(value);
            Counts counts = {};
            state.ResumeTiming();
            GetTransformChangeDispatch()->GetAndClearChangedTransforms(set.system, &CountChanged, &counts, nullptr);
            for (const Counts::PerJob& c : counts.perJob)
                collected += c.count;
        }
        state.SetItemsProcessed(collected);
        state.counters["bytes/slot"] = set.BytesPerSlot();
        state.counters["bytes/used node"] = set.BytesPerUsedNode();
        state.counters["workers"] = GetJobQueueThreadCount();
        state.counters["hierarchy capacity"] = (double)set.roots[0]->GetHierarchy()->capacity;
    }

    // The job system is stopped for the run and started again with as many workers after
    // it, so that the two collections can be measured interleaved.
    void BM_GetAndClearChangedTransformsOneThread(benchmark::State& state)
    {
        const int workers = GetJobQueue() != nullptr ? GetJobQueueThreadCount() : 0;
        if (workers != 0)
            ShutdownJobSystem();
        {
            CollectionSet set;
            RunCollection(state, set);
        }
        if (workers != 0)
            InitializeJobSystem(workers);
    }

    void BM_GetAndClearChangedTransformsJobs(benchmark::State& state)
    {
        if (GetJobQueue() == nullptr)
            InitializeJobSystem();
        CollectionSet set;
        RunCollection(state, set);
    }

#if defined(MORVA_BENCH_HAVE_TBB)
    // The yardstick of the speed-up: the same pass over the queued hierarchies (walk the
    // chain, clear the system's bit, batches of 32 to the callback) as a oneTBB parallel_for
    // with 1 thread and with the job system's workers plus the calling thread. The
    // dispatcher then drops the emptied hierarchies from its queue, untimed.
    void IgnoreChanged(void*, int, const TransformHierarchyHandle*, int) {}

    void TbbCollectHierarchy(TransformHierarchy& hierarchy, uint32_t bit, uint32_t nonQueueing, int64_t& collected)
    {
        TransformHierarchyHandle list[TransformChangeDispatch::kMaxTransformsPerCallback];
        int count = 0;
        if ((hierarchy.combinedSystemChanged & bit) != 0)
        {
            for (int32_t slot = 0; slot != -1; slot = hierarchy.nextIndices[slot])
            {
                if ((hierarchy.systemChanged[slot] & bit) == 0)
                    continue;
                hierarchy.systemChanged[slot] &= ~bit;
                list[count++] = TransformHierarchyHandle{&hierarchy, slot};
                if (count == TransformChangeDispatch::kMaxTransformsPerCallback)
                {
                    collected += count;
                    benchmark::DoNotOptimize(list);
                    count = 0;
                }
            }
        }
        hierarchy.markedSystems &= ~bit;
        hierarchy.combinedSystemChanged &= ~(bit | nonQueueing);
        collected += count;
        benchmark::DoNotOptimize(list);
    }

    void BM_GetAndClearChangedTransformsTbb(benchmark::State& state)
    {
        if (GetJobQueue() == nullptr)
            InitializeJobSystem();  // its worker count sets the yardstick's threads
        const int threads = state.range(0) == 0 ? GetJobQueueThreadCount() + 1 : (int)state.range(0);
        tbb::global_control control(tbb::global_control::max_allowed_parallelism, (size_t)threads);
        CollectionSet set;
        TransformChangeDispatch& dispatch = *GetTransformChangeDispatch();
        const uint32_t bit = 1u << set.system;
        const uint32_t nonQueueing = dispatch.GetNonQueueingSystems();
        float value = 0.0f;
        std::atomic<int64_t> collected{0};
        for (auto _ : state)
        {
            state.PauseTiming();
            value += 1.0f;
            set.ChangeAll(value);
            state.ResumeTiming();
            tbb::parallel_for(tbb::blocked_range<int>(0, dispatch.GetQueueLength()), [&](const tbb::blocked_range<int>& range) {
                int64_t local = 0;
                for (int q = range.begin(); q != range.end(); ++q)
                    TbbCollectHierarchy(*dispatch.GetQueuedHierarchy(q), bit, nonQueueing, local);
                collected += local;
            });
            state.PauseTiming();
            dispatch.GetAndClearChangedTransforms(set.system, &IgnoreChanged, nullptr, nullptr);
            state.ResumeTiming();
        }
        state.SetItemsProcessed(collected.load());
        state.counters["threads"] = threads;
    }
#endif
}

BENCHMARK(BM_TransformSetLocalPosition)->Arg(0)->Arg(1)->Arg(8)->Arg(32);
BENCHMARK(BM_PlainVectorSetPosition);
BENCHMARK(BM_PlainNodeSetPosition);
BENCHMARK(BM_TransformGetLocalToWorldMatrix)->Arg(0)->Arg(1)->Arg(8)->Arg(32);
BENCHMARK(BM_NaiveGetLocalToWorldMatrix)->Arg(0)->Arg(1)->Arg(8)->Arg(32);
BENCHMARK(BM_TransformGetPosition)->Arg(0)->Arg(1)->Arg(8)->Arg(32);
BENCHMARK(BM_NaiveGetPosition)->Arg(0)->Arg(1)->Arg(8)->Arg(32);
BENCHMARK(BM_TransformHandleGetLocalToWorldMatrix)->Arg(0)->Arg(1)->Arg(8)->Arg(32);
BENCHMARK(BM_TransformHandleGetPosition)->Arg(0)->Arg(1)->Arg(8)->Arg(32);
BENCHMARK(BM_GetAndClearChangedTransformsOneThread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetAndClearChangedTransformsJobs)->Unit(benchmark::kMillisecond);
#if defined(MORVA_BENCH_HAVE_TBB)
// Arg 0: the job system's workers plus the calling thread.
BENCHMARK(BM_GetAndClearChangedTransformsTbb)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
#endif
