// AsyncOperation: the shared reference count and the single completion callback.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Core/Objects/AsyncOperation.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"

namespace async_operation_tests
{

namespace
{
    // Counts the destructions of each operation by its slot.
    class CountedOperation : public AsyncOperation
    {
    public:
        // The counter is borrowed, so it must outlive the operation: the destructor still writes
        // to it.
        explicit CountedOperation(int* destroyed) : m_Destroyed(destroyed) {}
        // Atomic because the last release may come from either thread of the race test. Counting
        // up instead of setting a flag lets a double destruction show as 2.
        ~CountedOperation() override { __atomic_add_fetch(m_Destroyed, 1, __ATOMIC_SEQ_CST); }
        bool IsDone() override { return true; }
        float GetProgress() override { return 1.0f; }

    private:
        int* m_Destroyed;
    };

    // Passed as the user data of both callbacks, so one log shows what ran and how often.
    struct CallbackLog
    {
        std::vector<Object*> completions;
        int cleanups = 0;
    };

    void RecordCompletion(Object* object, void* userData)
    {
        // Only the address is stored. Tests may compare it after the object has died but must not
        // dereference it.
        static_cast<CallbackLog*>(userData)->completions.push_back(object);
    }
    void RecordCleanup(void* userData)
    {
        static_cast<CallbackLog*>(userData)->cleanups++;
    }

    class AsyncOperationTest : public ::testing::Test
    {
    protected:
        // Drops the single reference the fixture holds, which must be the last one. A test that
        // retains the operation without releasing it fails here with a count of 0, and a test must
        // not release the fixture's own reference itself.
        void TearDown() override
        {
            if (m_Operation != nullptr)
                m_Operation->Release();
            EXPECT_EQ(m_Destroyed, m_Operation != nullptr ? 1 : 0);
        }
        AsyncOperation& Operation()
        {
            // Created on first use and then shared by every later call in the same test, so
            // callback state carries over from one step or loop pass to the next.
            if (m_Operation == nullptr)
                m_Operation = new CountedOperation(&m_Destroyed);
            return *m_Operation;
        }

        int m_Destroyed = 0;
        CountedOperation* m_Operation = nullptr;
        CallbackLog m_Log;
    };
}

TEST_F(AsyncOperationTest, BaseDefaults)
{
    AsyncOperation& operation = Operation();
    EXPECT_EQ(operation.GetReferenceCount(), 1);
    EXPECT_EQ(operation.GetPriority(), 0);
    // The base class ignores the new priority: it still reads 0 after 7 is set. The scene
    // activation setter below behaves the same way and stays true.
    operation.SetPriority(7);
    EXPECT_EQ(operation.GetPriority(), 0);
    EXPECT_TRUE(operation.GetAllowSceneActivation());
    operation.SetAllowSceneActivation(false);
    EXPECT_TRUE(operation.GetAllowSceneActivation());
    EXPECT_FALSE(operation.HasCompletionCallback());
}

TEST_F(AsyncOperationTest, InvokeCallsCompletionWithTheLiveObjectThenCleanupThenClears)
{
    ObjectsTestNamed* target = CreateTestObject<ObjectsTestNamed>();
    ASSERT_NE(target, nullptr);
    AsyncOperation& operation = Operation();
    operation.SetCompletionCallback(&RecordCompletion, target, &m_Log, &RecordCleanup);
    EXPECT_TRUE(operation.HasCompletionCallback());

    operation.InvokeCompletionCallback();
    // The size is asserted first because the next line indexes element 0, which would be out of
    // bounds if the completion had not run.
    ASSERT_EQ(m_Log.completions.size(), 1u);
    EXPECT_EQ(m_Log.completions[0], target);
    EXPECT_EQ(m_Log.cleanups, 1);
    EXPECT_FALSE(operation.HasCompletionCallback());

    // Cleared: a second invoke or a discard calls nothing.
    operation.InvokeCompletionCallback();
    operation.DiscardCompletionCallback();
    EXPECT_EQ(m_Log.completions.size(), 1u);
    EXPECT_EQ(m_Log.cleanups, 1);
    DeleteObjectInternal(target);
}

TEST_F(AsyncOperationTest, InvokeWithoutTheObjectSkipsCompletionButCleansUp)
{
    // A referenced object destroyed before completion, and no object at all.
    for (bool withObject : {true, false})
    {
        SCOPED_TRACE(withObject ? "destroyed object" : "no object");
        // Both passes use the same operation and the same log address, so the counts of the first
        // pass must be wiped. The second pass also shows that a callback can be stored again after
        // an invoke has cleared the previous one.
        m_Log = CallbackLog();
        Object* target = withObject ? CreateTestObject<ObjectsTestNamed>() : nullptr;
        AsyncOperation& operation = Operation();
        operation.SetCompletionCallback(&RecordCompletion, target, &m_Log, &RecordCleanup);
        DeleteObjectInternal(target);

        operation.InvokeCompletionCallback();
        EXPECT_TRUE(m_Log.completions.empty());
        EXPECT_EQ(m_Log.cleanups, 1);
        EXPECT_FALSE(operation.HasCompletionCallback());
    }
}

TEST_F(AsyncOperationTest, DiscardCleansUpWithoutCompletion)
{
    ObjectsTestNamed* target = CreateTestObject<ObjectsTestNamed>();
    AsyncOperation& operation = Operation();
    operation.SetCompletionCallback(&RecordCompletion, target, &m_Log, &RecordCleanup);
    // The target is still alive here, so the missing completion is due to the discard and not to a
    // dead object.
    operation.DiscardCompletionCallback();
    EXPECT_TRUE(m_Log.completions.empty());
    EXPECT_EQ(m_Log.cleanups, 1);
    EXPECT_FALSE(operation.HasCompletionCallback());
    DeleteObjectInternal(target);
}

TEST_F(AsyncOperationTest, WithoutCompletionInvokeAndDiscardCallNothing)
{
    // A cleanup stored without a completion function is not a waiter.
    AsyncOperation& operation = Operation();
    operation.SetCompletionCallback(nullptr, nullptr, &m_Log, &RecordCleanup);
    operation.InvokeCompletionCallback();
    operation.DiscardCompletionCallback();
    EXPECT_EQ(m_Log.cleanups, 0);

    // Setting nulls clears a waiter.
    operation.SetCompletionCallback(&RecordCompletion, nullptr, &m_Log, &RecordCleanup);
    // Replacing a waiter this way drops it without running its cleanup. The cleanup count is the
    // telling check below: an invoke without an object would skip the completion anyway, but would
    // have raised cleanups to 1.
    operation.SetCompletionCallback(nullptr, nullptr, nullptr, nullptr);
    operation.InvokeCompletionCallback();
    EXPECT_EQ(m_Log.cleanups, 0);
    EXPECT_TRUE(m_Log.completions.empty());
}

TEST(AsyncOperation, LastReleaseDeletes)
{
    // A local counter is used instead of the fixture, because this test gives up the last
    // reference itself and the fixture would release it again.
    int destroyed = 0;
    AsyncOperation* operation = new CountedOperation(&destroyed);
    // The count starts at 1 for the creator and goes to 2; the two releases bring it to 1, with
    // nothing destroyed, and then to the deletion.
    operation->Retain();
    EXPECT_EQ(operation->GetReferenceCount(), 2);
    operation->Release();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(operation->GetReferenceCount(), 1);
    operation->Release();
    EXPECT_EQ(destroyed, 1);
}

namespace
{
    enum { kRacedOperations = 2000 };

    // Shared by both threads without a lock: the operation pointers are only read while the
    // threads run, and each operation has its own counter.
    struct ReleaseRace
    {
        AsyncOperation* operations[kRacedOperations];
        int destroyed[kRacedOperations];
        int started = 0;
    };

    void* ReleaseAll(void* userData)
    {
        ReleaseRace& race = *static_cast<ReleaseRace*>(userData);
        // Both threads start together so that their releases overlap.
        __atomic_add_fetch(&race.started, 1, __ATOMIC_SEQ_CST);
        // Spins until both threads have arrived. The 2 has to match the number of threads the test
        // starts, as does the number of references held on each operation; with fewer threads this
        // loop would not end.
        while (__atomic_load_n(&race.started, __ATOMIC_SEQ_CST) < 2)
        {
        }
        for (int i = 0; i < kRacedOperations; ++i)
            race.operations[i]->Release();
        return nullptr;
    }
}

TEST(AsyncOperation, TwoThreadsReleasingAtOnceDeleteOnce)
{
    ReleaseRace* race = new ReleaseRace();
    for (int i = 0; i < kRacedOperations; ++i)
    {
        race->destroyed[i] = 0;
        race->operations[i] = new CountedOperation(&race->destroyed[i]);
        race->operations[i]->Retain();  // one reference per thread
    }
    Thread first;
    Thread second;
    first.SetName("ReleaseRaceA");
    second.SetName("ReleaseRaceB");
    ASSERT_TRUE(first.Run(&ReleaseAll, race));
    ASSERT_TRUE(second.Run(&ReleaseAll, race));
    // Both threads must have finished before the counters are read without atomics and before the
    // race object they use is freed.
    first.WaitForExit(false);
    second.WaitForExit(false);

    // A count of 0 would mean that neither thread saw itself as the last owner, and 2 that both
    // did.
    for (int i = 0; i < kRacedOperations; ++i)
        ASSERT_EQ(race->destroyed[i], 1) << "operation " << i;
    delete race;
}

}  // namespace async_operation_tests
