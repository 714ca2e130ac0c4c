#include "Runtime/Files/Archive/ArchiveStorageConverter.h"

#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Compression.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Files/Archive/ArchiveInput.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/Archive/ArchiveStorageWriter.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/IFileAdapter.h"
#include "Runtime/Files/Memory/MemoryFile.h"
#include "Runtime/Files/Memory/RingBufferMemoryFileData.h"

namespace
{
    const uint32_t kDefaultChunkSize = 131072;
    const uint64_t kSignatureProbeLength = 12;
    const uint64_t kNoWait = UINT64_MAX;

    uint64_t LoadU64(const uint64_t& value) { return __atomic_load_n(&value, __ATOMIC_ACQUIRE); }
    void StoreU64(uint64_t& value, uint64_t set) { __atomic_store_n(&value, set, __ATOMIC_RELEASE); }
    bool LoadFlag(const bool& flag) { return __atomic_load_n(&flag, __ATOMIC_ACQUIRE); }
    void StoreFlag(bool& flag, bool set) { __atomic_store_n(&flag, set, __ATOMIC_RELEASE); }
}

ArchiveStorageConverter::ArchiveStorageConverter(IArchiveStorageConverterListener* listener, bool threaded)
    : m_Listener(listener)
    , m_Ring(MORVA_NEW(RingBufferMemoryFileData, kMemFile)(kMemFile))
    , m_Fed(0)
    , m_Consumed(0)
    , m_Input(nullptr)
    , m_Reader(nullptr)
    , m_HeaderBytesNeeded(0)
    , m_Processed(0)
    , m_Total(0)
    , m_HeaderRead(false)
    , m_DirectoryAnnounced(false)
    , m_CopyOutput(nullptr)
    , m_Writer(nullptr)
    , m_Buffer(kMemFile)
    , m_ChunkSize(kDefaultChunkSize)
    , m_RingBlockLimit(0)
    , m_Threaded(threaded)
    , m_ThreadStarted(false)
    , m_ThreadFailed(false)
    , m_Failed(false)
    , m_Finished(false)
    , m_OutputOpen(false)
    , m_SizeAtLastWait(kNoWait)
{
    m_Ring->SetGrowable(true);
    // A threaded reader waits for data; an unthreaded one takes what is there.
    m_Ring->SetWaiting(threaded);
    m_Input = MORVA_NEW(MemoryFile, kMemFile)(kMemFile, m_Ring, kFileOpenRead);
    m_Thread.SetName("ArchiveConvert");
}

ArchiveStorageConverter::~ArchiveStorageConverter()
{
    m_Ring->SetWaiting(false);
    if (m_ThreadStarted)
        m_Thread.WaitForExit(true);
    MORVA_DELETE(m_CopyOutput, kMemFile);
    MORVA_DELETE(m_Writer, kMemFile);
    if (m_Reader != nullptr)
    {
        m_Reader->CloseStorage();
        m_Reader->Release(kMemFile);
    }
    MORVA_DELETE(m_Input, kMemFile);
    m_Ring->Release();
}

// [SECTION] Feeding

int ArchiveStorageConverter::Feed(const void* bytes, uint64_t count)
{
    if (m_Threaded ? LoadFlag(m_ThreadFailed) : m_Failed)
        return -1;
    if (count != 0 && m_Ring->Write(m_Fed, count, bytes) != count)
        return -1;
    m_Fed += count;
    if (!m_Threaded)
        return Process();
    if (LoadFlag(m_ThreadFailed))
        return -1;
    if (!m_ThreadStarted)
    {
        m_ThreadStarted = true;
        if (!m_Thread.Run(&ThreadMain, this))
        {
            m_ThreadStarted = false;
            StoreFlag(m_ThreadFailed, true);
            return -1;
        }
    }
    return 0;
}

void* ArchiveStorageConverter::ThreadMain(void* converter)
{
    static_cast<ArchiveStorageConverter*>(converter)->ThreadLoop();
    return nullptr;
}

void ArchiveStorageConverter::ThreadLoop()
{
    while (!m_Thread.IsQuitSignaled())
    {
        const uint64_t before = GetRingSize();
        if (Process() < 0)
        {
            StoreFlag(m_ThreadFailed, true);
            // A feeder waiting for room is let go, and none waits again.
            m_Ring->ReleaseUpTo(m_Ring->GetSize());
            m_Ring->SetWaiting(false);
            return;
        }
        // Sleep until new bytes arrive; the end of the data (or a stop) ends the thread,
        // and Finish converts what is left.
        if (!m_Ring->WaitForMoreThan(before))
            return;
    }
}

uint64_t ArchiveStorageConverter::GetRingSize() const
{
    return m_Ring->GetSize();
}

uint32_t ArchiveStorageConverter::GetRingAllocatedBlocks() const
{
    return m_Ring->GetAllocatedBlockCount();
}

void ArchiveStorageConverter::Fail()
{
    m_Failed = true;
}

// [SECTION] Processing

int ArchiveStorageConverter::Process()
{
    if (m_Failed)
        return -1;
    const uint64_t size = GetRingSize();
    // Nothing arrived since the last try that waited for more: trying again finds the same.
    if (size == m_SizeAtLastWait)
        return 1;
    const int result = ProcessSteps();
    if (result < 0)
        Fail();
    m_SizeAtLastWait = result == 1 ? size : kNoWait;
    return result;
}

int ArchiveStorageConverter::ProcessSteps()
{
    if (!LoadFlag(m_HeaderRead))
    {
        const int result = TryReadHeader();
        if (result != 0)
            return result;
        if (m_Listener == nullptr || !m_Listener->CreateOutput(*this, *m_Reader))
            return -1;
    }
    auto announceDirectory = [this] {
        if (m_DirectoryAnnounced || !m_Reader->IsDirectoryKnown())
            return true;
        m_DirectoryAnnounced = true;
        return m_Listener->DirectoryParsed(*this, *m_Reader);
    };
    if (!announceDirectory())
        return -1;

    const uint64_t total = LoadU64(m_Total);
    uint64_t processed = LoadU64(m_Processed);
    if (m_CopyOutput != nullptr)
    {
        m_Buffer.resize_without_fill(kCopyPiece);
        while (processed < total)
        {
            const uint64_t count = total - processed < kCopyPiece ? total - processed : uint64_t(kCopyPiece);
            uint64_t read = 0;
            if (!m_Input->ReadAt(processed, count, m_Buffer.data(), &read))
                return -1;
            if (read == 0)
                return 1;
            uint64_t written = 0;
            if (!m_CopyOutput->Write(read, m_Buffer.data(), &written) || written != read)
                return -1;
            processed += read;
            StoreU64(m_Processed, processed);
            m_Consumed = processed;
            m_Ring->ReleaseUpTo(m_Consumed);
        }
        return 0;
    }
    if (m_Writer != nullptr)
    {
        m_Buffer.resize_without_fill(m_ChunkSize);
        while (processed < total)
        {
            const uint64_t count = total - processed < m_ChunkSize ? total - processed : uint64_t(m_ChunkSize);
            uint64_t read = 0;
            if (!m_Reader->Read(processed, count, m_Buffer.data(), &read))
                return -1;
            if (read == 0)
                return 1;
            if (!m_Writer->AddData(m_Buffer.data(), read))
                return -1;
            processed += read;
            StoreU64(m_Processed, processed);
            // A legacy stream's directory is known once its first bytes are decoded.
            if (!announceDirectory())
                return -1;
            m_Consumed = GetConsumedPosition();
            m_Ring->ReleaseUpTo(m_Consumed);
        }
        return 0;
    }
    return -1;
}

uint64_t ArchiveStorageConverter::GetConsumedPosition() const
{
    uint64_t position = m_Input->GetPosition();
    // A block decoded whole is read again from its first stored byte when the earlier try
    // ran out of data: keep its bytes until the data space has passed the block.
    const uint64_t processed = LoadU64(m_Processed);
    const ArchiveBlockList& blocks = m_Reader->GetBlocks();
    const dynamic_array<uint64_t>& starts = m_Reader->GetUncompressedOffsets();
    if (blocks.empty() || processed >= starts.back())
        return position;
    size_t low = 0, high = blocks.size();
    while (high - low > 1)
    {
        const size_t middle = (low + high) / 2;
        if (starts[middle] <= processed)
            low = middle;
        else
            high = middle;
    }
    const ArchiveBlock& block = blocks[low];
    if (!block.IsStreamed() && block.GetCompression() != kCompressionNone)
    {
        const uint64_t blockStart = m_Reader->GetDataStart() + m_Reader->GetCompressedOffsets()[low];
        if (blockStart < position)
            position = blockStart;
    }
    return position;
}

// [SECTION] The header

int ArchiveStorageConverter::ParseHeaderStart()
{
    if (!m_Input->Seek(0, kFileSeekBegin))
        return -1;
    FileAccessor file;
    file.Open(CreateMemoryFileEntry(kMemFile, m_Input, false), kFileOpenRead);
    ArchiveInput input(file, 0);
    core::string signature(kMemFile);
    bool incomplete = false;
    if (!ReadArchiveSignature(input, signature, &incomplete))
        return incomplete || (input.HasFailed() && !input.ReachedEnd()) ? kArchiveReadIncomplete : kArchiveReadFormatError;

    ArchiveHeader header;
    ArchiveBlockList blocks(kMemFile);
    uint32_t dataOffset = 0;
    bool legacy = false;
    int result = kArchiveReadOk;
    switch (GetArchiveSignatureKind(signature.c_str()))
    {
        case kArchiveSignatureIsMorvaWeb:
        {
            const uint64_t afterSignature = input.GetPosition();
            uint32_t version = 0;
            if (!input.ReadU32(version))
                return kArchiveReadIncomplete;
            input.Seek(afterSignature);
            if (version == kArchiveFormatVersion)
            {
                result = ReadMorvaFSHeader(input, header);
                header.flags |= kArchiveWebHeaderLength;
            }
            else
            {
                result = ReadLegacyStreamHeader(input, true, header, blocks, dataOffset);
                legacy = true;
            }
            break;
        }
        case kArchiveSignatureIsMorvaRaw:
            result = ReadLegacyStreamHeader(input, false, header, blocks, dataOffset);
            legacy = true;
            break;
        case kArchiveSignatureIsMorvaFS:
            result = ReadMorvaFSHeader(input, header);
            break;
        default:  // "MorvaArchive" is read in place only
            return kArchiveReadFormatError;
    }
    if (result != kArchiveReadOk)
        return result;
    if (legacy)
    {
        m_HeaderBytesNeeded = dataOffset;
        return kArchiveReadOk;
    }
    // Blocks info at the end of an archive that does not say how long it is: it cannot be
    // found, and nothing starts.
    if ((header.flags & kArchiveBlocksInfoAtEnd) && header.size == 0)
        return kArchiveReadOk;
    uint64_t blocksInfoOffset = 0, dataStart = 0;
    if (!GetArchiveLayout(header, blocksInfoOffset, dataStart))
        return kArchiveReadFormatError;
    m_HeaderBytesNeeded = blocksInfoOffset + header.compressedBlocksInfoSize;
    return kArchiveReadOk;
}

int ArchiveStorageConverter::TryReadHeader()
{
    while (m_HeaderBytesNeeded == 0)
    {
        if (GetRingSize() <= kSignatureProbeLength)
            return kArchiveReadIncomplete;
        const int result = ParseHeaderStart();
        if (result != kArchiveReadOk)
            return result;
        if (m_HeaderBytesNeeded == 0)
            return kArchiveReadIncomplete;
    }
    if (GetRingSize() < m_HeaderBytesNeeded)
        return kArchiveReadIncomplete;
    if (!m_Input->Seek(0, kFileSeekBegin))
        return -1;
    ArchiveStorageReader* reader = MORVA_NEW(ArchiveStorageReader, kMemFile)();
    const int result = reader->ReadHeader(CreateMemoryFileEntry(kMemFile, m_Input, false), 0);
    if (result != kArchiveReadOk)
    {
        reader->Release(kMemFile);
        return result;
    }
    m_Reader = reader;
    m_Consumed = m_Input->GetPosition();
    StoreU64(m_Processed, 0);
    StoreU64(m_Total, reader->GetDataSpaceSize());
    StoreFlag(m_HeaderRead, true);
    return kArchiveReadOk;
}

// [SECTION] The output

bool ArchiveStorageConverter::NeedsRecompression(const ArchiveStorageReader& reader, int compression)
{
    for (const ArchiveBlock& block : reader.GetBlocks())
    {
        const int code = block.GetCompression();
        if (block.IsStreamed() && code != kCompressionNone)
            return true;
        if (compression == kCompressionLz4 ? code != kCompressionLz4 && code != kCompressionLz4HC : code != compression)
            return true;
    }
    return false;
}

bool ArchiveStorageConverter::OpenOutput(const char* path, int compression, uint32_t chunkSize)
{
    if (m_CopyOutput != nullptr || m_Writer != nullptr || m_Reader == nullptr)
        return false;
    m_ChunkSize = chunkSize != 0 ? chunkSize : kDefaultChunkSize;

    // The ring's bound: three of the largest blocks (or a chunk), twice over, and never
    // less than the largest block that is read whole, or feeder and converter would wait
    // for each other.
    uint64_t largestWhole = 0;
    for (const ArchiveBlock& block : m_Reader->GetBlocks())
        if (!block.IsStreamed() && block.compressedSize > largestWhole)
            largestWhole = block.compressedSize;
    const uint64_t window = 3 * uint64_t(m_Reader->GetMaxBlockSize());
    const uint64_t span = window > m_ChunkSize ? window : m_ChunkSize;
    uint64_t limit = span * 2 / RingBufferMemoryFileData::kBlockSize + 2;
    const uint64_t wholeLimit = (largestWhole + RingBufferMemoryFileData::kBlockSize - 1) / RingBufferMemoryFileData::kBlockSize + 3;
    if (wholeLimit > limit)
        limit = wholeLimit;
    m_RingBlockLimit = limit > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(limit);

    if (NeedsRecompression(*m_Reader, compression))
    {
        m_Writer = MORVA_NEW(ArchiveStorageWriter, kMemFile)();
        const bool stored = compression == kCompressionNone;
        if (!m_Writer->Open(path, false) ||
            !m_Writer->BeginBlock(stored, compression, 1, stored ? uint64_t(0xFFFFFFFF) : uint64_t(m_ChunkSize)))
        {
            MORVA_DELETE(m_Writer, kMemFile);
            m_Writer = nullptr;
            return false;
        }
    }
    else
    {
        m_CopyOutput = MORVA_NEW(FileAccessor, kMemFile)();
        if (!m_CopyOutput->Open(path, kFileOpenWrite))
        {
            ErrorString(Format("Unable to open archive file for writing: '%s'", path).c_str());
            MORVA_DELETE(m_CopyOutput, kMemFile);
            m_CopyOutput = nullptr;
            return false;
        }
        // The whole archive is copied: its size field, or where its blocks end when the
        // field says less.
        const ArchiveHeader& header = m_Reader->GetHeader();
        const uint64_t blocksEnd = m_Reader->GetDataStart() + m_Reader->GetCompressedOffsets().back();
        StoreU64(m_Total, header.size > blocksEnd ? header.size : blocksEnd);
    }
    if (m_Threaded)
    {
        m_Ring->SetMaxBlocks(m_RingBlockLimit);
        m_Ring->SetGrowable(false);
    }
    StoreFlag(m_OutputOpen, true);
    return true;
}

bool ArchiveStorageConverter::Finish(uint32_t* crc)
{
    if (crc != nullptr)
        *crc = 0;
    if (m_Finished)
        return false;
    m_Finished = true;
    m_Ring->FinishWriting();
    m_Ring->SetWaiting(false);
    if (m_ThreadStarted)
        m_Thread.WaitForExit(true);

    m_SizeAtLastWait = kNoWait;
    if (Process() != 0)
        return false;
    // A stream may yield all its data before its last bytes (an end mark) arrived: the
    // archive is complete only with every stored byte.
    const uint64_t webLength = m_Reader->GetSkipWebLength() ? 8 : 0;
    const uint64_t storedEnd = m_Reader->GetDataStart() + m_Reader->GetCompressedOffsets().back() + webLength;
    if (m_Fed < storedEnd)
        return false;
    if (m_CopyOutput != nullptr)
    {
        const bool closed = m_CopyOutput->Close();
        MORVA_DELETE(m_CopyOutput, kMemFile);
        m_CopyOutput = nullptr;
        if (!closed)
        {
            ErrorString("Failed to close archive file after conversion");
            return false;
        }
        return true;
    }
    if (m_Writer == nullptr || !m_Reader->IsDirectoryKnown())
        return false;
    // A node the writer refuses (a repeated path, overlapping data) would be missing from
    // the output: the conversion fails rather than hand out an archive with fewer nodes.
    bool allNodes = true;
    for (const ArchiveNode& node : m_Reader->GetNodes())
        allNodes = m_Writer->AddNode(node.path.c_str(), node.flags, node.offset, node.size) && allNodes;  // a refusal is logged
    if (!allNodes)
        return false;
    uint32_t written = 0;
    if (!m_Writer->Finish(&written))
        return false;
    if (crc != nullptr)
        *crc = written;
    return true;
}

// [SECTION] Queries

float ArchiveStorageConverter::GetProgress() const
{
    if (!LoadFlag(m_HeaderRead))
        return 0.0f;
    const uint64_t total = LoadU64(m_Total);
    return total != 0 ? float(double(LoadU64(m_Processed)) / double(total)) : 0.0f;
}

const ArchiveNodeList* ArchiveStorageConverter::GetNodes() const
{
    return m_Reader != nullptr && m_Reader->IsDirectoryKnown() ? &m_Reader->GetNodes() : nullptr;
}

uint64_t ArchiveStorageConverter::GetArchiveSize() const
{
    return LoadFlag(m_HeaderRead) ? m_Reader->GetHeader().size : 0;
}

uint64_t ArchiveStorageConverter::EstimateOutputSize() const
{
    if (!LoadFlag(m_HeaderRead))
        return 0;
    uint64_t size = LoadU64(m_Total) + GetArchiveHeaderLength(m_Reader->GetHeader());
    size += kArchiveHashSize + 4 + uint64_t(kArchiveBlockRecordSize) * m_Reader->GetBlocks().size() + 4;
    for (const ArchiveNode& node : m_Reader->GetNodes())
        size += node.path.size() + kArchiveNodeRecordMinSize;
    return size;
}

void ArchiveStorageConverter::SetPriority(int priority)
{
    m_Thread.SetPriority(priority);
}

// [SECTION] The signature probe

bool IsArchiveSignature(FileAccessor& accessor)
{
    char text[kSignatureProbeLength + 1] = {};
    for (uint64_t i = 0; i < kSignatureProbeLength; ++i)
    {
        uint64_t read = 0;
        if (!accessor.Read(1, &text[i], &read) || read != 1 || text[i] == 0)
        {
            text[i] = 0;
            break;
        }
    }
    return GetArchiveSignatureKind(text) != kArchiveSignatureUnknown;
}
