#pragma once
// [SECTION] CompressedStreamHelper (the "nativeComDC" assembly): gzip one stream into
// another and back, deflate level 6 through a 4096-byte gzip buffer, copying in chunks of a
// copy buffer. A given copy buffer must hold at least 128 bytes (ArgumentException); without
// one the helper's own 16 MiB buffer serves, made on first need (a given buffer becomes the
// helper's from then on). The gzip stream is closed even when copying fails; the error then
// reaches the caller. Neither stream is closed.

#include "Game/GameImages.h"

namespace System::IO
{
    class Stream;
}

namespace game
{
    class CompressedStreamHelper final : public System::Object
    {
        QUORAX_CLASS(CompressedStreamHelper, "", "CompressedStreamHelper", System::Object)

    public:
        using ByteArray = Ref<Array<uint8_t>>;
        using StreamRef = Ref<System::IO::Stream>;
        static constexpr int32_t kBufferSize = 16 * 1024 * 1024;
        static constexpr int32_t kMinimumCopyBuffer = 128;

        CompressedStreamHelper();
        static Ref<CompressedStreamHelper> get_Instance();

        void EnsureBuffer();
        void Compress(StreamRef source, StreamRef destination, ByteArray buffer, int64_t sourcePosition, int64_t destinationPosition);
        void Decompress(StreamRef source, StreamRef destination, ByteArray buffer, int64_t sourcePosition, int64_t destinationPosition,
                        bool rewind);

        ByteArray Buffer;

    private:
        void Initialize() {}  // a hook for start-up work; there is none
        ByteArray ChooseBuffer(const ByteArray& given);

        int32_t m_Unused1;  // set by the constructor, read by no operation
        int32_t m_Unused2;
        static inline Ref<CompressedStreamHelper> s_Instance;
    };
}
