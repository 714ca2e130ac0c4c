/*
 * Reads and writes at a stream position through one cache that holds either file bytes or
 * unwritten bytes, never both. A read first flushes pending writes, and the first write after
 * reading drops the cached bytes. Seek only moves the position, so the next call decides whether
 * the cache covers it. A buffered write has not reached the file when it returns, so its failure
 * shows only at a later flush.
 */
#include "Runtime/GI/Enlighten/MorvaGeoStream.h"

#include <string.h>

#include "Runtime/Files/FileAccessor.h"

MorvaGeoStream::MorvaGeoStream(FileAccessor& accessor)
    : m_Accessor(&accessor), m_Ok(1), m_EndOfData(0), m_Position(0), m_CacheStart(0), m_CacheLength(0),
      m_CacheHoldsWrites(false)
{
}

MorvaGeoStream::~MorvaGeoStream()
{
    FlushPending();
}

bool MorvaGeoStream::Seek(int64_t position)
{
    m_Position = position < 0 ? 0 : uint64_t(position);
    return true;
}

int64_t MorvaGeoStream::BytesLeft()
{
    const uint64_t size = m_Accessor->GetSize();
    return size > m_Position ? int64_t(size - m_Position) : 0;
}

size_t MorvaGeoStream::Read(void* buffer, size_t elementSize, size_t count)
{
    const uint64_t n = uint64_t(elementSize) * uint64_t(count);
    if (n == 0 || elementSize == 0)
        return 0;
    if (m_CacheHoldsWrites && !FlushPending())
        return 0;
    const auto inCache = [&] { return m_CacheStart <= m_Position && m_Position + n <= m_CacheStart + m_CacheLength; };
    if (!inCache())
    {
        // Rounds down to a multiple of 4096: position 5000 gives window 4096. A read of 100 bytes
        // there fits, while 4 bytes at 8190 would end at 8194, past 8192, and skip the cache.
        const uint64_t window = m_Position & ~(kCacheSize - 1);
        if (window + kCacheSize >= m_Position + n)
        {
            uint64_t delivered = 0;
            if (!m_Accessor->ReadAt(window, kCacheSize, m_Cache, &delivered))
            {
                m_CacheLength = 0;
                m_Ok = 0;
                return 0;
            }
            m_CacheStart = window;
            m_CacheLength = delivered;
        }
    }
    // Checked again, since a window cut short by the file's end may still lack the bytes; the
    // direct read then reports the shortfall.
    if (inCache())
    {
        memcpy(buffer, m_Cache + (m_Position - m_CacheStart), size_t(n));
        // A short window is the file's last one.
        if (m_CacheLength < kCacheSize && m_Position + n >= m_CacheStart + m_CacheLength)
            m_EndOfData = 1;
    }
    else
    {
        uint64_t delivered = 0;
        const bool ok = m_Accessor->ReadAt(m_Position, n, buffer, &delivered);
        if (!ok || delivered < n)
        {
            m_Ok = 0;
            m_EndOfData = 1;
            // Whole elements only: 10 bytes of 4-byte elements count as 2. The position does not
            // move.
            return size_t(delivered / elementSize);
        }
        if (m_Position + n >= m_Accessor->GetSize())
            m_EndOfData = 1;
    }
    m_Position += n;
    return count;
}

bool MorvaGeoStream::FlushPending()
{
    if (!m_CacheHoldsWrites)
        return true;
    // Cleared before the write, so bytes that fail to reach the file are dropped and not tried
    // again.
    m_CacheHoldsWrites = false;
    const uint64_t pending = m_CacheLength;
    m_CacheLength = 0;
    if (pending == 0)
        return true;
    uint64_t written = 0;
    if (!m_Accessor->WriteAt(m_CacheStart, pending, m_Cache, &written) || written < pending)
    {
        m_Ok = 0;
        return false;
    }
    return true;
}

size_t MorvaGeoStream::Write(const void* buffer, size_t elementSize, size_t count)
{
    const uint64_t n = uint64_t(elementSize) * uint64_t(count);
    if (!m_CacheHoldsWrites)
    {
        // Cached read bytes are dropped: the cache now collects writes.
        m_CacheLength = 0;
        m_CacheStart = m_Position;
        m_CacheHoldsWrites = true;
    }
    // Pending bytes must form one unbroken run of at most 4096. With start 100 and length 50, a
    // write at 200 would leave a hole at 150 to 199, so the run is flushed and a new one begun.
    if (m_Position < m_CacheStart || m_Position + n > m_CacheStart + kCacheSize || m_Position > m_CacheStart + m_CacheLength)
    {
        if (!FlushPending())
            return 0;
        m_CacheHoldsWrites = true;
        m_CacheStart = m_Position;
    }
    if (m_Position + n <= m_CacheStart + kCacheSize && m_Position <= m_CacheStart + m_CacheLength)
    {
        memcpy(m_Cache + (m_Position - m_CacheStart), buffer, size_t(n));
        const uint64_t end = m_Position + n - m_CacheStart;
        if (end > m_CacheLength)
            m_CacheLength = end;
        m_Position += n;
        return count;
    }
    // Only a write of more than 4096 bytes gets here, and the cache is empty by then, so earlier
    // bytes reach the file first.
    uint64_t written = 0;
    if (!m_Accessor->WriteAt(m_Position, n, buffer, &written) || written < n)
    {
        m_Ok = 0;
        return 0;
    }
    m_Position += n;
    return count;
}
