#pragma once
// [SECTION] The archive container format.
// An archive keeps a set of files ("nodes") as one byte stream cut into blocks, each
// stored as it is or compressed. The blocks' uncompressed bytes, in block order, make
// the uncompressed data space; node offsets point into it. Integers are big-endian,
// strings end with a NUL, nothing is aligned, and positions count from the archive
// start (0 unless an archive sits inside a larger file).
//
// Forms read here (ArchiveStorageReader is the one reader):
//   "MorvaFS"       the current form, format versions 0-6 (6 is written)
//   "MorvaWeb" v6   the current form under another signature; its header length has a
//                   fixed 36 in place of the signature's length plus 27
//   "MorvaWeb"      otherwise: one streamed LZMA block whose data space begins with the
//                   legacy directory (count, then path, offset, size per entry)
//   "MorvaRaw"      the same, uncompressed
//   "MorvaArchive"  the legacy block form, format version 5
//
// Current-form layout: header; then blocks info and block data, or (header flag 0x80)
// block data and the blocks info at the end. The blocks info (compressed with the code of
// header bits 0-5) holds a 16-byte hash, the block list and (flag 0x40) the node table.
//
// Parsers answer kArchiveReadOk, kArchiveReadIncomplete (short data: nothing logged, a
// caller may retry with more) or kArchiveReadFormatError. Counts read from a file are
// never trusted for an allocation: lists grow as records parse, and where the bytes that
// hold the records are known (a blocks info) a count they cannot hold is a format error.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Managers/LabelledContainers.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

class ArchiveInput;

inline constexpr char kArchiveSignatureMorvaFS[] = "MorvaFS";
inline constexpr char kArchiveSignatureMorvaWeb[] = "MorvaWeb";
inline constexpr char kArchiveSignatureMorvaRaw[] = "MorvaRaw";
inline constexpr char kArchiveSignatureMorvaArchive[] = "MorvaArchive";
// What the writer puts in the engine version field; the revision is the engine's release.
inline constexpr char kArchiveWrittenEngineVersion[] = "5.x.x";

enum : uint32_t
{
    kArchiveFormatVersion = 6,          // written; higher versions are not read
    kArchiveLegacyBlockFormVersion = 5, // the only "MorvaArchive" version
    kArchiveHashSize = 16,
    kArchiveBlockRecordSize = 10,
    kArchiveNodeRecordMinSize = 21,     // 8 + 8 + 4 + the path's NUL
    kArchiveMaxBlockSize = 0x7FFFFFFE,  // largest block held whole in memory
};

enum ArchiveHeaderFlags : uint32_t
{
    kArchiveBlocksInfoCompressionMask = 0x3F,
    kArchiveHasDirectory = 0x40,
    kArchiveBlocksInfoAtEnd = 0x80,
    kArchiveWebHeaderLength = 0x100,    // never written: set for a "MorvaWeb" v6 header
};

enum ArchiveBlockFlags : uint16_t
{
    kArchiveBlockCompressionMask = 0x3F,
    kArchiveBlockStreamed = 0x40,
};

enum ArchiveNodeFlags : uint32_t
{
    kArchiveNodeDirectory = 0x1,
    kArchiveNodeSerializedFile = 0x4,
};

enum ArchiveReadResult : int
{
    kArchiveReadOk = 0,
    kArchiveReadIncomplete = 1,
    kArchiveReadFormatError = -1,
};

struct ArchiveHeader
{
    // The writer's header: "MorvaFS" 6, "5.x.x", the engine release, directory flag.
    ArchiveHeader();

    core::string signature;
    uint32_t formatVersion;
    core::string engineVersion;
    core::string engineRevision;
    uint64_t size;                        // of the whole archive
    uint32_t compressedBlocksInfoSize;
    uint32_t uncompressedBlocksInfoSize;
    uint32_t flags;                       // ArchiveHeaderFlags
};

struct ArchiveBlock
{
    uint32_t uncompressedSize;
    uint32_t compressedSize;
    uint16_t flags;                       // ArchiveBlockFlags

    int GetCompression() const { return flags & kArchiveBlockCompressionMask; }
    bool IsStreamed() const { return (flags & kArchiveBlockStreamed) != 0; }
};

struct ArchiveNode
{
    uint64_t offset;                      // in the uncompressed data space
    uint64_t size;
    uint32_t flags;                       // ArchiveNodeFlags; other bits carried
    core::string path;                    // '/'-separated, no leading '/'
};

typedef dynamic_array<ArchiveBlock> ArchiveBlockList;
typedef LabelledVector<ArchiveNode, kMemFile> ArchiveNodeList;

// The header length of the current form: signature + versions + 27, or, with flag 0x100,
// versions + 36.
uint64_t GetArchiveHeaderLength(const ArchiveHeader& header);
// Where the blocks info and the block data begin, from the archive start. False for a
// blocks info at the end of an archive whose size cannot hold it.
bool GetArchiveLayout(const ArchiveHeader& header, uint64_t& blocksInfoOffset, uint64_t& dataOffset);

// [SECTION] Signatures

enum ArchiveSignatureKind : int
{
    kArchiveSignatureUnknown = 0,
    kArchiveSignatureIsMorvaFS,
    kArchiveSignatureIsMorvaWeb,
    kArchiveSignatureIsMorvaRaw,
    kArchiveSignatureIsMorvaArchive,
};

ArchiveSignatureKind GetArchiveSignatureKind(const char* signature);
// Reads at most 12 characters and their NUL; true when they form one of the four
// signatures (the input is then just past the NUL). incomplete (when given) tells a
// stream that ended while it could still have become a signature.
bool ReadArchiveSignature(ArchiveInput& input, core::string& signature, bool* incomplete = nullptr);

// [SECTION] Parsers

// The current header after its signature: format version (above 6: format error), the
// two versions, size, blocks-info sizes (uncompressed below compressed: format error),
// flags.
int ReadMorvaFSHeader(ArchiveInput& input, ArchiveHeader& header);
// The blocks info (hash, blocks, and with flag 0x40 the node table) from input, whose
// limit is the blocks info's end.
int ReadArchiveBlocksInfo(ArchiveInput& input, uint32_t headerFlags, uint8_t* hash, ArchiveBlockList& blocks,
                          ArchiveNodeList& nodes);
// The header of a legacy "MorvaWeb" or "MorvaRaw" stream after its signature: the one
// streamed block it describes and where its data begins.
int ReadLegacyStreamHeader(ArchiveInput& input, bool compressed, ArchiveHeader& header, ArchiveBlockList& blocks,
                           uint32_t& dataOffset);
// The legacy directory at the start of a legacy stream's data space.
int ReadLegacyDirectory(ArchiveInput& input, ArchiveNodeList& nodes);
// The "MorvaArchive" form after its signature: header, node table and block list.
int ReadLegacyBlockForm(ArchiveInput& input, ArchiveHeader& header, ArchiveBlockList& blocks, ArchiveNodeList& nodes,
                        uint32_t& dataOffset);

// Flags of a legacy directory entry: 4 for the extensions "assets" and "sharedAssets".
uint32_t GetLegacyNodeFlags(const core::string& path);

// The checks every archive passes before anything is read from its blocks: whole blocks
// fit in memory (LZ4 blocks also within what LZ4 can expand their stored bytes to), and
// every node range lies inside the data space. False: a format error.
bool CheckArchiveBlocks(const ArchiveBlockList& blocks);
bool CheckArchiveNodes(const ArchiveNodeList& nodes, uint64_t dataSpaceSize);
