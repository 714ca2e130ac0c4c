// Streamed bundle loads over a scriptable stream operation: failures, closing in the
// platform-event pass, taking the bundle before and after the close, references and exit.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Classes/ShellEngine/StreamedBundleLoad.h"
#include "Classes/ShellEngine/Tests/TemporaryCacheRoot.h"
#include "Platform/Host/HostPlatformQueues.h"
#include "Runtime/Core/Objects/CacheFolder.h"
#include "Runtime/Core/Objects/CachingManager.h"
#include "Runtime/Core/Utilities/Hash128.h"

namespace streamed_bundle_load_tests
{

namespace
{
    // What the next operation made does, and what the operations saw.
    struct Script
    {
        // Chunks are counted from 0, so -1 matches none and the operation accepts them all.
        int failAtChunk = -1;   // FeedStream refuses this chunk (0 = the first)
        bool finishFails = false;
        int32_t bundleID = 0;   // what integrating the operation makes (0: no bundle)
        float progress = 0.25f;
    };

    // Each operation copies the script when it is made, so a test has to fill it in before it
    // calls Download(); later changes do not reach an existing record.
    Script s_Script;
    // Atomic because the last reference to an operation can be dropped on a feeder thread. The
    // vectors below have no such protection, so the calls that fill them must stay on one thread.
    std::atomic<int> s_Destroyed{0};
    std::atomic<int> s_Integrated{0};
    std::vector<std::string> s_CacheLocations;
    std::vector<uint32_t> s_CRCs;
    std::vector<int> s_Priorities;

    class FakeStreamOperation : public StreamedBundleOperation
    {
    public:
        explicit FakeStreamOperation(const Script& script) : m_Script(script) {}
        ~FakeStreamOperation() override { ++s_Destroyed; }
        // Stays false throughout, so a record that reports done in these tests got there through a
        // failure or a close, not by asking the operation.
        bool IsDone() override { return false; }
        float GetProgress() override { return m_Script.progress; }
        void SetPriority(int priority) override { s_Priorities.push_back(priority); }
        void SetExpectedCRC(uint32_t crc) override { s_CRCs.push_back(crc); }
        void SetCacheLocation(const core::string& path) override { s_CacheLocations.push_back(path.c_str()); }
        bool FeedStream(const void*, size_t) override
        {
            // The index is compared before it is raised: with failAtChunk 0 the first call fails,
            // with 1 the second. The bytes themselves are not looked at, so a test may pass a size
            // larger than its buffer.
            if (m_Chunks++ == m_Script.failAtChunk)
            {
                m_Error = "The archive is corrupted";
                return false;
            }
            return true;
        }
        bool FinishStream() override
        {
            if (m_Script.finishFails)
            {
                m_Error = "The stream ended before the archive was complete";
                return false;
            }
            return true;
        }
        core::string GetError() override { return m_Error; }
        void Integrate() override
        {
            // The bundle is stored before the release, which may drop the last reference and
            // delete this object. Nothing may touch a member after it.
            ++s_Integrated;
            m_Bundle = m_Script.bundleID;
            Release();  // the operation's own reference
        }
        int32_t GetAssetBundleInstanceID() override { return m_Bundle; }

    private:
        Script m_Script;
        int m_Chunks = 0;
        int32_t m_Bundle = 0;
        core::string m_Error;
    };

    // Ignores its argument and makes a new operation for each record, so s_Destroyed counts one
    // per record.
    StreamedBundleOperation* MakeFake(const char*) { return new FakeStreamOperation(s_Script); }

    class StreamedBundleLoadTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The script and the counters are shared by all tests in the process, so each test
            // starts by clearing them.
            s_Script = Script();
            s_Destroyed = 0;
            s_Integrated = 0;
            s_CacheLocations.clear();
            s_CRCs.clear();
            s_Priorities.clear();
            SetStreamedBundleOperationFactory(MakeFake);
            // Events left from earlier are delivered first, then the queue is measured. Tests
            // compare with this value to see whether a feed queued a close.
            PlatformEventQueueDeliver();
            m_EventsBefore = PlatformEventQueueGetCount();
        }
        void TearDown() override
        {
            // Queued closes run while the records are still listed, then the list lets go of what
            // is left, such as failed records that are never closed.
            PlatformEventQueueDeliver();
            StreamedBundleLoad::ReleaseAll();
            SetStreamedBundleOperationFactory(nullptr);
        }

        // As the download makes it: created, then its own reference.
        static StreamedBundleLoad* Download(uint32_t crc = 0)
        {
            // The record now has two holders, the list and the caller. The caller's Release()
            // gives back only its own reference, so the record lives on while it is listed.
            StreamedBundleLoad* record = StreamedBundleLoad::Create("http://bundles.test/a.bundle", Hash128(), crc, false);
            record->AddRef();
            return record;
        }

        const char m_Bytes[16] = {};
        size_t m_EventsBefore = 0;
    };

    TEST_F(StreamedBundleLoadTest, FailingFirstChunkIsDoneAtOnceWithTheOperationsError)
    {
        s_Script.failAtChunk = 0;
        StreamedBundleLoad* record = Download();
        // The refused chunk settles the record inside this call: it is done and failed with no
        // platform-event pass in between.
        record->Feed(m_Bytes, sizeof(m_Bytes), false);
        EXPECT_TRUE(record->IsDone());
        EXPECT_TRUE(record->IsFailed());
        EXPECT_EQ(record->GetError(), "The archive is corrupted");
        EXPECT_EQ(record->TakeBundle(), 0);
        // Feeding a failed record, even with the last-chunk flag, must not bring it back or queue
        // a close, so it is still listed after the pass.
        record->Feed(m_Bytes, sizeof(m_Bytes), true);
        PlatformEventQueueDeliver();
        EXPECT_TRUE(StreamedBundleLoad::IsListed(record)) << "a failed record is never closed";
        record->Release();
        EXPECT_EQ(s_Destroyed, 0) << "the list still holds it";
        // A failed record leaves the list only here, and with it goes the last hold on the
        // operation.
        StreamedBundleLoad::ReleaseAll();
        EXPECT_EQ(s_Destroyed, 1);
        EXPECT_EQ(s_Integrated, 0);
    }

    TEST_F(StreamedBundleLoadTest, IncompleteArchiveAtTheEndFailsWithoutAClose)
    {
        s_Script.finishFails = true;
        StreamedBundleLoad* record = Download();
        // The chunk itself is accepted; it is ending the stream that fails. The queue keeps its
        // earlier length because a failed end queues no close.
        record->Feed(m_Bytes, sizeof(m_Bytes), true);
        EXPECT_TRUE(record->IsDone());
        EXPECT_EQ(record->GetError(), "The stream ended before the archive was complete");
        EXPECT_FALSE(record->HasBundle());
        EXPECT_EQ(PlatformEventQueueGetCount(), m_EventsBefore);
        EXPECT_EQ(record->TakeBundle(), 0);
        record->Release();
    }

    TEST_F(StreamedBundleLoadTest, LastChunkQueuesOneCloseForThePlatformEventPass)
    {
        s_Script.bundleID = 42;
        StreamedBundleLoad* record = Download(0x1234);
        EXPECT_EQ(s_CRCs, (std::vector<uint32_t>{0x1234}));
        EXPECT_TRUE(s_CacheLocations.empty());
        record->SetPriority(3);
        EXPECT_EQ(s_Priorities, (std::vector<int>{3}));
        EXPECT_FLOAT_EQ(record->GetProgress(), 0.25f);
        record->Feed(m_Bytes, 4, false);
        // A chunk that is not the last only adds to the byte count. The next one brings it to 4 +
        // 12 = 16 and queues the single close.
        EXPECT_EQ(PlatformEventQueueGetCount(), m_EventsBefore);
        record->Feed(m_Bytes, 12, true);
        EXPECT_EQ(record->GetBytesFed(), 16);
        // The bundle can be taken as soon as the stream is complete, before the record counts as
        // done. The two states are separate: the close pass sets done and takes the record off the
        // list.
        EXPECT_TRUE(record->HasBundle());
        EXPECT_EQ(PlatformEventQueueGetCount(), m_EventsBefore + 1);
        EXPECT_FALSE(record->IsDone()) << "done once the platform-event pass closed it";
        EXPECT_TRUE(StreamedBundleLoad::IsListed(record));

        PlatformEventQueueDeliver();
        EXPECT_TRUE(record->IsFinished());
        EXPECT_TRUE(record->IsDone());
        EXPECT_FALSE(StreamedBundleLoad::IsListed(record));
        EXPECT_EQ(s_Destroyed, 0) << "the download still holds the record and the operation";

        // The first take integrates the operation and keeps the ID. The second returns the kept 42
        // without integrating again, which is why s_Integrated stays at 1.
        EXPECT_EQ(record->TakeBundle(), 42);
        EXPECT_TRUE(record->HasBundle());
        EXPECT_EQ(record->TakeBundle(), 42);
        EXPECT_EQ(s_Integrated, 1);
        EXPECT_EQ(s_Destroyed, 1) << "taking the bundle gives the operation back";
        // With the operation gone there is nothing left to ask, so progress reads 0 and not the
        // script's 0.25.
        EXPECT_FLOAT_EQ(record->GetProgress(), 0.0f);
        record->Release();
        EXPECT_EQ(s_Destroyed, 1);
    }

    TEST_F(StreamedBundleLoadTest, BundleTakenAfterTheLastChunkBeforeTheCloseIsReturned)
    {
        s_Script.bundleID = 7;
        StreamedBundleLoad* record = Download();
        // Asking too early returns 0 and integrates nothing, so the later take still gets its
        // bundle.
        EXPECT_EQ(record->TakeBundle(), 0) << "nothing while data still arrives";
        EXPECT_EQ(s_Integrated, 0);
        record->Feed(m_Bytes, sizeof(m_Bytes), true);
        EXPECT_EQ(record->TakeBundle(), 7);
        // The operation is already gone while the close is still queued, so the close has to cope
        // with a record that no longer has one.
        EXPECT_EQ(s_Destroyed, 1);
        PlatformEventQueueDeliver();
        EXPECT_FALSE(StreamedBundleLoad::IsListed(record)) << "a taken bundle's record still closes";
        EXPECT_TRUE(record->IsDone());
        EXPECT_EQ(record->TakeBundle(), 7);
        record->Release();
        EXPECT_EQ(StreamedBundleLoad::GetListedCount(), 0u);
    }

    TEST_F(StreamedBundleLoadTest, AStreamWhoseIntegrationMakesNoBundleHasNoneOnceTaken)
    {
        StreamedBundleLoad* record = Download();
        record->Feed(m_Bytes, sizeof(m_Bytes), true);
        // The default bundleID of 0 is used here. HasBundle() is true only on the strength of the
        // complete stream and turns false once integration has produced nothing.
        EXPECT_TRUE(record->HasBundle()) << "the complete archive waits for integration";
        EXPECT_EQ(record->TakeBundle(), 0);
        EXPECT_EQ(s_Integrated, 1);
        EXPECT_FALSE(record->HasBundle());
        record->Release();
    }

    TEST_F(StreamedBundleLoadTest, DownloadReleasedEarlyLeavesTheRecordListedUntilCloseFreedOnce)
    {
        StreamedBundleLoad* record = Download();
        record->Feed(m_Bytes, 8, false);
        record->Release();
        EXPECT_TRUE(StreamedBundleLoad::IsListed(record));
        EXPECT_EQ(s_Destroyed, 0);
        // Feeding after the release is valid only because the list still holds the record. The
        // pass below drops that last reference, so the pointer must not be used after it.
        record->Feed(m_Bytes, 8, true);
        PlatformEventQueueDeliver();
        EXPECT_EQ(StreamedBundleLoad::GetListedCount(), 0u);
        EXPECT_EQ(s_Destroyed, 1) << "the bundle was never taken: both operation references go";
        StreamedBundleLoad::ReleaseAll();
        EXPECT_EQ(s_Destroyed, 1);
    }

    TEST_F(StreamedBundleLoadTest, DownloadReleasedEarlyIsFreedOnceAtExit)
    {
        StreamedBundleLoad* a = Download();
        StreamedBundleLoad* b = Download();
        // Neither record was fed to its end, so no close will come for them and only ReleaseAll()
        // can free them.
        a->Release();
        b->Release();
        EXPECT_EQ(StreamedBundleLoad::GetListedCount(), 2u);
        StreamedBundleLoad::ReleaseAll();
        EXPECT_EQ(StreamedBundleLoad::GetListedCount(), 0u);
        EXPECT_EQ(s_Destroyed, 2);
    }

    TEST_F(StreamedBundleLoadTest, BytesFedCountPastTwoGibibytes)
    {
        StreamedBundleLoad* record = Download();
        // Two chunks make 3221225472 bytes, more than the 2147483647 a signed 32-bit count can
        // hold, so the total has to be kept in 64 bits.
        const size_t chunk = (size_t)3 << 29;  // 1.5 GiB; the fake does not read the bytes
        record->Feed(m_Bytes, chunk, false);
        record->Feed(m_Bytes, chunk, false);
        EXPECT_EQ(record->GetBytesFed(), (int64_t)3 << 30);
        record->Release();
    }

    TEST_F(StreamedBundleLoadTest, WithoutAStreamLoaderTheRecordFailsAtOnce)
    {
        // With no factory the record is still created, not null, so callers find the failure
        // through IsDone() and GetError(). Later chunks are ignored and the byte count stays 0.
        SetStreamedBundleOperationFactory(nullptr);
        StreamedBundleLoad* record = Download();
        EXPECT_TRUE(record->IsDone());
        EXPECT_FALSE(record->GetError().empty());
        record->Feed(m_Bytes, sizeof(m_Bytes), true);
        EXPECT_EQ(record->GetBytesFed(), 0);
        EXPECT_EQ(record->TakeBundle(), 0);
        record->Release();
    }

    // The asset cache in a folder of the test's own.
    class CachedStreamedBundleLoadTest : public StreamedBundleLoadTest
    {
    protected:
        void SetUp() override
        {
            // The base set-up comes first, so the shared state is fresh before the cache is
            // opened. If the folder cannot be made, the fatal assertion keeps the test body from
            // running.
            StreamedBundleLoadTest::SetUp();
            ASSERT_TRUE(m_Cache.Make());
        }
        void TearDown() override
        {
            // Records and their operations are let go before the cache folder they may point into
            // is removed.
            StreamedBundleLoadTest::TearDown();
            m_Cache.Remove();
        }

        TemporaryCacheRoot m_Cache;
    };

    TEST_F(CachedStreamedBundleLoadTest, UseCacheGivesTheAssetCachesPlace)
    {
        Hash128 hash;
        hash.u64[0] = 1;
        hash.u64[1] = 2;
        StreamedBundleLoad* record = StreamedBundleLoad::Create("http://bundles.test/b.bundle?x=1", hash, 0, true);
        CacheFolder& cache = GetCachingManager().GetCurrentCache();
        // The expected path is built from the same address, query included, and the same hash, so
        // the test checks the lookup rule and not a fixed folder name.
        const core::string expected = cache.GetPath(BuildCacheEntryName(cache, "http://bundles.test/b.bundle?x=1", hash).c_str(), false);
        ASSERT_EQ(s_CacheLocations.size(), 1u);
        EXPECT_EQ(s_CacheLocations[0], expected.c_str());
        record->Release();
    }

    TEST_F(StreamedBundleLoadTest, WaitUntilStreamedClosesOnceTheFeederDelivers)
    {
        s_Script.bundleID = 9;
        StreamedBundleLoad* record = Download();
        std::thread feeder([&] {
            for (int i = 0; i < 50; ++i)
                record->Feed(m_Bytes, 1, false);
            record->Feed(m_Bytes, 1, true);
        });
        // Blocks until the feeder has sent the last chunk, then closes the record on this thread.
        // No platform-event pass has run when the checks below find it done and off the list.
        record->WaitUntilStreamed();
        // The feeder uses the record without a reference of its own, so it must be joined before
        // the Release() below.
        feeder.join();
        EXPECT_TRUE(record->IsDone());
        EXPECT_FALSE(StreamedBundleLoad::IsListed(record));
        EXPECT_EQ(record->GetBytesFed(), 51);
        EXPECT_EQ(record->TakeBundle(), 9);
        record->Release();
        PlatformEventQueueDeliver();  // the queued close finds nothing left to close
        EXPECT_EQ(s_Destroyed, 1);
    }

    // Feeders on their own threads while the main thread runs the close pass and releases.
    TEST_F(StreamedBundleLoadTest, ConcurrentFeedersAndClosePasses)
    {
        const int kRecords = 8;
        std::vector<StreamedBundleLoad*> records;
        for (int i = 0; i < kRecords; ++i)
            records.push_back(Download());
        std::vector<std::thread> feeders;
        for (StreamedBundleLoad* record : records)
            feeders.emplace_back([this, record] {
                // Each feeder owns the download's reference of its record: it sends 20 chunks, the
                // last one flagged, then lets go. The final reference may therefore drop on either
                // thread.
                for (int i = 0; i < 20; ++i)
                    record->Feed(m_Bytes, 2, i == 19);
                record->Release();
            });
        // The limit of 200 passes keeps a record that never closes from hanging the test. The loop
        // may also end before slow feeders finish.
        for (int pass = 0; pass < 200 && StreamedBundleLoad::GetListedCount() != 0; ++pass)
        {
            PlatformEventQueueDeliver();
            std::this_thread::yield();
        }
        for (std::thread& t : feeders)
            t.join();
        // With the feeders joined, all closes are queued, and this pass handles those the loop did
        // not reach. Eight destroyed operations then show that none was lost or freed twice.
        PlatformEventQueueDeliver();
        EXPECT_EQ(StreamedBundleLoad::GetListedCount(), 0u);
        EXPECT_EQ(s_Destroyed, kRecords);
    }
}

}  // namespace streamed_bundle_load_tests
