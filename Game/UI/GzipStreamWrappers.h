#pragma once
// [SECTION] GzipStreamWrappers: the compressed-stream wrappers the frame codec uses. Each
// call hands the compressed-stream helper positions 0 and 0, rewind on, and a copy buffer
// of its own (so calls on different threads share nothing).

#include "Game/GameImages.h"

namespace System::IO
{
    class Stream;
}

namespace game
{
    class GzipStreamWrappers final : public System::Object
    {
        QUORAX_CLASS(GzipStreamWrappers, "", "GzipStreamWrappers", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static constexpr int32_t kCopyBufferSize = 4096;

        static void Compress(Ref<System::IO::Stream> source, Ref<System::IO::Stream> destination);
        static void Decompress(Ref<System::IO::Stream> source, Ref<System::IO::Stream> destination);
    };
}
