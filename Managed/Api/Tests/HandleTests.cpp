// The small engine handles: coroutines and culling groups released from the finalizer thread
// through the main-thread queue, culling-group event delivery, the cursor, the navigation
// hook, and the asynchronous invocation the API's delegates refuse.
#include <atomic>

#include "Managed/Api/AI/NavMesh.h"
#include "Managed/Api/Core/Coroutine.h"
#include "Managed/Api/Events/MorvaAction.h"
#include "Managed/Api/Input/Cursor.h"
#include "Managed/Api/Rendering/CullingGroup.h"
#include "Managed/Api/Tests/ApiTestSupport.h"
#include "Managed/Api/Tests/FakeEngine/ModuleFakes.h"

namespace handle_tests
{

using namespace api_test;
using namespace MorvaEngine;
using fake_engine::LogSink;
using fake_engine::ModuleFakes;

namespace
{
    // Runs each test against the module fakes, with helpers that make handle objects in bulk and
    // count how many of them were released.
    class HandleTest : public ApiTest
    {
    protected:
        void SetUp() override
        {
            ApiTest::SetUp();
            ModuleFakes::Get().Install();
        }
        void TearDown() override
        {
            // Drained before the fakes are reset, so that releases still queued run against this
            // test's fakes and do not show up in the next test's counts.
            QuoraxDrainMainThreadReleases();
            ModuleFakes::Get().Reset();
            ApiTest::TearDown();
        }

        // An object as the engine makes it: no constructor, the native handle at 16.
        template<class T>
        static QuoraxObject* WithHandle(uintptr_t handle)
        {
            // Writes the handle straight into the object, so T must keep its native pointer at
            // offset 16; a field placed before it would be overwritten instead.
            QuoraxObject* object = QuoraxObjectNew(ClassOf<T>());
            *reinterpret_cast<void**>(reinterpret_cast<char*>(object) + 16) = reinterpret_cast<void*>(handle);
            return object;
        }

        // kManyObjects objects of T with handles base, base + 16, ..., made and dropped on a
        // worker; then collected and the main-thread queue drained. (Objects of earlier tests
        // that a stale stack slot kept may be finalized now too: each test has its own range.)
        template<class T>
        static void FinalizeMany(uintptr_t base)
        {
            // Made on another thread so that this thread's stack holds no references to the
            // objects, which would keep them alive through the collection.
            RunAttached([base] {
                for (int i = 0; i < kManyObjects; ++i)
                    WithHandle<T>(base + 16 * (uintptr_t)i);
            });
            CollectAll();
            // A finalizer only queues its release. Without this drain the fakes would not have
            // seen the calls yet.
            QuoraxDrainMainThreadReleases();
        }

        // A stale stack slot may keep some objects alive, so the count is a lower bound: three
        // quarters of the objects, or half in stress mode. Without collection it must be exactly
        // zero.
        static void ExpectMostReleased(size_t released)
        {
            if (!Collects())
                EXPECT_EQ(0u, released) << "no-collect mode finalizes nothing";
            else
                EXPECT_GE(released, (size_t)(QuoraxGetGCMode() == kQuoraxGCStress ? kManyObjects / 2 : kManyObjects * 3 / 4));
        }
    };

    // Counts the handles that FinalizeMany(base) could have made. For base 0x10000, 0x10010 counts
    // and 0x10008 does not. The tests' bases lie at least 0x10000 apart, so ranges stay separate
    // as long as kManyObjects is at most 4096.
    size_t InRange(const std::vector<void*>& handles, uintptr_t base)
    {
        size_t n = 0;
        for (void* h : handles)
        {
            const uintptr_t value = reinterpret_cast<uintptr_t>(h);
            n += value >= base && value < base + 16 * kManyObjects && value % 16 == 0 ? 1 : 0;
        }
        return n;
    }
}

TEST_F(HandleTest, AFinalizedCoroutineIsReleasedOnTheMainThread)
{
    FinalizeMany<Coroutine>(0x10000);
    const std::vector<void*> released = ModuleFakes::Get().ReleasedCoroutines();
    // Compares totals, which may include objects of earlier tests; only the check below is limited
    // to this test's range.
    EXPECT_EQ((size_t)ModuleFakes::Get().ReleaseCoroutineCalls(), released.size()) << "each release ran once it was drained";
    ExpectMostReleased(InRange(released, 0x10000));
}

TEST_F(HandleTest, AFailingCoroutineReleaseReachesTheUnhandledHookAndTheOthersStillRun)
{
    // Static because the hook is a plain function pointer and its lambda can capture nothing. It
    // is set to zero on each run, since a static keeps its value when the test is repeated.
    static std::atomic<int> s_Unhandled;
    s_Unhandled = 0;
    QuoraxSetUnhandledExceptionHook(
        [](QuoraxObject* exception, void*) {
            if (QuoraxObjectIsInstance(exception, ClassOf<System::InvalidOperationException>()) != nullptr)
                ++s_Unhandled;
        },
        nullptr);
    // Switched on before the objects are made, so each release drained in this test fails.
    ModuleFakes::Get().FailReleases(true);
    FinalizeMany<Coroutine>(0x20000);
    // Removed before the checks, so the hook does not stay installed for later tests.
    QuoraxSetUnhandledExceptionHook(nullptr, nullptr);

    const int calls = ModuleFakes::Get().ReleaseCoroutineCalls();
    // One hook call for each release call shows that an exception ends only its own release and
    // the drain goes on with the next.
    EXPECT_EQ(calls, s_Unhandled.load());
    const std::vector<void*> released = ModuleFakes::Get().ReleasedCoroutines();
    EXPECT_EQ((size_t)calls, released.size()) << "the release was posted before the call raised";
    ExpectMostReleased(InRange(released, 0x20000));
}

TEST_F(HandleTest, ACullingGroupFinalizedUndisposedIsReportedAndReleased)
{
    // The sink has to exist before the collection, because the reports are logged while the groups
    // are finalized.
    LogSink log;
    FinalizeMany<CullingGroup>(0x30000);
    const std::vector<void*> released = ModuleFakes::Get().ReleasedCullingGroups();
    // An undisposed group takes the finalizer-failure call, which hands over its handle, and logs
    // one report. Hence the three equal counts: calls, handles and messages.
    EXPECT_EQ((size_t)ModuleFakes::Get().FinalizerFailureCalls(), released.size());
    ExpectMostReleased(InRange(released, 0x30000));
    size_t reports = 0;
    for (const LogSink::Entry& entry : log.entries)
        reports += entry.message == "Culling group was not disposed. You have to call Dispose explicitly from the main thread. This will "
                                    "likely result in a crash."
                       ? 1
                       : 0;
    EXPECT_EQ(released.size(), reports);
}

TEST_F(HandleTest, ADisposedCullingGroupIsNotReportedWhenFinalized)
{
    RunAttached([] {
        for (int i = 0; i < kManyObjects; ++i)
            Ref<CullingGroup>::FromObject(WithHandle<CullingGroup>(0x40000 + 16 * (uintptr_t)i))->Dispose();
    });
    // An exact count, unlike the finalizer tests: Dispose is called by hand and does not depend on
    // what the collector finds.
    EXPECT_EQ((size_t)kManyObjects, InRange(ModuleFakes::Get().disposedCullingGroups, 0x40000));
    CollectAll();
    QuoraxDrainMainThreadReleases();
    // Dispose must leave nothing for the finalizer to release. A handle found here would have been
    // freed twice.
    EXPECT_EQ(0u, InRange(ModuleFakes::Get().ReleasedCullingGroups(), 0x40000));
}

TEST_F(HandleTest, CullingGroupEventsReachTheCallbackAsItStandsAtEachRecord)
{
    Ref<CullingGroup> group = Ref<CullingGroup>::FromObject(WithHandle<CullingGroup>(0x1000));
    // Reading address 0x10 would crash the process, so merely getting past the calls that pass it
    // shows that they read no record.
    const System::IntPtr unreadable{ reinterpret_cast<void*>(0x10) };
    CullingGroup::SendEvents(group, unreadable, 3);  // no callback: the address is never read
    static std::vector<int32_t> s_Seen;
    s_Seen.clear();
    group->set_onStateChanged(CullingGroup::StateChanged::Create([](CullingGroupEvent e) { s_Seen.push_back(e.m_Index); }));
    // A callback is set by now, so the count alone has to stop the read, for zero and for a
    // negative value.
    CullingGroup::SendEvents(group, unreadable, 0);
    CullingGroup::SendEvents(group, unreadable, -1);
    EXPECT_TRUE(s_Seen.empty());

    CullingGroupEvent events[3] = { { 4, 0, 1 }, { 9, 1, 0 }, { 2, 0, 0 } };
    CullingGroup::SendEvents(group, System::IntPtr{ events }, 3);
    // Records arrive in array order, including the last one, whose two state values are equal.
    EXPECT_EQ((std::vector<int32_t>{ 4, 9, 2 }), s_Seen);

    s_Seen.clear();
    group->set_onStateChanged(CullingGroup::StateChanged::Create([group](CullingGroupEvent e) {
        s_Seen.push_back(e.m_Index);
        // Clears the callback from inside the first event. SendEvents fetches it again for each
        // record, so the second record meets null and raises, and only index 4 is seen. A copy
        // taken before the loop would have delivered all three.
        group->set_onStateChanged(nullptr);
    }));
    Raised<System::NullReferenceException>([&] { CullingGroup::SendEvents(group, System::IntPtr{ events }, 3); });
    EXPECT_EQ((std::vector<int32_t>{ 4 }), s_Seen);
    // A null group raises, whereas a group without a callback returned quietly above.
    Raised<System::NullReferenceException>([&] { CullingGroup::SendEvents(nullptr, unreadable, 1); });
    // Disposed by hand so that its made-up handle is not reported and released by a finalizer
    // later.
    group->Dispose();
}

TEST_F(HandleTest, TheCursorLockStateIsTheScreenManagers)
{
    for (CursorLockMode mode : { CursorLockMode::Locked, CursorLockMode::Confined, CursorLockMode::None })
    {
        // The state is changed behind the API's back, so a getter that kept its own copy would
        // return the previous mode.
        ModuleFakes::Get().cursorLockState = (int32_t)mode;
        EXPECT_EQ(mode, Cursor::get_lockState());
    }
}

TEST_F(HandleTest, TheNavigationHookCallsThePreUpdateCallbackWhenThereIsOne)
{
    // With no callback set, the hook has to return without raising.
    AI::NavMesh::Internal_CallOnNavMeshPreUpdate();
    static int s_Calls;
    s_Calls = 0;
    // The field is static, hence the null target. It is set by reflection and outlives the test,
    // so it is put back to null below.
    SetField(nullptr, TypeOf<AI::NavMesh>(), "onPreUpdate", AI::NavMesh::OnNavMeshPreUpdate::Create([] { ++s_Calls; }));
    AI::NavMesh::Internal_CallOnNavMeshPreUpdate();
    SetField(nullptr, TypeOf<AI::NavMesh>(), "onPreUpdate", nullptr);
    AI::NavMesh::Internal_CallOnNavMeshPreUpdate();
    EXPECT_EQ(1, s_Calls);
}

TEST_F(HandleTest, TheApisDelegatesRefuseAsynchronousInvocation)
{
    Ref<Events::MorvaAction<int32_t>> action = Events::MorvaAction<int32_t>::Create([](int32_t) {});
    // The delegate's own argument comes first, then the callback and the state object. Refusal is
    // an exception at the call, not a failed result later.
    Raised<System::NotSupportedException>([&] { action->BeginInvoke(1, nullptr, nullptr); });
    Raised<System::NotSupportedException>([&] { action->EndInvoke(nullptr); });
    Ref<System::Reflection::MethodInfo> begin = TypeOf<CullingGroup::StateChanged>()->GetMethod(QUORAX_STR("BeginInvoke"));
    ASSERT_TRUE(begin.Get() != nullptr);
    // The method is still there for reflection, with three parameters: the event, the callback and
    // the state object.
    EXPECT_EQ(3, begin->GetParameters()->get_Length());
}

}  // namespace handle_tests
