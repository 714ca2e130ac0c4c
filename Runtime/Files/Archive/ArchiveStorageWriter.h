#pragma once
// [SECTION] The writer of the current archive form.
// ArchiveStorageWriter writes one "MorvaFS" archive (ArchiveFormat.h) that the storage
// reader reads back unchanged. Data arrives as runs of blocks; nodes are declared apart,
// by offset and size in the uncompressed data space.
//
// Calling order: Open; then any number of runs (BeginBlock, AddData...) and AddNode calls
// in any order; then Finish.
//
// Runs:
//   chunked   the data is cut into chunks of chunkSize bytes, each compressed on its own
//             into one block; a chunk that does not shrink is stored with code 0
//   streamed  the data flows through the compressor's stream mode, or is stored as it is
//             (code 0), into one block; LZ4 has no stream mode, so a streamed LZ4 run fails
//             at BeginBlock
//
// Layouts, chosen at Open:
//   blocks info first   data goes to "<path>.tmp" while writing and is copied behind the
//                       header and blocks info at the end; the CRC-32 of the data is
//                       reported; header flags 0x40
//   blocks info last    data goes straight into the file behind a reserved header, the
//                       blocks info is appended; no CRC (0); header flags 0xC0
//
// Failures log one error naming the archive and answer false; nothing is retried and
// nothing is deleted (a partial file or ".tmp" stays for the caller). After a failure the
// caller abandons the archive. One thread at a time.

#include <stdint.h>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Files/Archive/ArchiveFormat.h"
#include "Runtime/Files/FileAccessor.h"

class ICompressor;
struct CompressionStreamContext;

class ArchiveStorageWriter
{
public:
    enum : uint32_t
    {
        kDefaultLevel = 5,
        kStreamOutputSize = 131072,     // stream output is written in pieces of this size
        kTemporaryCopyPiece = 32768,    // the ".tmp" is copied in pieces of this size
        kMaxStreamedBlockSize = 0xFFFFFFFF,
    };

    // How the writer gets the compressor of a code; tests wrap the engine's factory.
    typedef ICompressor* (*CompressorFactory)(int type, MemLabelIdentifier label);

    // factory: null for CreateCompressor.
    explicit ArchiveStorageWriter(CompressorFactory factory = nullptr);
    ~ArchiveStorageWriter();
    ArchiveStorageWriter(const ArchiveStorageWriter&) = delete;
    ArchiveStorageWriter& operator=(const ArchiveStorageWriter&) = delete;

    // Starts a new archive, forgetting everything of a previous one.
    bool Open(const char* path, bool blocksInfoFirst);
    // Ends the open run, then starts one. A chunk size of 0 or above the largest whole block
    // the reader takes (kArchiveMaxBlockSize) is that largest size.
    bool BeginBlock(bool streamed, int compression, uint32_t level, uint64_t chunkSize);
    bool AddData(const void* bytes, uint64_t count);
    // Writes out what the run holds; final closes a streamed block.
    bool EndBlock(bool final);
    // Allowed any time before Finish: paths are unique, ranges do not overlap.
    bool AddNode(const char* path, uint32_t flags, uint64_t offset, uint64_t size);
    // crc (may be null): the data's CRC-32 in the blocks-info-first layout, else 0.
    bool Finish(uint32_t* crc);

    const ArchiveHeader& GetHeader() const { return m_Header; }
    const ArchiveBlockList& GetBlocks() const { return m_Blocks; }
    const ArchiveNodeList& GetNodes() const { return m_Nodes; }
    uint64_t GetUncompressedWritten() const { return m_UncompressedWritten; }
    uint64_t GetCompressedWritten() const { return m_CompressedWritten; }

private:
    struct NodeNames;

    bool BlocksInfoFirst() const { return (m_Header.flags & kArchiveBlocksInfoAtEnd) == 0; }
    core::string TemporaryPath() const;
    void ReleaseCompressor();
    bool RenewStreamContext();
    bool CompressChunk();
    bool CompressStream(bool final);
    // Writes all count bytes to the output.
    bool WriteAll(const void* bytes, uint64_t count);
    void AppendCurrentBlock(int compression);
    uint64_t GetBlocksInfoLength() const;
    bool WriteBlocksInfo(uint64_t length);
    bool CopyTemporaryData();
    bool WriteHeader();
    void SetPending(const uint8_t* bytes, uint64_t count, bool borrow);
    void ClearPending();

    core::string m_Path;
    FileAccessor m_Output;
    NodeNames* m_NodeNames;
    ArchiveHeader m_Header;
    uint8_t m_BlocksHash[kArchiveHashSize];
    ArchiveBlockList m_Blocks;
    ArchiveNodeList m_Nodes;
    uint64_t m_UncompressedWritten;
    uint64_t m_CompressedWritten;
    uint32_t m_Crc;
    uint32_t m_Level;
    uint64_t m_ChunkSize;
    ICompressor* m_Compressor;
    CompressionStreamContext* m_StreamContext;
    // Data not compressed yet: the caller's bytes (borrowed) or m_PendingCopy.
    const uint8_t* m_Pending;
    uint64_t m_PendingLength;
    bool m_PendingBorrowed;
    dynamic_array<uint8_t> m_PendingCopy;
    dynamic_array<uint8_t> m_CompressedBuffer;
    ArchiveBlock m_Current;
    bool m_RunOpen;
    CompressorFactory m_Factory;
};
