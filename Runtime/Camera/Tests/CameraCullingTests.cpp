// Camera culling: the visibility tests, the culling jobs' ranges, random scenes against a
// brute-force reference (inline and on worker threads), the camera's culling entry points
// (recursion, pre-cull changes, rendering path, lights), the will-render messages and the
// job-temporary memory of many frames.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Camera/CameraJobs.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/CullingTests.h"
#include "Runtime/Camera/Lighting.h"
#include "Runtime/Camera/RendererCullingJobs.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Renderers/RenderingCallbacks.h"
#include "Runtime/Renderers/Tests/Support/RendererTestSupport.h"

namespace camera_culling_tests
{

using namespace renderertest;

namespace
{
    // Gives distinct non-null addresses, 0x10010 for i = 1, with no object behind them. Use them
    // only where the renderer pointer is tested against null; code that asks for the renderer's
    // type or layer would read invalid memory.
    BaseRenderer* FakePointer(size_t i)
    {
        return reinterpret_cast<BaseRenderer*>((uintptr_t)(0x10000 + i * 16));
    }

    // A renderer of a type for the callback collection, which reads it.
    class TypedRenderer : public BaseRenderer
    {
    public:
        explicit TypedRenderer(int type) : BaseRenderer(type) {}
        int GetLayer() const override { return 0; }
        int GetMaterialCount() const override { return 0; }
        int32_t GetMaterialID(int) const override { return 0; }
    };

    // [SECTION] Brute-force reference
    bool BoxMeetsPlane(const AABB& box, const Plane& plane)
    {
        // The reach is how far the box extends along the plane's normal, so the box passes if any
        // part is on the positive side. With normal (0, 0, 1), distance 0, centre z = -0.5 and
        // extent 1 the sum is -0.5 + 1 = 0.5, and the box meets the plane.
        const Vector3f& n = plane.normal;
        const float reach = fabsf(n.x) * box.m_Extent.x + fabsf(n.y) * box.m_Extent.y + fabsf(n.z) * box.m_Extent.z;
        return Dot(n, box.m_Center) + plane.distance + reach >= 0.0f;
    }

    // Decides visibility one node at a time with the plainest form of each rule, so the jobs'
    // results can be held against it. A change to a culling rule has to be made here too, or the
    // random scenes will disagree.
    bool ReferenceVisible(const SceneCullingInput& input, const SceneNode& node, const AABB& box)
    {
        const CameraCullingParameters& p = input.parameters;
        if (node.renderer == nullptr || (p.cullingMask & (1u << node.layer)) == 0 || (node.flags & kSceneNodeRemovalPending))
            return false;
        if ((node.flags >> kSceneNodeShadowCastingShift) == 3)
            return false;
        // Group 0 stands for no LOD group, so such a node skips the LOD test and record 0 of the
        // masks is not read here.
        const uint32_t group = node.flags & kSceneNodeLODGroupMask;
        if (group != 0)
        {
            // A manager the camera has no data for hides the node. This check must come before the
            // array access: with two managers, index 2 would read past the end.
            if (node.lodManagerIndex >= input.lodDataCount)
                return false;
            const LODDataArray& lod = input.lodData[node.lodManagerIndex];
            // The group is compared with the record count before the mask is read. With 32
            // records, groups 32 to 40 of the random scene are hidden here instead of reading
            // beyond the array.
            if ((intptr_t)group >= lod.count || (lod.masks[group] & node.lodLevelMask) == 0)
                return false;
        }
        for (int i = 0; i < p.cullingPlaneCount; ++i)
            if (!BoxMeetsPlane(box, p.cullingPlanes[i]))
                return false;
        const float distance = p.layerFarCullDistances[node.layer];
        if (distance == 0.0f)
            return true;
        // The spherical mode measures to the box's centre and ignores its extent, comparing
        // squares to save the root. For a distance of 40, a centre 41 away gives 1681 > 1600 and
        // is culled even if the box is large.
        if (p.layerCullMode == kLayerCullSpherical)
        {
            const Vector3f d = box.m_Center - p.position;
            return Dot(d, d) <= distance * distance;
        }
        // The planar mode moves plane 5 to the layer's distance and keeps its normal. The extent
        // counts here, so a box that straddles the moved plane stays visible, unlike in the
        // spherical mode.
        return BoxMeetsPlane(box, Plane(p.cullingPlanes[5].normal, distance));
    }

    // Indices are relative to the list and come out ascending. The tests compare whole vectors, so
    // the jobs must deliver the same order as well as the same set.
    std::vector<int32_t> Reference(const SceneCullingInput& input, int list)
    {
        std::vector<int32_t> out;
        const RendererCullingList& l = input.lists[list];
        for (uint64_t i = 0; i < l.count; ++i)
            if (ReferenceVisible(input, l.nodes[i], l.bounds[i]))
                out.push_back((int32_t)i);
        return out;
    }

    // Copies the culling result of a list. Call it only after the culling fence is synced, as the
    // jobs write these indices and the count until then.
    std::vector<int32_t> Visible(const SceneCullingInput& input, int list)
    {
        const VisibleIndexList& v = input.visible[list];
        return v.indices != nullptr ? std::vector<int32_t>(v.indices, v.indices + v.count) : std::vector<int32_t>();
    }

    // Random nodes over two lists: bounds, layers, LOD groups of two managers, shadow-only
    // and removal-pending nodes.
    struct RandomScene
    {
        // The seed fixes the scene for a given standard library. The exact numbers may differ
        // between libraries, which does no harm: the jobs and the reference both read this one
        // scene.
        RandomScene(uint32_t seed, size_t count)
        {
            std::mt19937 random(seed);
            std::uniform_real_distribution<float> position(-250.0f, 250.0f), size(0.1f, 6.0f);
            // The renderers are held by pointer and outlive the nodes' use of them, so the
            // addresses stored in the nodes below stay valid. Types run from 0 to 2, which lets
            // the callback tests tell a registered type from the others.
            for (size_t i = 0; i < count; ++i)
                renderers.push_back(std::make_unique<TypedRenderer>((int)(random() % 3)));
            for (size_t i = 0; i < count; ++i)
            {
                SceneNode node = {renderers[i].get(), (int)(random() % 32), -1, 0, 0, 0, 0};
                if (random() % 5 == 0)
                    node.flags |= kSceneNodeWantsWillRenderObject;
                // Of 16 kinds, 0 is being removed, 1 casts shadows only (value 3) and 2 has shadow
                // value 2, which leaves it visible to the camera. The remaining 13 are plain
                // nodes.
                const uint32_t kind = random() % 16;
                if (kind == 0)
                    node.flags |= kSceneNodeRemovalPending;
                else if (kind == 1)
                    node.flags |= 3u << kSceneNodeShadowCastingShift;
                else if (kind == 2)
                    node.flags |= 2u << kSceneNodeShadowCastingShift;
                if (random() % 3 == 0)
                {
                    node.lodManagerIndex = (uint16_t)(random() % 3);  // 2: a manager the camera has no data for
                    node.flags |= 1u + random() % 40;                // some past the manager's records
                    // The node shows at one of four levels, and each record of the masks below has
                    // one level set as well, so roughly a quarter of the nodes with a valid group
                    // pass the LOD test.
                    node.lodLevelMask = (uint8_t)(1u << (random() % 4));
                }
                nodes.push_back(node);
                bounds.push_back(AABB(Vector3f(position(random), position(random), position(random)),
                                      Vector3f(size(random), size(random), size(random))));
            }
            for (int m = 0; m < 2; ++m)
            {
                for (int r = 0; r < 32; ++r)
                    masks[m].push_back((uint8_t)(1u << (random() % 4)));
                fades[m].assign(32, 0.0f);
                // The pointers are taken once the vectors are full, since a later push_back could
                // move their storage and leave the LOD data pointing at freed memory.
                lod[m] = LODDataArray{masks[m].data(), fades[m].data(), 32};
            }
        }

        // The nodes split over the static and dynamic lists.
        void Attach(CullResults& results)
        {
            SceneCullingInput& input = results.sceneCullingInput;
            // Despite its name this is a third: 10000 nodes give 3333 static and 6667 dynamic
            // ones. Unequal lists would reveal a mix-up of the two.
            const size_t half = nodes.size() / 3;
            input.lists[kRendererListStatic] = RendererCullingList{nodes.data(), bounds.data(), half};
            input.lists[kRendererListDynamic] =
                RendererCullingList{nodes.data() + half, bounds.data() + half, nodes.size() - half};
            // Lists and LOD data point into this scene's vectors, so the scene must live, and its
            // vectors stay unchanged, until the culling jobs have finished.
            input.lodData = lod;
            input.lodDataCount = 2;
            results.AllocateVisibleIndices(false);
        }

        std::vector<std::unique_ptr<TypedRenderer>> renderers;
        std::vector<SceneNode> nodes;
        std::vector<AABB> bounds;
        std::vector<uint8_t> masks[2];
        std::vector<float> fades[2];
        LODDataArray lod[2];
    };

    class CullingTest : public cameratest::CameraFixture
    {
    protected:
        // The log is emptied after the base fixture is set up, so messages from creating its
        // objects do not count as the test's own.
        void SetUp() override
        {
            CameraFixture::SetUp();
            Log().clear();
        }
        void TearDown() override
        {
            // The hook and the lighting interface are global, and a test may have set a lighting
            // object that lived on its stack. Both are cleared before the base fixture tears its
            // objects down, so nothing can call into them.
            Camera::SetPreCullScriptHook(nullptr);
            SetILighting(nullptr);
            CameraFixture::TearDown();
            // Applied after the base teardown, so that any removal queued by it takes effect now
            // and the next test does not find old nodes in the scene.
            GetRendererScene().ApplyPendingAddRemove();
            Log().clear();
        }

        // A camera at the origin looking down +z with layer distances on layers 3 and 5.
        Camera* MakeCullingCamera(bool orthographic, bool spherical)
        {
            Camera* camera = MakeCamera("Culling");
            camera->SetOrthographic(orthographic);
            camera->SetOrthographicSize(60.0f);
            // The random scenes reach from -250 to 250, so a far plane at 220 really cuts some
            // nodes off, and the layer distances of 40 and 120 cut earlier still.
            camera->SetFar(220.0f);
            float distances[32] = {};
            distances[3] = 40.0f;
            distances[5] = 120.0f;
            camera->SetLayerCullDistances(distances);
            camera->SetLayerCullSpherical(spherical);
            // Layer 7 is left out of the mask. VisibleCountScene depends on this to hide its
            // nodes, so the two must change together.
            camera->SetCullingMask(~(1u << 7));
            return camera;
        }

        // The renderer only reaches the scene's node list when pending changes are applied, so
        // callers run ApplyPendingAddRemove after the last one is made and before they cull.
        TestRenderer* MakeRenderer(const char* name, const Vector3f& position, int layer = 0, bool wantsWillRender = false)
        {
            GameObject* go = CreateGameObjectWithComponents(name, "Transform", nullptr);
            m_GameObjects.push_back(go->GetInstanceID());
            go->SetLayer(layer);
            go->QueryComponent<Transform>()->SetPosition(position);
            if (wantsWillRender)
            {
                auto* log = static_cast<RendererMessageLog*>(AddComponentUnchecked(*go, ::TypeOf<RendererMessageLog>()));
                log->wantsWillRender = true;
                // The flag is set on the component after it was added, so the object's supported
                // messages are worked out again by hand. This happens before the renderer is added
                // below.
                go->UpdateSupportedMessages();
            }
            return static_cast<TestRenderer*>(AddComponentUnchecked(*go, ::TypeOf<TestRenderer>()));
        }
    };

    // Counts what culling asks of the lighting area; activeLights lights are gathered and
    // all made visible point lights.
    class CountingLighting : public ILighting
    {
    public:
        bool HasRealtimeGI() const override { return false; }
        void DynamicEmissionChanged(Renderer&, const ColorRGBAf&) override {}
        int GetActiveLightCount() const override { return activeLights; }
        // Gathers as many lights as the camera made room for.
        int GatherLights(LightCullingContext& context, ActiveLights&) override
        {
            ++gathers;
            // Taking the whole capacity lets the test see how much room the camera made: with
            // three active lights, three records must come out at the end.
            context.lightCount = context.lightCapacity;
            return context.lightCount;
        }
        void CullLights(LightCullingContext& context, ActiveLights& out) override
        {
            ++culls;
            for (int i = 0; i < context.lightCount; ++i)
            {
                ActiveLight record;
                record.type = 2;  // point
                out.lights.push_back(record);
            }
            // The group count has to agree with the records pushed above, as the list is read by
            // group. Every record has the point type, so one group holds them all.
            out.groupCounts[kActiveLightsPoint] = context.lightCount;
        }
        int activeLights = 0;
        int gathers = 0;
        int culls = 0;
    };
}

// [SECTION] Visibility tests
TEST_F(CullingTest, ShadowsOnlyIsNeverCameraVisibleButACasterCandidate)
{
    // Everything else is zero: no planes, no LOD data, no layer distances. The shadow setting in
    // the node's flags is therefore what decides the results here.
    SceneCullingInput input = {};
    input.parameters.cullingMask = ~0u;
    SceneNode node = {FakePointer(1), 4, -1, 0, 0, 0, 3u << kSceneNodeShadowCastingShift};
    EXPECT_FALSE(IsRendererVisible(node, input));
    EXPECT_TRUE(IsRendererVisibleByLayerAndLOD(node, input));

    ShadowCasterCullingParameters casters = {};
    casters.casterLayerMask = ~0u;
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    EXPECT_TRUE(IsShadowCasterCandidate(casters, node, box));
    // With flags 0 the shadow value is 0, so the roles swap: the camera now sees the node, while
    // the caster test rejects it.
    node.flags = 0;
    EXPECT_TRUE(IsRendererVisible(node, input));
    EXPECT_FALSE(IsShadowCasterCandidate(casters, node, box)) << "shadow casting off";
}

TEST_F(CullingTest, ALayerDistanceOfZeroNeverCulls)
{
    CameraCullingParameters parameters = {};
    parameters.cullingPlanes[5] = Plane(Vector3f(0, 0, 1), 0.0f);
    // The box is a million units behind the plane, so a limit of 10 rejects it in both modes: the
    // planar sum is about -1e6 + 10 + 1, and the spherical distance is far above 10. Only the zero
    // can let it pass.
    const AABB far(Vector3f(0, 0, -1e6f), Vector3f(1, 1, 1));
    for (int mode : {kLayerCullPlanar, kLayerCullSpherical})
    {
        parameters.layerCullMode = mode;
        EXPECT_TRUE(PassesLayerCullDistance(parameters, 2, far)) << mode;
        parameters.layerFarCullDistances[2] = 10.0f;
        EXPECT_FALSE(PassesLayerCullDistance(parameters, 2, far)) << mode;
        // Put back to zero so that the second mode starts its first check from the same state as
        // the first.
        parameters.layerFarCullDistances[2] = 0.0f;
    }
}

TEST_F(CullingTest, SphericalDistancesAreUsedAsGivenPlanarOnesFromTheBaseWithTheFarPlaneForZero)
{
    Camera* camera = MakeCullingCamera(false, true);
    // Away from the origin the plane's distance and the far distance differ. At z = 30 the far
    // plane lies at z = 250, so its distance is 250, the base is 250 - 220 = 30, and layer 3 gets
    // 30 + 40 = 70.
    camera->GetGameObjectPtr()->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, 30));
    CameraCullingParameters spherical;
    camera->CalculateCullingParameters(spherical);
    EXPECT_EQ(spherical.layerCullMode, kLayerCullSpherical);
    EXPECT_EQ(spherical.layerFarCullDistances[3], 40.0f);
    EXPECT_EQ(spherical.layerFarCullDistances[4], 0.0f);

    camera->SetLayerCullSpherical(false);
    CameraCullingParameters planar;
    camera->CalculateCullingParameters(planar);
    const float base = planar.cullingPlanes[5].distance - camera->GetFar();
    EXPECT_EQ(planar.layerCullMode, kLayerCullPlanar);
    EXPECT_FLOAT_EQ(planar.layerFarCullDistances[3], base + 40.0f);
    EXPECT_FLOAT_EQ(planar.layerFarCullDistances[4], base + camera->GetFar());
    EXPECT_NE(base, 0.0f) << "the camera is off the origin";
}

TEST_F(CullingTest, TheBoundsOfAnEmptyListAreInverted)
{
    // Inverted infinities are the neutral start for growing bounds: the first box merged in
    // replaces them through plain min and max, with no special case for an empty list.
    const MinMaxAABB empty = ComputeBoundsOfIndices(nullptr, nullptr, 0);
    EXPECT_EQ(empty.m_Min, Vector3f(INFINITY, INFINITY, INFINITY));
    EXPECT_EQ(empty.m_Max, Vector3f(-INFINITY, -INFINITY, -INFINITY));
    const AABB boxes[3] = {AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(9, 9, 9), Vector3f(1, 1, 1)),
                           AABB(Vector3f(4, -4, 2), Vector3f(1, 2, 3))};
    // Box 1 is left out, so its corner at 10 must not show. Box 2 spans (3, -6, -1) to (5, -2, 5),
    // and joined with the unit box 0 it gives (-1, -6, -1) to (5, 1, 5).
    const int32_t indices[2] = {0, 2};
    const MinMaxAABB two = ComputeBoundsOfIndices(boxes, indices, 2);
    EXPECT_EQ(two.m_Min, Vector3f(-1, -6, -1));
    EXPECT_EQ(two.m_Max, Vector3f(5, 1, 5));
}

// [SECTION] Culling jobs
TEST_F(CullingTest, EmptyListsScheduleNothing)
{
    CullResults results;
    JobFence fence;
    EXPECT_EQ(CountNonEmptyRendererLists(results.sceneCullingInput), 0);
    EXPECT_EQ(ScheduleCullingJobs(fence, nullptr, results.sceneCullingInput), 0);
    // An unused fence holds no job, so syncing it later costs nothing and the visible counts can
    // be read at once.
    EXPECT_FALSE(fence.HoldsJob());
    for (const VisibleIndexList& visible : results.sceneCullingInput.visible)
        EXPECT_EQ(visible.count, 0);
}

TEST_F(CullingTest, RangesHoldAtLeast256NodesAndAreAtMostSixteen)
{
    JobRange ranges[kMaxJobRanges];
    EXPECT_EQ(ConfigureCullingRanges(0, ranges), 0);
    // Fewer than 256 nodes still need one range, which is then shorter than the minimum. The loop
    // below starts at 256 for that reason.
    EXPECT_EQ(ConfigureCullingRanges(255, ranges), 1);
    // 511 is one short of two full ranges, so it must stay a single one, while five million would
    // split into thousands without the limit of 16.
    for (uint64_t count : {256ull, 511ull, 1000ull, 4096ull, 10000ull, 100000ull, 5000000ull})
    {
        const int n = ConfigureCullingRanges(count, ranges);
        ASSERT_GE(n, 1);
        EXPECT_LE(n, 16) << count;
        uint64_t covered = 0;
        for (int r = 0; r < n; ++r)
        {
            EXPECT_GE(ranges[r].itemCount, 256u) << count << " range " << r;
            // Each range has to begin where the one before ended. Together with the total below
            // this proves that no node is skipped and none is culled twice.
            EXPECT_EQ(ranges[r].firstItem, covered);
            covered += ranges[r].itemCount;
        }
        EXPECT_EQ(covered, count);
    }
}

TEST_F(CullingTest, RandomScenesMatchTheBruteForceReference)
{
    struct Case
    {
        bool orthographic;
        bool spherical;
        uint32_t seed;
    };
    // Both projections are paired with both layer distance modes, each on its own seed, so a
    // failure points to one combination.
    for (const Case& c : {Case{false, false, 1}, Case{false, true, 2}, Case{true, false, 3}, Case{true, true, 4}})
    {
        Camera* camera = MakeCullingCamera(c.orthographic, c.spherical);
        RandomScene scene(c.seed, 10000);
        CullResults results;
        camera->CalculateCullingParameters(results.sceneCullingInput.parameters);
        scene.Attach(results);
        SceneCullingInput& input = results.sceneCullingInput;
        // Both lists hold nodes, so both are scheduled and the answer is 2.
        EXPECT_EQ(ScheduleCullingJobs(results.sceneCullingFence, nullptr, input), 2);
        SyncFence(results.sceneCullingFence);
        for (int list : {kRendererListStatic, kRendererListDynamic})
        {
            const std::vector<int32_t> expected = Reference(input, list);
            // Without this check two empty lists would compare equal, and a scene that shows
            // nothing would pass.
            EXPECT_GT(expected.size(), 20u) << "the scene shows something";
            EXPECT_EQ(Visible(input, list), expected) << "orthographic " << c.orthographic << " spherical " << c.spherical;
        }
    }
}

namespace
{
    // Does nothing when called. Registering it is what matters: the collection fills a type's list
    // only if that type has a callback, so type 1 is gathered and type 2 stays empty.
    void NoWillRender(BaseRenderer* const*, int, Camera*, const Matrix4x4f&) {}
}

TEST_F(CullingTest, WorkerThreadsGiveTheSameVisibleListsAndCollections)
{
    // Until the job system is started the camera jobs run inline, so the test checks that they no
    // longer do; otherwise it would repeat the inline test without using a worker.
    InitializeJobSystem();
    ASSERT_FALSE(CameraJobsRunInline());
    GetRenderingCallbacks().willRenderCallbacks[1].Register(&NoWillRender);
    Camera* camera = MakeCullingCamera(false, false);
    RandomScene scene(7, 20000);
    // The scene stays the same over the rounds while the timing of the workers may vary, so an
    // order that depends on which job ends first has several chances to show.
    for (int round = 0; round < 3; ++round)
    {
        CullResults results;
        camera->CalculateCullingParameters(results.sceneCullingInput.parameters);
        scene.Attach(results);
        ScheduleCullingJobs(results.sceneCullingFence, nullptr, results.sceneCullingInput);
        // The collection reads the visible lists that the culling jobs write, so it is scheduled
        // after them, without waiting here for culling to finish.
        ScheduleCallbackCollection(results);
        SyncFence(results.callbackCollectionFence);
        SyncFence(results.sceneCullingFence);
        std::vector<BaseRenderer*> willRender, typeOne;
        for (int list : {kRendererListStatic, kRendererListDynamic})
        {
            const SceneCullingInput& input = results.sceneCullingInput;
            const std::vector<int32_t> expected = Reference(input, list);
            EXPECT_EQ(Visible(input, list), expected) << round;
            // The expected order is the static list, then the dynamic one, each by ascending
            // index. The jobs' partial results must be joined in that order, whichever finishes
            // first.
            for (int32_t index : expected)
            {
                const SceneNode& node = input.lists[list].nodes[index];
                if (node.flags & kSceneNodeWantsWillRenderObject)
                    willRender.push_back(node.renderer);
                if (node.renderer->GetRendererType() == 1)
                    typeOne.push_back(node.renderer);
            }
        }
        EXPECT_EQ(std::vector<BaseRenderer*>(results.willRenderObjectRenderers.begin(), results.willRenderObjectRenderers.end()),
                  willRender)
            << round;
        EXPECT_EQ(std::vector<BaseRenderer*>(results.rendererTypeLists[1].begin(), results.rendererTypeLists[1].end()),
                  typeOne)
            << round;
        EXPECT_TRUE(results.rendererTypeLists[2].empty()) << "type 2 has no callbacks";
    }
    // The callback registration and the job system are global. Both are undone here, since other
    // tests count on inline jobs and on no callback for this type.
    GetRenderingCallbacks().willRenderCallbacks[1].Unregister(&NoWillRender);
    ShutdownJobSystem();
}

namespace
{
    // count nodes over the static and dynamic lists, of which the visible ones (a small box in
    // front of the camera, on layer 0) are spread at random; the others sit on the layer
    // the culling mask leaves out. Types and will-render flags are random.
    struct VisibleCountScene
    {
        VisibleCountScene(uint32_t seed, size_t count, size_t visible)
        {
            std::mt19937 random(seed);
            std::vector<bool> shown(count, false);
            // Exactly the asked number is marked first and then shuffled, so the count is exact
            // while the positions are random. Drawing each node by chance would only come close to
            // it.
            for (size_t i = 0; i < visible && i < count; ++i)
                shown[i] = true;
            std::shuffle(shown.begin(), shown.end(), random);
            for (size_t i = 0; i < count; ++i)
                renderers.push_back(std::make_unique<TypedRenderer>((int)(random() % 3)));
            for (size_t i = 0; i < count; ++i)
            {
                SceneNode node = {renderers[i].get(), shown[i] ? 0 : 7, -1, 0, 0, 0, 0};
                if (random() % 4 == 0)
                    node.flags |= kSceneNodeWantsWillRenderObject;
                nodes.push_back(node);
                // All boxes are the same and lie in front of the camera, so planes and distances
                // treat them alike and the layer alone decides which nodes are visible.
                bounds.push_back(AABB(Vector3f(0, 0, 50), Vector3f(1, 1, 1)));
            }
        }

        void Attach(CullResults& results)
        {
            SceneCullingInput& input = results.sceneCullingInput;
            const size_t third = nodes.size() / 3;
            input.lists[kRendererListStatic] = RendererCullingList{nodes.data(), bounds.data(), third};
            input.lists[kRendererListDynamic] =
                RendererCullingList{nodes.data() + third, bounds.data() + third, nodes.size() - third};
            results.AllocateVisibleIndices(false);
        }

        std::vector<std::unique_ptr<TypedRenderer>> renderers;
        std::vector<SceneNode> nodes;
        std::vector<AABB> bounds;
    };

    struct Collected
    {
        // Entry 0 is the static list, entry 1 the dynamic one. The vectors hold plain pointers to
        // renderers that the scene owns, so they are valid only as long as the scene is.
        int32_t visible[2];
        std::vector<BaseRenderer*> willRender, typeLists[kRendererTypeCount];
    };

    Collected CullAndCollect(Camera* camera, VisibleCountScene& scene)
    {
        CullResults results;
        camera->CalculateCullingParameters(results.sceneCullingInput.parameters);
        scene.Attach(results);
        ScheduleCullingJobs(results.sceneCullingFence, nullptr, results.sceneCullingInput);
        ScheduleCallbackCollection(results);
        // Both fences are synced before anything is read. The results are then copied out, because
        // the CullResults and its lists end with this function.
        SyncFence(results.callbackCollectionFence);
        SyncFence(results.sceneCullingFence);
        Collected c;
        c.visible[0] = results.sceneCullingInput.visible[kRendererListStatic].count;
        c.visible[1] = results.sceneCullingInput.visible[kRendererListDynamic].count;
        c.willRender.assign(results.willRenderObjectRenderers.begin(), results.willRenderObjectRenderers.end());
        for (int t = 0; t < kRendererTypeCount; ++t)
            c.typeLists[t].assign(results.rendererTypeLists[t].begin(), results.rendererTypeLists[t].end());
        return c;
    }
}

// The collection's job ranges cut the visible sequence, not the nodes: counts around the
// range size, below and above one range per job, and nothing visible at all.
TEST_F(CullingTest, WorkerCollectionsEqualTheInlineOnesForEveryVisibleCount)
{
    GetRenderingCallbacks().willRenderCallbacks[1].Register(&NoWillRender);
    Camera* camera = MakeCullingCamera(false, false);
    const size_t perJob = kCallbackCollectionMinPerJob;
    uint32_t seed = 40;
    // The scene must have at least as many nodes as the largest count, since the visible total is
    // checked exactly. With 6000 nodes, 16 * perJob + 1 fits for a perJob up to 374 (5985) but not
    // for 375 (6001).
    for (size_t visible : {(size_t)0, (size_t)1, perJob - 1, perJob, perJob + 1, 16 * perJob - 1, 16 * perJob + 1, (size_t)5000})
    {
        VisibleCountScene scene(++seed, 6000, visible);
        // The inline run comes first, while no job system exists. It is started for the threaded
        // run and shut down again in the same pass, so the next count begins inline too.
        ASSERT_TRUE(CameraJobsRunInline());
        const Collected inlined = CullAndCollect(camera, scene);
        InitializeJobSystem();
        ASSERT_FALSE(CameraJobsRunInline());
        const Collected threaded = CullAndCollect(camera, scene);
        ShutdownJobSystem();
        // The visible nodes in list order, which is the scene's order.
        std::vector<BaseRenderer*> willRender, typeOne;
        // The static list is the front third of the nodes and the dynamic list the rest, so one
        // walk over the scene gives the order in which the two lists are collected.
        for (const SceneNode& node : scene.nodes)
        {
            if (node.layer != 0)
                continue;
            if (node.flags & kSceneNodeWantsWillRenderObject)
                willRender.push_back(node.renderer);
            if (node.renderer->GetRendererType() == 1)
                typeOne.push_back(node.renderer);
        }
        EXPECT_EQ(inlined.visible[0] + inlined.visible[1], (int32_t)visible);
        EXPECT_EQ(inlined.willRender, willRender) << visible;
        EXPECT_EQ(inlined.typeLists[1], typeOne) << visible;
        EXPECT_EQ(threaded.visible[0], inlined.visible[0]) << visible;
        EXPECT_EQ(threaded.visible[1], inlined.visible[1]) << visible;
        EXPECT_EQ(threaded.willRender, inlined.willRender) << visible;
        // All types are compared, including those without a callback, so a list that only the
        // threaded run fills would be noticed.
        for (int t = 0; t < kRendererTypeCount; ++t)
            EXPECT_EQ(threaded.typeLists[t], inlined.typeLists[t]) << visible << " type " << t;
    }
    GetRenderingCallbacks().willRenderCallbacks[1].Unregister(&NoWillRender);
}

TEST_F(CullingTest, ACustomCullNarrowsEachRangesSurvivors)
{
    Camera* camera = MakeCullingCamera(false, false);
    RandomScene scene(11, 3000);
    CullResults results;
    camera->CalculateCullingParameters(results.sceneCullingInput.parameters);
    scene.Attach(results);
    SceneCullingInput& input = results.sceneCullingInput;
    // The callback packs the indices it keeps to the front and returns their number. Writing in
    // place works because kept cannot run ahead of i. From 3, 4, 7, 8 it leaves 4, 8 and returns
    // 2, still in order.
    input.customCull = [](void*, int, const RendererCullingList&, int32_t* indices, int count) {
        int kept = 0;
        for (int i = 0; i < count; ++i)
            if (indices[i] % 2 == 0)
                indices[kept++] = indices[i];
        return kept;
    };
    ScheduleCullingJobs(results.sceneCullingFence, nullptr, input);
    SyncFence(results.sceneCullingFence);
    std::vector<int32_t> expected;
    // The filter looks only at the index, so applying it range by range in the jobs must equal
    // applying it once to the whole reference list.
    for (int32_t index : Reference(input, kRendererListDynamic))
        if (index % 2 == 0)
            expected.push_back(index);
    EXPECT_EQ(Visible(input, kRendererListDynamic), expected);
}

// [SECTION] Camera culling
TEST_F(CullingTest, TheCamerasVisibleRenderersMatchTheReferenceAndOnlyFlaggedOnesGetWillRender)
{
    Camera* camera = MakeCullingCamera(false, false);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> position(-150.0f, 150.0f);
    std::vector<TestRenderer*> renderers;
    // Layers run from 0 to 7, so some renderers fall on the masked layer 7 and some on layers 3
    // and 5 with distances. Every third one, 100 in all, asks for the will-render message.
    for (int i = 0; i < 300; ++i)
    {
        const std::string name = "R" + std::to_string(i);
        renderers.push_back(MakeRenderer(name.c_str(), Vector3f(position(random), position(random), position(random)),
                                         (int)(random() % 8), i % 3 == 0));
    }
    GetRendererScene().ApplyPendingAddRemove();

    CullResults results;
    camera->Cull(nullptr, "", results);
    ASSERT_TRUE(results.isValid);
    const SceneCullingInput& input = results.sceneCullingInput;
    const std::vector<int32_t> visible = Visible(input, kRendererListDynamic);
    EXPECT_EQ(visible, Reference(input, kRendererListDynamic));
    EXPECT_GT(visible.size(), 10u);
    // The two bounds make sure that culling both kept and dropped renderers, so the comparison
    // with the reference says something.
    EXPECT_LT(visible.size(), 290u);

    std::vector<std::string> expected;
    const RendererScene& scene = GetRendererScene();
    // The expected messages are built in visible order and later compared as a whole, so the
    // sequence of the calls is checked along with their targets.
    for (int32_t index : visible)
        if (scene.GetNode(index).flags & kSceneNodeWantsWillRenderObject)
            expected.push_back("willrender " +
                               std::string(static_cast<Renderer*>(scene.GetNode(index).renderer)->GetGameObjectPtr()->GetName()));
    EXPECT_FALSE(expected.empty());
    std::vector<std::string> willRender;
    for (const std::string& entry : Log())
        if (entry.rfind("willrender ", 0) == 0)
            willRender.push_back(entry);
    EXPECT_EQ(willRender, expected);
    EXPECT_EQ(results.willRenderObjectRenderers.size(), expected.size());
}

TEST_F(CullingTest, PerTypeWillRenderCallbacksGetTheVisibleRenderersOfTheirType)
{
    // Static because the callback is passed without a capture and can reach no local variable. It
    // is cleared at the start, as its content would survive a repeated run of the test.
    static std::vector<BaseRenderer*> s_Seen;
    s_Seen.clear();
    auto callback = [](BaseRenderer* const* list, int count, Camera*, const Matrix4x4f&) {
        s_Seen.insert(s_Seen.end(), list, list + count);
    };
    GetRenderingCallbacks().willRenderCallbacks[kRendererUnknown].Register(callback);
    Camera* camera = MakeCullingCamera(false, false);
    TestRenderer* front = MakeRenderer("Front", Vector3f(0, 0, 20));
    MakeRenderer("Behind", Vector3f(0, 0, -20));
    GetRendererScene().ApplyPendingAddRemove();
    CullResults results;
    camera->Cull(nullptr, "", results);
    // Unregistered before the check, with the same variable that was registered, so the callback
    // is gone whatever the outcome.
    GetRenderingCallbacks().willRenderCallbacks[kRendererUnknown].Unregister(callback);
    EXPECT_EQ(s_Seen, (std::vector<BaseRenderer*>{front}));
}

TEST_F(CullingTest, RecursiveCullingWithTheSameCameraIsRefused)
{
    static Camera* s_Camera = nullptr;
    // Starts as true, so the test also fails if the callback is not run at all. The visible
    // renderer below is there to make it run in the middle of the outer cull.
    static bool s_InnerValid = true;
    auto callback = [](BaseRenderer* const*, int, Camera*, const Matrix4x4f&) {
        CullResults inner;
        s_Camera->Cull(nullptr, "", inner);
        s_InnerValid = inner.isValid;
    };
    s_Camera = MakeCullingCamera(false, false);
    MakeRenderer("Seen", Vector3f(0, 0, 20));
    GetRendererScene().ApplyPendingAddRemove();
    GetRenderingCallbacks().willRenderCallbacks[kRendererUnknown].Register(callback);
    threads_test::LogCapture log;
    CullResults results;
    s_Camera->Cull(nullptr, "", results);
    GetRenderingCallbacks().willRenderCallbacks[kRendererUnknown].Unregister(callback);
    EXPECT_TRUE(results.isValid);
    EXPECT_FALSE(s_InnerValid);
    EXPECT_EQ(cameratest::CountMessages(log, "Recursive culling with the same camera is not possible."), 1);
    // The refused inner call must not leave the camera marked as culling, or its next cull would
    // be refused as well.
    EXPECT_FALSE(s_Camera->IsCulling());
}

TEST_F(CullingTest, CullingTheCameraAgainFromItsOwnPreCullIsRefused)
{
    static Camera* s_Camera = nullptr;
    static int s_Calls = 0;
    static bool s_InnerValid = true;
    s_Calls = 0;
    s_Camera = MakeCullingCamera(false, false);
    Camera::SetPreCullScriptHook([](Camera&) {
        if (++s_Calls > 3)
            return;  // the test's own guard: a failure must not recurse without end
        CullResults inner;
        s_Camera->Cull(nullptr, "", inner);
        s_InnerValid = inner.isValid;
    });
    threads_test::LogCapture log;
    CullResults results;
    s_Camera->Cull(nullptr, "", results);
    // One call means that the inner Cull was turned away before it reached the hook. Had it got
    // further, the hook would have run a second time.
    EXPECT_EQ(s_Calls, 1);
    EXPECT_FALSE(s_InnerValid);
    EXPECT_TRUE(results.isValid);
    EXPECT_EQ(cameratest::CountMessages(log, "Recursive culling with the same camera is not possible."), 1);
    EXPECT_FALSE(s_Camera->IsCulling());
}

TEST_F(CullingTest, ACameraDisabledInItsOwnPreCullStopsUnlessAskedToCullAnyway)
{
    Camera* camera = MakeCullingCamera(false, false);
    Camera::SetPreCullScriptHook([](Camera& c) { c.SetEnabled(false); });
    {
        CullResults results;
        // The hook turns the camera off in the middle of the call. Without the flag the cull ends
        // there with invalid results, and the culling mark must be cleared on this early way out
        // too.
        camera->CustomCull(results, 0);
        EXPECT_FALSE(results.isValid);
        EXPECT_FALSE(camera->IsCulling());
    }
    // The hook has disabled the camera, so it is enabled again before each further case; otherwise
    // that case would begin with a camera that is already off.
    camera->SetEnabled(true);
    {
        CullResults results;
        camera->CustomCull(results, kCullEvenWhenDisabled);
        EXPECT_TRUE(results.isValid);
    }
    camera->SetEnabled(true);
    {
        CullResults results;
        camera->Cull(nullptr, "", results);
        EXPECT_TRUE(results.isValid) << "Cull asks to cull even when disabled";
    }
}

TEST_F(CullingTest, AnotherCameraRenderedInPreCullLeavesTheCurrentCameraRestored)
{
    Camera* camera = MakeCullingCamera(false, false);
    static Camera* s_Other = nullptr;
    s_Other = MakeCamera("Other");
    // Sets a known current camera, so there is something definite to restore. The hook then
    // replaces it with the other one and leaves it so, and Cull itself has to put the first back.
    GetRenderManager().SetCurrentCamera(camera, nullptr);
    Camera::SetPreCullScriptHook([](Camera&) { GetRenderManager().SetCurrentCamera(s_Other, nullptr); });
    CullResults results;
    camera->Cull(nullptr, "", results);
    EXPECT_TRUE(results.isValid);
    EXPECT_EQ(GetRenderManager().GetCurrentCamera(), camera);
}

TEST_F(CullingTest, ADeferredPathTheCameraCannotRunBecomesForward)
{
    Camera* camera = MakeCamera();
    camera->SetRenderingPath(kRenderPathDeferred);
    EXPECT_EQ(camera->GetRenderingPath(), kRenderPathForward) << "the device has no deferred loop";
    GetGraphicsCaps().hasDeferredRenderLoop = true;
    EXPECT_EQ(camera->GetRenderingPath(), kRenderPathDeferred);
    // The stored path remains deferred; only the answer changes, as it is worked out from the
    // camera's present state. Turning orthographic off again therefore needs no new call to choose
    // the path.
    camera->SetOrthographic(true);
    EXPECT_EQ(camera->GetRenderingPath(), kRenderPathForward);
    camera->SetOrthographic(false);
    // The device can run the deferred loop by now, yet this path still becomes forward. The vertex
    // path below is returned as it was set.
    camera->SetRenderingPath(kRenderPathPrePass);
    EXPECT_EQ(camera->GetRenderingPath(), kRenderPathForward);
    camera->SetRenderingPath(kRenderPathVertex);
    EXPECT_EQ(camera->GetRenderingPath(), kRenderPathVertex);
}

TEST_F(CullingTest, WithoutLightsTheLightFenceAndListsAreClearAndNoLightJobRuns)
{
    Camera* camera = MakeCullingCamera(false, false);
    MakeRenderer("Seen", Vector3f(0, 0, 20));
    GetRendererScene().ApplyPendingAddRemove();
    CountingLighting lighting;
    SetILighting(&lighting);
    {
        CullResults results;
        camera->Cull(nullptr, "", results);
        EXPECT_FALSE(results.lightCullingFence.HoldsJob());
        EXPECT_TRUE(results.activeLights.lights.empty());
        for (int count : results.activeLights.groupCounts)
            EXPECT_EQ(count, 0);
        // With no active light the camera must not even ask for a gathering. The inner scope ends
        // these results before the case with lights begins.
        EXPECT_EQ(lighting.gathers, 0);
        EXPECT_EQ(lighting.culls, 0);
    }
    lighting.activeLights = 3;
    {
        CullResults results;
        camera->Cull(nullptr, "", results);
        // Light culling may run as a job, so the counters and the light list are read only after
        // its fence is synced.
        SyncFence(results.lightCullingFence);
        EXPECT_EQ(lighting.gathers, 1);
        EXPECT_EQ(lighting.culls, 1);
        EXPECT_EQ(results.activeLights.lights.size(), 3u);
        SharedRendererScene* shared = results.GetSharedRendererScene();
        ASSERT_NE(shared, nullptr);
        // Asking twice must give the same shared scene, so it is built once per result and later
        // callers share its node queue and lights.
        EXPECT_EQ(results.GetSharedRendererScene(), shared);
        EXPECT_EQ(shared->renderNodeQueue.GetNodeCount(), 1);
        EXPECT_EQ(shared->activeLights.lights.size(), 3u);
    }
}

TEST_F(CullingTest, TenFramesOfCullingLeaveNoOldJobTemporaryMemory)
{
    // The count at the end looks for exactly this text. If the logged message is reworded, this
    // must follow, or the test would pass without checking anything.
    const char kOld[] = "Internal: JobTempAlloc has allocations that are more than 4 frames old - this is not allowed and likely a leak";
    // Lets job memory left by earlier tests reach its age limit now, before the log is captured,
    // so a message about it is not counted against this test.
    for (int i = 0; i < 4; ++i)
        GetMemoryManager().OnFrameEnd(false);
    Camera* camera = MakeCullingCamera(false, false);
    std::mt19937 random(9);
    std::uniform_real_distribution<float> position(-150.0f, 150.0f);
    for (int i = 0; i < 10000; ++i)
        MakeRenderer("R", Vector3f(position(random), position(random), position(random)), (int)(random() % 8));
    GetRendererScene().ApplyPendingAddRemove();
    threads_test::LogCapture log;
    for (int frame = 0; frame < 10; ++frame)
    {
        CullResults results;
        camera->Cull(nullptr, "", results);
        ASSERT_TRUE(results.isValid);
        // Building the shared scene adds its own work to each frame, and the node count shows that
        // the frames really carried a load.
        EXPECT_GT(results.GetSharedRendererScene()->renderNodeQueue.GetNodeCount(), 100);
        GetMemoryManager().OnFrameEnd(false);
    }
    // Memory of the last frame is still young when the loop ends. Five more frame ends carry it
    // past the limit of 4, so a leak from that frame would be reported as well.
    for (int i = 0; i < 5; ++i)
        GetMemoryManager().OnFrameEnd(false);
    EXPECT_EQ(cameratest::CountMessages(log, kOld), 0);
}

}  // namespace camera_culling_tests
