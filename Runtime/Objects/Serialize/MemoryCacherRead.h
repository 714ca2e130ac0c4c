#pragma once
// [SECTION] Memory back ends for CachedReader.
// MemoryCacheReader reads a byte array in 64 KiB windows (the bytes are all in memory, so a
// window costs nothing; small ones only make reads cross edges); MemoryCacherReadBlocks reads a
// list of equal, separately allocated blocks (what BlockMemoryCacheWriter wrote). Neither
// owns its source, which must outlive it and not change while it is read.

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/Serialize/CachedReader.h"

class MemoryCacheReader : public CacheReaderBase
{
public:
    enum { kCacheSize = 64 * 1024 };

    explicit MemoryCacheReader(const dynamic_array<uint8_t>& source) : m_Source(source), m_LockCount(0) {}
    ~MemoryCacheReader() override {}

    void DirectRead(void* destination, uint64_t position, uint64_t size) override;
    void LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(int32_t) override { --m_LockCount; }
    size_t GetCacheSize() const override { return kCacheSize; }
    core::string GetPathName() const override { return core::string("MemoryStream"); }
    uint64_t GetFileLength() const override { return m_Source.size(); }
    const void* GetAddressOfMemory() override { return m_Source.data(); }

    int GetLockCount() const { return m_LockCount; }

private:
    const dynamic_array<uint8_t>& m_Source;
    int m_LockCount;
};

class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    MemoryCacherReadBlocks(uint8_t* const* blocks, int32_t length, size_t blockSize)
        : m_Blocks(blocks), m_Length(length), m_BlockSize(blockSize) {}
    ~MemoryCacherReadBlocks() override {}

    void DirectRead(void* destination, uint64_t position, uint64_t size) override
    {
        ReadFromCacher(*this, destination, position, size);
    }
    void LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(int32_t) override {}
    size_t GetCacheSize() const override { return m_BlockSize; }
    core::string GetPathName() const override { return core::string("none"); }
    uint64_t GetFileLength() const override { return m_Length > 0 ? (uint64_t)m_Length : 0; }
    const void* GetAddressOfMemory() override { return m_Blocks != nullptr ? m_Blocks[0] : nullptr; }

private:
    uint8_t* const* m_Blocks;
    int32_t m_Length;
    size_t m_BlockSize;
};
