#pragma once
// [SECTION] Memory back ends for CachedWriter.
// MemoryCacheWriter writes into a byte array it does not own, growing it as blocks are
// locked (capacity doubles); CompleteWriting cuts it to the written size and releases the
// spare capacity. BlockMemoryCacheWriter keeps separately allocated 256-byte blocks that
// never move; MemoryCacherReadBlocks reads them back.

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/Serialize/CachedWriter.h"

class MemoryCacheWriter : public CacheWriterBase
{
public:
    enum { kCacheSize = 256 };

    explicit MemoryCacheWriter(dynamic_array<uint8_t>& target) : m_Target(target), m_LockCount(0) {}
    ~MemoryCacheWriter() override {}

    bool CompleteWriting(size_t size) override;
    void LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(int32_t) override { --m_LockCount; }
    size_t GetCacheSize() const override { return kCacheSize; }
    core::string GetPathName() const override { return core::string("MemoryStream"); }

    int GetLockCount() const { return m_LockCount; }

private:
    dynamic_array<uint8_t>& m_Target;
    int m_LockCount;
};

class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    enum { kCacheSize = 256 };

    explicit BlockMemoryCacheWriter(MemLabelIdentifier label);
    ~BlockMemoryCacheWriter() override;
    BlockMemoryCacheWriter(const BlockMemoryCacheWriter&) = delete;
    BlockMemoryCacheWriter& operator=(const BlockMemoryCacheWriter&) = delete;

    // Records the size and keeps exactly size / 256 + 1 blocks.
    bool CompleteWriting(size_t size) override;
    void LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(int32_t) override { --m_LockCount; }
    size_t GetCacheSize() const override { return kCacheSize; }
    core::string GetPathName() const override { return core::string("MemoryStream"); }
    virtual size_t GetWrittenSize() const { return m_WrittenSize; }

    // What a MemoryCacherReadBlocks(GetBlocks(), GetWrittenSize(), 256) reads back.
    uint8_t* const* GetBlocks() const { return m_Blocks.data(); }
    size_t GetBlockCount() const { return m_Blocks.size(); }

private:
    void ResizeBlocks(size_t count);

    size_t m_WrittenSize;
    int m_LockCount;
    MemLabelIdentifier m_Label;
    dynamic_array<uint8_t*> m_Blocks;
};
