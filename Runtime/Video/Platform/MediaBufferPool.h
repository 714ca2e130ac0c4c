#pragma once
// MediaBufferPool: the process's pool of 128 KiB buffers (16-byte aligned, kMemVideo) that
// byte-range loading reads into and hands to the platform without copying; a buffer comes
// back through the platform data object's deallocator. Buffers are reused last in, first
// out. While the pool holds buffers, a one-second timer on the platform's low-priority
// global queue trims it: each tick, with n buffers pooled, those younger than
// (n == 10 ? 1 : 10 - n) ticks stay and age by one, the others are freed (so a lone
// buffer goes at its tenth tick, and eleven or more all go at once); the timer stops when
// the pool is empty.
//
// The record list is a runtime static: the engine's initialize step (registrar order 0)
// makes it, the cleanup step frees every pooled buffer and the list. Any thread: every
// access is under one CountingLock.

#include <atomic>
#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Threads/Semaphore.h"

// A lock that costs one atomic operation when nobody waits: the counter counts holders
// and waiters, a waiter sleeps on the semaphore until the holder before it signals.
class CountingLock
{
public:
    CountingLock() = default;
    CountingLock(const CountingLock&) = delete;
    CountingLock& operator=(const CountingLock&) = delete;

    void Lock();
    void Unlock();

private:
    std::atomic<int32_t> m_Count{0};
    Semaphore m_Semaphore;
};

class MediaBufferPool
{
public:
    enum : uint32_t
    {
        kBufferSize = 0x20000,
        kBufferAlignment = 16,
        kTrimRecordLimit = 10,
    };
    static constexpr uint64_t kTrimIntervalNanoseconds = 1000000000;
    static constexpr uint64_t kTrimLeewayNanoseconds = 1000000000;

    // A pooled buffer (the one released last), or a new one.
    static void* Acquire();
    static void Release(void* buffer);
    // The timer's tick.
    static void Trim();
    // Start: a timer unless one runs (first tick now); stop: cancel and release it. The
    // caller holds the lock.
    static void SetTrimTimer(bool start);

    // The pooled buffers and whether the trim timer runs.
    static size_t GetCount();
    static bool IsTrimTimerRunning();
    // Every pooled buffer freed and the timer stopped (the cleanup step).
    static void Clear();
};
