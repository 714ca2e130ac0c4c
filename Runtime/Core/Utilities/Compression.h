#pragma once
// [SECTION] Block compression by type code.
// Archives, bundles and shader blobs name the method of each block with a small integer;
// the factories below map it to a codec object. These interfaces are the only way into
// LZ4 and LZMA: nothing else in the engine calls either library.
//
//   code  method                compress         decompress
//   0     none                  null, silently   null, silently
//   1     LZMA                  not supported    LzmaDecompressor
//   2     LZ4                   Lz4Compressor    Lz4Decompressor
//   3     LZ4 high compression  not supported    Lz4Decompressor (same block format)
//
// Block formats: LZ4 is one raw block without a header (the caller knows both sizes);
// LZMA is the 5 property bytes followed by the raw stream, without a size field.
// Codec objects keep no state of their own and may be shared between threads; only a
// stream context belongs to one caller at a time. Delete them with MORVA_DELETE in the
// label they were created in.

#include <stddef.h>
#include "Runtime/Core/Memory/MemoryLabels.h"

enum CompressionType : int
{
    kCompressionNone = 0,
    kCompressionLzma = 1,
    kCompressionLz4 = 2,
    kCompressionLz4HC = 3,
};

// Finish modes of DecompressStream.
enum DecompressionFinishMode : int
{
    kDecompressionFinishAny = 0,  // stop at a full destination or used-up input
    kDecompressionFinishEnd = 1,  // the caller has no more input: the stream must end here
};

// What DecompressStream reports in its status out.
enum DecompressionStatus : int
{
    kDecompressionStatusNotSpecified = 0,
    kDecompressionStatusFinishedWithMark = 1,
    kDecompressionStatusNotFinished = 2,
    kDecompressionStatusNeedsMoreInput = 3,
    kDecompressionStatusMaybeFinishedWithoutMark = 4,
};

struct CompressionStreamContext;    // no codec here compresses streams
struct DecompressionStreamContext;  // one LZMA decoder state, see LzmaDecompressor.cpp

class ICompressor
{
public:
    virtual ~ICompressor() {}
    virtual int GetCompressionType() const = 0;
    // The worst-case compressed size of sourceSize bytes; 0 when too large for the method.
    virtual size_t GetMaxCompressedSize(size_t sourceSize) const = 0;
    // destinationSize: capacity in, compressed size out. False when the result does not fit.
    virtual bool Compress(const void* source, size_t sourceSize, void* destination, size_t& destinationSize) = 0;
    virtual bool CreateStreamContext(CompressionStreamContext*& context) = 0;
    virtual void DestroyStreamContext(CompressionStreamContext* context) = 0;
    virtual bool CompressStream(CompressionStreamContext* context, const void* source, size_t& sourceSize,
                                void* destination, size_t& destinationSize, int finishMode) = 0;
};

class IDecompressor
{
public:
    virtual ~IDecompressor() {}
    virtual int GetCompressionType() const = 0;
    // One block: sourceSize in is the block's length, out the bytes it took;
    // destinationSize in is the capacity, out the bytes produced.
    virtual bool Decompress(const void* source, size_t& sourceSize, void* destination, size_t& destinationSize) = 0;
    // Makes a fresh context, or resets a used one for a new stream.
    virtual bool CreateStreamContext(DecompressionStreamContext*& context) = 0;
    // A null context is ignored.
    virtual void DestroyStreamContext(DecompressionStreamContext* context) = 0;
    // Decodes the next part of a stream: sourceSize and destinationSize in are what is
    // available, out what was consumed and produced. status (may be null) receives a
    // DecompressionStatus. The first call of a context must bring the stream's header.
    virtual bool DecompressStream(DecompressionStreamContext* context, const void* source, size_t& sourceSize,
                                  void* destination, size_t& destinationSize, int finishMode, int* status) = 0;
};

// Null for code 0 (silently) and for every code that cannot compress here (logged).
ICompressor* CreateCompressor(int type, MemLabelIdentifier label);
// Null for code 0 (silently) and for unknown codes (logged).
IDecompressor* CreateDecompressor(int type, MemLabelIdentifier label);
