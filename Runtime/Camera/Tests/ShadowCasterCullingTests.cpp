/*
 * Checks which nodes are kept as shadow casters for directional, point and spot lights, what
 * bounds they leave behind, and when a shadow map job starts from them. The fixture keeps
 * renderers, nodes and boxes in parallel vectors; Prepare points a CullResults at them as a camera
 * cull would, and the light culling then fills one entry per light. Nodes must be added before
 * Prepare, because the results hold raw pointers into those vectors. Culling may run on workers,
 * so lists are read after a sync. The last test takes the whole path through the camera instead.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <memory>
#include <new>
#include <vector>

#include "Runtime/Camera/CameraJobs.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Lighting.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Camera/RendererCullingJobs.h"
#include "Platform/Occlusion/OcclusionKitTest.h"
#include "Platform/Occlusion/Tests/TomeBuilder/TomeBuilder.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Renderers/UmbraModule/IUmbra.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Camera/Shadows/ShadowCulling.h"
#include "Runtime/Camera/Shadows/ShadowMapJob.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Renderers/QualitySettings.h"
#include "Runtime/Renderers/RenderingCallbacks.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Camera/Tests/ShadowTestSupport.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Renderers/RenderingConstants.h"
#include "Runtime/Renderers/Tests/Support/RendererTestSupport.h"

namespace shadow_caster_culling_tests
{

namespace
{
    // The least a node needs to be culled. It has no materials, so a shadow map job finds nothing
    // in it to draw, which the job test relies on.
    class CasterRenderer : public BaseRenderer
    {
    public:
        CasterRenderer() : BaseRenderer(0) {}
        int GetLayer() const override { return 0; }
        int GetMaterialCount() const override { return 0; }
        int32_t GetMaterialID(int) const override { return 0; }
    };

    // Mode 1 in the node's shadow-casting field. Zero there means no casting; a test below also
    // uses 3, which still casts.
    constexpr uint32_t kCastsShadows = 1u << kSceneNodeShadowCastingShift;

    // A camera at the origin looking down +z (field of view 60, near 0.3, far 100, shadows
    // out to 50) and one node list of unit boxes the test places; lights cull with the
    // state's planes through CullShadowCastersForLights.
    class ShadowCasterCullingTest : public cameratest::ShadowCameraFixture
    {
    protected:
        void TearDown() override
        {
            // The fixture holds one reference to each light record. The active lights point at
            // these records, so they are released only here, after the tests' results are gone.
            for (SharedLightData* light : m_Lights)
                light->Release();
            ShadowCameraFixture::TearDown();
        }

        // Node i of list 0, a unit box at position; casts shadows unless told otherwise.
        int AddNode(const Vector3f& position, uint32_t flags = kCastsShadows, int layer = 0)
        {
            // Held by pointer, so a renderer keeps its address when the vector grows; the node
            // stores that address.
            m_Renderers.emplace_back(new CasterRenderer);
            RendererTransformCache& cache = m_Renderers.back()->GetTransformCache();
            // The position is given twice, here in the renderer's matrix and below in the world
            // box. The two must agree.
            cache.worldMatrix.SetTranslate(position);
            cache.localAABB = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f));
            // Marks the renderer as not lightmapped. The lightmapping test overwrites it on the
            // node it adds last.
            cache.lightmapIndex = 0xFFFF;
            m_Nodes.push_back(SceneNode{m_Renderers.back().get(), layer, -1, 0, 0, 0, flags});
            m_Boxes.push_back(AABB(position, Vector3f(0.5f, 0.5f, 0.5f)));
            // The same index that the caster lists hold, so tests can compare the lists with it
            // directly.
            return (int)m_Nodes.size() - 1;
        }

        // A light of its own record, released at the test's end.
        ActiveLight Directional(const Vector3f& forward)
        {
            m_Lights.push_back(cameratest::NewLightData(kLightDirectional, Vector3f(0.0f, 0.0f, 0.0f), forward));
            return cameratest::DescribeActiveLight(*m_Lights.back());
        }

        // Looking down +z.
        ActiveLight Local(int type, const Vector3f& position, float range, float spotAngle = 90.0f)
        {
            m_Lights.push_back(cameratest::NewLightData(type, position, Vector3f(0.0f, 0.0f, 1.0f), range, spotAngle));
            return cameratest::DescribeActiveLight(*m_Lights.back());
        }

        // The results a camera cull leaves for the lights, one shadowed entry each.
        void Prepare(CullResults& results, const std::vector<ActiveLight>& lights, int renderingPath = 1)
        {
            // The state is built in place in temporary job memory and handed to the results; the
            // tests do not free it themselves.
            void* memory = MORVA_MALLOC(kMemTempJobAlloc, sizeof(CameraShadowCullState));
            results.shadowCullState = new (memory) CameraShadowCullState;
            PrepareCameraShadowCullState(*m_Camera, 0, 50.0f, *results.shadowCullState);
            SceneCullingInput& input = results.sceneCullingInput;
            // Pointers and count are taken as they are now. A node added later could move the
            // vectors and would not be counted.
            input.lists[kRendererListDynamic] = RendererCullingList{m_Nodes.data(), m_Boxes.data(), m_Nodes.size()};
            // Every layer passes here, so that the light's own mask and the mask the shadow state
            // takes from the camera decide.
            input.parameters.cullingMask = ~0u;
            input.renderingPath = renderingPath;
            results.shadowedLights.reserve(lights.size());
            for (const ActiveLight& light : lights)
            {
                results.shadowedLights.push_back(ShadowedLightCullResult());
                // Read before the light is appended, so it is the index that light is about to
                // get: 0 for the first, 1 for the second. The order of these two steps matters.
                results.shadowedLights.back().activeLightIndex = (int)results.activeLights.lights.size();
                cameratest::AppendActiveLight(results.activeLights, light);
            }
        }

        static std::vector<int> Casters(const ShadowedLightCullResult& entry)
        {
            // Only the first casterCounts entries mean anything, and with workers they are final
            // only once the light's culling has been synced.
            const int32_t* indices = entry.casterIndices[kRendererListDynamic];
            return std::vector<int>(indices, indices + entry.casterCounts[kRendererListDynamic]);
        }

        // Returns the first light's casters. The results belong to the caller, so bounds and plane
        // counts can be looked at afterwards.
        std::vector<int> Cull(const ActiveLight& light, CullResults& results)
        {
            Prepare(results, {light});
            CullShadowCastersForLights(1, results.sceneCullingInput, results);
            results.SyncShadowCasterCulling();
            return Casters(results.shadowedLights[0]);
        }

        std::vector<std::unique_ptr<CasterRenderer>> m_Renderers;
        std::vector<SceneNode> m_Nodes;
        std::vector<AABB> m_Boxes;
        std::vector<SharedLightData*> m_Lights;
    };

    TEST_F(ShadowCasterCullingTest, DirectionalAlongTheViewKeepsUpLightCastersAndTheirBounds)
    {
        // Behind the camera but up the light, which shines along +z: its shadow falls into the
        // view, so it has to stay.
        const int behind = AddNode(Vector3f(0.0f, 0.0f, -20.0f));
        const int inside = AddNode(Vector3f(2.0f, 1.0f, 30.0f));
        AddNode(Vector3f(0.0f, 0.0f, 60.0f));   // beyond the shadow distance along the light
        AddNode(Vector3f(200.0f, 0.0f, -20.0f));  // its shadow misses the view
        AddNode(Vector3f(0.0f, 0.0f, 10.0f), 0);  // casts no shadows
        CullResults results;
        EXPECT_EQ(Cull(Directional(Vector3f(0.0f, 0.0f, 1.0f)), results), (std::vector<int>{behind, inside}));
        const ShadowedLightCullResult& entry = results.shadowedLights[0];
        EXPECT_TRUE(entry.computeCasterBounds);
        // The union of the two kept boxes: the node at z = -20 gives the minimum, the one at (2,
        // 1, 30) the maximum. Any of the three dropped nodes would show here, for instance as a
        // maximum z of 60.5.
        EXPECT_EQ(entry.casterBounds.m_Min, Vector3f(-0.5f, -0.5f, -20.5f));
        EXPECT_EQ(entry.casterBounds.m_Max, Vector3f(2.5f, 1.5f, 30.5f));
        // The volume is left open towards the light; a plane on that side would cut off the caster
        // behind the camera.
        EXPECT_EQ(entry.cullInput.parameters.cullingPlaneCount, 5);
    }

    TEST_F(ShadowCasterCullingTest, CastersAllOutsideLeaveEmptyBounds)
    {
        // One node is past the shadow distance of 50, the other far to the side, so each is
        // dropped for a different reason.
        AddNode(Vector3f(0.0f, 0.0f, 80.0f));
        AddNode(Vector3f(-300.0f, 0.0f, 10.0f));
        CullResults results;
        EXPECT_TRUE(Cull(Directional(Vector3f(0.0f, 0.0f, 1.0f)), results).empty());
        const MinMaxAABB& bounds = results.shadowedLights[0].casterBounds;
        // Empty bounds are inside out, with the minimum above the maximum, so that growing them by
        // a first box gives just that box. Code that reads them has to check for this before using
        // the size.
        EXPECT_GT(bounds.m_Min.x, bounds.m_Max.x);
        EXPECT_EQ(bounds.m_Min.x, INFINITY);
    }

    // The shadow-map job of a light starts only with casters, receivers and a usable format;
    // the renderer types that ask see the light's casters first.
    int s_CasterCallbackCount = 0;
    Matrix4x4f s_CasterCallbackMatrix;
    // The callback is a plain function without a context, hence the variables outside it. Counts
    // add up over calls, while the matrix is that of the last call.
    void CountCasters(BaseRenderer* const*, int count, Camera*, const Matrix4x4f& worldToLight)
    {
        s_CasterCallbackCount += count;
        s_CasterCallbackMatrix = worldToLight;
    }

    TEST_F(ShadowCasterCullingTest, AShadowMapJobStartsOnlyWithCastersReceiversAndAUsableFormat)
    {
        cameratest::ScopedGameManager<QualitySettings> quality{kQualitySettingsSlot};
        const MinMaxAABB receivers(Vector3f(-5.0f, -1.0f, 5.0f), Vector3f(5.0f, 1.0f, 20.0f));
        // The inverted box that stands for no receivers, the same form that caster bounds have
        // when nothing was kept.
        const MinMaxAABB none(Vector3f(INFINITY, INFINITY, INFINITY), Vector3f(-INFINITY, -INFINITY, -INFINITY));
        // Both nodes lie in the cone of the spot light at z = 10: 2 units ahead on its axis, and 4
        // ahead with 1 to the side. That makes the callback count of 2.
        AddNode(Vector3f(0.0f, 0.0f, 12.0f));
        AddNode(Vector3f(1.0f, 0.0f, 14.0f));
        const Vector3f at(0.0f, 0.0f, 10.0f);
        {
            CullResults results;
            const ActiveLight spot = Local(kLightSpot, at, 25.0f);
            Prepare(results, {spot});
            CullShadowCastersForLights(1, results.sceneCullingInput, results);
            EXPECT_EQ(StartShadowMapJob(results, 0, none), nullptr) << "no receivers";
            // The results have one entry, so index 1 is past the end and gives no job.
            EXPECT_EQ(StartShadowMapJob(results, 1, receivers), nullptr) << "no such light";
            // Registered only after the two refused starts, and the count is reset just before the
            // start that is measured.
            GetRenderingCallbacks().shadowCasterCallbacks[0].Register(&CountCasters);
            s_CasterCallbackCount = 0;
            ShadowMapJobHeader* job = StartShadowMapJob(results, 0, receivers);
            // Taken off before the assertion, which would leave the test on failure with the
            // callback still registered.
            GetRenderingCallbacks().shadowCasterCallbacks[0].Unregister(&CountCasters);
            ASSERT_NE(job, nullptr);
            EXPECT_EQ(s_CasterCallbackCount, 2);
            // Element (2, 3) is the z translation. The light sits at z = 10 without rotation, so
            // going to its space subtracts 10.
            EXPECT_EQ(s_CasterCallbackMatrix.Get(2, 3), -10.0f) << "the light's world-to-local matrix";
            EXPECT_EQ(job->casterQueue->GetNodeCount(), 2);
            EXPECT_FALSE(job->isCubeMap);
            EXPECT_GE(job->mapWidth, 16);
            // The ranges are filled by the job, so its fence has to be waited for before they are
            // read. The node count and map size above are ready as soon as the start returns.
            SyncFence(job->fence);
            EXPECT_TRUE(job->casterRanges.empty()) << "casters without a shadow-caster pass draw nothing";
            DestroyShadowMapJob(job);
        }
        {
            CullResults results;
            const ActiveLight point = Local(kLightPoint, at, 8.0f);
            Prepare(results, {point});
            CullShadowCastersForLights(1, results.sceneCullingInput, results);
            // The capabilities are global, so the flag goes back right after the check. The same
            // results then serve the next start: a refused one does not use up the culled list.
            GetGraphicsCaps().hasRenderToCubemap = false;
            EXPECT_EQ(StartShadowMapJob(results, 0, receivers), nullptr) << "no cube render targets";
            GetGraphicsCaps().hasRenderToCubemap = true;
            ShadowMapJobHeader* job = StartShadowMapJob(results, 0, receivers);
            ASSERT_NE(job, nullptr);
            EXPECT_TRUE(job->isCubeMap);
            DestroyShadowMapJob(job);
        }
        {
            // Casters all outside: empty caster bounds, no job.
            m_Nodes.clear();
            // Nodes and boxes are parallel and must be cleared together. The renderers stay until
            // the fixture goes.
            m_Boxes.clear();
            AddNode(Vector3f(0.0f, 0.0f, 80.0f));
            CullResults results;
            const ActiveLight sun = Directional(Vector3f(0.0f, 0.0f, 1.0f));
            Prepare(results, {sun});
            CullShadowCastersForLights(1, results.sceneCullingInput, results);
            // The receivers are fine here; the inside-out caster bounds alone stop the job.
            EXPECT_EQ(StartShadowMapJob(results, 0, receivers), nullptr);
        }
    }

    // A camera culling with occlusion data: its query's parts may clear the occlusion flag of
    // the culling input while the casters are being set up. Caster culling waits for the
    // query first and keeps what the planes keep.
    TEST_F(ShadowCasterCullingTest, CasterCullingWaitsForTheCamerasOcclusionQuery)
    {
        IUmbra* umbra = GetIUmbra();
        ASSERT_NE(umbra, nullptr);
        const std::vector<uint8_t> bytes = MakeTwoRoomTome().Build();
        OcclusionTome* tome = umbra->LoadTome(bytes.data(), bytes.size());
        ASSERT_NE(tome, nullptr);
        const int inside = AddNode(Vector3f(2.0f, 1.0f, 30.0f));
        AddNode(Vector3f(0.0f, 0.0f, 60.0f));  // beyond the shadow distance along the light
        InitializeJobSystem();  // the query's parts on workers
        // Runs the failing query first and then a working one, on the same tome. The caster list
        // has to be the same in both.
        for (bool fail : {true, false})
        {
            SCOPED_TRACE(fail);
            CullResults results;
            Prepare(results, {Directional(Vector3f(0.0f, 0.0f, 1.0f))});
            SceneCullingInput& input = results.sceneCullingInput;
            // Declared after the results, so it goes out of scope before them, while query jobs
            // read it through a pointer. All jobs must be synced before the end of the loop body.
            uint32_t states = 0;
            input.flags |= kSceneCullingUseOcclusion;
            input.occlusionData = tome;
            input.occlusionPortalStates = &states;
            input.occlusionQuery = umbra->CreateQuery(tome, &states, input.parameters, 0);
            ASSERT_NE(input.occlusionQuery, nullptr);
            if (fail)
                OcclusionKitFailQueries(8);
            // Has to come before the caster culling, which can only wait for a fence that is
            // already set.
            ScheduleOcclusionQueryJobs(results.occlusionFence, input, false);
            CullShadowCastersForLights(1, input, results);
            results.SyncAllJobs();
            // Only the node at z = 30 is kept. Occlusion neither removes it nor brings back the
            // node at 60.
            EXPECT_EQ(Casters(results.shadowedLights[0]), std::vector<int>{inside});
            // A failed query clears the flag and a good one leaves it set. The query's jobs may
            // write it, so it is read only after the sync.
            EXPECT_EQ((input.flags & kSceneCullingUseOcclusion) == 0, fail);
            // Keeps the forced failures from reaching the second pass or a later test.
            OcclusionKitResetTestControls();
        }
        // The workers stop before the tome their queries read is unloaded.
        ShutdownJobSystem();
        umbra->UnloadTome(tome);
    }

    TEST_F(ShadowCasterCullingTest, LocalLightsKeepCastersTheyReach)
    {
        // A point light in the view reaches 5 units; a spot light at the same place looks
        // down +z with a 90-degree cone.
        const Vector3f at(0.0f, 0.0f, 10.0f);
        // Distances from the light: 3 here, 4 for the one ahead, 20 for the far one and about 4.1
        // for the one beside, so a range of 5 drops only the far node.
        const int near = AddNode(Vector3f(3.0f, 0.0f, 10.0f));
        const int ahead = AddNode(Vector3f(0.0f, 0.0f, 14.0f));
        const int far = AddNode(Vector3f(0.0f, 0.0f, 30.0f));
        const int beside = AddNode(Vector3f(4.0f, 0.0f, 11.0f));
        {
            CullResults results;
            EXPECT_EQ(Cull(Local(kLightPoint, at, 5.0f), results), (std::vector<int>{near, ahead, beside}));
        }
        {
            CullResults results;
            // A 90-degree cone is as wide to each side as it is deep. The beside box spans depths
            // 0.5 to 1.5 but starts 3.5 to the side, so it is out; the far node at depth 20 is
            // within the range of 25.
            EXPECT_EQ(Cull(Local(kLightSpot, at, 25.0f), results), (std::vector<int>{ahead, far}))
                << "outside the cone or behind the light";
        }
    }

    TEST_F(ShadowCasterCullingTest, CastersNeedBothCullingMasksAndTheLayerShadowDistance)
    {
        const int plain = AddNode(Vector3f(0.0f, 0.0f, 10.0f));
        AddNode(Vector3f(0.0f, 0.0f, 12.0f), kCastsShadows, 3);  // not in the light's mask
        AddNode(Vector3f(0.0f, 0.0f, 14.0f), kCastsShadows, 4);  // not in the camera's
        // On the limited layer, like the next node, but 16 units away and so inside the limit of
        // 20. It shows that the layer itself is not refused and that casting mode 3 counts.
        const int shadowsOnly = AddNode(Vector3f(0.0f, 0.0f, 16.0f), 3u << kSceneNodeShadowCastingShift, 5);
        AddNode(Vector3f(0.0f, 0.0f, 40.0f), kCastsShadows, 5);  // past the layer's 20
        // Must precede Prepare, which copies the camera's settings into the shadow state.
        m_Camera->SetCullingMask(~(1u << 4));
        ActiveLight light = Directional(Vector3f(0.0f, 0.0f, 1.0f));
        // Changed on the description before Prepare adds it to the active lights.
        light.cullingMask = ~(1u << 3);
        CullResults results;
        Prepare(results, {light});
        // Written between Prepare and the culling, because Prepare creates the state. The
        // spherical setting measures the distance from the camera rather than view depth; for
        // nodes on the view axis both give the same.
        results.shadowCullState->layerCullDistances[5] = 20.0f;
        results.shadowCullState->layerCullSpherical = true;
        CullShadowCastersForLights(1, results.sceneCullingInput, results);
        results.SyncShadowCasterCulling();
        EXPECT_EQ(Casters(results.shadowedLights[0]), (std::vector<int>{plain, shadowsOnly}));
    }

    // Lightmapped renderers cast for realtime-only lights, not for baked or mixed ones, nor,
    // in shadow-mask mode 1, for lights with an occlusion-mask channel.
    struct LightmappedCasterCase
    {
        const char* name;
        int storedBake;
        // -1 means the light has no channel.
        int occlusionChannel;
        bool shadowmask;
        bool casts;
    };

    class LightmappedCasterCullingTest : public ShadowCasterCullingTest,
                                         public ::testing::WithParamInterface<LightmappedCasterCase>
    {
    };

    TEST_P(LightmappedCasterCullingTest, LightmappedRenderersCastPerTheLightsBaking)
    {
        const LightmappedCasterCase& c = GetParam();
        const int dynamicCaster = AddNode(Vector3f(0.0f, 0.0f, 10.0f));
        const int lightmapped = AddNode(Vector3f(1.0f, 0.0f, 10.0f));
        // Acts on the renderer added last, so it must directly follow the AddNode of the
        // lightmapped node.
        m_Renderers.back()->GetTransformCache().lightmapIndex = 2;
        ActiveLight light = Directional(Vector3f(0.0f, 0.0f, 1.0f));
        // The description was already made from the record, so both are set to the same values;
        // changing only one would leave them at odds.
        light.light->m_BakingOutput.lightmappingMask = c.storedBake;
        light.light->m_BakingOutput.occlusionMaskChannel = c.occlusionChannel;
        light.lightmappingMask = c.storedBake;
        light.occlusionMaskChannel = c.occlusionChannel;
        CullResults results;
        Prepare(results, {light});
        if (c.shadowmask)
            results.sceneCullingInput.flags |= kSceneCullingShadowmask;
        CullShadowCastersForLights(1, results.sceneCullingInput, results);
        results.SyncShadowCasterCulling();
        // The node without a lightmap casts in every case. Only the second one depends on the
        // light's baking.
        const std::vector<int> expected =
            c.casts ? std::vector<int>{dynamicCaster, lightmapped} : std::vector<int>{dynamicCaster};
        EXPECT_EQ(Casters(results.shadowedLights[0]), expected) << c.name;
    }

    // The last two cases differ only in the shadow-mask flag: with the same channel 1, the
    // lightmapped caster is dropped when it is set and kept when it is not.
    INSTANTIATE_TEST_SUITE_P(
        Lights, LightmappedCasterCullingTest,
        ::testing::Values(LightmappedCasterCase{"realtime", 0x10001, -1, false, true},
                          LightmappedCasterCase{"baked", 0x20002, -1, false, false},
                          LightmappedCasterCase{"mixed", 0x40004, -1, false, false},
                          LightmappedCasterCase{"occlusion channel, shadowmask", 0x10001, 1, true, false},
                          LightmappedCasterCase{"occlusion channel, distance mode", 0x10001, 1, false, true}));

    TEST_F(ShadowCasterCullingTest, LongListsCullInRangesOfAtLeast4096AndPackInListOrder)
    {
        // 10000 nodes: those with an odd index sit in the view (x from -4.75 to 4.75) and cast.
        std::vector<int> expected;
        for (int i = 0; i < 10000; ++i)
        {
            const bool inView = (i & 1) != 0;
            // Even nodes lie at z = 90, past the shadow distance, so kept and dropped ones
            // alternate through the whole list and each range has gaps to close when its part is
            // packed.
            AddNode(inView ? Vector3f((float)(i % 40) * 0.25f - 5.0f, 0.0f, 20.0f) : Vector3f(0.0f, 0.0f, 90.0f));
            if (inView)
                expected.push_back(i);
        }
        JobRange ranges[kMaxJobRanges];
        // 10000 nodes hold two full ranges of 4096 but not three, so the rest is spread over two.
        // With 4095 nodes there is still one range, smaller than the minimum.
        const int count = ConfigureCullingRanges(m_Nodes.size(), ranges, 4096);
        ASSERT_EQ(count, 2);
        EXPECT_GE(ranges[0].itemCount, 4096u);
        EXPECT_GE(ranges[1].itemCount, 4096u);
        EXPECT_EQ(ConfigureCullingRanges(4095, ranges, 4096), 1);

        CullResults results;
        // The comparison includes the order: the second range's casters must follow the first's
        // without a gap, whichever finishes first.
        EXPECT_EQ(Cull(Directional(Vector3f(0.0f, 0.0f, 1.0f)), results), expected);
        // The outermost centres are at x = -4.75 and 4.75, and the half size of 0.5 gives 5.25.
        // The bounds therefore cover the casters of both ranges.
        EXPECT_EQ(results.shadowedLights[0].casterBounds.m_Min, Vector3f(-5.25f, -0.5f, 19.5f));
        EXPECT_EQ(results.shadowedLights[0].casterBounds.m_Max, Vector3f(5.25f, 0.5f, 20.5f));
    }

    TEST_F(ShadowCasterCullingTest, WorkerThreadsCullEachLightBehindItsFence)
    {
        InitializeJobSystem();
        // Without this the test could pass while everything ran on the calling thread, and no
        // fence would be tried.
        ASSERT_FALSE(CameraJobsRunInline());
        // Depths run from 5 to 65 in steps of 10, so two of every seven nodes are past the shadow
        // distance. The row at z = 15 passes through the point light.
        for (int i = 0; i < 20000; ++i)
            AddNode(Vector3f((float)(i % 64) * 0.5f - 16.0f, 0.0f, (float)(i % 7) * 10.0f + 5.0f));
        CullResults results;
        Prepare(results, {Directional(Vector3f(0.0f, 0.0f, 1.0f)), Local(kLightPoint, Vector3f(0.0f, 0.0f, 15.0f), 5.0f)});
        CullShadowCastersForLights(2, results.sceneCullingInput, results);
        results.SyncShadowCasterCulling();
        // Both lights are synced by now, and the reference below is culled without workers.
        ShutdownJobSystem();

        // The same lists as culling on this thread.
        CullResults reference;
        // New records for the same two lights, so nothing from the threaded run is shared except
        // the nodes.
        Prepare(reference, {Directional(Vector3f(0.0f, 0.0f, 1.0f)), Local(kLightPoint, Vector3f(0.0f, 0.0f, 15.0f), 5.0f)});
        CullShadowCastersForAddedLights(0, 2, *reference.shadowCullState, reference);
        for (int light = 0; light < 2; ++light)
        {
            // Index lists must match in order too, so the result may not depend on how the work
            // was split.
            EXPECT_EQ(Casters(results.shadowedLights[(size_t)light]), Casters(reference.shadowedLights[(size_t)light]));
            EXPECT_EQ(results.shadowedLights[(size_t)light].casterBounds,
                      reference.shadowedLights[(size_t)light].casterBounds);
        }
        EXPECT_GT(Casters(results.shadowedLights[0]).size(), 1000u);
        EXPECT_FALSE(Casters(results.shadowedLights[1]).empty());
    }

    TEST_F(ShadowCasterCullingTest, NothingIsCulledWithoutLightsShadowsOrNodes)
    {
        AddNode(Vector3f(0.0f, 0.0f, 10.0f));
        {
            CullResults results;
            Prepare(results, {Directional(Vector3f(0.0f, 0.0f, 1.0f))}, kRenderPathVertex);
            CullShadowCastersForLights(1, results.sceneCullingInput, results);
            // On this path the culling returns before it gives the entry a list, so the pointer is
            // still null and there is nothing to sync.
            EXPECT_EQ(results.shadowedLights[0].casterIndices[kRendererListDynamic], nullptr) << "vertex lit";
            EXPECT_FALSE(results.shadowedLights[0].computeCasterBounds);
        }
        {
            CullResults results;
            Prepare(results, {Directional(Vector3f(0.0f, 0.0f, 1.0f))});
            // The entry exists, but the light count of 0 decides.
            CullShadowCastersForLights(0, results.sceneCullingInput, results);
            EXPECT_EQ(results.shadowedLights[0].casterIndices[kRendererListDynamic], nullptr) << "no light asked";
        }
        // The vectors are emptied before the new Prepare, which then hands over a list of length
        // zero.
        m_Nodes.clear();
        m_Boxes.clear();
        CullResults results;
        Prepare(results, {Directional(Vector3f(0.0f, 0.0f, 1.0f))});
        CullShadowCastersForLights(1, results.sceneCullingInput, results);
        EXPECT_FALSE(results.shadowedLights[0].computeCasterBounds) << "no nodes";
    }

    TEST_F(ShadowCasterCullingTest, AddedLightsCullOnlyTheirEntriesOnTheCallingThread)
    {
        const int node = AddNode(Vector3f(0.0f, 0.0f, 10.0f));
        CullResults results;
        Prepare(results, {Directional(Vector3f(0.0f, 0.0f, 1.0f)), Local(kLightPoint, Vector3f(0.0f, 0.0f, 12.0f), 5.0f),
                          Local(kLightPoint, Vector3f(0.0f, 0.0f, 40.0f), 5.0f)});
        // The range is half open: from 1 up to but not including 3. Entry 0 must stay as Prepare
        // left it.
        CullShadowCastersForAddedLights(1, 3, *results.shadowCullState, results);
        EXPECT_FALSE(results.shadowedLights[0].computeCasterBounds) << "before first";
        // Checked without a sync, since the work was done within the call.
        EXPECT_TRUE(IsFenceDone(results.shadowedLights[1].fence));
        // The node is 2 units from this light with a range of 5; the next light is 30 units away
        // from it.
        EXPECT_EQ(Casters(results.shadowedLights[1]), (std::vector<int>{node}));
        EXPECT_TRUE(Casters(results.shadowedLights[2]).empty()) << "out of the light's range";
        EXPECT_EQ(results.shadowedLights[2].activeLightIndex, 2);
    }

    // Culling lists the lights the lighting area marks as shadowed and culls their casters.
    TEST_F(ShadowCasterCullingTest, CameraCullingCullsTheCastersOfLightsItsLightJobAdds)
    {
        GameObject* go = CreateGameObjectWithComponents("Caster", "Transform", nullptr);
        // Listed so that the fixture still deletes the object if an assertion leaves the test
        // early. It is taken off again once the test has destroyed it.
        m_GameObjects.push_back(go->GetInstanceID());
        go->QueryComponent<Transform>()->SetPosition(Vector3f(0.0f, 0.0f, 20.0f));
        auto* renderer = static_cast<renderertest::TestRenderer*>(
            AddComponentUnchecked(*go, ::TypeOf<renderertest::TestRenderer>()));
        renderer->SetShadowCastingMode(1);
        // New renderers wait in a queue, and the cull would not see this one until they are
        // applied.
        GetRendererScene().ApplyPendingAddRemove();
        cameratest::ShadowedLightLighting lighting(Directional(Vector3f(0.0f, 0.0f, 1.0f)));
        SetILighting(&lighting);
        CullResults results;
        m_Camera->Cull(nullptr, "", results);
        // Uses the same results again. The size of 1 checked below shows that the entries are
        // replaced and not added to.
        m_Camera->Cull(nullptr, "", results);  // the first cull's entries go
        // The lighting object is local, so the global pointer is cleared before the first
        // assertion that could leave the test.
        SetILighting(nullptr);
        ASSERT_TRUE(results.isValid);
        results.SyncShadowCasterCulling();
        ASSERT_EQ(results.shadowedLights.size(), 1u);
        const ShadowedLightCullResult& entry = results.shadowedLights[0];
        EXPECT_TRUE(entry.computeCasterBounds);
        EXPECT_EQ(entry.cullInput.parameters.cullingPlaneCount, 5);
        // The scene decides which list the renderer goes to, so the counts of all lists are added
        // up.
        int casters = 0;
        for (int list = 0; list < kRendererListCount; ++list)
            casters += entry.casterCounts[list];
        EXPECT_EQ(casters, 1);
        // The box size belongs to the test renderer, so only its containing the object's depth of
        // 20 is checked.
        EXPECT_LE(entry.casterBounds.m_Min.z, 20.0f);
        EXPECT_GE(entry.casterBounds.m_Max.z, 20.0f);
        DestroyObjectImmediate(go);
        m_GameObjects.pop_back();
        // Removal is queued as well; applying it here keeps the destroyed renderer out of the
        // scene for the next test.
        GetRendererScene().ApplyPendingAddRemove();
    }
}

}  // namespace shadow_caster_culling_tests
