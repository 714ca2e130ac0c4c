#include "Runtime/Objects/Serialize/MemoryCacheWriter.h"
#include "Runtime/Objects/Serialize/MemoryCacherRead.h"

// [SECTION] MemoryCacheReader
void MemoryCacheReader::DirectRead(void* destination, uint64_t position, uint64_t size)
{
    const uint64_t length = m_Source.size();
    const uint64_t available = position < length ? length - position : 0;
    const uint64_t copied = size < available ? size : available;
    if (copied != 0)
        memcpy(destination, m_Source.data() + position, (size_t)copied);
    if (copied < size)
        memset(static_cast<uint8_t*>(destination) + copied, 0, (size_t)(size - copied));
}

void MemoryCacheReader::LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end)
{
    const uint64_t start = (uint64_t)block * kCacheSize;
    const uint64_t length = m_Source.size();
    if (block < 0 || start >= length)
    {
        *begin = nullptr;
        *end = nullptr;
    }
    else
    {
        uint8_t* data = const_cast<uint8_t*>(m_Source.data());
        const uint64_t left = length - start;
        *begin = data + start;
        *end = *begin + (left < (uint64_t)kCacheSize ? left : (uint64_t)kCacheSize);
    }
    ++m_LockCount;
}

// [SECTION] MemoryCacherReadBlocks
void MemoryCacherReadBlocks::LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end)
{
    const uint64_t start = (uint64_t)block * m_BlockSize;
    const uint64_t length = GetFileLength();
    if (block < 0 || start >= length || m_Blocks == nullptr)
    {
        *begin = nullptr;
        *end = nullptr;
        return;
    }
    const uint64_t left = length - start;
    *begin = m_Blocks[block];
    *end = *begin + (left < m_BlockSize ? left : m_BlockSize);
}

// [SECTION] MemoryCacheWriter
void MemoryCacheWriter::LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end)
{
    const size_t blockEnd = (size_t)block * kCacheSize + kCacheSize;
    const size_t required = blockEnd > m_Target.size() ? blockEnd : m_Target.size();
    if (m_Target.capacity() < required)
    {
        const size_t doubled = m_Target.capacity() * 2;
        m_Target.reserve(doubled > required ? doubled : required);
    }
    m_Target.resize_without_fill(required, true);
    *begin = m_Target.data() + (size_t)block * kCacheSize;
    *end = *begin + kCacheSize;
    ++m_LockCount;
}

bool MemoryCacheWriter::CompleteWriting(size_t size)
{
    m_Target.resize_without_fill(size, true);
    if (m_Target.owns_storage() && m_Target.capacity() != size)
    {
        // The copy's capacity is exactly its size.
        dynamic_array<uint8_t> exact(m_Target);
        m_Target.swap(exact);
    }
    return true;
}

// [SECTION] BlockMemoryCacheWriter
BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemLabelIdentifier label)
    : m_WrittenSize(0), m_LockCount(0), m_Label(label), m_Blocks(label)
{
    m_Blocks.reserve(256);
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    ResizeBlocks(0);
}

void BlockMemoryCacheWriter::ResizeBlocks(size_t count)
{
    while (m_Blocks.size() > count)
    {
        FreeWithLabel(m_Blocks.back(), m_Label);
        m_Blocks.pop_back();
    }
    while (m_Blocks.size() < count)
        m_Blocks.PushBack(static_cast<uint8_t*>(AllocateOrAbort(kCacheSize, 16, m_Label, __FILE__, __LINE__)));
}

void BlockMemoryCacheWriter::LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end)
{
    if ((size_t)block + 1 > m_Blocks.size())
        ResizeBlocks((size_t)block + 1);
    *begin = m_Blocks[(size_t)block];
    *end = *begin + kCacheSize;
    ++m_LockCount;
}

bool BlockMemoryCacheWriter::CompleteWriting(size_t size)
{
    m_WrittenSize = size;
    ResizeBlocks(size / kCacheSize + 1);
    return true;
}
