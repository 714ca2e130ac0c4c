#pragma once
// LZMA (code 1): 5 property bytes, then the raw stream, decoded by liblzma's raw LZMA1
// decoder. Decoder memory (state, probability tables, dictionary) lives in label File.

#include "Runtime/Core/Utilities/Compression.h"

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
