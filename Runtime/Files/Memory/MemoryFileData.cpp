/*
 * Stores the bytes of memory files in two ways: one contiguous block that is moved when it must
 * grow, or a list of equal blocks allocated when first written. Both keep size and storage under a
 * mutex, which reads, writes and length changes take for the whole call. Locking the data keeps
 * that mutex held until the matching unlock, so the pointer handed out stays valid in between.
 * Gaps left by writing or growing past the end read as zeros in both.
 */
#include "Runtime/Files/Memory/MemoryFileData.h"

#include <string.h>

#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
    void* AllocateQuietly(uint64_t size, MemLabelIdentifier label)
    {
        // Where size_t has 32 bits, a larger request would be cut by the cast and give a block
        // that is too small.
        if (size > SIZE_MAX)
            return nullptr;
        return AllocateWithLabel(static_cast<size_t>(size), 16, label, kAllocateOptionMayFail, __FILE__, __LINE__);
    }

    // Bytes of a [position, position + size) request that fit below 2^64.
    uint64_t ClampToAddressSpace(uint64_t position, uint64_t size)
    {
        // Keeps position + size from wrapping: at position UINT64_MAX - 10 a request of 100
        // becomes 10.
        return size > UINT64_MAX - position ? UINT64_MAX - position : size;
    }
}

// [SECTION] SingleBlockMemoryFileData

SingleBlockMemoryFileData::SingleBlockMemoryFileData(MemLabelIdentifier label, void* buffer, uint64_t size,
                                                     bool takeOwnership)
    : MemoryFileData(label), m_Data(nullptr), m_Size(0), m_Capacity(0), m_Owned(true)
{
    // An owned buffer is taken even with size 0, so that the destructor frees it; it must come
    // from the allocator under this label. A borrowed one of size 0 is ignored and the data starts
    // empty and growable.
    if (buffer != nullptr && (size != 0 || takeOwnership))
    {
        m_Data = static_cast<uint8_t*>(buffer);
        m_Size = size;
        m_Capacity = size;
        m_Owned = takeOwnership;
    }
    else if (size != 0)
    {
        // Without a buffer the size is only a reservation: the capacity grows, m_Size stays 0.
        Grow(size);
    }
}

SingleBlockMemoryFileData::SingleBlockMemoryFileData(MemLabelIdentifier label, uint64_t reserve)
    : MemoryFileData(label), m_Data(nullptr), m_Size(0), m_Capacity(0), m_Owned(true)
{
    if (reserve != 0)
        Grow(reserve);
}

SingleBlockMemoryFileData::~SingleBlockMemoryFileData()
{
    if (m_Owned && m_Data != nullptr)
        FreeWithLabel(m_Data, GetLabel());
}

// Moves the contents to a new owned block; the capacity must not be below m_Size. The old block is
// replaced only after the allocation succeeded, so a failure changes nothing. A borrowed buffer is
// copied from but not freed, and from then on the data is independent of it.
bool SingleBlockMemoryFileData::Grow(uint64_t capacity)
{
    uint8_t* block = static_cast<uint8_t*>(AllocateQuietly(capacity, GetLabel()));
    if (block == nullptr)
        return false;
    if (m_Size != 0)
        memcpy(block, m_Data, static_cast<size_t>(m_Size));
    if (m_Owned && m_Data != nullptr)
        FreeWithLabel(m_Data, GetLabel());
    m_Data = block;
    m_Capacity = capacity;
    m_Owned = true;
    return true;
}

bool SingleBlockMemoryFileData::LockData(void*& data)
{
    m_Mutex.Lock();
    // Empty data gives null with true, and the mutex is held then too, so UnlockData is still
    // required.
    data = m_Size != 0 ? m_Data : nullptr;
    return true;
}

void SingleBlockMemoryFileData::UnlockData(void*)
{
    m_Mutex.Unlock();
}

uint64_t SingleBlockMemoryFileData::Read(uint64_t position, uint64_t size, void* destination)
{
    Mutex::AutoLock lock(m_Mutex);
    if (position >= m_Size)
        return 0;
    const uint64_t count = size < m_Size - position ? size : m_Size - position;
    memcpy(destination, m_Data + position, static_cast<size_t>(count));
    return count;
}

uint64_t SingleBlockMemoryFileData::Write(uint64_t position, uint64_t size, const void* source)
{
    Mutex::AutoLock lock(m_Mutex);
    size = ClampToAddressSpace(position, size);
    if (!m_Owned)
    {
        // Borrowed bytes are written in place and never grow.
        if (position >= m_Capacity)
            return 0;
        if (size > m_Capacity - position)
            size = m_Capacity - position;
    }
    if (size == 0)
        return 0;
    const uint64_t end = position + size;
    // Doubling keeps repeated small appends from copying each time: with capacity 100, an end of
    // 150 gives 200, an end of 500 gives 500.
    if (end > m_Capacity)
    {
        const uint64_t doubled = m_Capacity <= UINT64_MAX / 2 ? 2 * m_Capacity : UINT64_MAX;
        if (!Grow(doubled > end ? doubled : end))
            return 0;
    }
    // Bytes between the old end and position may be left over from before a cut or never set by
    // Grow, so they are cleared.
    if (position > m_Size)
        memset(m_Data + m_Size, 0, static_cast<size_t>(position - m_Size));
    memcpy(m_Data + position, source, static_cast<size_t>(size));
    if (end > m_Size)
        m_Size = end;
    return size;
}

void SingleBlockMemoryFileData::SetLength(uint64_t size)
{
    Mutex::AutoLock lock(m_Mutex);
    if (size > m_Capacity && !Grow(size))
        return;
    // A borrowed buffer of 100 cut to 40 and then set to 80 still fits its capacity, yet it is
    // first copied to an owned block, so clearing bytes 40 to 79 does not touch the caller's
    // memory.
    if (size > m_Size)
    {
        if (!m_Owned && !Grow(size))  // the caller's bytes are never extended
            return;
        memset(m_Data + m_Size, 0, static_cast<size_t>(size - m_Size));
    }
    m_Size = size;
}

uint64_t SingleBlockMemoryFileData::GetSize()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Size;
}

MemoryFileData* SingleBlockMemoryFileData::Clone()
{
    Mutex::AutoLock lock(m_Mutex);
    SingleBlockMemoryFileData* copy = MORVA_NEW(SingleBlockMemoryFileData, GetLabel())(GetLabel(), m_Size);
    // If the reservation in the constructor failed, Write tries to grow again; a short count then
    // drops the copy.
    if (m_Size != 0 && copy->Write(0, m_Size, m_Data) != m_Size)
    {
        copy->Release();
        return nullptr;
    }
    return copy;
}

// [SECTION] MultiBlocksMemoryFileData

MultiBlocksMemoryFileData::MultiBlocksMemoryFileData(MemLabelIdentifier label, uint64_t blockSize)
    : MemoryFileData(label)
    , m_BlockSize(blockSize != 0 ? blockSize : kMemoryFileBlockSize)
    , m_Blocks(nullptr)
    , m_BlockCount(0)
    , m_BlockCapacity(0)
    , m_Size(0)
{
    ReserveBlockList(64);
}

MultiBlocksMemoryFileData::~MultiBlocksMemoryFileData()
{
    for (size_t i = 0; i < m_BlockCount; ++i)
        if (m_Blocks[i] != nullptr)
            FreeWithLabel(m_Blocks[i], GetLabel());
    if (m_Blocks != nullptr)
        FreeWithLabel(m_Blocks, GetLabel());
}

// Makes room for count slots without setting them. Whoever raises m_BlockCount must null the new
// slots first, since a non-null slot is taken for a block to read or free.
bool MultiBlocksMemoryFileData::ReserveBlockList(size_t count)
{
    if (count <= m_BlockCapacity)
        return true;
    if (count > SIZE_MAX / sizeof(uint8_t*))
        return false;
    void* list = ReallocateWithLabel(m_Blocks, count * sizeof(uint8_t*), 16, GetLabel(), kAllocateOptionMayFail,
                                     __FILE__, __LINE__);
    if (list == nullptr)
        return false;
    m_Blocks = static_cast<uint8_t**>(list);
    m_BlockCapacity = count;
    return true;
}

// Returns the block at index, extending the list and allocating the block if needed. Callers hold
// the mutex, or own a copy nobody else sees yet. Null means out of memory; the slot then stays
// null and still reads as zeros.
uint8_t* MultiBlocksMemoryFileData::BlockForWrite(size_t index)
{
    if (index >= m_BlockCount)
    {
        if (!ReserveBlockList(index + 1))
            return nullptr;
        for (size_t i = m_BlockCount; i <= index; ++i)
            m_Blocks[i] = nullptr;
        m_BlockCount = index + 1;
    }
    if (m_Blocks[index] == nullptr)
    {
        uint8_t* block = static_cast<uint8_t*>(AllocateQuietly(m_BlockSize, GetLabel()));
        if (block == nullptr)
            return nullptr;
        // A write may cover only part of the block, and the rest must read as zeros.
        memset(block, 0, static_cast<size_t>(m_BlockSize));
        m_Blocks[index] = block;
    }
    return m_Blocks[index];
}

bool MultiBlocksMemoryFileData::LockData(void*& data)
{
    m_Mutex.Lock();
    data = nullptr;
    if (m_Size == 0)
        return true;
    // Contents that fit one block are handed out in place, so changes reach the file. Larger
    // contents are joined in a temporary copy, and changes to that are dropped at unlock.
    if (m_Size <= m_BlockSize)
    {
        data = BlockForWrite(0);  // a length set without writes has no block yet
    }
    else
    {
        data = AllocateQuietly(m_Size, GetLabel());
        // Read locks m_Mutex again on this thread, so the mutex has to be recursive.
        if (data != nullptr)
            Read(0, m_Size, data);
    }
    if (data == nullptr)
    {
        // After false the mutex is already free, so UnlockData must not follow.
        m_Mutex.Unlock();
        return false;
    }
    return true;
}

void MultiBlocksMemoryFileData::UnlockData(void* data)
{
    // A pointer other than block 0 is the temporary copy made by LockData.
    if (data != nullptr && (m_BlockCount == 0 || data != m_Blocks[0]))
        FreeWithLabel(data, GetLabel());
    m_Mutex.Unlock();
}

uint64_t MultiBlocksMemoryFileData::Read(uint64_t position, uint64_t size, void* destination)
{
    Mutex::AutoLock lock(m_Mutex);
    if (position >= m_Size)
        return 0;
    const uint64_t count = size < m_Size - position ? size : m_Size - position;
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t done = 0;
    while (done < count)
    {
        const uint64_t at = position + done;
        const uint64_t index = at / m_BlockSize;
        const uint64_t offset = at % m_BlockSize;
        // With blocks of 8192, reading 500 bytes at 8000 takes 192 from block 0, then 308 from the
        // start of block 1.
        uint64_t chunk = m_BlockSize - offset;
        if (chunk > count - done)
            chunk = count - done;
        // Inside the size, a block never written (or past the list after SetLength) is zeros.
        if (index < m_BlockCount && m_Blocks[index] != nullptr)
            memcpy(out + done, m_Blocks[index] + offset, static_cast<size_t>(chunk));
        else
            memset(out + done, 0, static_cast<size_t>(chunk));
        done += chunk;
    }
    return count;
}

uint64_t MultiBlocksMemoryFileData::Write(uint64_t position, uint64_t size, const void* source)
{
    Mutex::AutoLock lock(m_Mutex);
    size = ClampToAddressSpace(position, size);
    if (size == 0)
        return 0;
    // An end exactly on a block boundary lists one slot more than it fills: 8192 bytes at 0 give 2
    // slots, the second left null.
    const uint64_t needed = (position + size) / m_BlockSize + 1;
    if (needed > SIZE_MAX / sizeof(uint8_t*))
        return 0;
    if (needed > m_BlockCount)
    {
        const size_t count = static_cast<size_t>(needed);
        if (count > m_BlockCapacity)
        {
            const size_t grown = m_BlockCapacity <= SIZE_MAX / 2 / sizeof(uint8_t*) ? 2 * m_BlockCapacity : count;
            // From capacity 64, 65 slots ask for 128; if that much cannot be had, exactly 65 is
            // tried.
            if (!ReserveBlockList(grown > count ? grown : count) && !ReserveBlockList(count))
                return 0;
        }
        for (size_t i = m_BlockCount; i < count; ++i)
            m_Blocks[i] = nullptr;
        m_BlockCount = count;
    }
    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint64_t written = 0;
    while (written < size)
    {
        const uint64_t at = position + written;
        const uint64_t offset = at % m_BlockSize;
        uint64_t chunk = m_BlockSize - offset;
        if (chunk > size - written)
            chunk = size - written;
        uint8_t* block = BlockForWrite(static_cast<size_t>(at / m_BlockSize));
        // Out of memory partway: the blocks already filled count, and the size grows only to cover
        // them.
        if (block == nullptr)
            break;
        memcpy(block + offset, in + written, static_cast<size_t>(chunk));
        written += chunk;
    }
    if (written != 0 && position + written > m_Size)
        m_Size = position + written;
    return written;
}

void MultiBlocksMemoryFileData::SetLength(uint64_t size)
{
    Mutex::AutoLock lock(m_Mutex);
    // Rounded up: with blocks of 8192, size 10000 keeps 2 blocks and its tail is 1808, so bytes
    // 1808 to 8191 of block 1 are cleared below. Growing allocates nothing.
    const uint64_t keep = size / m_BlockSize + (size % m_BlockSize != 0 ? 1 : 0);
    for (size_t i = static_cast<size_t>(keep < m_BlockCount ? keep : m_BlockCount); i < m_BlockCount; ++i)
    {
        if (m_Blocks[i] != nullptr)
            FreeWithLabel(m_Blocks[i], GetLabel());
    }
    if (keep < m_BlockCount)
        m_BlockCount = static_cast<size_t>(keep);
    // Bytes past the size stay zero, so growing again never brings old bytes back.
    const uint64_t tail = size % m_BlockSize;
    // A nonzero tail means keep is at least 1, so keep - 1 cannot wrap.
    if (size < m_Size && tail != 0 && keep - 1 < m_BlockCount && m_Blocks[keep - 1] != nullptr)
        memset(m_Blocks[keep - 1] + tail, 0, static_cast<size_t>(m_BlockSize - tail));
    m_Size = size;
}

uint64_t MultiBlocksMemoryFileData::GetSize()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Size;
}

MemoryFileData* MultiBlocksMemoryFileData::Clone()
{
    Mutex::AutoLock lock(m_Mutex);
    MultiBlocksMemoryFileData* copy = MORVA_NEW(MultiBlocksMemoryFileData, GetLabel())(GetLabel(), m_BlockSize);
    bool ok = copy->ReserveBlockList(m_BlockCount);
    for (size_t i = 0; ok && i < m_BlockCount; ++i)
    {
        copy->m_Blocks[i] = nullptr;
        // The count rises one slot at a time, after the slot is nulled, so releasing a half-made
        // copy frees only real blocks. Null slots stay null in the copy.
        copy->m_BlockCount = i + 1;
        if (m_Blocks[i] == nullptr)
            continue;
        uint8_t* block = copy->BlockForWrite(i);
        if (block == nullptr)
            ok = false;
        else
            memcpy(block, m_Blocks[i], static_cast<size_t>(m_BlockSize));
    }
    if (!ok)
    {
        copy->Release();
        return nullptr;
    }
    copy->m_Size = m_Size;
    return copy;
}

size_t MultiBlocksMemoryFileData::CountAllocatedBlocks()
{
    Mutex::AutoLock lock(m_Mutex);
    size_t count = 0;
    for (size_t i = 0; i < m_BlockCount; ++i)
        count += m_Blocks[i] != nullptr;
    return count;
}

size_t MultiBlocksMemoryFileData::GetBlockListCapacity()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_BlockCapacity;
}
