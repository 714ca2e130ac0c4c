/*
 * Keeps returned buffers for reuse and frees those that lie idle. Acquire takes from the end of a
 * list or allocates, Release appends with age 0, and a repeating timer runs Trim to age and free
 * records. The list and the timer pointer are shared statics used with PoolLock held. That lock
 * does not nest, so Pool and SetTrimTimer expect the caller to hold it and take none themselves.
 */
#include "Runtime/Video/Platform/MediaBufferPool.h"

#include "Platform/Media/Media.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

namespace media_buffer_pool
{
    struct PooledBuffer
    {
        void* buffer;
        int32_t age;  // trim ticks survived since the last release
    };
    typedef dynamic_array<PooledBuffer> PooledBuffers;

    PooledBuffers* s_Pool = nullptr;
    media::TimerSource* s_TrimTimer = nullptr;

    CountingLock& PoolLock()
    {
        static CountingLock s_Lock;
        return s_Lock;
    }

    // Lock held.
    PooledBuffers& Pool()
    {
        if (s_Pool == nullptr)
            s_Pool = MORVA_NEW(PooledBuffers, kMemVideo)(kMemVideo);
        return *s_Pool;
    }

    void TrimTick(void*)
    {
        MediaBufferPool::Trim();
    }

    void InitializePool(void*)
    {
        PoolLock().Lock();
        Pool();
        PoolLock().Unlock();
    }

    void CleanupPool(void*)
    {
        // Clear takes the lock itself, so it has to run before the Lock below; inside it the
        // thread would wait for itself.
        MediaBufferPool::Clear();
        PoolLock().Lock();
        MORVA_DELETE(s_Pool, kMemVideo);
        s_Pool = nullptr;
        PoolLock().Unlock();
    }

    InitializeAndCleanupRegistrar s_PoolRegistrar(&InitializePool, &CleanupPool, 0);
}

void CountingLock::Lock()
{
    // fetch_add gives the count before the call: 0 means the lock was free. If A holds it, B reads
    // 1 and sleeps; A's Unlock then reads 2 and signals, leaving the count at 1 for B.
    if (m_Count.fetch_add(1, std::memory_order_acquire) > 0)
        m_Semaphore.Wait();
}

void CountingLock::Unlock()
{
    if (m_Count.fetch_sub(1, std::memory_order_release) > 1)
        m_Semaphore.Signal();
}

void* MediaBufferPool::Acquire()
{
    using namespace media_buffer_pool;
    PoolLock().Lock();
    PooledBuffers& pool = Pool();
    void* buffer = nullptr;
    if (!pool.empty())
    {
        buffer = pool.back().buffer;
        pool.pop_back();
    }
    PoolLock().Unlock();
    // Allocation happens after the unlock, so other threads need not wait for it.
    if (buffer == nullptr)
        buffer = MORVA_MALLOC_ALIGNED(kMemVideo, kBufferSize, kBufferAlignment);
    return buffer;
}

void MediaBufferPool::Release(void* buffer)
{
    using namespace media_buffer_pool;
    if (buffer == nullptr)
        return;
    PoolLock().Lock();
    PooledBuffers& pool = Pool();
    pool.push_back(PooledBuffer{buffer, 0});
    if (pool.size() == 1)
        SetTrimTimer(true);
    PoolLock().Unlock();
}

void MediaBufferPool::Trim()
{
    using namespace media_buffer_pool;
    PoolLock().Lock();
    PooledBuffers& pool = Pool();
    const int32_t count = (int32_t)pool.size();
    // With 4 buffers the limit is 6: ages 0 to 5 stay and older ones go. At 10 the subtraction
    // would give 0 and free even a fresh buffer, hence the 1. The count is taken before the loop,
    // so frees do not shift the limit within a tick.
    const int32_t limit = count == (int32_t)kTrimRecordLimit ? 1 : (int32_t)kTrimRecordLimit - count;
    size_t kept = 0;
    for (size_t i = 0; i < pool.size(); ++i)
    {
        PooledBuffer record = pool[i];
        if (record.age < limit)
        {
            ++record.age;
            // kept never passes i, so no unread record is overwritten, and the order that Acquire
            // depends on survives.
            pool[kept++] = record;
        }
        else
            MORVA_FREE(kMemVideo, record.buffer);
    }
    pool.resize_without_fill(kept);
    if (pool.empty())
        SetTrimTimer(false);
    PoolLock().Unlock();
}

void MediaBufferPool::SetTrimTimer(bool start)
{
    using namespace media_buffer_pool;
    if (start)
    {
        // Acquire can empty the list without stopping the timer, so a Release before the next tick
        // finds one still running.
        if (s_TrimTimer != nullptr)
            return;
        s_TrimTimer = media::CreateTimerSource(media::kQueueLow, 0, kTrimIntervalNanoseconds, kTrimLeewayNanoseconds, &TrimTick, nullptr);
        media::ResumeTimerSource(s_TrimTimer);
        return;
    }
    if (s_TrimTimer == nullptr)
        return;
    media::CancelTimerSource(s_TrimTimer);
    media::ReleaseTimerSource(s_TrimTimer);
    s_TrimTimer = nullptr;
}

size_t MediaBufferPool::GetCount()
{
    using namespace media_buffer_pool;
    PoolLock().Lock();
    const size_t count = Pool().size();
    PoolLock().Unlock();
    return count;
}

bool MediaBufferPool::IsTrimTimerRunning()
{
    using namespace media_buffer_pool;
    PoolLock().Lock();
    const bool running = s_TrimTimer != nullptr;
    PoolLock().Unlock();
    return running;
}

void MediaBufferPool::Clear()
{
    using namespace media_buffer_pool;
    PoolLock().Lock();
    PooledBuffers& pool = Pool();
    for (const PooledBuffer& record : pool)
        MORVA_FREE(kMemVideo, record.buffer);
    pool.clear();
    SetTrimTimer(false);
    PoolLock().Unlock();
}
