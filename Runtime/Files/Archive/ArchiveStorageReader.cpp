#include "Runtime/Files/Archive/ArchiveStorageReader.h"

#include <float.h>
#include <math.h>
#include <string.h>

#include <atomic>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Compression.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Files/Archive/ArchiveInput.h"
#include "Runtime/Files/IFileAdapter.h"
#include "Runtime/Files/Memory/MemoryFile.h"
#include "Runtime/Files/Memory/MemoryFileData.h"

namespace
{
    const uint32_t kNoBlock = 0xFFFFFFFF;
    // Stored bytes are read in pieces of this size, so a size field alone never makes a
    // large buffer: memory grows with the bytes that actually arrive.
    const uint64_t kStoragePiece = 1 << 20;
    // An LZMA block claiming more than this many times its stored size (plus 1 MiB) is
    // decoded into a buffer that grows with the output instead of one of the claimed size.
    const uint64_t kLzmaTrustedRatio = 64;
    const uint64_t kLzmaTrustedExtra = 1 << 20;
    const size_t kLzmaPropertiesSize = 5;
    const uint32_t kLzmaMinDictionary = 4096;
    // Blocks infos up to this size are decoded on the stack.
    const size_t kSmallBlocksInfo = 1999;

    enum BlockStatus : int
    {
        kBlockOk = 0,
        kBlockShort = 1,            // the data ends (or has not arrived yet)
        kBlockFailed = -1,          // undecodable, unsupported or out of memory
        kBlockStorageFailed = -2,   // the file read failed
    };

    bool IsLz4Block(int code) { return code == kCompressionLz4 || code == kCompressionLz4HC; }

    // Bytes kept quietly in kMemFile, optionally starting in caller-provided storage.
    class QuietBuffer
    {
    public:
        QuietBuffer() = default;
        QuietBuffer(void* storage, size_t size) : m_Data(static_cast<uint8_t*>(storage)), m_Capacity(size), m_Owned(false) {}
        ~QuietBuffer() { Free(); }
        QuietBuffer(const QuietBuffer&) = delete;
        QuietBuffer& operator=(const QuietBuffer&) = delete;

        // Room for size bytes, the first keep of them preserved; false when out of memory.
        bool Reserve(size_t size, size_t keep)
        {
            if (size <= m_Capacity)
                return true;
            uint8_t* grown = static_cast<uint8_t*>(
                AllocateWithLabel(size, 16, kMemFile, kAllocateOptionMayFail, __FILE__, __LINE__));
            if (grown == nullptr)
                return false;
            if (keep != 0)
                memcpy(grown, m_Data, keep);
            Free();
            m_Data = grown;
            m_Capacity = size;
            m_Owned = true;
            return true;
        }
        void Free()
        {
            if (m_Owned && m_Data != nullptr)
                FreeWithLabel(m_Data, kMemFile);
            m_Data = nullptr;
            m_Capacity = 0;
            m_Owned = true;
        }
        uint8_t* Data() { return m_Data; }
        size_t Capacity() const { return m_Capacity; }

    private:
        uint8_t* m_Data = nullptr;
        size_t m_Capacity = 0;
        bool m_Owned = true;
    };

    bool TakeBusy(std::atomic<int>& busy)
    {
        int idle = 0;
        return busy.compare_exchange_strong(idle, 1, std::memory_order_acquire);
    }

    void ReleaseBusy(std::atomic<int>& busy)
    {
        busy.store(0, std::memory_order_release);
        busy.notify_all();
    }

    void WaitUntilIdle(std::atomic<int>& busy)
    {
        for (int value = busy.load(std::memory_order_acquire); value != 0; value = busy.load(std::memory_order_acquire))
            busy.wait(value, std::memory_order_acquire);
    }

    // Nothing a stream decodes can refer further back than its output: a dictionary larger
    // than that is never read, however large the properties ask for.
    void BoundLzmaDictionary(uint8_t* properties, uint64_t outputSize)
    {
        const uint32_t dictionary = uint32_t(properties[1]) | (uint32_t(properties[2]) << 8) |
                                    (uint32_t(properties[3]) << 16) | (uint32_t(properties[4]) << 24);
        uint64_t bound = outputSize > kLzmaMinDictionary ? outputSize : kLzmaMinDictionary;
        if (bound > UINT32_MAX)
            bound = UINT32_MAX;
        if (dictionary <= bound)
            return;
        properties[1] = static_cast<uint8_t>(bound);
        properties[2] = static_cast<uint8_t>(bound >> 8);
        properties[3] = static_cast<uint8_t>(bound >> 16);
        properties[4] = static_cast<uint8_t>(bound >> 24);
    }

    // Decodes an LZMA block through the stream interface into a buffer that grows with the
    // output, up to expected bytes: true when exactly expected bytes came out.
    bool DecompressLzmaGrowing(IDecompressor& decompressor, const uint8_t* input, size_t inputSize, QuietBuffer& output,
                               size_t expected)
    {
        if (inputSize < kLzmaPropertiesSize)
            return false;
        DecompressionStreamContext* context = nullptr;
        if (!decompressor.CreateStreamContext(context))
            return false;
        uint8_t properties[kLzmaPropertiesSize];
        memcpy(properties, input, kLzmaPropertiesSize);
        BoundLzmaDictionary(properties, expected);
        size_t consumed = kLzmaPropertiesSize, none = 0;
        bool ok = decompressor.DecompressStream(context, properties, consumed, nullptr, none, kDecompressionFinishAny, nullptr);
        consumed = kLzmaPropertiesSize;
        size_t produced = 0;
        while (ok && produced < expected)
        {
            if (produced == output.Capacity())
            {
                size_t grown = output.Capacity() < kLzmaTrustedExtra ? size_t(kLzmaTrustedExtra) : 2 * output.Capacity();
                if (!output.Reserve(grown < expected ? grown : expected, produced))
                {
                    ok = false;
                    break;
                }
            }
            size_t source = inputSize - consumed;
            size_t room = output.Capacity() - produced;
            const int finish = produced + room == expected ? kDecompressionFinishEnd : kDecompressionFinishAny;
            int status = kDecompressionStatusNotSpecified;
            ok = decompressor.DecompressStream(context, source != 0 ? input + consumed : nullptr, source,
                                               output.Data() + produced, room, finish, &status);
            if (!ok || (source == 0 && room == 0))
                break;
            consumed += source;
            produced += room;
            if (status == kDecompressionStatusFinishedWithMark)
                break;
        }
        decompressor.DestroyStreamContext(context);
        return ok && produced == expected;
    }

    // One compressed block or blocks info into exactly expected bytes.
    bool DecompressWhole(IDecompressor& decompressor, int code, const uint8_t* input, size_t inputSize,
                         QuietBuffer& output, size_t expected)
    {
        if (expected == 0)
            return false;
        if (IsLz4Block(code) && uint64_t(expected) > 255 * uint64_t(inputSize) + 255)
            return false;
        if (code == kCompressionLzma && uint64_t(expected) > kLzmaTrustedRatio * uint64_t(inputSize) + kLzmaTrustedExtra)
            return DecompressLzmaGrowing(decompressor, input, inputSize, output, expected);
        if (!output.Reserve(expected, 0))
            return false;
        size_t source = inputSize, produced = expected;
        return decompressor.Decompress(input, source, output.Data(), produced) && produced == expected;
    }
}

struct ArchiveStorageReader::CacheEntry
{
    uint32_t block = kNoBlock;
    uint32_t windowStart = 0;          // of the bytes held, inside the block
    QuietBuffer data;
    uint32_t dataLength = 0;
    std::atomic<int> users{ 0 };       // readers copying from the entry
    std::atomic<int> busy{ 0 };        // 1 while filled, or while a reader owns its window
    uint32_t stamp = 0;
    DecompressionStreamContext* streamContext = nullptr;
    int streamCode = 0;                // the decompressor that made streamContext
    QuietBuffer input;                 // compressed input of a streamed block
    uint32_t inputLength = 0;
    uint32_t inputPosition = 0;
    uint32_t inputTotal = 0;
    bool propertiesFed = false;
};

ArchiveStorageReader::ArchiveStorageReader(DecompressorFactory factory)
    : m_Blocks(kMemFile)
    , m_UncompressedOffsets(kMemFile)
    , m_CompressedOffsets(kMemFile)
    , m_MaxBlockSize(0)
    , m_DirectoryBuffer(nullptr)
    , m_DirectoryKnown(false)
    , m_DirectoryUnreadable(false)
    , m_StorageOpen(false)
    , m_DataStart(0)
    , m_StoragePosition(0)
    , m_OpenCount(0)
    , m_NodePrefix(kMemFile)
    , m_MountDirectory(kMemFile)
    , m_SkipWebLength(false)
    , m_Cache(kMemFile)
    , m_UseCounter(0)
    , m_Factory(factory != nullptr ? factory : &CreateDecompressor)
{
    memset(m_BlocksHash, 0, sizeof(m_BlocksHash));
    for (IDecompressor*& decompressor : m_Decompressors)
        decompressor = nullptr;
}

ArchiveStorageReader::~ArchiveStorageReader()
{
    if (m_DirectoryBuffer != nullptr)
        MORVA_DELETE(m_DirectoryBuffer, kMemFile);
    FreeCache();
    for (IDecompressor*& decompressor : m_Decompressors)
        MORVA_DELETE(decompressor, kMemFile);
    if (m_StorageOpen)
        m_Storage.Close();
}

uint64_t ArchiveStorageReader::GetDataSpaceSize() const
{
    return m_UncompressedOffsets.empty() ? 0 : m_UncompressedOffsets.back();
}

size_t ArchiveStorageReader::GetCacheEntryCount()
{
    Mutex::AutoLock lock(m_CacheMutex);
    return m_Cache.size();
}

bool ArchiveStorageReader::HasStreamedCompressedBlock() const
{
    for (const ArchiveBlock& block : m_Blocks)
        if (block.IsStreamed() && block.GetCompression() != kCompressionNone)
            return true;
    return false;
}

IDecompressor* ArchiveStorageReader::GetDecompressor(int code)
{
    if (code == kCompressionNone)
        return nullptr;
    if (code < 0 || code >= int(kDecompressorSlots))
    {
        // No slot: report it the way the factory reports any code it cannot serve.
        IDecompressor* unexpected = m_Factory(code, kMemFile);
        MORVA_DELETE(unexpected, kMemFile);
        return nullptr;
    }
    IDecompressor* decompressor = __atomic_load_n(&m_Decompressors[code], __ATOMIC_ACQUIRE);
    if (decompressor != nullptr)
        return decompressor;
    Mutex::AutoLock lock(m_CacheMutex);
    decompressor = m_Decompressors[code];
    if (decompressor == nullptr)
    {
        decompressor = m_Factory(code, kMemFile);
        __atomic_store_n(&m_Decompressors[code], decompressor, __ATOMIC_RELEASE);
    }
    return decompressor;
}

uint32_t ArchiveStorageReader::ComputeMaxBlockSize(const ArchiveBlockList& blocks)
{
    if (blocks.empty())
        return 0;
    float largest = 65536.0f;
    float ratio = FLT_MAX;
    for (const ArchiveBlock& block : blocks)
    {
        if (!block.IsStreamed() && float(block.compressedSize) > largest)
            largest = float(block.compressedSize);
        const float quotient = float(block.compressedSize) / float(block.uncompressedSize);
        if (isfinite(quotient) && quotient < ratio)
            ratio = quotient;
    }
    if (ratio == 0.0f)
        return 0xFFFFFFFF;
    const float estimate = largest / ratio;
    return estimate < 4294967296.0f ? static_cast<uint32_t>(estimate) : 0xFFFFFFFF;
}

// [SECTION] Storage

int ArchiveStorageReader::Open(const char* path, uint64_t archiveStart)
{
    FileSystemEntry entry(path);
    return ReadHeader(entry, archiveStart);
}

bool ArchiveStorageReader::OpenStorage()
{
    Mutex::AutoLock lock(m_StorageMutex);
    if (m_OpenCount++ == 0)
    {
        m_StorageOpen = m_Storage.Open(m_StorageEntry, kFileOpenRead);
        if (!m_StorageOpen)
            ErrorString(Format("Unable to open archive file: %s", m_StorageEntry.GetPath()).c_str());
    }
    return m_StorageOpen;
}

void ArchiveStorageReader::CloseStorage()
{
    Mutex::AutoLock lock(m_StorageMutex);
    if (m_OpenCount <= 0 || --m_OpenCount != 0)
        return;
    if (m_StorageOpen)
        m_Storage.Close();
    m_StorageOpen = false;
    FreeCache();
}

bool ArchiveStorageReader::ReadStorageAt(uint64_t filePosition, uint64_t count, void* destination, uint64_t* bytesRead)
{
    Mutex::AutoLock lock(m_StorageMutex);
    uint64_t read = 0;
    const bool ok = m_StorageOpen && m_Storage.ReadAt(filePosition, count, destination, &read);
    *bytesRead = ok ? read : 0;
    if (ok)
        m_StoragePosition = filePosition + read;
    return ok;
}

bool ArchiveStorageReader::ReadStorage(uint64_t position, uint64_t count, void* destination, uint64_t* bytesRead)
{
    *bytesRead = 0;
    if (!m_SkipWebLength)
        return ReadStorageAt(m_DataStart + position, count, destination, bytesRead);
    // The "MorvaWeb" stream keeps 8 length bytes after its 5 property bytes.
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t done = 0;
    if (position < kLzmaPropertiesSize)
    {
        uint64_t head = kLzmaPropertiesSize - position;
        if (head > count)
            head = count;
        uint64_t read = 0;
        if (!ReadStorageAt(m_DataStart + position, head, out, &read))
            return false;
        done = read;
        if (read < head || done == count)
        {
            *bytesRead = done;
            return true;
        }
    }
    uint64_t read = 0;
    if (!ReadStorageAt(m_DataStart + position + done + 8, count - done, out + done, &read))
        return false;
    *bytesRead = done + read;
    return true;
}

// [SECTION] Header

void ArchiveStorageReader::ResetTables()
{
    m_Header = ArchiveHeader();
    memset(m_BlocksHash, 0, sizeof(m_BlocksHash));
    m_Blocks.clear();
    m_Nodes.clear();
    m_UncompressedOffsets.clear();
    m_CompressedOffsets.clear();
    m_MaxBlockSize = 0;
    m_DirectoryKnown = false;
    m_DirectoryUnreadable = false;
    if (m_DirectoryBuffer != nullptr)
        MORVA_DELETE(m_DirectoryBuffer, kMemFile);
    m_DirectoryBuffer = nullptr;
    m_DataStart = 0;
    m_SkipWebLength = false;
}

int ArchiveStorageReader::ReadHeader(const FileSystemEntry& entry, uint64_t archiveStart)
{
    m_StorageEntry = entry;
    ResetTables();
    if (!OpenStorage())
    {
        CloseStorage();
        return kArchiveReadFormatError;
    }
    const int result = ReadHeaderAt(archiveStart);
    if (result != kArchiveReadOk)
    {
        if (result == kArchiveReadFormatError)
            ErrorString(Format("Unable to read header from archive file: %s", m_StorageEntry.GetPath()).c_str());
        CloseStorage();
        ResetTables();
        return result;
    }
    uint64_t uncompressed = 0, compressed = 0;
    m_UncompressedOffsets.push_back(0);
    m_CompressedOffsets.push_back(0);
    for (const ArchiveBlock& block : m_Blocks)
    {
        uncompressed += block.uncompressedSize;
        compressed += block.compressedSize;
        m_UncompressedOffsets.push_back(uncompressed);
        m_CompressedOffsets.push_back(compressed);
    }
    m_MaxBlockSize = ComputeMaxBlockSize(m_Blocks);
    return kArchiveReadOk;
}

int ArchiveStorageReader::ReadHeaderAt(uint64_t archiveStart)
{
    ArchiveInput input(m_Storage, archiveStart, &m_StorageMutex);
    core::string signature(kMemFile);
    bool incomplete = false;
    if (!ReadArchiveSignature(input, signature, &incomplete))
    {
        const bool readFailed = input.HasFailed() && !input.ReachedEnd();
        return incomplete || readFailed ? kArchiveReadIncomplete : kArchiveReadFormatError;
    }
    const uint64_t afterSignature = input.GetPosition();
    uint32_t dataOffset = 0;
    int result = kArchiveReadOk;

    switch (GetArchiveSignatureKind(signature.c_str()))
    {
        case kArchiveSignatureIsMorvaWeb:
        {
            uint32_t version = 0;
            if (!input.ReadU32(version))
                return kArchiveReadIncomplete;
            input.Seek(afterSignature);
            if (version == kArchiveFormatVersion)
                return ReadCurrentForm(archiveStart, true);
            m_Header.signature = signature;
            result = ReadLegacyStreamHeader(input, true, m_Header, m_Blocks, dataOffset);
            m_Header.flags = 0;
            m_DirectoryKnown = false;  // found in the data as it is read
            break;
        }
        case kArchiveSignatureIsMorvaRaw:
        {
            m_Header.signature = signature;
            result = ReadLegacyStreamHeader(input, false, m_Header, m_Blocks, dataOffset);
            m_Header.flags = kArchiveHasDirectory;
            if (result == kArchiveReadOk)
            {
                // The directory begins the stored data, which starts at the data offset; it
                // lies within the stored bytes (a copy of the archive holds nothing after them).
                ArchiveInput directory(m_Storage, archiveStart + dataOffset, &m_StorageMutex);
                directory.SetLimit(archiveStart + dataOffset + m_Blocks.back().compressedSize);
                result = ReadLegacyDirectory(directory, m_Nodes);
                m_DirectoryKnown = result == kArchiveReadOk;
            }
            break;
        }
        case kArchiveSignatureIsMorvaArchive:
            m_Header.signature = signature;
            result = ReadLegacyBlockForm(input, m_Header, m_Blocks, m_Nodes, dataOffset);
            m_Header.flags = kArchiveHasDirectory;
            m_DirectoryKnown = result == kArchiveReadOk;
            break;
        case kArchiveSignatureIsMorvaFS:
            return ReadCurrentForm(archiveStart, false);
        default:
            return kArchiveReadFormatError;
    }
    if (result != kArchiveReadOk)
        return result;
    result = CheckAndLocateData(archiveStart + dataOffset);
    if (result != kArchiveReadOk)
        return result;
    if (signature == kArchiveSignatureMorvaWeb && !m_Blocks.empty() && m_Blocks[0].compressedSize > 8)
    {
        m_SkipWebLength = true;
        m_Blocks[0].compressedSize -= 8;
    }
    return kArchiveReadOk;
}

int ArchiveStorageReader::ReadCurrentForm(uint64_t archiveStart, bool webHeader)
{
    ArchiveInput input(m_Storage, archiveStart, &m_StorageMutex);
    core::string signature(kMemFile);
    ReadArchiveSignature(input, signature);
    m_Header.signature = kArchiveSignatureMorvaFS;
    int result = ReadMorvaFSHeader(input, m_Header);
    if (result != kArchiveReadOk)
        return result;
    if (webHeader)
        m_Header.flags |= kArchiveWebHeaderLength;

    uint64_t blocksInfoOffset = 0, dataOffset = 0;
    if (!GetArchiveLayout(m_Header, blocksInfoOffset, dataOffset))
        return kArchiveReadFormatError;
    result = ReadBlocksInfo(archiveStart + blocksInfoOffset, m_Header.flags & kArchiveBlocksInfoCompressionMask);
    if (result != kArchiveReadOk)
        return result;
    m_DirectoryKnown = true;  // read, or absent (an empty directory)
    return CheckAndLocateData(archiveStart + dataOffset);
}

int ArchiveStorageReader::CheckAndLocateData(uint64_t dataStart)
{
    uint64_t dataSpace = 0;
    for (const ArchiveBlock& block : m_Blocks)
        dataSpace += block.uncompressedSize;
    if (!CheckArchiveBlocks(m_Blocks) || !CheckArchiveNodes(m_Nodes, dataSpace))
        return kArchiveReadFormatError;
    m_DataStart = dataStart;
    if (!m_Storage.Seek(static_cast<int64_t>(m_DataStart), kFileSeekBegin))
        return kArchiveReadIncomplete;
    m_StoragePosition = m_DataStart;
    return kArchiveReadOk;
}

int ArchiveStorageReader::ReadBlocksInfo(uint64_t position, uint32_t code)
{
    const uint32_t storedSize = m_Header.compressedBlocksInfoSize;
    if (code == kCompressionNone)
    {
        // Read in place, within its stored length.
        ArchiveInput input(m_Storage, position, &m_StorageMutex);
        input.SetLimit(position + storedSize);
        return ReadArchiveBlocksInfo(input, m_Header.flags, m_BlocksHash, m_Blocks, m_Nodes);
    }
    IDecompressor* decompressor = GetDecompressor(static_cast<int>(code));
    if (decompressor == nullptr)
        return kArchiveReadFormatError;

    uint8_t stackInput[kSmallBlocksInfo], stackOutput[kSmallBlocksInfo];
    QuietBuffer input(stackInput, sizeof(stackInput)), output(stackOutput, sizeof(stackOutput));
    uint64_t done = 0;
    while (done < storedSize)
    {
        uint64_t piece = storedSize - done < kStoragePiece ? storedSize - done : kStoragePiece;
        const size_t grown = input.Capacity() * 2 > done + piece ? input.Capacity() * 2 : size_t(done + piece);
        if (!input.Reserve(grown < storedSize ? grown : storedSize, static_cast<size_t>(done)))
            return kArchiveReadIncomplete;
        uint64_t read = 0;
        if (!ReadStorageAt(position + done, piece, input.Data() + done, &read) || read < piece)
            return kArchiveReadIncomplete;
        done += read;
    }
    const uint32_t expected = m_Header.uncompressedBlocksInfoSize;
    if (!DecompressWhole(*decompressor, static_cast<int>(code), input.Data(), storedSize, output, expected))
        return kArchiveReadIncomplete;

    FileSystemEntry entry = CreateBufferFileEntry(kMemFile, kFileOpenRead, output.Data(), expected, false);
    FileAccessor decoded;
    decoded.Open(entry, kFileOpenRead);
    ArchiveInput parse(decoded, 0);
    parse.SetLimit(expected);
    const int result = ReadArchiveBlocksInfo(parse, m_Header.flags, m_BlocksHash, m_Blocks, m_Nodes);
    decoded.Close();
    return result;
}

// [SECTION] Reading the data space

bool ArchiveStorageReader::Read(uint64_t offset, uint64_t size, void* destination, uint64_t* bytesRead)
{
    if (bytesRead != nullptr)
        *bytesRead = 0;
    const uint64_t end = GetDataSpaceSize();
    if (m_Blocks.empty() || offset >= end)
        return false;
    // The last block whose first byte is at or before offset.
    size_t low = 0, high = m_Blocks.size();
    while (high - low > 1)
    {
        const size_t middle = low + (high - low) / 2;
        if (m_UncompressedOffsets[middle] <= offset)
            low = middle;
        else
            high = middle;
    }
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t done = 0;
    for (size_t i = low; i < m_Blocks.size() && done < size; ++i)
    {
        const uint64_t inBlock = offset + done - m_UncompressedOffsets[i];
        if (inBlock >= m_Blocks[i].uncompressedSize)
            continue;  // an empty block
        const uint64_t left = m_Blocks[i].uncompressedSize - inBlock;
        const uint64_t want = size - done < left ? size - done : left;
        uint64_t got = 0;
        if (!ReadFromBlock(static_cast<uint32_t>(i), inBlock, want, out + done, &got))
            return false;
        done += got;
        if (got < want)
            break;  // the data ends early
    }
    if (done != 0 && !m_DirectoryKnown)
        FeedDirectory(offset, out, done);
    if (bytesRead != nullptr)
        *bytesRead = done;
    return true;
}

bool ArchiveStorageReader::ReadFromBlock(uint32_t index, uint64_t offset, uint64_t count, uint8_t* destination,
                                         uint64_t* produced)
{
    *produced = 0;
    const ArchiveBlock& block = m_Blocks[index];
    if (block.GetCompression() == kCompressionNone)
        return ReadStorage(m_CompressedOffsets[index] + offset, count, destination, produced);

    int status = kBlockOk;
    // A request for a whole block needs no copy in the cache: it is decoded in place.
    const bool whole = !block.IsStreamed() && offset == 0 && count == block.uncompressedSize;
    bool filledDirect = false;
    m_CacheMutex.Lock();
    CacheEntry* entry = FindCachedBlock(index, offset);
    if (entry == nullptr)
        entry = AcquireCacheEntry(index, status, whole ? destination : nullptr, filledDirect);  // leaves the mutex
    else
        m_CacheMutex.Unlock();
    if (filledDirect)
    {
        *produced = count;
        return true;
    }
    if (entry == nullptr)
        return status == kBlockShort;

    uint64_t done = 0;
    while (done < count)
    {
        const uint64_t at = offset + done;
        if (at >= entry->windowStart && at < uint64_t(entry->windowStart) + entry->dataLength)
        {
            const uint64_t held = uint64_t(entry->windowStart) + entry->dataLength - at;
            const uint64_t n = count - done < held ? count - done : held;
            memcpy(destination + done, entry->data.Data() + (at - entry->windowStart), static_cast<size_t>(n));
            done += n;
            continue;
        }
        if (!block.IsStreamed())
            break;
        // Windows before the wanted position are decoded and passed over.
        status = DecompressNextWindow(*entry);
        const bool reached = at < uint64_t(entry->windowStart) + entry->dataLength;
        if (status < 0 || (status != kBlockOk && !reached))
            break;
    }
    ReleaseCacheEntry(*entry);
    *produced = done;
    return status >= 0;
}

// [SECTION] Block cache

ArchiveStorageReader::CacheEntry* ArchiveStorageReader::FindCachedBlock(uint32_t index, uint64_t offset)
{
    const bool streamed = m_Blocks[index].IsStreamed();
    for (size_t i = 0; i < m_Cache.size(); ++i)
    {
        CacheEntry* entry = m_Cache[i];
        if (entry->block != index)
            continue;
        if (!streamed)
        {
            // Counted as a user before the lock is left, so nobody re-targets it meanwhile.
            entry->users.fetch_add(1, std::memory_order_relaxed);
            m_CacheMutex.Unlock();
            WaitUntilIdle(entry->busy);
            m_CacheMutex.Lock();
            if (entry->block != index)
            {
                entry->users.fetch_sub(1, std::memory_order_release);  // its fill failed
                return nullptr;
            }
            entry->stamp = ++m_UseCounter;
            return entry;
        }
        if (TakeBusy(entry->busy))
        {
            if (offset >= entry->windowStart && offset <= uint64_t(entry->windowStart) + entry->dataLength)
            {
                entry->users.fetch_add(1, std::memory_order_relaxed);
                entry->stamp = ++m_UseCounter;
                return entry;
            }
            ReleaseBusy(entry->busy);
        }
    }
    return nullptr;
}

ArchiveStorageReader::CacheEntry* ArchiveStorageReader::AcquireCacheEntry(uint32_t index, int& status, uint8_t* direct,
                                                                          bool& filledDirect)
{
    filledDirect = false;
    CacheEntry* chosen = nullptr;
    for (CacheEntry* entry : m_Cache)
    {
        if (entry->users.load(std::memory_order_acquire) != 0 || !TakeBusy(entry->busy))
            continue;
        if (entry->users.load(std::memory_order_acquire) != 0)
        {
            ReleaseBusy(entry->busy);
            continue;
        }
        if (chosen == nullptr || entry->stamp < chosen->stamp)
        {
            if (chosen != nullptr)
                ReleaseBusy(chosen->busy);
            chosen = entry;
        }
        else
        {
            ReleaseBusy(entry->busy);
        }
    }
    if (chosen == nullptr)
    {
        chosen = MORVA_NEW(CacheEntry, kMemFile)();
        chosen->busy.store(1, std::memory_order_relaxed);
        m_Cache.push_back(chosen);
    }
    AssignCacheEntry(*chosen, index);
    chosen->users.store(1, std::memory_order_relaxed);
    m_CacheMutex.Unlock();

    const bool streamed = m_Blocks[index].IsStreamed();
    status = streamed ? DecompressNextWindow(*chosen) : DecompressBlock(*chosen, direct);
    if (status == kBlockOk && direct != nullptr)
    {
        // Readers that came while it was decoded wait for the entry: give it the bytes.
        // Otherwise the entry holds nothing and is free again at once.
        const uint32_t size = m_Blocks[index].uncompressedSize;
        m_CacheMutex.Lock();
        const bool waited = chosen->users.load(std::memory_order_acquire) > 1;
        if (!waited)
            AssignCacheEntry(*chosen, kNoBlock);
        m_CacheMutex.Unlock();
        if (waited)
        {
            if (chosen->data.Reserve(size, 0))
            {
                memcpy(chosen->data.Data(), direct, size);
                chosen->windowStart = 0;
                chosen->dataLength = size;
            }
            else
            {
                Mutex::AutoLock lock(m_CacheMutex);
                AssignCacheEntry(*chosen, kNoBlock);  // the waiters decompress it themselves
            }
        }
        chosen->users.fetch_sub(1, std::memory_order_release);
        ReleaseBusy(chosen->busy);
        filledDirect = true;
        return nullptr;
    }
    if (status == kBlockOk || (streamed && status == kBlockShort))
    {
        if (!streamed)
            ReleaseBusy(chosen->busy);
        return chosen;
    }
    m_CacheMutex.Lock();
    AssignCacheEntry(*chosen, kNoBlock);
    chosen->users.fetch_sub(1, std::memory_order_release);
    ReleaseBusy(chosen->busy);
    m_CacheMutex.Unlock();
    return nullptr;
}

void ArchiveStorageReader::AssignCacheEntry(CacheEntry& entry, uint32_t index)
{
    const bool newStreamed = index != kNoBlock && m_Blocks[index].IsStreamed();
    const int newCode = index != kNoBlock ? m_Blocks[index].GetCompression() : kCompressionNone;
    if (entry.streamContext != nullptr && (!newStreamed || newCode != entry.streamCode))
    {
        if (IDecompressor* owner = GetDecompressor(entry.streamCode))
            owner->DestroyStreamContext(entry.streamContext);
        entry.streamContext = nullptr;
    }
    entry.block = index;
    entry.windowStart = 0;
    entry.dataLength = 0;
    if (newStreamed && newCode != kCompressionNone)
    {
        IDecompressor* decompressor = GetDecompressor(newCode);
        if (decompressor == nullptr || !decompressor->CreateStreamContext(entry.streamContext))
        {
            if (decompressor != nullptr && entry.streamContext != nullptr)
                decompressor->DestroyStreamContext(entry.streamContext);
            entry.streamContext = nullptr;
        }
        entry.streamCode = newCode;
    }
    entry.inputLength = 0;
    entry.inputPosition = 0;
    entry.inputTotal = 0;
    entry.propertiesFed = false;
    entry.stamp = ++m_UseCounter;
}

void ArchiveStorageReader::ReleaseCacheEntry(CacheEntry& entry)
{
    const bool streamed = entry.block != kNoBlock && m_Blocks[entry.block].IsStreamed();
    entry.users.fetch_sub(1, std::memory_order_release);
    if (streamed)
        ReleaseBusy(entry.busy);
}

void ArchiveStorageReader::FreeCache()
{
    Mutex::AutoLock lock(m_CacheMutex);
    for (CacheEntry* entry : m_Cache)
    {
        if (entry->streamContext != nullptr)
            if (IDecompressor* owner = GetDecompressor(entry->streamCode))
                owner->DestroyStreamContext(entry->streamContext);
        MORVA_DELETE(entry, kMemFile);
    }
    m_Cache.clear();
}

int ArchiveStorageReader::DecompressNextWindow(CacheEntry& entry)
{
    const ArchiveBlock& block = m_Blocks[entry.block];
    const int code = block.GetCompression();
    IDecompressor* decompressor = GetDecompressor(code);
    if (decompressor == nullptr || entry.streamContext == nullptr)
        return kBlockFailed;
    entry.windowStart += entry.dataLength;
    entry.dataLength = 0;
    const uint32_t left = block.uncompressedSize - entry.windowStart;
    const uint32_t target = left < kStreamWindowSize ? left : uint32_t(kStreamWindowSize);
    if (!entry.data.Reserve(kStreamWindowSize, 0) || !entry.input.Reserve(kStreamWindowSize, 0))
        return kBlockFailed;

    int status = kBlockOk;
    uint32_t produced = 0;
    while (produced < target)
    {
        if (entry.inputPosition == entry.inputLength && entry.inputTotal < block.compressedSize)
        {
            const uint32_t rest = block.compressedSize - entry.inputTotal;
            const uint32_t piece = rest < kStreamWindowSize ? rest : uint32_t(kStreamWindowSize);
            uint64_t read = 0;
            if (!ReadStorage(m_CompressedOffsets[entry.block] + entry.inputTotal, piece, entry.input.Data(), &read))
            {
                status = kBlockStorageFailed;
                break;
            }
            entry.inputLength = static_cast<uint32_t>(read);
            entry.inputTotal += static_cast<uint32_t>(read);
            entry.inputPosition = 0;
        }
        size_t source = entry.inputLength - entry.inputPosition;
        const bool allSupplied = entry.inputTotal == block.compressedSize;
        if (source == 0 && !allSupplied)
        {
            status = kBlockShort;  // the rest has not arrived
            break;
        }
        if (code == kCompressionLzma && !entry.propertiesFed)
        {
            if (source < kLzmaPropertiesSize)
            {
                status = kBlockShort;
                break;
            }
            uint8_t properties[kLzmaPropertiesSize];
            memcpy(properties, entry.input.Data() + entry.inputPosition, kLzmaPropertiesSize);
            BoundLzmaDictionary(properties, block.uncompressedSize);
            size_t taken = kLzmaPropertiesSize, none = 0;
            if (!decompressor->DecompressStream(entry.streamContext, properties, taken, nullptr, none,
                                                kDecompressionFinishAny, nullptr))
            {
                status = kBlockFailed;
                break;
            }
            entry.inputPosition += kLzmaPropertiesSize;
            entry.propertiesFed = true;
            continue;
        }
        size_t room = target - produced;
        const bool lastWindow = entry.windowStart + target == block.uncompressedSize;
        const int finish = lastWindow && allSupplied ? kDecompressionFinishEnd : kDecompressionFinishAny;
        if (!decompressor->DecompressStream(entry.streamContext,
                                            source != 0 ? entry.input.Data() + entry.inputPosition : nullptr, source,
                                            entry.data.Data() + produced, room, finish, nullptr))
        {
            status = kBlockFailed;
            break;
        }
        if (source == 0 && room == 0)
        {
            status = kBlockShort;
            break;
        }
        entry.inputPosition += static_cast<uint32_t>(source);
        produced += static_cast<uint32_t>(room);
    }
    entry.dataLength = produced;
    return status;
}

int ArchiveStorageReader::DecompressBlock(CacheEntry& entry, uint8_t* destination)
{
    const ArchiveBlock& block = m_Blocks[entry.block];
    const uint64_t position = m_CompressedOffsets[entry.block];
    const bool stored = block.compressedSize == block.uncompressedSize;
    QuietBuffer caller(destination, destination != nullptr ? block.uncompressedSize : 0);
    QuietBuffer& output = destination != nullptr ? caller : entry.data;
    // Stored bytes go straight into the output; compressed ones into the input first.
    QuietBuffer& target = stored ? output : entry.input;
    uint64_t done = 0;
    while (done < block.compressedSize)
    {
        const uint64_t rest = block.compressedSize - done;
        const uint64_t piece = rest < kStoragePiece ? rest : kStoragePiece;
        if (target.Capacity() < done + piece)
        {
            const uint64_t doubled = 2 * uint64_t(target.Capacity());
            uint64_t grown = doubled > done + piece ? doubled : done + piece;
            if (grown > block.compressedSize)
                grown = block.compressedSize;
            if (!target.Reserve(static_cast<size_t>(grown), static_cast<size_t>(done)))
                return kBlockFailed;
        }
        uint64_t read = 0;
        if (!ReadStorage(position + done, piece, target.Data() + done, &read))
            return kBlockStorageFailed;
        done += read;
        if (read < piece)
            return kBlockShort;
    }
    entry.windowStart = 0;
    if (!stored)
    {
        IDecompressor* decompressor = GetDecompressor(block.GetCompression());
        if (decompressor == nullptr ||
            !DecompressWhole(*decompressor, block.GetCompression(), entry.input.Data(), block.compressedSize, output,
                             block.uncompressedSize))
            return kBlockFailed;
    }
    if (destination == nullptr)
        entry.dataLength = block.uncompressedSize;
    return kBlockOk;
}

// [SECTION] The directory of a legacy web archive

int ArchiveStorageReader::ParseLegacyDirectory(const FileSystemEntry& source, uint64_t size)
{
    FileAccessor file;
    file.Open(source, kFileOpenRead);
    ArchiveInput input(file, 0);
    input.SetLimit(size);
    ArchiveNodeList nodes;
    int result = ReadLegacyDirectory(input, nodes);
    file.Close();
    if (result == kArchiveReadOk && !CheckArchiveNodes(nodes, GetDataSpaceSize()))
        result = kArchiveReadFormatError;
    if (result == kArchiveReadOk)
        m_Nodes.swap(nodes);
    return result;
}

void ArchiveStorageReader::FeedDirectory(uint64_t offset, const uint8_t* bytes, uint64_t size)
{
    if (m_DirectoryUnreadable)
        return;
    int result = kArchiveReadIncomplete;
    if (offset == 0 && m_DirectoryBuffer == nullptr)
    {
        FileSystemEntry view = CreateBufferFileEntry(kMemFile, kFileOpenRead, const_cast<uint8_t*>(bytes), size, false);
        result = ParseLegacyDirectory(view, size);
    }
    if (result == kArchiveReadIncomplete)
    {
        if (m_DirectoryBuffer == nullptr)
            m_DirectoryBuffer = MORVA_NEW(MemoryFile, kMemFile)(kMemFile, nullptr, kFileOpenReadWrite);
        const uint64_t collected = m_DirectoryBuffer->GetSize();
        // Only bytes that continue what was collected: a gap would be parsed as zeros.
        if (offset > collected || offset + size <= collected)
            return;
        uint64_t written = 0;
        m_DirectoryBuffer->WriteAt(collected, offset + size - collected, bytes + (collected - offset), &written);
        const uint64_t total = m_DirectoryBuffer->GetSize();
        FileSystemEntry view = CreateMemoryFileEntry(kMemFile, m_DirectoryBuffer, false);
        result = ParseLegacyDirectory(view, total);
    }
    if (result == kArchiveReadIncomplete)
        return;
    if (m_DirectoryBuffer != nullptr)
        MORVA_DELETE(m_DirectoryBuffer, kMemFile);
    m_DirectoryBuffer = nullptr;
    m_DirectoryKnown = result == kArchiveReadOk;
    m_DirectoryUnreadable = result != kArchiveReadOk;
}
