// Loading through the persistent manager: on-demand loads and the recursion guard, batches
// (order, progress, failed production, duplicates), whole files with reserved IDs and their
// overflow, queued objects and their integration, entries that lost their key, reloads,
// PreloadData, and a batch on a second thread while the main thread integrates.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/Persistence/PreloadData.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Serialize/TypeTree.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Objects/Tests/PersistenceTestSupport.h"

namespace persistence_loading_tests
{

using persistencetest::Capture;
using persistencetest::GetJournal;
using persistencetest::PersistenceTest;

namespace
{
    // Counted in the captured log by the recursion test, so the text has to match the loader's
    // message; a change of wording there shows up as a count of 0.
    const char* const kRecursionMessage =
        "Recursive Serialization is not supported. You can't dereference a PPtr while loading. (Constructors of "
        "managed classes may not load objects either. See stacktrace.)";

    // Builds the message expected for one class ID. Format's result is a temporary, so its
    // characters are copied into the returned std::string before the statement ends.
    std::string StrippedMessage(int classID)
    {
        return Format("Could not produce class with ID %d.\nThis could be caused by a class being stripped from the "
                      "build even though it is needed. Try disabling 'Strip Engine Code' in Player Settings.",
                      classID)
            .c_str();
    }
}

// [SECTION] On demand
TEST_F(PersistenceTest, ADereferenceLoadsIntegratesAndWakesTheObjectAndItsDirectReferences)
{
    // a.assets: 1 -> (direct) 3, 1 -> (PPtr) b.assets 7.
    SerializedFileWriter writer;
    // The returned index names the file in the later AddObject and WriteAndRemap calls; the local
    // ID passed to AddObject is what IDOf later pairs with the path.
    const int a = writer.AddFile("a.assets");
    const int b = writer.AddFile("b.assets");
    PersistenceThing* first = Source<PersistenceThing>(1);
    PersistenceThing* direct = Source<PersistenceThing>(3);
    PersistenceThing* other = Source<PersistenceThing>(7);
    first->m_Direct = direct;
    first->m_Link = PPtr<Object>(other);
    // The three objects are placed in their files before either file is written, so the link from
    // a.assets already has a target with a file and a local ID of its own.
    ASSERT_TRUE(writer.AddObject(a, *first, 1));
    ASSERT_TRUE(writer.AddObject(a, *direct, 3));
    ASSERT_TRUE(writer.AddObject(b, *other, 7));
    WriteAndRemap(writer, a, "a.assets");
    WriteAndRemap(writer, b, "b.assets");

    PersistentManager& pm = Manager();
    EXPECT_FALSE(pm.IsStreamLoaded("a.assets"));
    const InstanceID id = IDOf("a.assets", 1);
    PersistenceThing* loaded = PPtr<PersistenceThing>::FromInstanceID(id).Get();
    ASSERT_NE(nullptr, loaded);
    EXPECT_TRUE(pm.IsStreamLoaded("a.assets"));
    EXPECT_EQ(loaded, Object::IDToPointer(id));
    EXPECT_EQ(1, loaded->m_Value);
    EXPECT_TRUE(loaded->IsPersistent());
    // The two awake steps are counted separately; an on-demand load has to run each of them
    // exactly once.
    EXPECT_EQ(1, loaded->m_ThreadedAwakes);
    EXPECT_EQ(1, loaded->m_Awakes);

    // The direct reference came with it, read and woken, registered under its own key.
    ASSERT_NE(nullptr, loaded->m_Direct);
    EXPECT_EQ(IDOf("a.assets", 3), loaded->m_Direct->GetInstanceID());
    EXPECT_EQ(loaded->m_Direct, Object::IDToPointer(IDOf("a.assets", 3)));
    EXPECT_EQ(3, loaded->m_Direct->m_Value);
    EXPECT_EQ(1, loaded->m_Direct->m_Awakes);
    EXPECT_EQ(0u, pm.GetQueuedObjectCount());
    // The journal is checked before the link is dereferenced, so it covers the load from a.assets
    // and not the later one from b.assets.
    for (const auto& awake : GetJournal().awakes)
        EXPECT_EQ(3, awake.mode);

    // The PPtr into the other file is only an ID until it is dereferenced.
    EXPECT_FALSE(pm.IsStreamLoaded("b.assets"));
    // IDToPointer is a lookup that does not load, so it can show the target is still absent; the
    // Get() on the next line is what triggers the load.
    EXPECT_EQ(nullptr, Object::IDToPointer(loaded->m_Link.GetInstanceID()));
    PersistenceThing* linked = static_cast<PersistenceThing*>(loaded->m_Link.Get());
    ASSERT_NE(nullptr, linked);
    EXPECT_EQ(7, linked->m_Value);
    EXPECT_TRUE(pm.IsStreamLoaded("b.assets"));
    EXPECT_TRUE(IsObjectAvailable(linked->GetInstanceID()));

    // IDOf still hands out an ID for local ID 99, which was not written to the file; the failure
    // appears as a null pointer on dereference.
    EXPECT_EQ(nullptr, PPtr<Object>::FromInstanceID(IDOf("a.assets", 99)).Get()) << "no such local ID";
}

// The hook runs from inside the read of outer.assets and dereferences an object of another file.
// The nested load must give null and log one message, while the outer read finishes normally.
TEST_F(PersistenceTest, ADereferenceDuringAReadIsRefused)
{
    WriteThings("inner.assets", {1});
    WriteThings("outer.assets", {1});
    const InstanceID inner = IDOf("inner.assets", 1);
    // A non-null marker that is compared but not dereferenced. If the hook did not run, seen would
    // keep this value and the null check below would fail.
    Object* seen = reinterpret_cast<Object*>(1);
    GetJournal().readHook = [&seen, inner](Object&) {
        GetJournal().readHook = nullptr;
        seen = PPtr<Object>::FromInstanceID(inner).Get();
    };

    Capture capture;
    PersistenceThing* outer = Load<PersistenceThing>("outer.assets", 1);
    ASSERT_NE(nullptr, outer) << "the read goes on";
    // Objects made by WriteThings carry ten times their local ID as value: local ID 1 gives 10
    // here, and 4 gives 40 in the reload test.
    EXPECT_EQ(10, outer->m_Value);
    EXPECT_EQ(nullptr, seen);
    EXPECT_EQ(1, capture.Count(kRecursionMessage));
    // The object refused inside the read must load now, which shows that the refusal left neither
    // the guard set nor the ID unusable.
    EXPECT_NE(nullptr, Load("inner.assets", 1)) << "outside a read it loads";
}

// [SECTION] Batches
TEST_F(PersistenceTest, ASortedBatchReadsEachFileFrontToBack)
{
    // The paths are entered in a chosen order so that one.assets comes before three.assets in the
    // index, with unrelated paths around them. The assertion on index 3 pins that order, since the
    // expected read order depends on it.
    PersistentManager& pm = Manager();
    pm.IndexFromPath("zero.assets", true);
    WriteThings("one.assets", {5});
    pm.IndexFromPath("one.assets", true);
    pm.IndexFromPath("two.assets", true);
    WriteThings("three.assets", {2, 20});
    ASSERT_EQ(3, pm.IndexFromPath("three.assets", true));

    // The request order is 20 and 2 of three.assets with one.assets between them. Sorting by file
    // and then by local ID gives one:5, three:2, three:20, which is ids[1], ids[2], ids[0].
    const InstanceID ids[] = {IDOf("three.assets", 20), IDOf("one.assets", 5), IDOf("three.assets", 2)};
    LoadProgress progress;
    pm.LoadObjectsThreaded(ids, 3, progress, true);
    const std::vector<InstanceID> expected = {ids[1], ids[2], ids[0]};
    EXPECT_EQ(expected, GetJournal().Reads());

    GetJournal().Clear();
    // Both IDs are still queued from the first batch. The journal was cleared, so an empty read
    // list proves that no second read took place, and the queue stays at three entries.
    const InstanceID more[] = {IDOf("three.assets", 2), ids[0]};
    pm.LoadObjectsThreaded(more, 2, progress, true);
    EXPECT_TRUE(GetJournal().Reads().empty()) << "queued IDs are skipped";
    EXPECT_EQ(3u, pm.GetQueuedObjectCount());
    EXPECT_EQ(nullptr, Object::IDToPointer(ids[0])) << "a batch leaves its objects queued";
}

namespace
{
    // Pairs the float that the loader updates with the samples taken from it. The value pointer
    // must be the same address as LoadProgress::progress, or the callback would record an
    // unrelated number.
    struct ProgressRecord
    {
        float* value;
        std::vector<float> seen;
    };
    // Samples the progress at the moment of the callback, which shows whether it advanced before
    // or after the request was handled. The object itself is not needed.
    void RecordProgress(Object*, void* userData)
    {
        ProgressRecord* record = static_cast<ProgressRecord*>(userData);
        record->seen.push_back(*record->value);
    }
}

TEST_F(PersistenceTest, ProgressAdvancesBeforeEachRequestByItsShare)
{
    WriteThings("four.assets", {1, 2, 3, 4});
    const InstanceID ids[] = {IDOf("four.assets", 1), IDOf("four.assets", 2), IDOf("four.assets", 3),
                              IDOf("four.assets", 4)};
    // Starts at a value the loader does not report here, so a missing update is visible in the
    // first sample.
    float value = -1.0f;
    ProgressRecord record{&value, {}};
    LoadProgress progress;
    progress.progress = &value;
    // Each request adds weight / total, here 0.9 / 4 = 0.225. The first callback already sees
    // 0.225 and the fourth sees the full 0.9, so the share is added before the object is reported.
    progress.weight = 0.9f;
    progress.total = 4.0f;
    progress.callbacks.push_back({&RecordProgress, &record});
    Manager().LoadObjectsThreaded(ids, 4, progress, false);
    ASSERT_EQ(4u, record.seen.size());
    EXPECT_FLOAT_EQ(0.225f, record.seen[0]);
    EXPECT_FLOAT_EQ(0.45f, record.seen[1]);
    EXPECT_FLOAT_EQ(0.675f, record.seen[2]);
    EXPECT_FLOAT_EQ(0.9f, record.seen[3]);

    // The total keeps its default here, so there is no share to divide by. The loader must then
    // report exactly 1, not the weight of 0.9, even though the requested ID names no written
    // object.
    float whole = -1.0f;
    LoadProgress none;
    none.progress = &whole;
    none.weight = 0.9f;
    const InstanceID unknown[] = {987654};
    Manager().LoadObjectsThreaded(unknown, 1, none, false);
    EXPECT_EQ(1.0f, whole) << "a total of 0 reports 1";
}

TEST_F(PersistenceTest, AFactorylessClassIsReportedOncePerObjectAndTheBatchGoesOn)
{
    // The loadable object sits between two that cannot be produced, so a batch that stopped at the
    // first failure would miss local ID 2 and log one message instead of two.
    SerializedFileWriter writer;
    const int file = writer.AddFile("stripped.assets");
    ASSERT_TRUE(writer.AddObject(file, *StrippedSource(1), 1));
    ASSERT_TRUE(writer.AddObject(file, *Source<PersistenceThing>(2), 2));
    ASSERT_TRUE(writer.AddObject(file, *StrippedSource(3), 3));
    WriteAndRemap(writer, file, "stripped.assets");

    const InstanceID ids[] = {IDOf("stripped.assets", 1), IDOf("stripped.assets", 2), IDOf("stripped.assets", 3)};
    Capture capture;
    LoadProgress progress;
    Manager().LoadObjectsThreaded(ids, 3, progress, true);
    EXPECT_EQ(2, capture.Count(StrippedMessage(PersistenceStrippedThing::kClassID)));
    // The object that could be produced is queued and read, while a failed one leaves no queue
    // entry behind that a later integration could trip over.
    EXPECT_NE(nullptr, Manager().FindReadObjectInQueue(ids[1]));
    EXPECT_EQ(nullptr, Manager().FindObjectInQueue(ids[0]));
    Manager().IntegrateAllQueuedObjects();
    // The messages were counted before this dereference, so anything it logs does not disturb the
    // expected count of 2.
    EXPECT_EQ(nullptr, PPtr<Object>::FromInstanceID(ids[2]).Get());
}

TEST_F(PersistenceTest, AnIDListedTwiceIsReadOnce)
{
    WriteThings("twice.assets", {1});
    const InstanceID id = IDOf("twice.assets", 1);
    // The same ID fills both slots, and the batch runs with the sort argument false. Once the
    // first entry has queued the object, the second must cause neither a read nor a callback.
    const InstanceID ids[] = {id, id};
    int calls = 0;
    LoadProgress progress;
    // A lambda without captures converts to a plain function pointer, so the counter has to travel
    // through the user-data argument.
    progress.callbacks.push_back({[](Object*, void* n) { ++*static_cast<int*>(n); }, &calls});
    Manager().LoadObjectsThreaded(ids, 2, progress, false);
    EXPECT_EQ(1u, GetJournal().Reads().size());
    EXPECT_EQ(1, calls);
}

// [SECTION] Whole files
TEST_F(PersistenceTest, AReservedWholeFileLoadGivesComputedIDsWithoutKeys)
{
    // 1 refers to 5: inside the file the reference resolves into the range.
    SerializedFileWriter writer;
    const int file = writer.AddFile("level0");
    PersistenceThing* one = Source<PersistenceThing>(1);
    PersistenceThing* five = Source<PersistenceThing>(5);
    one->m_Link = PPtr<Object>(five);
    one->m_Direct = five;
    ASSERT_TRUE(writer.AddObject(file, *one, 1));
    ASSERT_TRUE(writer.AddObject(file, *Source<PersistenceThing>(2), 2));
    ASSERT_TRUE(writer.AddObject(file, *five, 5));
    WriteAndRemap(writer, file, "level0");

    PersistentManager& pm = Manager();
    // Fixes the start of the reserved range. With a highest ID of 100, local ID n gets 100 + 2 +
    // 2n: 1 becomes 104, 2 becomes 106 and 5 becomes 112. The largest of these, 112, is then the
    // new highest ID.
    pm.GetInstanceIDMap().SetHighestID(100);
    const int64_t localIDs[] = {1, 2, 5};
    InstanceID ids[3] = {};
    LoadProgress progress;
    // Returns 0 on success and 1 on failure. The computed IDs are written to ids in the order of
    // localIDs.
    EXPECT_EQ(0, pm.LoadFileCompletelyThreaded("level0", localIDs, ids, 3, true, progress));
    EXPECT_EQ(104, ids[0]);
    EXPECT_EQ(106, ids[1]);
    EXPECT_EQ(112, ids[2]);
    EXPECT_EQ(112, pm.GetInstanceIDMap().GetHighestID());
    for (InstanceID id : ids)
    {
        SerializedObjectKey key;
        // The IDs are computed from the range, so the map holds no key for them. The objects
        // therefore do not count as persistent although they came from a file.
        EXPECT_FALSE(pm.GetInstanceIDMap().InstanceIDToKey(id, key)) << id;
        Object* object = pm.FindReadObjectInQueue(id);
        ASSERT_NE(nullptr, object) << id;
        EXPECT_FALSE(object->IsPersistent()) << id;
    }
    PersistenceThing* first = static_cast<PersistenceThing*>(pm.FindObjectInQueue(104));
    // The stored reference to local ID 5 must turn into 112, the same ID the range gave that
    // object; the direct pointer must lead to the very object waiting in the queue.
    EXPECT_EQ(112, first->m_Link.GetInstanceID());
    EXPECT_EQ(pm.FindObjectInQueue(112), first->m_Direct);
    EXPECT_EQ(3u, pm.GetQueuedObjectCount());
}

// A listed file load reads each object once, at its first listing, whether the list
// repeats objects or names objects paired earlier (their IDs then come out of order).
struct ListedLoadCase
{
    // Local IDs in the order handed to the load; repeats are allowed.
    std::vector<int64_t> listed;
    std::vector<int64_t> pairedFirst;  // asked for before the load
    // The expected reads as local IDs, which is the list with later repeats dropped. Its length is
    // also the expected number of callbacks.
    std::vector<int64_t> readOrder;
};

class PersistenceListedLoad : public PersistenceTest, public ::testing::WithParamInterface<ListedLoadCase>
{
};

TEST_P(PersistenceListedLoad, EachObjectIsReadOnceAtItsFirstListing)
{
    const ListedLoadCase& c = GetParam();
    WriteThings("listed.assets", {1, 2, 3, 4});
    // The call is made for its side effect: it pairs the object with an instance ID now. With {4,
    // 2}, those two get their IDs before 1 and 3 do, so ID order and listing order differ.
    for (int64_t localID : c.pairedFirst)
        IDOf("listed.assets", localID);
    std::vector<InstanceID> ids(c.listed.size());
    int notified = 0;
    LoadProgress progress;
    progress.callbacks.push_back({[](Object*, void* n) { ++*static_cast<int*>(n); }, &notified});
    EXPECT_EQ(0, Manager().LoadFileCompletelyThreaded("listed.assets", c.listed.data(), ids.data(), (int)ids.size(),
                                                       false, progress));
    // The expected IDs are looked up after the load. Asking for them earlier would pair the
    // objects in advance and defeat the cases whose pairedFirst list is empty.
    std::vector<InstanceID> expected;
    for (int64_t localID : c.readOrder)
        expected.push_back(IDOf("listed.assets", localID));
    EXPECT_EQ(expected, GetJournal().Reads());
    EXPECT_EQ((int)c.readOrder.size(), notified);
}

// In the second case {3, 1, 3, 2, 1}, the second 3 and the second 1 are passed over, so the reads
// are 3, 1, 2 with three callbacks. The fourth case combines repeats with an object paired
// beforehand.
INSTANTIATE_TEST_SUITE_P(
    Persistence, PersistenceListedLoad,
    ::testing::Values(ListedLoadCase{{1, 2, 3, 4}, {}, {1, 2, 3, 4}}, ListedLoadCase{{3, 1, 3, 2, 1}, {}, {3, 1, 2}},
                      ListedLoadCase{{1, 2, 3, 4}, {4, 2}, {1, 2, 3, 4}},
                      ListedLoadCase{{1, 4, 2, 4, 1, 3}, {4}, {1, 4, 2, 3}}, ListedLoadCase{{2, 2, 2}, {}, {2}}));

struct OverflowCase
{
    // The start of the range. Together with the largest local ID it decides whether the last
    // computed ID still fits a 32-bit int.
    int32_t highestID;
    int64_t largestLocalID;
};

class PersistenceOverflow : public PersistenceTest, public ::testing::WithParamInterface<OverflowCase>
{
};

TEST_P(PersistenceOverflow, IDsPastTheIntRangeRefuseTheWholeFile)
{
    // The file also holds local ID 1, whose computed ID would fit in the first two cases and in
    // the third. The load must still refuse the file as a whole instead of loading that part.
    const OverflowCase& c = GetParam();
    WriteThings("huge.assets", {1, c.largestLocalID});
    PersistentManager& pm = Manager();
    pm.GetInstanceIDMap().SetHighestID(c.highestID);

    Capture capture;
    LoadProgress progress;
    // Null arrays with a count of -1 ask for the whole file without a list.
    EXPECT_EQ(1, pm.LoadFileCompletelyThreaded("huge.assets", nullptr, nullptr, -1, true, progress));
    EXPECT_EQ(1, capture.Count(Format("Could not load 'huge.assets': its largest local ID %lld does not fit the "
                                      "instance-ID range.",
                                      (long long)c.largestLocalID)
                                   .c_str()));
    EXPECT_EQ(0u, pm.GetQueuedObjectCount()) << "nothing is loaded";
    EXPECT_TRUE(GetJournal().Reads().empty());
    // A refused load must leave the ID map as it was: the highest ID has not moved and no range
    // stays reserved, so a later load can start from the same state.
    EXPECT_EQ(c.highestID, pm.GetInstanceIDMap().GetHighestID());
    EXPECT_FALSE(pm.GetInstanceIDMap().HasReservedRange());
}

// The last ID would be 100 + 2 + 2 * 1100000000 = 2200000102, above 2147483647. In the second case
// the local ID alone exceeds 32 bits, and the cast keeps the shift from being done in int. The
// third gives 2147483000 + 2 + 800 = 2147483802, so a small local ID fails too when the range
// starts high.
INSTANTIATE_TEST_SUITE_P(Persistence, PersistenceOverflow,
                         ::testing::Values(OverflowCase{100, 1100000000}, OverflowCase{100, (int64_t)1 << 40},
                                           OverflowCase{2147483000, 400}));

// Both the threaded load and the main-thread load report an absent file by returning 1.
TEST_F(PersistenceTest, AMissingFileLoadsNothing)
{
    LoadProgress progress;
    EXPECT_EQ(1, Manager().LoadFileCompletelyThreaded("absent.assets", nullptr, nullptr, -1, true, progress));
    EXPECT_EQ(1, Manager().LoadFileCompletely("absent.assets"));
}

TEST_F(PersistenceTest, LoadFileCompletelyWakesManagersBeforeComponents)
{
    SerializedFileWriter writer;
    const int file = writer.AddFile("globals.assets");
    // The component comes first in the file and also gets the lower ID, so neither file order nor
    // ID order could produce the expected awake order by accident.
    ASSERT_TRUE(writer.AddObject(file, *Source<PersistenceComponentThing>(1), 1));
    ASSERT_TRUE(writer.AddObject(file, *Source<PersistenceManagerThing>(2), 2));
    WriteAndRemap(writer, file, "globals.assets");
    // The component gets the lower ID.
    const InstanceID component = IDOf("globals.assets", 1);
    const InstanceID manager = IDOf("globals.assets", 2);
    ASSERT_LT(component, manager);

    EXPECT_EQ(0, Manager().LoadFileCompletely("globals.assets"));
    const std::vector<InstanceID> expected = {manager, component};
    EXPECT_EQ(expected, GetJournal().AwakeOrder());
    EXPECT_NE(nullptr, Object::IDToPointer(manager));
    EXPECT_NE(nullptr, Object::IDToPointer(component));
    EXPECT_EQ(0u, Manager().GetQueuedObjectCount());
}

// [SECTION] The activation queue
TEST_F(PersistenceTest, AProducedButUnreadObjectIsNotIntegrated)
{
    WriteThings("produced.assets", {1});
    PersistentManager& pm = Manager();
    const InstanceID id = IDOf("produced.assets", 1);
    // Producing takes place under the manager's lock, and creates and queues the object without
    // reading its data. The queue has a separate lock, taken further down.
    pm.Lock();
    Object* produced = pm.FindOrProduceObjectThreaded(id);
    pm.Unlock();
    ASSERT_NE(nullptr, produced);
    EXPECT_EQ(produced, pm.FindObjectInQueue(id));
    EXPECT_EQ(nullptr, pm.FindReadObjectInQueue(id));
    EXPECT_EQ(nullptr, Object::IDToPointer(id));

    // IntegrateQueuedObject is entered with the queue lock held and releases it itself, also when
    // it returns null. Callers must not unlock again, as the second call below shows. An unread
    // entry stays queued.
    pm.LockQueue();
    EXPECT_EQ(nullptr, pm.IntegrateQueuedObject(id));
    EXPECT_TRUE(pm.TryLockQueue()) << "the queue lock was released";
    pm.UnlockQueue();
    EXPECT_EQ(produced, pm.FindObjectInQueue(id));

    // Reading it (the remaining-references step) makes it integrable.
    pm.LoadRemainingQueuedObjects();
    EXPECT_EQ(produced, pm.FindReadObjectInQueue(id));
    pm.LockQueue();
    EXPECT_EQ(produced, pm.IntegrateQueuedObject(id));
    EXPECT_EQ(produced, Object::IDToPointer(id));
    EXPECT_EQ(1, static_cast<PersistenceThing*>(produced)->m_Awakes);
}

TEST_F(PersistenceTest, AnUnscheduledEntryThatLostItsKeyIsIntegratedWithItsDefaultState)
{
    WriteThings("lost.assets", {1});
    PersistentManager& pm = Manager();
    const InstanceID id = IDOf("lost.assets", 1);
    pm.Lock();
    Object* produced = pm.FindOrProduceObjectThreaded(id);
    pm.Unlock();
    ASSERT_NE(nullptr, produced);
    // Drops the link between the ID and its place in the file while the produced object is still
    // queued, so the later read step cannot find any data for it.
    pm.ForgetObject(id, false);

    Capture capture;
    pm.LoadRemainingQueuedObjects();
    EXPECT_EQ(1, capture.Count(Format("The object with instance ID %d was referenced while loading but could not "
                                      "be read from its file; it keeps its default state.",
                                      id)
                                   .c_str()));
    // The entry counts as read although m_Reads stays 0. Without that it could not be integrated
    // and would remain in the queue for good.
    EXPECT_EQ(produced, pm.FindReadObjectInQueue(id));
    EXPECT_EQ(0, static_cast<PersistenceThing*>(produced)->m_Reads);
    pm.IntegrateAllQueuedObjects();
    EXPECT_EQ(produced, Object::IDToPointer(id));
    EXPECT_EQ(0u, pm.GetQueuedObjectCount());
}

TEST_F(PersistenceTest, QueuedIDsAreCollectedInAwakeOrderAndMovedOnRequest)
{
    SerializedFileWriter writer;
    const int file = writer.AddFile("queue.assets");
    ASSERT_TRUE(writer.AddObject(file, *Source<PersistenceThing>(1), 1));
    ASSERT_TRUE(writer.AddObject(file, *Source<PersistenceManagerThing>(2), 2));
    WriteAndRemap(writer, file, "queue.assets");
    const InstanceID thing = IDOf("queue.assets", 1);
    const InstanceID manager = IDOf("queue.assets", 2);
    // The ordinary object is requested first and the manager second; the collected list must still
    // put the manager first, because it follows awake order.
    const InstanceID ids[] = {thing, manager};
    LoadProgress progress;
    PersistentManager& pm = Manager();
    pm.LoadObjectsThreaded(ids, 2, progress, true);

    dynamic_array<InstanceID> collected(kMemDefault);
    pm.CollectQueuedInstanceIDs(collected);
    ASSERT_EQ(2u, collected.size());
    EXPECT_EQ(manager, collected[0]);
    EXPECT_EQ(thing, collected[1]);
    EXPECT_EQ(2u, pm.GetQueuedObjectCount()) << "collecting leaves them queued";

    AwakeFromLoadQueue queue(kMemDefault);
    // 55555 is not queued and must be passed over. One item moves, and the manager is the one
    // entry left in the persistent manager's queue.
    const InstanceID move[] = {thing, 55555};
    pm.MoveObjectsToAwakeQueue(move, 2, queue);
    EXPECT_EQ(1u, queue.GetItemCount());
    EXPECT_EQ(1u, pm.GetQueuedObjectCount());
    // Once moved, the object is no longer in the persistent manager's queue, so the receiver has
    // to finish the job: register the object first, then wake it.
    queue.RegisterObjects();
    queue.AwakeAll();
    EXPECT_NE(nullptr, Object::IDToPointer(thing));
}

// [SECTION] Reloading
TEST_F(PersistenceTest, ReloadFromDiskRereadsInPlace)
{
    WriteThings("reload.assets", {4});
    PersistenceThing* object = Load<PersistenceThing>("reload.assets", 4);
    ASSERT_NE(nullptr, object);
    const InstanceID id = object->GetInstanceID();
    // Overwrites the loaded value so that the 40 expected below can only come from reading the
    // file again.
    object->m_Value = -1;
    EXPECT_TRUE(Manager().ReloadFromDisk(object));
    EXPECT_EQ(40, object->m_Value);
    EXPECT_EQ(id, object->GetInstanceID());
    EXPECT_EQ(object, Object::IDToPointer(id));
    // The counters belong to the same object and keep counting across the reload, so the initial
    // load and the reload add up to 2 for each awake step.
    EXPECT_EQ(2, object->m_Awakes);
    EXPECT_EQ(2, object->m_ThreadedAwakes);
    EXPECT_EQ(0u, Manager().GetQueuedObjectCount());

    Capture capture;
    // This object was created in memory and has no place on disk. The reload must return false,
    // log one message and leave the value untouched.
    PersistenceThing* runtime = Source<PersistenceThing>(5);
    EXPECT_FALSE(Manager().ReloadFromDisk(runtime));
    EXPECT_EQ(1, capture.Count("Trying to reload asset from disk that is not stored on disk"));
    EXPECT_EQ(5, runtime->m_Value);
}

// [SECTION] PreloadData
TEST_F(PersistenceTest, PreloadDataCarriesItsListsAndRemapsOnlyItsAssets)
{
    SerializedFileWriter writer;
    const int file = writer.AddFile("sharedassets0.assets");
    PreloadData* preload = static_cast<PreloadData*>(
        Object::CreateInstanceOfType(::TypeOf<PreloadData>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(nullptr, preload);
    // Source<> is not used for this object, so it is put into the fixture's source list by hand.
    m_Sources.push_back(preload);
    PersistenceThing* asset = Source<PersistenceThing>(2);
    preload->SetName("preload");
    preload->m_Assets.push_back(PPtr<Object>(asset));
    // A null reference in the list has to survive writing and loading in its slot; it must come
    // back as ID 0, not be dropped.
    preload->m_Assets.push_back(PPtr<Object>());
    preload->m_Dependencies = {core::string("bundle-a"), core::string("bundle-b")};
    ASSERT_TRUE(writer.AddObject(file, *preload, 1));
    ASSERT_TRUE(writer.AddObject(file, *asset, 2));
    WriteAndRemap(writer, file, "sharedassets0.assets");

    TypeTree tree(kMemDefault);
    GenerateTypeTree(*preload, tree);
    // Pins the serialised layout, with field order, names and nesting. A PPtr takes 12 bytes, 4
    // for the file and 8 for the path ID. Adding, renaming or reordering a field changes this text
    // along with the data written to files.
    EXPECT_EQ("PreloadData Base size=-1 flags=0x8000\n"
              "  string m_Name size=-1 flags=0x4000\n"
              "    Array Array size=-1 array flags=0x1\n"
              "      int size size=4 flags=0x1\n"
              "      char data size=1 flags=0x1\n"
              "  vector m_Assets size=-1 flags=0x0\n"
              "    Array Array size=-1 array flags=0x0\n"
              "      int size size=4 flags=0x0\n"
              "      PPtr<Object> data size=12 flags=0x0\n"
              "        int m_FileID size=4 flags=0x0\n"
              "        SInt64 m_PathID size=8 flags=0x0\n"
              "  vector m_Dependencies size=-1 flags=0x8000\n"
              "    Array Array size=-1 array flags=0x8000\n"
              "      int size size=4 flags=0x0\n"
              "      string data size=-1 flags=0x4000\n"
              "        Array Array size=-1 array flags=0x1\n"
              "          int size size=4 flags=0x1\n"
              "          char data size=1 flags=0x1\n",
              std::string(DumpTypeTree(tree).c_str()));

    PreloadData* loaded = Load<PreloadData>("sharedassets0.assets", 1);
    ASSERT_NE(nullptr, loaded);
    EXPECT_STREQ("preload", loaded->GetName());
    ASSERT_EQ(2u, loaded->m_Assets.size());
    // The reference must now carry the instance ID of the object loaded from this file, not that
    // of the source object it was written from.
    EXPECT_EQ(IDOf("sharedassets0.assets", 2), loaded->m_Assets[0].GetInstanceID());
    EXPECT_EQ(0, loaded->m_Assets[1].GetInstanceID());
    ASSERT_EQ(2u, loaded->m_Dependencies.size());
    EXPECT_STREQ("bundle-b", loaded->m_Dependencies[1].c_str());
    EXPECT_TRUE(loaded->SkipsReferenceCollection());

    // Records the IDs offered for remapping and returns each unchanged, so the pass observes the
    // object without altering its references.
    struct Visits : GenerateIDFunctor
    {
        std::vector<InstanceID> ids;
        InstanceID GenerateInstanceID(InstanceID oldID, uint32_t) override
        {
            ids.push_back(oldID);
            return oldID;
        }
    } visits;
    RemapPPtrTransfer remap(kNoTransferFlags, false, &visits);
    loaded->TransferRemapPPtr(remap);
    // Both entries of m_Assets are visited in order, the null one as 0. The dependencies are
    // strings, not references, and add nothing to the list.
    const std::vector<InstanceID> expected = {loaded->m_Assets[0].GetInstanceID(), 0};
    EXPECT_EQ(expected, visits.ids);
}

// [SECTION] A batch on a loading thread while the main thread integrates
namespace
{
    // Shared by the two threads. The manager and the IDs are set before the thread starts and are
    // not changed afterwards; done is the one field written while both run, hence atomic. The job
    // lives on the test's stack, so the thread must be joined before the test returns.
    struct BatchJob
    {
        PersistentManager* manager;
        std::vector<InstanceID> ids;
        std::atomic<bool> done{false};
    };

    void* RunBatch(void* userData)
    {
        BatchJob* job = static_cast<BatchJob*>(userData);
        LoadProgress progress;
        progress.total = (float)job->ids.size();
        job->manager->LoadObjectsThreaded(job->ids.data(), (int)job->ids.size(), progress, true);
        // Release order pairs with the acquire load in the main loop: a thread that sees true also
        // sees the work the batch did before it.
        job->done.store(true, std::memory_order_release);
        return nullptr;
    }
}

TEST_F(PersistenceTest, ABatchOnALoadingThreadIntegratesOnTheMainThreadAsItIsRead)
{
    // A chain of direct pointers: every object pulls in the next one before it is read.
    const int kCount = 200;
    SerializedFileWriter writer;
    const int file = writer.AddFile("chain.assets");
    std::vector<PersistenceThing*> sources;
    for (int i = 0; i < kCount; ++i)
        sources.push_back(Source<PersistenceThing>(i));
    // Linking needs the next object to exist, so it runs in a second loop after creation. It stops
    // one short, which leaves the last object without a link; the final check skips that one.
    for (int i = 0; i + 1 < kCount; ++i)
        sources[i]->m_Direct = sources[i + 1];
    // Local IDs start at 1 while the values start at 0, so the object with local ID i is expected
    // to hold i - 1.
    for (int i = 0; i < kCount; ++i)
        ASSERT_TRUE(writer.AddObject(file, *sources[i], i + 1));
    WriteAndRemap(writer, file, "chain.assets");

    BatchJob job;
    // Half of the 200 objects are requested, from 199 down to 1. The other half can arrive only
    // through direct pointers, so an integrated count of 200 shows that these were followed.
    job.manager = &Manager();
    // The odd ones; each pulls in the even one after it.
    for (int i = kCount - 1; i >= 1; i -= 2)
        job.ids.push_back(IDOf("chain.assets", i));

    Thread thread;
    thread.SetName("MorvaPreload");
    thread.Run(&RunBatch, &job);
    int integrated = 0;
    dynamic_array<InstanceID> queued(kMemDefault);
    for (;;)
    {
        // The flag must be read before the queue is examined. If it were read afterwards, the
        // loader could queue its last objects and finish between the two steps, and the loop would
        // exit with them still waiting.
        const bool finished = job.done.load(std::memory_order_acquire);
        queued.clear();
        Manager().CollectQueuedInstanceIDs(queued);
        for (InstanceID id : queued)
        {
            // The main thread does not wait for the loader here. An ID skipped because the lock
            // was taken stays queued and is collected again on the next pass.
            if (!Manager().TryLockQueue())
                continue;
            // The call releases the queue lock on either result. Null means the object is not
            // ready yet, so it stays queued for a later pass; a successful one leaves the queue
            // and is counted once.
            if (Manager().IntegrateQueuedObject(id) != nullptr)
                ++integrated;
        }
        if (finished && Manager().GetQueuedObjectCount() == 0)
            break;
        std::this_thread::yield();
    }
    thread.WaitForExit();

    // Each object must be integrated exactly once, whether it was requested or came along with its
    // neighbour.
    EXPECT_EQ(kCount, integrated);
    for (int i = 1; i <= kCount; ++i)
    {
        PersistenceThing* object = static_cast<PersistenceThing*>(Object::IDToPointer(IDOf("chain.assets", i)));
        ASSERT_NE(nullptr, object) << i;
        EXPECT_EQ(i - 1, object->m_Value);
        // Local ID 3, for example, is both requested and pointed to by 2. One read and one awake
        // show that the two routes did not load it twice.
        EXPECT_EQ(1, object->m_Reads) << i;
        EXPECT_EQ(1, object->m_Awakes) << i;
        if (i < kCount)
        {
            // Compares addresses: the pointer must lead to the registered object itself, not to a
            // second copy made while the loader and the main thread worked side by side.
            EXPECT_EQ(Object::IDToPointer(IDOf("chain.assets", i + 1)), object->m_Direct) << i;
        }
    }
}

}  // namespace persistence_loading_tests
