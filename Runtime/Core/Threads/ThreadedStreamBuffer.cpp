#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"

#include <linux/membarrier.h>
#include <pthread.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/AtomicContainers.h"
#include "Runtime/Core/Threads/Semaphore.h"

namespace
{
    const int32_t kDefaultGrowthStep = 8192;
    const int32_t kDefaultSpinCount = 10000;
    const int32_t kStreamMarker = 1234;

    // A reader that caught up with a writer still publishing lets it get this far ahead
    // before going on (see LetWriterGetAhead).
    const size_t kWriterLead = 4096;
    const int32_t kLeadPolls = 64;        // at most, per wait
    const int32_t kLeadIdlePolls = 4;     // polls in a row without new data end the wait
    const int32_t kLeadPollPauses = 8;    // spin hints between two polls

    // Waiting longer cannot help: the item can never fit. Large data is streamed.
    [[noreturn]] void StopOnOversizeItem(size_t size, size_t bufferSize)
    {
        char message[160];
        snprintf(message, sizeof(message), "ThreadedStreamBuffer reservation of %zu bytes exceeds its %zu-byte buffer",
                 size, bufferSize);
        LogMessage(message, 0, "", 0, kLogModeError);
        abort();
    }

    // Without a writer thread, missing data never arrives.
    [[noreturn]] void StopOnReadPastData(size_t end, size_t available)
    {
        char message[160];
        snprintf(message, sizeof(message), "ThreadedStreamBuffer read up to byte %zu runs past the %zu bytes written",
                 end, available);
        LogMessage(message, 0, "", 0, kLogModeError);
        abort();
    }

    double MonotonicSeconds()
    {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
    }

    // The limit up to which one side may go, from the other side's published total.
    size_t ClampLimit(int64_t limit, size_t bufferSize)
    {
        if (limit <= 0)
            return 0;
        return (uint64_t)limit < bufferSize ? (size_t)limit : bufferSize;
    }

    size_t RoundUp(size_t value, size_t unit)
    {
        return (value + unit - 1) / unit * unit;
    }

    // [SECTION] The sleeping side's barrier
    // A barrier that the system runs on every thread of the process at once (Linux's
    // private expedited membarrier), registered once. Without it publishing stays a
    // sequentially consistent store.
    constinit pthread_once_t s_ProcessBarrierOnce = PTHREAD_ONCE_INIT;
    constinit bool s_HasProcessBarrier = false;

    void RegisterProcessBarrier()
    {
        const long supported = syscall(SYS_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
        if (supported < 0 || (supported & MEMBARRIER_CMD_PRIVATE_EXPEDITED) == 0)
            return;
        if (syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) != 0)
            return;
        s_HasProcessBarrier = true;
    }

    bool HasProcessBarrier()
    {
        pthread_once(&s_ProcessBarrierOnce, RegisterProcessBarrier);
        return s_HasProcessBarrier;
    }

    void ProcessBarrier()
    {
        syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0);
    }
}

// [SECTION] Lifecycle
void ThreadedStreamBuffer::RegisterProcessBarrierEarly()
{
    HasProcessBarrier();
}

ThreadedStreamBuffer::ThreadedStreamBuffer()
{
    ResetState();
}

ThreadedStreamBuffer::~ThreadedStreamBuffer()
{
    Destroy();
}

void ThreadedStreamBuffer::ResetState()
{
    m_Mode = kModeReadOnly;
    m_Storage = nullptr;
    m_InlineSizeLimit = 0;
    m_WriterReserve = 0;
    m_GrowthStep = kDefaultGrowthStep;
    m_SpinCount = kDefaultSpinCount;
    m_WriterSemaphore = nullptr;
    m_ReaderSemaphore = nullptr;
    m_WriterWaiting = 0;
    m_ReaderWaiting = 0;
    m_CheapPublish = false;
    m_ReaderWaitSeconds = 0.0;
    m_WriterWaitSeconds = 0.0;
    m_Label = kMemUtility;
    m_PublishedReadPosition = 0;
    m_PublishedWritePosition = 0;
    m_Reader = Side();
    m_Writer = Side();
    m_ReaderWaitHook = nullptr;
    m_WriterWaitHook = nullptr;
    m_ReaderPollHook = nullptr;
}

void ThreadedStreamBuffer::Create(int mode, size_t size, MemLabelIdentifier label)
{
    m_Mode = mode;
    m_Label = label;
    if (size > 0)
    {
        m_Storage = (char*)AllocateWithLabel(size, 64, label, kAllocateOptionNone, __FILE__, __LINE__);
        if (m_Storage == nullptr)
            size = 0;  // reported; every reservation then stops as oversize
    }
    m_PublishedReadPosition = 0;
    m_PublishedWritePosition = 0;
    m_Reader = Side();
    m_Writer = Side();
    m_Reader.bufferSize = size;
    m_Reader.buffer = m_Storage;
    m_Writer.bufferSize = size;
    m_Writer.buffer = m_Storage;
    m_Writer.end = size;
    if (mode == kModeThreaded)
    {
        m_WriterSemaphore = new Semaphore();
        m_ReaderSemaphore = new Semaphore();
        m_CheapPublish = HasProcessBarrier();
    }
}

void ThreadedStreamBuffer::CreateReadOnly(const void* data, size_t size)
{
    m_Mode = kModeReadOnly;
    m_Reader = Side();
    m_Reader.buffer = (char*)data;
    m_Reader.bufferSize = size;
    m_Reader.end = size;
    m_PublishedWritePosition = (int64_t)size;
}

void ThreadedStreamBuffer::ResetGrowable()
{
    m_Reader.position = 0;
    // Also the reader's limit: a shorter recording must not read the old one's tail.
    m_Reader.end = 0;
    m_Reader.lapBase = 0;
    m_Writer.position = 0;
    m_Writer.lapBase = 0;
    m_PublishedReadPosition = 0;
    m_PublishedWritePosition = 0;
    m_Writer.end = m_Writer.bufferSize;
}

void ThreadedStreamBuffer::Destroy()
{
    // m_Storage is set only when owned (CreateReadOnly leaves it null).
    if (m_Storage != nullptr)
        FreeWithLabel(m_Storage, m_Label);
    delete m_WriterSemaphore;
    delete m_ReaderSemaphore;
    ResetState();
}

// [SECTION] Publishing and waking
// A side publishes its total and then looks at the other side's waiting flag; a side
// about to sleep raises its flag, then re-reads the published total. For no wake-up to
// be lost, one of the two must see the other's store, which needs a full barrier between
// each side's store and its load. The sleeping side pays for both: it raises its flag
// with a sequentially consistent read-modify-write and then runs the process-wide
// barrier, which orders the publisher's store before its later look at the flag; so a
// publication is a plain release store, and a message costs no barrier. Where the system
// has no such barrier, publishing is a sequentially consistent store (a full barrier).
int64_t ThreadedStreamBuffer::LoadPublishedRead() const
{
    return std::atomic_ref<int64_t>(const_cast<int64_t&>(m_PublishedReadPosition)).load(std::memory_order_seq_cst);
}

int64_t ThreadedStreamBuffer::LoadPublishedWrite() const
{
    return std::atomic_ref<int64_t>(const_cast<int64_t&>(m_PublishedWritePosition)).load(std::memory_order_seq_cst);
}

void ThreadedStreamBuffer::WakeReader()
{
    int32_t waiting = 1;
    if (std::atomic_ref<int32_t>(m_ReaderWaiting).compare_exchange_strong(waiting, 0))
        m_ReaderSemaphore->Signal();
}

void ThreadedStreamBuffer::WakeWriter()
{
    int32_t waiting = 1;
    if (std::atomic_ref<int32_t>(m_WriterWaiting).compare_exchange_strong(waiting, 0))
        m_WriterSemaphore->Signal();
}

// Publishes a side's total and wakes the other side if it sleeps (see above).
void ThreadedStreamBuffer::Publish(int64_t& published, int64_t total, int32_t& otherWaiting, bool reader)
{
    bool wake;
    if (m_CheapPublish)
    {
        std::atomic_ref<int64_t>(published).store(total, std::memory_order_release);
        wake = std::atomic_ref<int32_t>(otherWaiting).load(std::memory_order_relaxed) != 0;
    }
    else
    {
        std::atomic_ref<int64_t>(published).store(total, std::memory_order_seq_cst);
        wake = std::atomic_ref<int32_t>(otherWaiting).load(std::memory_order_seq_cst) != 0;
    }
    if (wake)
    {
        if (reader)
            WakeWriter();
        else
            WakeReader();
    }
}

// The side about to sleep: its flag up, then (see above) the barrier that makes the
// other side see it or makes this side see the other's total.
void ThreadedStreamBuffer::RaiseWaiting(int32_t& waiting)
{
    std::atomic_ref<int32_t>(waiting).fetch_add(1, std::memory_order_seq_cst);
    if (m_CheapPublish)
        ProcessBarrier();
}

// WriteSubmitData's path without the process-wide barrier.
void ThreadedStreamBuffer::PublishWrite()
{
    Publish(m_PublishedWritePosition, m_Writer.lapBase + (int64_t)m_Writer.position, m_ReaderWaiting, false);
}

void ThreadedStreamBuffer::ReadReleaseData()
{
    Publish(m_PublishedReadPosition, m_Reader.lapBase + (int64_t)m_Reader.position, m_WriterWaiting, true);
}

void ThreadedStreamBuffer::ReadReleaseDataUpTo(int64_t total)
{
    // Only the reader stores the released total, so its own relaxed load is current; a
    // release never goes back (the writer may already use that room).
    const int64_t released = std::atomic_ref<int64_t>(m_PublishedReadPosition).load(std::memory_order_relaxed);
    const int64_t read = GetReadTotal();
    if (total > read)
        total = read;
    if (total > released)
        Publish(m_PublishedReadPosition, total, m_WriterWaiting, true);
}

// [SECTION] Writer overflow
void ThreadedStreamBuffer::HandleWriteOverflow(size_t& start, size_t& end)
{
    if (m_Mode == kModeGrowable)
    {
        GrowStorage(start, end);
        return;
    }

    size_t bufferSize = m_Writer.bufferSize;
    // Everything written is out for the reader: it can free the whole ring.
    const bool allSubmitted =
        std::atomic_ref<int64_t>(m_PublishedWritePosition).load(std::memory_order_relaxed) == m_Writer.lapBase + (int64_t)m_Writer.position;
    if (end > bufferSize)
    {
        // Does not fit before the end of the storage: offset 0 of the next lap.
        size_t length = end - start;
        if (length > bufferSize)
            StopOnOversizeItem(length, bufferSize);
        end = length;
        start = 0;
        m_Writer.skippedFrom = m_Writer.lapBase + (int64_t)m_Writer.position;
        m_Writer.position = 0;
        m_Writer.lapBase += (int64_t)bufferSize;
        m_Writer.skippedTo = m_Writer.lapBase;
    }
    WaitForSpace(end, allSubmitted);
}

void ThreadedStreamBuffer::GrowStorage(size_t start, size_t end)
{
    size_t growth = end - start > (size_t)m_GrowthStep ? end - start : (size_t)m_GrowthStep;
    size_t newSize = m_Writer.bufferSize + growth;
    // An item whose aligned start lies past the old end needs that gap as well.
    if (newSize < end)
        newSize = end;
    // 64-byte aligned like the first allocation, so item alignments hold in memory too.
    m_Storage = (char*)ReallocateOrAbort(m_Storage, newSize, 64, kMemUtility, __FILE__, __LINE__);
    m_Label = kMemUtility;
    m_Reader.buffer = m_Storage;
    m_Reader.bufferSize = newSize;
    m_Writer.buffer = m_Storage;
    m_Writer.bufferSize = newSize;
    m_Writer.end = newSize;
}

// A writer that found the ring full, with everything it wrote submitted, spins until an
// eighth of the ring is free rather than one item: it then writes many items before it
// waits again, instead of taking turns with the reader over each one (the reader has a
// full ring to read meanwhile). Once the spins are used up, the item fitting is enough.
void ThreadedStreamBuffer::WaitForSpace(size_t end, bool allSubmitted)
{
    const size_t bufferSize = m_Writer.bufferSize;
    int64_t published = LoadPublishedRead();
    m_Writer.end = FreeLimit(published);
    if (end <= m_Writer.end)
        return;

    const size_t share = allSubmitted ? end + bufferSize / 8 : end;
    const size_t wanted = share < bufferSize ? share : bufferSize;
    for (int32_t spin = 0; spin < m_SpinCount; ++spin)
    {
        AtomicSpinHint();
        published = LoadPublishedRead();
        m_Writer.end = FreeLimit(published);
        if (wanted <= m_Writer.end)
            return;
    }
    if (end <= m_Writer.end)
        return;

    for (;;)
    {
        RaiseWaiting(m_WriterWaiting);
        if (LoadPublishedRead() != published)
            WakeWriter();  // space came meanwhile: the coming sleep returns at once
        // The reader may sleep on data that this writer has already submitted.
        WakeReader();
        if (m_WriterWaitHook != nullptr)
            m_WriterWaitHook(true);
        double sleepStart = MonotonicSeconds();
        m_WriterSemaphore->Wait();
        m_WriterWaitSeconds += (float)(MonotonicSeconds() - sleepStart);
        if (m_WriterWaitHook != nullptr)
            m_WriterWaitHook(false);

        published = LoadPublishedRead();
        m_Writer.end = FreeLimit(published);
        if (end <= m_Writer.end)
            return;
    }
}

// Up to where the writer may write in its lap, from the reader's released total. A
// reader that has released everything before the tail the last wrap skipped will pass
// over it without reading: a wrapped item longer than what came before the tail may then
// use the tail's room, or it would wait for a release the reader can only make after
// reading that very item.
size_t ThreadedStreamBuffer::FreeLimit(int64_t published) const
{
    if (published >= m_Writer.skippedFrom && published < m_Writer.skippedTo)
        published = m_Writer.skippedTo;
    return ClampLimit((int64_t)m_Writer.bufferSize + published - m_Writer.lapBase, m_Writer.bufferSize);
}

// The mirror: how far the reader may read in its lap, from the writer's published total.
size_t ThreadedStreamBuffer::DataLimit(int64_t published) const
{
    return ClampLimit(published - m_Reader.lapBase, m_Reader.bufferSize);
}

// The length is published at once: a reader waiting for it must not wait behind a chunk
// that waits for room the reader would free once it has it.
void ThreadedStreamBuffer::WriteStreamingData(const void* data, size_t size, size_t alignment, size_t step)
{
    WriteValueType<int32_t>((int32_t)size);
    WriteSubmitData();
    const size_t unit = alignment > 4 ? alignment : 4;
    const char* source = (const char*)data;
    size_t remaining = size;
    while (remaining > 0)
    {
        size_t chunk = remaining < step ? remaining : step;
        memcpy(GetWriteDataPointer(RoundUp(chunk, unit), alignment), source, chunk);
        WriteValueType<int32_t>(kStreamMarker);
        WriteSubmitData();
        source += chunk;
        remaining -= chunk;
    }
    WriteSubmitData();
}

// [SECTION] Reader overflow
void ThreadedStreamBuffer::HandleReadOverflow(size_t& start, size_t& end)
{
    if (m_Mode != kModeThreaded)
    {
        // One thread or none writes: what is not published yet never will be.
        m_Reader.end = DataLimit(LoadPublishedWrite());
        if (end > m_Reader.end)
            StopOnReadPastData(end, m_Reader.end);
        return;
    }

    size_t bufferSize = m_Reader.bufferSize;
    if (end > bufferSize)
    {
        // The writer moved this item to offset 0 of the next lap; the tail is skipped.
        size_t length = end - start;
        if (length > bufferSize)
            StopOnOversizeItem(length, bufferSize);
        end = length;
        start = 0;
        m_Reader.position = 0;
        m_Reader.lapBase += (int64_t)bufferSize;
    }
    WaitForData(end);
}

void ThreadedStreamBuffer::WaitForData(size_t end)
{
    int32_t failedChecks = 0;
    for (;;)
    {
        int64_t published = LoadPublishedWrite();
        m_Reader.end = DataLimit(published);
        if (end <= m_Reader.end)
        {
            if (failedChecks > 0)
                LetWriterGetAhead(end, published);
            return;
        }

        if (m_ReaderPollHook != nullptr)
        {
            if (m_ReaderPollHook())
            {
                failedChecks = 0;
                continue;
            }
            sched_yield();
        }
        if (failedChecks < m_SpinCount)
        {
            ++failedChecks;
            AtomicSpinHint();
            continue;
        }

        RaiseWaiting(m_ReaderWaiting);
        if (LoadPublishedWrite() != published)
            WakeReader();  // data came meanwhile: the coming sleep returns at once
        // The writer may sleep on space that this reader has already released.
        WakeWriter();
        if (m_ReaderWaitHook != nullptr)
            m_ReaderWaitHook(true);
        double sleepStart = MonotonicSeconds();
        m_ReaderSemaphore->Wait();
        m_ReaderWaitSeconds += (float)(MonotonicSeconds() - sleepStart);
        if (m_ReaderWaitHook != nullptr)
            m_ReaderWaitHook(false);
    }
}

// A reader that had to wait is at the writer's heels: taking each message as soon as it
// is out pulls the published total and the line being written away from the writer for
// every message, and the writer then stalls on each of its stores. While the writer keeps
// publishing, the reader stays back until it is kWriterLead bytes ahead (or the lap
// ends), then reads all of that in one go. A writer that stops publishing (it has nothing
// more, or waits for room this reader has yet to release) ends the wait after a few polls,
// so a lone message is late by well under a microsecond.
void ThreadedStreamBuffer::LetWriterGetAhead(size_t end, int64_t published)
{
    const size_t bufferSize = m_Reader.bufferSize;
    const size_t wanted = end + kWriterLead < bufferSize ? end + kWriterLead : bufferSize;
    int32_t idlePolls = 0;
    for (int32_t poll = 0; poll < kLeadPolls && m_Reader.end < wanted; ++poll)
    {
        for (int32_t pause = 0; pause < kLeadPollPauses; ++pause)
            AtomicSpinHint();
        const int64_t now = LoadPublishedWrite();
        if (now == published)
        {
            if (++idlePolls == kLeadIdlePolls)
                return;
            continue;
        }
        idlePolls = 0;
        published = now;
        m_Reader.end = DataLimit(published);
    }
}

// The mirror: the length's room goes back at once (see WriteStreamingData).
void ThreadedStreamBuffer::ReadStreamingData(void* destination, size_t size, size_t alignment, size_t step)
{
    ReadValueType<int32_t>();  // the length: the caller knows it
    ReadReleaseData();
    const size_t unit = alignment > 4 ? alignment : 4;
    char* target = (char*)destination;
    size_t remaining = size;
    while (remaining > 0)
    {
        size_t chunk = remaining < step ? remaining : step;
        const void* source = GetReadDataPointer(RoundUp(chunk, unit), alignment);
        if (target != nullptr)
        {
            memcpy(target, source, chunk);
            target += chunk;
        }
        ReadValueType<int32_t>();  // the marker
        ReadReleaseData();
        remaining -= chunk;
    }
    ReadReleaseData();
}
