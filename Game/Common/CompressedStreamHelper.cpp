/*
 * Copies data through a gzip stream from one caller stream to another. Compress and Decompress
 * check their arguments, position both streams, wrap one of them in gzip and share CopyThrough for
 * the loop and the closing. A copy buffer is either given by the caller or kept in the shared
 * Buffer for later calls.
 */
#include "Game/Common/CompressedStreamHelper.h"

#include "Platform/ClassLibrary/Format.h"
#include "Platform/ClassLibrary/IO/Compression/GZipStream.h"
#include "Platform/ClassLibrary/Threading/Interlocked.h"

namespace game
{
    using System::IO::Compression::CompressionMode;
    using System::IO::Compression::GZipStream;

    namespace
    {
        // Runs before any position is set, so a missing stream is reported with both streams
        // unmoved.
        void CheckStreams(const Ref<System::IO::Stream>& source, const Ref<System::IO::Stream>& destination)
        {
            if (source.Get() == nullptr)
                ThrowArgumentNull("source");
            if (destination.Get() == nullptr)
                ThrowArgumentNull("destination");
        }

        // Null passes, because ChooseBuffer then supplies the shared buffer. Only a given buffer
        // that is too short is refused.
        void CheckBuffer(const Ref<Array<uint8_t>>& buffer)
        {
            if (buffer.Get() != nullptr && buffer->get_Length() < CompressedStreamHelper::kMinimumCopyBuffer)
                System::detail::ThrowArgument("The copy buffer must hold at least 128 bytes.", "buffer");
        }

        // Copies until a read returns 0 bytes, then flushes; the gzip stream is closed in
        // every case, and an error of the copy is passed on after that.
        void CopyThrough(const Ref<System::IO::Stream>& from, const Ref<System::IO::Stream>& to, const Ref<Array<uint8_t>>& buffer,
                         const Ref<GZipStream>& gzip)
        {
            try
            {
                for (;;)
                {
                    // A read may return fewer bytes than asked for, so only that many are written;
                    // the rest of the buffer holds older data.
                    const int32_t read = from->Read(buffer, 0, buffer->get_Length());
                    if (read == 0)
                        break;
                    to->Write(buffer, 0, read);
                }
                to->Flush();
            }
            catch (const QuoraxExceptionWrapper&)
            {
                try
                {
                    gzip->Close();
                }
                catch (const QuoraxExceptionWrapper&)
                {
                    // The copy's error is the one the caller hears of.
                }
                // Rethrows the copy's exception, since the inner handler has already ended.
                throw;
            }
            // When compressing, closing writes the last block and the gzip trailer, so the output
            // is complete only after this. It stands outside the try, so a failure here reaches
            // the caller.
            gzip->Close();
        }
    }

    CompressedStreamHelper::CompressedStreamHelper()
    {
        m_Unused1 = 0;
        m_Unused2 = 0;
        // The codec compresses on the main thread and inflates on a pool thread: the shared
        // references are written atomically.
        System::Threading::Volatile::Write(s_Instance, Ref<CompressedStreamHelper>(this));
        Initialize();
    }

    Ref<CompressedStreamHelper> CompressedStreamHelper::get_Instance()
    {
        Ref<CompressedStreamHelper> instance = System::Threading::Volatile::Read(s_Instance);
        if (instance.Get() != nullptr)
            return instance;
        New<CompressedStreamHelper>();  // the constructor stores itself
        return System::Threading::Volatile::Read(s_Instance);
    }

    void CompressedStreamHelper::EnsureBuffer()
    {
        if (System::Threading::Volatile::Read(Buffer).Get() == nullptr)
            System::Threading::Volatile::Write(Buffer, Array<uint8_t>::New(kBufferSize));
    }

    // A given buffer also replaces the shared one, so a later call that passes none will use it.
    // Its length was checked by CheckBuffer beforehand.
    CompressedStreamHelper::ByteArray CompressedStreamHelper::ChooseBuffer(const ByteArray& given)
    {
        if (given.Get() != nullptr)
        {
            System::Threading::Volatile::Write(Buffer, given);
            return given;
        }
        EnsureBuffer();
        return System::Threading::Volatile::Read(Buffer);
    }

    void CompressedStreamHelper::Compress(StreamRef source, StreamRef destination, ByteArray buffer, int64_t sourcePosition,
                                          int64_t destinationPosition)
    {
        CheckStreams(source, destination);
        CheckBuffer(buffer);
        // Both streams must be seekable, as their positions are set even when the caller wants the
        // start.
        source->set_Position(sourcePosition);
        destination->set_Position(destinationPosition);
        // The last argument leaves the destination open when gzip closes, so the caller still owns
        // it and can read the result.
        Ref<GZipStream> gzip = New<GZipStream>(destination, CompressionMode::Compress, true);
        CopyThrough(source, gzip, ChooseBuffer(buffer), gzip);
    }

    void CompressedStreamHelper::Decompress(StreamRef source, StreamRef destination, ByteArray buffer, int64_t sourcePosition,
                                            int64_t destinationPosition, bool rewind)
    {
        CheckStreams(source, destination);
        CheckBuffer(buffer);
        destination->set_Position(destinationPosition);
        source->set_Position(sourcePosition);
        Ref<GZipStream> gzip = New<GZipStream>(source, CompressionMode::Decompress, true);
        // Here gzip is the side read from, while in Compress it is the side written to. It is
        // passed again as the last argument because CopyThrough closes it in both cases.
        CopyThrough(gzip, destination, ChooseBuffer(buffer), gzip);
        // Rewinding goes to the start of the stream, not to destinationPosition: output written
        // from 16 on still leaves the position at 0. A failed copy throws before reaching this.
        if (rewind)
            destination->set_Position(0);
    }
}

QUORAX_REGISTER(game::CompressedStreamHelper, game::kComDcImage)
{
    QUORAX_FIELD(m_Unused1, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Unused2, QUORAX_PRIVATE);
    QUORAX_FIELD(Buffer);
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(EnsureBuffer);
    QUORAX_METHOD(Compress);
    QUORAX_METHOD(Decompress);
}
