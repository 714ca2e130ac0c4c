#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Core/Threads/ReadWriteLock.h"

namespace read_write_lock_tests
{

using threads_test::WaitUntil;
using threads_test::Watchdog;

namespace
{
    // True when the kernel reports the thread as sleeping. The threads that ask for this
    // do nothing between announcing themselves and taking the lock, so a sleeping thread
    // is one that waits inside the lock.
    bool ThreadIsSleeping(pid_t tid)
    {
        char path[64];
        snprintf(path, sizeof(path), "/proc/self/task/%d/stat", (int)tid);
        FILE* file = fopen(path, "r");
        if (!file)
            return false;
        char buffer[512] = {};
        size_t length = fread(buffer, 1, sizeof(buffer) - 1, file);
        fclose(file);
        buffer[length] = 0;
        const char* close = strrchr(buffer, ')');
        return close && close[1] == ' ' && close[2] == 'S';
    }

    struct WaitingThread
    {
        std::atomic<pid_t> tid{0};
        std::atomic<bool> entered{false};

        bool IsBlocked() const
        {
            pid_t id = tid.load();
            return id != 0 && ThreadIsSleeping(id);
        }
    };
}

TEST(ReadWriteLock, ReadersShareTheLock)
{
    Watchdog watchdog("ReadersShareTheLock", threads_test::kStressSeconds);
    ReadWriteLock lock;
    std::atomic<int> inside{0};
    std::atomic<int> sawBoth{0};

    auto reader = [&] {
        ReadWriteLock::AutoReadLock hold(lock);
        inside.fetch_add(1);
        // Only a lock that lets both readers in at once gets past this wait.
        if (WaitUntil([&] { return inside.load() == 2; }, 5.0))
            sawBoth.fetch_add(1);
    };
    std::thread a(reader), b(reader);
    a.join();
    b.join();
    EXPECT_EQ(2, sawBoth.load());
}

TEST(ReadWriteLock, WriterWaitsForReadersAndLaterReadersWaitForIt)
{
    Watchdog watchdog("WriterWaitsForReaders", threads_test::kStressSeconds);
    ReadWriteLock lock;
    std::atomic<char> order[3] = {};
    std::atomic<int> next{0};

    lock.ReadLock();

    WaitingThread writer;
    std::thread writerThread([&] {
        writer.tid = gettid();
        lock.WriteLock();
        writer.entered = true;
        order[next.fetch_add(1)] = 'W';
        lock.WriteUnlock();
    });
    ASSERT_TRUE(WaitUntil([&] { return writer.IsBlocked(); }));
    EXPECT_FALSE(writer.entered.load());

    // The writer is counted and waits: a reader arriving now waits behind it, although
    // only readers hold the lock.
    WaitingThread reader;
    std::thread readerThread([&] {
        reader.tid = gettid();
        lock.ReadLock();
        reader.entered = true;
        order[next.fetch_add(1)] = 'R';
        lock.ReadUnlock();
    });
    ASSERT_TRUE(WaitUntil([&] { return reader.IsBlocked(); }));
    EXPECT_FALSE(reader.entered.load());
    EXPECT_FALSE(writer.entered.load());

    lock.ReadUnlock();
    writerThread.join();
    readerThread.join();
    EXPECT_EQ('W', order[0].load());
    EXPECT_EQ('R', order[1].load());
}

// Two readers overlap, a writer waits, and the readers leave without waiting for each
// other. The writer enters only after both, and (checked by the sanitizer build) what the
// first reader out did happens before what the writer does, though only the last reader
// wakes it. The readers read after the release from this thread, so nothing but the lock
// orders their reads before the writer's write.
namespace
{
    // The waits only report: the threads are joined whatever happens.
    void RunOverlappingReadersRound()
    {
        ReadWriteLock lock;
        int shared = 1;  // plain on purpose: only the lock orders its accesses
        int seenByReader[2] = {0, 0};
        std::atomic<int> inside{0};
        std::atomic<bool> release{false};
        WaitingThread writer;
        std::atomic<int> writerInsideWhileReading{0};

        std::vector<std::thread> readers;
        for (int r = 0; r < 2; ++r)
        {
            readers.emplace_back([&, r] {
                lock.ReadLock();
                inside.fetch_add(1);
                WaitUntil([&] { return release.load(); });
                seenByReader[r] = shared;
                if (writer.entered.load())
                    writerInsideWhileReading.fetch_add(1);
                lock.ReadUnlock();
            });
        }
        EXPECT_TRUE(WaitUntil([&] { return inside.load() == 2; })) << "the readers share the lock";

        std::thread writerThread([&] {
            writer.tid = gettid();
            lock.WriteLock();
            writer.entered = true;
            shared = 2;
            lock.WriteUnlock();
        });
        EXPECT_TRUE(WaitUntil([&] { return writer.IsBlocked(); })) << "the writer waits for the readers";

        release = true;
        for (std::thread& reader : readers)
            reader.join();
        writerThread.join();
        EXPECT_EQ(0, writerInsideWhileReading.load());
        EXPECT_EQ(2, shared);
        EXPECT_EQ(1, seenByReader[0]);
        EXPECT_EQ(1, seenByReader[1]);
    }
}

TEST(ReadWriteLock, WriterEntersAfterTheLastOfOverlappingReaders)
{
    Watchdog watchdog("WriterEntersAfterTheLastReader", threads_test::kStressSeconds);
    // Which reader leaves first is up to the scheduler; a few rounds meet both orders.
    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE(round);
        RunOverlappingReadersRound();
    }
}

TEST(ReadWriteLock, ReadersWaitingForOneWriterAllEnterTogether)
{
    Watchdog watchdog("ReadersWaitingForOneWriter", threads_test::kStressSeconds);
    ReadWriteLock lock;
    lock.WriteLock();

    const int kReaders = 3;
    std::vector<WaitingThread> readers(kReaders);
    std::atomic<int> inside{0};
    std::atomic<int> sawAll{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kReaders; ++i)
    {
        threads.emplace_back([&, i] {
            readers[i].tid = gettid();
            ReadWriteLock::AutoReadLock hold(lock);
            readers[i].entered = true;
            inside.fetch_add(1);
            if (WaitUntil([&] { return inside.load() == kReaders; }, 5.0))
                sawAll.fetch_add(1);
        });
    }
    for (WaitingThread& r : readers)
        ASSERT_TRUE(WaitUntil([&] { return r.IsBlocked(); }));
    for (WaitingThread& r : readers)
        EXPECT_FALSE(r.entered.load());

    lock.WriteUnlock();
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(kReaders, sawAll.load());
}

// Writers and readers hammer one pair of plain integers. A writer changes the pair in two
// steps; any reader that sees it torn, or any overlap of a writer with anyone, is a fault.
// The sanitizer build also reports the unsynchronised access itself.
TEST(ReadWriteLock, StressWritersExcludeEveryone)
{
    Watchdog watchdog("StressWritersExcludeEveryone", threads_test::kStressSeconds * 2);
    const int kWriters = 3;
    const int kReaders = 5;
    const int kIterations = int(20000 * threads_test::kStressScale);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(threads_test::kStressSeconds);

    ReadWriteLock lock;
    int first = 0;
    int second = 0;
    std::atomic<int> writersInside{0};
    std::atomic<int> readersInside{0};
    std::atomic<int> faults{0};
    std::atomic<int> writes{0};
    std::atomic<int> maxReadersTogether{0};

    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w)
    {
        threads.emplace_back([&] {
            for (int i = 0; i < kIterations && std::chrono::steady_clock::now() < deadline; ++i)
            {
                ReadWriteLock::AutoWriteLock hold(lock);
                if (writersInside.fetch_add(1) != 0 || readersInside.load() != 0)
                    faults.fetch_add(1);
                ++first;
                std::atomic_signal_fence(std::memory_order_seq_cst);
                ++second;
                writes.fetch_add(1);
                writersInside.fetch_sub(1);
            }
        });
    }
    for (int r = 0; r < kReaders; ++r)
    {
        threads.emplace_back([&] {
            for (int i = 0; i < kIterations && std::chrono::steady_clock::now() < deadline; ++i)
            {
                ReadWriteLock::AutoReadLock hold(lock);
                int together = readersInside.fetch_add(1) + 1;
                int seen = maxReadersTogether.load();
                while (together > seen && !maxReadersTogether.compare_exchange_weak(seen, together)) {}
                if (writersInside.load() != 0 || first != second)
                    faults.fetch_add(1);
                readersInside.fetch_sub(1);
            }
        });
    }
    for (std::thread& t : threads)
        t.join();

    EXPECT_EQ(0, faults.load());
    EXPECT_EQ(writes.load(), first);
    EXPECT_EQ(writes.load(), second);
    EXPECT_GT(writes.load(), 0);
}

}  // namespace read_write_lock_tests
