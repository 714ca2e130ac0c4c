/*
 * Passes both directions of gzip work to the CompressedStreamHelper instance, paying for a new
 * 4096-byte buffer on each call.
 */
#include "Game/UI/GzipStreamWrappers.h"

#include "Game/Session/CompressedStreamHelper.h"
#include "Platform/ClassLibrary/IO/Stream.h"

namespace game
{
    void GzipStreamWrappers::Compress(Ref<System::IO::Stream> source, Ref<System::IO::Stream> destination)
    {
        CompressedStreamHelper::get_Instance()->Compress(source, destination, Array<uint8_t>::New(kCopyBufferSize), 0, 0);
    }

    void GzipStreamWrappers::Decompress(Ref<System::IO::Stream> source, Ref<System::IO::Stream> destination)
    {
        // The final true rewinds the destination, so a caller can read the unpacked data without
        // seeking first.
        CompressedStreamHelper::get_Instance()->Decompress(source, destination, Array<uint8_t>::New(kCopyBufferSize), 0, 0, true);
    }
}

QUORAX_REGISTER(game::GzipStreamWrappers, game::kGameImage)
{
    QUORAX_METHOD(Compress);
    QUORAX_METHOD(Decompress);
}
