#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"

#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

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
}

// [SECTION] Lifecycle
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
// Each side publishes its total with a sequentially consistent store (a full barrier:
// the bytes before it are visible first, the flag read after it is not hoisted above
// it) and then looks at the other side's waiting flag; a side about to sleep raises its
// flag, then re-reads the published total. In the single order of these operations one
// of the two always sees the other, so no wake-up is lost.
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

void ThreadedStreamBuffer::WriteSubmitData()
{
    std::atomic_ref<int64_t>(m_PublishedWritePosition).store(m_Writer.lapBase + (int64_t)m_Writer.position, std::memory_order_seq_cst);
    if (std::atomic_ref<int32_t>(m_ReaderWaiting).load(std::memory_order_seq_cst) != 0)
        WakeReader();
}

void ThreadedStreamBuffer::ReadReleaseData()
{
    std::atomic_ref<int64_t>(m_PublishedReadPosition).store(m_Reader.lapBase + (int64_t)m_Reader.position, std::memory_order_seq_cst);
    if (std::atomic_ref<int32_t>(m_WriterWaiting).load(std::memory_order_seq_cst) != 0)
        WakeWriter();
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
    if (end > bufferSize)
    {
        // Does not fit before the end of the storage: offset 0 of the next lap.
        size_t length = end - start;
        if (length > bufferSize)
            StopOnOversizeItem(length, bufferSize);
        end = length;
        start = 0;
        m_Writer.position = 0;
        m_Writer.lapBase += (int64_t)bufferSize;
    }
    WaitForSpace(end);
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

void ThreadedStreamBuffer::WaitForSpace(size_t end)
{
    const size_t bufferSize = m_Writer.bufferSize;
    int64_t published = LoadPublishedRead();
    m_Writer.end = ClampLimit((int64_t)bufferSize + published - m_Writer.lapBase, bufferSize);
    if (end <= m_Writer.end)
        return;

    for (int32_t spin = 0; spin < m_SpinCount; ++spin)
    {
        AtomicSpinHint();
        published = LoadPublishedRead();
        m_Writer.end = ClampLimit((int64_t)bufferSize + published - m_Writer.lapBase, bufferSize);
        if (end <= m_Writer.end)
            return;
    }

    for (;;)
    {
        std::atomic_ref<int32_t>(m_WriterWaiting).fetch_add(1, std::memory_order_seq_cst);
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
        m_Writer.end = ClampLimit((int64_t)bufferSize + published - m_Writer.lapBase, bufferSize);
        if (end <= m_Writer.end)
            return;
    }
}

void ThreadedStreamBuffer::WriteStreamingData(const void* data, size_t size, size_t alignment, size_t step)
{
    WriteValueType<int32_t>((int32_t)size);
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
        m_Reader.end = ClampLimit(LoadPublishedWrite() - m_Reader.lapBase, m_Reader.bufferSize);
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
    const size_t bufferSize = m_Reader.bufferSize;
    int32_t failedChecks = 0;
    for (;;)
    {
        int64_t published = LoadPublishedWrite();
        m_Reader.end = ClampLimit(published - m_Reader.lapBase, bufferSize);
        if (end <= m_Reader.end)
            return;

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

        std::atomic_ref<int32_t>(m_ReaderWaiting).fetch_add(1, std::memory_order_seq_cst);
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

void ThreadedStreamBuffer::ReadStreamingData(void* destination, size_t size, size_t alignment, size_t step)
{
    ReadValueType<int32_t>();  // the length: the caller knows it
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
