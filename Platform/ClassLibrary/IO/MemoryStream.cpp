// [SECTION] MemoryStream.

#include "Platform/ClassLibrary/IO/MemoryStream.h"

#include "Platform/ClassLibrary/Format.h"

using namespace quorax;
using System::IO::MemoryStream;
using ByteArray = MemoryStream::ByteArray;

namespace
{
    constexpr int32_t kMaxLength = 0x7FFFFFC7;  // the largest byte array

    [[noreturn]] void ThrowClosed() { System::detail::ThrowObjectDisposed("", "Cannot access a closed Stream."); }
    [[noreturn]] void ThrowNotExpandable() { Throw(New<System::NotSupportedException>(QUORAX_STR("Memory stream is not expandable."))); }
    [[noreturn]] void ThrowNotWritable() { Throw(New<System::NotSupportedException>(QUORAX_STR("Stream does not support writing."))); }
}

MemoryStream::MemoryStream() : MemoryStream(0) {}

MemoryStream::MemoryStream(int32_t capacity)
{
    if (capacity < 0)
        System::detail::ThrowArgumentOutOfRange("capacity", "Capacity must be positive.");
    m_Buffer = quorax::Array<uint8_t>::New(capacity);
    m_Capacity = capacity;
    m_Expandable = true;
    m_Writable = true;
    m_IsOpen = true;
}

MemoryStream::MemoryStream(ByteArray buffer) : MemoryStream(buffer, true) {}

MemoryStream::MemoryStream(ByteArray buffer, bool writable)
{
    if (buffer.Get() == nullptr)
        ThrowArgumentNull("buffer");
    m_Buffer = buffer;
    m_Length = m_Capacity = buffer->get_Length();
    m_Writable = writable;
    m_IsOpen = true;
}

MemoryStream::MemoryStream(ByteArray buffer, int32_t index, int32_t count) : MemoryStream(buffer, index, count, true) {}

MemoryStream::MemoryStream(ByteArray buffer, int32_t index, int32_t count, bool writable)
{
    CheckRange(buffer, index, count);
    m_Buffer = buffer;
    m_Origin = m_Position = index;
    m_Length = m_Capacity = index + count;
    m_Writable = writable;
    m_IsOpen = true;
}

void MemoryStream::CheckOpen()
{
    if (!m_IsOpen)
        ThrowClosed();
}

int64_t MemoryStream::get_Length()
{
    CheckOpen();
    return m_Length - m_Origin;
}

int64_t MemoryStream::get_Position()
{
    CheckOpen();
    return m_Position - m_Origin;
}

void MemoryStream::set_Position(int64_t value)
{
    CheckOpen();
    if (value < 0)
        System::detail::ThrowArgumentOutOfRange("value", "Non-negative number required.");
    if (value > kMaxLength - m_Origin)
        System::detail::ThrowArgumentOutOfRange("value", "Stream length must be non-negative and less than 2^31 - 1 - origin.");
    m_Position = m_Origin + (int32_t)value;
}

int32_t MemoryStream::get_Capacity()
{
    CheckOpen();
    return m_Capacity - m_Origin;
}

void MemoryStream::set_Capacity(int32_t value)
{
    CheckOpen();
    if (value < m_Length - m_Origin)
        System::detail::ThrowArgumentOutOfRange("value", "capacity was less than the current size.");
    if (!m_Expandable)
    {
        if (value != get_Capacity())
            ThrowNotExpandable();
        return;
    }
    if (value == m_Capacity)
        return;
    ByteArray grown = quorax::Array<uint8_t>::New(value);
    if (m_Length > 0)
        __builtin_memcpy(grown->data(), m_Buffer->data(), (size_t)m_Length);
    m_Buffer = grown;
    m_Capacity = value;
}

void MemoryStream::EnsureCapacity(int64_t needed)
{
    if (needed <= m_Capacity)
        return;
    if (!m_Expandable)
        ThrowNotExpandable();
    if (needed > kMaxLength)
        Throw(New<System::IO::IOException>(QUORAX_STR("Stream was too long.")));
    int64_t capacity = needed < 256 ? 256 : needed;
    if (capacity < (int64_t)m_Capacity * 2)
        capacity = (int64_t)m_Capacity * 2;
    if (capacity > kMaxLength)
        capacity = kMaxLength;
    set_Capacity((int32_t)capacity);
}

int32_t MemoryStream::Read(ByteArray buffer, int32_t offset, int32_t count)
{
    CheckRange(buffer, offset, count);
    CheckOpen();
    int32_t available = m_Length - m_Position;
    if (available > count)
        available = count;
    if (available <= 0)
        return 0;
    __builtin_memmove(buffer->data() + offset, m_Buffer->data() + m_Position, (size_t)available);
    m_Position += available;
    return available;
}

int32_t MemoryStream::ReadByte()
{
    CheckOpen();
    if (m_Position >= m_Length)
        return -1;
    return m_Buffer->data()[m_Position++];
}

void MemoryStream::Write(ByteArray buffer, int32_t offset, int32_t count)
{
    CheckRange(buffer, offset, count);
    CheckOpen();
    if (!m_Writable)
        ThrowNotWritable();
    const int64_t end = (int64_t)m_Position + count;
    if (end > m_Length)
    {
        EnsureCapacity(end);
        if (m_Position > m_Length)  // a write past the end leaves zeros in between
            __builtin_memset(m_Buffer->data() + m_Length, 0, (size_t)(m_Position - m_Length));
        m_Length = (int32_t)end;
    }
    __builtin_memmove(m_Buffer->data() + m_Position, buffer->data() + offset, (size_t)count);
    m_Position = (int32_t)end;
}

void MemoryStream::WriteByte(uint8_t value)
{
    CheckOpen();
    if (!m_Writable)
        ThrowNotWritable();
    if (m_Position >= m_Length)
    {
        EnsureCapacity((int64_t)m_Position + 1);
        if (m_Position > m_Length)
            __builtin_memset(m_Buffer->data() + m_Length, 0, (size_t)(m_Position - m_Length));
        m_Length = m_Position + 1;
    }
    m_Buffer->data()[m_Position++] = value;
}

int64_t MemoryStream::Seek(int64_t offset, SeekOrigin origin)
{
    CheckOpen();
    int64_t base;
    switch (origin)
    {
        case SeekOrigin::Begin: base = m_Origin; break;
        case SeekOrigin::Current: base = m_Position; break;
        case SeekOrigin::End: base = m_Length; break;
        default: System::detail::ThrowArgument("Invalid seek origin.", "origin");
    }
    const int64_t target = base + offset;
    if (target < m_Origin)
        Throw(New<System::IO::IOException>(QUORAX_STR("An attempt was made to move the position before the beginning of the stream.")));
    if (target > kMaxLength)
        System::detail::ThrowArgumentOutOfRange("offset", "Stream length must be non-negative and less than 2^31 - 1 - origin.");
    m_Position = (int32_t)target;
    return m_Position - m_Origin;
}

void MemoryStream::SetLength(int64_t value)
{
    CheckOpen();
    if (!m_Writable)
        ThrowNotWritable();
    if (value < 0 || value > kMaxLength - m_Origin)
        System::detail::ThrowArgumentOutOfRange("value", "Stream length must be non-negative and less than 2^31 - 1 - origin.");
    const int64_t end = m_Origin + value;
    EnsureCapacity(end);
    if (end > m_Length)
        __builtin_memset(m_Buffer->data() + m_Length, 0, (size_t)(end - m_Length));
    m_Length = (int32_t)end;
    if (m_Position > m_Length)
        m_Position = m_Length;
}

ByteArray MemoryStream::ToArray()
{
    const int32_t length = m_Length - m_Origin;
    ByteArray copy = quorax::Array<uint8_t>::New(length);
    if (length > 0)
        __builtin_memcpy(copy->data(), m_Buffer->data() + m_Origin, (size_t)length);
    return copy;
}

ByteArray MemoryStream::GetBuffer() { return m_Buffer; }

void MemoryStream::WriteTo(Ref<Stream> stream)
{
    if (stream.Get() == nullptr)
        ThrowArgumentNull("stream");
    CheckOpen();
    stream->Write(m_Buffer, m_Origin, m_Length - m_Origin);
}

void MemoryStream::Dispose(bool)
{
    m_IsOpen = false;
    m_Writable = false;
    m_Expandable = false;
}

QUORAX_REGISTER(System::IO::MemoryStream, "mscorlib.dll")
{
    QUORAX_FIELD(m_Buffer, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Origin, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Position, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Length, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Capacity, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Expandable, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Writable, QUORAX_PRIVATE);
    QUORAX_FIELD(m_IsOpen, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(int32_t);
    QUORAX_CONSTRUCTOR(ByteArray);
    QUORAX_METHOD(ToArray);
    QUORAX_METHOD(GetBuffer);
    QUORAX_METHOD(get_Capacity);
    QUORAX_METHOD(set_Capacity);
}
