/*
 * Serves reads from a back end's blocks while one block at a time stays locked, and turns a read
 * outside the range into a logged message and zeros. InitRead locks the block holding the start
 * position; from then on the position is derived from cursor, window start and block number, so
 * these three must change together. Reads that do not fit the window arrive in ReadSlow or
 * ReadDirectSlow, which test the range and move to further blocks. Fail empties the window, which
 * sends later reads down the same path, where the failed flag gives zeros. ReadFromCacher needs no
 * reader and does its own locking.
 */
#include "Runtime/Objects/Serialize/CachedReader.h"

#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
    enum { kCorruptionLogMode = 0x8011 };

    // A wrapped sum is smaller than its operands: UINT64_MAX - 1 plus 5 wraps to 3 and is answered
    // as UINT64_MAX. A huge length therefore ends past the range instead of seeming to end before
    // it.
    uint64_t SaturatingAdd(uint64_t a, uint64_t b)
    {
        return a + b < a ? UINT64_MAX : a + b;
    }
}

const void* CacheReaderBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}

void ReadFromCacher(CacheReaderBase& cacher, void* destination, uint64_t position, uint64_t size)
{
    // With position 0 and size 0, end - 1 below would wrap and the loop would run over a huge
    // number of blocks.
    if (size == 0)
        return;
    uint8_t* out = static_cast<uint8_t*>(destination);
    const uint64_t blockSize = cacher.GetCacheSize();
    const uint64_t end = SaturatingAdd(position, size);
    // With 256-byte blocks, 10 bytes at 250 end at 260 and visit blocks 0 and 1. Using end - 1
    // keeps a range that stops exactly at a block edge from locking the block after it.
    for (uint64_t block = position / blockSize; block <= (end - 1) / blockSize; ++block)
    {
        uint8_t* begin = nullptr;
        uint8_t* windowEnd = nullptr;
        cacher.LockCacheBlock((int32_t)block, &begin, &windowEnd);
        const uint64_t blockStart = block * blockSize;
        const uint64_t from = position > blockStart ? position : blockStart;
        const uint64_t to = end < blockStart + blockSize ? end : blockStart + blockSize;
        const uint64_t available = begin != nullptr ? (uint64_t)(windowEnd - begin) : 0;
        const uint64_t offset = from - blockStart;
        const uint64_t wanted = to - from;
        // If 100 bytes were lent, 20 wanted bytes at offset 90 give 10 copied and 10 zeroed; an
        // offset past the lent bytes copies none.
        const uint64_t copied = offset < available ? (wanted < available - offset ? wanted : available - offset) : 0;
        if (copied != 0)
            memcpy(out + (from - position), begin + offset, (size_t)copied);
        if (copied < wanted)
            memset(out + (from - position) + copied, 0, (size_t)(wanted - copied));
        cacher.UnlockCacheBlock((int32_t)block);
    }
}

__attribute__((always_inline)) inline void CachedReader::LockBlock(int32_t block)
{
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    m_Cacher->LockCacheBlock(block, &begin, &end);
    m_Block = block;
    if (begin == nullptr)
    {
        // Past the source's end: an empty window that still has an address, so cursor
        // arithmetic never starts from null.
        static uint8_t s_NoBytes[4];
        begin = end = s_NoBytes;
    }
    m_LentEnd = end;
    // The window never reaches past the readable range.
    const uint64_t blockStart = (uint64_t)block * m_BlockSize;
    // For block 2 of 256 bytes and a maximum of 600, the block starts at 512 and the window keeps
    // 88 bytes.
    const uint64_t limit = m_Maximum > blockStart ? m_Maximum - blockStart : 0;
    if ((uint64_t)(end - begin) > limit)
        end = begin + limit;
    m_WindowBegin = begin;
    m_WindowEnd = end;
    if (m_OutOfBounds)
        m_WindowEnd = m_WindowBegin;
}

void CachedReader::InitRead(CacheReaderBase& cacher, uint64_t position, uint64_t size)
{
    // A reader may be started again while it holds a block; that block has to go back to the old
    // back end before m_Cacher is replaced.
    if (m_Block != -1)
        UnlockBlock();
    m_Cacher = &cacher;
    const uint64_t blockSize = cacher.GetCacheSize();
    m_BlockSize = blockSize;
    m_Minimum = position;
    m_Maximum = SaturatingAdd(position, size);
    m_SourceLength = cacher.GetFileLength();
    // Cleared before LockBlock, which gives a failed reader an empty window.
    m_OutOfBounds = false;
    const uint64_t block = position / blockSize;  // one division gives both
    const uint64_t offset = position % blockSize;
    LockBlock((int32_t)block);
    // The cursor may land behind the window's end when the position lies past the source; the next
    // read then takes the slow path, which reports it.
    m_Cursor = m_WindowBegin + offset;
}

void CachedReader::Fail()
{
    LogMessage(("The file '" + m_Cacher->GetPathName() +
                "' is corrupted! Remove it and launch morva again!\n[Position out of bounds!]")
                   .c_str(),
               0, "", 0, kCorruptionLogMode);
    m_OutOfBounds = true;
    // From now on no window holds bytes: every read takes the slow path and yields zeros.
    m_WindowEnd = m_WindowBegin;
}

// The tests are evaluated before any of them reports, so one access can log more than once: 60
// bytes at 160 in range [100, 200) of a 150-byte source fail two tests. With n = 0 just the
// position is tested, and the maximum itself is accepted.
void CachedReader::OutOfBoundsCheck(uint64_t position, uint64_t n)
{
    if (m_OutOfBounds)
        return;
    const uint64_t end = SaturatingAdd(position, n);
    const bool pastSource = end > m_Cacher->GetFileLength();
    const bool pastMaximum = end > m_Maximum;
    const bool belowMinimum = position < m_Minimum;
    if (pastSource)
        Fail();
    if (pastMaximum)
        Fail();
    if (belowMinimum)
        Fail();
}

bool CachedReader::CheckReadLengthSlow(uint64_t n)
{
    if (m_OutOfBounds)
        return false;
    if (n <= GetBytesLeft())
        return true;
    Fail();
    return false;
}

void CachedReader::SetPosition(uint64_t position)
{
    OutOfBoundsCheck(position, 0);
    if (m_OutOfBounds)
        return;
    const int32_t block = (int32_t)(position / m_BlockSize);
    if (block != m_Block)
    {
        UnlockBlock();
        LockBlock(block);
    }
    m_Cursor = m_WindowBegin + (position - (uint64_t)block * m_BlockSize);
}

void CachedReader::Skip(int64_t n)
{
    // A negative n works through unsigned wrap-around: 100 plus -4 gives 96.
    const uint64_t target = GetPosition() + (uint64_t)n;
    const uint64_t windowStart = (uint64_t)m_Block * m_BlockSize;
    if (!m_OutOfBounds && target >= windowStart && target - windowStart <= (uint64_t)(m_WindowEnd - m_WindowBegin))
    {
        m_Cursor = m_WindowBegin + (target - windowStart);
        return;
    }
    SetPosition(target);
}

// Needs n to be at most the block size, so that the bytes lie in no more than two neighbouring
// blocks.
void CachedReader::ReadBlockPiece(uint8_t* destination, size_t n)
{
    const uint64_t position = GetPosition();
    OutOfBoundsCheck(position, n);
    if (m_OutOfBounds)
    {
        memset(destination, 0, n);
        return;
    }
    // The cursor may stand at or behind the window's end; this locks the block the position really
    // belongs to.
    SetPosition(position);
    const size_t inWindow = m_Cursor <= m_WindowEnd ? (size_t)(m_WindowEnd - m_Cursor) : 0;
    const size_t first = n < inWindow ? n : inWindow;
    memcpy(destination, m_Cursor, first);
    if (first == n)
    {
        m_Cursor += n;
        return;
    }
    // Moving on unlocks the old block, so its part had to be copied first. With 256-byte blocks,
    // 10 bytes at 250 copy 6, then the cursor goes to offset 4 of the next block and the other 4
    // come from that window's start.
    SetPosition(position + n);
    if (m_OutOfBounds)
    {
        memset(destination + first, 0, n - first);
        return;
    }
    // The rest lies at the start of the next window; a back end that lent fewer bytes than
    // it claims to hold leaves zeros.
    const size_t rest = n - first;
    const size_t available = (size_t)(m_WindowEnd - m_WindowBegin);
    const size_t copied = rest < available ? rest : available;
    memcpy(destination + first, m_WindowBegin, copied);
    memset(destination + first + copied, 0, rest - copied);
}

void CachedReader::ReadSlow(void* destination, size_t n)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    while (n != 0)
    {
        const size_t piece = n < m_BlockSize ? n : m_BlockSize;
        ReadBlockPiece(out, piece);
        out += piece;
        n -= piece;
    }
}

void CachedReader::ReadDirectSlow(void* destination, size_t n)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t position = GetPosition();
    // The whole length is tested up front, so a read that leaves the range gives zeros throughout,
    // not a valid beginning.
    OutOfBoundsCheck(position, n);
    if (m_OutOfBounds)
    {
        memset(out, 0, n);
        return;
    }
    const uint64_t intoBlock = position % m_BlockSize;
    if (intoBlock != 0)
    {
        // Brings the position to a block edge. With 256-byte blocks, 2000 bytes at 1000 take a
        // head of 24, then 1792 directly (7 blocks), and ReadSlow fetches the last 184.
        const size_t head = n < m_BlockSize - intoBlock ? n : (size_t)(m_BlockSize - intoBlock);
        ReadSlow(out, head);
        out += head;
        n -= head;
        position += head;
    }
    const uint64_t fileLength = m_Cacher->GetFileLength();
    const uint64_t limit = fileLength < position + n ? fileLength : position + n;
    const uint64_t wholeBytes = limit > position ? (limit - position) / m_BlockSize * m_BlockSize : 0;
    if (wholeBytes != 0)
    {
        m_Cacher->DirectRead(out, position, wholeBytes);
        out += wholeBytes;
        n -= (size_t)wholeBytes;
        position += wholeBytes;
        // DirectRead does not touch the cursor, so it is moved here for the tail and for later
        // reads.
        SetPosition(position);
    }
    ReadSlow(out, n);
}
