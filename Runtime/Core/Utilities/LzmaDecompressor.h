#pragma once
// LZMA (code 1): 5 property bytes, then the raw stream, decoded by liblzma's raw LZMA1
// decoder. Decoder memory (state, probability tables, dictionary) lives in label File.

#include <stdint.h>
#include "Runtime/Core/Utilities/Compression.h"

// A stream's decoder reserves the whole dictionary its property bytes ask for before it
// decodes a byte, and a stream does not tell how much it will produce: a stream asking for
// more than this (above every encoder preset) is refused with an error. One-shot blocks
// need no limit: their window is cut to the destination.
inline constexpr uint32_t kLzmaMaxStreamDictionarySize = 64u << 20;

class LzmaDecompressor : public IDecompressor
{
public:
    int GetCompressionType() const override { return kCompressionLzma; }
    // Stops anywhere: at the end mark or a full destination. Input that runs out before
    // either is an error. sourceSize out counts the 5 property bytes.
    bool Decompress(const void* source, size_t& sourceSize, void* destination, size_t& destinationSize) override;
    bool CreateStreamContext(DecompressionStreamContext*& context) override;
    void DestroyStreamContext(DecompressionStreamContext* context) override;
    // finishMode kDecompressionFinishAny stops at a full destination or used-up input.
    // kDecompressionFinishEnd also fails when the destination is full and the stream
    // would still produce output; an end mark or used-up input then counts as finished.
    bool DecompressStream(DecompressionStreamContext* context, const void* source, size_t& sourceSize,
                          void* destination, size_t& destinationSize, int finishMode, int* status) override;
};
