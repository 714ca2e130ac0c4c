// The archive writer: runs and the blocks they make, node checks, both layouts read back
// through the reader and compared byte for byte with the test builder's archive, the
// CRC, a stream compressor's loop, and every failure the writer reports.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Startup/EngineVersion.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Files/Archive/ArchiveStorageWriter.h"
#include "Runtime/Files/Tests/ArchiveTestSupport.h"
#include "Runtime/Files/Tests/FileOperationsTestSupport.h"

namespace archive_storage_writer_tests
{

using namespace archivetest;

namespace
{
    // This is the chunk size of the LZ4 runs, and the expected block sizes below are worked out
    // from it.
    const uint32_t kChunk = 131072;

    // The archives go into the fixture's test folder. While the blocks-info-first layout is being
    // written, a second file with ".tmp" added to this path exists beside the archive.
    class ArchiveWriterTest : public ArchiveFixture
    {
    protected:
        std::string ArchivePath() const { return Path("out.morva3d"); }
    };

    // One run of a writer: its data and how it is cut.
    struct WriterRun
    {
        std::string data;
        bool streamed;
        int code;
        uint32_t chunk;
    };

    // The checksum is taken straight from zlib, so the writer's result is compared with an
    // independent one.
    uint32_t ZlibCrc(const std::string& data)
    {
        return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    }
}

// [SECTION] Runs and their blocks

TEST_F(ArchiveWriterTest, DataBeforeAnyRunIsRefused)
{
    filetest::LogCapture log;
    ArchiveStorageWriter writer;
    ASSERT_TRUE(writer.Open(ArchivePath().c_str(), true));
    EXPECT_FALSE(writer.AddData("x", 1));
    // Finish has to end the current run first, so without a run it fails with the same message as
    // AddData. That makes the count of two below.
    EXPECT_FALSE(writer.Finish(nullptr)) << "nothing to end either";
    EXPECT_EQ(2, log.Count(kLogTypeError, "BeginBlock must be called before adding any data to the archive '" + ArchivePath() + "'!"));
}

TEST_F(ArchiveWriterTest, RunsWithoutACompressorForTheirCodeFailToBegin)
{
    struct Case { bool streamed; int code; const char* message; };
    // The first row has no message because that refusal is checked by the return value alone. The
    // other two come from codes for which no compressor exists, and they name the code in the log.
    const Case cases[] = {
        { true, kCompressionLz4, nullptr },  // LZ4 has no stream mode
        { false, kCompressionLzma, "Compressing this format (1) is not supported on this platform." },
        { false, kCompressionLz4HC, "Compressing this format (3) is not supported on this platform." },
    };
    for (const Case& c : cases)
    {
        filetest::LogCapture log;
        // A new writer for each row keeps a refused run from affecting the next one.
        ArchiveStorageWriter writer;
        ASSERT_TRUE(writer.Open(ArchivePath().c_str(), false));
        EXPECT_FALSE(writer.BeginBlock(c.streamed, c.code, 1, kChunk)) << c.code;
        if (c.message != nullptr)
        {
            EXPECT_EQ(1, log.Count(kLogTypeError, c.message));
        }
    }
}

TEST_F(ArchiveWriterTest, ChunkedRunsMakeOneBlockPerChunkStoredWhenItDoesNotShrink)
{
    struct Case { const char* what; std::string data; uint16_t flags; };
    const Case cases[] = {
        { "incompressible", RandomData(300000, 3), 0 },
        { "compressible", CompressibleData(300000, 3), kCompressionLz4 },
    };
    for (const Case& c : cases)
    {
        ArchiveStorageWriter writer;
        ASSERT_TRUE(writer.Open(ArchivePath().c_str(), true));
        ASSERT_TRUE(writer.BeginBlock(false, kCompressionLz4, 1, kChunk));
        // Pieces that do not line up with the chunks.
        for (size_t at = 0; at < c.data.size(); at += 70001)
            ASSERT_TRUE(writer.AddData(c.data.data() + at, std::min<size_t>(70001, c.data.size() - at)));
        ASSERT_TRUE(writer.Finish(nullptr));
        const ArchiveBlockList& blocks = writer.GetBlocks();
        ASSERT_EQ(3u, blocks.size()) << c.what;
        // 300000 bytes fill two chunks of 131072 and leave 37856. The pieces of 70001 bytes cross
        // those borders, the second one at 131072, so the writer has to collect and split them
        // itself.
        const uint32_t sizes[] = { 131072, 131072, 37856 };
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(sizes[i], blocks[i].uncompressedSize) << c.what << " block " << i;
            // The flags belong to the block and not to the run: a chunk that does not shrink is
            // stored and loses the LZ4 code the run asked for.
            EXPECT_EQ(c.flags, blocks[i].flags) << c.what << " block " << i;
            if (c.flags == 0)
            {
                EXPECT_EQ(blocks[i].uncompressedSize, blocks[i].compressedSize);
            }
            else
            {
                EXPECT_LT(blocks[i].compressedSize, blocks[i].uncompressedSize);
            }
        }
    }
}

TEST_F(ArchiveWriterTest, AStoredStreamedRunIsOneBlock)
{
    const std::string data = CompressibleData(500000, 9);
    ArchiveStorageWriter writer;
    ASSERT_TRUE(writer.Open(ArchivePath().c_str(), false));
    // A streamed run has no chunk size to cut at, so the largest 32-bit value is passed. The eight
    // pieces below end up in one block.
    ASSERT_TRUE(writer.BeginBlock(true, kCompressionNone, 1, 0xFFFFFFFF));
    for (size_t at = 0; at < data.size(); at += 65536)
        ASSERT_TRUE(writer.AddData(data.data() + at, std::min<size_t>(65536, data.size() - at)));
    ASSERT_TRUE(writer.AddNode("all", 0, 0, data.size()));
    ASSERT_TRUE(writer.Finish(nullptr));
    ASSERT_EQ(1u, writer.GetBlocks().size());
    // 0x40 is the streamed flag with no compression code beside it.
    EXPECT_EQ(0x40, writer.GetBlocks()[0].flags);
    EXPECT_EQ(data.size(), writer.GetBlocks()[0].uncompressedSize);
    EXPECT_EQ(data.size(), writer.GetBlocks()[0].compressedSize);

    ReaderHandle reader;
    ASSERT_EQ(0, reader->Open(ArchivePath().c_str(), 0));
    EXPECT_EQ(data, ReadRange(*reader, 0, data.size()));
}

TEST_F(ArchiveWriterTest, RunsFollowEachOtherAndEmptyRunsLeaveNoBlock)
{
    ArchiveStorageWriter writer;
    ASSERT_TRUE(writer.Open(ArchivePath().c_str(), true));
    ASSERT_TRUE(writer.BeginBlock(true, kCompressionNone, 1, 0xFFFFFFFF));
    // Beginning a run ends the one before it. The first run got no data, so it leaves nothing
    // behind in the block list.
    ASSERT_TRUE(writer.BeginBlock(false, kCompressionLz4, 1, kChunk));
    ASSERT_TRUE(writer.AddData("abc", 3));
    // Ending the LZ4 run here writes out its three bytes as a short chunk, and the new run starts
    // a block of its own.
    ASSERT_TRUE(writer.BeginBlock(true, kCompressionNone, 1, 0xFFFFFFFF));
    ASSERT_TRUE(writer.AddData("defg", 4));
    ASSERT_TRUE(writer.Finish(nullptr));
    ASSERT_EQ(2u, writer.GetBlocks().size());
    EXPECT_EQ(3u, writer.GetBlocks()[0].uncompressedSize);
    EXPECT_EQ(0, writer.GetBlocks()[0].flags) << "three bytes do not shrink";
    EXPECT_EQ(4u, writer.GetBlocks()[1].uncompressedSize);
    EXPECT_EQ(0x40, writer.GetBlocks()[1].flags);
}

// [SECTION] Nodes

TEST_F(ArchiveWriterTest, NodesMustNotRepeatAPathOrOverlap)
{
    struct Case { const char* what; NodeSpec second; bool accepted; std::string message; };
    // Node "a" covers 0 to 9, so a start at 10 is adjacent and a start at 9 shares one byte. The
    // same path is refused even where the range is free. In the last row offset plus size would
    // wrap round to 8; the node starts far beyond "a" and is accepted.
    const Case cases[] = {
        { "adjacent", { "b", 10, 5, 0 }, true, "" },
        { "overlapping", { "b", 9, 5, 0 }, false, "Node 'b' overlaps with existing node 'a' in the archive" },
        { "inside", { "b", 2, 3, 0 }, false, "Node 'b' overlaps with existing node 'a' in the archive" },
        { "around", { "b", 0, 100, 0 }, false, "Node 'b' overlaps with existing node 'a' in the archive" },
        { "the same path elsewhere", { "a", 50, 5, 0 }, false, "Node 'a' already exists in the archive" },
        { "a range that would wrap", { "b", UINT64_MAX - 1, 10, 0 }, true, "" },
    };
    for (const Case& c : cases)
    {
        filetest::LogCapture log;
        ArchiveStorageWriter writer;
        ASSERT_TRUE(writer.Open(ArchivePath().c_str(), false));
        ASSERT_TRUE(writer.AddNode("a", 0, 0, 10));
        EXPECT_EQ(c.accepted, writer.AddNode(c.second.path.c_str(), 0, c.second.offset, c.second.size)) << c.what;
        if (!c.accepted)
        {
            EXPECT_EQ(1, log.Count(kLogTypeError, c.message)) << c.what;
        }
        // A refused node must not show up in the list, since that list is what goes into the
        // archive's directory.
        EXPECT_EQ(c.accepted ? 2u : 1u, writer.GetNodes().size()) << c.what;
    }
}

TEST_F(ArchiveWriterTest, APathRefusedForItsRangeStaysTaken)
{
    filetest::LogCapture log;
    ArchiveStorageWriter writer;
    ASSERT_TRUE(writer.Open(ArchivePath().c_str(), false));
    ASSERT_TRUE(writer.AddNode("a", 0, 0, 10));
    EXPECT_FALSE(writer.AddNode("b", 0, 5, 10));
    // The range 20 to 29 is free, but the path was recorded before the earlier range check failed.
    // A caller therefore cannot try the same path again with a better range.
    EXPECT_FALSE(writer.AddNode("b", 0, 20, 10));
    EXPECT_EQ(1, log.Count(kLogTypeError, "Node 'b' already exists in the archive"));
}

// [SECTION] Both layouts, read back and against the builder's archive

class ArchiveWriterLayoutTest : public ArchiveWriterTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(ArchiveWriterLayoutTest, TheArchiveReadsBackAndIsTheBuildersArchive)
{
    const bool blocksInfoFirst = GetParam();
    // The data space is 350010 bytes long. The large files differ in how well they compress, so
    // the LZ4 run meets both kinds of data, and "Resources" is an empty node right at the end.
    const std::vector<FileSpec> files = {
        { "globalgamemanagers", CompressibleData(200000, 1), 4 },
        { "level0", RandomData(150000, 2), 4 },
        { "Resources/a.txt", "short text", 0 },
        { "Resources", "", 1 },
    };
    const std::string space = DataSpaceOf(files);
    // Three runs over the data space: LZ4 chunks, a stored stream, stored chunks.
    const std::vector<WriterRun> runs = {
        { space.substr(0, 300000), false, kCompressionLz4, kChunk },
        { space.substr(300000, 40000), true, kCompressionNone, 0xFFFFFFFF },
        { space.substr(340000), false, kCompressionNone, 4096 },
    };

    ArchiveStorageWriter writer;
    ASSERT_TRUE(writer.Open(ArchivePath().c_str(), blocksInfoFirst));
    // Nodes may come before, between and after the data.
    uint64_t offset = 0;
    std::vector<NodeSpec> nodes;
    for (const FileSpec& file : files)
    {
        nodes.push_back({ file.path, offset, file.data.size(), file.flags });
        offset += file.data.size();
    }
    // This node goes in before any run has begun, and the other three follow after the last one.
    // The order of adding is the order in the directory.
    ASSERT_TRUE(writer.AddNode(nodes[2].path.c_str(), nodes[2].flags, nodes[2].offset, nodes[2].size));
    for (const WriterRun& run : runs)
    {
        ASSERT_TRUE(writer.BeginBlock(run.streamed, run.code, 1, run.chunk));
        ASSERT_TRUE(writer.AddData(run.data.data(), run.data.size()));
    }
    for (size_t i : { 0, 1, 3 })
        ASSERT_TRUE(writer.AddNode(nodes[i].path.c_str(), nodes[i].flags, nodes[i].offset, nodes[i].size));
    // A value that is neither the checksum nor zero shows that Finish writes the result in both
    // layouts.
    uint32_t crc = 0x12345678;
    ASSERT_TRUE(writer.Finish(&crc));

    // The checksum covers the uncompressed data, and is worked out just for the layout with the
    // blocks info first. The other layout reports 0.
    EXPECT_EQ(blocksInfoFirst ? ZlibCrc(space) : 0u, crc);
    // The blocks-info-first layout collects its data in this temporary file and copies it behind
    // the directory. After a success it must be gone.
    EXPECT_FALSE(filetest::PathExists(ArchivePath() + ".tmp"));

    // The test builder, given the blocks the writer chose, writes the same bytes.
    CurrentArchive expected;
    // The revision string is part of the header, so the builder has to be given the writer's own
    // or the bytes would differ.
    expected.engineRevision = kEngineReleaseString;
    expected.blocksInfoAtEnd = !blocksInfoFirst;
    uint64_t at = 0;
    for (const ArchiveBlock& block : writer.GetBlocks())
    {
        BlockSpec spec;
        // The builder gets uncompressed data with the code and streamed flag of each block and
        // compresses it anew. A wrong size or code in the writer's list would show up as different
        // bytes.
        spec.data = space.substr(at, block.uncompressedSize);
        spec.code = block.GetCompression();
        spec.streamed = block.IsStreamed();
        expected.blocks.push_back(spec);
        at += block.uncompressedSize;
    }
    // The blocks must cover the data space exactly, without a gap or a leftover.
    EXPECT_EQ(space.size(), at);
    // The directory keeps the order in which the nodes were added: the text file first, then the
    // others.
    expected.nodes = { nodes[2], nodes[0], nodes[1], nodes[3] };
    const BuiltArchive built = BuildCurrent(expected);
    const std::string written = filetest::ReadAll(ArchivePath());
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole archives.
    EXPECT_TRUE(built.bytes == written) << "the writer's archive differs from the builder's";

    ReaderHandle reader;
    ASSERT_EQ(0, reader->Open(ArchivePath().c_str(), 0));
    const ArchiveHeader& header = reader->GetHeader();
    // The two layouts differ in the bit 0x80, which says that the blocks info is at the end.
    EXPECT_EQ(blocksInfoFirst ? 0x40u : 0xC0u, header.flags);
    EXPECT_EQ(written.size(), header.size);
    // The header, the blocks info and the compressed data make up the whole file, so nothing sits
    // between or after them.
    EXPECT_EQ(GetArchiveHeaderLength(header) + header.compressedBlocksInfoSize + writer.GetCompressedWritten(), header.size);
    // Equal sizes mean that the writer leaves the blocks info itself uncompressed.
    EXPECT_EQ(header.compressedBlocksInfoSize, header.uncompressedBlocksInfoSize);
    ASSERT_EQ(files.size(), reader->GetNodes().size());
    for (const ArchiveNode& node : reader->GetNodes())
    {
        // Files are looked up by path because the directory is in another order than the list.
        const auto file = std::find_if(files.begin(), files.end(), [&](const FileSpec& f) { return f.path == node.path.c_str(); });
        ASSERT_NE(files.end(), file) << node.path.c_str();
        EXPECT_EQ(file->flags, node.flags);
        // The empty node lies at 350010, the very end of the data. Cutting the result to the
        // node's size gives an empty string for it whatever a read at that position answers.
        EXPECT_EQ(file->data, ReadRange(*reader, node.offset, node.size).substr(0, node.size)) << node.path.c_str();
    }
    reader->CloseStorage();
}

INSTANTIATE_TEST_SUITE_P(Layouts, ArchiveWriterLayoutTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "BlocksInfoFirst" : "BlocksInfoLast"; });

TEST_F(ArchiveWriterTest, OneWriterWritesOneArchiveAfterAnother)
{
    ArchiveStorageWriter writer;
    for (int i = 0; i < 2; ++i)
    {
        const std::string data = CompressibleData(10000, i + 1);
        const std::string path = Path("archive" + std::to_string(i));
        ASSERT_TRUE(writer.Open(path.c_str(), i == 0));
        ASSERT_TRUE(writer.BeginBlock(false, kCompressionLz4, 1, 4096));
        ASSERT_TRUE(writer.AddData(data.data(), data.size()));
        ASSERT_TRUE(writer.AddNode("data", 0, 0, data.size()));
        ASSERT_TRUE(writer.Finish(nullptr));
        // 10000 bytes in chunks of 4096 make three blocks. Still finding three after the second
        // archive shows that Open clears the list of the first, and the node count below shows the
        // same for nodes.
        EXPECT_EQ(3u, writer.GetBlocks().size());
        ReaderHandle reader;
        ASSERT_EQ(0, reader->Open(path.c_str(), 0));
        EXPECT_EQ(data, ReadRange(*reader, 0, data.size()));
        ASSERT_EQ(1u, reader->GetNodes().size());
        reader->CloseStorage();
    }
}

// [SECTION] Streamed blocks stay below 4 GiB
// A handler for "sink:" paths that keeps only the length and position of what is written,
// so a stream of more than 4 GiB costs no memory and no disk.
namespace
{
    // Writes move a position and raise a length, while reads fail. A writer can thus use it only
    // in the layout that does not read a temporary file back.
    class SinkHandler : public FileSystemHandler
    {
    public:
        uint64_t size = 0;
        uint64_t position = 0;

        bool Open(FileSystemEntry& entry, int, uint32_t) override
        {
            entry.m_Handler = this;
            entry.m_AccessorHandler = this;
            // The entry needs some file value while it is open. The handler's own address serves,
            // so there is nothing to allocate or free, and Close puts it back to null.
            entry.m_File = this;
            size = position = 0;
            return true;
        }
        bool ReadAt(FileSystemEntry&, uint64_t, uint64_t, void*, uint64_t*) override { return false; }
        bool Read(FileSystemEntry&, uint64_t, void*, uint64_t*) override { return false; }
        // A positioned write leaves the position behind the written bytes, just as a seek followed
        // by a write would.
        bool WriteAt(FileSystemEntry& entry, uint64_t at, uint64_t count, const void* data, uint64_t* written) override
        {
            position = at;
            return Write(entry, count, data, written);
        }
        bool Write(FileSystemEntry&, uint64_t count, const void*, uint64_t* written) override
        {
            position += count;
            // The size is the furthest point reached, so going back to write the header does not
            // shrink it.
            size = position > size ? position : size;
            *written = count;
            return true;
        }
        bool Close(FileSystemEntry& entry) override
        {
            entry.m_File = nullptr;
            return true;
        }
        bool Seek(FileSystemEntry&, int64_t offset, int origin) override
        {
            // Offsets from any other origin are added to the current position. A negative one
            // works because unsigned addition wraps.
            position = origin == kFileSeekBegin ? uint64_t(offset) : position + offset;
            return true;
        }
        uint64_t GetPosition(FileSystemEntry&) override { return position; }
        // The position stays where it is, so a caller that reserves space this way still has to
        // move on by itself.
        bool SetLength(FileSystemEntry&, uint64_t length) override
        {
            size = length;
            return true;
        }
        uint64_t GetSize(FileSystemEntry&) override { return size; }
        bool IsPathHandled(const char* path) const override { return strncmp(path, "sink:", 5) == 0; }
        const char* GetName() const override { return "Sink"; }
        bool IsDirectory(FileSystemEntry&) override { return false; }
        bool CreateAsDirectory(FileSystemEntry&) override { return false; }
        bool Delete(FileSystemEntry&, bool) override { return false; }
        bool Enumerate(FileSystemEntry&, FileEntryInfoList&, bool, void*, uint32_t) override { return false; }
        bool Exists(FileSystemEntry&) override { return false; }
    };
}

TEST_F(ArchiveWriterTest, AStreamPast4GiBGoesOnInASecondBlock)
{
    SinkHandler sink;
    MountForTest(sink);
    // One buffer handed over again and again: a stored stream writes it without a copy.
    const size_t piece = 64 << 20;
    std::vector<char> buffer(piece, 'x');
    // The total is 4294968295 bytes, 1000 more than one block's 32-bit size can express.
    const uint64_t total = 0xFFFFFFFFull + 1000;
    ArchiveStorageWriter writer;
    // The blocks info goes last here because the other layout copies from a temporary file, and
    // this handler refuses reads.
    ASSERT_TRUE(writer.Open("sink:big", false));
    ASSERT_TRUE(writer.BeginBlock(true, kCompressionNone, 1, 0xFFFFFFFF));
    for (uint64_t done = 0; done < total;)
    {
        const uint64_t count = std::min<uint64_t>(piece, total - done);
        // The 64th piece ends at 4294967296, one byte past the limit, so the writer has to split
        // it. That byte and the final 999 make the second block.
        ASSERT_TRUE(writer.AddData(buffer.data(), count));
        done += count;
    }
    // A node's size has 64 bits and refers to the data space, so one node can run across both
    // blocks.
    ASSERT_TRUE(writer.AddNode("big", 0, 0, total));
    ASSERT_TRUE(writer.Finish(nullptr));
    ASSERT_EQ(2u, writer.GetBlocks().size());
    EXPECT_EQ(0xFFFFFFFFu, writer.GetBlocks()[0].uncompressedSize);
    EXPECT_EQ(1000u, writer.GetBlocks()[1].uncompressedSize);
    EXPECT_EQ(0x40, writer.GetBlocks()[1].flags);
    // The size in the header must also survive beyond 32 bits and agree with what was really
    // written.
    EXPECT_EQ(writer.GetHeader().size, sink.size);
}

// [SECTION] A stream compressor's loop
// LZ4 has no stream mode; a stand-in that turns each input byte into two output bytes, at
// most 1000 bytes per call, with a 3-byte trailer at the end, shows what the writer does
// with a real one.
namespace
{
    int s_StreamCalls = 0;
    bool s_FailStream = false;

    // It reports the LZ4 code so that the writer accepts it for an LZ4 run and puts that code in
    // the block's flags. One-shot compression fails, so success can come through the stream calls
    // alone.
    class DoublingStreamCompressor : public ICompressor
    {
    public:
        int GetCompressionType() const override { return kCompressionLz4; }
        size_t GetMaxCompressedSize(size_t size) const override { return 2 * size + 3; }
        bool Compress(const void*, size_t, void*, size_t&) override { return false; }
        bool CreateStreamContext(CompressionStreamContext*& context) override
        {
            // The context is a single int that says whether the trailer has been written. It
            // belongs to the compressor until DestroyStreamContext deletes it.
            context = reinterpret_cast<CompressionStreamContext*>(new int(0));
            return true;
        }
        void DestroyStreamContext(CompressionStreamContext* context) override { delete reinterpret_cast<int*>(context); }
        // Both sizes go in as what is available and come back as what was used and made. A call
        // may leave input untouched, so the caller has to move on by the returned amount and call
        // again.
        bool CompressStream(CompressionStreamContext* context, const void* source, size_t& sourceSize, void* destination,
                            size_t& destinationSize, int finishMode) override
        {
            ++s_StreamCalls;
            if (s_FailStream)
                return false;
            int& trailerDone = *reinterpret_cast<int*>(context);
            const uint8_t* in = static_cast<const uint8_t*>(source);
            uint8_t* out = static_cast<uint8_t*>(destination);
            size_t taken = 0, made = 0;
            // At two bytes out for one in, the limit of 1000 stops a call after 500 input bytes.
            // The 1200 bytes added first therefore need at least three calls.
            while (taken < sourceSize && made + 2 <= destinationSize && made + 2 <= 1000)
            {
                out[made++] = in[taken];
                out[made++] = in[taken++];
            }
            // The trailer waits until the input is used up, the end is asked for and three bytes
            // are free. If they are not, a later call writes it, and the flag keeps further calls
            // from writing it twice.
            if (taken == sourceSize && finishMode == kDecompressionFinishEnd && !trailerDone && made + 3 <= destinationSize)
            {
                out[made++] = 'E';
                out[made++] = 'N';
                out[made++] = 'D';
                trailerDone = 1;
            }
            sourceSize = taken;
            destinationSize = made;
            return true;
        }
    };

    ICompressor* CreateDoublingCompressor(int type, MemLabelIdentifier label)
    {
        // Other codes go to the real factory, so only LZ4 is replaced.
        return type == kCompressionLz4 ? MORVA_NEW(DoublingStreamCompressor, label)() : CreateCompressor(type, label);
    }
}

TEST_F(ArchiveWriterTest, AStreamCompressorIsCalledUntilItHasNothingMore)
{
    // These statics outlive a test, so they are set here and do not depend on which test ran
    // before.
    s_StreamCalls = 0;
    s_FailStream = false;
    const std::string data = RandomData(2500, 4);
    ArchiveStorageWriter writer(&CreateDoublingCompressor);
    ASSERT_TRUE(writer.Open(ArchivePath().c_str(), true));
    ASSERT_TRUE(writer.BeginBlock(true, kCompressionLz4, 1, 0xFFFFFFFF));
    ASSERT_TRUE(writer.AddData(data.data(), 1200));
    // The second piece starts in the middle of the data, so a restart or a skipped byte at the
    // border would change the checksum.
    ASSERT_TRUE(writer.AddData(data.data() + 1200, 1300));
    uint32_t crc = 0;
    ASSERT_TRUE(writer.Finish(&crc));
    ASSERT_EQ(1u, writer.GetBlocks().size());
    // This is the streamed flag 0x40 together with the LZ4 code 2.
    EXPECT_EQ(0x42, writer.GetBlocks()[0].flags);
    EXPECT_EQ(2500u, writer.GetBlocks()[0].uncompressedSize);
    // 2500 bytes doubled are 5000, and the trailer adds 3. Any other size means lost input or a
    // repeated trailer.
    EXPECT_EQ(5003u, writer.GetBlocks()[0].compressedSize);
    EXPECT_EQ(ZlibCrc(data), crc) << "every input byte once, in order";

    const std::string written = filetest::ReadAll(ArchivePath());
    // With the blocks info first, the data is the last part of the file, so its start is counted
    // back from the end.
    const uint64_t dataStart = written.size() - 5003;
    EXPECT_EQ("END", written.substr(written.size() - 3));
    EXPECT_EQ(std::string(2, data[0]), written.substr(dataStart, 2));
    // The last five bytes are the final input byte twice and then "END", so the trailer came after
    // all the input.
    EXPECT_EQ(std::string(2, data[2499]), written.substr(written.size() - 5, 2));
}

TEST_F(ArchiveWriterTest, AFailingStreamCompressorFailsTheData)
{
    s_FailStream = true;
    filetest::LogCapture log;
    ArchiveStorageWriter writer(&CreateDoublingCompressor);
    ASSERT_TRUE(writer.Open(ArchivePath().c_str(), false));
    ASSERT_TRUE(writer.BeginBlock(true, kCompressionLz4, 1, 0xFFFFFFFF));
    // Stream data is passed to the compressor as it is added, so the failure already shows here
    // and not first in Finish.
    EXPECT_FALSE(writer.AddData("abc", 3));
    EXPECT_EQ(1, log.Count(kLogTypeError, "Failed to compress stream when creating archive '" + ArchivePath() + "'!"));
    s_FailStream = false;
}

// [SECTION] Failures
// A local handler over the test folder that fails what a case asks; nothing is deleted.
namespace
{
    // The three switches add failures the base handler does not offer. With all of them off, calls
    // go through to it unchanged.
    class WriterFaultHandler : public filetest::FaultInjectingHandler
    {
    public:
        using FaultInjectingHandler::FaultInjectingHandler;

        bool failSetLength = false;
        // Only a seek to the very start fails. The writer makes that seek when it goes back to
        // fill in the header, so the earlier steps still work.
        bool failSeekToStart = false;
        bool shortenWritesAtStart = false;  // only writes at position 0 (the header) are short

        bool SetLength(FileSystemEntry& entry, uint64_t size) override
        {
            return !failSetLength && FaultInjectingHandler::SetLength(entry, size);
        }
        bool Seek(FileSystemEntry& entry, int64_t offset, int origin) override
        {
            if (failSeekToStart && offset == 0 && origin == kFileSeekBegin)
                return false;
            return FaultInjectingHandler::Seek(entry, offset, origin);
        }
        bool Write(FileSystemEntry& entry, uint64_t size, const void* data, uint64_t* written) override
        {
            // Half of the write is passed on, and it succeeds with a smaller count, so the writer
            // must compare counts and not just the result. A one-byte write is left alone, as half
            // of it would be nothing.
            if (shortenWritesAtStart && GetPosition(entry) == 0 && size > 1)
                size /= 2;
            return FaultInjectingHandler::Write(entry, size, data, written);
        }
    };

    struct FaultCase
    {
        const char* what;
        bool blocksInfoFirst;
        size_t dataSize;  // added in one piece to the run (0: none)
        void (*arrange)(WriterFaultHandler&);
        const char* message;  // %s: the archive's path
        bool stopsAtData;     // the failure comes from AddData, not Finish
        // The default lets the table rows leave this out; one row sets it.
        bool stored = false;  // a stored streamed run, else an LZ4 run of 4096-byte chunks
    };

    // Calls are numbered from the start of the writer's work. With the blocks info first, open 1
    // creates the temporary file, open 2 the final one and open 3 reads the temporary one back,
    // while close 1 ends the temporary file. With it last there is one file, so close 1 is the
    // archive's. 20000 bytes fill chunks of 4096 and fail in AddData; 100 bytes fill none and are
    // first written by Finish. With no data, the directory is the first thing that a shortened
    // write can hit.
    const FaultCase kFaultCases[] = {
        { "open", true, 20000, [](WriterFaultHandler& h) { h.FailNth(h.kOpen, 1); },
          "Unable to open archive file for writing: '%s.tmp'", false },
        { "reserve", false, 20000, [](WriterFaultHandler& h) { h.failSetLength = true; },
          "Unable to reserve header in the archive file: '%s'", false },
        { "short chunk", false, 20000, [](WriterFaultHandler& h) { h.ShortenWrites(true); },
          "Failed to write compressed chunk to the archive '%s'!", true },
        { "short stream", false, 20000, [](WriterFaultHandler& h) { h.ShortenWrites(true); },
          "Failed to write compressed stream to the archive '%s'!", true, true },
        { "short final chunk", false, 100, [](WriterFaultHandler& h) { h.ShortenWrites(true); },
          "Unable to process final block of to archive file: '%s'", false },
        { "close temporary", true, 20000, [](WriterFaultHandler& h) { h.FailNth(h.kClose, 1); },
          "Failed to close temporary archive file: '%s'", false },
        { "open final", true, 20000, [](WriterFaultHandler& h) { h.FailNth(h.kOpen, 2); },
          "Unable to open final archive file for writing: %s", false },
        { "reserve final", true, 20000, [](WriterFaultHandler& h) { h.failSetLength = true; },
          "Unable to reserve header in the archive file: '%s'", false },
        { "short directory", true, 0, [](WriterFaultHandler& h) { h.ShortenWrites(true); },
          "Unable to write directory to archive file: '%s'", false },
        { "open temporary for reading", true, 20000, [](WriterFaultHandler& h) { h.FailNth(h.kOpen, 3); },
          "Unable to open temporary archive file for reading: '%s.tmp'", false },
        { "copy", true, 20000, [](WriterFaultHandler& h) { h.FailNth(h.kRead, 1); },
          "Copying data failed when creating archive file: '%s'", false },
        { "seek", false, 20000, [](WriterFaultHandler& h) { h.failSeekToStart = true; },
          "Unable to seek archive file: '%s'", false },
        { "short header", false, 20000, [](WriterFaultHandler& h) { h.shortenWritesAtStart = true; },
          "Unable to write header to archive file: '%s'", false },
        { "size", false, 20000, [](WriterFaultHandler& h) { h.OverstateSizeBy(7); },
          "Mismatching archive size: '%s'. Expected %llu, got %llu", false },
        { "close", false, 20000, [](WriterFaultHandler& h) { h.FailNth(h.kClose, 1); },
          "Failed to close archive file: '%s'", false },
    };
}

class ArchiveWriterFaultTest : public ArchiveWriterTest, public ::testing::WithParamInterface<FaultCase>
{
};

TEST_P(ArchiveWriterFaultTest, TheFailureIsReportedOnceAndNothingIsDeleted)
{
    const FaultCase& c = GetParam();
    WriterFaultHandler handler(m_Root);
    MountForTest(handler);
    // The handler is new and the fault is set before the writer opens anything, so the call
    // numbers in the table start at the writer's first call.
    c.arrange(handler);
    const std::string data = CompressibleData(20000, 6);
    const std::string path = ArchivePath();

    filetest::LogCapture log;
    ArchiveStorageWriter writer;
    // Each step runs only if the one before succeeded, so the first failure ends the case and no
    // later call can log a second message.
    bool ok = writer.Open(path.c_str(), c.blocksInfoFirst);
    if (ok)
        ok = c.stored ? writer.BeginBlock(true, kCompressionNone, 1, 0xFFFFFFFFu) : writer.BeginBlock(false, kCompressionLz4, 1, 4096);
    if (ok && c.dataSize != 0)
    {
        ok = writer.AddData(data.data(), c.dataSize);
        // This is reached only when data was added, and it tells a failure in AddData from one
        // that must wait for Finish.
        EXPECT_EQ(!c.stopsAtData, ok) << c.what;
    }
    if (ok)
        ok = writer.AddNode("data", 4, 0, c.dataSize) && writer.Finish(nullptr);
    EXPECT_FALSE(ok) << c.what;

    std::string message = c.message;
    const size_t at = message.find("%s");
    // The path goes in by replacement, because the size case still holds two number fields that
    // Format fills in afterwards. All rows contain a "%s", so the search finds one.
    message.replace(at, 2, path);
    if (strcmp(c.what, "size") == 0)
    {
        // The handler reports 7 bytes more than the file holds.
        const uint64_t actual = std::filesystem::file_size(path);
        // The expected size is the writer's own sum, which equals the true length on disk; the
        // size it got is the handler's, 7 higher.
        message = Format(message.c_str(), (unsigned long long)actual, (unsigned long long)(actual + 7)).c_str();
    }
    EXPECT_EQ(1, log.Count(kLogTypeError, message)) << c.what << ": " << message;
    if (strcmp(c.what, "short final chunk") == 0)
    {
        // This case is reported at two levels: the chunk write logs its own message, and Finish
        // adds the one about the final block.
        EXPECT_EQ(1, log.Count(kLogTypeError, "Failed to write compressed chunk to the archive '" + path + "'!"));
    }
    // What was written stays: the caller decides.
    if (c.blocksInfoFirst && strcmp(c.what, "open") != 0)
    {
        // The "open" case is left out because its temporary file was never created.
        EXPECT_TRUE(filetest::PathExists(path + ".tmp")) << c.what;
    }
    if (!c.blocksInfoFirst)
    {
        // This layout writes straight to the archive's own path, so the partial archive itself is
        // what remains.
        EXPECT_TRUE(filetest::PathExists(path)) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, ArchiveWriterFaultTest, ::testing::ValuesIn(kFaultCases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                             std::string name = info.param.what;
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "short chunk" becomes "short_chunk". The cast is needed
                             // because isalnum is undefined for negative char values.
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

}  // namespace archive_storage_writer_tests
