// Culling groups: the registry, the state jobs (visibility, bands, the beyond-band rule,
// non-target groups), the two event batches through a faked "SendEvents", the job split, and
// a finalized group skipped until its destruction on the main thread.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Runtime/Camera/CameraJobs.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Managers/ScriptingHooks.h"
#include "Runtime/Core/Math/Vector4.h"

namespace culling_group_tests
{

namespace
{
    // One call of the send hook. An empty event list is a result too, since the tests count
    // batches that carry nothing.
    struct Batch
    {
        ScriptingObjectPtr group;
        std::vector<CullingGroupEvent> events;
    };
    // Global because the hooks are plain function pointers with no room for a context. SetUp and
    // TearDown clear it, so no test sees another's batches.
    std::vector<Batch> s_Batches;
    void (*s_OnBatch)(ScriptingObjectPtr group) = nullptr;  // what the managed callback does

    // Weak handles stand for the object itself; batches are recorded.
    ScriptingGCHandleValue FakeHandleNew(ScriptingObjectPtr object, bool) { return (ScriptingGCHandleValue)object; }
    ScriptingObjectPtr FakeHandleTarget(ScriptingGCHandleValue handle)
    {
        // The handle is the object's address under another type, so casting it back is enough, and
        // the none handle gives null.
        return handle == kScriptingGCHandleNone ? nullptr : (ScriptingObjectPtr)handle;
    }
    // FakeHandleNew allocates nothing, so there is nothing to free.
    void FakeHandleFree(ScriptingGCHandleValue) {}
    void FakeSendEvents(ScriptingObjectPtr group, const void* events, int count)
    {
        const CullingGroupEvent* e = static_cast<const CullingGroupEvent*>(events);
        // The events are copied, because the array belongs to the caller. A count of zero gives an
        // empty batch.
        s_Batches.push_back(Batch{group, std::vector<CullingGroupEvent>(e, e + count)});
        // Runs after the batch is stored, so a callback that destroys the group still leaves its
        // batch on record.
        if (s_OnBatch != nullptr)
            s_OnBatch(group);
    }

    ScriptingObjectPtr FakeObject(int i)
    {
        // Made-up addresses that the tests only compare. Adding 1 keeps object 0 from being null,
        // which would read as a dead target.
        return reinterpret_cast<ScriptingObjectPtr>((uintptr_t)(0x1000 * (i + 1)));
    }

    std::vector<int32_t> Indices(const Batch& batch)
    {
        std::vector<int32_t> out;
        for (const CullingGroupEvent& e : batch.events)
            out.push_back(e.index);
        return out;
    }

    // The camera sits at the origin looking down +z (far 100).
    class CullingGroupTest : public cameratest::CameraFixture
    {
    protected:
        void SetUp() override
        {
            CameraFixture::SetUp();
            ScriptingHooks& hooks = GetScriptingHooks();
            // Copied before the four hooks are replaced. The variable above is a reference, so the
            // assignments below change the global table itself.
            m_SavedHooks = hooks;
            hooks.gcHandleNew = &FakeHandleNew;
            hooks.gcHandleGetTarget = &FakeHandleTarget;
            hooks.gcHandleFree = &FakeHandleFree;
            hooks.sendCullingGroupEvents = &FakeSendEvents;
            s_Batches.clear();
            m_Camera = MakeCamera("Groups");
            m_Camera->SetFar(100.0f);
        }
        void TearDown() override
        {
            // The groups go while the fake hooks are still in place, because their handles are
            // fake and must not reach the real free function. The real hooks return after that.
            for (CullingGroup* group : m_Groups)
                DestroyCullingGroup(group);
            EXPECT_EQ(GetCullingGroupCount(), 0);
            GetScriptingHooks() = m_SavedHooks;
            s_Batches.clear();
            s_OnBatch = nullptr;
            CameraFixture::TearDown();
        }

        CullingGroup* MakeGroup(std::vector<Vector4f>& spheres, InstanceID target, int objectIndex)
        {
            CullingGroup* group = CreateCullingGroup();
            m_Groups.push_back(group);
            group->GetManagedHandle().Acquire(FakeObject(objectIndex), ScriptingGCHandle::kWeak);
            // The group keeps the pointer, not a copy: tests change spheres in place and the next
            // cull sees it. The vector must therefore not grow or go away while the group is still
            // being culled.
            group->SetBoundingSpheres(spheres.data(), (int32_t)spheres.size());
            group->SetTargetCamera(target);
            // Enabling puts the group into the registry, so it comes last, when handle, spheres
            // and target are set.
            group->SetEnabled(true);
            return group;
        }

        void CullOnce()
        {
            // New results for each cull, so whatever carries over between two calls is held by the
            // groups.
            CullResults results;
            m_Camera->Cull(nullptr, "", results);
            ASSERT_TRUE(results.isValid);
        }

        // Runs only the culling group step of a cull, with planes worked out from the camera, and
        // returns the number of jobs scheduled. Event batches are still sent.
        int ProcessDirectly()
        {
            CullResults results;
            SceneCullingInput& input = results.sceneCullingInput;
            m_Camera->CalculateCullingParameters(input.parameters);
            return ProcessCullingGroups(m_Camera->GetInstanceID(), input.parameters.cullingPlanes,
                                        input.parameters.cullingPlaneCount, input, nullptr);
        }

        ScriptingHooks m_SavedHooks;
        Camera* m_Camera = nullptr;
        // TearDown destroys what is listed here, so a test that destroys a group itself must also
        // remove it from this list.
        std::vector<CullingGroup*> m_Groups;
    };
}

TEST_F(CullingGroupTest, BecameVisibleAndBecameInvisibleComeInTwoBatchesVisibleFirst)
{
    // Each sphere is a centre and a radius. Spheres 0 and 2 lie in front of the camera and sphere
    // 1 behind it. States start at 0, so sphere 1 has not changed and causes no event.
    std::vector<Vector4f> spheres = {Vector4f(0, 0, 20, 1), Vector4f(0, 0, -20, 1), Vector4f(0, 0, 30, 1)};
    CullingGroup* group = MakeGroup(spheres, m_Camera->GetInstanceID(), 0);
    CullOnce();
    ASSERT_EQ(s_Batches.size(), 2u);
    EXPECT_EQ(s_Batches[0].group, FakeObject(0));
    EXPECT_EQ(Indices(s_Batches[0]), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(s_Batches[0].events[0].previousState, 0);
    EXPECT_EQ(s_Batches[0].events[0].currentState, kCullingGroupVisible);
    // The batch for spheres that became invisible is sent even when it is empty.
    EXPECT_TRUE(s_Batches[1].events.empty());

    // 0 leaves the frustum, 1 enters it, 2 stays: one event each way, nothing for 2.
    spheres[0] = Vector4f(0, 0, -20, 1);
    spheres[1] = Vector4f(0, 0, 20, 1);
    // Dropped so that the next checks see the second cull alone.
    s_Batches.clear();
    CullOnce();
    ASSERT_EQ(s_Batches.size(), 2u);
    EXPECT_EQ(Indices(s_Batches[0]), (std::vector<int32_t>{1}));
    EXPECT_EQ(Indices(s_Batches[1]), (std::vector<int32_t>{0}));
    EXPECT_EQ(s_Batches[1].events[0].previousState, kCullingGroupVisible);
    EXPECT_EQ(s_Batches[1].events[0].currentState, 0);
    // After the events are sent, the previous states match the current ones, so another cull
    // without movement would report nothing.
    EXPECT_EQ(group->GetPreviousStates()[0], 0);
    EXPECT_EQ(group->GetPreviousStates()[1], kCullingGroupVisible);
}

TEST_F(CullingGroupTest, AnotherCamerasGroupLosesItsVisibleBitsOrGetsItsBandsAndNoEvents)
{
    std::vector<Vector4f> plain = {Vector4f(0, 0, 20, 1)};
    // A second vector, since only the banded group's sphere is moved later on.
    std::vector<Vector4f> banded = {Vector4f(0, 0, 20, 1)};
    CullingGroup* withoutBands = MakeGroup(plain, m_Camera->GetInstanceID(), 0);
    CullingGroup* withBands = MakeGroup(banded, m_Camera->GetInstanceID(), 1);
    // Two edges make three bands: 0 up to 10, 1 from 10 to 50, and 2 beyond. A state is the
    // visible bit combined with the band number, so a sphere at 20 gives visible | 1.
    const float distances[] = {10.0f, 50.0f};
    withBands->SetBoundingDistances(distances, 2);
    CullOnce();
    EXPECT_EQ(withoutBands->GetStates()[0], kCullingGroupVisible);
    EXPECT_EQ(withBands->GetStates()[0], kCullingGroupVisible | 1);

    // Any ID other than this camera's will do; no camera with it needs to exist.
    const InstanceID otherCamera = m_Camera->GetInstanceID() + 1000;
    withoutBands->SetTargetCamera(otherCamera);
    withBands->SetTargetCamera(otherCamera);
    banded[0] = Vector4f(0, 0, 60, 1);  // now past both edges
    s_Batches.clear();
    CullOnce();
    EXPECT_TRUE(s_Batches.empty());
    EXPECT_EQ(withoutBands->GetStates()[0], 0);
    // Only a cull by the group's own camera moves the previous states on. That way its next events
    // are measured against what it was last told.
    EXPECT_EQ(withoutBands->GetPreviousStates()[0], kCullingGroupVisible) << "what its own camera last reported";
    // The band moves; past the last band the visible bit goes too.
    EXPECT_EQ(withBands->GetStates()[0], 2);
}

TEST_F(CullingGroupTest, PastTheLastBandASphereIsInvisibleUnlessKeptVisible)
{
    struct Case
    {
        float z;
        bool keep;
        uint8_t state;
    };
    // The 24 is 5² - 1², squared distance less squared radius. In the same way 20 gives 399,
    // between 10² = 100 and 50² = 2500, so band 1, and 60 gives 3599, past both edges, so band 2.
    const Case cases[] = {
        {5, false, kCullingGroupVisible | 0},   // t = 24 below 10²
        {20, false, kCullingGroupVisible | 1},  // between the edges
        {60, false, 2},                         // beyond both
        {60, true, kCullingGroupVisible | 2},
    };
    const float distances[] = {10.0f, 50.0f};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.z);
        std::vector<Vector4f> spheres = {Vector4f(0, 0, c.z, 1)};
        CullingGroup* group = MakeGroup(spheres, m_Camera->GetInstanceID(), 0);
        group->SetBoundingDistances(distances, 2);
        group->SetKeepBeyondLastBandVisible(c.keep);
        CullOnce();
        EXPECT_EQ(group->GetStates()[0], c.state);
        // Destroyed inside the loop because its spheres live only for this pass, and the next cull
        // would still read them. Removing it from the list keeps TearDown from destroying it
        // twice.
        DestroyCullingGroup(group);
        m_Groups.pop_back();
    }
}

TEST_F(CullingGroupTest, TheReferenceTransformWinsOverThePoint)
{
    std::vector<Vector4f> spheres = {Vector4f(0, 0, 20, 1)};
    CullingGroup* group = MakeGroup(spheres, m_Camera->GetInstanceID(), 0);
    const float distances[] = {10.0f};
    group->SetBoundingDistances(distances, 1);
    // With a single edge, band 1 is already past the last band, and without this the visible bit
    // expected at the end would be lost.
    group->SetKeepBeyondLastBandVisible(true);
    // The sphere at 20 is 2 units from this point, which is band 0. From the transform at -20 it
    // is 40 units away, which is band 1, so the two references give different states.
    group->SetDistanceReferencePoint(Vector3f(0, 0, 18));
    CullOnce();
    EXPECT_EQ(group->GetStates()[0], kCullingGroupVisible | 0);
    Camera* other = MakeCamera("Reference");
    other->GetGameObjectPtr()->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, -20));
    group->SetDistanceReferenceTransform(other->GetGameObjectPtr()->QueryComponent<Transform>());
    CullOnce();
    EXPECT_EQ(group->GetStates()[0], kCullingGroupVisible | 1);
}

TEST_F(CullingGroupTest, DisablingAMiddleGroupMovesTheLastIntoItsSlot)
{
    // The registry alone is under test and nothing is culled, so the groups can share one empty
    // vector.
    std::vector<Vector4f> none;
    CullingGroup* a = MakeGroup(none, 0, 0);
    CullingGroup* b = MakeGroup(none, 0, 1);
    CullingGroup* c = MakeGroup(none, 0, 2);
    c->SetEnabled(true);  // twice: nothing
    ASSERT_EQ(GetCullingGroupCount(), 3);
    b->SetEnabled(false);
    // By now c occupies b's old slot, so a second removal that trusted a stale index would take
    // out c instead.
    b->SetEnabled(false);
    EXPECT_EQ(GetCullingGroupCount(), 2);
    EXPECT_EQ(b->GetRegistryIndex(), -1);
    EXPECT_EQ(GetCullingGroup(0), a);
    EXPECT_EQ(GetCullingGroup(1), c);
    EXPECT_EQ(c->GetRegistryIndex(), 1);
    EXPECT_EQ(a->GetRegistryIndex(), 0);
    // Enabling again appends the group at the end; it does not get its old slot back.
    b->SetEnabled(true);
    EXPECT_EQ(GetCullingGroup(2), b);
    EXPECT_EQ(b->GetRegistryIndex(), 2);
}

TEST_F(CullingGroupTest, ZeroSpheresScheduleNoJobButBothEmptyBatchesAreSent)
{
    std::vector<Vector4f> none;
    MakeGroup(none, m_Camera->GetInstanceID(), 0);
    MakeGroup(none, m_Camera->GetInstanceID() + 1000, 1);
    // With no spheres there is no job to schedule, yet the group aimed at this camera still gets
    // its two batches. The other group gets none, as its target is a different camera.
    EXPECT_EQ(ProcessDirectly(), 0);
    ASSERT_EQ(s_Batches.size(), 2u);
    for (const Batch& batch : s_Batches)
    {
        EXPECT_EQ(batch.group, FakeObject(0));
        EXPECT_TRUE(batch.events.empty());
    }
}

TEST_F(CullingGroupTest, AGroupDisposedByItsOwnCallbackLeavesTheOthersTheirBatches)
{
    std::vector<Vector4f> spheres = {Vector4f(0, 0, 20, 1)};
    MakeGroup(spheres, m_Camera->GetInstanceID(), 0);
    MakeGroup(spheres, m_Camera->GetInstanceID(), 1);
    MakeGroup(spheres, m_Camera->GetInstanceID(), 2);
    // The lambda captures nothing, so it converts to the plain function pointer. Group 0 was
    // enabled first and holds slot 0 when its first batch arrives.
    s_OnBatch = [](ScriptingObjectPtr group) {
        if (group == FakeObject(0))
            DestroyCullingGroup(GetCullingGroup(0));
    };
    // Taken off the list beforehand, so that TearDown does not destroy it a second time.
    m_Groups.erase(m_Groups.begin());  // the callback destroys it
    CullOnce();
    ASSERT_EQ(s_Batches.size(), 5u);  // one for the disposed group, two for each other
    EXPECT_EQ(s_Batches[0].group, FakeObject(0));
    std::vector<ScriptingObjectPtr> rest;
    for (size_t i = 1; i < s_Batches.size(); ++i)
        rest.push_back(s_Batches[i].group);
    // Destroying group 0 moves the last group, 2, into slot 0. That slot is then processed again
    // before slot 1, so group 2 gets its batches ahead of group 1 and neither is missed.
    EXPECT_EQ(rest, (std::vector<ScriptingObjectPtr>{FakeObject(2), FakeObject(2), FakeObject(1), FakeObject(1)}));
    EXPECT_EQ(GetCullingGroupCount(), 2);
}

TEST_F(CullingGroupTest, JobsTakeAtLeast256SpheresAndTheirRangesCrossGroups)
{
    InitializeJobSystem();
    // If the jobs ran inline, the split checked below would not be exercised.
    ASSERT_FALSE(CameraJobsRunInline());
    std::vector<Vector4f> first, second;
    // The two groups hide spheres in different patterns, every third and every fifth, so a state
    // written to the wrong group or at the wrong offset shows up.
    for (int i = 0; i < 300; ++i)
        first.push_back(Vector4f(0, 0, i % 3 == 0 ? -20.0f : 20.0f, 1));
    for (int i = 0; i < 1700; ++i)
        second.push_back(Vector4f(0, 0, i % 5 == 0 ? -20.0f : 20.0f, 1));
    CullingGroup* a = MakeGroup(first, m_Camera->GetInstanceID(), 0);
    CullingGroup* b = MakeGroup(second, m_Camera->GetInstanceID(), 1);
    const int jobs = ProcessDirectly();
    EXPECT_GE(jobs, 1);
    EXPECT_GE(2000 / jobs, 256);
    // The job system's own count depends on the machine, so the exact number is checked only where
    // it would allow at least 7. 2000 / 256 = 7.8, rounded down to 7 so that no job gets fewer
    // than 256 spheres.
    if (CalculateJobCount(2000, 256) >= 7)
    {
        EXPECT_EQ(jobs, 7);  // 2000 / 256, where the job system's split would make 8 of 250
    }
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(a->GetStates()[i], i % 3 == 0 ? 0 : kCullingGroupVisible) << i;
    for (int i = 0; i < 1700; ++i)
        ASSERT_EQ(b->GetStates()[i], i % 5 == 0 ? 0 : kCullingGroupVisible) << i;
    ShutdownJobSystem();
}

TEST_F(CullingGroupTest, AFinalizedGroupIsSkippedWhileCullingRunsAndGoesOnTheMainThread)
{
    InitializeJobSystem();
    // Each group has its own 600 spheres, 4800 in all, which gives the jobs real work while the
    // other thread marks a group.
    std::vector<std::vector<Vector4f>> spheres(8, std::vector<Vector4f>(600, Vector4f(0, 0, 20, 1)));
    std::vector<CullingGroup*> groups;
    for (int i = 0; i < 8; ++i)
        groups.push_back(MakeGroup(spheres[(size_t)i], m_Camera->GetInstanceID(), i));
    CullingGroup* finalized = groups[3];
    // Sets the mark from another thread while frames are culled. It may land before, between or
    // during the 20 culls, so nothing is checked about their batches.
    std::thread finalizer([&] { finalized->MarkFinalized(); });
    for (int frame = 0; frame < 20; ++frame)
        CullOnce();
    // After the join the mark is certainly set. The batches gathered so far are then dropped,
    // because group 3 may still have sent some.
    finalizer.join();
    s_Batches.clear();
    CullOnce();
    EXPECT_EQ(s_Batches.size(), 14u);  // two batches for each of the seven others
    for (const Batch& batch : s_Batches)
        EXPECT_NE(batch.group, FakeObject(3));
    // The main thread's release: the group leaves the registry.
    m_Groups.erase(m_Groups.begin() + 3);
    // The mark alone leaves the group registered; only this call brings the count from 8 down to
    // 7.
    DestroyCullingGroupOnMainThread(finalized);
    EXPECT_EQ(GetCullingGroupCount(), 7);
    for (int32_t i = 0; i < GetCullingGroupCount(); ++i)
        EXPECT_NE(GetCullingGroup(i), finalized);
    ShutdownJobSystem();
}

}  // namespace culling_group_tests
