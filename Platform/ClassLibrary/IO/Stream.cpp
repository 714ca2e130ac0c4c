// [SECTION] Stream: the shared members, the stream exceptions and their texts.

#include "Platform/ClassLibrary/IO/Stream.h"
#include "Platform/ClassLibrary/CorlibName.h"

#include "Platform/ClassLibrary/Format.h"

using namespace quorax;
using System::IO::Stream;

namespace
{
    Ref<System::String> StreamText(const char* utf8) { return Ref<System::String>(QuoraxStringNew(utf8)); }
}

// [SECTION] ObjectDisposedException
System::ObjectDisposedException::ObjectDisposedException(Ref<String> objectName)
    : ObjectDisposedException(objectName, QUORAX_STR("Cannot access a disposed object."))
{
}

System::ObjectDisposedException::ObjectDisposedException(Ref<String> objectName, Ref<String> message) : InvalidOperationException(message)
{
    m_ObjectName = objectName;
    set_HResult((int32_t)0x80131622u);
}

Ref<System::String> System::ObjectDisposedException::get_Message()
{
    Ref<String> message = InvalidOperationException::get_Message();
    if (String::IsNullOrEmpty(m_ObjectName))
        return message;
    return String::Concat(message, QUORAX_STR("\nObject name: '"), m_ObjectName, QUORAX_STR("'."));
}

void System::detail::ThrowObjectDisposed(const char* objectName, const char* message)
{
    if (message == nullptr)
        Throw(New<ObjectDisposedException>(StreamText(objectName)));
    Throw(New<ObjectDisposedException>(StreamText(objectName), StreamText(message)));
}

// [SECTION] IOException, InvalidDataException
System::IO::IOException::IOException() : IOException(QUORAX_STR("I/O error occurred.")) {}
System::IO::IOException::IOException(Ref<String> message) : SystemException(message) { set_HResult((int32_t)0x80131620u); }
System::IO::IOException::IOException(Ref<String> message, Ref<Exception> innerException) : SystemException(message, innerException)
{
    set_HResult((int32_t)0x80131620u);
}

System::IO::InvalidDataException::InvalidDataException() : InvalidDataException(QUORAX_STR("Found invalid data while decoding.")) {}
System::IO::InvalidDataException::InvalidDataException(Ref<String> message) : SystemException(message)
{
    set_HResult((int32_t)0x80131503u);
}
System::IO::InvalidDataException::InvalidDataException(Ref<String> message, Ref<Exception> innerException)
    : SystemException(message, innerException)
{
    set_HResult((int32_t)0x80131503u);
}

// [SECTION] Stream
int32_t Stream::ReadByte()
{
    ByteArray one = quorax::Array<uint8_t>::New(1);
    return Read(one, 0, 1) == 0 ? -1 : one->data()[0];
}

void Stream::WriteByte(uint8_t value)
{
    ByteArray one = quorax::Array<uint8_t>::New(1);
    one->data()[0] = value;
    Write(one, 0, 1);
}

void Stream::CopyTo(Ref<Stream> destination) { CopyTo(destination, 81920); }

void Stream::CopyTo(Ref<Stream> destination, int32_t bufferSize)
{
    if (destination.Get() == nullptr)
        ThrowArgumentNull("destination");
    if (bufferSize <= 0)
        System::detail::ThrowArgumentOutOfRange("bufferSize", "Positive number required.");
    ByteArray buffer = quorax::Array<uint8_t>::New(bufferSize);
    for (;;)
    {
        const int32_t read = Read(buffer, 0, bufferSize);
        if (read == 0)
            return;
        destination->Write(buffer, 0, read);
    }
}

void Stream::Close()
{
    Dispose(true);
    QuoraxGCSuppressFinalize(this);
}

void Stream::Dispose(bool) {}

void Stream::CheckRange(const ByteArray& buffer, int32_t offset, int32_t count)
{
    if (buffer.Get() == nullptr)
        ThrowArgumentNull("buffer");
    if (offset < 0)
        System::detail::ThrowArgumentOutOfRange("offset", "Non-negative number required.");
    if (count < 0)
        System::detail::ThrowArgumentOutOfRange("count", "Non-negative number required.");
    if (buffer->get_Length() - offset < count)
        System::detail::ThrowArgument("Offset and length were out of bounds for the array or count is greater than the number of "
                                      "elements from index to the end of the source collection.", "");
}

// [SECTION] Metadata
QUORAX_REGISTER(System::ObjectDisposedException, kCorlib)
{
    QUORAX_FIELD(m_ObjectName, QUORAX_PRIVATE);
    QUORAX_METHOD(get_ObjectName);
}
QUORAX_REGISTER(System::IO::IOException, kCorlib) { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(System::IO::InvalidDataException, kCorlib) { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER_TYPE(System::IO::SeekOrigin, kCorlib);
QUORAX_REGISTER(System::IO::Stream, kCorlib)
{
    QUORAX_METHOD(get_CanRead);
    QUORAX_METHOD(get_CanSeek);
    QUORAX_METHOD(get_CanWrite);
    QUORAX_METHOD(get_Length);
    QUORAX_METHOD(get_Position);
    QUORAX_METHOD(set_Position);
    QUORAX_METHOD(Read);
    QUORAX_METHOD(Write);
    QUORAX_METHOD(Seek);
    QUORAX_METHOD(SetLength);
    QUORAX_METHOD(Flush);
    QUORAX_METHOD(ReadByte);
    QUORAX_METHOD(WriteByte);
    QUORAX_METHOD(Close);
}
