#pragma once
// [SECTION] GzipStreamWrappers: the compressed-stream wrappers the frame codec and the voice
// messages use. Each call hands the compressed-stream helper positions 0 and 0, rewind on,
// and a copy buffer of its own (so calls on different threads share nothing).
// BoundedMemoryStream: a memory stream (of a first capacity) that refuses to grow past its
// limit (InvalidDataException, nothing of that write kept): the target that keeps a peer's
// gzip from inflating without bound.

#include "Game/GameImages.h"
#include "Platform/ClassLibrary/IO/MemoryStream.h"

namespace System::IO
{
    class Stream;
}

namespace game
{
    class BoundedMemoryStream;

    class GzipStreamWrappers final : public System::Object
    {
        QUORAX_CLASS(GzipStreamWrappers, "", "GzipStreamWrappers", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static constexpr int32_t kCopyBufferSize = 4096;

        static void Compress(Ref<System::IO::Stream> source, Ref<System::IO::Stream> destination);
        static void Decompress(Ref<System::IO::Stream> source, Ref<System::IO::Stream> destination);
        // The gzip bytes inflated into a stream of at most limit bytes (at position 0). The
        // last four bytes of a gzip stream are its last member's size (mod 2^32), which the
        // whole output is at least: a stream that declares more is refused before any of it
        // is inflated, and an honest one gets a stream of its size at once instead of a run of
        // doublings. InvalidDataException for what is not gzip or inflates past the limit.
        static Ref<BoundedMemoryStream> InflateBounded(Ref<Array<uint8_t>> bytes, int32_t limit);
    };

    class BoundedMemoryStream final : public System::IO::MemoryStream
    {
        QUORAX_CLASS(BoundedMemoryStream, "", "BoundedMemoryStream", System::IO::MemoryStream)

    public:
        BoundedMemoryStream(int32_t limit, int32_t capacity) : MemoryStream(capacity) { m_Limit = limit; }
        void Write(ByteArray buffer, int32_t offset, int32_t count) override;
        void WriteByte(uint8_t value) override;
        [[noreturn]] static void Refuse(int32_t limit);

    private:
        int32_t m_Limit;
    };
}
