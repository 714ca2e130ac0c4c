// The batch deleter: objects leave the instance-ID table at commit on the main thread and
// are destroyed later on the "BatchDeleteObjects" thread.
#include <gtest/gtest.h>

#include <pthread.h>
#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Core/Objects/BatchDelete.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/EditorExtension.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"

namespace batch_delete_tests
{

namespace
{
    // What the probes saw; reset by each test.
    struct ProbeRecord
    {
        int destroyed = 0;         // destructors run (any thread)
        int destroyedOnMain = 0;
        int cleanedUpOffMain = 0;  // CleanupBeforeDestroy off the main thread (never expected)
        char destructorThreadName[32] = {};
        Semaphore* gate = nullptr;  // a gated probe's destructor waits for it
        int destroyedSeenByLooker = -1;  // the destructions a looking probe saw at its clean-up
    };
    ProbeRecord s_Probes;

    class BatchDeleteProbe : public EditorExtension
    {
        MORVA_OBJECT_CLASS(BatchDeleteProbe, EditorExtension)
    public:
        BatchDeleteProbe(MemLabelIdentifier label, CreationMode mode) : EditorExtension(label, mode) {}

        bool gated = false;
        // Gives the deleter time, then notes how many objects it has destroyed: a clean-up
        // that reads another object of the same deletion must find it alive.
        bool looks = false;
        // Entered into the instance-ID table while this probe is unregistered.
        Object* registerOnCleanup = nullptr;

        void CleanupBeforeDestroy() override
        {
            if (!CurrentThreadIsMainThread())
                __atomic_add_fetch(&s_Probes.cleanedUpOffMain, 1, __ATOMIC_SEQ_CST);
            if (registerOnCleanup != nullptr)
                registerOnCleanup->RegisterLoadedObject();
            if (looks)
            {
                const double kDeleterTimeSeconds = 0.05;
                Thread::Sleep(kDeleterTimeSeconds);
                s_Probes.destroyedSeenByLooker = __atomic_load_n(&s_Probes.destroyed, __ATOMIC_SEQ_CST);
            }
        }

    protected:
        ~BatchDeleteProbe() override
        {
            if (gated && s_Probes.gate != nullptr)
                s_Probes.gate->Wait();
            if (CurrentThreadIsMainThread())
                __atomic_add_fetch(&s_Probes.destroyedOnMain, 1, __ATOMIC_SEQ_CST);
            else if (s_Probes.destructorThreadName[0] == '\0')
                pthread_getname_np(pthread_self(), s_Probes.destructorThreadName, sizeof(s_Probes.destructorThreadName));
            __atomic_add_fetch(&s_Probes.destroyed, 1, __ATOMIC_SEQ_CST);
        }
    };

    int Destroyed() { return __atomic_load_n(&s_Probes.destroyed, __ATOMIC_SEQ_CST); }

    BatchDeleteProbe* NewProbe() { return CreateTestObject<BatchDeleteProbe>(); }

    // An instance ID that run-time assignment (even negatives) and files (positives) never give.
    InstanceID s_NextUnusedID = -1000001;

    // A probe with a fixed ID that is not in the instance-ID table yet.
    BatchDeleteProbe* NewUnregisteredProbe()
    {
        const InstanceID id = s_NextUnusedID;
        s_NextUnusedID -= 2;
        return static_cast<BatchDeleteProbe*>(
            Object::CreateInstanceOfType(::TypeOf<BatchDeleteProbe>(), id, kMemBaseObject, kCreateObjectFromNonMainThread));
    }

    class BatchDeleteTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            s_Probes = ProbeRecord();
            InitializeBatchDelete();
            ASSERT_TRUE(IsBatchDeleteRunning());
        }
        void TearDown() override
        {
            CleanupBatchDelete();
            EXPECT_FALSE(IsBatchDeleteRunning());
            EXPECT_EQ(s_Probes.cleanedUpOffMain, 0);
        }
    };
}

MORVA_ADD_CLASS_ROW(BatchDeleteProbe, "", 901680, 18, false);

TEST_F(BatchDeleteTest, ObjectsLeaveTheTableAtCommitAndDieOnTheBatchThread)
{
    // A gated probe holds the batch thread so that the second batch waits behind it.
    Semaphore gate;
    s_Probes.gate = &gate;
    BatchDeleteProbe* gatekeeper = NewProbe();
    gatekeeper->gated = true;
    BatchDelete first = CreateBatchDelete(1);
    BatchDeleteObjectInternal(gatekeeper, first);
    CommitBatchDelete(first);

    std::vector<InstanceID> ids;
    BatchDelete second = CreateBatchDelete(3);
    for (int i = 0; i < 3; ++i)
    {
        BatchDeleteProbe* probe = NewProbe();
        ids.push_back(probe->GetInstanceID());
        BatchDeleteObjectInternal(probe, second);
    }
    CommitBatchDelete(second);
    EXPECT_EQ(second.objects, nullptr);  // spent

    for (InstanceID id : ids)
        EXPECT_EQ(Object::IDToPointer(id), nullptr);
    EXPECT_EQ(Destroyed(), 0);

    gate.Signal();
    // Returns only after every earlier batch ran.
    CleanupBatchDelete();
    EXPECT_EQ(Destroyed(), 4);
    EXPECT_EQ(s_Probes.destroyedOnMain, 0);
    EXPECT_STREQ(s_Probes.destructorThreadName, "BatchDeleteObje");
}

TEST_F(BatchDeleteTest, SixHundredIDsGoInRoundsOf256And88)
{
    // At positions 255, 511 and 599 (each round's last slot) a probe enters the object
    // meant for the next position into the table while it is unregistered. The next
    // position is looked up after that commit only when a round ends there.
    const int kCount = 600;
    std::vector<InstanceID> ids;
    std::vector<BatchDeleteProbe*> lateObjects;
    BatchDeleteProbe* previous = nullptr;
    for (int i = 0; i < kCount; ++i)
    {
        BatchDeleteProbe* probe = nullptr;
        if (i == 256 || i == 512)
        {
            probe = NewUnregisteredProbe();
            previous->registerOnCleanup = probe;
            lateObjects.push_back(probe);
        }
        else
        {
            probe = NewProbe();
        }
        ids.push_back(probe->GetInstanceID());
        previous = probe;
    }
    // After the last round nothing looks it up: it stays registered.
    BatchDeleteProbe* afterLast = NewUnregisteredProbe();
    previous->registerOnCleanup = afterLast;
    ASSERT_EQ(Object::IDToPointer(lateObjects[0]->GetInstanceID()), nullptr);

    BatchDeleteObjects(ids.data(), ids.size());
    CleanupBatchDelete();

    EXPECT_EQ(Destroyed(), kCount);
    for (InstanceID id : ids)
        EXPECT_EQ(Object::IDToPointer(id), nullptr);
    EXPECT_EQ(Object::IDToPointer(afterLast->GetInstanceID()), afterLast);
    DeleteObjectInternal(afterLast);
}

TEST_F(BatchDeleteTest, NoRoundIsDestroyedBeforeTheLastIsPrepared)
{
    // A behaviour's clean-up reads its game object: with the two in different rounds, the
    // earlier round must still be alive while the later one is prepared.
    const int kCount = 600;
    std::vector<InstanceID> ids;
    for (int i = 0; i < kCount; ++i)
    {
        BatchDeleteProbe* probe = NewProbe();
        probe->looks = i == kCount - 1;
        ids.push_back(probe->GetInstanceID());
    }
    BatchDeleteObjects(ids.data(), ids.size());
    EXPECT_EQ(s_Probes.destroyedSeenByLooker, 0);
    CleanupBatchDelete();
    EXPECT_EQ(Destroyed(), kCount);
}

TEST_F(BatchDeleteTest, UnknownAndRepeatedIDsAreSkipped)
{
    BatchDeleteProbe* a = NewProbe();
    BatchDeleteProbe* b = NewProbe();
    BatchDeleteProbe* gone = NewProbe();
    const InstanceID goneID = gone->GetInstanceID();
    DeleteObjectInternal(gone);
    ASSERT_EQ(Destroyed(), 1);

    const InstanceID ids[] = {0, a->GetInstanceID(), goneID, -999999, a->GetInstanceID(), b->GetInstanceID(), -1, -2};
    BatchDeleteObjects(ids, sizeof(ids) / sizeof(ids[0]));
    BatchDeleteObjects(nullptr, 5);
    BatchDeleteObjects(ids, 0);
    CleanupBatchDelete();
    EXPECT_EQ(Destroyed(), 3);
}

TEST_F(BatchDeleteTest, FullBatchIsCommittedAndRenewed)
{
    // 300 objects through one batch of 10: commits at 10 and then every 256.
    BatchDelete batch = CreateBatchDelete(10);
    EXPECT_EQ(batch.reservedCount, 10u);
    for (int i = 0; i < 300; ++i)
        BatchDeleteObjectInternal(NewProbe(), batch);
    EXPECT_EQ(batch.reservedCount, 256u);
    EXPECT_EQ(batch.objectCount, 34u);
    BatchDeleteObjectInternal(nullptr, batch);
    EXPECT_EQ(batch.objectCount, 34u);
    CommitBatchDelete(batch);
    CleanupBatchDelete();
    EXPECT_EQ(Destroyed(), 300);
}

TEST_F(BatchDeleteTest, UnfilledSlotsAreNulledWhenTheStreamWraps)
{
    // The first batch fills the stream's first slots with objects that then die. Empty
    // batches carry the writer round the 1 MiB ring until a batch is placed over those
    // slots again; its unfilled slots still hold the dead objects' pointers.
    BatchDelete first = CreateBatchDelete(256);
    for (int i = 0; i < 256; ++i)
        BatchDeleteObjectInternal(NewProbe(), first);
    CommitBatchDelete(first);

    const size_t kBatchBytes = 4 + 4 + 8 * 256;
    const size_t kEmptyBatches = (1024 * 1024) / kBatchBytes + 1;
    for (size_t i = 0; i < kEmptyBatches; ++i)
    {
        BatchDelete empty = CreateBatchDelete(256);
        CommitBatchDelete(empty);
    }
    BatchDelete partial = CreateBatchDelete(256);
    BatchDeleteObjectInternal(NewProbe(), partial);
    CommitBatchDelete(partial);

    CleanupBatchDelete();
    EXPECT_EQ(Destroyed(), 257);
}

TEST_F(BatchDeleteTest, EmptyRequestDoesNotStopTheThread)
{
    BatchDelete empty = CreateBatchDelete(0);
    EXPECT_EQ(empty.reservedCount, 1u);
    CommitBatchDelete(empty);

    BatchDelete later = CreateBatchDelete(1);
    BatchDeleteObjectInternal(NewProbe(), later);
    CommitBatchDelete(later);
    CleanupBatchDelete();
    EXPECT_EQ(Destroyed(), 1);
    EXPECT_EQ(s_Probes.destroyedOnMain, 0);
}

TEST_F(BatchDeleteTest, BatchReservedWhileAnotherIsOpenDiesOnTheCallingThread)
{
    BatchDelete outer = CreateBatchDelete(4);
    BatchDeleteProbe* outerProbe = NewProbe();
    const InstanceID outerID = outerProbe->GetInstanceID();
    BatchDeleteObjectInternal(outerProbe, outer);

    BatchDelete inner = CreateBatchDelete(4);
    BatchDeleteObjectInternal(NewProbe(), inner);
    CommitBatchDelete(inner);
    EXPECT_EQ(Destroyed(), 1);
    EXPECT_EQ(s_Probes.destroyedOnMain, 1);

    // The open batch was not handed over with the inner one.
    Thread::Sleep(0.05);
    EXPECT_EQ(Destroyed(), 1);
    EXPECT_EQ(Object::IDToPointer(outerID), outerProbe);

    CommitBatchDelete(outer);
    CleanupBatchDelete();
    EXPECT_EQ(Destroyed(), 2);
    EXPECT_EQ(s_Probes.destroyedOnMain, 1);
}

TEST(BatchDeleteWithoutThread, CommitDestroysOnTheCallingThread)
{
    s_Probes = ProbeRecord();
    ASSERT_FALSE(IsBatchDeleteRunning());
    CleanupBatchDelete();  // nothing to stop

    BatchDeleteProbe* probe = NewProbe();
    const InstanceID id = probe->GetInstanceID();
    BatchDelete batch = CreateBatchDelete(2);
    BatchDeleteObjectInternal(probe, batch);
    CommitBatchDelete(batch);
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
    EXPECT_EQ(s_Probes.destroyed, 1);
    EXPECT_EQ(s_Probes.destroyedOnMain, 1);

    BatchDeleteProbe* other = NewProbe();
    const InstanceID otherID = other->GetInstanceID();
    BatchDeleteObjects(&otherID, 1);
    EXPECT_EQ(s_Probes.destroyed, 2);
}

}  // namespace batch_delete_tests
