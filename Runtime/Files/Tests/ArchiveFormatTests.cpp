// The archive container format as the reader sees it: header lengths and layouts,
// blocks-info codes and flags, the legacy forms, signatures and the header's failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Startup/EngineVersion.h"
#include "Runtime/Files/Archive/ArchiveFormat.h"
#include "Runtime/Files/Archive/ArchiveInput.h"
#include "Runtime/Files/Memory/MemoryFile.h"
#include "Runtime/Files/Tests/ArchiveTestSupport.h"
#include "Runtime/Files/Tests/FileOperationsTestSupport.h"

namespace archive_format_tests
{

using namespace archivetest;

namespace
{
    // Sizes and order matter here: the tests compare nodes with this list by index. The mix holds
    // a file larger than the block sizes in use, a smaller one, a zero-length one, and random data
    // that hardly compresses. The third field is the flags value a node carries.
    const std::vector<FileSpec> kFiles = {
        { "CAB-1/CAB-1", CompressibleData(70000, 1), 4 },
        { "CAB-1/CAB-1.resS", CompressibleData(30000, 2), 0 },
        { "empty", "", 0 },
        { "last.bin", RandomData(5000, 3), 0 },
    };

    // Shared base for the tests that need a stored archive; opening and reading go through the
    // helpers that ArchiveFixture and the test support supply.
    class ArchiveFormatTest : public ArchiveFixture
    {
    protected:
        // Every file of kFiles reads back through the reader's directory.
        void ExpectFilesReadBack(ArchiveStorageReader& reader)
        {
            // A failed ASSERT leaves only this helper, not the calling test. Both checks come
            // before the loop so that it never indexes past the reader's node list.
            ASSERT_TRUE(reader.IsDirectoryKnown());
            ASSERT_EQ(kFiles.size(), reader.GetNodes().size());
            for (size_t i = 0; i < kFiles.size(); ++i)
            {
                const ArchiveNode& node = reader.GetNodes()[i];
                EXPECT_STREQ(kFiles[i].path.c_str(), node.path.c_str());
                // The zero-length entry still has its path compared above, but no read is issued
                // for it.
                if (node.size != 0)
                {
                    EXPECT_EQ(kFiles[i].data, ReadRange(reader, node.offset, node.size)) << node.path.c_str();
                }
            }
        }
    };

    // Sets just the strings and flags that the length rule is tested against; the other fields
    // keep their defaults, so the length must not depend on them.
    ArchiveHeader HeaderOf(const char* signature, const char* version, const char* revision, uint32_t flags)
    {
        ArchiveHeader header;
        header.signature = signature;
        header.engineVersion = version;
        header.engineRevision = revision;
        header.flags = flags;
        return header;
    }
}

// [SECTION] Header length and layout

TEST(ArchiveHeaderLength, FollowsTheSharedRule)
{
    // Without 0x100 the length is the three strings plus 27, of which 20 bytes are the size, the
    // two blocks-info sizes and the flags: 7 + 5 + 7 + 27 = 46. With 0x100 the signature's own
    // length drops out and 36 replaces 27, so "MorvaFS" with "ab" and "c" gives 3 + 36 = 39. The
    // sizeof of the release string counts its terminator, hence the - 1.
    struct Case { ArchiveHeader header; uint64_t expected; };
    const Case cases[] = {
        { ArchiveHeader(), 39 + sizeof(kEngineReleaseString) - 1 },  // the writer's header
        { HeaderOf("MorvaFS", "5.x.x", "5.8.2f4", 0x40), 7 + 5 + 7 + 27 },
        { HeaderOf("MorvaFS", "", "", 0), 7 + 27 },
        { HeaderOf("MorvaWeb", "5.x.x", "5.8.2f4", 0x140), 5 + 7 + 36 },
        { HeaderOf("MorvaFS", "ab", "c", 0x100), 3 + 36 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, GetArchiveHeaderLength(c.header)) << c.header.signature.c_str() << " " << c.header.flags;
}

// Covers both signatures with the blocks info before and after the data, since each combination
// moves the data start. The builder's own dataOffset is the reference value.
TEST_F(ArchiveFormatTest, TheReaderFindsTheDataWhereTheBuilderPutIt)
{
    struct Case { const char* signature; bool atEnd; };
    const Case cases[] = { { "MorvaFS", false }, { "MorvaFS", true }, { "MorvaWeb", false }, { "MorvaWeb", true } };
    for (const Case& c : cases)
    {
        CurrentArchive archive = MakeCurrent(kFiles, 16384, kCompressionLz4);
        archive.signature = c.signature;
        archive.blocksInfoAtEnd = c.atEnd;
        const BuiltArchive built = BuildCurrent(archive);
        ReaderHandle reader;
        ASSERT_EQ(0, OpenBytes(*reader, built.bytes)) << c.signature << " " << c.atEnd;
        EXPECT_EQ(built.dataOffset, reader->GetDataStart());
        // The reader reports "MorvaFS" for both signatures. What tells a MorvaWeb archive apart
        // after opening is the kArchiveWebHeaderLength flag, which also selects the other header
        // length rule.
        EXPECT_STREQ("MorvaFS", reader->GetHeader().signature.c_str());
        EXPECT_EQ(c.signature == std::string("MorvaWeb"), (reader->GetHeader().flags & kArchiveWebHeaderLength) != 0);
        EXPECT_EQ(c.atEnd, (reader->GetHeader().flags & kArchiveBlocksInfoAtEnd) != 0);
        ExpectFilesReadBack(*reader);
    }
}

// Offsets inside an archive count from its own start, while GetDataStart counts from the start of
// the file. That is why 777 is added to the builder's dataOffset below.
TEST_F(ArchiveFormatTest, AnArchiveInsideALargerFileIsReadFromItsStart)
{
    const std::string prefix = RandomData(777, 9);
    ReaderHandle current;
    ASSERT_EQ(0, OpenBytes(*current, prefix + BuildCurrent(MakeCurrent(kFiles, 8192, kCompressionLz4)).bytes, 777));
    EXPECT_EQ(777 + BuildCurrent(MakeCurrent(kFiles, 8192, kCompressionLz4)).dataOffset, current->GetDataStart());
    ExpectFilesReadBack(*current);

    LegacyBlockForm legacy;
    legacy.files = kFiles;
    // The legacy builder takes the start as an input, so this must match both the prefix length
    // and the offset passed to OpenBytes.
    legacy.archiveStart = 777;
    ReaderHandle block;
    ASSERT_EQ(0, OpenBytes(*block, prefix + BuildLegacyBlockForm(legacy), 777));
    ExpectFilesReadBack(*block);
}

// [SECTION] Header failures

TEST_F(ArchiveFormatTest, FormatErrorsAreMinusOneAndLogged)
{
    // Each entry breaks one thing in an otherwise readable archive, so a failure points at a
    // single check.
    struct Case { const char* what; std::string bytes; };
    CurrentArchive version7 = MakeCurrent(kFiles, 16384, kCompressionLz4);
    version7.formatVersion = 7;
    CurrentArchive inverted = MakeCurrent(kFiles, 16384, kCompressionLz4);
    // The blocks info is longer than one byte in any form, so a claimed unpacked size of 1 is
    // below the stored size.
    inverted.uncompressedBlocksInfoSizeField = 1;
    CurrentArchive unsupportedInfo = MakeCurrent(kFiles, 16384, kCompressionLz4);
    unsupportedInfo.blocksInfoCode = 9;
    std::string unknown = BuildCurrent(MakeCurrent(kFiles, 16384, 0)).bytes;
    // The replacement has the same length as the signature it overwrites, so the fields after it
    // stay where they were.
    unknown.replace(0, 7, "MorvaFZ");
    CurrentArchive atEndWithoutSize = MakeCurrent(kFiles, 16384, kCompressionLz4);
    atEndWithoutSize.blocksInfoAtEnd = true;
    // Blocks info at the end is located by way of the archive's size, and a size of 0 gives no end
    // to count back from.
    atEndWithoutSize.sizeField = 0;
    LegacyBlockForm version4;
    version4.files = kFiles;
    version4.formatVersion = 4;

    const Case cases[] = {
        { "format 7", BuildCurrent(version7).bytes },
        { "inverted blocks-info sizes", BuildCurrent(inverted).bytes },
        { "no decompressor for the blocks info", BuildCurrent(unsupportedInfo).bytes },
        { "unknown signature", unknown },
        { "blocks info at the end of a size-0 archive", BuildCurrent(atEndWithoutSize).bytes },
        { "MorvaArchive 4", BuildLegacyBlockForm(version4) },
    };
    for (const Case& c : cases)
    {
        // A fresh capture for each case makes the expected count of 1 mean one message for this
        // open alone.
        filetest::LogCapture log;
        ReaderHandle reader;
        const std::string path = Store(c.bytes);
        EXPECT_EQ(-1, reader->Open(path.c_str(), 0)) << c.what;
        EXPECT_EQ(1, log.Count(kLogTypeError, "Unable to read header from archive file: " + path)) << c.what;
        // A failed open must leave nothing behind: no blocks are listed, and a later read fails
        // rather than returning bytes.
        EXPECT_TRUE(reader->GetBlocks().empty()) << c.what;
        EXPECT_EQ("<failed>", ReadRange(*reader, 0, 1)) << c.what;
    }
}

// A proper prefix of a header, the empty file included, gives 1 and stays silent, unlike the -1
// and logged error of contents that break the format.
TEST_F(ArchiveFormatTest, AShortHeaderIsOneAndLogsNothing)
{
    // Each form with the length of what must be read before its data.
    struct Form { std::string bytes; size_t headerEnd; };
    std::vector<Form> forms;
    for (bool atEnd : { false, true })
    {
        // With the blocks info at the end, only the header precedes the data, so the cuts stop at
        // headerLength. With it in front, the blocks info must be read as well, and they run up to
        // dataOffset.
        CurrentArchive archive = MakeCurrent(kFiles, 16384, kCompressionLz4);
        archive.blocksInfoAtEnd = atEnd;
        archive.blocksInfoCode = atEnd ? kCompressionLz4 : kCompressionNone;
        const BuiltArchive built = BuildCurrent(archive);
        forms.push_back({ built.bytes, atEnd ? built.headerLength : size_t(built.dataOffset) });
    }
    // A raw stream's directory is read while opening, so it counts as header here. Taking the file
    // data off the total size leaves the offset at which the directory ends.
    LegacyStream raw;
    raw.compressed = false;
    raw.files = kFiles;
    const std::string rawBytes = BuildLegacyStream(raw);
    forms.push_back({ rawBytes, rawBytes.size() - DataSpaceOf(kFiles).size() });
    LegacyStream web;
    web.files = kFiles;
    // The compressed data is located by the first 13 bytes of its LZMA-alone form, which is the
    // length of that format's header: one properties byte, a 4-byte dictionary size and an 8-byte
    // length.
    const std::string webBytes = BuildLegacyStream(web);
    // Its header is all it needs at first (the builder pads 3 bytes before the data).
    forms.push_back({ webBytes, webBytes.find(CompressLzmaAlone(LegacyDataSpace(kFiles)).substr(0, 13)) - 3 });
    LegacyBlockForm legacy;
    legacy.files = kFiles;
    const std::string legacyBytes = BuildLegacyBlockForm(legacy);
    // This form packs its data in 4096-byte blocks, so compressing the first 4096 bytes yields the
    // stored block that follows the header.
    forms.push_back({ legacyBytes, legacyBytes.find(CompressLz4(DataSpaceOf(kFiles).substr(0, 4096))) });

    for (const Form& form : forms)
    {
        ASSERT_NE(std::string::npos, form.headerEnd);
        // The bound is exclusive: at headerEnd itself the header is complete and the result may
        // differ.
        for (size_t cut = 0; cut < form.headerEnd; ++cut)
        {
            filetest::LogCapture log;
            ReaderHandle reader;
            EXPECT_EQ(1, OpenBytes(*reader, form.bytes.substr(0, cut))) << "cut at " << cut << " of " << form.bytes.substr(0, 8);
            EXPECT_TRUE(log.entries.empty()) << "cut at " << cut;
        }
    }
}

// Failing to open the file ends the attempt before any header is read, so only the first of the
// two messages may appear.
TEST_F(ArchiveFormatTest, AMissingFileCannotBeOpened)
{
    filetest::LogCapture log;
    ReaderHandle reader;
    const std::string path = Path("none.bin");
    EXPECT_EQ(-1, reader->Open(path.c_str(), 0));
    EXPECT_EQ(1, log.Count(kLogTypeError, "Unable to open archive file: " + path));
    EXPECT_EQ(0, log.Count(kLogTypeError, "Unable to read header from archive file: " + path));
}

// [SECTION] Blocks info

TEST_F(ArchiveFormatTest, BlocksInfoReadsTheSameInEveryCode)
{
    for (int code : { 0, 1, 2, 3 })
    {
        // The data blocks stay LZ4 throughout; just the packing of the blocks info varies, which
        // shows that the two codes are independent.
        CurrentArchive archive = MakeCurrent(kFiles, 20000, kCompressionLz4);
        archive.blocksInfoCode = code;
        const BuiltArchive built = BuildCurrent(archive);
        ReaderHandle reader;
        ASSERT_EQ(0, OpenBytes(*reader, built.bytes)) << "code " << code;
        EXPECT_EQ(code, int(reader->GetHeader().flags & kArchiveBlocksInfoCompressionMask));
        ASSERT_EQ(archive.blocks.size(), reader->GetBlocks().size());
        for (size_t i = 0; i < archive.blocks.size(); ++i)
            EXPECT_EQ(archive.blocks[i].data.size(), reader->GetBlocks()[i].uncompressedSize);
        ExpectFilesReadBack(*reader);
    }
}

// A blocks info that unpacks to a length other than the one claimed gives 1 without a log. This
// differs from a claim below the stored size, which is a format error with -1.
TEST_F(ArchiveFormatTest, BlocksInfoOfAnotherLengthIsOne)
{
    for (int code : { 1, 2 })
    {
        CurrentArchive archive = MakeCurrent(kFiles, 20000, kCompressionLz4);
        archive.blocksInfoCode = code;
        // This is the unpacked length. It is taken before the size field is overridden, so the
        // claims are off by one on either side and far too large.
        const size_t length = BuildCurrent(archive).blocksInfo.size();
        for (int64_t claimed : { int64_t(length) + 1, int64_t(length) - 1, int64_t(length) * 300 })
        {
            archive.uncompressedBlocksInfoSizeField = claimed;
            filetest::LogCapture log;
            ReaderHandle reader;
            EXPECT_EQ(1, OpenBytes(*reader, BuildCurrent(archive).bytes)) << "code " << code << " claims " << claimed;
            EXPECT_TRUE(log.entries.empty());
        }
    }
}

// The directory counts as known but empty, unlike a legacy web stream, whose directory is unknown
// until enough data has been read. The data space stays readable as one range.
TEST_F(ArchiveFormatTest, WithoutTheDirectoryFlagTheDirectoryIsEmpty)
{
    CurrentArchive archive = MakeCurrent(kFiles, 16384, kCompressionLz4);
    archive.withDirectory = false;
    ReaderHandle reader;
    ASSERT_EQ(0, OpenBytes(*reader, BuildCurrent(archive).bytes));
    EXPECT_TRUE(reader->IsDirectoryKnown());
    EXPECT_TRUE(reader->GetNodes().empty());
    const std::string space = DataSpaceOf(kFiles);
    EXPECT_EQ(space, ReadRange(*reader, 0, space.size()));
}

namespace
{
    // The archive's header, data and a blocks info of the caller's (stored with code).
    std::string WithBlocksInfo(const CurrentArchive& archive, const std::string& info, int code)
    {
        const BuiltArchive built = BuildCurrent(archive);
        // Codes other than LZMA and LZ4 store the bytes as they are, so pass only 0 besides those
        // two; another code would label plain bytes as packed.
        const std::string stored = code == kCompressionLzma ? CompressLzma(info)
                                   : code == kCompressionLz4 ? CompressLz4(info)
                                                             : info;
        // The splice assumes the blocks info lies between the header and the data, so the archive
        // passed in must not have it at the end. Whatever lay between the two is replaced.
        std::string bytes = built.bytes.substr(0, built.headerLength) + stored + built.bytes.substr(built.dataOffset);
        const size_t sizesAt = built.headerLength - 20;  // size, both blocks-info sizes, flags
        // The new blocks info can differ in length, so the total size has to be written after the
        // splice. The fields follow at +0 (8 bytes), +8, +12 and +16 (4 bytes each), which makes
        // up the 20.
        SetU64(bytes, sizesAt, bytes.size());
        SetU32(bytes, sizesAt + 8, static_cast<uint32_t>(stored.size()));
        SetU32(bytes, sizesAt + 12, static_cast<uint32_t>(info.size()));
        // This replaces the whole flags word, so any other flag the builder had set is gone.
        SetU32(bytes, sizesAt + 16, kArchiveHasDirectory | static_cast<uint32_t>(code));
        return bytes;
    }
}

TEST_F(ArchiveFormatTest, ClaimsTheDataCannotJustifyAreFormatErrors)
{
    // The lambdas capture nothing, so they convert to plain function pointers; one that captured
    // would not compile here.
    struct Case { const char* what; void (*change)(CurrentArchive&); };
    // An LZ4 byte adds at most 255 bytes of output, so 100 stored bytes with a claim of 255 * 100
    // + 256 = 25756 cannot be genuine. The wrapping node is the 5000-byte last.bin: UINT64_MAX - 1
    // + 5000 wraps to 4998, which a plain offset + size check would accept as inside the data
    // space.
    const Case cases[] = {
        { "a 4 GiB LZ4 block", [](CurrentArchive& a) { a.blocks[0].uncompressedSizeField = 0xFFFFFFFF; } },
        { "an LZ4 block beyond its expansion",
          [](CurrentArchive& a) { a.blocks[0].uncompressedSizeField = 255 * int64_t(CompressLz4(a.blocks[0].data).size()) + 256; } },
        { "a 4 GiB LZMA block",
          [](CurrentArchive& a) {
              a.blocks[0].code = kCompressionLzma;
              a.blocks[0].uncompressedSizeField = 0xFFFFFFFF;
          } },
        { "a node past the data space", [](CurrentArchive& a) { a.nodes.back().size += 1; } },
        { "a node whose end wraps", [](CurrentArchive& a) { a.nodes.back().offset = UINT64_MAX - 1; } },
    };
    for (const Case& c : cases)
    {
        // Built anew for each case because change alters it in place.
        CurrentArchive archive = MakeCurrent(kFiles, 16384, kCompressionLz4);
        c.change(archive);
        filetest::LogCapture log;
        ReaderHandle reader;
        EXPECT_EQ(-1, OpenBytes(*reader, BuildCurrent(archive).bytes)) << c.what;
    }
    // A streamed block is never held whole: any size may be claimed.
    CurrentArchive streamed = MakeCurrent(kFiles, 16384, kCompressionLzma, true);
    ReaderHandle reader;
    EXPECT_EQ(0, OpenBytes(*reader, BuildCurrent(streamed).bytes));
}

// The counts are patched before packing, so the blocks info still unpacks to its claimed length
// and only the count is wrong.
TEST_F(ArchiveFormatTest, CountsTheBlocksInfoCannotHoldAreFormatErrors)
{
    const CurrentArchive archive = MakeCurrent(kFiles, 16384, kCompressionLz4);
    const std::string info = BuildCurrent(archive).blocksInfo;
    // The blocks info opens with 16 bytes, then a 4-byte block count and 10 bytes per block, and
    // the node count comes next. With seven blocks it would sit at 16 + 4 + 70 = 90.
    const size_t nodeCountAt = 16 + 4 + 10 * archive.blocks.size();
    for (int code : { 0, 1, 2 })
    {
        {
            // The unpatched copy must open first; otherwise the failures below could come from
            // WithBlocksInfo itself instead of the count.
            ReaderHandle reader;
            ASSERT_EQ(0, OpenBytes(*reader, WithBlocksInfo(archive, info, code))) << "unpatched, code " << code;
            ExpectFilesReadBack(*reader);
        }
        // Offset 16 is the block count. A million blocks would need 10,000,000 bytes, far more
        // than the blocks info has.
        for (size_t countAt : { size_t(16), nodeCountAt })
        {
            std::string patched = info;
            SetU32(patched, countAt, 1000000);
            filetest::LogCapture log;
            ReaderHandle reader;
            EXPECT_EQ(-1, OpenBytes(*reader, WithBlocksInfo(archive, patched, code)))
                << "code " << code << ", count at " << countAt;
        }
    }
}

// [SECTION] Legacy forms

TEST_F(ArchiveFormatTest, ALegacyWebStreamFindsItsDirectoryInTheData)
{
    for (uint32_t version : { 1u, 3u, 5u })
    {
        LegacyStream stream;
        stream.files = kFiles;
        stream.formatVersion = version;
        stream.extraRanges = 2;
        ReaderHandle reader;
        ASSERT_EQ(0, OpenBytes(*reader, BuildLegacyStream(stream))) << "version " << version;
        EXPECT_TRUE(reader->GetSkipWebLength());
        EXPECT_FALSE(reader->IsDirectoryKnown());
        ASSERT_EQ(1u, reader->GetBlocks().size());
        // 0x41 is the streamed bit 0x40 with compression code 1; the raw stream has 0x40 alone.
        EXPECT_EQ(0x41, reader->GetBlocks()[0].flags);
        EXPECT_TRUE(reader->HasStreamedCompressedBlock());
        const std::string space = LegacyDataSpace(kFiles);
        EXPECT_EQ(space.size(), reader->GetDataSpaceSize());

        // The directory takes 4 + 3 * 9 + path bytes; the first read stops short of it.
        EXPECT_EQ(space.substr(0, 10), ReadRange(*reader, 0, 10));
        EXPECT_FALSE(reader->IsDirectoryKnown());
        // Starts at 10, exactly where the previous read stopped. The directory is gathered only
        // from reads that continue each other from offset 0.
        EXPECT_EQ(space.substr(10, 20), ReadRange(*reader, 10, 20));
        EXPECT_FALSE(reader->IsDirectoryKnown());
        EXPECT_EQ(space.substr(200, 5), ReadRange(*reader, 200, 5)) << "out of order: not collected";
        EXPECT_FALSE(reader->IsDirectoryKnown());
        // Picks up at 30, so the stray read at 200 neither advanced nor reset what had been
        // gathered. The bytes up to 130 complete the directory.
        EXPECT_EQ(space.substr(30, 100), ReadRange(*reader, 30, 100));
        ASSERT_TRUE(reader->IsDirectoryKnown());
        ASSERT_EQ(kFiles.size(), reader->GetNodes().size());
        for (size_t i = 0; i < kFiles.size(); ++i)
        {
            const ArchiveNode& node = reader->GetNodes()[i];
            EXPECT_STREQ(kFiles[i].path.c_str(), node.path.c_str());
            // Unlike ExpectFilesReadBack, this also reads the zero-length file, which must give an
            // empty string and not the failure marker.
            EXPECT_EQ(kFiles[i].data, ReadRange(*reader, node.offset, node.size));
        }
    }
}

// One read from offset 0 that spans the whole directory is enough; it need not arrive in pieces.
TEST_F(ArchiveFormatTest, ALegacyWebStreamReadAtOnceKnowsItsDirectoryAfterTheFirstRead)
{
    LegacyStream stream;
    stream.files = kFiles;
    ReaderHandle reader;
    ASSERT_EQ(0, OpenBytes(*reader, BuildLegacyStream(stream)));
    EXPECT_FALSE(reader->IsDirectoryKnown());
    const std::string space = LegacyDataSpace(kFiles);
    EXPECT_EQ(space.substr(0, 4096), ReadRange(*reader, 0, 4096));
    EXPECT_TRUE(reader->IsDirectoryKnown());
    EXPECT_EQ(kFiles.size(), reader->GetNodes().size());
}

// The contradiction is reported like a short header, with 1 and no log, rather than as a logged
// format error.
TEST_F(ArchiveFormatTest, ALegacyLeadCountAboveTheRangeCountIsOne)
{
    LegacyStream stream;
    stream.files = kFiles;
    stream.leadCount = 2;
    filetest::LogCapture log;
    ReaderHandle reader;
    EXPECT_EQ(1, OpenBytes(*reader, BuildLegacyStream(stream)));
    EXPECT_TRUE(log.entries.empty());
}

// Nothing has to be unpacked, so the directory is known as soon as the open returns, in contrast
// to the compressed stream.
TEST_F(ArchiveFormatTest, ARawStreamReadsItsDirectoryAtOnce)
{
    LegacyStream stream;
    stream.files = kFiles;
    stream.compressed = false;
    ReaderHandle reader;
    ASSERT_EQ(0, OpenBytes(*reader, BuildLegacyStream(stream)));
    EXPECT_FALSE(reader->GetSkipWebLength());
    EXPECT_EQ(0x40, reader->GetBlocks()[0].flags);
    EXPECT_FALSE(reader->HasStreamedCompressedBlock());
    ExpectFilesReadBack(*reader);
}

// A raw stream whose stored bytes end before its directory does (a stored size of 0 with
// the directory after it) is not an archive: a copy of its stored extent could not be read.
TEST_F(ArchiveFormatTest, ARawStreamsDirectoryLiesWithinItsStoredBytes)
{
    LegacyStream stream;
    stream.files = kFiles;
    stream.compressed = false;
    std::string bytes = BuildLegacyStream(stream);
    // Version 3 (big-endian words): the data offset follows the signature, version, two
    // strings and a word.
    const size_t dataOffsetAt = 9 + 4 + 6 + 8 + 4;
    const uint8_t* at = reinterpret_cast<const uint8_t*>(bytes.data()) + dataOffsetAt;
    // Each byte is widened to uint32_t before the shift; a plain uint8_t promotes to int, where a
    // high byte shifted by 24 could overflow.
    const uint32_t dataOffset = uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3];
    ASSERT_LT(dataOffset, bytes.size());
    // Before the data: stored end, data-space end, file size, a word, three zero bytes.
    const size_t storedEndAt = dataOffset - 3 - 4 - 4 - 4 - 4;
    // Both values end before the directory's leading 4-byte count is complete.
    for (uint8_t storedEnd : { 0, 3 })
    {
        // The length 3 is needed, as a string built from the bare literal would stop at its first
        // zero. Four bytes replace four, so storedEndAt holds for the second pass too.
        bytes.replace(storedEndAt, 4, std::string("\0\0\0", 3) + char(storedEnd));
        ReaderHandle reader;
        EXPECT_NE(0, OpenBytes(*reader, bytes)) << storedEnd;
    }
}

TEST_F(ArchiveFormatTest, TheLegacyBlockFormReadsItsNodesAndBlocks)
{
    for (int code : { 0, 1, 2 })
    {
        LegacyBlockForm legacy;
        legacy.files = kFiles;
        legacy.code = code;
        ReaderHandle reader;
        ASSERT_EQ(0, OpenBytes(*reader, BuildLegacyBlockForm(legacy))) << "code " << code;
        EXPECT_STREQ("MorvaArchive", reader->GetHeader().signature.c_str());
        // Compared as a whole value, so the header's flags stay the same whichever code packs the
        // blocks.
        EXPECT_EQ(kArchiveHasDirectory, reader->GetHeader().flags);
        // Rounds up to whole 4096-byte blocks: for 105000 bytes, (105000 + 4095) / 4096 gives 26,
        // the last one partly filled.
        EXPECT_EQ((DataSpaceOf(kFiles).size() + 4095) / 4096, reader->GetBlocks().size());
        ExpectFilesReadBack(*reader);
    }
}

// The match is case-sensitive and needs the dot, and the extension must end the path:
// "dir.assets/file" gets 0, while ".assets" alone is enough for 4.
TEST(ArchiveLegacyNodeFlags, OnlyTheTwoSerializedExtensions)
{
    struct Case { const char* path; uint32_t flags; };
    const Case cases[] = {
        { "level0.assets", 4 },  { "shared.sharedAssets", 4 }, { "a.b/c.assets", 4 },
        { "x.assetsx", 0 },      { "y.sharedassets", 0 },      { "dir.assets/file", 0 },
        { "assets", 0 },         { "noextension", 0 },         { ".assets", 4 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.flags, GetLegacyNodeFlags(core::string(c.path))) << c.path;
}

// Both specs give flags 0, yet the first node reports 4: for legacy directories the reader derives
// the flag from the path.
TEST_F(ArchiveFormatTest, LegacyDirectoryEntriesCarryTheSerializedFlag)
{
    LegacyStream stream;
    stream.compressed = false;
    stream.files = { { "level0.assets", "abc", 0 }, { "resources.resource", "de", 0 } };
    ReaderHandle reader;
    ASSERT_EQ(0, OpenBytes(*reader, BuildLegacyStream(stream)));
    ASSERT_EQ(2u, reader->GetNodes().size());
    EXPECT_EQ(4u, reader->GetNodes()[0].flags);
    EXPECT_EQ(0u, reader->GetNodes()[1].flags);
}

// [SECTION] Signatures

TEST(ArchiveSignature, TheProbeKnowsTheFourSignatures)
{
    // The flag incomplete means that the bytes so far could still grow into a signature.
    // "MorvaArch" and the empty input can, but "Mxrva" is wrong from its second letter. The
    // explicit lengths keep the embedded terminators, which a plain literal would lose.
    struct Case { std::string bytes; bool signature; bool incomplete; };
    const Case cases[] = {
        { std::string("MorvaFS\0rest", 12), true, false },
        { std::string("MorvaWeb\0", 9), true, false },
        { std::string("MorvaRaw\0", 9), true, false },
        { std::string("MorvaArchive\0", 13), true, false },
        { std::string("MorvaArchiveX\0", 14), false, false },
        { std::string("MorvaFs\0", 8), false, false },
        { std::string("Morva"), false, true },
        { std::string("MorvaArch"), false, true },
        { std::string("Mxrva"), false, false },
        { std::string(""), false, true },
    };
    for (const Case& c : cases)
    {
        // A writable copy, since the cases are const. It has to outlive the open file, which is
        // closed before the iteration ends.
        std::string bytes = c.bytes;
        FileSystemEntry entry = CreateBufferFileEntry(kMemTest, kFileOpenRead, bytes.data(), bytes.size(), false);
        FileAccessor file;
        ASSERT_TRUE(file.Open(entry, kFileOpenRead));
        ArchiveInput input(file, 0);
        core::string signature;
        bool incomplete = false;
        EXPECT_EQ(c.signature, ReadArchiveSignature(input, signature, &incomplete)) << c.bytes;
        EXPECT_EQ(c.incomplete, incomplete) << c.bytes;
        if (c.signature)
        {
            // On success the terminator is consumed too, so the next field can be read directly:
            // after "MorvaFS" the position is 8.
            EXPECT_EQ(signature.size() + 1, input.GetPosition());
        }
        file.Close();
    }
}

}  // namespace archive_format_tests
