#pragma once
// [SECTION] System.IO.Compression.DeflateStream: raw deflate data (RFC 1951, no zlib or gzip
// wrapper) over zlib, level 6, through a buffer of its own (16384 bytes, or the size given for
// reading raw data). GZipStream
// (GZipStream.h) is the same stream with the gzip wrapper.
//   - Compress: Write deflates into the base stream; Flush pushes what is pending (a sync
//     point); Close finishes the data (last block; gzip: the trailer) and then closes the
//     base stream unless leaveOpen. The end is written even when no byte was.
//   - Decompress: Read inflates; raw data ends with its last block (bytes after it are left
//     unread); gzip checks header and trailer and reads members that follow one another as
//     one stream. A damaged or cut stream raises InvalidDataException. An empty base stream
//     reads as empty.
// The zlib state lives in engine memory and is freed by Close (or the finalizer).

#include "Platform/ClassLibrary/IO/Stream.h"

namespace System::IO::Compression
{
    enum class CompressionMode : int32_t
    {
        Decompress = 0,
        Compress = 1,
    };
    QUORAX_ENUM(CompressionMode, "System.IO.Compression", "CompressionMode")

    class DeflateStream : public Stream
    {
        QUORAX_CLASS(DeflateStream, "System.IO.Compression", "DeflateStream", Stream)

    public:
        using Stream::Dispose;

        DeflateStream(quorax::Ref<Stream> stream, CompressionMode mode);
        DeflateStream(quorax::Ref<Stream> stream, CompressionMode mode, bool leaveOpen);
        // Raw data through a buffer of bufferSize bytes (ArgumentOutOfRangeException unless
        // positive); the last argument only tells this form apart.
        DeflateStream(quorax::Ref<Stream> stream, CompressionMode mode, bool leaveOpen, int32_t bufferSize, bool sized);

        quorax::Ref<Stream> get_BaseStream() { return m_Stream; }
        bool get_CanRead() override { return m_Stream.Get() != nullptr && m_Mode == CompressionMode::Decompress; }
        bool get_CanSeek() override { return false; }
        bool get_CanWrite() override { return m_Stream.Get() != nullptr && m_Mode == CompressionMode::Compress; }
        int64_t get_Length() override;    // NotSupportedException
        int64_t get_Position() override;  // NotSupportedException
        void set_Position(int64_t value) override;

        int32_t Read(ByteArray buffer, int32_t offset, int32_t count) override;
        void Write(ByteArray buffer, int32_t offset, int32_t count) override;
        int64_t Seek(int64_t offset, SeekOrigin origin) override;  // NotSupportedException
        void SetLength(int64_t value) override;                    // NotSupportedException
        void Flush() override;

    protected:
        // windowBits as zlib takes them: -15 raw, 15 + 16 gzip.
        DeflateStream(quorax::Ref<Stream> stream, CompressionMode mode, bool leaveOpen, int32_t windowBits);
        DeflateStream(quorax::Ref<Stream> stream, CompressionMode mode, bool leaveOpen, int32_t windowBits, int32_t bufferSize);
        void Dispose(bool disposing) override;
        void Finalize() override;

    private:
        void CheckOpen();
        void WriteOut(int32_t bytes);  // the first bytes of m_Buffer to the base stream
        void Deflate(int flush);       // runs deflate until it needs more input
        void ReleaseNative();

        quorax::Ref<Stream> m_Stream;  // null once closed
        ByteArray m_Buffer;            // compressed bytes on their way in or out
        void* m_State;                 // the zlib stream (engine memory); null once freed
        CompressionMode m_Mode;
        bool m_LeaveOpen;
        bool m_PendingInput;           // compress: input since the last flush
        bool m_MemberEnded;            // decompress: the last member's trailer was read
        bool m_Started;                // decompress: a member has begun
        bool m_Members;                // gzip: members may follow one another
    };
}
