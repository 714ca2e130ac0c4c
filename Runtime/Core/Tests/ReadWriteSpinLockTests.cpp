/*
 * Drives ReadWriteSpinLock through its raw word: 0 when free, the number of read holds while
 * readers are in, 0xFFFFFFF1 under a write lock. One test fixes those values on a single thread,
 * one uses atomic flags to keep threads inside the lock while the word is inspected, and one lets
 * two writers and two readers collide. Each test ends by expecting the word back at 0, so an
 * unbalanced unlock shows.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Core/Threads/ReadWriteSpinLock.h"

namespace read_write_spin_lock_tests
{

using threads_test::WaitUntil;
using threads_test::Watchdog;

TEST(ReadWriteSpinLock, TheWordCountsReadersAndMarksTheWriter)
{
    ReadWriteSpinLock lock;
    EXPECT_EQ(lock.GetWord(), 0u);
    lock.LockRead();
    // Read holds add up even within one thread, 0 to 1 to 2, so each needs its own UnlockRead.
    lock.LockRead();
    EXPECT_EQ(lock.GetWord(), 2u);
    lock.UnlockRead();
    lock.UnlockRead();
    EXPECT_EQ(lock.GetWord(), 0u);
    {
        ReadWriteSpinLock::AutoWriteLock hold(lock);
        EXPECT_EQ(lock.GetWord(), 0xFFFFFFF1u);
    }
    EXPECT_EQ(lock.GetWord(), 0u);
    {
        ReadWriteSpinLock::AutoReadLock hold(lock);
        EXPECT_EQ(lock.GetWord(), 1u);
    }
    EXPECT_EQ(lock.GetWord(), 0u);
}

// Two reader threads hold the word at 2; a writer waits for both; then, while the writer
// holds 0xFFFFFFF1, a reader waits for it.
TEST(ReadWriteSpinLock, WriterWaitsForReadersAndReadersWaitForTheWriter)
{
    Watchdog watchdog("WriterWaitsForReaders", threads_test::kStressSeconds);
    ReadWriteSpinLock lock;
    std::atomic<int> readersIn{0};
    std::atomic<bool> releaseReaders{false};
    auto reader = [&] {
        lock.LockRead();
        // Counted only after LockRead has returned, so a count of 2 proves that both readers are
        // inside; they then wait there for releaseReaders.
        readersIn.fetch_add(1);
        WaitUntil([&] { return releaseReaders.load(); });
        lock.UnlockRead();
    };
    std::thread first(reader), second(reader);
    ASSERT_TRUE(WaitUntil([&] { return readersIn.load() == 2; }));
    EXPECT_EQ(lock.GetWord(), 2u);

    std::atomic<bool> writerIn{false};
    std::atomic<bool> releaseWriter{false};
    std::thread writer([&] {
        lock.LockWrite();
        writerIn.store(true);
        WaitUntil([&] { return releaseWriter.load(); });
        lock.UnlockWrite();
    });
    // The writer cannot get in while the readers hold the word.
    EXPECT_FALSE(WaitUntil([&] { return writerIn.load(); }, 0.2));
    // Still exactly 2: a waiting writer leaves no mark in the word.
    EXPECT_EQ(lock.GetWord(), 2u);
    releaseReaders.store(true);
    first.join();
    second.join();
    ASSERT_TRUE(WaitUntil([&] { return writerIn.load(); }));
    EXPECT_EQ(lock.GetWord(), 0xFFFFFFF1u);

    std::atomic<bool> lateReaderIn{false};
    std::thread lateReader([&] {
        ReadWriteSpinLock::AutoReadLock hold(lock);
        lateReaderIn.store(true);
    });
    EXPECT_FALSE(WaitUntil([&] { return lateReaderIn.load(); }, 0.2));
    EXPECT_EQ(lock.GetWord(), 0xFFFFFFF1u) << "a waiting reader leaves the writer's word alone";
    releaseWriter.store(true);
    writer.join();
    lateReader.join();
    EXPECT_TRUE(lateReaderIn.load());
    EXPECT_EQ(lock.GetWord(), 0u);
}

// Writers exclude each other and readers: a counter changed under the write lock and read
// under the read lock never shows a half-done update.
TEST(ReadWriteSpinLock, ReadersNeverSeeAWriteHalfDone)
{
    Watchdog watchdog("ReadersNeverSeeAWriteHalfDone", threads_test::kStressSeconds);
    ReadWriteSpinLock lock;
    // Neither integer is atomic, so only the lock keeps the two increments together: a reader let
    // in between them could see low at 5 and high at 4.
    uint64_t low = 0, high = 0;  // kept equal by every writer
    std::atomic<bool> torn{false};
    const int kWrites = 20000;
    std::vector<std::thread> threads;
    for (int w = 0; w < 2; ++w)
    {
        threads.emplace_back([&] {
            for (int i = 0; i < kWrites; ++i)
            {
                ReadWriteSpinLock::AutoWriteLock hold(lock);
                ++low;
                ++high;
            }
        });
    }
    for (int r = 0; r < 2; ++r)
    {
        threads.emplace_back([&] {
            for (int i = 0; i < kWrites; ++i)
            {
                ReadWriteSpinLock::AutoReadLock hold(lock);
                if (low != high)
                    torn.store(true);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(torn.load());
    // Two writers of 20000 rounds give 40000; a lost increment would leave less. Reading without
    // the lock is fine here because every thread has been joined.
    EXPECT_EQ(low, 2u * kWrites);
    EXPECT_EQ(lock.GetWord(), 0u);
}

}  // namespace read_write_spin_lock_tests
