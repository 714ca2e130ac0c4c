/*
 * Serves a file to its reader as blocks of a fixed size, keeping two of them in memory. A lock is
 * answered from a slot that already holds the block when possible; otherwise the slow path fills a
 * slot, starts the following block in the other one and only then waits. Large reads go straight
 * to the caller's memory through a request of their own. Whatever cannot be read is handed over as
 * zeros, so callers get no error value.
 */
#include "Runtime/Objects/Serialize/FileCacherRead.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Files/FileOperations.h"

FileCacherRead::FileCacherRead(const char* path, size_t blockSize, int)
    : m_BlockSize(blockSize), m_FileSize(0), m_Path(PathToAbsolutePath(path))
{
    m_FileSize = ::GetFileLength(m_Path.c_str());
    for (Slot& slot : m_Slots)
    {
        slot.buffer = static_cast<uint8_t*>(AllocateOrAbort(blockSize, 16, kMemFile, __FILE__, __LINE__));
        slot.block = -1;
        slot.locked = 0;
        slot.expected = 0;
        slot.request.path = m_Path;
    }
    m_DirectRequest.path = m_Path;
}

// A request still in flight may write into its buffer, so each one is waited for before the memory
// is released.
FileCacherRead::~FileCacherRead()
{
    for (Slot& slot : m_Slots)
    {
        AsyncReadManager::WaitForCompletion(slot.request);
        FreeWithLabel(slot.buffer, kMemFile);
    }
    AsyncReadManager::WaitForCompletion(m_DirectRequest);
}

void FileCacherRead::Issue(Slot& slot, int32_t block)
{
    const uint64_t offset = (uint64_t)block * m_BlockSize;
    slot.block = block;
    // A block wholly past the end is recorded without a read, so locking it gives begin == end.
    // With 10000 bytes and blocks of 4096, block 2 expects 1808 bytes and block 3 expects none.
    if (offset >= m_FileSize)
    {
        slot.expected = 0;
        return;
    }
    const uint64_t left = m_FileSize - offset;
    slot.expected = left < m_BlockSize ? left : m_BlockSize;
    slot.request.buffer = slot.buffer;
    slot.request.size = slot.expected;
    slot.request.offset = offset;
    slot.request.kind = kFileReadBytes;
    AsyncReadManager::Submit(slot.request);
}

void FileCacherRead::Complete(Slot& slot)
{
    if (InProgress(slot))
        AsyncReadManager::WaitForCompletion(slot.request);
    if (slot.request.GetStatus() == kFileReadFailed && slot.expected != 0)
        memset(slot.buffer, 0, (size_t)slot.expected);
}

void FileCacherRead::LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end)
{
    // The common lock, of a block read already whose successor is read ahead (or cannot
    // be), changes nothing but the lock: what the slow path would do.
    Slot* slot = &m_Slots[1];
    const Slot* other = &m_Slots[0];
    if (slot->block != block)
    {
        slot = &m_Slots[0];
        other = &m_Slots[1];
    }
    if (__builtin_expect(slot->block == block, 1))
    {
        const int32_t status = slot->request.GetStatus();
        // A failed read is not accepted here, because the slow path has to zero its buffer first.
        if ((status == kFileReadComplete || status == kFileReadNotQueued) &&
            (other->block == block + 1 || other->locked != 0 || InProgress(*other)))
        {
            slot->locked = 1;
            *begin = slot->buffer;
            *end = slot->buffer + slot->expected;
            return;
        }
    }
    LockCacheBlockSlow(block, begin, end);
}

void FileCacherRead::LockCacheBlockSlow(int32_t block, uint8_t** begin, uint8_t** end)
{
    int chosen = -1;
    for (int i = 0; i < kSlotCount; ++i)
    {
        if (m_Slots[i].block == block)
            chosen = i;
    }
    if (chosen < 0)
    {
        for (int i = 0; i < kSlotCount; ++i)
        {
            if (!InProgress(m_Slots[i]))
                chosen = i;
        }
        // Both slots are busy, so slot 0 is waited for before its buffer is reused.
        if (chosen < 0)
        {
            Complete(m_Slots[0]);
            chosen = 0;
        }
        Issue(m_Slots[chosen], block);
    }
    Slot& other = m_Slots[1 - chosen];
    // Issued before the wait below, so both reads can be under way together. A locked slot is left
    // alone because its bytes have been handed out.
    if (!InProgress(other) && other.block != block + 1 && other.locked == 0)
        Issue(other, block + 1);

    Slot& slot = m_Slots[chosen];
    Complete(slot);
    slot.locked = 1;
    *begin = slot.buffer;
    *end = slot.buffer + slot.expected;
}

void FileCacherRead::UnlockCacheBlock(int32_t block)
{
    for (Slot& slot : m_Slots)
    {
        if (slot.block == block && slot.locked)
            slot.locked = 0;
    }
}

void FileCacherRead::DirectRead(void* destination, uint64_t position, uint64_t size)
{
    uint64_t supplied = size;
    // Comparing by subtraction avoids overflow in position + size. With 100 bytes in the file,
    // reading 20 at 90 supplies 10 and zeros the other 10.
    if (position > m_FileSize || m_FileSize - position < size)
    {
        LogMessage("m_FileSize - position < size", 0, "", 0, 0x8011);
        supplied = position < m_FileSize ? m_FileSize - position : 0;
    }
    if (supplied != 0)
    {
        m_DirectRequest.buffer = destination;
        m_DirectRequest.size = supplied;
        m_DirectRequest.offset = position;
        m_DirectRequest.kind = kFileReadBytes;
        AsyncReadManager::Submit(m_DirectRequest);
        AsyncReadManager::WaitForCompletion(m_DirectRequest);
        if (m_DirectRequest.GetStatus() == kFileReadFailed)
            supplied = 0;
    }
    if (supplied < size)
        memset(static_cast<uint8_t*>(destination) + supplied, 0, (size_t)(size - supplied));
}
