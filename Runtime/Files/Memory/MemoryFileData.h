#pragma once
// [SECTION] The bytes of a memory file.
// MemoryFileData is shared by reference count between the memory file system's nodes and
// the open MemoryFiles over it; each layout guards its bytes with its own recursive Mutex,
// so open files are read and written without the file system's lock.
//
//   SingleBlockMemoryFileData   one contiguous buffer, owned or borrowed from the caller
//   MultiBlocksMemoryFileData   fixed-size blocks (8192 bytes wherever the engine makes one);
//                               appending never copies what was written
//   RingBufferMemoryFileData    a stream between one writer and one reader thread
//                               (RingBufferMemoryFileData.h)
//
// Every layout zero-fills what a write past the end skips over. Allocations are quiet:
// when memory runs out a write is short, never fatal.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"

enum : uint64_t
{
    kMemoryFileBlockSize = 8192,
};

class MemoryFileData : public ThreadSharedObject
{
public:
    // The data is made with MORVA_NEW in label and freed there by its last Release.
    explicit MemoryFileData(MemLabelIdentifier label) : m_Label(label) {}

    // A contiguous view of all bytes (null when empty), valid until UnlockData; the data's
    // lock is held in between. False when no view can be given.
    virtual bool LockData(void*& data) = 0;
    virtual void UnlockData(void* data) = 0;
    // Bytes copied; fewer than asked at the end of the data.
    virtual uint64_t Read(uint64_t position, uint64_t size, void* destination) = 0;
    // Bytes stored.
    virtual uint64_t Write(uint64_t position, uint64_t size, const void* source) = 0;
    virtual void SetLength(uint64_t size) = 0;
    virtual uint64_t GetSize() = 0;
    // A copy with reference count 1 in the same label, or null.
    virtual MemoryFileData* Clone() = 0;

    MemLabelIdentifier GetLabel() const { return m_Label; }
    using ThreadSharedObject::Release;
    // Gives one reference back in the data's own label.
    void Release() { ThreadSharedObject::Release(m_Label); }

private:
    MemLabelIdentifier m_Label;
};

class SingleBlockMemoryFileData : public MemoryFileData
{
public:
    // With a buffer and a non-zero size the data refers to the caller's bytes without
    // copying: borrowed (the caller keeps them alive and they are never written past their
    // size) or, with takeOwnership, owned from then on (freed in label).
    SingleBlockMemoryFileData(MemLabelIdentifier label, void* buffer, uint64_t size, bool takeOwnership);
    // Empty, with room for reserve bytes.
    SingleBlockMemoryFileData(MemLabelIdentifier label, uint64_t reserve);
    ~SingleBlockMemoryFileData() override;

    bool LockData(void*& data) override;
    void UnlockData(void* data) override;
    uint64_t Read(uint64_t position, uint64_t size, void* destination) override;
    uint64_t Write(uint64_t position, uint64_t size, const void* source) override;
    void SetLength(uint64_t size) override;
    uint64_t GetSize() override;
    MemoryFileData* Clone() override;

    bool IsBorrowed() const { return !m_Owned && m_Data != nullptr; }

private:
    // Owned storage of at least capacity bytes, keeping the bytes; false when out of memory.
    bool Grow(uint64_t capacity);

    uint8_t* m_Data;
    uint64_t m_Size;
    uint64_t m_Capacity;
    bool m_Owned;
    Mutex m_Mutex;
};

class MultiBlocksMemoryFileData : public MemoryFileData
{
public:
    MultiBlocksMemoryFileData(MemLabelIdentifier label, uint64_t blockSize = kMemoryFileBlockSize);
    ~MultiBlocksMemoryFileData() override;

    // Up to one block: the first block itself; more: a contiguous copy freed by UnlockData.
    bool LockData(void*& data) override;
    void UnlockData(void* data) override;
    // Blocks never written read as zeros.
    uint64_t Read(uint64_t position, uint64_t size, void* destination) override;
    uint64_t Write(uint64_t position, uint64_t size, const void* source) override;
    // Frees the blocks beyond the new size.
    void SetLength(uint64_t size) override;
    uint64_t GetSize() override;
    MemoryFileData* Clone() override;

    uint64_t GetBlockSize() const { return m_BlockSize; }
    // Blocks that hold memory (for tests of sparse writes and shrinking).
    size_t CountAllocatedBlocks();
    size_t GetBlockListCapacity();

private:
    bool ReserveBlockList(size_t count);
    uint8_t* BlockForWrite(size_t index);

    uint64_t m_BlockSize;
    uint8_t** m_Blocks;      // null entries: blocks never written
    size_t m_BlockCount;
    size_t m_BlockCapacity;
    uint64_t m_Size;
    Mutex m_Mutex;
};
