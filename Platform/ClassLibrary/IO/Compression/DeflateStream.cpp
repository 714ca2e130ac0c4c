// [SECTION] DeflateStream and GZipStream over zlib: raw deflate (windowBits -15) and the
// gzip wrapper around it (15 + 16).

#include "Platform/ClassLibrary/IO/Compression/DeflateStream.h"
#include "Platform/ClassLibrary/IO/Compression/GZipStream.h"

#include <zlib.h>

#include "Platform/ClassLibrary/Format.h"
#include "Runtime/Core/Memory/MemoryManager.h"

using namespace quorax;
using System::IO::Compression::CompressionMode;
using System::IO::Compression::DeflateStream;
using System::IO::Compression::GZipStream;

namespace
{
    // Applies wherever no size is given, which includes both GZipStream constructors.
    constexpr int32_t kDefaultBufferSize = 65536;
    constexpr int kGzipWindowBits = 15 + 16;
    constexpr int kRawWindowBits = -15;
    constexpr int kLevel = 6;

    // items is widened before the multiplication because uInt is 32 bits wide: 65536 items of
    // 65536 bytes would otherwise wrap to 0. A null answer makes zlib's init call fail, which the
    // constructor checks.
    voidpf ZAlloc(voidpf, uInt items, uInt size) { return MORVA_MALLOC(kMemIO, (size_t)items * size); }
    void ZFree(voidpf, voidpf address) { FreeWithLabel(address, kMemIO); }

    z_stream* Z(void* state) { return static_cast<z_stream*>(state); }

    [[noreturn]] void ThrowNotSupported() { Throw(New<System::NotSupportedException>(QUORAX_STR("This operation is not supported."))); }
    [[noreturn]] void ThrowInvalidData(const char* message)
    {
        Throw(New<System::IO::InvalidDataException>(Ref<System::String>(QuoraxStringNew(message))));
    }
}

DeflateStream::DeflateStream(Ref<Stream> stream, CompressionMode mode) : DeflateStream(stream, mode, false, kRawWindowBits) {}

DeflateStream::DeflateStream(Ref<Stream> stream, CompressionMode mode, bool leaveOpen) : DeflateStream(stream, mode, leaveOpen, kRawWindowBits) {}

// Without the trailing bool, this argument list would be that of the protected constructor, whose
// int32_t is windowBits and not a buffer size.
DeflateStream::DeflateStream(Ref<Stream> stream, CompressionMode mode, bool leaveOpen, int32_t bufferSize, bool)
    : DeflateStream(stream, mode, leaveOpen, kRawWindowBits, bufferSize)
{
}

GZipStream::GZipStream(Ref<Stream> stream, CompressionMode mode) : DeflateStream(stream, mode, false, kGzipWindowBits) {}

GZipStream::GZipStream(Ref<Stream> stream, CompressionMode mode, bool leaveOpen) : DeflateStream(stream, mode, leaveOpen, kGzipWindowBits) {}

DeflateStream::DeflateStream(Ref<Stream> stream, CompressionMode mode, bool leaveOpen, int32_t windowBits)
    : DeflateStream(stream, mode, leaveOpen, windowBits, kDefaultBufferSize)
{
}

// All other constructors end here. The arguments are checked before any native memory is taken, so
// a throw from those checks has nothing to free.
DeflateStream::DeflateStream(Ref<Stream> stream, CompressionMode mode, bool leaveOpen, int32_t windowBits, int32_t bufferSize)
{
    if (stream.Get() == nullptr)
        ThrowArgumentNull("stream");
    if (mode != CompressionMode::Compress && mode != CompressionMode::Decompress)
        System::detail::ThrowArgument("Enum value was out of legal range.", "mode");
    if (mode == CompressionMode::Compress && !stream->get_CanWrite())
        System::detail::ThrowArgument("Stream does not support writing.", "stream");
    if (mode == CompressionMode::Decompress && !stream->get_CanRead())
        System::detail::ThrowArgument("Stream does not support reading.", "stream");
    if (bufferSize <= 0)
        System::detail::ThrowArgumentOutOfRange("bufferSize", "Positive number required.");
    m_Buffer = quorax::Array<uint8_t>::New(bufferSize);
    // zlib's internal state points back at its z_stream, so the struct needs a fixed address for
    // as long as the stream lives. It is therefore allocated apart and held by pointer.
    z_stream* z = static_cast<z_stream*>(MORVA_MALLOC(kMemIO, sizeof(z_stream)));
    if (z == nullptr)
        System::detail::ThrowOutOfMemory();
    // zlib reads zalloc, zfree, opaque and, for inflate, next_in and avail_in during init, so they
    // must hold defined values before the call below.
    __builtin_memset(z, 0, sizeof(*z));
    z->zalloc = &ZAlloc;
    z->zfree = &ZFree;
    const int result = mode == CompressionMode::Compress ? deflateInit2(z, kLevel, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY)
                                                         : inflateInit2(z, windowBits);
    if (result != Z_OK)
    {
        // A failed init call has released whatever it allocated itself, so just the struct is left
        // to free.
        FreeWithLabel(z, kMemIO);
        System::detail::ThrowOutOfMemory();
    }
    m_State = z;
    m_Stream = stream;
    m_Mode = mode;
    m_LeaveOpen = leaveOpen;
    m_Members = windowBits == kGzipWindowBits;
}

// A null m_Stream is the one mark of a closed stream; get_CanRead and get_CanWrite test the same
// field.
void DeflateStream::CheckOpen()
{
    if (m_Stream.Get() == nullptr)
        System::detail::ThrowObjectDisposed("", "Can not access a closed Stream.");
}

int64_t DeflateStream::get_Length() { ThrowNotSupported(); }
int64_t DeflateStream::get_Position() { ThrowNotSupported(); }
void DeflateStream::set_Position(int64_t) { ThrowNotSupported(); }
int64_t DeflateStream::Seek(int64_t, SeekOrigin) { ThrowNotSupported(); }
void DeflateStream::SetLength(int64_t) { ThrowNotSupported(); }

void DeflateStream::WriteOut(int32_t bytes)
{
    if (bytes > 0)
        m_Stream->Write(m_Buffer, 0, bytes);
}

// Each turn offers the whole of m_Buffer to deflate and passes on what was filled. A full buffer
// means more output may be waiting, so the loop repeats with the same flush value. With Z_FINISH,
// spare room alone is not the end: the loop goes on until Z_STREAM_END, or Z_BUF_ERROR when no
// progress is possible.
void DeflateStream::Deflate(int flush)
{
    z_stream* z = Z(m_State);
    for (;;)
    {
        z->next_out = m_Buffer->data();
        z->avail_out = (uInt)m_Buffer->get_Length();
        const int result = deflate(z, flush);
        if (result == Z_STREAM_ERROR)
            ThrowInvalidData("The compressor failed.");
        // avail_out is the room left over: with a buffer of 65536 and 65000 left, 536 bytes go to
        // the base stream.
        WriteOut(m_Buffer->get_Length() - (int32_t)z->avail_out);
        // Done when deflate had room to spare: it took all input and wrote all it had.
        if (result == Z_STREAM_END || (z->avail_out != 0 && (flush != Z_FINISH || result == Z_BUF_ERROR)))
            return;
    }
}

// zlib may hold the input back, so a return from here doesn't mean that bytes have reached the
// base stream. Flush or Close pushes them out.
void DeflateStream::Write(ByteArray buffer, int32_t offset, int32_t count)
{
    CheckRange(buffer, offset, count);
    CheckOpen();
    if (m_Mode != CompressionMode::Compress)
        Throw(New<System::InvalidOperationException>(QUORAX_STR("Writing to the compression stream is not supported.")));
    if (count == 0)
        return;
    z_stream* z = Z(m_State);
    z->next_in = buffer->data() + offset;
    z->avail_in = (uInt)count;
    Deflate(Z_NO_FLUSH);
    z->next_in = nullptr;  // the caller's array is not ours to keep
    m_PendingInput = true;
}

// A sync flush adds an empty block to the output each time, so it runs just when something was
// written since the last one. The deflated bytes must reach the base stream before that stream is
// flushed. When decompressing, the call is simply passed on.
void DeflateStream::Flush()
{
    CheckOpen();
    if (m_Mode == CompressionMode::Compress && m_PendingInput)
    {
        Deflate(Z_SYNC_FLUSH);
        m_PendingInput = false;
    }
    m_Stream->Flush();
}

// Returns as soon as one inflate call yields bytes, so a result below count is normal and 0 means
// the end. Input left over in m_Buffer stays there for the next call, with next_in pointing into
// it, so nothing else may overwrite or replace the buffer meanwhile.
int32_t DeflateStream::Read(ByteArray buffer, int32_t offset, int32_t count)
{
    CheckRange(buffer, offset, count);
    CheckOpen();
    if (m_Mode != CompressionMode::Decompress)
        Throw(New<System::InvalidOperationException>(QUORAX_STR("Reading from the compression stream is not supported.")));
    if (count == 0)
        return 0;
    z_stream* z = Z(m_State);
    uint8_t* out = buffer->data() + offset;
    for (;;)
    {
        if (m_MemberEnded && !m_Members)
            return 0;  // raw deflate is one stream: what follows it is not read
        if (z->avail_in == 0)
        {
            const int32_t read = m_Stream->Read(m_Buffer, 0, m_Buffer->get_Length());
            if (read == 0)
            {
                // The end of the base stream is a proper end between members or before the first
                // byte; inside a member it means the data was cut.
                if (m_Started && !m_MemberEnded)
                    ThrowInvalidData(m_Members ? "The gzip stream ended before its trailer." : "The deflate stream ended before its last block.");
                return 0;
            }
            z->next_in = m_Buffer->data();
            z->avail_in = (uInt)read;
        }
        // This runs after the refill above, so a new member is begun only once there are bytes for
        // it. At the true end m_MemberEnded stays set and Read keeps answering 0. inflateReset
        // leaves next_in and avail_in alone, so bytes already buffered become the start of the new
        // member.
        if (m_MemberEnded)
        {
            // Another member follows the one that ended.
            if (inflateReset(z) != Z_OK)
                ThrowInvalidData("The decompressor failed.");
            m_MemberEnded = false;
        }
        m_Started = true;
        z->next_out = out;
        z->avail_out = (uInt)count;
        const int result = inflate(z, Z_NO_FLUSH);
        const int32_t produced = count - (int32_t)z->avail_out;
        // Z_BUF_ERROR with no input left just asks for more, and the loop refills. A member that
        // ends without output also goes round again, so an empty gzip member does not look like
        // the end of the data.
        if (result == Z_STREAM_END)
            m_MemberEnded = true;
        else if (result != Z_OK && !(result == Z_BUF_ERROR && z->avail_in == 0))
            ThrowInvalidData("Found invalid data while decoding.");
        if (produced > 0)
            return produced;
    }
}

// Safe to call repeatedly, since m_State is cleared. The mode picks the matching zlib call, which
// must come before the struct itself is freed.
void DeflateStream::ReleaseNative()
{
    if (m_State == nullptr)
        return;
    if (m_Mode == CompressionMode::Compress)
        deflateEnd(Z(m_State));
    else
        inflateEnd(Z(m_State));
    FreeWithLabel(m_State, kMemIO);
    m_State = nullptr;
}

void DeflateStream::Dispose(bool disposing)
{
    // Without disposing, just native memory is released: the data gets no final block, and the
    // base stream is not touched.
    if (!disposing || m_Stream.Get() == nullptr)
    {
        ReleaseNative();
        return;
    }
    Ref<Stream> stream = m_Stream;
    try
    {
        if (m_Mode == CompressionMode::Compress && m_State != nullptr)
        {
            // A Write that threw part way can leave avail_in counting bytes in the caller's array.
            // Clearing it keeps the final block from reading them.
            Z(m_State)->avail_in = 0;
            Deflate(Z_FINISH);
            stream->Flush();
        }
    }
    catch (const QuoraxExceptionWrapper&)
    {
        // Even when the final block can't be written, the native state is freed and the base
        // stream closed as leaveOpen demands, before the error goes on to the caller.
        ReleaseNative();
        m_Stream = nullptr;
        if (!m_LeaveOpen)
            stream->Close();
        throw;
    }
    ReleaseNative();
    m_Stream = nullptr;
    if (!m_LeaveOpen)
        stream->Close();
}

void DeflateStream::Finalize() { ReleaseNative(); }

QUORAX_REGISTER_TYPE(System::IO::Compression::CompressionMode, "mscorlib.dll");
// The two protected constructors that take windowBits are not listed.
QUORAX_REGISTER(System::IO::Compression::DeflateStream, "mscorlib.dll")
{
    QUORAX_FIELD(m_Stream, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Buffer, QUORAX_PRIVATE);
    QUORAX_FIELD(m_State, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Mode, QUORAX_PRIVATE);
    QUORAX_FIELD(m_LeaveOpen, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR(Ref<System::IO::Stream>, CompressionMode);
    QUORAX_CONSTRUCTOR(Ref<System::IO::Stream>, CompressionMode, bool);
    QUORAX_CONSTRUCTOR(Ref<System::IO::Stream>, CompressionMode, bool, int32_t, bool);
    QUORAX_METHOD(get_BaseStream);
}
QUORAX_REGISTER(System::IO::Compression::GZipStream, "mscorlib.dll")
{
    QUORAX_CONSTRUCTOR(Ref<System::IO::Stream>, CompressionMode);
    QUORAX_CONSTRUCTOR(Ref<System::IO::Stream>, CompressionMode, bool);
}
