/*
 * Drives a preload manager through its queue, its worker thread and its main-thread integration,
 * and checks the order and the moment at which operations pass from one stage to the next. Test
 * operations log each stage by name and can be held inside Perform or held back from activation,
 * which turns thread timing into something a test controls. An operation is enqueued, performed on
 * the thread, integrated by a step or frame on the main thread, and then completed and cleaned up.
 * The later tests cover load operations, the block queue that carries entries between two threads,
 * unloading, and the hooks run by integration steps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Objects/Scenes/LoadOperation.h"
#include "Runtime/Objects/Scenes/PreloadManager.h"
#include "Runtime/Objects/Scenes/ProceduralMaterialSystem.h"
#include "Runtime/Objects/Scenes/SceneUploadHooks.h"
#include "Runtime/Objects/Tests/PersistenceTestSupport.h"

namespace preload_manager_tests
{

namespace
{
    // Records what the manager did with its operations, in order.
    struct OperationLog
    {
        // Perform logs from the worker thread while the test thread logs integration and reads the
        // lists, so one mutex guards all four.
        std::mutex mutex;
        std::vector<std::string> performed;
        std::vector<std::string> integrated;
        std::vector<std::string> completed;
        std::vector<std::string> cleanedUp;

        // The list passed in must be one of this log's own, because only those are covered by the
        // mutex taken here.
        void Add(std::vector<std::string>& list, const std::string& name)
        {
            std::lock_guard<std::mutex> lock(mutex);
            list.push_back(name);
        }
        // Returns a copy made under the lock, so a caller can compare it while the worker goes on
        // appending.
        std::vector<std::string> Get(const std::vector<std::string>& list)
        {
            std::lock_guard<std::mutex> lock(mutex);
            return list;
        }
    };

    // An operation whose behaviour is set through its public fields. The atomic ones may be
    // changed while the worker runs it; the plain ones must be set before Enqueue, which hands the
    // operation to the other thread.
    class TestOperation : public PreloadManagerOperation
    {
    public:
        TestOperation(OperationLog& log, const char* name) : m_Log(log), m_Name(name) {}

        void Perform() override
        {
            // Set before the hold loop, so a test that sees m_Performing knows the worker is
            // inside this call and will stay there until m_HoldPerform is cleared.
            m_Performing.store(true);
            while (m_HoldPerform.load())
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            // The hook runs after the hold and before the log entry, on the thread that performs
            // the operation.
            if (m_PerformHook)
                m_PerformHook();
            m_Log.Add(m_Log.performed, m_Name);
        }
        void IntegrateOnMainThread() override { m_Log.Add(m_Log.integrated, m_Name); }
        bool GetAllowSceneActivation() override { return m_AllowActivation.load(); }
        void SetAllowSceneActivation(bool allow) override { m_AllowActivation.store(allow); }
        bool LetsThreadContinue() override { return m_LetsThreadContinue; }
        bool NeedsImmediateCompletion() override { return m_NeedsImmediateCompletion; }

        // A completion callback bound to object (it only fires while the object lives).
        void WatchCompletion(Object* object)
        {
            // The operation passes itself as user data because both callbacks are static
            // functions. Completion and cleanup are separate: cleanup also runs for an operation
            // that was never performed, as the shutdown test shows.
            SetCompletionCallback(&TestOperation::OnComplete, object, this, &TestOperation::OnCleanup);
        }

        std::atomic<bool> m_HoldPerform{false};
        std::atomic<bool> m_Performing{false};
        std::atomic<bool> m_AllowActivation{true};
        bool m_LetsThreadContinue = true;
        bool m_NeedsImmediateCompletion = false;
        // A bare function pointer, so a lambda assigned here cannot capture anything.
        void (*m_PerformHook)() = nullptr;

    private:
        static void OnComplete(Object*, void* userData)
        {
            TestOperation* self = static_cast<TestOperation*>(userData);
            self->m_Log.Add(self->m_Log.completed, self->m_Name);
        }
        static void OnCleanup(void* userData)
        {
            TestOperation* self = static_cast<TestOperation*>(userData);
            self->m_Log.Add(self->m_Log.cleanedUp, self->m_Name);
        }

        // Held by reference, so the log must outlive the operation.
        OperationLog& m_Log;
        std::string m_Name;
    };

    template<class Predicate>
    bool WaitFor(Predicate predicate, int timeoutMs = 5000)
    {
        // The predicate is tested before the clock, so a condition that already holds succeeds
        // even with a timeout of 0. It may have side effects: some tests run an integration step
        // in it on each round.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!predicate())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }

    // A manager of the test's own (not the process one) and the operations it made.
    class PreloadManagerTest : public persistencetest::PersistenceTest
    {
    protected:
        void TearDown() override
        {
            // Shutdown comes first so that the worker is done with the operations before the test
            // gives up its references. It waits for an operation that is being performed, so a
            // test must clear m_HoldPerform before it ends or this would never return.
            m_Preload.Shutdown();
            for (TestOperation* operation : m_Operations)
                operation->Release();
            m_Operations.clear();
            PersistenceTest::TearDown();
        }

        TestOperation* MakeOperation(const char* name, int priority = 0)
        {
            TestOperation* operation = new TestOperation(m_Log, name);
            operation->SetPriority(priority);
            // The reference from construction is kept here until TearDown, so a test may inspect
            // an operation after the manager has let go of it.
            m_Operations.push_back(operation);
            return operation;
        }

        // Enqueues a held operation and starts the thread on it.
        TestOperation* StartBusyThread()
        {
            TestOperation* busy = MakeOperation("busy");
            busy->m_HoldPerform.store(true);
            m_Preload.Enqueue(busy);
            // Flag 0 lets the step start the thread. The wait that follows guarantees that the
            // worker is occupied, so whatever the caller enqueues next stays queued until the hold
            // is cleared.
            m_Preload.IntegrateStep(0, 1);
            EXPECT_TRUE(WaitFor([&] { return busy->m_Performing.load(); }));
            return busy;
        }

        // Declared before the manager and so destroyed after it: operations refer to this log.
        OperationLog m_Log;
        PreloadManager m_Preload;
        std::vector<TestOperation*> m_Operations;
    };
}

TEST_F(PreloadManagerTest, HigherPriorityIsPerformedFirstAndEqualPrioritiesInQueueOrder)
{
    // With the worker held on this one, all four others are in the queue before it chooses again.
    // Without that, "low" could be taken before "high-first" had been enqueued.
    TestOperation* busy = StartBusyThread();
    m_Preload.Enqueue(MakeOperation("low", 0));
    m_Preload.Enqueue(MakeOperation("high-first", 5));
    m_Preload.Enqueue(MakeOperation("low-second", 0));
    m_Preload.Enqueue(MakeOperation("high-second", 5));
    busy->m_HoldPerform.store(false);

    m_Preload.CompleteAll();

    EXPECT_EQ((std::vector<std::string>{"busy", "high-first", "high-second", "low", "low-second"}),
              m_Log.Get(m_Log.performed));
    // Integration follows perform start order.
    EXPECT_EQ(m_Log.Get(m_Log.performed), m_Log.Get(m_Log.integrated));
    EXPECT_FALSE(m_Preload.HasPendingWork());
    for (TestOperation* operation : m_Operations)
    {
        EXPECT_TRUE(operation->IsDone());
        // The remaining reference is the one kept in m_Operations.
        EXPECT_EQ(1, operation->GetReferenceCount()) << "the manager gave its reference back";
    }
}

TEST_F(PreloadManagerTest, OperationHeldForActivationBlocksLaterOnesUntilAllowed)
{
    // Priority 4 gives a 50 ms budget: both fit in one frame even on a loaded machine.
    m_Preload.GetThread().SetPriority(kThreadPriorityHigh);
    TestOperation* held = MakeOperation("held");
    held->m_AllowActivation.store(false);
    TestOperation* later = MakeOperation("later");
    m_Preload.Enqueue(held);
    m_Preload.Enqueue(later);
    m_Preload.IntegrateFrame();
    // Both reach the performed state: waiting for activation holds up integration on the main
    // thread, not the worker.
    ASSERT_TRUE(WaitFor([&] {
        return later->GetState() == PreloadManagerOperation::kStatePerformed &&
               held->GetState() == PreloadManagerOperation::kStatePerformed;
    }));

    for (int frame = 0; frame < 3; ++frame)
        m_Preload.IntegrateFrame();
    EXPECT_FALSE(held->IsDone());
    EXPECT_FALSE(later->IsDone());
    EXPECT_TRUE(m_Log.Get(m_Log.integrated).empty());

    // One frame is enough for both once the first is allowed, and the order of the queue is kept.
    held->SetAllowSceneActivation(true);
    m_Preload.IntegrateFrame();
    EXPECT_TRUE(held->IsDone());
    EXPECT_TRUE(later->IsDone());
    EXPECT_EQ((std::vector<std::string>{"held", "later"}), m_Log.Get(m_Log.integrated));
}

TEST_F(PreloadManagerTest, ForcedStepFinishesAnOperationHeldForActivation)
{
    TestOperation* held = MakeOperation("held");
    held->m_AllowActivation.store(false);
    m_Preload.Enqueue(held);
    m_Preload.IntegrateStep(0, 1);
    ASSERT_TRUE(WaitFor([&] { return held->GetState() == PreloadManagerOperation::kStatePerformed; }));
    // The plain step respects the activation hold and answers false. The same step with the force
    // flag ignores the hold, finishes the operation and answers true.
    EXPECT_FALSE(m_Preload.IntegrateStep(0, 10));
    EXPECT_TRUE(m_Preload.IntegrateStep(PreloadManager::kIntegrateForceActivation, 10));
    EXPECT_TRUE(held->IsDone());
}

TEST_F(PreloadManagerTest, PerformingOperationIsNeverFinished)
{
    TestOperation* busy = StartBusyThread();
    // Forcing activation waives only the activation hold. An operation still inside Perform cannot
    // be integrated, so the step comes back with false.
    EXPECT_FALSE(m_Preload.IntegrateStep(PreloadManager::kIntegrateForceActivation, 10));
    EXPECT_FALSE(busy->IsDone());
    busy->m_HoldPerform.store(false);
    m_Preload.CompleteAll();
    EXPECT_TRUE(busy->IsDone());
}

TEST(PreloadManagerBudget, BudgetFollowsThreadPriority)
{
    const struct
    {
        int priority;
        int budgetMs;
    } cases[] = {{0, 2}, {1, 4}, {2, 10}, {3, 4}, {4, 50}, {7, 4}, {-1, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(c.budgetMs, PreloadManager::GetBudgetForPriority(c.priority)) << "priority " << c.priority;

    // The thread's name and priority can be asked before any step has started it.
    PreloadManager manager;
    EXPECT_EQ(kThreadPriorityBelowNormal, manager.GetThread().GetPriority());
    EXPECT_STREQ("MorvaPreload", manager.GetThread().GetName());
}

TEST_F(PreloadManagerTest, StepWithNoStartFlagStartsNoThread)
{
    EXPECT_FALSE(m_Preload.IntegrateStep(PreloadManager::kIntegrateNoThreadStartForceActivation, 10));
    EXPECT_FALSE(m_Preload.IsThreadRunning());

    // Even with work queued.
    TestOperation* queued = MakeOperation("queued");
    // Held so that the later step with flag 0 can start the thread but find nothing performed
    // within its 10 ms, which makes its false answer certain.
    queued->m_HoldPerform.store(true);
    m_Preload.Enqueue(queued);
    EXPECT_FALSE(m_Preload.IntegrateStep(PreloadManager::kIntegrateNoThreadStartForceActivation, 10));
    EXPECT_FALSE(m_Preload.IsThreadRunning());
    EXPECT_TRUE(m_Preload.HasPendingWork());

    // Without the flag the first queued work starts it.
    EXPECT_FALSE(m_Preload.IntegrateStep(0, 10));
    EXPECT_TRUE(m_Preload.IsThreadRunning());
    queued->m_HoldPerform.store(false);
    m_Preload.CompleteAll();
    EXPECT_EQ((std::vector<std::string>{"queued"}), m_Log.Get(m_Log.performed));
}

TEST_F(PreloadManagerTest, ShutdownFinishesPerformedWorkAndOnlyCleansUpNeverPerformedWork)
{
    // A completion callback needs a live object to fire, so both operations are bound to this one.
    PersistenceThing* target = Source<PersistenceThing>();
    TestOperation* busy = StartBusyThread();
    busy->WatchCompletion(target);
    TestOperation* neverRun = MakeOperation("never");
    neverRun->WatchCompletion(target);
    m_Preload.Enqueue(neverRun);

    // Shutdown blocks on the held operation, so another thread has to release it. The 30 ms let
    // Shutdown begin first; released earlier, the worker could go on to "never" and perform it.
    std::thread release([busy] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        busy->m_HoldPerform.store(false);
    });
    m_Preload.Shutdown();
    release.join();

    EXPECT_FALSE(m_Preload.IsThreadRunning());
    EXPECT_FALSE(m_Preload.HasPendingWork());
    EXPECT_EQ((std::vector<std::string>{"busy"}), m_Log.Get(m_Log.performed));
    EXPECT_EQ((std::vector<std::string>{"busy"}), m_Log.Get(m_Log.completed));
    // Both are cleaned up, but "never" is missing from the completed list: its user data is let go
    // without reporting a success that did not happen.
    EXPECT_EQ((std::vector<std::string>{"busy", "never"}), m_Log.Get(m_Log.cleanedUp));
    EXPECT_TRUE(busy->IsDone());
    EXPECT_FALSE(neverRun->IsDone());
    EXPECT_EQ(1, neverRun->GetReferenceCount());
}

TEST_F(PreloadManagerTest, ManagerRunsAgainAfterShutdown)
{
    m_Preload.Enqueue(MakeOperation("first"));
    m_Preload.CompleteAll();
    m_Preload.Shutdown();
    // Enqueueing after Shutdown needs no set-up call; completing the work brings the thread back.
    m_Preload.Enqueue(MakeOperation("second"));
    m_Preload.CompleteAll();
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), m_Log.Get(m_Log.performed));
}

TEST_F(PreloadManagerTest, ThreadWaitsUntilAnOperationThatStopsItIsIntegrated)
{
    // Static because the hook cannot capture and a local class cannot use the function's automatic
    // variables. They are set to false by hand so that a repeated run in the same process starts
    // afresh.
    static std::atomic<bool> s_StopperIntegrated;
    static std::atomic<bool> s_SeenIntegrated;
    s_StopperIntegrated.store(false);
    s_SeenIntegrated.store(false);

    class Stopper : public TestOperation
    {
    public:
        using TestOperation::TestOperation;
        void IntegrateOnMainThread() override
        {
            TestOperation::IntegrateOnMainThread();
            // Set after the base class has logged, so a true flag means the integration has taken
            // place.
            s_StopperIntegrated.store(true);
        }
    };
    Stopper* stopper = new Stopper(m_Log, "stopper");
    // MakeOperation builds only the base type, so this one is added by hand to be released in
    // TearDown.
    m_Operations.push_back(stopper);
    stopper->m_LetsThreadContinue = false;
    TestOperation* next = MakeOperation("next");
    // Runs on the worker and copies the flag as it stands at that moment. It can end up true only
    // if "next" was performed after the stopper was integrated.
    next->m_PerformHook = [] { s_SeenIntegrated.store(s_StopperIntegrated.load()); };

    stopper->m_HoldPerform.store(true);
    m_Preload.Enqueue(stopper);
    m_Preload.Enqueue(next);
    m_Preload.IntegrateStep(0, 0);  // starts the thread; the stopper is still performing
    stopper->m_HoldPerform.store(false);
    ASSERT_TRUE(WaitFor([&] { return stopper->GetState() == PreloadManagerOperation::kStatePerformed; }));
    // Gives the worker time to go on wrongly. Without the pause, "next" could still be queued
    // merely because the thread had not got to it yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(PreloadManagerOperation::kStateQueued, next->GetState());

    // Integrating the stopper lets the worker continue, and "next" is then performed and finished
    // in the same call.
    m_Preload.CompleteAll();
    EXPECT_TRUE(next->IsDone());
    EXPECT_TRUE(s_SeenIntegrated.load());
}

TEST_F(PreloadManagerTest, OperationNeedingImmediateCompletionCompletesEverythingInOneFrame)
{
    TestOperation* held = MakeOperation("held");
    held->m_AllowActivation.store(false);
    TestOperation* urgent = MakeOperation("urgent");
    urgent->m_NeedsImmediateCompletion = true;
    m_Preload.Enqueue(held);
    m_Preload.Enqueue(urgent);
    // A single frame has to perform and integrate both. The urgent operation also overrides the
    // activation hold of the one ahead of it, since completing it means completing the queue
    // before it.
    m_Preload.IntegrateFrame();
    EXPECT_TRUE(held->IsDone());
    EXPECT_TRUE(urgent->IsDone());
    EXPECT_EQ(kThreadPriorityBelowNormal, m_Preload.GetThread().GetPriority()) << "priority restored";
}

TEST(PreloadManagerOperation, CompleteImmediatelyNeedsNoThread)
{
    OperationLog log;
    // Never enqueued, so there is just the reference from construction and the test gives it back
    // itself.
    TestOperation* operation = new TestOperation(log, "immediate");
    EXPECT_FALSE(operation->IsDone());
    EXPECT_EQ(0.0f, operation->GetProgress());
    EXPECT_EQ(0, operation->GetPriority());
    EXPECT_TRUE(operation->GetDescription().empty());
    operation->CompleteImmediately();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(1.0f, operation->GetProgress());
    operation->Release();
}

// [SECTION] LoadOperation
TEST_F(PreloadManagerTest, EmptyLoadOperationEndsAtProgressOne)
{
    // Not made by MakeOperation, so TearDown knows nothing of it. The test's own reference keeps
    // it readable after the manager has finished, until the Release at the end.
    LoadOperation* load = new LoadOperation();
    m_Preload.Enqueue(load);
    m_Preload.CompleteAll();
    EXPECT_TRUE(load->IsDone());
    EXPECT_EQ(1.0f, load->GetProgress());
    EXPECT_EQ(0, load->GetQueues().CountBlocks());
    load->Release();
}

TEST_F(PreloadManagerTest, LoadOperationLoadsAndIntegratesItsObjects)
{
    WriteThings("things.assets", {1, 2, 3});
    // Asked for as 3, 1, 2, which differs from the order in the file. With SetKeepOrder(false) the
    // test checks only that three objects woke, not in which order.
    const InstanceID ids[] = {IDOf("things.assets", 3), IDOf("things.assets", 1), IDOf("things.assets", 2)};

    LoadOperation* load = new LoadOperation();
    load->SetKeepOrder(false);
    for (InstanceID id : ids)
        load->GetInstanceIDs().push_back(id);
    m_Preload.Enqueue(load);
    m_Preload.CompleteAll();

    EXPECT_TRUE(load->IsDone());
    EXPECT_EQ(1.0f, load->GetProgress());
    EXPECT_TRUE(load->GetInstanceIDs().empty()) << "the ID list is freed after the load";
    EXPECT_EQ(0, load->GetQueues().CountBlocks());
    for (InstanceID id : ids)
    {
        PersistenceThing* thing = dynamic_cast<PersistenceThing*>(Object::IDToPointer(id));
        ASSERT_NE(nullptr, thing);
        EXPECT_EQ(1, thing->m_Awakes);
    }
    // Entry 1 of the list is object 1, whose stored value is 10, so the data was read and not just
    // the object created.
    EXPECT_EQ(10, static_cast<PersistenceThing*>(Object::IDToPointer(ids[1]))->m_Value);
    std::vector<InstanceID> awakened = persistencetest::GetJournal().AwakeOrder();
    EXPECT_EQ(3u, awakened.size());
    load->Release();
}

TEST_F(PreloadManagerTest, LoadOperationWhoseObjectsFailToLoadStillCompletes)
{
    LoadOperation* load = new LoadOperation();
    // No such file was written. The operation must still end at progress 1, because a failed
    // object that kept it open would block the queue behind it.
    load->GetInstanceIDs().push_back(IDOf("missing.assets", 1));
    m_Preload.Enqueue(load);
    m_Preload.CompleteAll();
    EXPECT_TRUE(load->IsDone());
    EXPECT_EQ(1.0f, load->GetProgress());
    EXPECT_EQ(nullptr, Object::IDToPointer(IDOf("missing.assets", 1)));
    load->Release();
}

// [SECTION] Procedural materials
namespace
{
    // Pending work as the test sets it; records each step's skip-animation argument.
    class FakeProceduralSystem : public ProceduralMaterialSystem
    {
    public:
        bool HasPendingWork() const override { return pending.load(); }
        // Adds one entry per call, so the size of the list counts the steps that reached the
        // procedural system.
        void Update(bool skipAnimation) override { updates.push_back(skipAnimation); }
        void WaitForAll() override {}

        std::atomic<bool> pending{false};
        std::vector<bool> updates;  // main thread
    };
}

TEST_F(PreloadManagerTest, LoadOperationCountsItselfAndCompletesOnlyOnceProceduralWorkIsDone)
{
    // The system is process-wide and the fake is a local, so the previous one is put back before
    // this function returns.
    ProceduralMaterialSystem* previous = GetProceduralMaterialSystem();
    FakeProceduralSystem procedural;
    procedural.pending = true;
    SetProceduralMaterialSystem(&procedural);

    LoadOperation* load = new LoadOperation();
    m_Preload.Enqueue(load);
    // Steps until the load operation has raised the counter, which takes an unknown number of
    // rounds because the worker must perform it first.
    EXPECT_TRUE(WaitFor([&] {
        m_Preload.IntegrateStep(0, 1);
        return procedural.GetLoadCounter() == 1;
    }));
    for (int i = 0; i < 20; ++i)
        m_Preload.IntegrateStep(0, 1);
    EXPECT_FALSE(load->IsDone()) << "integrated, but the procedural work is pending";
    m_Preload.IntegrateStep(PreloadManager::kIntegrateNoThreadStartForceActivation, 1);
    // At least one step in the wait, 20 in the loop and one forced step make 22.
    ASSERT_GE(procedural.updates.size(), 22u);
    EXPECT_EQ(std::count(procedural.updates.begin(), procedural.updates.end(), true), 1) << "the step's bit 0";
    EXPECT_TRUE(procedural.updates.back());

    procedural.pending = false;
    EXPECT_TRUE(WaitFor([&] {
        m_Preload.IntegrateStep(0, 1);
        return load->IsDone();
    }));
    // Taken once the operation is done, so that one further step can show that the updates have
    // stopped.
    const size_t updates = procedural.updates.size();
    m_Preload.IntegrateStep(0, 1);
    EXPECT_EQ(procedural.updates.size(), updates) << "no step without pending work";
    EXPECT_EQ(procedural.GetLoadCounter(), 1);
    load->Release();
    SetProceduralMaterialSystem(previous);
}

TEST(ThreadedLoadQueues, EmptyQueuesIntegrateAtOnce)
{
    ThreadedLoadQueues queues;
    EXPECT_TRUE(queues.IsEmpty());
    // With nothing left to do the answer is true even for a budget of 0, whereas the next test
    // gets false for the same budget with entries queued.
    EXPECT_TRUE(queues.IntegrateWithin(0));
    EXPECT_EQ(0, queues.CountBlocks());
}

TEST(ThreadedLoadQueues, ZeroBudgetIntegratesNothing)
{
    ThreadedLoadQueues queues;
    queues.PushInstanceID(123456);
    queues.PushUploadWait(UploadWaitRecord{nullptr, 1, 123458});
    EXPECT_FALSE(queues.IntegrateWithin(0));
    EXPECT_FALSE(queues.IsEmpty());
    // Drops the entries without integrating them and frees their blocks too.
    queues.FreeAll();
    EXPECT_TRUE(queues.IsEmpty());
    EXPECT_EQ(0, queues.CountBlocks());
}

TEST(SingleProducerBlockQueue, ConsumerSeesEveryEntryInOrderWhileBlocksGrowAndAreFreed)
{
    const int kCount = 200000;
    SingleProducerBlockQueue<int32_t> queue(64);
    std::thread producer([&] {
        for (int i = 0; i < kCount; ++i)
            queue.Push(i);
    });
    int expected = 0;
    bool inOrder = true;
    // The deadline turns a lost entry into a failed count instead of an endless loop.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (expected < kCount && std::chrono::steady_clock::now() < end)
    {
        int32_t value;
        // Front answers false while the producer has nothing ready, so the consumer spins.
        // PopFront is called only after Front has delivered an entry.
        if (!queue.Front(value))
            continue;
        inOrder = inOrder && value == expected;
        queue.PopFront();
        ++expected;
    }
    // Joined before the final checks, so that nothing is pushed while they run.
    producer.join();
    EXPECT_EQ(kCount, expected);
    EXPECT_TRUE(inOrder);
    EXPECT_TRUE(queue.IsEmpty());
    // Emptied blocks are freed: only the last one (about kCount * 4 / 2 bytes) remains.
    EXPECT_EQ(1, queue.CountBlocks());
}

TEST(SingleProducerBlockQueue, BlocksDoubleWhenFull)
{
    SingleProducerBlockQueue<int32_t> queue(16);  // four entries, then 8, then 16
    for (int i = 0; i < 4; ++i)
        queue.Push(i);
    EXPECT_EQ(1, queue.CountBlocks());
    // The fifth entry finds the first block full and opens one for eight, which takes the values 4
    // to 11. The value 12 in the loop below then opens the third.
    queue.Push(4);
    EXPECT_EQ(2, queue.CountBlocks());
    for (int i = 5; i < 13; ++i)
        queue.Push(i);
    EXPECT_EQ(3, queue.CountBlocks());
    for (int i = 0; i < 13; ++i)
    {
        int32_t value = -1;
        ASSERT_TRUE(queue.Front(value));
        EXPECT_EQ(i, value);
        queue.PopFront();
    }
    EXPECT_TRUE(queue.IsEmpty());
    // The last block is kept after it has been emptied, while the two before it are gone.
    EXPECT_EQ(1, queue.CountBlocks());
}

// [SECTION] Unloading unused assets
TEST_F(PreloadManagerTest, QueuedUnloadOfUnusedAssetsRunsOnTheProcessManager)
{
    UnloadUnusedAssetsOperation* unload = QueueUnloadUnusedAssets(1);
    ASSERT_NE(nullptr, unload);
    EXPECT_EQ(1, unload->GetMode());
    // One reference belongs to the caller and one to the queue; the queue's is gone once the
    // operation has completed.
    EXPECT_EQ(2, unload->GetReferenceCount());
    EXPECT_FALSE(unload->LetsThreadContinue());
    GetPreloadManager().CompleteAll();
    EXPECT_TRUE(unload->IsDone());
    EXPECT_EQ(1.0f, unload->GetProgress());
    EXPECT_EQ(1, unload->GetReferenceCount());
    unload->Release();
    // The operation ran on the process-wide manager and not on m_Preload, so TearDown would not
    // stop that one.
    DestroyPreloadManager();
}

namespace
{
    std::atomic<int> s_UploadSteps{0};
    void CountUploadStep() { s_UploadSteps.fetch_add(1); }
    bool NothingPending(Object*, void*& holder, int32_t& value)
    {
        // The outputs are given defined values even though the answer is that nothing is pending.
        holder = nullptr;
        value = 0;
        return false;
    }
    bool AlwaysPassed(void*, int32_t) { return true; }
}

TEST_F(PreloadManagerTest, EveryIntegrationStepRunsTheUploadPassOnce)
{
    // The hooks are set by address, so they are cleared at the end, before this local goes away.
    const SceneUploadHooks hooks = {NothingPending, AlwaysPassed, CountUploadStep};
    SetSceneUploadHooks(&hooks);
    s_UploadSteps = 0;
    // With nothing queued as with work to finish.
    EXPECT_FALSE(m_Preload.IntegrateStep(0, 10));
    EXPECT_EQ(s_UploadSteps.load(), 1);
    m_Preload.Enqueue(MakeOperation("one"));
    m_Preload.CompleteAll();
    const int afterCompletion = s_UploadSteps.load();
    EXPECT_GE(afterCompletion, 2);  // CompleteAll steps at least once more
    m_Preload.IntegrateStep(PreloadManager::kIntegrateForceActivation, 10);
    // One step adds exactly one pass, here with an empty queue and the force flag.
    EXPECT_EQ(s_UploadSteps.load(), afterCompletion + 1);
    SetSceneUploadHooks(nullptr);
}

}  // namespace preload_manager_tests
