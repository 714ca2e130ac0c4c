#pragma once
// [SECTION] FileCacherRead: a file on disk as a CacheReaderBase.
// Blocks are read through the AsyncReadManager into two slots with one block of
// read-ahead: locking block k waits only for k while k + 1 is read in the background.
// Large reads (CachedReader::ReadDirect) bypass the slots through a third request. The
// file's length is taken once, when the cacher is made; a read the file cannot supply
// (the file shrank, a failed read) leaves zeros. One cursor at a time; nothing is locked.

#include "Runtime/Core/Managers/AsyncReadManager.h"
#include "Runtime/Objects/Serialize/CachedReader.h"

class FileCacherRead : public CacheReaderBase
{
public:
    enum { kSlotCount = 2 };

    // blockCount is accepted for the callers' sake; there are always two slots.
    FileCacherRead(const char* path, size_t blockSize, int blockCount = kSlotCount);
    ~FileCacherRead() override;
    FileCacherRead(const FileCacherRead&) = delete;
    FileCacherRead& operator=(const FileCacherRead&) = delete;

    // Logs "m_FileSize - position < size" (mode 0x8011) for a range past the file's end.
    void DirectRead(void* destination, uint64_t position, uint64_t size) override;
    void LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(int32_t block) override;
    size_t GetCacheSize() const override { return m_BlockSize; }
    core::string GetPathName() const override { return m_Path; }
    uint64_t GetFileLength() const override { return m_FileSize; }

private:
    struct Slot
    {
        uint8_t* buffer;
        int32_t block;     // -1 none
        int32_t locked;
        uint64_t expected;  // bytes the block has in the file
        FileReadRequest request;
    };

    // Chooses or reads the block's slot and starts the read-ahead of the next block.
    __attribute__((noinline)) void LockCacheBlockSlow(int32_t block, uint8_t** begin, uint8_t** end);
    void Issue(Slot& slot, int32_t block);
    void Complete(Slot& slot);
    static bool InProgress(const Slot& slot) { return slot.request.GetStatus() == kFileReadQueued; }

    uint64_t m_BlockSize;
    uint64_t m_FileSize;
    core::string m_Path;
    Slot m_Slots[kSlotCount];
    FileReadRequest m_DirectRequest;
};
