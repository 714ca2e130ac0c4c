#pragma once
// [SECTION] ThreadedStreamBuffer
// A byte stream from one writer to one reader. Modes:
//   kModeThreaded (0)  a ring buffer between two threads; each side spins, then sleeps
//   kModeReadOnly (1)  a reader over bytes the buffer does not own (recorded streams)
//   kModeGrowable (2)  one thread records and later reads; storage grows, never wraps
//
// Writer: reserve with GetWriteDataPointer / WriteValueType, then WriteSubmitData to
// publish. Reader: take with GetReadDataPointer / ReadValueType, then ReadReleaseData
// to hand the space back. Both sides must ask for the same sizes and alignments in
// the same order: an item that would cross the end of the ring starts the next lap at
// offset 0 on both sides. Large data goes through Write/ReadStreamingData in chunks.
// The reader sees only submitted bytes, so a writer submits before its unsubmitted
// bytes could fill the ring. A single reservation larger than the ring, and a read past
// the submitted bytes of a read-only or growable buffer (nobody else will write them),
// are programming errors that stop the process.
//
// Totals (published positions and lap bases) are 64-bit: a long-running stream passes
// 2^31 bytes within minutes.

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <atomic>

#include "Runtime/Core/Memory/MemoryLabels.h"

class Semaphore;

class ThreadedStreamBuffer
{
public:
    enum Mode
    {
        kModeThreaded = 0,
        kModeReadOnly = 1,
        kModeGrowable = 2,
    };
    typedef void (*WaitHook)(bool aboutToSleep);  // true before sleeping, false after
    typedef bool (*PollHook)();                   // true: it did useful work

    ThreadedStreamBuffer();
    virtual ~ThreadedStreamBuffer();
    ThreadedStreamBuffer(const ThreadedStreamBuffer&) = delete;
    ThreadedStreamBuffer& operator=(const ThreadedStreamBuffer&) = delete;

    // [SECTION] Lifecycle
    // Registers the process for the system barrier threaded buffers publish with (Create
    // does it at its first call otherwise). While the process has a single thread the
    // registration is immediate; once it has more, the system first waits for every
    // processor to pass a quiescent point, tens of milliseconds on a busy machine. So a
    // program calls this first thing in main, before it starts any thread.
    static void RegisterProcessBarrierEarly();
    void Create(int mode, size_t size, MemLabelIdentifier label);
    void CreateReadOnly(const void* data, size_t size);
    void ResetGrowable();  // rewinds a growable buffer for reuse
    void Destroy();        // back to the constructed state
    virtual void ResetState();

    // [SECTION] Writer
    // Room for size bytes at a multiple of alignment (alignments above 4 only).
    void* GetWriteDataPointer(size_t size, size_t alignment)
    {
        size_t start = AlignedPosition(m_Writer.position, alignment);
        size_t end = start + size;
        if (end + (size_t)m_WriterReserve > m_Writer.end)
            HandleWriteOverflow(start, end);
        m_Writer.position = end;
        return m_Writer.buffer + start;
    }
    template<class T> void WriteValueType(const T& value)
    {
        memcpy(GetWriteDataPointer(sizeof(T), alignof(T)), &value, sizeof(T));
    }
    // The writer's next byte, and in available how many bytes from there take no wrap,
    // wait or growth. Items stored in that room where their reservations would put them
    // (the storage is 64-byte aligned, so an aligned offset is an aligned address) and
    // then committed with AdvanceWritePosition read back as if reserved one by one.
    char* GetWriteRoom(size_t& available) const
    {
        const size_t limit = m_Writer.end - (size_t)m_WriterReserve;
        available = m_Writer.end >= (size_t)m_WriterReserve && limit > m_Writer.position ? limit - m_Writer.position : 0;
        return m_Writer.buffer + m_Writer.position;
    }
    void AdvanceWritePosition(size_t size) { m_Writer.position += size; }
    // Publishes everything written so far. The usual case, the process-wide barrier there
    // (ThreadedStreamBuffer.cpp), is a release store and a look at the reader's flag.
    void WriteSubmitData()
    {
        if (!m_CheapPublish)
        {
            PublishWrite();
            return;
        }
        std::atomic_ref<int64_t>(m_PublishedWritePosition)
            .store(m_Writer.lapBase + (int64_t)m_Writer.position, std::memory_order_release);
        if (std::atomic_ref<int32_t>(m_ReaderWaiting).load(std::memory_order_relaxed) != 0)
            WakeReader();
    }
    // A block of size bytes in chunks of at most step bytes, each published at once.
    void WriteStreamingData(const void* data, size_t size, size_t alignment = 4, size_t step = 4096);

    // [SECTION] Reader
    void* GetReadDataPointer(size_t size, size_t alignment)
    {
        size_t start = AlignedPosition(m_Reader.position, alignment);
        size_t end = start + size;
        if (end > m_Reader.end)
            HandleReadOverflow(start, end);
        m_Reader.position = end;
        return m_Reader.buffer + start;
    }
    template<class T> T ReadValueType()
    {
        T value;
        memcpy((void*)&value, GetReadDataPointer(sizeof(T), alignof(T)), sizeof(T));
        return value;
    }
    void ReadReleaseData();  // hands everything read so far back to the writer
    // The reader's total so far, a mark for ReadReleaseDataUpTo: a reader still using
    // items it took in place hands back only the bytes before them, or the writer may
    // write over them. A mark at or below what was already handed back changes nothing.
    int64_t GetReadTotal() const { return m_Reader.lapBase + (int64_t)m_Reader.position; }
    void ReadReleaseDataUpTo(int64_t total);
    // The mirror of WriteStreamingData; a null destination consumes without copying.
    void ReadStreamingData(void* destination, size_t size, size_t alignment = 4, size_t step = 4096);

    // [SECTION] Queries and hooks
    void* GetReadBuffer() const { return m_Reader.buffer; }
    // Mode 2: bytes recorded; otherwise the inline-size limit (0).
    size_t GetRecordedSize() const { return m_Mode == kModeGrowable ? m_Writer.position : (size_t)m_InlineSizeLimit; }
    int GetInlineSizeLimitHalf() const { return m_InlineSizeLimit / 2; }
    // Seconds the writer slept waiting for space (writer thread), and the reader waiting
    // for data (reader thread).
    double GetWriterWaitSeconds() const { return m_WriterWaitSeconds; }
    void ResetWriterWaitSeconds() { m_WriterWaitSeconds = 0.0; }
    double GetReaderWaitSeconds() const { return m_ReaderWaitSeconds; }
    void ResetReaderWaitSeconds() { m_ReaderWaitSeconds = 0.0; }
    int GetMode() const { return m_Mode; }

    void SetReaderWaitHook(WaitHook hook) { m_ReaderWaitHook = hook; }
    void SetWriterWaitHook(WaitHook hook) { m_WriterWaitHook = hook; }
    // Called while the reader spins; the reader yields when it answers false.
    void SetReaderPollHook(PollHook hook) { m_ReaderPollHook = hook; }

private:
    friend struct ThreadedStreamBufferTestAccess;

    // One side's private state, on its own pair of cache lines: the processor fetches
    // lines in pairs, so a neighbour one line away is still shared.
    struct alignas(128) Side
    {
        size_t position;   // offset of the next byte
        size_t end;        // reader: data known to be there; writer: space known free
        int64_t lapBase;   // bytes of all completed laps
        size_t bufferSize;
        char* buffer;
        // Writer: the tail its last wrap skipped, as totals. Once the reader has released
        // everything before it, the tail (which holds nothing) counts as released too.
        int64_t skippedFrom;
        int64_t skippedTo;
    };

    static size_t AlignedPosition(size_t position, size_t alignment)
    {
        return alignment > 4 ? (position + alignment - 1) & ~(alignment - 1) : position;
    }

    void HandleWriteOverflow(size_t& start, size_t& end);
    void HandleReadOverflow(size_t& start, size_t& end);
    void GrowStorage(size_t start, size_t end);
    void WaitForSpace(size_t end, bool allSubmitted);
    size_t FreeLimit(int64_t publishedRead) const;
    size_t DataLimit(int64_t publishedWrite) const;
    void WaitForData(size_t end);
    void LetWriterGetAhead(size_t end, int64_t published);
    void WakeReader();
    void WakeWriter();
    void Publish(int64_t& published, int64_t total, int32_t& otherWaiting, bool reader);
    void PublishWrite();
    void RaiseWaiting(int32_t& waiting);
    int64_t LoadPublishedRead() const;
    int64_t LoadPublishedWrite() const;

    int32_t m_Mode;
    char* m_Storage;              // owned in modes 0 and 2
    int32_t m_InlineSizeLimit;    // 0; nothing sets it
    int32_t m_WriterReserve;      // bytes kept free at the end of the writer's window; 0
    int32_t m_GrowthStep;         // minimum growth of a growable buffer
    int32_t m_SpinCount;          // failed checks before a side sleeps
    Semaphore* m_WriterSemaphore; // mode 0
    Semaphore* m_ReaderSemaphore; // mode 0
    int32_t m_WriterWaiting;      // 1 while the writer is (about to be) asleep
    int32_t m_ReaderWaiting;
    bool m_CheapPublish;          // mode 0 with the process-wide barrier (ThreadedStreamBuffer.cpp)
    double m_ReaderWaitSeconds;
    double m_WriterWaitSeconds;
    MemLabelIdentifier m_Label;   // of the owned storage
    // Each in its own pair of lines (see Side).
    alignas(128) int64_t m_PublishedReadPosition;   // reader lap base + position, released
    alignas(128) int64_t m_PublishedWritePosition;  // writer lap base + position, submitted
    Side m_Reader;
    Side m_Writer;
    alignas(128) WaitHook m_ReaderWaitHook;
    WaitHook m_WriterWaitHook;
    PollHook m_ReaderPollHook;
};
