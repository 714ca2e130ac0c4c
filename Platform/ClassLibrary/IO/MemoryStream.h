#pragma once
// [SECTION] System.IO.MemoryStream: a stream over a managed byte array. Made empty it grows
// as written (to 256 bytes, then twice its capacity or what is needed); made over a given
// array it is fixed in size (NotSupportedException past its end) and writable unless said.
// After Close, ToArray still answers the bytes; everything else raises
// ObjectDisposedException "Cannot access a closed Stream.".

#include "Platform/ClassLibrary/IO/Stream.h"

namespace System::IO
{
    class MemoryStream : public Stream
    {
        QUORAX_CLASS(MemoryStream, "System.IO", "MemoryStream", Stream)

    public:
        using Stream::Dispose;

        MemoryStream();
        explicit MemoryStream(int32_t capacity);
        explicit MemoryStream(ByteArray buffer);
        MemoryStream(ByteArray buffer, bool writable);
        MemoryStream(ByteArray buffer, int32_t index, int32_t count);
        MemoryStream(ByteArray buffer, int32_t index, int32_t count, bool writable);

        bool get_CanRead() override { return m_IsOpen; }
        bool get_CanSeek() override { return m_IsOpen; }
        bool get_CanWrite() override { return m_IsOpen && m_Writable; }
        int64_t get_Length() override;
        int64_t get_Position() override;
        void set_Position(int64_t value) override;
        int32_t get_Capacity();
        void set_Capacity(int32_t value);

        int32_t Read(ByteArray buffer, int32_t offset, int32_t count) override;
        void Write(ByteArray buffer, int32_t offset, int32_t count) override;
        int32_t ReadByte() override;
        void WriteByte(uint8_t value) override;
        int64_t Seek(int64_t offset, SeekOrigin origin) override;
        void SetLength(int64_t value) override;
        void Flush() override {}

        ByteArray ToArray();    // a copy of the bytes from the origin to the length
        ByteArray GetBuffer();  // the array itself (UnauthorizedAccessException-free: always visible)
        void WriteTo(quorax::Ref<Stream> stream);

    protected:
        void Dispose(bool disposing) override;

    private:
        void CheckOpen();
        void EnsureCapacity(int64_t needed);  // NotSupportedException when not expandable

        ByteArray m_Buffer;
        int32_t m_Origin;    // the first byte of the stream in m_Buffer
        int32_t m_Position;  // absolute, in m_Buffer
        int32_t m_Length;    // absolute end, in m_Buffer
        int32_t m_Capacity;  // absolute end of the usable bytes
        bool m_Expandable;
        bool m_Writable;
        bool m_IsOpen;
    };
}
