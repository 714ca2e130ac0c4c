#include "Runtime/Files/Archive/ArchiveInput.h"

#include <string.h>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Files/FileAccessor.h"

ArchiveInput::ArchiveInput(FileAccessor& file, uint64_t position, Mutex* lock)
    : m_File(file)
    , m_Lock(lock)
    , m_Position(position)
    , m_Limit(UINT64_MAX)
    , m_BufferStart(0)
    , m_BufferLength(0)
    , m_Failed(false)
    , m_ReachedEnd(false)
{
}

uint64_t ArchiveInput::GetRemaining() const
{
    return m_Position < m_Limit ? m_Limit - m_Position : 0;
}

bool ArchiveInput::Fail(bool atEnd)
{
    if (!m_Failed)
        m_ReachedEnd = atEnd;
    m_Failed = true;
    return false;
}

bool ArchiveInput::Fill(uint64_t position)
{
    uint64_t want = kBufferSize;
    if (m_Limit != UINT64_MAX && want > m_Limit - position)
        want = m_Limit - position;
    uint64_t read = 0;
    bool ok;
    if (m_Lock != nullptr)
    {
        m_Lock->Lock();
        ok = m_File.ReadAt(position, want, m_Buffer, &read);
        m_Lock->Unlock();
    }
    else
    {
        ok = m_File.ReadAt(position, want, m_Buffer, &read);
    }
    m_BufferStart = position;
    m_BufferLength = ok ? static_cast<size_t>(read) : 0;
    return ok;
}

bool ArchiveInput::ReadBytes(void* destination, size_t size)
{
    if (m_Failed)
        return false;
    if (size > GetRemaining())
        return Fail(false);
    uint8_t* out = static_cast<uint8_t*>(destination);
    size_t done = 0;
    while (done < size)
    {
        const uint64_t at = m_Position + done;
        if (at < m_BufferStart || at >= m_BufferStart + m_BufferLength)
        {
            // Large reads go straight to the file; the buffer serves records.
            if (size - done >= kBufferSize)
            {
                uint64_t read = 0;
                bool ok;
                if (m_Lock != nullptr)
                {
                    m_Lock->Lock();
                    ok = m_File.ReadAt(at, size - done, out + done, &read);
                    m_Lock->Unlock();
                }
                else
                {
                    ok = m_File.ReadAt(at, size - done, out + done, &read);
                }
                if (!ok)
                    return Fail(false);
                done += static_cast<size_t>(read);
                if (read == 0 || done < size)
                    return Fail(true);
                continue;
            }
            if (!Fill(at))
                return Fail(false);
            if (m_BufferLength == 0)
                return Fail(true);
        }
        const size_t offset = static_cast<size_t>(at - m_BufferStart);
        size_t count = m_BufferLength - offset;
        if (count > size - done)
            count = size - done;
        memcpy(out + done, m_Buffer + offset, count);
        done += count;
    }
    m_Position += size;
    return true;
}

bool ArchiveInput::ReadU16(uint16_t& value)
{
    uint8_t bytes[2];
    if (!ReadBytes(bytes, 2))
        return false;
    value = static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
    return true;
}

bool ArchiveInput::ReadU32(uint32_t& value)
{
    uint8_t bytes[4];
    if (!ReadBytes(bytes, 4))
        return false;
    value = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
    return true;
}

bool ArchiveInput::ReadU64(uint64_t& value)
{
    uint32_t high, low;
    if (!ReadU32(high) || !ReadU32(low))
        return false;
    value = (uint64_t(high) << 32) | low;
    return true;
}

bool ArchiveInput::Skip(uint64_t size)
{
    if (m_Failed)
        return false;
    if (size > GetRemaining())
        return Fail(false);
    // Short fields are read, so a record that ends in a skipped field is known complete;
    // a longer skip is checked by the read that follows it.
    if (size <= kBufferSize)
    {
        uint8_t scratch[kBufferSize];
        return ReadBytes(scratch, static_cast<size_t>(size));
    }
    m_Position += size;
    return true;
}

bool ArchiveInput::ReadString(core::string& text, size_t maxLength)
{
    text.clear();
    for (;;)
    {
        if (m_Failed)
            return false;
        if (m_Position >= m_Limit)
            return Fail(false);
        if (m_Position < m_BufferStart || m_Position >= m_BufferStart + m_BufferLength)
        {
            if (!Fill(m_Position))
                return Fail(false);
            if (m_BufferLength == 0)
                return Fail(true);
        }
        const uint8_t* start = m_Buffer + (m_Position - m_BufferStart);
        const size_t available = m_BufferLength - static_cast<size_t>(m_Position - m_BufferStart);
        const void* nul = memchr(start, 0, available);
        const size_t count = nul != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - start) : available;
        if (count > maxLength - text.size())
            return Fail(false);
        text.append(reinterpret_cast<const char*>(start), count);
        if (nul != nullptr)
        {
            m_Position += count + 1;
            return true;
        }
        m_Position += count;
    }
}
