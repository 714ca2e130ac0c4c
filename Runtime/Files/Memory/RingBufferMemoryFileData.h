#pragma once
// [SECTION] A stream of bytes from one writer thread to one reader thread.
// The writer appends into 32768-byte blocks; a full block is queued for the reader, who
// reads at stream positions and hands blocks back with ReleaseUpTo, so they are reused.
// Without growth at most the maximum block count exists and a writer that needs another
// waits for the reader; a reader asking for bytes not written yet waits for the writer.
//
// - Reads before the released position, and positions of the write, are ignored: the
//   stream only moves forward.
// - FinishWriting queues the last partial block; reads then end at the stream's end.
// - SetWaiting(false) releases every waiting call at once and makes later waits return
//   at once (reads short, writes short) until SetWaiting(true).
// - No contiguous view (LockData false) and no copy (Clone null).

#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Files/Memory/MemoryFileData.h"

class RingBufferMemoryFileData : public MemoryFileData
{
public:
    enum : uint64_t
    {
        kBlockSize = 32768,
        kDefaultMaxBlocks = 4,
    };

    explicit RingBufferMemoryFileData(MemLabelIdentifier label);
    ~RingBufferMemoryFileData() override;

    bool LockData(void*& data) override;
    void UnlockData(void* data) override;
    uint64_t Read(uint64_t position, uint64_t size, void* destination) override;
    uint64_t Write(uint64_t position, uint64_t size, const void* source) override;
    void SetLength(uint64_t size) override;
    // Released plus queued bytes.
    uint64_t GetSize() override;
    MemoryFileData* Clone() override;

    // Drops the queued blocks that end at or before position.
    void ReleaseUpTo(uint64_t position);
    // Reader side: sleeps until more than size bytes are readable. False, at once or when
    // it happens, when no more can come: the writing finished with no more than size, or
    // waits are stopped.
    bool WaitForMoreThan(uint64_t size);
    void FinishWriting();
    void SetWaiting(bool enabled);
    // Raises the maximum; never lowers it.
    void SetMaxBlocks(uint32_t count);
    // Growable (as created): no maximum. Once it may not grow, blocks beyond the maximum
    // are freed as they come back.
    void SetGrowable(bool growable);

    uint32_t GetAllocatedBlockCount();

private:
    uint8_t* TakeFreeBlock();

    // Writer side: only the writer thread touches these.
    uint8_t* m_Current;
    uint64_t m_CurrentFill;

    Mutex m_QueueMutex;             // guards the queue and both counters
    dynamic_array<uint8_t*> m_Queue;
    uint64_t m_ReleasedBytes;
    uint64_t m_BufferedBytes;

    Mutex m_FreeMutex;              // guards the free list and the block counts
    dynamic_array<uint8_t*> m_Free;
    uint32_t m_AllocatedBlocks;
    uint32_t m_MaxBlocks;
    bool m_Growable;

    Semaphore m_SpaceAvailable;
    Semaphore m_DataAvailable;
    // Read and written by both threads: atomics (__atomic builtins).
    bool m_StopSpaceWait;
    bool m_StopDataWait;
    bool m_Finished;
    bool m_Destroyed;
};
