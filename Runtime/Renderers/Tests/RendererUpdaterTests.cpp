// The renderer updater: systems per callback set (and the dispatchers' budget), the frame
// pass over changed transforms only, the previous world matrices of motion frames, single
// renderers on demand, attachment and frame hooks.
#include <gtest/gtest.h>

#include "Runtime/Core/Math/Matrix4x4Ops.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Objects/Transform/TransformChangeDispatch.h"
#include "Runtime/Renderers/Tests/Support/RendererTestSupport.h"

namespace renderer_updater_tests
{

using namespace renderertest;

namespace
{
    using RendererUpdaterTest = RendererFixture;

    // Stand-ins for the renderer kinds' jobs and job-record callbacks (never run here).
    void MeshJob(RendererUpdateJobData*, int, const TransformHierarchyHandle*, int) {}
    // The tests tell callback sets apart by function address, so each kind has a job of its own.
    // Registering one of these for two kinds is how a test makes them share a system.
    void SkinnedJob(RendererUpdateJobData*, int, const TransformHierarchyHandle*, int) {}
    void SpriteJob(RendererUpdateJobData*, int, const TransformHierarchyHandle*, int) {}
    void ParticleJob(RendererUpdateJobData*, int, const TransformHierarchyHandle*, int) {}
    void TrailJob(RendererUpdateJobData*, int, const TransformHierarchyHandle*, int) {}
    void LineJob(RendererUpdateJobData*, int, const TransformHierarchyHandle*, int) {}
    void ParticleSystemJob(RendererUpdateJobData*, int, const TransformHierarchyHandle*, int) {}
    void BillboardJob(RendererUpdateJobData*, int, const TransformHierarchyHandle*, int) {}
    // Does the stock work under a different address. That is enough to give the kinds that
    // register it a callback set of their own.
    RendererUpdateJobData* OwnCreateAll(RendererScene& scene, MemLabelIdentifier label)
    {
        return RendererUpdater::CreateJobData(scene, label);
    }
    // The matching half of OwnCreateAll: records made by the one are meant to be freed by the
    // other, with the same label.
    void OwnDestroy(RendererUpdateJobData* data, MemLabelIdentifier label)
    {
        RendererUpdater::DestroyJobData(data, label);
    }

    // Compares within a small tolerance, since world matrices come out of float arithmetic.
    bool Equal(const Matrix4x4f& a, const Matrix4x4f& b)
    {
        return MatricesApproximatelyEqual(a, b, 1e-6f);
    }

    // The world matrix expected of a transform at (x, 0, 0) with no rotation and no scale, so that
    // whole matrices can be compared and not just positions.
    Matrix4x4f Translation(float x)
    {
        Matrix4x4f m;
        m.SetTranslate(Vector3f(x, 0, 0));
        return m;
    }

    // Hooks are plain function pointers with no user data, so what they saw is kept in statics. A
    // test must reset the counter before it counts.
    int s_HookCalls = 0;
    int32_t s_HookFrame = -1;
    void CountHook(RendererScene&, int32_t motionFrame)
    {
        ++s_HookCalls;
        s_HookFrame = motionFrame;
    }
}

// [SECTION] Systems
TEST(RendererUpdaterSystemsTest, TypesSharingTheirCallbacksShareOneSystem)
{
    // A dispatch of its own starts with a full budget. It is declared before the updater that
    // points to it, so it is also destroyed after it.
    TransformChangeDispatch dispatch;
    RendererUpdater updater(&dispatch);
    updater.RegisterRendererType(kRendererMesh, &MeshJob, &RendererUpdater::CreateJobData,
                                 &RendererUpdater::CreateJobDataForRenderer, &RendererUpdater::DestroyJobData);
    // The sprite repeats the mesh's callbacks except for the null in place of the per-renderer
    // creation. The expectations below still put both on one system, so that argument does not
    // split them.
    updater.RegisterRendererType(kRendererSprite, &MeshJob, &RendererUpdater::CreateJobData, nullptr,
                                 &RendererUpdater::DestroyJobData);
    // Only the job differs from the mesh's here, and that alone earns a second system.
    updater.RegisterRendererType(kRendererLine, &LineJob, &RendererUpdater::CreateJobData,
                                 &RendererUpdater::CreateJobDataForRenderer, &RendererUpdater::DestroyJobData);
    EXPECT_NE(updater.GetSystemIndex(kRendererMesh), -1);
    EXPECT_EQ(updater.GetSystemIndex(kRendererSprite), updater.GetSystemIndex(kRendererMesh));
    // The type that registered a callback set first owns the system; a later type with the same
    // set only uses its index.
    EXPECT_TRUE(updater.OwnsSystem(kRendererMesh));
    EXPECT_FALSE(updater.OwnsSystem(kRendererSprite));
    EXPECT_NE(updater.GetSystemIndex(kRendererLine), updater.GetSystemIndex(kRendererMesh));
    EXPECT_EQ(updater.GetSystemIndex(kRendererTrail), -1) << "not registered";
    // With systems 1 and 2, say, the mask would be 2 | 4 = 6. The sprite adds no bit because its
    // index is the mesh's.
    const uint32_t expected = (1u << updater.GetSystemIndex(kRendererMesh)) | (1u << updater.GetSystemIndex(kRendererLine));
    EXPECT_EQ(updater.GetSystemsMask(), expected) << "the systems interested in other changes";
}

TEST(RendererUpdaterSystemsTest, AllRendererTypesFitTheDispatchersBudget)
{
    // The renderer kinds as they register: each its own job, the skinned and trail
    // renderers their own job records too.
    TransformChangeDispatch dispatch;
    RendererUpdater updater(&dispatch);
    // ownRecords picks the create and destroy pair at registration: the two Own functions when
    // true, the updater's stock ones when false.
    struct Kind { int type; RendererUpdater::UpdateJobFunction job; bool ownRecords; };
    const Kind kinds[] = {
        {kRendererMesh, &MeshJob, false},         {kRendererSkinnedMesh, &SkinnedJob, true},
        {kRendererSprite, &SpriteJob, false},     {kRendererParticle, &ParticleJob, false},
        {kRendererTrail, &TrailJob, true},        {kRendererLine, &LineJob, false},
        {kRendererParticleSystem, &ParticleSystemJob, false}, {kRendererBillboard, &BillboardJob, false},
    };
    for (const Kind& k : kinds)
        updater.RegisterRendererType(k.type, k.job, k.ownRecords ? &OwnCreateAll : &RendererUpdater::CreateJobData,
                                     nullptr, k.ownRecords ? &OwnDestroy : &RendererUpdater::DestroyJobData);
    // Gathered as bits, so two kinds that wrongly shared an index would set the same bit and lower
    // the count below.
    uint32_t systems = 0;
    for (const Kind& k : kinds)
    {
        // Must stop the test on failure: an index of -1 would make the shift on the next line
        // undefined.
        ASSERT_NE(updater.GetSystemIndex(k.type), -1) << k.type;
        systems |= 1u << updater.GetSystemIndex(k.type);
    }
    EXPECT_EQ(__builtin_popcount(systems), 8) << "one system per distinct callback set";

    // What is left for the rest of the program: 32 less the reserved system and these.
    threads_test::LogCapture log;
    // Fills the dispatcher until it refuses. The refusal is logged, which is why the capture has
    // to be in place before the loop starts.
    int free = 0;
    while (dispatch.RegisterSystem(TransformChangeDispatch::kInterestedInPosition) != -1)
        ++free;
    // 32 - 1 - 8 leaves 23, so a renderer kind that needs a callback set of its own takes one from
    // this number.
    EXPECT_EQ(free, 32 - 1 - 8);
    EXPECT_TRUE(log.Contains("Only up to 32 systems are supported in TransformChangeDispatch"));

    // The renderers take one hierarchy system however many renderers there are.
    EXPECT_GE(Renderer::GetHierarchySystem(), 0);
}

TEST(RendererUpdaterSystemsTest, FrameHooksRunInTypeOrderWithTheMotionFrame)
{
    TransformChangeDispatch dispatch;
    RendererUpdater updater(&dispatch);
    // One type gets a hook and the others stay without one; the single call counted below shows
    // that types without a hook are passed over.
    updater.SetFrameHook(kRendererSkinnedMesh, &CountHook);
    updater.AdvanceMotionFrame();
    updater.AdvanceMotionFrame();
    // The advances come before this reset, so the count covers InvokeFrameHooks alone.
    s_HookCalls = 0;
    updater.InvokeFrameHooks(GetRendererScene());
    EXPECT_EQ(s_HookCalls, 1);
    // Motion frames count up from 0, so two advances make the hook receive 2.
    EXPECT_EQ(s_HookFrame, 2);
}

// [SECTION] The frame pass
TEST_F(RendererUpdaterTest, OnlyChangedTransformsAreVisited)
{
    RendererUpdater& updater = GetRendererUpdater();
    TestRenderer* renderer = MakeRenderer();
    EXPECT_FALSE(updater.IsUpToDate(*renderer)) << "marked changed when it entered the scene";
    updater.UpdateAll(GetRendererScene());
    ASSERT_EQ(renderer->jobVisits, 1);
    EXPECT_TRUE(updater.IsUpToDate(*renderer));
    // The tag is the motion frame of the last visit, which lets a later frame tell whether the
    // renderer was updated in it.
    const int32_t tag = renderer->GetUpdateTag();
    EXPECT_EQ(tag, updater.GetMotionFrame());

    // The advance makes a missing visit visible: had the job run, the tag would now be one higher.
    updater.AdvanceMotionFrame();
    updater.UpdateAll(GetRendererScene());
    EXPECT_EQ(renderer->jobVisits, 1) << "unchanged: not visited";
    EXPECT_EQ(renderer->GetUpdateTag(), tag) << "keeps its old frame stamp";

    // The setter alone marks the transform changed; nothing tells the updater directly.
    renderer->GetGameObject().QueryTransform()->SetPosition(Vector3f(3, 0, 0));
    updater.UpdateAll(GetRendererScene());
    EXPECT_EQ(renderer->jobVisits, 2);
    EXPECT_EQ(renderer->GetUpdateTag(), updater.GetMotionFrame());
    EXPECT_EQ(GetRendererScene().GetBounds(renderer->GetSceneHandle()).m_Center.x, 3.0f)
        << "the scene's bounds entry follows";

    renderer->SetMaterialCount(4);  // marks the transform changed
    updater.UpdateAll(GetRendererScene());
    EXPECT_EQ(renderer->jobVisits, 3);
}

TEST_F(RendererUpdaterTest, PreviousWorldMatricesFollowTheMotionFrames)
{
    RendererUpdater& updater = GetRendererUpdater();
    TestRenderer* renderer = MakeRenderer();
    Transform& transform = *renderer->GetGameObject().QueryTransform();
    transform.SetPosition(Vector3f(1, 0, 0));
    updater.UpdateAll(GetRendererScene());
    // A reference, not a copy: the checks below read the same cache after each later pass.
    const RendererTransformCache& cache = renderer->GetTransformCache();
    EXPECT_TRUE(Equal(cache.previousWorldMatrix, Translation(1))) << "a new renderer has no motion";

    // Frame N: moved.
    updater.AdvanceMotionFrame();
    transform.SetPosition(Vector3f(2, 0, 0));
    updater.UpdateAll(GetRendererScene());
    EXPECT_TRUE(Equal(cache.worldMatrix, Translation(2)));
    EXPECT_TRUE(Equal(cache.previousWorldMatrix, Translation(1)));

    // Frame N+1: still; previous catches up.
    updater.AdvanceMotionFrame();
    // No transform has changed, yet previous moves from 1 to 2. The previous-matrix step therefore
    // cannot depend on the changed list, or a stopped object would keep its motion.
    updater.UpdateAll(GetRendererScene());
    EXPECT_TRUE(Equal(cache.previousWorldMatrix, Translation(2)));

    // Moved in two frames running: the previous is the last frame's.
    updater.AdvanceMotionFrame();
    transform.SetPosition(Vector3f(3, 0, 0));
    updater.UpdateAll(GetRendererScene());
    updater.AdvanceMotionFrame();
    transform.SetPosition(Vector3f(4, 0, 0));
    updater.UpdateAll(GetRendererScene());
    EXPECT_TRUE(Equal(cache.previousWorldMatrix, Translation(3)));

    // Moved twice within one motion frame: the previous stays the frame's start.
    transform.SetPosition(Vector3f(5, 0, 0));
    // There is no AdvanceMotionFrame before this pass. The world matrix goes on to 5 while
    // previous stays at 3, so the motion covers the whole frame and not just the last step.
    updater.UpdateAll(GetRendererScene());
    EXPECT_TRUE(Equal(cache.previousWorldMatrix, Translation(3)));
}

TEST_F(RendererUpdaterTest, WithoutANewMotionFrameThePreviousMatrixPassDoesNotRun)
{
    RendererUpdater& updater = GetRendererUpdater();
    TestRenderer* renderer = MakeRenderer();
    updater.UpdateAll(GetRendererScene());
    // A marker that no pass would compute for this renderer. If the previous-matrix step ran, it
    // would overwrite the 9 with the current world matrix.
    renderer->GetTransformCache().previousWorldMatrix = Translation(9);
    const int32_t frame = updater.GetMotionFrame();
    updater.UpdateAll(GetRendererScene());
    updater.UpdateAll(GetRendererScene());
    EXPECT_EQ(updater.GetMotionFrame(), frame);
    EXPECT_TRUE(Equal(renderer->GetTransformCache().previousWorldMatrix, Translation(9)));
}

// [SECTION] Single renderers
TEST_F(RendererUpdaterTest, TheWorldBoundsAfterAMoveAreNewAndASecondCallDoesNoWork)
{
    RendererUpdater& updater = GetRendererUpdater();
    TestRenderer* renderer = MakeRenderer();
    updater.UpdateAll(GetRendererScene());
    // The baseline is taken after the entry into the scene has been handled, so the differences
    // below count only the moves.
    const int visits = renderer->jobVisits;
    renderer->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 7, 0));
    // Asking for the bounds runs the update for this one renderer, without waiting for a frame
    // pass.
    EXPECT_EQ(renderer->GetWorldAABB().m_Center.y, 7.0f);
    EXPECT_EQ(renderer->jobVisits, visits + 1);
    EXPECT_EQ(renderer->GetWorldAABB().m_Center.y, 7.0f);
    // Row 1, column 3 holds the y translation.
    EXPECT_EQ(renderer->GetWorldMatrix().Get(1, 3), 7.0f);
    EXPECT_EQ(renderer->GetLocalAABB().m_Extent.x, 0.5f);
    EXPECT_EQ(renderer->jobVisits, visits + 1) << "up to date: no work";
    // The on-demand update also cleared the change, so the frame pass finds nothing to do. The
    // scene's bounds entry must already have been written by then.
    updater.UpdateAll(GetRendererScene());
    EXPECT_EQ(renderer->jobVisits, visits + 1) << "the change was taken";
    EXPECT_EQ(GetRendererScene().GetBounds(renderer->GetSceneHandle()).m_Center.y, 7.0f);

    // Moved again afterwards: the frame pass sees it.
    renderer->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 8, 0));
    updater.UpdateAll(GetRendererScene());
    EXPECT_EQ(renderer->jobVisits, visits + 2);
}

TEST_F(RendererUpdaterTest, ADetachedRendererIsUpdatedOnDemandOnly)
{
    RendererUpdater& updater = GetRendererUpdater();
    TestRenderer* renderer = MakeRenderer();
    // Disabling takes the renderer out of the scene, so its later moves no longer reach the frame
    // pass.
    renderer->SetEnabled(false);
    const int visits = renderer->jobVisits;
    renderer->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0, 4));
    updater.UpdateAll(GetRendererScene());
    EXPECT_EQ(renderer->jobVisits, visits) << "its transform no longer reports to the system";
    EXPECT_FALSE(updater.IsUpToDate(*renderer));
    // The getter still works out the bounds from the transform, so a renderer outside the scene
    // answers with its current position.
    EXPECT_EQ(renderer->GetWorldAABB().m_Center.z, 4.0f) << "on demand, with no bounds entry";
}

}  // namespace renderer_updater_tests
