// Lighting: a view's light culling of 1,000 positional lights on 1, 2, 4 and 8 job workers
// beside the plain single-threaded loop that makes the same records; forward lights of
// objects with 8-light lists beside a loop that only copies each list into a block.
//
//   morva_lighting_bench --benchmark_filter=LightCulling
//
// Aims: the jobs at least 2.5 times the loop's speed with 4 workers and under 0.2 ms; the
// forward lights within 4 times the copy and under 1 microsecond an object.
#include <benchmark/benchmark.h>

#include <string.h>

#include <vector>

#include "Benchmarks/BenchmarkMain.h"
#include "Runtime/Camera/CullingTests.h"
#include "Runtime/Camera/RenderLoops/DrawKey.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Tests/ActiveLightTestSupport.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Lighting/ForwardLights.h"
#include "Runtime/Lighting/Tests/LightCullingTestSupport.h"

namespace
{
    // Sets how many lights are strewn and how many items an iteration counts, so items per second
    // reads as lights culled per second, whether or not a light ends up in a record.
    constexpr int kCulledLights = 1000;

    // Spot and point lights strewn through and around the view from the origin along +z.
    struct StrewnLights
    {
        StrewnLights()
        {
            // The fixed seed gives both culling benchmarks the same lights, so their times and
            // record counts can be compared.
            RandomGenerator random(4242u);
            auto range = [&random](float low, float high) { return low + (high - low) * random.GetFloat(); };
            for (int i = 0; i < kCulledLights; ++i)
            {
                Vector3f forward(range(-1, 1), range(-1, 1), range(-1, 1));
                // A squared length under 0.01 means a vector shorter than 0.1, too short to give a
                // dependable direction: (0.05, 0.05, 0.05) has 0.0075 and becomes +z, while (0.2,
                // 0, 0) has 0.04 and stays.
                if (Dot(forward, forward) < 0.01f)
                    forward = Vector3f(0, 0, 1);
                // Every third light from i = 0 is a spot: 334 spots and 666 points. Depths start
                // at -30, so some lights stand behind the view's origin.
                lights.push_back(cameratest::NewLightData((i % 3) == 0 ? kLightSpot : kLightPoint,
                                                          Vector3f(range(-70, 70), range(-70, 70), range(-30, 130)),
                                                          forward, range(1, 20), range(5, 150)));
            }
            for (SharedLightData* light : lights)
                view.AddGathered(*light);
        }

        std::vector<SharedLightData*> lights;
        // Member initializers run before the constructor's body, so the view is ready when the
        // body hands it the lights.
        lightingtest::CullingView view{kCulledLights};
    };

    StrewnLights& Lights()
    {
        // Built on the first call and never deleted. The benchmarks call this ahead of their timed
        // loops, so strewing the lights is not measured.
        static StrewnLights* s_Lights = new StrewnLights;
        return *s_Lights;
    }

    // The job system with exactly that many workers from now on.
    void UseWorkers(int workers)
    {
        // No worker count is -1, so the first call always goes on to initialize. Later calls with
        // the same count return early, which matters because the library may call a benchmark
        // function several times while it settles on an iteration count.
        static int s_Workers = -1;
        if (s_Workers == workers)
            return;
        // The old queue has to go before one with another worker count can start; on the first
        // call there may be none to shut down.
        if (GetJobQueue() != nullptr)
            ShutdownJobSystem();
        InitializeJobSystem(workers);
        s_Workers = workers;
    }

    void BM_LightCullingJobs(benchmark::State& state)
    {
        UseWorkers((int)state.range(0));
        StrewnLights& lights = Lights();
        size_t records = 0;
        for (auto _ : state)
        {
            // A new result each iteration, so its construction, the reset and its destruction are
            // all timed. The reference loop does the same, which keeps the comparison even.
            ActiveLights out;
            lights.view.ResetResults();
            lightingtest::CullWithJobs(lights.view, out);
            // Kept outside the loop because the result dies with each iteration; the counter shows
            // the last one's size. Equal "records" counters here and in the reference loop show
            // that both made equally many records.
            records = out.lights.size();
            benchmark::DoNotOptimize(out.lights.data());
        }
        state.counters["records"] = (double)records;
        state.SetItemsProcessed(state.iterations() * kCulledLights);
    }

    void BM_LightCullingReferenceLoop(benchmark::State& state)
    {
        StrewnLights& lights = Lights();
        size_t records = 0;
        for (auto _ : state)
        {
            ActiveLights out;
            lights.view.ResetResults();
            lightingtest::CullByReference(lights.view, out);
            records = out.lights.size();
            benchmark::DoNotOptimize(out.lights.data());
        }
        state.counters["records"] = (double)records;
        state.SetItemsProcessed(state.iterations() * kCulledLights);
    }

    // [SECTION] Forward lights
    constexpr int kObjects = 1000;
    // Also the stride of the flat list: object o owns the entries from o * 8, so object 3 has 24
    // to 31.
    constexpr int kListLength = 8;

    // Eight point lights, two directional ones (the first the view's main light), and each
    // object's list of eight of them by falling importance.
    struct ForwardScene
    {
        ForwardScene()
        {
            // Zeroes the ambient probe too, which the copy loop reads. This has to come before any
            // member is set, and suits the type only while it holds plain data.
            memset(&context, 0, sizeof(context));
            for (int i = 0; i < 10; ++i)
            {
                const int type = i < 2 ? kLightDirectional : kLightPoint;
                data.push_back(cameratest::NewLightData(type, Vector3f((float)i, 1, 2), Vector3f(0, -1, 1), 6.0f));
                cameratest::AppendActiveLight(lights, cameratest::DescribeActiveLight(*data.back()));
            }
            lights.hasMainLight = true;
            RandomGenerator random(99u);
            for (int o = 0; o < kObjects; ++o)
            {
                // Each object starts again at 100. With GetFloat between 0 and 1 a step takes off
                // 1 to 11, so the eight values fall strictly and the last is still at least 12.
                float importance = 100.0f;
                for (int k = 0; k < kListLength; ++k)
                {
                    importance -= 1.0f + 10.0f * random.GetFloat();
                    // Eight steps modulo ten never repeat a light within a list: object 5 gets 5,
                    // 6, 7, 8, 9, 0, 1, 2. Light 0 is missing only where o % 10 is 1 or 2.
                    list.push_back(ForwardLightEntry{(uint32_t)((o + k) % 10), importance});
                }
            }
            memset(&node, 0, sizeof(node));
            node.worldAABB = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
            // Has to follow the memset, which leaves 0 here, and 0 is a valid tetrahedron index.
            node.lightProbeSample.tetrahedronIndex = -1;
        }

        std::vector<SharedLightData*> data;
        ActiveLights lights;
        std::vector<ForwardLightEntry> list;
        LightingContext context;
        RenderNode node;
    };

    ForwardScene& Forward()
    {
        static ForwardScene* s_Scene = new ForwardScene;
        return *s_Scene;
    }

    void BM_ForwardLightsForObjects(benchmark::State& state)
    {
        ForwardScene& scene = Forward();
        const ForwardLightsParams params = {0, 2, &scene.context};
        dynamic_array<uint8_t> buffer(kMemTempAlloc);
        for (auto _ : state)
        {
            // Each pass starts from an empty buffer, or the blocks of earlier passes would pile
            // up.
            buffer.clear();
            for (int o = 0; o < kObjects; ++o)
                FindForwardLightsForObject(buffer, scene.list.data() + (size_t)o * kListLength, kListLength,
                                           scene.lights, scene.node, false, params, 0.0f);
            benchmark::DoNotOptimize(buffer.data());
        }
        state.SetItemsProcessed(state.iterations() * kObjects);
    }

    // The yardstick: each object's block holds its list as it is (no choice, no fades, no
    // harmonics).
    void BM_ForwardLightsCopyLoop(benchmark::State& state)
    {
        ForwardScene& scene = Forward();
        dynamic_array<uint8_t> buffer(kMemTempAlloc);
        for (auto _ : state)
        {
            buffer.clear();
            for (int o = 0; o < kObjects; ++o)
            {
                // The offset is taken before the buffer grows and the block's address after, since
                // growing may move the storage. The reference therefore holds only until the next
                // object's resize.
                const size_t offset = buffer.size();
                buffer.resize_without_fill(offset + ForwardLightsBlock::GetSize(kListLength));
                ForwardLightsBlock& block = *reinterpret_cast<ForwardLightsBlock*>(buffer.data() + offset);
                memcpy(block.sh.sh, scene.context.ambientProbe, sizeof(block.sh.sh));
                block.mainLight = nullptr;
                block.mainLightOcclusion = block.lastPixelLightFade = block.lastVertexLightFade = 1.0f;
                // All eight entries count as pixel lights, matching the list length the block was
                // sized for.
                block.pixelLightCount = kListLength;
                block.vertexLightCount = 0;
                const ForwardLightEntry* list = scene.list.data() + (size_t)o * kListLength;
                for (int k = 0; k < kListLength; ++k)
                {
                    // Stores the address of the shared light record, not a copy, so the scene's
                    // light array must not change while the blocks are in use.
                    block.GetLights()[k] = &scene.lights.lights[list[k].lightIndex];
                    block.GetLightOcclusion()[k] = 1.0f;
                }
            }
            benchmark::DoNotOptimize(buffer.data());
        }
        state.SetItemsProcessed(state.iterations() * kObjects);
    }
}

// Wall-clock time is needed because the work runs on job threads, which the main thread's CPU time
// would leave out.
BENCHMARK(BM_LightCullingJobs)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();
BENCHMARK(BM_LightCullingReferenceLoop)->UseRealTime();
BENCHMARK(BM_ForwardLightsForObjects)->UseRealTime();
BENCHMARK(BM_ForwardLightsCopyLoop)->UseRealTime();

MORVA_BENCHMARK_MAIN()
