/*
 * Copies values into a back end's blocks, with a block locked from InitWrite until
 * CompleteWriting. What fills or crosses the window goes to WriteChunks, which cuts it into pieces
 * of at most one block, so that WriteSlow touches two blocks at most. The stream's length is the
 * cursor's final position, so CompleteWriting has to come after the last write.
 */
#include "Runtime/Objects/Serialize/CachedWriter.h"

#include "Runtime/Core/Logging/LogAssert.h"

void* CacheWriterBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheWriterBase which does not support it");
    return nullptr;
}

CachedWriter::CachedWriter()
    : m_Cursor(nullptr), m_WindowBegin(nullptr), m_WindowEnd(nullptr), m_Block(-1), m_Cacher(nullptr), m_BlockSize(0)
{
}

CachedWriter::~CachedWriter()
{
    if (m_Block != -1)
        m_Cacher->UnlockCacheBlock(m_Block);
}

void CachedWriter::InitWrite(CacheWriterBase& cacher)
{
    if (m_Block != -1)
        m_Cacher->UnlockCacheBlock(m_Block);
    m_Cacher = &cacher;
    m_BlockSize = cacher.GetCacheSize();
    m_Block = 0;
    cacher.LockCacheBlock(0, &m_WindowBegin, &m_WindowEnd);
    m_Cursor = m_WindowBegin;
}

bool CachedWriter::CompleteWriting()
{
    // The position is computed from m_Block, so it must be taken before the block is marked as
    // unlocked.
    const uint64_t size = GetPosition();
    m_Cacher->UnlockCacheBlock(m_Block);
    m_Block = -1;
    return m_Cacher->CompleteWriting((size_t)size);
}

void CachedWriter::SetPosition(uint64_t position)
{
    const int32_t block = (int32_t)(position / m_BlockSize);
    if (block != m_Block)
    {
        m_Cacher->UnlockCacheBlock(m_Block);
        m_Block = block;
        m_Cacher->LockCacheBlock(block, &m_WindowBegin, &m_WindowEnd);
    }
    m_Cursor = m_WindowBegin + (position - (uint64_t)block * m_BlockSize);
}

void CachedWriter::WriteSlow(const uint8_t* source, size_t n)
{
    const uint64_t position = GetPosition();
    const size_t room = (size_t)(m_WindowEnd - m_Cursor);
    const size_t first = n < room ? n : room;
    memcpy(m_Cursor, source, first);
    // A piece that exactly fills the window also moves on, leaving the cursor at the start of the
    // next block.
    SetPosition(position + n);
    if (first < n)
        memcpy(m_WindowBegin, source + first, n - first);
}

void CachedWriter::WriteChunks(const void* source, size_t n)
{
    const uint8_t* in = static_cast<const uint8_t*>(source);
    while (n != 0)
    {
        const size_t piece = n < m_BlockSize ? n : m_BlockSize;
        WriteSlow(in, piece);
        in += piece;
        n -= piece;
    }
}

void CachedWriter::Align()
{
    static const uint8_t kZeros[4] = {0, 0, 0, 0};
    // Position 5 needs 3 zero bytes; at position 8 the outer mask turns 4 into 0.
    const size_t padding = (size_t)((4 - (GetPosition() & 3)) & 3);
    if (padding != 0)
        Write(kZeros, padding);
}
