#pragma once
// [SECTION] Cached writing: a cursor over blocks that a back end lends.
// CachedWriter writes a stream from position 0 through the blocks of a CacheWriterBase;
// values inside the current window are a bounds test and a copy. Writers never fail: the
// memory back ends grow as blocks are locked.
//
//   MemoryCacheWriter cacher(bytes);
//   CachedWriter writer;
//   writer.InitWrite(cacher);
//   writer.Write(value);
//   writer.CompleteWriting();  // bytes now holds exactly what was written

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "Runtime/Core/Utilities/CoreString.h"

// [SECTION] CacheWriterBase: the interface of write back ends.
class CacheWriterBase
{
public:
    virtual ~CacheWriterBase() {}
    // Called once at the end with the number of bytes written; answers true.
    virtual bool CompleteWriting(size_t size) = 0;
    virtual int GetWriteQuery() const { return 0; }  // 0 in every writer of the engine
    virtual void LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(int32_t block) = 0;
    virtual size_t GetCacheSize() const = 0;
    virtual core::string GetPathName() const = 0;
    // The base logs "GetAddressOfMemory called on CacheWriterBase which does not support it"
    // and answers null.
    virtual void* GetAddressOfMemory();
};

// [SECTION] CachedWriter
class CachedWriter
{
public:
    CachedWriter();
    ~CachedWriter();
    CachedWriter(const CachedWriter&) = delete;
    CachedWriter& operator=(const CachedWriter&) = delete;

    void InitWrite(CacheWriterBase& cacher);
    // Unlocks the block and passes the final position to the back end; its answer.
    bool CompleteWriting();

    template<class T>
    void Write(const T& value)
    {
        if (sizeof(T) < (size_t)(m_WindowEnd - m_Cursor))
        {
            memcpy(m_Cursor, &value, sizeof(T));
            m_Cursor += sizeof(T);
        }
        else
            WriteChunks(&value, sizeof(T));
    }
    void Write(const void* source, size_t n)
    {
        if (n < (size_t)(m_WindowEnd - m_Cursor))
        {
            memcpy(m_Cursor, source, n);
            m_Cursor += n;
        }
        else
            WriteChunks(source, n);
    }
    // One byte at the cursor; a full block goes through the slow path.
    void WriteByte(uint8_t value) { Write(value); }
    // Zero bytes up to the next multiple of 4.
    void Align();

    uint64_t GetPosition() const
    {
        return (uint64_t)(m_Cursor - m_WindowBegin) + (uint64_t)m_Block * m_BlockSize;
    }
    CacheWriterBase* GetCacher() const { return m_Cacher; }

private:
    void WriteChunks(const void* source, size_t n);
    void WriteSlow(const uint8_t* source, size_t n);
    void SetPosition(uint64_t position);

    uint8_t* m_Cursor;
    uint8_t* m_WindowBegin;
    uint8_t* m_WindowEnd;
    int32_t m_Block;
    CacheWriterBase* m_Cacher;
    size_t m_BlockSize;
};
