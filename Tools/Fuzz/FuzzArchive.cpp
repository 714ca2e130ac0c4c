// Archives: the input as a whole archive in the memory file system. The storage reader
// reads its header, blocks info and directory, then the data space once whole and once in
// pieces (both must agree, as must every node's bytes with its slice), through the block
// cache and the decompressors. The stream converter is fed the same bytes in pieces,
// without a thread; an archive it finishes must read back with the source's nodes and data.
// Piece sizes and the converter's target come from a hash of the input, so that the input
// stays an archive as it is.
#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Compression.h"
#include "Runtime/Files/Archive/ArchiveStorageConverter.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystem.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
    const char kInputPath[] = "mem:/fuzz/archive.bin";
    const char kOutputPath[] = "mem:/fuzz/converted.bin";
    // What is read of a data space: enough for every seed, little enough to stay fast.
    const uint64_t kReadLimit = 1u << 20;

    typedef std::vector<uint8_t> Bytes;

    uint64_t Hash(const uint8_t* data, size_t size)
    {
        uint64_t hash = 14695981039346656037ull;
        for (size_t i = 0; i < size; ++i)
            hash = (hash ^ data[i]) * 1099511628211ull;
        return hash;
    }

    bool Store(const char* path, const uint8_t* data, size_t size)
    {
        FileAccessor file;
        uint64_t written = 0;
        if (!file.Open(path, kFileOpenWrite))
            return false;
        const bool ok = size == 0 || (file.Write(size, data, &written) && written == size);
        return file.Close() && ok;
    }

    class Reader
    {
    public:
        Reader() : m_Reader(MORVA_NEW(ArchiveStorageReader, kMemFile)()) {}
        ~Reader() { m_Reader->Release(kMemFile); }
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;
        ArchiveStorageReader* operator->() const { return m_Reader; }
        ArchiveStorageReader& operator*() const { return *m_Reader; }

    private:
        ArchiveStorageReader* m_Reader;
    };

    // A read with the promises of Read checked: never more than the data space holds of the
    // range (fewer where the stored data ends early); false at or past its end.
    bool CheckedRead(ArchiveStorageReader& reader, uint64_t offset, uint64_t size, uint8_t* destination, uint64_t& got)
    {
        got = 0;
        const bool ok = reader.Read(offset, size, destination, &got);
        const uint64_t space = reader.GetDataSpaceSize();
        if (got > size)
            fuzz::Fail("archive: a read answered more bytes than asked");
        if (ok && offset >= space && size != 0)
            fuzz::Fail("archive: a read at the end of the data space succeeded");
        if (ok && got > space - offset)
            fuzz::Fail("archive: a read answered bytes past the data space");
        if (!ok && got != 0)
            fuzz::Fail("archive: a failed read answered bytes");
        return ok;
    }

    // Bytes of a range of the data space as far as they were read.
    struct Range
    {
        std::string path;
        Bytes bytes;
    };

    bool SamePrefix(const Bytes& a, const Bytes& b)
    {
        const size_t n = a.size() < b.size() ? a.size() : b.size();
        return n == 0 || memcmp(a.data(), b.data(), n) == 0;
    }

    // The data space's first bytes (up to kReadLimit) in one read, or in reads of piece bytes
    // until one fails or ends early.
    Bytes ReadFront(ArchiveStorageReader& reader, uint64_t piece)
    {
        const uint64_t space = reader.GetDataSpaceSize();
        Bytes bytes(space < kReadLimit ? space : kReadLimit);
        uint64_t done = 0;
        while (done < bytes.size())
        {
            const uint64_t count = bytes.size() - done < piece ? bytes.size() - done : piece;
            uint64_t got = 0;
            if (!CheckedRead(reader, done, count, bytes.data() + done, got))
                break;
            done += got;
            if (got < count)
                break;
        }
        bytes.resize(done);
        return bytes;
    }

    // Each node that lies within kReadLimit, as far as it reads.
    std::vector<Range> ReadNodes(ArchiveStorageReader& reader)
    {
        std::vector<Range> nodes;
        const uint64_t space = reader.GetDataSpaceSize();
        for (const ArchiveNode& node : reader.GetNodes())
        {
            Range range;
            range.path = node.path.c_str();
            if (node.size != 0 && node.size <= kReadLimit && node.offset < space && node.size <= space - node.offset)
            {
                range.bytes.assign(node.size, 0);
                uint64_t got = 0;
                CheckedRead(reader, node.offset, node.size, range.bytes.data(), got);
                range.bytes.resize(got);
            }
            nodes.push_back(std::move(range));
        }
        return nodes;
    }

    void ReadSource(std::vector<Range>& nodes, bool& opened, uint64_t hash)
    {
        Reader reader;
        opened = reader->Open(kInputPath, 0) == kArchiveReadOk;
        if (!opened)
            return;
        if (!reader->OpenStorage())
            fuzz::Fail("archive: an archive that opened cannot be opened again");
        const Bytes whole = ReadFront(*reader, kReadLimit);
        // The same bytes in pieces, which cross blocks and streamed windows.
        const Bytes pieces = ReadFront(*reader, 64 + hash % 70000);
        if (!SamePrefix(whole, pieces))
            fuzz::Fail("archive: reading in pieces gave other bytes than one read");

        nodes = ReadNodes(*reader);
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            const ArchiveNode& node = reader->GetNodes()[i];
            if (node.offset < whole.size() && !SamePrefix(nodes[i].bytes, Bytes(whole.begin() + node.offset, whole.end())))
                fuzz::Fail("archive: a node's bytes differ from its slice of the data space");
        }
        reader->CloseStorage();
        reader->CloseStorage();
    }

    class Listener : public IArchiveStorageConverterListener
    {
    public:
        Listener(int compression, uint32_t chunk) : m_Compression(compression), m_Chunk(chunk) {}
        bool CreateOutput(ArchiveStorageConverter& converter, ArchiveStorageReader&) override
        {
            return converter.OpenOutput(kOutputPath, m_Compression, m_Chunk);
        }
        bool DirectoryParsed(ArchiveStorageConverter&, ArchiveStorageReader&) override { return true; }

    private:
        int m_Compression;
        uint32_t m_Chunk;
    };

    void Convert(const uint8_t* data, size_t size, uint64_t hash, const std::vector<Range>& source, bool sourceOpened)
    {
        const int compression = (hash >> 20) % 2 == 0 ? kCompressionLz4 : kCompressionNone;
        const uint32_t chunk = (hash >> 21) % 2 == 0 ? 131072 : 4096;
        const size_t piece = 1 + (hash >> 24) % 40000;
        Listener listener(compression, chunk);
        bool finished = false;
        {
            ArchiveStorageConverter converter(&listener, false);
            bool failed = false;
            for (size_t at = 0; at < size && !failed; at += piece)
                failed = converter.Feed(data + at, size - at < piece ? size - at : piece) < 0;
            finished = !failed && converter.Finish(nullptr);
        }
        if (!finished)
            return;

        Reader output;
        if (output->Open(kOutputPath, 0) != kArchiveReadOk)
            fuzz::Fail("archive: a finished conversion does not read back");
        std::vector<Range> converted = ReadNodes(*output);
        output->CloseStorage();
        if (!sourceOpened)
            return;
        if (converted.size() != source.size())
            fuzz::Fail("archive: the converted archive has other nodes");
        for (size_t i = 0; i < converted.size(); ++i)
        {
            if (converted[i].path != source[i].path)
                fuzz::Fail("archive: a converted node has another path");
            if (!SamePrefix(converted[i].bytes, source[i].bytes))
                fuzz::Fail("archive: a converted node holds other bytes");
        }
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartObjectModel, (*argv)[0]);
    GetFileSystem()->AcquireMemoryFileSystem();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!Store(kInputPath, data, size))
        fuzz::Fail("cannot write the input file");
    const uint64_t hash = Hash(data, size);
    std::vector<Range> source;
    bool opened = false;
    ReadSource(source, opened, hash);
    Convert(data, size, hash, source, opened);
    GetFileSystem()->Delete("mem:/fuzz", true);
    fuzz::ReleaseFreedShadow();
    return 0;
}
