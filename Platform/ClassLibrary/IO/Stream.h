#pragma once
// [SECTION] System.IO.Stream and the exceptions of the stream classes: IOException,
// InvalidDataException (a damaged compressed stream), ObjectDisposedException (a closed
// stream or socket).
//   - Read answers the bytes read, 0 only at the end; Write writes every byte or raises.
//   - Close (and Dispose) runs Dispose(true) once; later calls do nothing. A closed stream
//     raises ObjectDisposedException.
//   - Argument checks of Read and Write are the class library's: null buffer
//     ArgumentNullException, negative offset or count ArgumentOutOfRangeException, a range
//     past the end ArgumentException.

#include "Platform/ClassLibrary/Collections/Interfaces.h"

namespace System
{
    class ObjectDisposedException : public InvalidOperationException
    {
        QUORAX_CLASS(ObjectDisposedException, "System", "ObjectDisposedException", InvalidOperationException)

    public:
        // "Cannot access a disposed object.", then "\nObject name: 'x'." when named.
        explicit ObjectDisposedException(quorax::Ref<String> objectName);
        ObjectDisposedException(quorax::Ref<String> objectName, quorax::Ref<String> message);
        quorax::Ref<String> get_ObjectName() { return m_ObjectName; }
        quorax::Ref<String> get_Message() override;

    private:
        quorax::Ref<String> m_ObjectName;
    };

    namespace detail
    {
        [[noreturn]] void ThrowObjectDisposed(const char* objectName, const char* message = nullptr);
    }
}

namespace System::IO
{
    class IOException : public SystemException
    {
        QUORAX_CLASS(IOException, "System.IO", "IOException", SystemException)

    public:
        IOException();  // "I/O error occurred."
        explicit IOException(quorax::Ref<String> message);
        IOException(quorax::Ref<String> message, quorax::Ref<Exception> innerException);
    };

    class InvalidDataException : public SystemException
    {
        QUORAX_CLASS(InvalidDataException, "System.IO", "InvalidDataException", SystemException)

    public:
        InvalidDataException();  // "Found invalid data while decoding."
        explicit InvalidDataException(quorax::Ref<String> message);
        InvalidDataException(quorax::Ref<String> message, quorax::Ref<Exception> innerException);
    };

    enum class SeekOrigin : int32_t
    {
        Begin = 0,
        Current = 1,
        End = 2,
    };
    QUORAX_ENUM(SeekOrigin, "System.IO", "SeekOrigin")

    class Stream : public Object
    {
        QUORAX_CLASS(Stream, "System.IO", "Stream", Object, System::IDisposable)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract)
        using ByteArray = quorax::Ref<quorax::Array<uint8_t>>;

        virtual bool get_CanRead() = 0;
        virtual bool get_CanSeek() = 0;
        virtual bool get_CanWrite() = 0;
        virtual int64_t get_Length() = 0;
        virtual int64_t get_Position() = 0;
        virtual void set_Position(int64_t value) = 0;

        virtual int32_t Read(ByteArray buffer, int32_t offset, int32_t count) = 0;
        virtual void Write(ByteArray buffer, int32_t offset, int32_t count) = 0;
        virtual int64_t Seek(int64_t offset, SeekOrigin origin) = 0;
        virtual void SetLength(int64_t value) = 0;
        virtual void Flush() = 0;
        virtual int32_t ReadByte();  // -1 at the end
        virtual void WriteByte(uint8_t value);

        // Reads to the end of this stream into destination (81920-byte chunks unless given).
        void CopyTo(quorax::Ref<Stream> destination);
        void CopyTo(quorax::Ref<Stream> destination, int32_t bufferSize);

        virtual void Close();
        void Dispose() { Close(); }

    protected:
        // Releases what the stream holds; disposing is false on the finalizer thread.
        virtual void Dispose(bool disposing);
        // The class library's checks of a Read or Write range.
        static void CheckRange(const ByteArray& buffer, int32_t offset, int32_t count);
    };
}
