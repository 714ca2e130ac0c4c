/*
 * Parses archive headers, block lists and node lists from an ArchiveInput, in the current form and
 * the legacy ones, and checks sizes and ranges. ReadArchiveSignature consumes the signature, and
 * the header readers go on from the field behind it. Several fields are often read before one
 * failure test, which relies on the input staying failed once a read fails. Blocks and nodes are
 * appended to the caller's lists as they parse, so after a failure the lists may hold a partial
 * result.
 */
#include "Runtime/Files/Archive/ArchiveFormat.h"

#include <string.h>

#include "Runtime/Core/Startup/EngineVersion.h"
#include "Runtime/Core/Utilities/Compression.h"
#include "Runtime/Files/Archive/ArchiveInput.h"

namespace
{
    const size_t kMaxSignatureLength = 12;  // "MorvaArchive"

    bool IsLz4(int code) { return code == kCompressionLz4 || code == kCompressionLz4HC; }
}

ArchiveHeader::ArchiveHeader()
    : signature(kArchiveSignatureMorvaFS, kMemFile)
    , formatVersion(kArchiveFormatVersion)
    , engineVersion(kArchiveWrittenEngineVersion, kMemFile)
    , engineRevision(kEngineReleaseString, kMemFile)
    , size(0)
    , compressedBlocksInfoSize(0)
    , uncompressedBlocksInfoSize(0)
    , flags(kArchiveHasDirectory)
{
}

// The 27 bytes are the numbers ReadMorvaFSHeader reads, 4 + 8 + 4 + 4 + 4 = 24, and one closing
// zero for each of the three strings. A signature of 7 characters with versions of 5 and 10 gives
// 7 + 15 + 27 = 49.
uint64_t GetArchiveHeaderLength(const ArchiveHeader& header)
{
    const uint64_t versions = header.engineVersion.size() + header.engineRevision.size();
    if (header.flags & kArchiveWebHeaderLength)
        return versions + 36;
    return header.signature.size() + versions + 27;
}

// With a header of 49 bytes and 100 bytes of compressed info, the info is at 49 and the data at
// 149. With the info at the end of a 1000-byte archive, the info is at 900 and the data at 49.
bool GetArchiveLayout(const ArchiveHeader& header, uint64_t& blocksInfoOffset, uint64_t& dataOffset)
{
    const uint64_t headerLength = GetArchiveHeaderLength(header);
    if (header.flags & kArchiveBlocksInfoAtEnd)
    {
        // Without a size there is no end to count back from, and a size below the info's would
        // wrap the subtraction.
        if (header.size == 0 || header.size < header.compressedBlocksInfoSize)
            return false;
        blocksInfoOffset = header.size - header.compressedBlocksInfoSize;
        dataOffset = headerLength;
        return true;
    }
    blocksInfoOffset = headerLength;
    dataOffset = headerLength + header.compressedBlocksInfoSize;
    return true;
}

// [SECTION] Signatures

ArchiveSignatureKind GetArchiveSignatureKind(const char* signature)
{
    if (strcmp(signature, kArchiveSignatureMorvaFS) == 0)
        return kArchiveSignatureIsMorvaFS;
    if (strcmp(signature, kArchiveSignatureMorvaWeb) == 0)
        return kArchiveSignatureIsMorvaWeb;
    if (strcmp(signature, kArchiveSignatureMorvaRaw) == 0)
        return kArchiveSignatureIsMorvaRaw;
    if (strcmp(signature, kArchiveSignatureMorvaArchive) == 0)
        return kArchiveSignatureIsMorvaArchive;
    return kArchiveSignatureUnknown;
}

// Reads one byte at a time so that nothing past the closing zero is consumed. On failure signature
// still receives the characters read so far, and incomplete tells whether more input could help.
bool ReadArchiveSignature(ArchiveInput& input, core::string& signature, bool* incomplete)
{
    if (incomplete != nullptr)
        *incomplete = false;
    char text[kMaxSignatureLength + 1];
    size_t length = 0;
    for (;;)
    {
        char c;
        if (!input.ReadBytes(&c, 1))
        {
            // Ran dry on what may still become a signature: wait for more.
            if (incomplete != nullptr && input.ReachedEnd())
            {
                // "Mor" at the end of the input may still grow into a signature, while "Mox"
                // cannot. Empty input matches every candidate, and so counts as incomplete. The
                // length test keeps memcmp inside the candidate.
                const char* candidates[] = { kArchiveSignatureMorvaFS, kArchiveSignatureMorvaWeb,
                                             kArchiveSignatureMorvaRaw, kArchiveSignatureMorvaArchive };
                for (const char* candidate : candidates)
                    if (strlen(candidate) >= length && memcmp(candidate, text, length) == 0)
                        *incomplete = true;
            }
            signature.assign(text, length);
            return false;
        }
        if (c == 0)
            break;
        // Tested before the store, so the buffer keeps room for the closing zero: a 13th character
        // other than zero fails.
        if (length == kMaxSignatureLength)
        {
            signature.assign(text, length);
            return false;
        }
        text[length++] = c;
    }
    text[length] = 0;
    signature.assign(text, length);
    return GetArchiveSignatureKind(text) != kArchiveSignatureUnknown;
}

// [SECTION] The current form

int ReadMorvaFSHeader(ArchiveInput& input, ArchiveHeader& header)
{
    if (!input.ReadU32(header.formatVersion))
        return kArchiveReadIncomplete;
    if (header.formatVersion > kArchiveFormatVersion)
        return kArchiveReadFormatError;
    input.ReadString(header.engineVersion);
    input.ReadString(header.engineRevision);
    input.ReadU64(header.size);
    input.ReadU32(header.compressedBlocksInfoSize);
    input.ReadU32(header.uncompressedBlocksInfoSize);
    input.ReadU32(header.flags);
    if (input.HasFailed())
        return kArchiveReadIncomplete;
    // Equal sizes pass; only info that would be larger compressed than uncompressed is refused.
    if (header.uncompressedBlocksInfoSize < header.compressedBlocksInfoSize)
        return kArchiveReadFormatError;
    return kArchiveReadOk;
}

namespace
{
    // count × (offset, size, flags, path), each held against the bytes left.
    int ReadNodeTable(ArchiveInput& input, uint32_t count, ArchiveNodeList& nodes)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            ArchiveNode node{ 0, 0, 0, core::string(kMemFile) };
            input.ReadU64(node.offset);
            input.ReadU64(node.size);
            input.ReadU32(node.flags);
            input.ReadString(node.path);
            if (input.HasFailed())
                return kArchiveReadIncomplete;
            nodes.push_back(static_cast<ArchiveNode&&>(node));
        }
        return kArchiveReadOk;
    }
}

int ReadArchiveBlocksInfo(ArchiveInput& input, uint32_t headerFlags, uint8_t* hash, ArchiveBlockList& blocks,
                          ArchiveNodeList& nodes)
{
    uint32_t blockCount = 0;
    input.ReadBytes(hash, kArchiveHashSize);
    if (!input.ReadU32(blockCount))
        return kArchiveReadIncomplete;
    // Dividing the bytes left avoids overflow in a product and bounds the list before it grows.
    // With records of 4 + 4 + 2 = 10 bytes, 95 bytes left admit at most 9 blocks.
    if (blockCount > input.GetRemaining() / kArchiveBlockRecordSize)
        return kArchiveReadFormatError;
    for (uint32_t i = 0; i < blockCount; ++i)
    {
        ArchiveBlock block = { 0, 0, 0 };
        input.ReadU32(block.uncompressedSize);
        input.ReadU32(block.compressedSize);
        if (!input.ReadU16(block.flags))
            return kArchiveReadIncomplete;
        blocks.push_back(block);
    }
    if (!(headerFlags & kArchiveHasDirectory))
        return kArchiveReadOk;
    uint32_t nodeCount = 0;
    if (!input.ReadU32(nodeCount))
        return kArchiveReadIncomplete;
    // Paths vary in length, so this uses the smallest possible record and gives only an upper
    // bound; ReadNodeTable still tests each node.
    if (nodeCount > input.GetRemaining() / kArchiveNodeRecordMinSize)
        return kArchiveReadFormatError;
    return ReadNodeTable(input, nodeCount, nodes);
}

// [SECTION] Legacy forms

int ReadLegacyStreamHeader(ArchiveInput& input, bool compressed, ArchiveHeader& header, ArchiveBlockList& blocks,
                           uint32_t& dataOffset)
{
    uint32_t leadCount = 0, rangeCount = 0, compressedEnd = 0, uncompressedEnd = 0;
    input.ReadU32(header.formatVersion);
    input.ReadString(header.engineVersion);
    input.ReadString(header.engineRevision);
    if (header.formatVersion >= 4)
        input.Skip(kArchiveHashSize + 4);  // hash and checksum
    input.Skip(4);
    input.ReadU32(dataOffset);
    input.ReadU32(leadCount);
    input.ReadU32(rangeCount);
    if (input.HasFailed())
        return kArchiveReadIncomplete;
    if (leadCount > rangeCount)
        return kArchiveReadIncomplete;
    // With 3 pairs, 2 × 8 = 16 bytes are skipped and the third is read. The 64-bit product keeps a
    // large count from wrapping. With no pairs both ends stay 0.
    if (rangeCount != 0)
    {
        // Cumulative ends: only the last pair counts.
        input.Skip(uint64_t(rangeCount - 1) * 8);
        input.ReadU32(compressedEnd);
        input.ReadU32(uncompressedEnd);
    }
    uint32_t fileSize = 0;
    if (header.formatVersion >= 2)
        input.ReadU32(fileSize);
    if (header.formatVersion >= 3)
        input.Skip(4);
    if (input.HasFailed())
        return kArchiveReadIncomplete;

    header.size = fileSize;
    header.compressedBlocksInfoSize = dataOffset;
    header.uncompressedBlocksInfoSize = dataOffset;
    // All the data becomes one block, so the last cumulative ends are its sizes. The streamed flag
    // also exempts it from the size limit in CheckArchiveBlocks, which is meant for blocks held
    // whole.
    ArchiveBlock block = { uncompressedEnd, compressedEnd,
                           static_cast<uint16_t>(uint32_t(kArchiveBlockStreamed) |
                                                 uint32_t(compressed ? kCompressionLzma : kCompressionNone)) };
    blocks.push_back(block);
    return kArchiveReadOk;
}

int ReadLegacyDirectory(ArchiveInput& input, ArchiveNodeList& nodes)
{
    uint32_t count = 0;
    if (!input.ReadU32(count))
        return kArchiveReadIncomplete;
    // The count alone reserves nothing: entries are taken as they parse.
    for (uint32_t i = 0; i < count; ++i)
    {
        ArchiveNode node{ 0, 0, 0, core::string(kMemFile) };
        uint32_t offset = 0, size = 0;
        input.ReadString(node.path);
        input.ReadU32(offset);
        input.ReadU32(size);
        if (input.HasFailed())
            return kArchiveReadIncomplete;
        node.offset = offset;
        node.size = size;
        // Legacy entries carry no flags of their own, so they are derived from the path's
        // extension.
        node.flags = GetLegacyNodeFlags(node.path);
        nodes.push_back(static_cast<ArchiveNode&&>(node));
    }
    return kArchiveReadOk;
}

// Expects blocks to be empty on entry, since the sizes are filled in by index from 0. The node
// table has the current form's layout, but it comes before the blocks here.
int ReadLegacyBlockForm(ArchiveInput& input, ArchiveHeader& header, ArchiveBlockList& blocks, ArchiveNodeList& nodes,
                        uint32_t& dataOffset)
{
    uint64_t headerPosition = 0;
    if (!input.ReadU64(headerPosition))
        return kArchiveReadIncomplete;
    input.Seek(headerPosition);  // a position in the file itself
    if (!input.ReadU32(header.formatVersion))
        return kArchiveReadIncomplete;
    if (header.formatVersion != kArchiveLegacyBlockFormVersion)
        return kArchiveReadFormatError;
    uint32_t directoryOffset = 0;
    input.ReadString(header.engineVersion);
    input.ReadString(header.engineRevision);
    input.Skip(kArchiveHashSize + 8);
    input.ReadU32(directoryOffset);
    input.ReadU32(dataOffset);
    if (input.HasFailed())
        return kArchiveReadIncomplete;
    header.compressedBlocksInfoSize = dataOffset;
    header.uncompressedBlocksInfoSize = dataOffset;
    header.flags = kArchiveHasDirectory;

    // The directory offset counts from the header, not from the start of the file.
    input.Seek(headerPosition + directoryOffset);
    uint32_t nodeCount = 0;
    if (!input.ReadU32(nodeCount))
        return kArchiveReadIncomplete;
    const int nodesRead = ReadNodeTable(input, nodeCount, nodes);
    if (nodesRead != kArchiveReadOk)
        return nodesRead;

    uint32_t blockCount = 0;
    if (!input.ReadU32(blockCount))
        return kArchiveReadIncomplete;
    if (blockCount == 0)
        return kArchiveReadOk;
    // blockCount + 1 running offsets of each kind; sizes are their differences.
    dynamic_array<uint64_t> uncompressedOffsets(kMemFile);
    // The counter is 64 bits wide because the loop includes blockCount itself: a 32-bit one could
    // never pass a count of UINT32_MAX, and the loop would not end on its own.
    for (uint64_t i = 0; i <= blockCount; ++i)
    {
        uint64_t offset = 0;
        if (!input.ReadU64(offset))
            return kArchiveReadIncomplete;
        uncompressedOffsets.push_back(offset);
    }
    uint64_t previous = 0;
    // Entry i gives the start and flags of block i and the end of block i - 1, so a block is
    // appended with zero sizes and completed one pass later. Offsets 0, 100 and 250 make blocks of
    // 100 and 150 bytes; the last entry's flags go unused.
    for (uint64_t i = 0; i <= blockCount; ++i)
    {
        uint64_t offset = 0;
        uint32_t code = 0, streamed = 0;
        input.ReadU64(offset);
        input.ReadU32(code);
        if (!input.ReadU32(streamed))
            return kArchiveReadIncomplete;
        if (i != 0)
        {
            // Offsets that run backwards would wrap the differences, and gaps above UINT32_MAX
            // would be cut short by the 32-bit size fields.
            const uint64_t uncompressedStart = uncompressedOffsets[i - 1], uncompressedEnd = uncompressedOffsets[i];
            if (offset < previous || offset - previous > UINT32_MAX || uncompressedEnd < uncompressedStart ||
                uncompressedEnd - uncompressedStart > UINT32_MAX)
                return kArchiveReadFormatError;
            blocks[i - 1].uncompressedSize = static_cast<uint32_t>(uncompressedEnd - uncompressedStart);
            blocks[i - 1].compressedSize = static_cast<uint32_t>(offset - previous);
        }
        if (i != blockCount)
        {
            ArchiveBlock block = { 0, 0,
                                   static_cast<uint16_t>((code & kArchiveBlockCompressionMask) |
                                                         ((streamed & 1) ? kArchiveBlockStreamed : 0)) };
            blocks.push_back(block);
        }
        previous = offset;
    }
    return kArchiveReadOk;
}

// Looks for a dot in the last path component only: "dir.v1/level" gives 0 because a slash follows
// its last dot, while "a/b.assets" gives the serialized file flag. The comparison is
// case-sensitive.
uint32_t GetLegacyNodeFlags(const core::string& path)
{
    const size_t dot = path.rfind('.');
    if (dot == core::string::npos || path.find('/', dot) != core::string::npos)
        return 0;
    const char* extension = path.c_str() + dot + 1;
    return strcmp(extension, "assets") == 0 || strcmp(extension, "sharedAssets") == 0 ? uint32_t(kArchiveNodeSerializedFile) : 0u;
}

// [SECTION] Checks

bool CheckArchiveBlocks(const ArchiveBlockList& blocks)
{
    for (const ArchiveBlock& block : blocks)
    {
        const int code = block.GetCompression();
        if (block.IsStreamed() || code == kCompressionNone)
            continue;
        // Held whole in memory, and decompressed with 32-bit counts.
        if (block.uncompressedSize > kArchiveMaxBlockSize)
            return false;
        // One byte of LZ4 input can stand for at most about 255 bytes of output, so 10 compressed
        // bytes may claim up to 255 × 10 + 255 = 2805. The product is taken in 64 bits so that it
        // cannot wrap.
        if (IsLz4(code) && block.compressedSize != block.uncompressedSize &&
            uint64_t(block.uncompressedSize) > 255 * uint64_t(block.compressedSize) + 255)
            return false;
    }
    return true;
}

bool CheckArchiveNodes(const ArchiveNodeList& nodes, uint64_t dataSpaceSize)
{
    // The size is tested first so that the subtraction cannot wrap, and offset + size, which could
    // overflow, is never formed. In a space of 100 bytes a node of 40 fits at offset 60 but not at
    // 61, and an empty node may sit at 100.
    for (const ArchiveNode& node : nodes)
        if (node.size > dataSpaceSize || node.offset > dataSpaceSize - node.size)
            return false;
    return true;
}
