/*
 * Checks that a ThreadSharedObject is destroyed by its last Release and by no earlier one, first
 * on a single thread and then with eight threads releasing at once. The destructor of
 * CountedShared adds to a counter that the test owns, so the number of destructions can still be
 * read once the object is gone.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"

namespace thread_shared_object_tests
{

namespace
{
    struct CountedShared : ThreadSharedObject
    {
        explicit CountedShared(std::atomic<int>& destroyed) : m_Destroyed(destroyed) {}
        ~CountedShared() override { m_Destroyed.fetch_add(1); }
        std::atomic<int>& m_Destroyed;
    };
}

TEST(ThreadSharedObject, LastReleaseDestroysOnce)
{
    std::atomic<int> destroyed{0};
    CountedShared* shared = MORVA_NEW(CountedShared, kMemThread)(destroyed);
    EXPECT_EQ(1, shared->GetReferenceCount());
    shared->Retain();
    EXPECT_EQ(2, shared->GetReferenceCount());
    shared->Release(kMemThread);
    EXPECT_EQ(0, destroyed.load());
    EXPECT_EQ(1, shared->GetReferenceCount());
    shared->Release(kMemThread);
    EXPECT_EQ(1, destroyed.load());
}

TEST(ThreadSharedObject, ConcurrentReleasesDestroyExactlyOnce)
{
    const int kThreads = 8;
    const int kPerThread = 1000;
    for (int round = 0; round < 20; ++round)
    {
        std::atomic<int> destroyed{0};
        CountedShared* shared = MORVA_NEW(CountedShared, kMemThread)(destroyed);
        // Creation already holds one reference, so 7999 retains make 8000, matching 8 threads with
        // 1000 releases each. The extra thread-free retains happen before any release can start.
        for (int i = 0; i < kThreads * kPerThread - 1; ++i)
            shared->Retain();
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([shared] {
                for (int i = 0; i < kPerThread; ++i)
                    shared->Release(kMemThread);
            });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(1, destroyed.load());
    }
}

}  // namespace thread_shared_object_tests
