// The archive storage reader: the block-size estimate, reads across blocks and past the
// end, stored blocks, the block cache under concurrent readers, streamed windows, storage
// counting, failing and corrupt reads, and LZMA dictionaries larger than a block.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Files/Tests/ArchiveTestSupport.h"
#include "Runtime/Files/Tests/FileOperationsTestSupport.h"

namespace archive_storage_reader_tests
{

using namespace archivetest;
using threads_test::WaitUntil;
using threads_test::Watchdog;

namespace
{
    // The decompressor counts outlive a single test, so the fixture clears them on both sides of
    // each one. Tests that want the counts pass CreateCountingDecompressor to their ReaderHandle.
    class ArchiveReaderTest : public ArchiveFixture
    {
    protected:
        void SetUp() override
        {
            ArchiveFixture::SetUp();
            Counts().Reset();
        }
        void TearDown() override
        {
            // This also clears a block delay that a cache test has set, which would otherwise slow
            // down later tests.
            Counts().Reset();
            ArchiveFixture::TearDown();
        }

        // One file of the given data, cut into blocks with code.
        int OpenSingle(ArchiveStorageReader& reader, const std::string& data, uint32_t blockSize, int code,
                       bool streamed = false)
        {
            // The one file starts at offset 0 of the data space, so positions passed to ReadRange
            // are positions in data. The result is the code from opening, 0 on success.
            return OpenBytes(reader, BuildCurrent(MakeCurrent({ { "data", data, 0 } }, blockSize, code, streamed)).bytes);
        }
    };

    ArchiveBlock Block(uint32_t uncompressed, uint32_t compressed, uint16_t flags = kCompressionLz4)
    {
        return ArchiveBlock{ uncompressed, compressed, flags };
    }
}

// [SECTION] The block-size estimate

TEST(ArchiveMaxBlockSize, FloorRatioAndTheEdges)
{
    struct Case { const char* what; std::vector<ArchiveBlock> blocks; uint32_t expected; };
    // The estimate is 65536 divided by the smallest compressed-to-uncompressed ratio, then raised
    // to the largest block that is not streamed. Block(1000, 100) has a ratio of 0.1 and gives
    // 655360. Block(400000, 200000) gives 131072 from its ratio of 0.5, and its own size lifts
    // that to 400000 unless the streamed flag is set. A zero compressed size, or a result beyond
    // 32 bits, ends at 0xFFFFFFFF. Blocks with no uncompressed bytes are left out, as their ratio
    // means nothing.
    const Case cases[] = {
        { "no blocks", {}, 0 },
        { "the 65536 floor", { Block(1000, 1000) }, 65536 },
        { "the smallest ratio scales it", { Block(1000, 1000), Block(1000, 100) }, 655360 },
        { "a larger whole block raises the floor", { Block(400000, 200000) }, 400000 },
        { "streamed blocks do not", { Block(400000, 200000, 0x41) }, 131072 },
        { "a zero ratio", { Block(100, 0) }, 0xFFFFFFFF },
        { "empty blocks never lower it", { Block(0, 0), Block(0, 10), Block(1000, 500) }, 131072 },
        { "beyond 32 bits", { Block(0xFFFFFFFF, 1) }, 0xFFFFFFFF },
    };
    for (const Case& c : cases)
    {
        ArchiveBlockList blocks(kMemTest);
        for (const ArchiveBlock& block : c.blocks)
            blocks.push_back(block);
        EXPECT_EQ(c.expected, ArchiveStorageReader::ComputeMaxBlockSize(blocks)) << c.what;
    }
}

TEST_F(ArchiveReaderTest, TheReaderKeepsTheEstimateOfItsBlocks)
{
    ReaderHandle reader;
    ASSERT_EQ(0, OpenSingle(*reader, CompressibleData(300000), 100000, kCompressionLz4));
    EXPECT_EQ(ArchiveStorageReader::ComputeMaxBlockSize(reader->GetBlocks()), reader->GetMaxBlockSize());
    // A whole block of 100000 bytes already guarantees 100000. Going above it needs the ratio to
    // count as well: 65536 divided by the ratio passes 100000 once a block shrinks below about
    // 0.655 of its size.
    EXPECT_GT(reader->GetMaxBlockSize(), 100000u);
}

// [SECTION] Reading ranges

TEST_F(ArchiveReaderTest, ReadsSpanBlocksAndStopAtTheEnd)
{
    const std::string data = CompressibleData(3000, 5);
    ReaderHandle reader;
    ASSERT_EQ(0, OpenSingle(*reader, data, 1000, kCompressionLz4));
    ASSERT_EQ(3u, reader->GetBlocks().size());
    // Bytes 500 to 2699 take the tail of the first block, all of the second and 700 bytes of the
    // third.
    EXPECT_EQ(data.substr(500, 2200), ReadRange(*reader, 500, 2200)) << "three blocks";
    // The request runs to 3400 but the data ends at 3000, so the read succeeds with the 100 bytes
    // there are.
    EXPECT_EQ(data.substr(2900), ReadRange(*reader, 2900, 500)) << "up to the end";
    // A start at the end is a failure and not an empty success, which is how callers tell it from
    // a short read.
    EXPECT_EQ("<failed>", ReadRange(*reader, 3000, 1));
    // Position plus size wraps to 0 here, so a bounds check on the sum alone would let this
    // through.
    EXPECT_EQ("<failed>", ReadRange(*reader, UINT64_MAX, 1));
    EXPECT_EQ("", ReadRange(*reader, 10, 0));
    EXPECT_EQ(data, ReadRange(*reader, 0, data.size()));
}

TEST_F(ArchiveReaderTest, AnArchiveWithoutBlocksFailsEveryRead)
{
    // With no block to find, even a read of zero bytes fails, whereas the same read inside an
    // archive with blocks succeeds with nothing.
    CurrentArchive archive;
    ReaderHandle reader;
    ASSERT_EQ(0, OpenBytes(*reader, BuildCurrent(archive).bytes));
    EXPECT_EQ(0u, reader->GetMaxBlockSize());
    EXPECT_EQ(0u, reader->GetDataSpaceSize());
    EXPECT_EQ("<failed>", ReadRange(*reader, 0, 0));
    EXPECT_EQ("<failed>", ReadRange(*reader, 0, 1));
}

TEST_F(ArchiveReaderTest, EqualSizesAreStoredBytesWhateverTheCode)
{
    // Equal compressed and uncompressed sizes mark a block as stored, and that decides before the
    // code is looked at. Code 4 shows it: it reads back here without a log entry, yet is refused
    // further down when the sizes differ.
    for (int code : { 0, 1, 2, 3, 4, 9 })
    {
        CurrentArchive archive;
        for (int i = 0; i < 3; ++i)
        {
            BlockSpec block;
            // Random data does not shrink, which is what makes the two sizes equal. A different
            // seed per block makes a mix-up of blocks visible.
            block.data = RandomData(1000, i + 1);
            block.code = code;
            block.keepCompressed = false;
            archive.blocks.push_back(block);
        }
        filetest::LogCapture log;
        ReaderHandle reader;
        ASSERT_EQ(0, OpenBytes(*reader, BuildCurrent(archive).bytes)) << "code " << code;
        EXPECT_EQ(archive.blocks[0].data + archive.blocks[1].data + archive.blocks[2].data, ReadRange(*reader, 0, 3000));
        EXPECT_TRUE(log.entries.empty()) << "code " << code;
    }
}

TEST_F(ArchiveReaderTest, EmptyBlocksBetweenOthersAreSkipped)
{
    CurrentArchive archive;
    for (const char* text : { "first", "", "", "second" })
    {
        BlockSpec block;
        block.data = text;
        block.code = kCompressionLz4;
        block.keepCompressed = false;
        archive.blocks.push_back(block);
    }
    ReaderHandle reader;
    ASSERT_EQ(0, OpenBytes(*reader, BuildCurrent(archive).bytes));
    EXPECT_EQ("firstsecond", ReadRange(*reader, 0, 100));
    // Both empty blocks and "second" start at offset 5, so the block lookup has to go past the
    // empty ones to reach the block that holds the byte.
    EXPECT_EQ("second", ReadRange(*reader, 5, 6));
}

TEST_F(ArchiveReaderTest, EveryBlockCodeReadsBack)
{
    struct Case { int code; bool streamed; };
    // Streaming is tried with codes 0 and 1 alone, because LZ4 has no stream mode.
    const Case cases[] = { { 0, false }, { 0, true }, { 1, false }, { 1, true }, { 2, false }, { 3, false } };
    const std::string data = CompressibleData(200000, 4);
    for (const Case& c : cases)
    {
        ReaderHandle reader;
        ASSERT_EQ(0, OpenSingle(*reader, data, 70000, c.code, c.streamed)) << c.code << " " << c.streamed;
        // A stored block with the streamed flag does not count, since it can be read at any
        // position without decoding.
        EXPECT_EQ(c.code != 0 && c.streamed, reader->HasStreamedCompressedBlock());
        // The range from 12345 to 162345 crosses the block borders at 70000 and 140000, so it
        // starts and ends inside a block.
        EXPECT_EQ(data.substr(12345, 150000), ReadRange(*reader, 12345, 150000)) << c.code << " " << c.streamed;
        EXPECT_EQ(data, ReadRange(*reader, 0, data.size())) << c.code << " " << c.streamed;
    }
}

TEST_F(ArchiveReaderTest, AnUnsupportedBlockCodeIsReportedAndTheReadFails)
{
    CurrentArchive archive = MakeCurrent({ { "data", CompressibleData(5000), 0 } }, 5000, kCompressionLz4);
    archive.blocks[0].code = 4;
    archive.blocks[0].compressedSizeField = 100;  // sizes differ: a block to decompress
    filetest::LogCapture log;
    ReaderHandle reader;
    // Opening does not decode data blocks, so an unknown code goes unnoticed until a read needs
    // that block.
    ASSERT_EQ(0, OpenBytes(*reader, BuildCurrent(archive).bytes));
    EXPECT_EQ("<failed>", ReadRange(*reader, 0, 10));
    EXPECT_EQ(1, log.Count(kLogTypeError, "Decompressing this format (4) is not supported on this platform."));
}

// [SECTION] The block cache

TEST_F(ArchiveReaderTest, ConcurrentReadersOfOneBlockDecompressItOnce)
{
    Watchdog watchdog("eight readers", 60);
    const std::string data = CompressibleData(131072, 8);
    // Parts of the block are copied from the cache; the whole block is decoded straight
    // into the first reader's destination and handed to the others from there.
    for (bool whole : { false, true })
    {
        ReaderHandle reader(&CreateCountingDecompressor);
        ASSERT_EQ(0, OpenSingle(*reader, data, 131072, kCompressionLz4));
        // Whatever was counted while opening is dropped, so the count checked below comes from the
        // readers alone.
        Counts().Reset();
        Counts().blockDelayMilliseconds = 200;  // the others arrive while it decompresses
        std::vector<std::string> seen(8);
        std::atomic<int> ready{ 0 };
        std::vector<std::thread> threads;
        for (size_t i = 0; i < seen.size(); ++i)
        {
            threads.emplace_back([&, i] {
                // The threads wait for each other before reading. In the whole-block case nothing
                // stays cached afterwards, so a thread that came after the first decode had ended
                // would decode the block again and break the count of one.
                ++ready;
                while (ready.load() < int(seen.size()))
                    std::this_thread::yield();
                // The last partial range ends at 107000, inside the block of 131072, so no partial
                // reader covers the block and all of them go through the cache.
                seen[i] = whole ? ReadRange(*reader, 0, data.size()) : ReadRange(*reader, 1000 * i, 100000);
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(1, Counts().blocks.load()) << "whole " << whole;
        for (size_t i = 0; i < seen.size(); ++i)
            EXPECT_EQ(whole ? data : data.substr(1000 * i, 100000), seen[i]) << "reader " << i << ", whole " << whole;
        EXPECT_EQ(1u, reader->GetCacheEntryCount());
    }
}

TEST_F(ArchiveReaderTest, AWholeBlockReadAloneLeavesTheEntryFree)
{
    const std::string data = CompressibleData(2 * 65536, 17);
    ReaderHandle reader(&CreateCountingDecompressor);
    ASSERT_EQ(0, OpenSingle(*reader, data, 65536, kCompressionLz4));
    // Both blocks are wanted whole, so they are decoded into the destination. The entry is needed
    // just while each decode runs and is free again for the next block.
    EXPECT_EQ(data, ReadRange(*reader, 0, data.size()));
    EXPECT_EQ(2, Counts().blocks.load());
    EXPECT_EQ(1u, reader->GetCacheEntryCount()) << "one entry served both blocks";
    // Ten bytes are less than the block, so this read decodes it into the entry, where the bytes
    // then stay for the next partial read.
    EXPECT_EQ(data.substr(10, 10), ReadRange(*reader, 10, 10));
    EXPECT_EQ(3, Counts().blocks.load()) << "nothing was kept for later parts";
    EXPECT_EQ(data.substr(20, 10), ReadRange(*reader, 20, 10));
    EXPECT_EQ(3, Counts().blocks.load()) << "a part is kept";
}

TEST_F(ArchiveReaderTest, IdleEntriesAreReusedLeastRecentlyUsedFirst)
{
    Watchdog watchdog("cache reuse", 60);
    const std::string data = CompressibleData(3 * 10000, 9);
    ReaderHandle reader(&CreateCountingDecompressor);
    ASSERT_EQ(0, OpenSingle(*reader, data, 10000, kCompressionLz4));
    const std::string a = data.substr(0, 100), b = data.substr(10000, 100), c = data.substr(20000, 100);

    // Two entries exist only while two blocks are decompressed at once.
    Counts().blockDelayMilliseconds = 100;
    std::string seenA;
    std::thread first([&] { seenA = ReadRange(*reader, 0, 100); });
    // The count shows that the first block's decode has begun, and the delay keeps its entry busy.
    // The second block then cannot take that entry over and gets one of its own.
    ASSERT_TRUE(WaitUntil([] { return Counts().blocks.load() == 1; }));
    EXPECT_EQ(b, ReadRange(*reader, 10000, 100));
    first.join();
    EXPECT_EQ(a, seenA);
    // From here on the reads run one after another, so the delay would just cost time.
    Counts().blockDelayMilliseconds = 0;
    ASSERT_EQ(2u, reader->GetCacheEntryCount());
    ASSERT_EQ(2, Counts().blocks.load());

    // A hit decodes nothing but renews the entry's place in the order of use. Without this read A
    // would be the older entry and would be the one replaced below.
    EXPECT_EQ(a, ReadRange(*reader, 0, 100));      // A is now the more recent
    EXPECT_EQ(2, Counts().blocks.load());
    EXPECT_EQ(c, ReadRange(*reader, 20000, 100));  // takes B's entry
    EXPECT_EQ(3, Counts().blocks.load());
    EXPECT_EQ(a, ReadRange(*reader, 0, 100));
    EXPECT_EQ(3, Counts().blocks.load()) << "A stayed";
    EXPECT_EQ(b, ReadRange(*reader, 10000, 100));
    EXPECT_EQ(4, Counts().blocks.load()) << "B was replaced";
    // Idle entries were taken over each time, so sequential reads never made a third.
    EXPECT_EQ(2u, reader->GetCacheEntryCount());
}

TEST_F(ArchiveReaderTest, AStreamedBlockIsServedInWindowsAndReadBackwardsFromItsStart)
{
    const std::string data = CompressibleData(400000, 10);
    ReaderHandle reader(&CreateCountingDecompressor);
    ASSERT_EQ(0, OpenSingle(*reader, data, 400000, kCompressionLzma, true));

    EXPECT_EQ(data.substr(0, 10), ReadRange(*reader, 0, 10));
    EXPECT_LE(Counts().streamProduced.load(), 65536u) << "only the first window";
    EXPECT_EQ(1, Counts().contexts.load());

    std::string sequential;
    // Steps of 50000 do not line up with windows of 65536. The read at 50000, for one, needs the
    // end of the first window and the start of the second.
    for (uint64_t at = 0; at < data.size(); at += 50000)
        sequential += ReadRange(*reader, at, 50000);
    EXPECT_EQ(data, sequential);
    EXPECT_LE(Counts().largestStreamOutput.load(), 65536u);
    // The first read of the loop reuses the window decoded above, so the total is exactly 400000
    // with nothing decoded twice.
    EXPECT_EQ(data.size(), Counts().streamProduced.load()) << "decoded once, front to back";
    EXPECT_EQ(1, Counts().contexts.load());

    // Position 100 lies before the current window and a stream decoder cannot step back, so a new
    // context starts at the front. One window is enough to reach it, which adds 65536 to the
    // total.
    EXPECT_EQ(data.substr(100, 10), ReadRange(*reader, 100, 10));
    EXPECT_EQ(2, Counts().contexts.load()) << "decoded again from the start";
    EXPECT_EQ(data.size() + 65536, Counts().streamProduced.load());
    EXPECT_EQ(1u, reader->GetCacheEntryCount()) << "the idle entry was re-targeted";
    // The first context was given back when the entry was restarted, so restarts do not pile up
    // contexts.
    EXPECT_EQ(1, Counts().liveContexts.load());
}

TEST_F(ArchiveReaderTest, AFreshStreamedEntryDecodesUpToAPositionFarIntoTheBlock)
{
    const std::string data = CompressibleData(300000, 16);
    ReaderHandle reader(&CreateCountingDecompressor);
    ASSERT_EQ(0, OpenSingle(*reader, data, 300000, kCompressionLzma, true));
    // Position 250000 lies in the fourth window, 196608 to 262144, and the range ends in the
    // fifth. The windows before it are decoded and dropped to get there.
    EXPECT_EQ(data.substr(250000, 20000), ReadRange(*reader, 250000, 20000));
    // By now the entry has moved on to the fifth window. Position 200000 is in the fourth, so
    // decoding restarts and again passes three windows first.
    EXPECT_EQ(data.substr(200000, 10), ReadRange(*reader, 200000, 10)) << "backwards, and again far in";
    EXPECT_LE(Counts().largestStreamOutput.load(), 65536u);
}

TEST_F(ArchiveReaderTest, ClosingTheLastUseOfTheStorageEmptiesTheCache)
{
    const std::string data = CompressibleData(50000, 11);
    ReaderHandle reader(&CreateCountingDecompressor);
    ASSERT_EQ(0, OpenSingle(*reader, data, 20000, kCompressionLzma, true));
    EXPECT_EQ(data.substr(0, 100), ReadRange(*reader, 0, 100));
    ASSERT_EQ(1u, reader->GetCacheEntryCount());

    // A successful open already holds one use of the storage. This adds a second, so it takes two
    // closes to reach zero.
    ASSERT_TRUE(reader->OpenStorage());
    reader->CloseStorage();
    EXPECT_EQ(1u, reader->GetCacheEntryCount()) << "still one use";
    reader->CloseStorage();
    EXPECT_EQ(0u, reader->GetCacheEntryCount());
    EXPECT_EQ(0, Counts().liveContexts.load()) << "stream contexts went back";
    EXPECT_EQ("<failed>", ReadRange(*reader, 0, 100)) << "the file is closed";

    // The reader keeps its header and block list after the last close, so using the storage again
    // needs no new Open.
    ASSERT_TRUE(reader->OpenStorage());
    EXPECT_EQ(data.substr(30000, 100), ReadRange(*reader, 30000, 100));
    reader->CloseStorage();
}

TEST_F(ArchiveReaderTest, ConcurrentReadersOfManyBlocksAllGetTheirBytes)
{
    Watchdog watchdog("many readers", 120);
    std::vector<FileSpec> files;
    for (uint32_t i = 0; i < 4; ++i)
        files.push_back({ "f" + std::to_string(i), CompressibleData(150000, 20 + i), 0 });
    CurrentArchive archive = MakeCurrent(files, 32768, kCompressionLz4);
    // The last file as one streamed LZMA block: windows race for entries too.
    archive.blocks.resize(450000 / 32768);
    BlockSpec rest;
    // Integer division keeps 13 blocks, or 425984 bytes, so the streamed block also takes in the
    // last 24016 bytes of the third file and holds 174016 in all.
    rest.data = DataSpaceOf(files).substr(archive.blocks.size() * 32768);
    rest.code = kCompressionLzma;
    rest.streamed = true;
    archive.blocks.push_back(rest);
    ReaderHandle reader;
    ASSERT_EQ(0, OpenBytes(*reader, BuildCurrent(archive).bytes));
    const std::string space = DataSpaceOf(files);
    std::atomic<int> wrong{ 0 };
    std::vector<std::thread> threads;
    // The added 4 keeps some rounds even when the stress scale is very small.
    const int rounds = static_cast<int>(40 * threads_test::kStressScale) + 4;
    for (uint32_t t = 0; t < 6; ++t)
    {
        threads.emplace_back([&, t] {
            // Each thread gets its own fixed seed, so the sequence of ranges is the same from run
            // to run. The arithmetic is unsigned and may wrap.
            uint32_t state = t * 7919 + 1;
            for (int i = 0; i < rounds; ++i)
            {
                state = state * 1103515245u + 12345u;
                const uint64_t at = (state >> 8) % space.size();
                // Sizes go from 1 to 40000, more than a block of 32768, so a read can touch three
                // blocks.
                const uint64_t size = 1 + (state % 40000);
                // A range that passes the end is expected to come back shortened, as the reader
                // does it.
                const uint64_t expected = at + size <= space.size() ? size : space.size() - at;
                if (ReadRange(*reader, at, size) != space.substr(at, expected))
                    ++wrong;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, wrong.load());
}

// [SECTION] Failures while reading

TEST_F(ArchiveReaderTest, AFailingFileReadFailsTheReadAndTheNextOneWorks)
{
    filetest::FaultInjectingHandler handler(Path(""));
    MountForTest(handler);
    using Faulty = filetest::FaultInjectingHandler;
    const std::string data = CompressibleData(60000, 12);
    const std::string path = StoreOnDisk(BuildCurrent(MakeCurrent({ { "data", data, 0 } }, 20000, kCompressionLz4)).bytes);

    ReaderHandle reader;
    // The handler counts calls from its creation and FailNth takes such an absolute number, so
    // each use below adds to the current count.
    const int before = handler.Calls(Faulty::kRead);
    ASSERT_EQ(0, reader->Open(path.c_str(), 0));
    const int headerReads = handler.Calls(Faulty::kRead) - before;
    ASSERT_GE(headerReads, 2);
    handler.FailNth(Faulty::kRead, handler.Calls(Faulty::kRead) + 1);
    EXPECT_EQ("<failed>", ReadRange(*reader, 100, 10));
    // The failed block was not kept as a result: this range needs the same first block again, plus
    // the second, and gets both.
    EXPECT_EQ(data.substr(100, 30000), ReadRange(*reader, 100, 30000));

    // During the header a read that fails is short data.
    for (int n = 1; n <= headerReads; ++n)
    {
        filetest::LogCapture log;
        handler.FailNth(Faulty::kRead, handler.Calls(Faulty::kRead) + n);
        ReaderHandle failing;
        // Each header read is failed in turn. Open answers 1 for all of them and logs nothing.
        EXPECT_EQ(1, failing->Open(path.c_str(), 0)) << "read " << n;
        EXPECT_TRUE(log.entries.empty());
    }
}

TEST_F(ArchiveReaderTest, ACorruptBlockFailsItsReadsOnly)
{
    const std::string data = CompressibleData(60000, 13);
    BuiltArchive built = BuildCurrent(MakeCurrent({ { "data", data, 0 } }, 20000, kCompressionLz4));
    // The first block's stored bytes turn into garbage.
    for (size_t i = 0; i < 200; ++i)
        built.bytes[built.dataOffset + 10 + i] = static_cast<char>(0xFF);
    ReaderHandle reader(&CreateCountingDecompressor);
    ASSERT_EQ(0, OpenBytes(*reader, built.bytes));
    EXPECT_EQ("<failed>", ReadRange(*reader, 0, 10));
    EXPECT_EQ("<failed>", ReadRange(*reader, 0, 10)) << "decompressed again, failing again";
    // A failed decode is not remembered, neither as data nor as an error, so the second read tries
    // again.
    EXPECT_EQ(2, Counts().blocks.load());
    // The range starts exactly at the second block, so the broken one is not needed.
    EXPECT_EQ(data.substr(20000, 40000), ReadRange(*reader, 20000, 40000));
}

TEST_F(ArchiveReaderTest, ATruncatedArchiveReadsUpToWhereItsDataEnds)
{
    const std::string data = CompressibleData(60000, 14);
    for (bool streamed : { false, true })
    {
        const BuiltArchive built =
            BuildCurrent(MakeCurrent({ { "data", data, 0 } }, 20000, streamed ? kCompressionLzma : kCompressionNone, streamed));
        ReaderHandle reader;
        // The cut takes bytes from the end of the block data and leaves the header and block list
        // whole, so opening still succeeds.
        ASSERT_EQ(0, OpenBytes(*reader, built.bytes.substr(0, built.bytes.size() - 5000)));
        const std::string got = ReadRange(*reader, 0, data.size());
        // Running out of data part way is a short read and not a failure, and the bytes before the
        // gap must be right.
        ASSERT_NE("<failed>", got);
        EXPECT_LT(got.size(), data.size());
        EXPECT_EQ(data.substr(0, got.size()), got) << "streamed " << streamed;
    }
}

// [SECTION] Dictionaries

TEST_F(ArchiveReaderTest, LzmaPropertiesAskingForAHugeDictionaryStillDecode)
{
    const std::string data = CompressibleData(100000, 15);
    for (bool streamed : { false, true })
    {
        CurrentArchive archive = MakeCurrent({ { "data", data, 0 } }, 100000, kCompressionLzma, streamed);
        BuiltArchive built = BuildCurrent(archive);
        // The dictionary size of the block's properties (bytes 1-4, little-endian).
        for (int i = 1; i <= 4; ++i)
            built.bytes[built.dataOffset + i] = static_cast<char>(0xFF);
        ReaderHandle reader;
        ASSERT_EQ(0, OpenBytes(*reader, built.bytes));
        // The properties now ask for almost 4 GiB. Decoding still works since no match can reach
        // back further than the 100000 bytes of output.
        EXPECT_EQ(data, ReadRange(*reader, 0, data.size())) << "streamed " << streamed;
    }
    LegacyStream stream;
    stream.files = { { "level0.assets", data, 0 } };
    std::string bytes = BuildLegacyStream(stream);
    // The compressed data is the last thing in the stream, so subtracting its length from the
    // total finds where its properties begin.
    const size_t properties = bytes.size() - CompressLzmaAlone(LegacyDataSpace(stream.files)).size();
    for (int i = 1; i <= 4; ++i)
        bytes[properties + i] = static_cast<char>(0xFF);
    ReaderHandle reader;
    ASSERT_EQ(0, OpenBytes(*reader, bytes));
    EXPECT_EQ(LegacyDataSpace(stream.files), ReadRange(*reader, 0, LegacyDataSpace(stream.files).size()));
}

TEST_F(ArchiveReaderTest, AnLzmaBlockFarSmallerThanItsOutputDecodesAsItArrives)
{
    // Zeros shrink far beyond the ratio trusted for one allocation of the claimed size.
    const std::string zeros(3 << 20, '\0');
    ReaderHandle reader(&CreateCountingDecompressor);
    ASSERT_EQ(0, OpenSingle(*reader, zeros, 3 << 20, kCompressionLzma));
    // This checks the premise: 64 times the compressed size plus 1 MiB must stay below the 3 MiB
    // of output, so the block has to compress to less than 32768 bytes.
    ASSERT_LT(reader->GetBlocks()[0].compressedSize * 64 + (1 << 20), reader->GetBlocks()[0].uncompressedSize);
    EXPECT_EQ(zeros, ReadRange(*reader, 0, zeros.size()));
    // The block does not carry the streamed flag, yet it goes through the stream decoder, so
    // memory grows with what really comes out.
    EXPECT_EQ(0, Counts().blocks.load()) << "not in one piece";
    EXPECT_GT(Counts().streamCalls.load(), 1);

    // The same block claiming more than it holds fails without the claimed buffer.
    CurrentArchive archive = MakeCurrent({ { "data", zeros, 0 } }, 3 << 20, kCompressionLzma);
    archive.blocks[0].uncompressedSizeField = 0x7FFFFFFE;
    archive.nodes.clear();
    ReaderHandle claiming;
    ASSERT_EQ(0, OpenBytes(*claiming, BuildCurrent(archive).bytes));
    // Ten bytes from the front could be decoded, but the block as a whole falls short of its
    // claimed size, and that fails the read.
    EXPECT_EQ("<failed>", ReadRange(*claiming, 0, 10));
}

}  // namespace archive_storage_reader_tests
