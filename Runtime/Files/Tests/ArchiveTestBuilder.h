#pragma once
// Writes archives of every form for tests and benchmarks, with blocks compressed by liblz4
// and liblzma directly (an independent check of the reader): the current form with any
// flags, codes and sizes, "MorvaWeb" v6 and legacy streams, "MorvaRaw" and "MorvaArchive".
// Also a decompressor factory that counts and can slow down what the reader asks of the
// engine's decompressors.

#include <stdint.h>

#include <atomic>
#include <string>
#include <vector>

#include "Runtime/Core/Utilities/Compression.h"

namespace archivetest
{
    // [SECTION] Bytes

    void PutU16(std::string& out, uint16_t value);
    void PutU32(std::string& out, uint32_t value);
    void PutU64(std::string& out, uint64_t value);
    void PutString(std::string& out, const std::string& text);  // with its NUL
    void SetU32(std::string& out, size_t at, uint32_t value);
    void SetU64(std::string& out, size_t at, uint64_t value);

    // Text that compresses well but not to nothing; seed varies it.
    std::string CompressibleData(size_t size, uint32_t seed = 1);
    // Bytes no compressor shrinks.
    std::string RandomData(size_t size, uint32_t seed = 1);

    // [SECTION] Compression

    std::string CompressLz4(const std::string& data);
    // The 5 property bytes and the raw LZMA1 stream, with its end mark (block code 1).
    std::string CompressLzma(const std::string& data, uint32_t dictionarySize = 1 << 16);
    // The ".lzma alone" form: 5 property bytes, 8 length bytes, the stream.
    std::string CompressLzmaAlone(const std::string& data, uint32_t dictionarySize = 1 << 16);

    // [SECTION] The current form

    struct BlockSpec
    {
        std::string data;           // the block's uncompressed bytes
        int code = 0;               // 0 stored, 1 LZMA, 2 and 3 LZ4, others written as stored
        bool streamed = false;
        bool keepCompressed = true; // false: write stored bytes with the code (equal sizes)
        int64_t uncompressedSizeField = -1;  // >= 0: written in place of the true value
        int64_t compressedSizeField = -1;
    };

    struct NodeSpec
    {
        std::string path;
        uint64_t offset = 0;
        uint64_t size = 0;
        uint32_t flags = 0;
    };

    struct CurrentArchive
    {
        std::string signature = "MorvaFS";
        uint32_t formatVersion = 6;
        std::string engineVersion = "5.x.x";
        std::string engineRevision = "5.8.2f4";
        int blocksInfoCode = 0;
        bool withDirectory = true;
        bool blocksInfoAtEnd = false;
        std::vector<BlockSpec> blocks;
        std::vector<NodeSpec> nodes;
        int64_t sizeField = -1;     // >= 0: written in place of the true archive size
        int64_t compressedBlocksInfoSizeField = -1;
        int64_t uncompressedBlocksInfoSizeField = -1;
    };

    struct BuiltArchive
    {
        std::string bytes;
        uint64_t headerLength = 0;
        uint64_t blocksInfoOffset = 0;
        uint64_t dataOffset = 0;
        std::string blocksInfo;     // uncompressed
    };

    // The header length follows the 36 rule for a "MorvaWeb" signature of version 6.
    BuiltArchive BuildCurrent(const CurrentArchive& archive);

    struct FileSpec
    {
        std::string path;
        std::string data;
        uint32_t flags = 0;
    };

    // Files laid end to end in the data space, cut into blocks of blockSize, each with code.
    CurrentArchive MakeCurrent(const std::vector<FileSpec>& files, uint32_t blockSize, int code, bool streamed = false);
    std::string DataSpaceOf(const std::vector<FileSpec>& files);

    // [SECTION] Legacy forms

    // The legacy directory and the files after it: the whole data space of a legacy stream.
    std::string LegacyDataSpace(const std::vector<FileSpec>& files);

    struct LegacyStream
    {
        bool compressed = true;     // "MorvaWeb" (LZMA alone stream), else "MorvaRaw"
        uint32_t formatVersion = 3;
        std::vector<FileSpec> files;
        uint32_t leadCount = 1;
        uint32_t extraRanges = 0;   // leading pairs before the last one
        uint32_t dictionarySize = 1 << 16;
    };
    std::string BuildLegacyStream(const LegacyStream& stream);

    struct LegacyBlockForm
    {
        uint32_t formatVersion = 5;
        std::vector<FileSpec> files;
        uint32_t blockSize = 4096;
        int code = 2;
        uint64_t archiveStart = 0;  // where it will sit in its file (positions are absolute)
    };
    std::string BuildLegacyBlockForm(const LegacyBlockForm& archive);

    // [SECTION] Counting decompressors

    struct DecompressorCounts
    {
        std::atomic<int> created{ 0 };
        std::atomic<int> blocks{ 0 };         // Decompress calls
        std::atomic<int> streamCalls{ 0 };    // DecompressStream calls
        std::atomic<int> contexts{ 0 };       // CreateStreamContext calls
        std::atomic<int> liveContexts{ 0 };
        std::atomic<uint64_t> largestStreamOutput{ 0 };  // the most room any stream call had
        std::atomic<uint64_t> streamProduced{ 0 };
        std::atomic<int> blockDelayMilliseconds{ 0 };
        void Reset();
    };
    DecompressorCounts& Counts();

    // The engine's factory, each decompressor wrapped to count into Counts().
    IDecompressor* CreateCountingDecompressor(int type, MemLabelIdentifier label);
}
