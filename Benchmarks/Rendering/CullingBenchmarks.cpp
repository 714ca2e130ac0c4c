// Renderer culling of 1k, 10k and 100k renderers: six frustum planes, layer, LOD and
// layer-distance filters, then the per-type callback collection. Three ways over the same
// arrays and the same per-node tests: the culling jobs (ScheduleCullingJobs and
// ScheduleCallbackCollection on the job system), a scalar loop on one thread, and oneTBB
// parallel_for over the same ranges. Aims on 8 cores: the jobs at least 2x the scalar loop
// at 10k, 4x at 100k, within 1.2x of oneTBB, and at 1k no slower than 1.1x the loop.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "Benchmarks/BenchmarkMain.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/CullingTests.h"
#include "Runtime/Camera/RendererCullingJobs.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Renderers/RenderingCallbacks.h"

namespace
{
    class BenchRenderer : public BaseRenderer
    {
    public:
        explicit BenchRenderer(int type) : BaseRenderer(type) {}
        int GetLayer() const override { return 0; }
        int GetMaterialCount() const override { return 0; }
        int32_t GetMaterialID(int) const override { return 0; }
    };

    // Does nothing when called; it exists so that renderer type 1 has a registered callback.
    void NoWillRender(BaseRenderer* const*, int, Camera*, const Matrix4x4f&) {}

    // A camera at the origin looking down +z (90 degrees, far 300) over renderers spread
    // in a 600 m cube: about a fifth survive the planes, layers and distances.
    struct Scene
    {
        explicit Scene(size_t count)
        {
            // The fixed seed gives all three benchmarks and repeated runs of one build the same
            // scene. Other compilers or standard libraries may lay it out differently, because the
            // evaluation order of the calls in an argument list and the distribution's arithmetic
            // are left to them.
            std::mt19937 random(17);
            std::uniform_real_distribution<float> position(-300.0f, 300.0f), size(0.2f, 4.0f);
            renderers.reserve(count);
            // Types 0, 1 and 2 are drawn evenly, so about a third of the renderers belong to the
            // type that has a callback.
            for (size_t i = 0; i < count; ++i)
                renderers.push_back(std::make_unique<BenchRenderer>((int)(random() % 3)));
            for (size_t i = 0; i < count; ++i)
            {
                SceneNode node = {renderers[i].get(), (int)(random() % 8), -1, 0, 0, 0, 0};
                if (random() % 10 == 0)
                    node.flags |= kSceneNodeWantsWillRenderObject;
                // About a quarter of the nodes get a LOD entry. The number, 1 to 60, fits in the
                // low six bits of flags and stays below the 64 entries filled in further down.
                if (random() % 4 == 0)
                {
                    node.flags |= 1u + random() % 60;
                    // One of three level bits is set. Entry 4, for instance, has the mask 1 << (4
                    // % 3) = 2, so of the node masks 1, 2 and 4 only 2 shares a bit with it.
                    node.lodLevelMask = (uint8_t)(1u << (random() % 3));
                }
                nodes.push_back(node);
                bounds.push_back(AABB(Vector3f(position(random), position(random), position(random)),
                                      Vector3f(size(random), size(random), size(random))));
            }
            for (int r = 0; r < 64; ++r)
            {
                masks.push_back((uint8_t)(1u << (r % 3)));
                fades.push_back(0.0f);
            }
            // Holds raw pointers into masks and fades, so it is set only after both are full: a
            // later push_back could reallocate them and leave it dangling.
            lod = LODDataArray{masks.data(), fades.data(), (intptr_t)masks.size()};

            SceneCullingInput& input = results.sceneCullingInput;
            CameraCullingParameters& p = input.parameters;
            Matrix4x4f projection;
            projection.SetPerspective(90.0f, 1.0f, 0.3f, 300.0f);
            Matrix4x4f flip;
            // The projection looks down -z, so z is negated first: a point at z = 10 is projected
            // as z = -10 and lands in front of the camera. The flip is multiplied in on the right
            // so that it acts before the projection.
            flip.SetScale(Vector3f(1, 1, -1));
            p.worldToClipMatrix = projection;
            p.worldToClipMatrix *= flip;
            Vector4f planes[6];
            ExtractProjectionPlanes(p.worldToClipMatrix, planes);
            for (int i = 0; i < 6; ++i)
                p.cullingPlanes[i] = Plane(Vector3f(planes[i].x, planes[i].y, planes[i].z), planes[i].w);
            p.cullingPlaneCount = 6;
            // Clears only the bit of layer 6, which gives the layer mask something to reject.
            p.cullingMask = ~(1u << 6);
            p.layerCullMode = kLayerCullPlanar;
            // Both limits, 80 for layer 3 and 150 for layer 5, are nearer than the far plane at
            // 300, so this filter can drop renderers that the planes keep.
            for (int layer = 0; layer < kLayerCount; ++layer)
                p.layerFarCullDistances[layer] = layer == 3 ? 80.0f : layer == 5 ? 150.0f : 0.0f;
            p.position = Vector3f(0, 0, 0);
            // The list points into nodes and bounds, which must not grow or move from here on. It
            // is set before AllocateVisibleIndices, which is given no count of its own.
            input.lists[kRendererListDynamic] = RendererCullingList{nodes.data(), bounds.data(), count};
            input.lodData = &lod;
            input.lodDataCount = 1;
            results.AllocateVisibleIndices(false);
            // Sized for the case where every renderer survives. The TBB version also relies on
            // this, as each of its ranges writes at its own first item.
            scalarIndices.resize(count);
            // Slot 1 matches the type == 1 test in Collect; registering for another type means
            // changing both.
            GetRenderingCallbacks().willRenderCallbacks[1].Register(&NoWillRender);
        }
        ~Scene() { GetRenderingCallbacks().willRenderCallbacks[1].Unregister(&NoWillRender); }

        std::vector<std::unique_ptr<BenchRenderer>> renderers;
        std::vector<SceneNode> nodes;
        std::vector<AABB> bounds;
        std::vector<uint8_t> masks;
        std::vector<float> fades;
        LODDataArray lod;
        CullResults results;
        std::vector<int32_t> scalarIndices;
        // Results of the scalar and TBB versions; the jobs write to results instead.
        std::vector<BaseRenderer*> willRender;
        std::vector<BaseRenderer*> typeLists[kRendererTypeCount];
    };

    // The culling jobs' per-range tests, in their order.
    int CullRange(const SceneCullingInput& input, const CullingPlaneSet& planes, int begin, int end, int32_t* out)
    {
        const RendererCullingList& list = input.lists[kRendererListDynamic];
        // Each filter works on the survivors of the one before, compacting them at the front of
        // out and returning the new count. The entries are indices into the whole node list, not
        // relative to begin, so results of different ranges can be joined without adjustment.
        int count = FilterRendererVisibility(input, list.nodes, begin, end, out);
        count = FilterIndicesByPlanes(planes, list.bounds, out, count);
        return FilterByLayerCullDistance(input.parameters, list.nodes, list.bounds, out, count);
    }

    // The collection's per-node step over visible indices [begin, end).
    void Collect(const SceneNode* nodes, const int32_t* indices, int begin, int end, std::vector<BaseRenderer*>& willRender,
                 std::vector<BaseRenderer*>* typeLists)
    {
        for (int i = begin; i < end; ++i)
        {
            const SceneNode& node = nodes[indices[i]];
            // The two tests are independent: a type 1 renderer with the flag set goes into both
            // lists.
            if ((node.flags & kSceneNodeWantsWillRenderObject) != 0)
                willRender.push_back(node.renderer);
            const int type = node.renderer->GetRendererType();
            if (type == 1)
                typeLists[type].push_back(node.renderer);
        }
    }

    // Scenes are cached by size class, not by exact count, and stay alive until the process ends.
    // Whichever count reaches a slot first fixes its size: after 1000, a request for 500 would get
    // the 1000-renderer scene. A new benchmark size therefore needs its own slot.
    Scene& SceneOf(size_t count)
    {
        static Scene* s_Scenes[3] = {};
        const int slot = count <= 1000 ? 0 : count <= 10000 ? 1 : 2;
        if (s_Scenes[slot] == nullptr)
            s_Scenes[slot] = new Scene(count);
        return *s_Scenes[slot];
    }

    void EnsureJobSystem()
    {
        if (GetJobQueue() == nullptr)
            InitializeJobSystem();
    }

    void BM_CullingJobs(benchmark::State& state)
    {
        EnsureJobSystem();
        Scene& scene = SceneOf((size_t)state.range(0));
        CullResults& results = scene.results;
        for (auto _ : state)
        {
            ScheduleCullingJobs(results.sceneCullingFence, nullptr, results.sceneCullingInput);
            ScheduleCallbackCollection(results);
            // Both fences are waited on inside the timed loop, so the time covers finished work
            // and the next pass does not schedule jobs over results still being written.
            SyncFence(results.callbackCollectionFence);
            SyncFence(results.sceneCullingFence);
            benchmark::DoNotOptimize(results.sceneCullingInput.visible[kRendererListDynamic].count);
        }
        // All versions run over the same cached scene, so for a given size "visible" and
        // "willRender" should agree between them; a difference means the versions no longer do the
        // same work.
        state.counters["visible"] = results.sceneCullingInput.visible[kRendererListDynamic].count;
        state.counters["willRender"] = (double)results.willRenderObjectRenderers.size();
        state.SetItemsProcessed(state.iterations() * state.range(0));
    }

    void BM_CullingScalarLoop(benchmark::State& state)
    {
        Scene& scene = SceneOf((size_t)state.range(0));
        const SceneCullingInput& input = scene.results.sceneCullingInput;
        const int count = (int)input.lists[kRendererListDynamic].count;
        int visible = 0;
        for (auto _ : state)
        {
            const CullingPlaneSet planes(input.parameters.cullingPlanes, input.parameters.cullingPlaneCount);
            // The whole list goes through as a single range, so the survivors are already
            // contiguous and need no joining.
            visible = CullRange(input, planes, 0, count, scene.scalarIndices.data());
            // clear() keeps the capacity, so after the first pass the lists refill without
            // allocating.
            scene.willRender.clear();
            for (std::vector<BaseRenderer*>& list : scene.typeLists)
                list.clear();
            Collect(input.lists[kRendererListDynamic].nodes, scene.scalarIndices.data(), 0, visible, scene.willRender,
                    scene.typeLists);
            benchmark::DoNotOptimize(visible);
        }
        state.counters["visible"] = visible;
        state.counters["willRender"] = (double)scene.willRender.size();
        state.SetItemsProcessed(state.iterations() * state.range(0));
    }

    void BM_CullingTBB(benchmark::State& state)
    {
        Scene& scene = SceneOf((size_t)state.range(0));
        const SceneCullingInput& input = scene.results.sceneCullingInput;
        const uint64_t count = input.lists[kRendererListDynamic].count;
        JobRange ranges[kMaxJobRanges];
        // The split depends only on the renderer count, so it is made once outside the loop.
        const int rangeCount = ConfigureCullingRanges(count, ranges);
        int32_t survivors[kMaxJobRanges];
        // One set of lists per range lets the tasks append without locks.
        std::vector<BaseRenderer*> willRender[kMaxJobRanges];
        std::vector<BaseRenderer*> typeLists[kMaxJobRanges][kRendererTypeCount];
        int32_t* indices = scene.scalarIndices.data();
        int total = 0;
        for (auto _ : state)
        {
            const CullingPlaneSet planes(input.parameters.cullingPlanes, input.parameters.cullingPlaneCount);
            // A grain of 1 lets TBB split down to single ranges, but a task may still receive
            // several, hence the inner loop.
            tbb::parallel_for(tbb::blocked_range<int>(0, rangeCount, 1), [&](const tbb::blocked_range<int>& r) {
                for (int k = r.begin(); k < r.end(); ++k)
                {
                    const int begin = (int)ranges[k].firstItem;
                    // Range k writes from indices + begin and yields at most itemCount entries, so
                    // concurrent ranges never touch each other's slice.
                    survivors[k] = CullRange(input, planes, begin, begin + (int)ranges[k].itemCount, indices + begin);
                }
            });
            // Closes the gaps between slices. With ranges of 100 and survivors of 30, 20 and 40,
            // the second block moves from 100 to 30, the third from 200 to 50, and total ends at
            // 90. Going upwards is safe because total never passes the start of the next slice.
            total = survivors[0];
            for (int k = 1; k < rangeCount; ++k)
            {
                // memmove, because source and target can overlap: if the first range keeps 95 of
                // 100 and the second keeps 20, entries 100 to 119 move to 95 to 114.
                memmove(indices + total, indices + ranges[k].firstItem, sizeof(int32_t) * (size_t)survivors[k]);
                total += survivors[k];
            }
            JobRange collect[kMaxJobRanges];
            // Split again on every pass, since the number of survivors is known only after
            // culling.
            const int collectCount = ConfigureJobRanges(collect, total, kCallbackCollectionMinPerJob);
            tbb::parallel_for(tbb::blocked_range<int>(0, collectCount, 1), [&](const tbb::blocked_range<int>& r) {
                for (int k = r.begin(); k < r.end(); ++k)
                {
                    willRender[k].clear();
                    for (std::vector<BaseRenderer*>& list : typeLists[k])
                        list.clear();
                    const int begin = (int)collect[k].firstItem;
                    Collect(input.lists[kRendererListDynamic].nodes, indices, begin, begin + (int)collect[k].itemCount,
                            willRender[k], typeLists[k]);
                }
            });
            scene.willRender.clear();
            for (std::vector<BaseRenderer*>& list : scene.typeLists)
                list.clear();
            // Merging in range order gives the same sequence as the scalar loop. Only the first
            // collectCount sets are read, since the others were not cleared in this pass.
            for (int k = 0; k < collectCount; ++k)
            {
                scene.willRender.insert(scene.willRender.end(), willRender[k].begin(), willRender[k].end());
                for (int t = 0; t < kRendererTypeCount; ++t)
                    scene.typeLists[t].insert(scene.typeLists[t].end(), typeLists[k][t].begin(), typeLists[k][t].end());
            }
            benchmark::DoNotOptimize(total);
        }
        state.counters["visible"] = total;
        state.counters["willRender"] = (double)scene.willRender.size();
        state.SetItemsProcessed(state.iterations() * state.range(0));
    }
}

// The three sizes map one to one onto the slots in SceneOf. Wall-clock time is used because the
// CPU time of the calling thread would leave out work done on worker threads.
BENCHMARK(BM_CullingJobs)->Arg(1000)->Arg(10000)->Arg(100000)->UseRealTime();
BENCHMARK(BM_CullingScalarLoop)->Arg(1000)->Arg(10000)->Arg(100000)->UseRealTime();
BENCHMARK(BM_CullingTBB)->Arg(1000)->Arg(10000)->Arg(100000)->UseRealTime();

MORVA_BENCHMARK_MAIN()
