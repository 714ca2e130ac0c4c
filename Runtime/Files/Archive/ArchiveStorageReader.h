#pragma once
// [SECTION] The reader of one archive container.
// ArchiveStorageReader opens an archive inside a file (ArchiveFormat.h), reads its header,
// block list and directory once, and then answers reads of any range of the uncompressed
// data space from any thread, decompressing blocks on demand into a shared block cache.
//
// Lifecycle: construct; Open or ReadHeader (which leaves the storage open once: the caller
// ends that use with CloseStorage); every further user of the file pairs OpenStorage with
// CloseStorage; when the count reaches 0 the file closes and the cache empties. The reader
// is reference counted (made with MORVA_NEW in kMemFile, Release(kMemFile)).
//
// Header results: 0 success, 1 short or incomplete data (nothing logged; a caller may retry
// with more data), -1 format error ("Unable to read header from archive file: %s").
//
// Blocks: stored bytes (code 0, or equal sizes) are read straight from the file. Other
// blocks go through the cache: a whole block is decompressed by one thread while others
// wanting it wait, then all copy at once; a streamed block is decoded in windows of at
// most 65536 bytes, one reader at a time per entry, and reading backwards decodes it again
// from its start. Idle entries are reused least recently used first; the cache grows to
// the most entries ever in use at once. A request for all of a block that no entry holds
// is decoded straight into the caller's buffer (sequential reads copy nothing twice); the
// entry keeps the bytes only when other readers were waiting for them.
//
// Hostile files: every count, size and offset is held against the bytes that justify it
// before anything is allocated; buffers for blocks are allocated quietly and a failure
// fails the read. LZMA decoders never get a dictionary larger than the block's output.
//
// Threads: the storage mutex serialises the file; the cache mutex guards the cache list
// and is never held while decompressing or waiting. Header, blocks and nodes are written
// by ReadHeader before the reader is shared and read without a lock afterwards. A legacy
// "MorvaWeb" archive, whose directory is collected from its first reads, is read by one
// thread at a time.

#include <stdint.h>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Files/Archive/ArchiveFormat.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystemEntry.h"

class IDecompressor;
class MemoryFile;

class ArchiveStorageReader : public ThreadSharedObject
{
public:
    enum : uint32_t
    {
        kStreamWindowSize = 65536,
        kDecompressorSlots = 5,  // codes 0-4; higher codes have none
    };

    // How the reader gets the decompressor of a code; tests wrap the engine's factory.
    typedef IDecompressor* (*DecompressorFactory)(int type, MemLabelIdentifier label);

    // factory: null for CreateDecompressor.
    explicit ArchiveStorageReader(DecompressorFactory factory = nullptr);
    ~ArchiveStorageReader() override;

    // An entry for path, then ReadHeader.
    int Open(const char* path, uint64_t archiveStart);
    int ReadHeader(const FileSystemEntry& entry, uint64_t archiveStart);

    // Counted opening of the archive file: "Unable to open archive file: %s" when it
    // cannot be opened (the count is raised all the same; reads then fail).
    bool OpenStorage();
    void CloseStorage();

    // Bytes of the data space from offset: true with fewer bytes than asked when the data
    // ends first; false at or beyond its end, or when a block cannot be read.
    bool Read(uint64_t offset, uint64_t size, void* destination, uint64_t* bytesRead);

    // Some block is compressed and streamed: bundle loading converts such an archive first.
    bool HasStreamedCompressedBlock() const;

    const ArchiveHeader& GetHeader() const { return m_Header; }
    const uint8_t* GetBlocksHash() const { return m_BlocksHash; }
    const ArchiveBlockList& GetBlocks() const { return m_Blocks; }
    const ArchiveNodeList& GetNodes() const { return m_Nodes; }
    bool IsDirectoryKnown() const { return m_DirectoryKnown; }
    uint32_t GetMaxBlockSize() const { return m_MaxBlockSize; }
    uint64_t GetDataSpaceSize() const;
    // blockCount + 1 running sums from 0 once a header is read: where each block's bytes
    // begin in the data space, and its stored bytes after the data start.
    const dynamic_array<uint64_t>& GetUncompressedOffsets() const { return m_UncompressedOffsets; }
    const dynamic_array<uint64_t>& GetCompressedOffsets() const { return m_CompressedOffsets; }
    uint64_t GetDataStart() const { return m_DataStart; }
    bool GetSkipWebLength() const { return m_SkipWebLength; }
    const FileSystemEntry& GetStorageEntry() const { return m_StorageEntry; }
    const core::string& GetNodePrefix() const { return m_NodePrefix; }
    void SetNodePrefix(const char* prefix) { m_NodePrefix = prefix; }
    const core::string& GetMountDirectory() const { return m_MountDirectory; }
    void SetMountDirectory(const char* directory) { m_MountDirectory = directory; }
    // Entries in the block cache (they live until the storage closes).
    size_t GetCacheEntryCount();

    // The estimate of the largest uncompressed block: 65536 or the largest stored size of
    // a whole block, divided by the smallest compression ratio; 0 without blocks.
    static uint32_t ComputeMaxBlockSize(const ArchiveBlockList& blocks);

private:
    struct CacheEntry;

    int ReadHeaderAt(uint64_t archiveStart);
    int ReadCurrentForm(uint64_t archiveStart, bool webHeader);
    int ReadBlocksInfo(uint64_t position, uint32_t code);
    // The checks every block list and directory pass, then the data start.
    int CheckAndLocateData(uint64_t dataStart);
    void ResetTables();

    bool ReadFromBlock(uint32_t block, uint64_t offset, uint64_t count, uint8_t* destination, uint64_t* produced);
    CacheEntry* FindCachedBlock(uint32_t block, uint64_t offset);
    // With direct (a request for the whole of a non-streamed block), the block is decoded
    // straight into it and kept in the entry only for readers already waiting; filledDirect
    // then tells that no entry is handed back.
    CacheEntry* AcquireCacheEntry(uint32_t block, int& status, uint8_t* direct, bool& filledDirect);
    void AssignCacheEntry(CacheEntry& entry, uint32_t block);
    void ReleaseCacheEntry(CacheEntry& entry);
    int DecompressNextWindow(CacheEntry& entry);
    // Into the entry's data, or into destination (uncompressedSize bytes) when given.
    int DecompressBlock(CacheEntry& entry, uint8_t* destination);
    void FreeCache();

    IDecompressor* GetDecompressor(int code);
    // Positions from the data start, the "MorvaWeb" length field skipped when present.
    bool ReadStorage(uint64_t position, uint64_t count, void* destination, uint64_t* bytesRead);
    bool ReadStorageAt(uint64_t filePosition, uint64_t count, void* destination, uint64_t* bytesRead);
    void FeedDirectory(uint64_t offset, const uint8_t* bytes, uint64_t size);
    int ParseLegacyDirectory(const FileSystemEntry& source, uint64_t size);

    ArchiveHeader m_Header;
    uint8_t m_BlocksHash[kArchiveHashSize];
    ArchiveBlockList m_Blocks;
    ArchiveNodeList m_Nodes;
    dynamic_array<uint64_t> m_UncompressedOffsets;
    dynamic_array<uint64_t> m_CompressedOffsets;
    uint32_t m_MaxBlockSize;
    MemoryFile* m_DirectoryBuffer;
    bool m_DirectoryKnown;
    bool m_DirectoryUnreadable;  // the collected directory did not parse: stop collecting
    FileSystemEntry m_StorageEntry;
    FileAccessor m_Storage;
    bool m_StorageOpen;
    uint64_t m_DataStart;
    uint64_t m_StoragePosition;
    int m_OpenCount;
    Mutex m_StorageMutex;
    core::string m_NodePrefix;
    core::string m_MountDirectory;
    bool m_SkipWebLength;
    dynamic_array<CacheEntry*> m_Cache;
    Mutex m_CacheMutex;
    uint32_t m_UseCounter;
    IDecompressor* m_Decompressors[kDecompressorSlots];
    DecompressorFactory m_Factory;
};
