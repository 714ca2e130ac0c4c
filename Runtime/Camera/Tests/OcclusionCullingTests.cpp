// Camera culling with an occlusion query: the query in parts and the static list read from
// it, over tomes the kit's builder writes.
#include <gtest/gtest.h>

#include <vector>

#include "Platform/Occlusion/OcclusionKitTest.h"
#include "Platform/Occlusion/Tests/TomeBuilder/TomeBuilder.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/RendererCullingJobs.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Renderers/Tests/Support/RendererTestSupport.h"
#include "Runtime/Renderers/UmbraModule/IUmbra.h"

namespace occlusion_culling_tests
{

namespace
{
    // Turns centre and half-size into the two corners a tome box is given by: centre z 10 with
    // extent 1 becomes 9 to 11.
    TomeBox Box(const AABB& b)
    {
        return {{b.m_Center.x - b.m_Extent.x, b.m_Center.y - b.m_Extent.y, b.m_Center.z - b.m_Extent.z},
                {b.m_Center.x + b.m_Extent.x, b.m_Center.y + b.m_Extent.y, b.m_Center.z + b.m_Extent.z}};
    }

    // The camera at the origin looks down +z from room 0 (z -0.5 … 20) through gate 0 into
    // room 1 (z 20 … 40). Static nodes, one per tome object: 0 room 0, 1 room 1, 2 in no
    // room, 3 behind the camera, 4 room 0 but about to be removed, 5 room 1.
    class OcclusionCullingTest : public cameratest::CameraFixture
    {
    protected:
        void SetUp() override
        {
            CameraFixture::SetUp();
            m_Umbra = GetIUmbra();
            ASSERT_NE(m_Umbra, nullptr);
            const float z[] = {10, 30, 50, -10, 12, 32};
            // The room each object is filed under, with -1 for none. Objects 1 and 5 are the two
            // that depend on the gate.
            const int32_t cell[] = {0, 1, -1, 0, 0, 1};
            TomeBuilder builder;
            builder.AddCell({{-20, -20, -0.5f}, {20, 20, 20}});
            builder.AddCell({{-20, -20, 20}, {20, 20, 40}});
            // Gate 0 joins rooms 0 and 1, which meet at z = 20. Bit 0 of m_States decides whether
            // it is open.
            builder.AddGate(0, 0, 1);
            for (int i = 0; i < 6; ++i)
            {
                m_Bounds.push_back(AABB(Vector3f(0, 0, z[i]), Vector3f(1, 1, 1)));
                // Invented addresses, distinct and non-null, such as 0x10020 for node 2. No
                // renderer lies behind them, so culling code that followed the pointer would crash
                // here.
                SceneNode node = {reinterpret_cast<BaseRenderer*>((uintptr_t)(0x10000 + i * 16)), 0, i, 0, 0, 0, 0};
                // Node 4 is inside the frustum and in the camera's own room, so this flag is the
                // one thing that can keep it out of the results.
                if (i == 4)
                    node.flags |= kSceneNodeRemovalPending;
                m_Nodes.push_back(node);
                // The object gets the node's index as its number, and both use the same bounds.
                // What the query reports can therefore be compared directly with indices into
                // m_Nodes.
                builder.AddObject(Box(m_Bounds.back()), i, cell[i]);
            }
            std::vector<uint8_t> bytes = builder.Build();
            m_Tome = m_Umbra->LoadTome(bytes.data(), bytes.size());
            ASSERT_NE(m_Tome, nullptr);
            m_Camera = MakeCamera("Occlusion");
            // The farthest box ends at z = 51, so the far plane removes nothing and a missing node
            // has another cause.
            m_Camera->SetFar(200.0f);
        }
        void TearDown() override
        {
            m_Umbra->UnloadTome(m_Tome);
            // Clears any failure a test has requested, so it cannot reach the next test's queries.
            OcclusionKitResetTestControls();
            CameraFixture::TearDown();
        }

        // Culls the static list with occlusion; the visible nodes and whether occlusion held.
        std::vector<int32_t> Cull(bool singleJob, int* parts = nullptr, bool* occlusionHeld = nullptr)
        {
            CullResults results;
            SceneCullingInput& input = results.sceneCullingInput;
            m_Camera->CalculateCullingParameters(input.parameters);
            input.lists[kRendererListStatic] = RendererCullingList{m_Nodes.data(), m_Bounds.data(), m_Nodes.size()};
            results.AllocateVisibleIndices(false);
            input.flags = kSceneCullingUseOcclusion;
            input.occlusionData = m_Tome;
            input.occlusionPortalStates = &m_States;
            input.occlusionQuery = m_Umbra->CreateQuery(m_Tome, &m_States, input.parameters, 0);
            const int scheduled = ScheduleOcclusionQueryJobs(results.occlusionFence, input, singleJob);
            // The culling jobs are given the occlusion fence to wait on, since the static list is
            // read from what the query parts produce.
            ScheduleCullingJobs(results.sceneCullingFence, &results.occlusionFence, input);
            // Has to come before the flags and the visible list are read: a failed query part
            // takes kSceneCullingUseOcclusion away, and the list is not complete until the jobs
            // are done.
            results.SyncAllJobs();
            if (parts != nullptr)
                *parts = scheduled;
            if (occlusionHeld != nullptr)
                *occlusionHeld = (input.flags & kSceneCullingUseOcclusion) != 0;
            const VisibleIndexList& v = input.visible[kRendererListStatic];
            return std::vector<int32_t>(v.indices, v.indices + v.count);  // the results destroy the query
        }

        IUmbra* m_Umbra = nullptr;
        OcclusionTome* m_Tome = nullptr;
        Camera* m_Camera = nullptr;
        // Gate states as bits. Zero, the starting value, closes gate 0, and 1 opens it.
        uint32_t m_States = 0;
        std::vector<SceneNode> m_Nodes;
        std::vector<AABB> m_Bounds;
    };
}

TEST_F(OcclusionCullingTest, ClosedGateHidesTheRoomBehindAndNodeTestsStillApply)
{
    bool held = false;
    // With the gate closed, nodes 1 and 5 are hidden in room 1. Node 3 is behind the camera and
    // node 4 is being removed, while node 2 belongs to no room and so stays visible.
    EXPECT_EQ(Cull(true, nullptr, &held), (std::vector<int32_t>{0, 2}));
    EXPECT_TRUE(held);
    m_States = 1;
    EXPECT_EQ(Cull(true), (std::vector<int32_t>{0, 1, 2, 5}));
}

TEST_F(OcclusionCullingTest, AFailedPartTurnsOcclusionOffAndTheStaticListIsFrustumCulled)
{
    for (bool singleJob : {true, false})
    {
        SCOPED_TRACE(singleJob);
        // Requested anew in each round, so both the single job and the split query meet a failure.
        OcclusionKitFailQueries(1);
        // Starts as the opposite of the expected value, so a false result must have been written
        // by Cull.
        bool held = true;
        // The gate is still closed, yet nodes 1 and 5 appear because rooms no longer count. Nodes
        // 3 and 4 stay out: the frustum and removal tests apply in the fallback too.
        EXPECT_EQ(Cull(singleJob, nullptr, &held), (std::vector<int32_t>{0, 1, 2, 5}));
        EXPECT_FALSE(held);
    }
}

TEST_F(OcclusionCullingTest, PartsFollowTheWorkerCountAndMergeToTheOnePartResult)
{
    int parts = 0;
    const std::vector<int32_t> one = Cull(true, &parts);
    EXPECT_EQ(parts, 1);
    const std::vector<int32_t> split = Cull(false, &parts);
    // The number of parts depends on the machine's worker count: one below three workers, six from
    // three up.
    EXPECT_EQ(parts, GetJobQueueThreadCount() < 3 ? 1 : 6);
    // Comparing vectors also compares order, so merging the parts must give the indices in the
    // same sequence as a single part.
    EXPECT_EQ(split, one);
    m_States = 1;
    EXPECT_EQ(Cull(false), Cull(true));
}

TEST_F(OcclusionCullingTest, TwoWorkersQueryInOneJobThreeInSixAndAFailedPartStillFallsBack)
{
    const std::vector<int32_t> inlined = Cull(true);
    for (int workers : {2, 3})
    {
        SCOPED_TRACE(workers);
        // Each round runs its own job system and shuts it down at the end, so the boundary between
        // two and three workers is tested whatever the machine has.
        InitializeJobSystem(workers);
        ASSERT_EQ(GetJobQueueThreadCount(), workers);
        int parts = 0;
        bool held = false;
        EXPECT_EQ(Cull(false, &parts, &held), inlined);
        EXPECT_EQ(parts, workers < 3 ? 1 : 6);
        EXPECT_TRUE(held);
        OcclusionKitFailQueries(1);
        // With three workers the query has six parts, and the failure of one is enough to drop
        // occlusion for the whole static list.
        EXPECT_EQ(Cull(false, &parts, &held), (std::vector<int32_t>{0, 1, 2, 5})) << "one failed part of any";
        EXPECT_FALSE(held);
        OcclusionKitResetTestControls();
        ShutdownJobSystem();
    }
}

TEST_F(OcclusionCullingTest, WithoutTheFlagOrAQueryNothingIsQueried)
{
    CullResults results;
    SceneCullingInput& input = results.sceneCullingInput;
    input.occlusionData = m_Tome;
    // A return of 0 means that no part was scheduled, in contrast to the 1 or 6 of a real query.
    // The tome alone does not start one.
    EXPECT_EQ(ScheduleOcclusionQueryJobs(results.occlusionFence, input, false), 0);  // no flag, no query
    input.flags = kSceneCullingUseOcclusion;
    EXPECT_EQ(ScheduleOcclusionQueryJobs(results.occlusionFence, input, false), 0);  // no query
}

namespace
{
    // Camera::Cull over the renderer scene's occlusion data: static renderers 0 in room 0,
    // 1 in room 1, 2 in no room, 3 behind the camera; one dynamic renderer in room 1.
    class CameraOcclusionTest : public OcclusionCullingTest
    {
    protected:
        void SetUp() override
        {
            OcclusionCullingTest::SetUp();
            RendererScene& scene = GetRendererScene();
            // Settles additions and removals still waiting, so the count below starts from zero
            // and the new renderers get scene indices 0 to 4. The tome's object numbers match the
            // static nodes only under that condition.
            scene.ApplyPendingAddRemove();
            ASSERT_EQ(scene.GetNodeCount(), 0);
            const float z[] = {10, 30, 50, -10, 30};
            for (int i = 0; i < 5; ++i)
            {
                GameObject* go = CreateGameObjectWithComponents("Occluded", "Transform", nullptr);
                m_GameObjects.push_back(go->GetInstanceID());
                go->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, z[i]));
                AddComponentUnchecked(*go, ::TypeOf<renderertest::TestRenderer>());
            }
            scene.ApplyPendingAddRemove();
            ASSERT_EQ(scene.GetNodeCount(), 5);
            // The first four nodes become the static ones and pair up with tome objects 0 to 3.
            // Node 4 is left dynamic, and tome objects 4 and 5 have no static node, so neither
            // number may show up in a static result.
            scene.SetOcclusionData(m_Tome, &m_States, 4);
        }
        void TearDown() override
        {
            // The scene must let go of the tome and of m_States before the base class unloads the
            // tome.
            GetRendererScene().SetOcclusionData(nullptr, nullptr, 0);
            OcclusionCullingTest::TearDown();
            // Comes after the base class has torn down its objects, so their removals are applied
            // and the next SetUp finds an empty scene.
            GetRendererScene().ApplyPendingAddRemove();
        }

        std::vector<int32_t> Visible(const CullResults& results, int list)
        {
            const VisibleIndexList& v = results.sceneCullingInput.visible[list];
            // A list without an index array, as the static one can be when there is no occlusion
            // data, reads as empty.
            return v.indices != nullptr ? std::vector<int32_t>(v.indices, v.indices + v.count) : std::vector<int32_t>();
        }
    };
}

TEST_F(CameraOcclusionTest, CullingQueriesTheScenesTomeAndTheGateDecidesTheRoomBehind)
{
    {
        CullResults results;
        m_Camera->Cull(nullptr, "", results);
        ASSERT_TRUE(results.isValid);
        EXPECT_NE(results.sceneCullingInput.occlusionQuery, nullptr);
        EXPECT_TRUE((results.sceneCullingInput.flags & kSceneCullingUseOcclusion) != 0);
        EXPECT_EQ(results.sceneCullingInput.visible[kRendererListStatic].indices,
                  results.sceneCullingInput.visibleStaticNodes);
        EXPECT_EQ(Visible(results, kRendererListStatic), (std::vector<int32_t>{0, 2}));
        // Indices count within their own list, so scene node 4 is dynamic index 0. It stands in
        // room 1 behind the closed gate and is still visible.
        EXPECT_EQ(Visible(results, kRendererListDynamic), (std::vector<int32_t>{0}));  // dynamic nodes are not occluded
    }
    m_States = 1;
    CullResults results;
    m_Camera->Cull(nullptr, "", results);
    EXPECT_EQ(Visible(results, kRendererListStatic), (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(CameraOcclusionTest, AFailedQueryCullsTheStaticListByFrustumAndNoDataMeansNoQuery)
{
    OcclusionKitFailQueries(1);
    {
        CullResults results;
        m_Camera->Cull(nullptr, "", results);
        EXPECT_EQ(Visible(results, kRendererListStatic), (std::vector<int32_t>{0, 1, 2}));
        EXPECT_FALSE((results.sceneCullingInput.flags & kSceneCullingUseOcclusion) != 0);
    }
    OcclusionKitResetTestControls();
    // The count of 4 has no effect without a tome: the static count becomes 0 and all five nodes
    // are culled as dynamic.
    GetRendererScene().SetOcclusionData(nullptr, nullptr, 4);
    EXPECT_EQ(GetRendererScene().GetStaticCount(), 0);
    CullResults results;
    m_Camera->Cull(nullptr, "", results);
    EXPECT_EQ(results.sceneCullingInput.occlusionQuery, nullptr);
    EXPECT_EQ(results.sceneCullingInput.visibleStaticNodes, nullptr);
    // With no static nodes ahead of them, dynamic indices equal scene indices. Node 3 is missing
    // because it is behind the camera, and node 4 is the one that was index 0 before.
    EXPECT_EQ(Visible(results, kRendererListDynamic), (std::vector<int32_t>{0, 1, 2, 4}));
}

TEST_F(CameraOcclusionTest, TheResultsFreeTheQueryAndTheStaticArray)
{
    const char kOld[] = "Internal: JobTempAlloc has allocations that are more than 4 frames old - this is not allowed and likely a leak";
    // Ages allocations left by earlier work before the log is captured, so their warnings are not
    // counted against this test.
    for (int i = 0; i < 4; ++i)
        GetMemoryManager().OnFrameEnd(false);
    threads_test::LogCapture log;
    for (int frame = 0; frame < 10; ++frame)
    {
        CullResults results;
        m_Camera->Cull(nullptr, "", results);
        ASSERT_NE(results.sceneCullingInput.occlusionQuery, nullptr);
        // The frame ends while the results are still alive, so their allocations cross one frame
        // boundary and are freed when the scope closes, well within the four allowed.
        GetMemoryManager().OnFrameEnd(false);
    }
    // Five more frame ends carry anything kept from the last round past the limit of four, so a
    // leak there would be logged as well.
    for (int i = 0; i < 5; ++i)
        GetMemoryManager().OnFrameEnd(false);
    EXPECT_EQ(cameratest::CountMessages(log, kOld), 0);
}

}  // namespace occlusion_culling_tests
