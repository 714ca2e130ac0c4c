/*
 * Carries a byte stream from a writer to a reader through blocks that move between the block being
 * filled, a queue of readable blocks and a free list. Write queues a block once it is full, Read
 * copies from the queue by stream position without consuming anything, and ReleaseUpTo takes
 * blocks off the queue and lets a waiting writer go on. The queue and the free list have a mutex
 * each, and the two are not held together. Waits loop over a semaphore and test their condition
 * again after a wake-up, so a surplus signal costs one more pass. FinishWriting has to follow the
 * last Write, or the bytes of a partial block stay invisible to the reader.
 */
#include "Runtime/Files/Memory/RingBufferMemoryFileData.h"

#include <string.h>

#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
    bool LoadFlag(const bool& flag) { return __atomic_load_n(&flag, __ATOMIC_ACQUIRE); }
    void StoreFlag(bool& flag, bool value) { __atomic_store_n(&flag, value, __ATOMIC_RELEASE); }
}

RingBufferMemoryFileData::RingBufferMemoryFileData(MemLabelIdentifier label)
    : MemoryFileData(label)
    , m_Current(nullptr)
    , m_CurrentFill(0)
    , m_Queue(label)
    , m_ReleasedBytes(0)
    , m_BufferedBytes(0)
    , m_Free(label)
    , m_AllocatedBlocks(0)
    , m_MaxBlocks(kDefaultMaxBlocks)
    , m_Growable(true)
    , m_StopSpaceWait(false)
    , m_StopDataWait(false)
    , m_Finished(false)
    , m_Destroyed(false)
{
    m_Queue.reserve(kDefaultMaxBlocks);
    m_Free.reserve(kDefaultMaxBlocks);
}

RingBufferMemoryFileData::~RingBufferMemoryFileData()
{
    // Stored before the stop flags: SetWaiting(true) tests it and then leaves the stop flags set.
    StoreFlag(m_Destroyed, true);
    StoreFlag(m_StopSpaceWait, true);
    StoreFlag(m_StopDataWait, true);
    m_SpaceAvailable.Signal();
    m_DataAvailable.Signal();
    // A block belongs to exactly one of the current pointer, the queue and the free list, so these
    // three steps free it once.
    if (m_Current != nullptr)
        FreeWithLabel(m_Current, GetLabel());
    for (uint8_t* block : m_Queue)
        FreeWithLabel(block, GetLabel());
    for (uint8_t* block : m_Free)
        FreeWithLabel(block, GetLabel());
}

// Prefers a returned block, then a new one, then waits. Null means that the allocation failed or
// that space waits are stopped; a failed allocation is reported at once and not waited out. With
// growth off, a maximum of 4 and 4 blocks allocated, an empty free list makes the writer wait for
// ReleaseUpTo, SetMaxBlocks or SetGrowable.
uint8_t* RingBufferMemoryFileData::TakeFreeBlock()
{
    for (;;)
    {
        {
            Mutex::AutoLock lock(m_FreeMutex);
            if (!m_Free.empty())
            {
                uint8_t* block = m_Free.back();
                m_Free.pop_back();
                return block;
            }
            if (m_Growable || m_AllocatedBlocks < m_MaxBlocks)
            {
                void* block = AllocateWithLabel(kBlockSize, 16, GetLabel(), kAllocateOptionMayFail, __FILE__, __LINE__);
                // A failed allocation is not counted, so it uses up none of the maximum.
                if (block != nullptr)
                    ++m_AllocatedBlocks;
                return static_cast<uint8_t*>(block);
            }
        }
        // Tested after the free list and the allocation, so a stopped writer still gets a block
        // that is at hand. The wait below runs without the mutex, which ReleaseUpTo needs to hand
        // a block back.
        if (LoadFlag(m_StopSpaceWait))
            return nullptr;
        m_SpaceAvailable.Wait();
    }
}

// Returns the bytes taken, fewer than size when no block could be had. A first write of 40000
// bytes queues one block of 32768 and leaves 7232 in m_Current, where the reader can't see them
// until later writes fill the block or FinishWriting queues it.
uint64_t RingBufferMemoryFileData::Write(uint64_t, uint64_t size, const void* source)
{
    if (size == 0 || LoadFlag(m_Finished))
        return 0;
    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint64_t done = 0;
    while (done < size)
    {
        if (m_Current == nullptr)
        {
            m_Current = TakeFreeBlock();
            m_CurrentFill = 0;
            if (m_Current == nullptr)
                break;
        }
        // At least 1, because a full block leaves m_Current further down in the same pass; the
        // loop therefore makes progress each time.
        uint64_t count = kBlockSize - m_CurrentFill;
        if (count > size - done)
            count = size - done;
        memcpy(m_Current + m_CurrentFill, in + done, static_cast<size_t>(count));
        m_CurrentFill += count;
        done += count;
        if (m_CurrentFill == kBlockSize)
        {
            {
                // Block and byte count change under one lock, so the reader can't find bytes
                // counted whose block is not queued yet.
                Mutex::AutoLock lock(m_QueueMutex);
                m_Queue.push_back(m_Current);
                m_BufferedBytes += kBlockSize;
            }
            m_Current = nullptr;
            m_CurrentFill = 0;
            if (!LoadFlag(m_StopDataWait))
                m_DataAvailable.Signal();
        }
    }
    return done;
}

// Reading consumes nothing: the same position can be read again until ReleaseUpTo passes it. The
// result is short when the position was released, the stream ended or data waits are stopped.
uint64_t RingBufferMemoryFileData::Read(uint64_t position, uint64_t size, void* destination)
{
    if (size == 0)
        return 0;
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t done = 0;
    while (done < size)
    {
        const uint8_t* source = nullptr;
        uint64_t count = 0;
        bool finished;
        {
            Mutex::AutoLock lock(m_QueueMutex);
            const uint64_t at = position + done;
            if (at < m_ReleasedBytes)
                return done;
            const uint64_t relative = at - m_ReleasedBytes;
            if (relative < m_BufferedBytes)
            {
                // With 32768 bytes released, 40000 buffered and at = 70000, relative is 37232,
                // which gives index 1 and offset 4464. The block holds beyond = 7232 bytes, so
                // 2768 can be copied from it.
                const uint64_t index = relative / kBlockSize;
                const uint64_t offset = relative % kBlockSize;
                const uint64_t beyond = m_BufferedBytes - index * kBlockSize;  // the last block may be partial
                const uint64_t inBlock = (beyond < kBlockSize ? beyond : kBlockSize) - offset;
                count = inBlock < size - done ? inBlock : size - done;
                source = m_Queue[static_cast<size_t>(index)] + offset;
            }
            // Read under the lock: FinishWriting queues the last block and sets this together.
            finished = m_Finished;
        }
        if (source != nullptr)
        {
            // Only this thread releases blocks, so the queued block stays while it is copied.
            memcpy(out + done, source, static_cast<size_t>(count));
            done += count;
            continue;
        }
        // Reached only when nothing is buffered at this position, so queued bytes are still
        // delivered after the finish or a stop.
        if (finished || LoadFlag(m_StopDataWait))
            break;
        m_DataAvailable.Wait();
    }
    return done;
}

bool RingBufferMemoryFileData::WaitForMoreThan(uint64_t size)
{
    for (;;)
    {
        {
            Mutex::AutoLock lock(m_QueueMutex);
            // Compares the stream's total length, released bytes included, not the unread amount.
            // It comes before the finish test, so a finished stream that is long enough still
            // answers true.
            if (m_ReleasedBytes + m_BufferedBytes > size)
                return true;
            if (m_Finished)
                return false;
        }
        if (LoadFlag(m_StopDataWait))
            return false;
        // Every queued block, the finish and a stop signal once: a wake-up re-checks.
        m_DataAvailable.Wait();
    }
}

// Frees whole blocks from the front. With three full blocks queued from position 0,
// ReleaseUpTo(70000) drops those ending at 32768 and 65536 and keeps the one ending at 98304.
void RingBufferMemoryFileData::ReleaseUpTo(uint64_t position)
{
    for (;;)
    {
        uint8_t* block = nullptr;
        {
            Mutex::AutoLock lock(m_QueueMutex);
            if (m_Queue.empty())
                return;
            // Only the last block of a finished stream can be partial, so the front block is full
            // unless fewer than kBlockSize bytes remain.
            const uint64_t length = m_BufferedBytes < kBlockSize ? m_BufferedBytes : kBlockSize;
            if (m_ReleasedBytes + length > position)
                return;
            block = m_Queue.front();
            m_Queue.erase(m_Queue.begin());
            m_ReleasedBytes += length;
            m_BufferedBytes -= length;
        }
        {
            Mutex::AutoLock lock(m_FreeMutex);
            // Blocks made while the ring could grow go back once it may not.
            if (!m_Growable && m_AllocatedBlocks > m_MaxBlocks)
            {
                FreeWithLabel(block, GetLabel());
                --m_AllocatedBlocks;
            }
            else
            {
                m_Free.push_back(block);
            }
        }
        if (!LoadFlag(m_StopSpaceWait))
            m_SpaceAvailable.Signal();
    }
}

// A second call finds m_Current null and only signals again.
void RingBufferMemoryFileData::FinishWriting()
{
    uint8_t* unused = nullptr;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        if (m_Current != nullptr && m_CurrentFill != 0)
        {
            m_Queue.push_back(m_Current);
            m_BufferedBytes += m_CurrentFill;
        }
        else
        {
            unused = m_Current;
        }
        m_Current = nullptr;
        m_CurrentFill = 0;
        m_Finished = true;
    }
    if (unused != nullptr)
    {
        Mutex::AutoLock lock(m_FreeMutex);
        m_Free.push_back(unused);
    }
    if (!LoadFlag(m_StopDataWait))
        m_DataAvailable.Signal();
}

void RingBufferMemoryFileData::SetWaiting(bool enabled)
{
    if (!enabled)
    {
        // The flags are set before the signals; a thread woken first would find no reason to leave
        // and wait again.
        StoreFlag(m_StopSpaceWait, true);
        StoreFlag(m_StopDataWait, true);
        m_SpaceAvailable.Signal();
        m_DataAvailable.Signal();
    }
    else if (!LoadFlag(m_Destroyed))
    {
        StoreFlag(m_StopSpaceWait, false);
        StoreFlag(m_StopDataWait, false);
    }
}

void RingBufferMemoryFileData::SetMaxBlocks(uint32_t count)
{
    {
        Mutex::AutoLock lock(m_FreeMutex);
        if (count <= m_MaxBlocks)
            return;
        m_MaxBlocks = count;
    }
    m_SpaceAvailable.Signal();  // a waiting writer may allocate now
}

void RingBufferMemoryFileData::SetGrowable(bool growable)
{
    {
        Mutex::AutoLock lock(m_FreeMutex);
        m_Growable = growable;
        // Only idle blocks can be freed here. With 7 allocated, a maximum of 4 and 2 free, the
        // count drops to 5, and ReleaseUpTo frees the next block that comes back.
        while (!growable && m_AllocatedBlocks > m_MaxBlocks && !m_Free.empty())
        {
            FreeWithLabel(m_Free.back(), GetLabel());
            m_Free.pop_back();
            --m_AllocatedBlocks;
        }
    }
    if (growable)
        m_SpaceAvailable.Signal();
}

// Counts the blocks being filled, queued and free together.
uint32_t RingBufferMemoryFileData::GetAllocatedBlockCount()
{
    Mutex::AutoLock lock(m_FreeMutex);
    return m_AllocatedBlocks;
}

// Bytes still in the writer's current block are not included until that block is queued.
uint64_t RingBufferMemoryFileData::GetSize()
{
    Mutex::AutoLock lock(m_QueueMutex);
    return m_ReleasedBytes + m_BufferedBytes;
}

bool RingBufferMemoryFileData::LockData(void*& data)
{
    data = nullptr;
    return false;
}

void RingBufferMemoryFileData::UnlockData(void*) {}

void RingBufferMemoryFileData::SetLength(uint64_t) {}

MemoryFileData* RingBufferMemoryFileData::Clone()
{
    return nullptr;
}
