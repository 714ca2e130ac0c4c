// LZ4 raw blocks: a block decoded into a destination of the capacity the first 4 bytes ask
// for (up to 1 MiB), and the whole input compressed and decoded back to itself.
#include <string.h>

#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Compression.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
    // Both are made once at start-up and serve every input of the run.
    ICompressor* s_Compressor = nullptr;
    IDecompressor* s_Decompressor = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartCore, (*argv)[0]);
    s_Compressor = CreateCompressor(kCompressionLz4, kMemFile);
    s_Decompressor = CreateDecompressor(kCompressionLz4, kMemFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input(data, size);
    // The remainder keeps the low 20 bits, so the capacity runs from 0 to one byte under 1 MiB:
    // 0x00100010 asks for 16 bytes.
    const size_t capacity = input.U32() % (1u << 20);
    std::vector<uint8_t> block(input.Rest(), input.Rest() + input.Left());
    std::vector<uint8_t> out(capacity);
    // Both sizes go in as limits, and produced comes back as the count written. A refusal is a
    // fine answer to arbitrary bytes, so only a success is checked.
    size_t in = block.size(), produced = out.size();
    if (s_Decompressor->Decompress(block.data(), in, out.data(), produced) && produced > capacity)
        fuzz::Fail("LZ4: more produced than the destination holds");

    const size_t bound = s_Compressor->GetMaxCompressedSize(size);
    std::vector<uint8_t> packed(bound);
    size_t packedSize = packed.size();
    // An empty input ends here, having tried only the decoding of an empty block.
    if (size == 0)
        return 0;
    if (!s_Compressor->Compress(data, size, packed.data(), packedSize))
        fuzz::Fail("LZ4: a block within the worst-case bound did not compress");
    // Exactly the input's size, so the decoder gets no spare room.
    std::vector<uint8_t> back(size);
    size_t backSize = back.size();
    in = packedSize;
    // The size test comes before memcmp, which therefore compares only a fully decoded buffer.
    if (!s_Decompressor->Decompress(packed.data(), in, back.data(), backSize) || backSize != size ||
        memcmp(back.data(), data, size) != 0)
        fuzz::Fail("LZ4: a compressed block did not decode to its input");
    fuzz::ReleaseFreedShadow();
    return 0;
}
