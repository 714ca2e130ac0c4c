#pragma once
// LZ4 raw blocks (codes 2 and 3): the library's default block compressor and its safe
// block decompressor, no frame. Neither has a stream mode.

#include "Runtime/Core/Utilities/Compression.h"

class Lz4Compressor : public ICompressor
{
public:
    int GetCompressionType() const override { return kCompressionLz4; }
    size_t GetMaxCompressedSize(size_t sourceSize) const override;
    // Sizes above 0x7FFFFFFE are refused.
    bool Compress(const void* source, size_t sourceSize, void* destination, size_t& destinationSize) override;
    bool CreateStreamContext(CompressionStreamContext*& context) override;  // null context, false
    void DestroyStreamContext(CompressionStreamContext*) override {}
    bool CompressStream(CompressionStreamContext*, const void*, size_t&, void*, size_t&, int) override { return false; }
};

class Lz4Decompressor : public IDecompressor
{
public:
    int GetCompressionType() const override { return kCompressionLz4; }
    // Bounded by the destination capacity; sourceSize is left as it is. Sizes above
    // 0x7FFFFFFE are refused, and so is a block that produces nothing.
    bool Decompress(const void* source, size_t& sourceSize, void* destination, size_t& destinationSize) override;
    bool CreateStreamContext(DecompressionStreamContext*&) override { return false; }
    void DestroyStreamContext(DecompressionStreamContext*) override {}
    bool DecompressStream(DecompressionStreamContext*, const void*, size_t&, void*, size_t&, int, int*) override { return false; }
};
