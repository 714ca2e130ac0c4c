#include "Runtime/Core/Utilities/Lz4Compression.h"

#include <lz4.h>

namespace
{
    // Both LZ4 block calls take int sizes.
    const size_t kLz4MaxBlockSize = 0x7FFFFFFE;
}

size_t Lz4Compressor::GetMaxCompressedSize(size_t sourceSize) const
{
    if (sourceSize > (size_t)LZ4_MAX_INPUT_SIZE)
        return 0;
    return (size_t)LZ4_compressBound((int)sourceSize);
}

bool Lz4Compressor::Compress(const void* source, size_t sourceSize, void* destination, size_t& destinationSize)
{
    if (sourceSize > kLz4MaxBlockSize || destinationSize > kLz4MaxBlockSize)
        return false;
    const int written = LZ4_compress_default(static_cast<const char*>(source), static_cast<char*>(destination),
                                             (int)sourceSize, (int)destinationSize);
    destinationSize = written > 0 ? (size_t)written : 0;
    return written > 0;
}

bool Lz4Compressor::CreateStreamContext(CompressionStreamContext*& context)
{
    context = nullptr;
    return false;
}

bool Lz4Decompressor::Decompress(const void* source, size_t& sourceSize, void* destination, size_t& destinationSize)
{
    if (sourceSize > kLz4MaxBlockSize || destinationSize > kLz4MaxBlockSize)
        return false;
    const int produced = LZ4_decompress_safe(static_cast<const char*>(source), static_cast<char*>(destination),
                                             (int)sourceSize, (int)destinationSize);
    // A negative result is a malformed block or one too large for the destination:
    // report nothing produced rather than a wrapped size.
    destinationSize = produced > 0 ? (size_t)produced : 0;
    return produced > 0;
}
