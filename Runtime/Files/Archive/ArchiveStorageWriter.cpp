/*
 * Writes an archive in the layout ArchiveStorageReader reads: data passes through runs of blocks,
 * and nodes name ranges of the uncompressed data. The order of calls is Open, then BeginBlock and
 * AddData as often as needed, then Finish; AddNode may come at any point between Open and Finish.
 * AddData gathers input in the pending state, CompressChunk or CompressStream writes it out, and
 * AppendCurrentBlock records the block. The directory needs the full block list, so Finish writes
 * it after the last block is closed and writes the header last of all. With the directory at the
 * end, data goes straight to the target after a reserved header; with the directory first, data
 * waits in a temporary file that Finish copies behind it.
 */
#include "Runtime/Files/Archive/ArchiveStorageWriter.h"

#include <string.h>

#include <set>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/LabelledContainers.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Core/Utilities/Compression.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Files/FileSystem.h"

namespace
{
    // The Put functions write the high byte first whatever the machine's byte order, and move out
    // past what they wrote. None of them checks a bound, so the caller must size the buffer
    // exactly. Here 0x0102 becomes the bytes 01 02.
    void PutU16(uint8_t*& out, uint16_t value)
    {
        out[0] = uint8_t(value >> 8);
        out[1] = uint8_t(value);
        out += 2;
    }

    void PutU32(uint8_t*& out, uint32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            *out++ = uint8_t(value >> shift);
    }

    void PutU64(uint8_t*& out, uint64_t value)
    {
        for (int shift = 56; shift >= 0; shift -= 8)
            *out++ = uint8_t(value >> shift);
    }

    // The terminating zero is written too and is what marks the end, since no length precedes the
    // text: "data" takes 5 bytes.
    void PutString(uint8_t*& out, const core::string& text)
    {
        memcpy(out, text.c_str(), text.size() + 1);
        out += text.size() + 1;
    }

    // The format may hold at most one %s, which receives the path; a format without one leaves the
    // path unused.
    void LogWriterError(const char* format, const char* path)
    {
        ErrorString(Format(format, path).c_str());
    }

    // An end that does not wrap: ranges that reach past 2^64 end there.
    uint64_t RangeEnd(uint64_t offset, uint64_t size)
    {
        return size > UINT64_MAX - offset ? UINT64_MAX : offset + size;
    }
}

// The names given to AddNode since Open, kept as a set so that a duplicate is found without
// walking the node list.
struct ArchiveStorageWriter::NodeNames
{
    std::set<core::string, std::less<core::string>, LabelledAllocator<core::string, kMemFile>> names;
};

// The writer owns the name set, the compressor and its stream context. A null factory selects
// CreateCompressor. No file is touched until Open.
ArchiveStorageWriter::ArchiveStorageWriter(CompressorFactory factory)
    : m_Path(kMemFile)
    , m_NodeNames(MORVA_NEW(NodeNames, kMemFile)())
    , m_Blocks(kMemFile)
    , m_UncompressedWritten(0)
    , m_CompressedWritten(0)
    , m_Crc(0)
    , m_Level(kDefaultLevel)
    , m_ChunkSize(0)
    , m_Compressor(nullptr)
    , m_StreamContext(nullptr)
    , m_Pending(nullptr)
    , m_PendingLength(0)
    , m_PendingBorrowed(false)
    , m_PendingCopy(kMemFile)
    , m_CompressedBuffer(kMemFile)
    , m_Current{ 0, 0, 0 }
    , m_RunOpen(false)
    , m_Factory(factory != nullptr ? factory : &CreateCompressor)
{
    memset(m_BlocksHash, 0, sizeof(m_BlocksHash));
    m_Header.flags = 0;
}

// Closes the output without finishing it: an archive on which Finish was not called gets neither
// directory nor header.
ArchiveStorageWriter::~ArchiveStorageWriter()
{
    ReleaseCompressor();
    MORVA_DELETE(m_NodeNames, kMemFile);
    m_Output.Close();
}

core::string ArchiveStorageWriter::TemporaryPath() const
{
    core::string path(m_Path);
    path += ".tmp";
    return path;
}

// The context is destroyed through the compressor that made it, so it has to go before the
// compressor does. Both pointers end up null, so calling this again does nothing harmful.
void ArchiveStorageWriter::ReleaseCompressor()
{
    if (m_Compressor != nullptr && m_StreamContext != nullptr)
        m_Compressor->DestroyStreamContext(m_StreamContext);
    m_StreamContext = nullptr;
    MORVA_DELETE(m_Compressor, kMemFile);
    m_Compressor = nullptr;
}

// Replaces the context with a fresh one, so that the next stream starts without state from the
// last. It needs a compressor, which both callers check first. The old context is gone even when
// creating the new one fails.
bool ArchiveStorageWriter::RenewStreamContext()
{
    if (m_StreamContext != nullptr)
        m_Compressor->DestroyStreamContext(m_StreamContext);
    m_StreamContext = nullptr;
    return m_Compressor->CreateStreamContext(m_StreamContext);
}

// Borrowing points at the caller's bytes and replaces what was pending, so those bytes must stay
// valid until ClearPending. Otherwise the bytes are appended to the writer's own copy, which lets
// small additions build up to a chunk across several AddData calls.
void ArchiveStorageWriter::SetPending(const uint8_t* bytes, uint64_t count, bool borrow)
{
    if (borrow)
    {
        m_Pending = bytes;
        m_PendingLength = count;
        m_PendingBorrowed = true;
        return;
    }
    const size_t at = m_PendingCopy.size();
    m_PendingCopy.resize_without_fill(at + static_cast<size_t>(count));
    memcpy(m_PendingCopy.data() + at, bytes, static_cast<size_t>(count));
    // Growing the copy may move it, so the pointer is taken again after each append.
    m_Pending = m_PendingCopy.data();
    m_PendingLength = m_PendingCopy.size();
    m_PendingBorrowed = false;
}

void ArchiveStorageWriter::ClearPending()
{
    m_Pending = nullptr;
    m_PendingLength = 0;
    m_PendingBorrowed = false;
    m_PendingCopy.clear();
}

// [SECTION] Opening

bool ArchiveStorageWriter::Open(const char* path, bool blocksInfoFirst)
{
    m_Output.Close();
    m_Path = path != nullptr ? path : "";
    m_NodeNames->names.clear();
    m_Blocks.clear();
    m_Nodes.clear();
    m_UncompressedWritten = 0;
    m_CompressedWritten = 0;
    memset(m_BlocksHash, 0, sizeof(m_BlocksHash));
    // Only flags and sizes change in the header between here and WriteHeader. In the mode with the
    // directory at the end, the space reserved below must still fit the header when Finish writes
    // it.
    m_Header = ArchiveHeader();
    m_Header.flags = blocksInfoFirst ? 0 : uint32_t(kArchiveBlocksInfoAtEnd);
    // The checksum is kept only when the directory comes first; in the other mode it stays 0 and
    // Finish reports 0.
    m_Crc = blocksInfoFirst ? CRC32Begin() : 0;
    // Nothing of an abandoned archive may reach this one.
    ClearPending();
    m_Current = ArchiveBlock{ 0, 0, 0 };
    m_RunOpen = false;

    const core::string target = blocksInfoFirst ? TemporaryPath() : m_Path;
    if (!m_Output.Open(target.c_str(), kFileOpenWrite))
    {
        LogWriterError("Unable to open archive file for writing: '%s'", target.c_str());
        return false;
    }
    // Leaves room for the header, whose sizes are not known yet, and moves past it so that the
    // first block lands right behind. A temporary file needs no such gap, because it holds nothing
    // but block data.
    if (!blocksInfoFirst)
    {
        const uint64_t headerLength = GetArchiveHeaderLength(m_Header);
        if (!m_Output.SetLength(headerLength) || !m_Output.Seek(int64_t(headerLength), kFileSeekBegin))
        {
            LogWriterError("Unable to reserve header in the archive file: '%s'", m_Path.c_str());
            return false;
        }
    }
    return true;
}

// [SECTION] Runs

bool ArchiveStorageWriter::BeginBlock(bool streamed, int compression, uint32_t level, uint64_t chunkSize)
{
    if (m_RunOpen && !EndBlock(true))
        return false;

    if (m_Compressor != nullptr && m_Compressor->GetCompressionType() == compression)
    {
        // A kept context still carries the previous stream. If renewing fails, the null pointer
        // makes the check further down try once more and report the failure.
        if (streamed && m_StreamContext != nullptr && !RenewStreamContext())
            m_StreamContext = nullptr;
    }
    else
    {
        ReleaseCompressor();
    }

    // Zero means the largest block size, and larger requests are cut down to it.
    m_ChunkSize = chunkSize == 0 || chunkSize > kArchiveMaxBlockSize ? uint64_t(kArchiveMaxBlockSize) : chunkSize;
    m_Level = level;

    if (compression != kCompressionNone && m_Compressor == nullptr)
    {
        m_Compressor = m_Factory(compression, kMemFile);
        if (m_Compressor == nullptr)
            return false;  // the factory said why
    }
    if (streamed && m_Compressor != nullptr && m_StreamContext == nullptr &&
        !m_Compressor->CreateStreamContext(m_StreamContext))
    {
        m_StreamContext = nullptr;
        return false;
    }

    // These flags serve as a template for every block of the run; the sizes start at 0 and grow or
    // are set as data is written.
    m_Current = ArchiveBlock{ 0, 0, uint16_t((compression & kArchiveBlockCompressionMask) | (streamed ? kArchiveBlockStreamed : 0)) };
    m_RunOpen = true;
    return true;
}

// Streamed data is compressed and written at once. Chunked data is cut at m_ChunkSize, and a
// remainder stays pending until more data, EndBlock or a new run completes it. Adding 0 bytes to
// an open run writes nothing.
bool ArchiveStorageWriter::AddData(const void* bytes, uint64_t count)
{
    if (!m_RunOpen)
    {
        LogWriterError("BeginBlock must be called before adding any data to the archive '%s'!", m_Path.c_str());
        return false;
    }
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    if (m_Current.IsStreamed())
    {
        if (m_PendingLength != 0)
        {
            LogWriterError("Compression buffer must not be used for the streamed block!", m_Path.c_str());
            return false;
        }
        // Block sizes are 32-bit: a stream that would pass 4 GiB - 1 closes its block there
        // and goes on in a new one.
        while (count != 0)
        {
            // With 4294967290 bytes already in the block, room is 5: of 10 new bytes, 5 fill and
            // close the block, its size returns to 0, and the other 5 begin the next one.
            const uint64_t room = uint64_t(kMaxStreamedBlockSize) - m_Current.uncompressedSize;
            const uint64_t piece = count < room ? count : room;
            const bool closes = piece == room;
            SetPending(in, piece, true);
            const bool ok = CompressStream(closes);
            ClearPending();
            if (!ok)
                return false;
            // Closing the block ended its stream, and each streamed block is decoded from its own
            // start, so the next one needs a new context. Stored streams have none to renew.
            if (closes && m_Compressor != nullptr && !RenewStreamContext())
            {
                LogWriterError("Failed to compress stream when creating archive '%s'!", m_Path.c_str());
                return false;
            }
            in += piece;
            count -= piece;
        }
        return true;
    }

    while (count != 0)
    {
        // With a chunk size of 100, adding 250 bytes compresses two borrowed chunks of 100 and
        // copies 50. Adding 70 more copies 50 to fill that chunk, compresses it and leaves 20
        // pending. The borrowed case needs an empty pending state, or earlier bytes would be lost.
        const uint64_t room = m_ChunkSize - m_PendingLength;
        const uint64_t piece = count < room ? count : room;
        // Whole chunks are compressed straight from the caller's memory.
        SetPending(in, piece, m_PendingLength == 0 && piece == m_ChunkSize);
        in += piece;
        count -= piece;
        if (m_PendingLength == m_ChunkSize && !CompressChunk())
            return false;
    }
    return true;
}

// For a chunked run this cuts the pending bytes off as a shorter block, whatever final says, and
// the run stays open for more data. For a streamed run only final closes the block. It fails when
// BeginBlock was never called, and so does Finish through it.
bool ArchiveStorageWriter::EndBlock(bool final)
{
    if (!m_RunOpen)
    {
        LogWriterError("BeginBlock must be called before adding any data to the archive '%s'!", m_Path.c_str());
        return false;
    }
    if (!m_Current.IsStreamed())
        return CompressChunk();

    // A streamed run keeps nothing pending (AddData writes at once and closes a block at
    // 4 GiB - 1), so only the block is left to close.
    return CompressStream(final);
}

// The compression code is passed in because a chunk may end up stored inside a compressed run. It
// is changed in the copy alone, so m_Current keeps the run's flags for the next block.
void ArchiveStorageWriter::AppendCurrentBlock(int compression)
{
    ArchiveBlock block = m_Current;
    block.flags = uint16_t((block.flags & ~kArchiveBlockCompressionMask) | (compression & kArchiveBlockCompressionMask));
    m_Blocks.push_back(block);
    m_Current.uncompressedSize = 0;
    m_Current.compressedSize = 0;
}

// A partial write counts as a failure. A count of 0 succeeds without touching the output, so bytes
// may then be null.
bool ArchiveStorageWriter::WriteAll(const void* bytes, uint64_t count)
{
    if (count == 0)
        return true;
    uint64_t written = 0;
    return m_Output.Write(count, bytes, &written) && written == count;
}

// Turns the pending bytes into exactly one block, or does nothing when there are none. The block
// is recorded only after its bytes are written, so the list does not name data that failed to
// reach the file.
bool ArchiveStorageWriter::CompressChunk()
{
    if (m_PendingLength == 0)
        return true;
    // The checksum covers the uncompressed bytes in the order they were added, so it does not
    // depend on the compression chosen.
    if (BlocksInfoFirst())
        m_Crc = CRC32Update(m_Crc, m_Pending, static_cast<size_t>(m_PendingLength));

    const uint8_t* out = m_Pending;
    uint64_t outLength = m_PendingLength;
    int used = kCompressionNone;
    if (m_Compressor != nullptr)
    {
        // No room beyond the input: a chunk that would not shrink is stored.
        m_CompressedBuffer.resize_without_fill(static_cast<size_t>(m_PendingLength));
        size_t compressed = static_cast<size_t>(m_PendingLength);
        // The result must be strictly smaller, because the reader takes equal sizes to mean stored
        // bytes. A chunk of 1000 bytes that compresses to 999 is kept compressed; at 1000, or when
        // the compressor fails for lack of room, the original bytes are written with code 0.
        if (m_Compressor->Compress(m_Pending, static_cast<size_t>(m_PendingLength), m_CompressedBuffer.data(), compressed) &&
            compressed < m_PendingLength)
        {
            out = m_CompressedBuffer.data();
            outLength = compressed;
            used = m_Current.GetCompression();
        }
    }
    if (!WriteAll(out, outLength))
    {
        LogWriterError("Failed to write compressed chunk to the archive '%s'!", m_Path.c_str());
        return false;
    }
    m_UncompressedWritten += m_PendingLength;
    m_CompressedWritten += outLength;
    m_Current.uncompressedSize = static_cast<uint32_t>(m_PendingLength);
    m_Current.compressedSize = static_cast<uint32_t>(outLength);
    AppendCurrentBlock(used);
    ClearPending();
    return true;
}

// Feeds the pending bytes to the open stream and, when final, ends the stream and records the
// block. Several calls can add to one block, so its sizes are summed here, where CompressChunk
// sets them once.
bool ArchiveStorageWriter::CompressStream(bool final)
{
    uint64_t consumed = 0, produced = 0;
    if (m_PendingLength != 0 || final)
    {
        if (BlocksInfoFirst() && m_PendingLength != 0)
            m_Crc = CRC32Update(m_Crc, m_Pending, static_cast<size_t>(m_PendingLength));
        if (m_Compressor == nullptr)
        {
            if (!WriteAll(m_Pending, m_PendingLength))
            {
                LogWriterError("Failed to write compressed stream to the archive '%s'!", m_Path.c_str());
                return false;
            }
            consumed = produced = m_PendingLength;
        }
        else
        {
            m_CompressedBuffer.resize_without_fill(kStreamOutputSize);
            for (;;)
            {
                // Source and room go in as limits and come back as the bytes consumed and
                // produced, which is why both are set again on every pass. Without final the loop
                // stops once the input is used up; output the compressor still holds back comes
                // with a later call.
                size_t source = static_cast<size_t>(m_PendingLength - consumed);
                if (source == 0 && !final)
                    break;
                size_t room = kStreamOutputSize;
                // The end is requested only when no input remains. One call may not have room for
                // everything held back, so the loop repeats until a pass produces nothing.
                const int finish = final && source == 0 ? kDecompressionFinishEnd : kDecompressionFinishAny;
                if (!m_Compressor->CompressStream(m_StreamContext, source != 0 ? m_Pending + consumed : nullptr, source,
                                                  m_CompressedBuffer.data(), room, finish))
                {
                    LogWriterError("Failed to compress stream when creating archive '%s'!", m_Path.c_str());
                    return false;
                }
                if (!WriteAll(m_CompressedBuffer.data(), room))
                {
                    LogWriterError("Failed to write compressed stream to the archive '%s'!", m_Path.c_str());
                    return false;
                }
                consumed += source;
                produced += room;
                if (source == 0 && room == 0)
                    break;
            }
        }
    }
    ClearPending();
    m_UncompressedWritten += consumed;
    m_CompressedWritten += produced;
    m_Current.uncompressedSize += static_cast<uint32_t>(consumed);
    m_Current.compressedSize += static_cast<uint32_t>(produced);
    // A block that received no data gets no record.
    if (final && m_Current.uncompressedSize != 0)
        AppendCurrentBlock(m_Current.GetCompression());
    return true;
}

// [SECTION] Nodes

bool ArchiveStorageWriter::AddNode(const char* path, uint32_t flags, uint64_t offset, uint64_t size)
{
    const char* name = path != nullptr ? path : "";
    if (!m_NodeNames->names.insert(core::string(name, kMemFile)).second)
    {
        ErrorString(Format("Node '%s' already exists in the archive", name).c_str());
        return false;
    }
    const uint64_t end = RangeEnd(offset, size);
    for (const ArchiveNode& existing : m_Nodes)
    {
        // The ranges exclude their ends, so neighbours may touch: with a node at 0 of size 100,
        // one at 100 is accepted and one at 99 is refused. A node of size 0 is also refused
        // strictly inside another, at 50 for example, but accepted at 0 or 100.
        if (existing.offset < end && offset < RangeEnd(existing.offset, existing.size))
        {
            ErrorString(Format("Node '%s' overlaps with existing node '%s' in the archive", name, existing.path.c_str()).c_str());
            return false;
        }
    }
    ArchiveNode node;
    node.offset = offset;
    node.size = size;
    node.flags = flags;
    node.path = core::string(name, kMemFile);
    m_Nodes.push_back(node);
    return true;
}

// [SECTION] Finishing

uint64_t ArchiveStorageWriter::GetBlocksInfoLength() const
{
    uint64_t length = kArchiveHashSize + 4 + uint64_t(kArchiveBlockRecordSize) * m_Blocks.size() + 4;
    for (const ArchiveNode& node : m_Nodes)
        length += node.path.size() + kArchiveNodeRecordMinSize;
    return length;
}

// Writes at the current position of the output, which Finish has placed either behind the header
// or behind the last block. It also completes the header's flags and sizes, so WriteHeader must
// come later.
bool ArchiveStorageWriter::WriteBlocksInfo(uint64_t length)
{
    // Both size fields are 32-bit: a directory that does not fit cannot be written.
    if (length > UINT32_MAX)
    {
        LogWriterError("Unable to write directory to archive file: '%s'", m_Path.c_str());
        return false;
    }
    dynamic_array<uint8_t> info(kMemFile);
    info.resize_without_fill(static_cast<size_t>(length));
    uint8_t* out = info.data();
    memcpy(out, m_BlocksHash, kArchiveHashSize);
    out += kArchiveHashSize;
    PutU32(out, static_cast<uint32_t>(m_Blocks.size()));
    for (const ArchiveBlock& block : m_Blocks)
    {
        PutU32(out, block.uncompressedSize);
        PutU32(out, block.compressedSize);
        PutU16(out, block.flags);
    }
    PutU32(out, static_cast<uint32_t>(m_Nodes.size()));
    for (const ArchiveNode& node : m_Nodes)
    {
        PutU64(out, node.offset);
        PutU64(out, node.size);
        PutU32(out, node.flags);
        PutString(out, node.path);
    }
    if (!WriteAll(info.data(), length))
    {
        LogWriterError("Unable to write directory to archive file: '%s'", m_Path.c_str());
        return false;
    }
    // The directory is written uncompressed, so the compression bits are cleared and both sizes
    // below are the same.
    m_Header.flags = (m_Header.flags & ~uint32_t(kArchiveBlocksInfoCompressionMask | kArchiveHasDirectory)) | kArchiveHasDirectory;
    m_Header.compressedBlocksInfoSize = static_cast<uint32_t>(length);
    m_Header.uncompressedBlocksInfoSize = static_cast<uint32_t>(length);
    m_Header.size = GetArchiveHeaderLength(m_Header) + length + m_CompressedWritten;
    return true;
}

// Appends the block data behind the directory just written. The chunk buffer is reused for the
// copy, which is possible because the last block is already closed.
bool ArchiveStorageWriter::CopyTemporaryData()
{
    const core::string temporary = TemporaryPath();
    FileAccessor data;
    if (!data.Open(temporary.c_str(), kFileOpenRead))
    {
        data.Close();
        LogWriterError("Unable to open temporary archive file for reading: '%s'", temporary.c_str());
        return false;
    }
    m_CompressedBuffer.resize_without_fill(kTemporaryCopyPiece);
    uint64_t copied = 0;
    for (;;)
    {
        uint64_t read = 0;
        if (!data.Read(kTemporaryCopyPiece, m_CompressedBuffer.data(), &read) || read == 0)
            break;
        if (!WriteAll(m_CompressedBuffer.data(), read))
            break;
        copied += read;
    }
    // The loop ends the same way at the end of the file, on a failed read and on a failed write;
    // only comparing the total with the bytes written earlier tells success from failure.
    if (copied != m_CompressedWritten)
    {
        data.Close();
        LogWriterError("Copying data failed when creating archive file: '%s'", m_Path.c_str());
        return false;
    }
    data.Close();
    // The temporary file is removed only after a complete copy, and the result of the deletion
    // does not affect the archive.
    if (FileSystem* fileSystem = GetFileSystem())
        fileSystem->Delete(temporary.c_str(), false);
    return true;
}

// Expects the output to stand at offset 0. The numbers take 24 bytes (4 + 8 + 4 + 4 + 4) and each
// string its size plus 1; the length must cover them all, as the Put functions write unchecked.
bool ArchiveStorageWriter::WriteHeader()
{
    const uint64_t length = GetArchiveHeaderLength(m_Header);
    dynamic_array<uint8_t> header(kMemFile);
    header.resize_without_fill(static_cast<size_t>(length));
    uint8_t* out = header.data();
    PutString(out, m_Header.signature);
    PutU32(out, m_Header.formatVersion);
    PutString(out, m_Header.engineVersion);
    PutString(out, m_Header.engineRevision);
    PutU64(out, m_Header.size);
    PutU32(out, m_Header.compressedBlocksInfoSize);
    PutU32(out, m_Header.uncompressedBlocksInfoSize);
    PutU32(out, m_Header.flags);
    // A short write is a failed one: the header would be cut.
    return WriteAll(header.data(), length);
}

// Closes the last block, writes directory and header and checks the file size. The value behind
// crc is 0 on every failure and in the mode with the directory at the end.
bool ArchiveStorageWriter::Finish(uint32_t* crc)
{
    if (crc != nullptr)
        *crc = 0;
    if (!EndBlock(true))
    {
        LogWriterError("Unable to process final block of to archive file: '%s'", m_Path.c_str());
        return false;
    }
    const bool blocksInfoFirst = BlocksInfoFirst();
    const uint64_t headerLength = GetArchiveHeaderLength(m_Header);
    if (blocksInfoFirst)
    {
        // The temporary file is closed before the same accessor opens the real target;
        // CopyTemporaryData reads it back through an accessor of its own.
        if (!m_Output.Close())
        {
            LogWriterError("Failed to close temporary archive file: '%s'", m_Path.c_str());
            return false;
        }
        if (!m_Output.Open(m_Path.c_str(), kFileOpenWrite))
        {
            LogWriterError("Unable to open final archive file for writing: %s", m_Path.c_str());
            return false;
        }
        if (!m_Output.SetLength(headerLength) || !m_Output.Seek(int64_t(headerLength), kFileSeekBegin))
        {
            LogWriterError("Unable to reserve header in the archive file: '%s'", m_Path.c_str());
            return false;
        }
        m_Crc = CRC32End(m_Crc);
    }

    const uint64_t blocksInfoLength = GetBlocksInfoLength();
    if (!WriteBlocksInfo(blocksInfoLength))
        return false;
    if (blocksInfoFirst && !CopyTemporaryData())
        return false;
    if (!m_Output.Seek(0, kFileSeekBegin))
    {
        LogWriterError("Unable to seek archive file: '%s'", m_Path.c_str());
        return false;
    }
    if (!WriteHeader())
    {
        LogWriterError("Unable to write header to archive file: '%s'", m_Path.c_str());
        return false;
    }
    // A header of 50 bytes, a directory of 120 and 1000 bytes of blocks must give a file of
    // exactly 1170 bytes. The size is taken before closing, while the output is still open.
    const uint64_t expected = m_CompressedWritten + headerLength + blocksInfoLength;
    const uint64_t actual = m_Output.GetSize();
    if (actual != expected)
    {
        ErrorString(Format("Mismatching archive size: '%s'. Expected %llu, got %llu", m_Path.c_str(),
                           (unsigned long long)expected, (unsigned long long)actual)
                        .c_str());
        return false;
    }
    // Closing can fail too, so the checksum is handed out only after it has succeeded.
    if (!m_Output.Close())
    {
        LogWriterError("Failed to close archive file: '%s'", m_Path.c_str());
        return false;
    }
    if (crc != nullptr)
        *crc = blocksInfoFirst ? m_Crc : 0;
    return true;
}
