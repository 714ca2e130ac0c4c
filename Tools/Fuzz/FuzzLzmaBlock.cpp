// LZMA blocks (5 property bytes and the raw stream): decoded one-shot into a destination of
// the capacity the first 4 bytes ask for (up to 1 MiB), and streamed in pieces whose sizes
// come from the fifth byte; both must agree where the stream is sound.
#include <string.h>

#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Compression.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
    IDecompressor* s_Decompressor = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartCore, (*argv)[0]);
    s_Decompressor = CreateDecompressor(kCompressionLzma, kMemFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input(data, size);
    const size_t capacity = input.U32() % (1u << 20);
    const size_t piece = 1 + input.Byte() % 64;
    const std::vector<uint8_t> block(input.Rest(), input.Rest() + input.Left());

    std::vector<uint8_t> whole(capacity);
    size_t in = block.size(), produced = whole.size();
    const bool oneShot = s_Decompressor->Decompress(block.data(), in, whole.data(), produced);
    if (oneShot && (produced > capacity || in > block.size()))
        fuzz::Fail("LZMA: one-shot sizes out of range");

    DecompressionStreamContext* context = nullptr;
    if (!s_Decompressor->CreateStreamContext(context))
        fuzz::Fail("LZMA: no stream context");
    std::vector<uint8_t> streamed(capacity);
    size_t position = 0, total = 0;
    bool streamOk = true;
    int status = kDecompressionStatusNotSpecified;
    while (total < capacity)
    {
        // The first call brings the whole header; later ones a piece each.
        size_t offered = position == 0 ? 5 + piece : piece;
        if (offered > block.size() - position)
            offered = block.size() - position;
        size_t consumed = offered, room = capacity - total;
        const int mode = position + offered == block.size() ? kDecompressionFinishEnd : kDecompressionFinishAny;
        if (!s_Decompressor->DecompressStream(context, block.data() + position, consumed, streamed.data() + total, room,
                                              mode, &status))
        {
            streamOk = false;
            break;
        }
        if (consumed > offered || room > capacity - total)
            fuzz::Fail("LZMA: streamed sizes out of range");
        position += consumed;
        total += room;
        if (status == kDecompressionStatusFinishedWithMark || (consumed == 0 && room == 0))
            break;
    }
    s_Decompressor->DestroyStreamContext(context);
    // A stream that ended at its mark gives what one-shot decoding of it gives.
    if (oneShot && streamOk && status == kDecompressionStatusFinishedWithMark &&
        (total != produced || memcmp(streamed.data(), whole.data(), total) != 0))
        fuzz::Fail("LZMA: streamed and one-shot decoding differ");
    fuzz::ReleaseFreedShadow();
    return 0;
}
