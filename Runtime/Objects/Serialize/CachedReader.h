#pragma once
// [SECTION] Cached reading: a cursor over blocks that a back end lends.
// CachedReader reads one readable range [minimum, maximum) of a back end's stream. It
// works on one block ("window") at a time; a value inside the window is a bounds test and
// a copy, and only crossing a block edge calls the back end (CacheReaderBase).
//
// Corruption: a read outside the range or past the source's end logs
//   "The file '<path>' is corrupted! Remove it and launch morva again!\n[Position out of bounds!]"
// (mode 0x8011) once per failed test; from then on the reader is failed: every read yields
// zeros, nothing more is logged, reads no longer move the position. The caller compares End()'s
// final position with what it expected.
//
// Every window is cut to the maximum position, so no read, fast path included, ever
// returns bytes beyond the range.

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "Runtime/Core/Utilities/CoreString.h"

class ResourceImage;  // a side file's bytes, owned by its serialized file

// [SECTION] CacheReaderBase: the interface of read back ends.
class CacheReaderBase
{
public:
    virtual ~CacheReaderBase() {}
    // Copies bytes straight from the source, bypassing the blocks.
    virtual void DirectRead(void* destination, uint64_t position, uint64_t size) = 0;
    // Makes the block available: its window [*begin, *end). A block past the source's end
    // gives an empty window.
    virtual void LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(int32_t block) = 0;
    // The block size in bytes: a multiple of 4.
    virtual size_t GetCacheSize() const = 0;
    // A name for messages.
    virtual core::string GetPathName() const = 0;
    virtual uint64_t GetFileLength() const = 0;
    // The whole source when it is one contiguous memory area; the base logs
    // "GetAddressOfMemory called on CacheReaderBase which does not support it" and answers null.
    virtual const void* GetAddressOfMemory();
};

// Copies [position, position + size) through the back end's blocks (lock, copy the overlap,
// unlock, block by block). Bytes past the source's end are zero.
void ReadFromCacher(CacheReaderBase& cacher, void* destination, uint64_t position, uint64_t size);

// [SECTION] CachedReader
// A block lock one read hands on to the next read of the same back end, so that reading
// many small ranges of one block locks it once. Whoever keeps one lets go of it (Release)
// before any other use of the back end.
struct CachedReaderKeptBlock
{
    CacheReaderBase* cacher = nullptr;
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;  // as the back end lent it
    uint64_t start = 0;      // the block's first position
    uint64_t blockSize = 0;
    uint64_t sourceLength = 0;
    int32_t block = -1;  // -1 when none is kept

    void Release()
    {
        if (block != -1)
        {
            cacher->UnlockCacheBlock(block);
            block = -1;
        }
    }
};

class CachedReader
{
public:
    enum { kResourceImageCount = 3 };  // resG, res, resS

    CachedReader()
        : m_Cursor(nullptr), m_WindowBegin(nullptr), m_WindowEnd(nullptr), m_LentEnd(nullptr), m_Cacher(nullptr), m_Block(-1),
          m_BlockSize(0), m_Minimum(0), m_Maximum(0), m_SourceLength(0), m_OutOfBounds(false), m_ResourceImages()
    {
    }
    ~CachedReader()
    {
        if (m_Block != -1)
            UnlockBlock();
    }
    CachedReader(const CachedReader&) = delete;
    CachedReader& operator=(const CachedReader&) = delete;

    // Reads [position, position + size) of the cacher; the cursor starts at position.
    void InitRead(CacheReaderBase& cacher, uint64_t position, uint64_t size);
    // As InitRead; a kept block of the same back end holding the position is taken over
    // instead of locked again, any other kept block is let go of first.
    void InitRead(CachedReaderKeptBlock& kept, CacheReaderBase& cacher, uint64_t position, uint64_t size)
    {
        if (kept.block != -1 && kept.cacher == &cacher && position - kept.start < kept.blockSize && m_Block == -1)
            TakeOver(kept, position, size);
        else
        {
            kept.Release();
            InitRead(cacher, position, size);
        }
    }
    // Checks the final position against the range, unlocks the block; answers the position.
    uint64_t End()
    {
        const uint64_t position = GetPosition();
        // The common end, inside the range and the source, needs no call but the unlock.
        if (m_OutOfBounds || position < m_Minimum || position > m_Maximum || position > m_SourceLength)
            OutOfBoundsCheck(position, 0);
        if (m_Block != -1)
            UnlockBlock();
        return position;
    }
    // As End, but a block still locked is handed to kept instead of unlocked (what kept held
    // is let go of); a failed reader unlocks it.
    uint64_t End(CachedReaderKeptBlock& kept)
    {
        const uint64_t position = GetPosition();
        if (m_OutOfBounds || position < m_Minimum || position > m_Maximum || position > m_SourceLength)
            OutOfBoundsCheck(position, 0);
        if (m_Block != -1)
        {
            kept.Release();
            if (m_OutOfBounds)
                UnlockBlock();
            else
            {
                kept.cacher = m_Cacher;
                kept.begin = m_WindowBegin;
                kept.end = m_LentEnd;
                kept.start = (uint64_t)m_Block * m_BlockSize;
                kept.blockSize = m_BlockSize;
                kept.sourceLength = m_SourceLength;
                kept.block = m_Block;
                m_Block = -1;
            }
        }
        return position;
    }

    // The source's length as the read found it when it began.
    uint64_t GetSourceLength() const { return m_SourceLength; }
    uint64_t GetPosition() const
    {
        return (uint64_t)(m_Cursor - m_WindowBegin) + (uint64_t)m_Block * m_BlockSize;
    }
    void SetPosition(uint64_t position);
    // As SetPosition, for a position the caller knows lies in the range and the source:
    // inside the window only the cursor moves.
    void SetPositionInRange(uint64_t position)
    {
        const uint64_t windowStart = (uint64_t)m_Block * m_BlockSize;
        if (!m_OutOfBounds && position >= m_Minimum && position >= windowStart &&
            position - windowStart <= (uint64_t)(m_WindowEnd - m_WindowBegin))
            m_Cursor = m_WindowBegin + (position - windowStart);
        else
            SetPosition(position);
    }
    void Skip(int64_t n);
    // Rounds the position up to a multiple of 4 (from the stream's start).
    void Align()
    {
        const size_t offset = (size_t)(m_Cursor - m_WindowBegin);
        m_Cursor = m_WindowBegin + ((offset + 3) & ~(size_t)3);
    }

    // Always inline: record transfers make runs of these, and a call each costs more than the read.
    template<class T>
    __attribute__((always_inline)) void Read(T& value)
    {
        // One comparison: a cursor past the window's end gives a negative distance.
        if ((ptrdiff_t)sizeof(T) <= m_WindowEnd - m_Cursor)
        {
            // Stored as a T, not bytewise: the store cannot alias the reader's own pointers,
            // so a run of reads keeps the cursor in a register.
            const uint8_t* cursor = m_Cursor;
            T read;
            memcpy(&read, cursor, sizeof(T));
            m_Cursor = const_cast<uint8_t*>(cursor) + sizeof(T);
            value = read;
        }
        else
            ReadSlow(&value, sizeof(T));
    }
    void Read(void* destination, size_t n)
    {
        if (Fits(n))
        {
            memcpy(destination, m_Cursor, n);
            m_Cursor += n;
        }
        else
            ReadSlow(destination, n);
    }
    // Any length: whole blocks go straight from the back end into the destination.
    void ReadDirect(void* destination, size_t n)
    {
        if (Fits(n))
        {
            CopyBytes(static_cast<uint8_t*>(destination), m_Cursor, n);
            m_Cursor += n;
        }
        else
            ReadDirectSlow(destination, n);
    }

    // Typed reads at an absolute position; the cursor ends behind the value.
    template<class T>
    void ReadAt(T& value, uint64_t position)
    {
        const uint64_t windowStart = (uint64_t)m_Block * m_BlockSize;
        const size_t windowSize = (size_t)(m_WindowEnd - m_WindowBegin);
        if (position >= windowStart && position - windowStart <= windowSize &&
            sizeof(T) <= windowSize - (size_t)(position - windowStart))
        {
            memcpy(&value, m_WindowBegin + (position - windowStart), sizeof(T));
            m_Cursor = m_WindowBegin + (position - windowStart) + sizeof(T);
            return;
        }
        SetPosition(position);
        ReadSlow(&value, sizeof(T));
    }
    uint8_t ReadUInt8At(uint64_t position) { uint8_t v; ReadAt(v, position); return v; }
    // One byte at the position (the cache moves there) or at the cursor.
    uint8_t ReadByteAt(uint64_t position) { return ReadUInt8At(position); }
    uint8_t ReadByte()
    {
        uint8_t v;
        Read(v);
        return v;
    }
    uint16_t ReadUInt16At(uint64_t position) { uint16_t v; ReadAt(v, position); return v; }
    uint32_t ReadUInt32At(uint64_t position) { uint32_t v; ReadAt(v, position); return v; }
    uint64_t ReadUInt64At(uint64_t position) { uint64_t v; ReadAt(v, position); return v; }
    float ReadFloatAt(uint64_t position) { float v; ReadAt(v, position); return v; }

    // Bytes from the position to the maximum (0 past it).
    uint64_t GetBytesLeft() const
    {
        const uint64_t position = GetPosition();
        return position < m_Maximum ? m_Maximum - position : 0;
    }
    // False when n bytes from the position would leave the range: then the reader fails
    // as any read past its range does (message unless already failed, zeros from then on).
    // Containers check their stored counts with it before allocating.
    __attribute__((always_inline)) bool CheckReadLength(uint64_t n)
    {
        // The window never passes the maximum: what fits in it is left in the range.
        if (!m_OutOfBounds && (Fits(n) || n <= GetBytesLeft()))
            return true;
        return CheckReadLengthSlow(n);
    }

    bool IsOutOfBounds() const { return m_OutOfBounds; }
    uint64_t GetMinimumPosition() const { return m_Minimum; }
    uint64_t GetMaximumPosition() const { return m_Maximum; }
    CacheReaderBase* GetCacher() const { return m_Cacher; }
    size_t GetBlockSize() const { return m_BlockSize; }

    // The serialized file's side files (kind 0 "resG", 1 "res", 2 "resS"), null unless
    // its plain binary read attaches them.
    void SetResourceImages(ResourceImage* const images[kResourceImageCount])
    {
        for (int i = 0; i < kResourceImageCount; ++i)
            m_ResourceImages[i] = images != nullptr ? images[i] : nullptr;
    }
    ResourceImage* GetResourceImage(int kind) const
    {
        return kind >= 0 && kind < kResourceImageCount ? m_ResourceImages[kind] : nullptr;
    }

private:
    // Short strings and arrays are most of what is read: up to 16 bytes are copied inline
    // (two overlapping moves), longer runs by memcpy.
    static void CopyBytes(uint8_t* out, const uint8_t* in, size_t n)
    {
        if (n > 16)
        {
            memcpy(out, in, n);
        }
        else if (n >= 8)
        {
            uint64_t head, tail;
            memcpy(&head, in, 8);
            memcpy(&tail, in + n - 8, 8);
            memcpy(out, &head, 8);
            memcpy(out + n - 8, &tail, 8);
        }
        else if (n >= 4)
        {
            uint32_t head, tail;
            memcpy(&head, in, 4);
            memcpy(&tail, in + n - 4, 4);
            memcpy(out, &head, 4);
            memcpy(out + n - 4, &tail, 4);
        }
        else
        {
            for (size_t i = 0; i < n; ++i)
                out[i] = in[i];
        }
    }
    bool Fits(size_t n) const { return m_Cursor <= m_WindowEnd && n <= (size_t)(m_WindowEnd - m_Cursor); }
    void ReadSlow(void* destination, size_t n);
    void ReadDirectSlow(void* destination, size_t n);
    bool CheckReadLengthSlow(uint64_t n);
    void ReadBlockPiece(uint8_t* destination, size_t n);
    void LockBlock(int32_t block);
    // What InitRead and LockBlock would set, without the back end's calls: the block stayed
    // locked, so its bytes and the source are as the last read saw them.
    void TakeOver(CachedReaderKeptBlock& kept, uint64_t position, uint64_t size)
    {
        m_Cacher = kept.cacher;
        m_BlockSize = kept.blockSize;
        m_Minimum = position;
        m_Maximum = position + size < position ? UINT64_MAX : position + size;
        m_SourceLength = kept.sourceLength;
        m_OutOfBounds = false;
        m_Block = kept.block;
        kept.block = -1;
        const uint64_t limit = m_Maximum - kept.start;  // the position lies in the block
        m_WindowBegin = kept.begin;
        m_WindowEnd = (uint64_t)(kept.end - kept.begin) > limit ? kept.begin + limit : kept.end;
        m_LentEnd = kept.end;
        m_Cursor = kept.begin + (position - kept.start);
    }
    void UnlockBlock()
    {
        m_Cacher->UnlockCacheBlock(m_Block);
        m_Block = -1;
    }
    void OutOfBoundsCheck(uint64_t position, uint64_t n);
    void Fail();

    uint8_t* m_Cursor;
    uint8_t* m_WindowBegin;
    uint8_t* m_WindowEnd;
    uint8_t* m_LentEnd;  // the window's end as the back end lent it, before the cut
    CacheReaderBase* m_Cacher;
    int32_t m_Block;  // -1 when none is locked
    size_t m_BlockSize;
    uint64_t m_Minimum;
    uint64_t m_Maximum;
    uint64_t m_SourceLength;  // the source's length when the read began
    bool m_OutOfBounds;
    ResourceImage* m_ResourceImages[kResourceImageCount];
};

// 8 bytes at the cursor (inside the block or across blocks), stored byte-reversed: data
// written in the other byte order reads back as the same number.
inline void SwappedReadUInt64(CachedReader& reader, uint64_t& out)
{
    reader.Read(out);
    out = __builtin_bswap64(out);
}
