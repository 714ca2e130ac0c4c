// The archive stream converter: every source form against both targets, fed in pieces of
// 1, 7 and 65536 bytes on the feeding thread and on its own; when the header is read;
// finishing early; the listener refusing; a failing close; the ring's bound; and the
// signature probe.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Files/Archive/ArchiveStorageConverter.h"
#include "Runtime/Files/Memory/MemoryFile.h"
#include "Runtime/Files/Tests/ArchiveTestSupport.h"
#include "Runtime/Files/Tests/FileOperationsTestSupport.h"

namespace archive_storage_converter_tests
{

using namespace archivetest;

namespace
{
    // 131072 bytes serves both as the block size of the LZ4 source and as the chunk size every
    // listener hands to OpenOutput. The 290000 bytes in kFiles need at least three such chunks, so
    // block boundaries do get exercised.
    const uint32_t kChunk = 131072;

    // Opens the output it is given and records what it was asked, and when.
    class RecordingListener : public IArchiveStorageConverterListener
    {
    public:
        RecordingListener(std::string path, int compression) : m_Path(std::move(path)), m_Compression(compression) {}

        // Runs from inside the converter, on whichever thread converts. Archive size and estimate
        // are noted before the acceptOutput check, so a refusal still leaves them recorded;
        // returning false stops the conversion before an output is opened.
        bool CreateOutput(ArchiveStorageConverter& converter, ArchiveStorageReader& reader) override
        {
            events.push_back("CreateOutput");
            directoryKnownAtCreate = reader.IsDirectoryKnown();
            archiveSize = converter.GetArchiveSize();
            estimate = converter.EstimateOutputSize();
            if (!acceptOutput)
                return false;
            outputOpened = converter.OpenOutput(m_Path.c_str(), m_Compression, kChunk);
            // Read after OpenOutput, so that the limit recorded is the one that holds with the
            // output open. The ring test recomputes it from maxBlockSize and kChunk.
            ringLimit = converter.GetRingBlockLimit();
            maxBlockSize = reader.GetMaxBlockSize();
            return outputOpened;
        }
        bool DirectoryParsed(ArchiveStorageConverter& converter, ArchiveStorageReader&) override
        {
            events.push_back("DirectoryParsed");
            progressAtDirectory = converter.GetProgress();
            // size_t(-1) tells a null node list apart from an empty one, which would record 0.
            nodesAtDirectory = converter.GetNodes() != nullptr ? converter.GetNodes()->size() : size_t(-1);
            return acceptDirectory;
        }

        bool acceptOutput = true;
        bool acceptDirectory = true;
        std::vector<std::string> events;
        bool outputOpened = false;
        bool directoryKnownAtCreate = false;
        uint64_t archiveSize = 0;
        uint64_t estimate = 0;
        uint32_t ringLimit = 0;
        uint32_t maxBlockSize = 0;
        // Starts below the range of real progress, so a listener that was not called cannot pass
        // the check for progress above 0.
        float progressAtDirectory = -1.0f;
        size_t nodesAtDirectory = 0;

    private:
        std::string m_Path;
        int m_Compression;
    };

    // Feeds bytes in pieces, answering the worst Feed result (-1 before 1 before 0).
    int FeedAll(ArchiveStorageConverter& converter, const std::string& bytes, size_t piece, size_t upTo = std::string::npos)
    {
        // The default npos is larger than any string size, so leaving upTo out feeds everything;
        // passing size() - 1 holds the last byte back.
        const size_t end = upTo < bytes.size() ? upTo : bytes.size();
        int worst = 0;
        for (size_t at = 0; at < end; at += piece)
        {
            // The last piece is cut to what remains: 20 bytes in pieces of 7 go in as 7, 7 and 6.
            const int result = converter.Feed(bytes.data() + at, std::min(piece, end - at));
            // The first -1 ends the feeding at once and the remaining bytes are not offered.
            if (result < 0)
                return -1;
            // With -1 already handled, the larger answer is the worse one: results 0, 1, 0 give 1.
            // A returned 1 therefore means that at least one piece was answered so, not that all
            // were.
            worst = std::max(worst, result);
        }
        return worst;
    }

    // The set mixes a node larger than one chunk (200000 against 131072), a smaller one and an
    // empty one. Expected node counts, sizes and bytes all come from this list, so a change here
    // reaches nearly every test below.
    const std::vector<FileSpec> kFiles = {
        { "CAB-a/CAB-a", CompressibleData(200000, 1), 4 },
        { "CAB-a/CAB-a.resS", CompressibleData(90000, 2), 0 },
        { "CAB-a/empty", "", 0 },
    };

    enum Source { kLz4Chunks, kWebLegacy, kLzmaStream, kRaw, kLegacyBlockForm, kSourceCount };
    // Indexed by the Source value, for test names and failure messages, so the order has to follow
    // the enum.
    const char* const kSourceNames[] = { "Lz4Chunks", "WebLegacy", "LzmaStream", "Raw", "LegacyBlockForm" };

    std::string BuildSource(Source source)
    {
        switch (source)
        {
            // Built with the same codec the listener asks for in the LZ4 cases, which makes this
            // the one source in the matrix that can be copied instead of rewritten.
            case kLz4Chunks: return BuildCurrent(MakeCurrent(kFiles, kChunk, kCompressionLz4)).bytes;
            // A block size of 400000 exceeds the 290000 bytes of the files, so the data fits in
            // one block and not in kChunk pieces.
            case kLzmaStream: return BuildCurrent(MakeCurrent(kFiles, 400000, kCompressionLzma, true)).bytes;
            case kWebLegacy:
            {
                LegacyStream stream;
                stream.formatVersion = 5;
                stream.files = kFiles;
                return BuildLegacyStream(stream);
            }
            case kRaw:
            {
                LegacyStream stream;
                // Clearing this flag is what separates the raw form from kWebLegacy; both go
                // through the same builder.
                stream.compressed = false;
                stream.files = kFiles;
                return BuildLegacyStream(stream);
            }
            default:
            {
                LegacyBlockForm archive;
                archive.files = kFiles;
                return BuildLegacyBlockForm(archive);
            }
        }
    }

    // The node data the source holds, by path.
    std::string FileData(const std::string& path)
    {
        for (const FileSpec& file : kFiles)
            if (file.path == path)
                return file.data;
        // The marker is 6 characters long, which matches none of the sizes in kFiles (200000,
        // 90000 and 0), so an unexpected path does not pass for one of the expected files.
        return "<none>";
    }

    class ConverterTest : public ArchiveFixture
    {
    protected:
        // One fixed path per fixture. Tests that convert several times in a loop write to this
        // same file, so each result has to be checked before the next round.
        std::string OutputPath() const { return Path("__data"); }

        // Reads the output back: every node of the source with its bytes.
        void ExpectOutputReadsBack(bool legacyDirectory)
        {
            ReaderHandle reader;
            // Open answers 0 on success. A failing ASSERT in this helper returns from the helper
            // alone; the calling test carries on.
            ASSERT_EQ(0, reader->Open(OutputPath().c_str(), 0));
            EXPECT_TRUE(reader->IsDirectoryKnown());
            ASSERT_EQ(kFiles.size(), reader->GetNodes().size());
            for (const ArchiveNode& node : reader->GetNodes())
            {
                const std::string expected = FileData(node.path.c_str());
                EXPECT_EQ(expected.size(), node.size) << node.path.c_str();
                // An empty node has no bytes to read; its size was compared just above.
                if (node.size != 0)
                {
                    // Comparing inside EXPECT_TRUE keeps a mismatch from printing up to 200000
                    // bytes of data; the path in the message says which node it was.
                    EXPECT_TRUE(expected == ReadRange(*reader, node.offset, node.size)) << node.path.c_str();
                }
            }
            if (legacyDirectory)
            {
                // Compares the whole data space from offset 0, so bytes that belong to no node
                // have to survive the rewrite as well.
                EXPECT_EQ(LegacyDataSpace(kFiles), ReadRange(*reader, 0, reader->GetDataSpaceSize()));
            }
            reader->CloseStorage();
        }
    };
}

// [SECTION] Sources and targets

struct ConversionCase
{
    Source source;
    // The compression handed to OpenOutput, as a kCompression value.
    int target;
    size_t piece;
    bool threaded;
};

// The parameter interface is added on its own because ConverterTest already brings in the gtest
// Test base; TestWithParam would bring in a second one.
class ConverterConversionTest : public ConverterTest, public ::testing::WithParamInterface<ConversionCase>
{
};

TEST_P(ConverterConversionTest, TheOutputIsACopyOrARewriteThatReadsBack)
{
    const ConversionCase& c = GetParam();
    // Turns a feeder and converter thread waiting on each other into a failure instead of a test
    // run that hangs.
    threads_test::Watchdog watchdog("a conversion", 120);
    const std::string source = BuildSource(c.source);
    RecordingListener listener(OutputPath(), c.target);
    filetest::LogCapture log;
    ArchiveStorageConverter converter(&listener, c.threaded);
    const int fed = FeedAll(converter, source, c.piece);
    // Starts at a value other than 0, so the check after Finish proves that Finish wrote the
    // result. It is checked ahead of the branch below and so covers failed conversions too.
    uint32_t crc = 7;
    const bool finished = converter.Finish(&crc);
    EXPECT_EQ(0u, crc);

    if (c.source == kLegacyBlockForm)
    {
        EXPECT_FALSE(finished) << "the legacy block form is read in place only";
        EXPECT_TRUE(listener.events.empty());
        // Without a thread, Feed itself converts and can report the refusal. With one, the whole
        // source may have been taken before the other thread gets to refuse it, so Finish alone is
        // held to the result there.
        if (!c.threaded)
        {
            EXPECT_EQ(-1, fed);
        }
        return;
    }
    // 1 is an acceptable answer here: with pieces of one byte the early calls have nothing to
    // convert yet. Only -1 means failure.
    EXPECT_NE(-1, fed);
    ASSERT_TRUE(finished);
    // gtest evaluates the streamed message only when the check fails, so front() is not reached on
    // an empty log.
    EXPECT_TRUE(log.entries.empty()) << log.entries.front().message;
    EXPECT_FLOAT_EQ(1.0f, converter.GetProgress());

    ReaderHandle output;
    ASSERT_EQ(0, output->Open(OutputPath().c_str(), 0));
    const ArchiveBlockList& blocks = output->GetBlocks();
    // The file is closed before it is opened again for the comparisons below. The header is still
    // asked of this reader afterwards, so it has to stay available past CloseStorage.
    output->CloseStorage();
    // Of the pairs that can succeed, this is the only one whose blocks already have the target's
    // codec. The others have to decompress, compress, or both.
    const bool copied = c.source == kLz4Chunks && c.target == kCompressionLz4;
    if (copied)
    {
        EXPECT_TRUE(source == filetest::ReadAll(OutputPath())) << "copied byte for byte";
    }
    else if (c.target == kCompressionNone)
    {
        // A stored target gives a single block, whatever chunk size was asked for. The assert
        // protects the index on the next line.
        ASSERT_EQ(1u, blocks.size());
        EXPECT_EQ(0x40, blocks[0].flags);
        EXPECT_EQ(0xC0u, output->GetHeader().flags);
    }
    else
    {
        ASSERT_FALSE(blocks.empty());
        for (size_t i = 0; i < blocks.size(); ++i)
        {
            // Every block but the last must be full. 290000 bytes, for example, split into 131072,
            // 131072 and a rest of 27856.
            if (i + 1 < blocks.size())
            {
                EXPECT_EQ(kChunk, blocks[i].uncompressedSize) << i;
            }
            EXPECT_FALSE(blocks[i].IsStreamed());
            // A block may also be stored (0) inside an LZ4 output, so both answers pass.
            EXPECT_TRUE(blocks[i].GetCompression() == kCompressionLz4 || blocks[i].GetCompression() == 0);
        }
        EXPECT_EQ(0xC0u, output->GetHeader().flags);
    }
    ExpectOutputReadsBack(c.source == kWebLegacy || c.source == kRaw);

    // An assert, because the two lines below index the list. The exact count also rules out a
    // repeated callback.
    ASSERT_EQ(2u, listener.events.size());
    EXPECT_EQ("CreateOutput", listener.events[0]);
    EXPECT_EQ("DirectoryParsed", listener.events[1]);
    // In the compressed legacy stream the directory emerges only as data is converted, so it is
    // still unknown when the output is created. The other forms that get this far know it by then.
    EXPECT_EQ(c.source != kWebLegacy, listener.directoryKnownAtCreate);
    if (c.source == kWebLegacy)
    {
        EXPECT_GT(listener.progressAtDirectory, 0.0f) << "the legacy directory is found while converting";
    }
    EXPECT_EQ(kFiles.size(), listener.nodesAtDirectory);
    // The estimate is made before any output exists, so it must be an upper bound: equal or too
    // high passes, one byte too low fails.
    EXPECT_GE(listener.estimate, filetest::ReadAll(OutputPath()).size());
}

// Crosses six source and target pairs with three piece sizes and both threading modes, which makes
// 6 x 3 x 2 = 36 conversions.
std::vector<ConversionCase> ConversionCases()
{
    std::vector<ConversionCase> cases;
    const std::pair<Source, int> pairs[] = {
        { kLz4Chunks, kCompressionLz4 }, { kLz4Chunks, kCompressionNone }, { kWebLegacy, kCompressionLz4 },
        { kLzmaStream, kCompressionLz4 }, { kRaw, kCompressionLz4 }, { kLegacyBlockForm, kCompressionLz4 },
    };
    for (const auto& pair : pairs)
        for (size_t piece : { size_t(1), size_t(7), size_t(65536) })
            for (bool threaded : { false, true })
                cases.push_back({ pair.first, pair.second, piece, threaded });
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Forms, ConverterConversionTest, ::testing::ValuesIn(ConversionCases()),
                         [](const ::testing::TestParamInfo<ConversionCase>& info) {
                             // gtest needs a unique name for each case, built from letters, digits
                             // and underscores. All four fields go in for that reason, as in
                             // WebLegacy_To2_Pieces7_Threaded.
                             return std::string(kSourceNames[info.param.source]) + "_To" +
                                    std::to_string(info.param.target) + "_Pieces" + std::to_string(info.param.piece) +
                                    (info.param.threaded ? "_Threaded" : "_Unthreaded");
                         });

TEST_F(ConverterTest, TheTargetDecidesBetweenCopyAndRewrite)
{
    // The rewrite field is the expected answer: false where the blocks already suit the target.
    // High-compression LZ4 (3) counts as LZ4 (2), and being one stream does not by itself force a
    // rewrite when the data is stored and stays stored.
    struct Case { const char* what; CurrentArchive archive; int target; bool rewrite; };
    const Case cases[] = {
        { "LZ4 chunks to LZ4", MakeCurrent(kFiles, kChunk, 2), 2, false },
        { "LZ4 high-compression chunks to LZ4", MakeCurrent(kFiles, kChunk, 3), 2, false },
        { "LZ4 chunks to stored", MakeCurrent(kFiles, kChunk, 2), 0, true },
        { "stored chunks to stored", MakeCurrent(kFiles, kChunk, 0), 0, false },
        { "stored chunks to LZ4", MakeCurrent(kFiles, kChunk, 0), 2, true },
        { "a stored stream to stored", MakeCurrent(kFiles, 400000, 0, true), 0, false },
        { "an LZMA stream to LZ4", MakeCurrent(kFiles, 400000, 1, true), 2, true },
        { "LZMA chunks to LZ4", MakeCurrent(kFiles, kChunk, 1), 2, true },
    };
    for (const Case& c : cases)
    {
        ReaderHandle reader;
        ASSERT_EQ(0, OpenBytes(*reader, BuildCurrent(c.archive).bytes)) << c.what;
        // A static question put to an opened reader; no converter or output takes part.
        EXPECT_EQ(c.rewrite, ArchiveStorageConverter::NeedsRecompression(*reader, c.target)) << c.what;
        reader->CloseStorage();
    }
}

// [SECTION] When the header is read

TEST_F(ConverterTest, TwelveBytesOrFewerNeverReadAHeader)
{
    const std::string source = BuildSource(kLz4Chunks);
    // 12 is the largest count that must not trigger a header read, and 1 the smallest that feeds
    // anything.
    for (size_t fed : { size_t(1), size_t(12) })
    {
        RecordingListener listener(OutputPath(), kCompressionLz4);
        filetest::LogCapture log;
        ArchiveStorageConverter converter(&listener, false);
        EXPECT_EQ(1, FeedAll(converter, source, 1, fed));
        EXPECT_FALSE(converter.Finish(nullptr)) << "the data ended early";
        EXPECT_TRUE(listener.events.empty());
        // Until the header is read the getters answer 0 or null, so callers can ask for them at
        // any time after construction.
        EXPECT_EQ(0u, converter.GetArchiveSize());
        EXPECT_EQ(0.0f, converter.GetProgress());
        EXPECT_EQ(0u, converter.EstimateOutputSize());
        EXPECT_EQ(nullptr, converter.GetNodes());
        EXPECT_TRUE(log.entries.empty());
    }
}

TEST_F(ConverterTest, AnArchiveSmallerThanARingBlockConvertsAtFinish)
{
    const std::vector<FileSpec> files = { { "small", CompressibleData(5000, 4), 0 } };
    const std::string source = BuildCurrent(MakeCurrent(files, 4096, kCompressionLz4)).bytes;
    // 32768 is the size of a ring block. The assert guards the premise: a larger source would fill
    // a block and start converting during Feed.
    ASSERT_LT(source.size(), 32768u);
    RecordingListener listener(OutputPath(), kCompressionLz4);
    ArchiveStorageConverter converter(&listener, false);
    EXPECT_EQ(1, FeedAll(converter, source, 100)) << "nothing is readable before a block fills";
    EXPECT_TRUE(listener.events.empty());
    // Finish hands over the partly filled block, so header, both callbacks and data are all dealt
    // with inside this call.
    ASSERT_TRUE(converter.Finish(nullptr));
    EXPECT_EQ(source.size(), listener.archiveSize);
    // The source has chunks of 4096 while the listener asks for kChunk. A copy keeps the source's
    // blocks as they are, so the output is still identical.
    EXPECT_TRUE(source == filetest::ReadAll(OutputPath()));
}

TEST_F(ConverterTest, BlocksInfoAtTheEndWaitsForTheWholeArchive)
{
    for (bool threaded : { false, true })
    {
        CurrentArchive archive = MakeCurrent(kFiles, kChunk, kCompressionLz4);
        archive.blocksInfoAtEnd = true;
        const std::string source = BuildCurrent(archive).bytes;
        RecordingListener listener(OutputPath(), kCompressionNone);
        ArchiveStorageConverter converter(&listener, threaded);
        // Holds back the very last byte. The blocks info then stays incomplete, and neither
        // callback may have run.
        FeedAll(converter, source, 4096, source.size() - 1);
        // Give a thread every chance to start early.
        if (threaded)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(listener.events.empty()) << "threaded " << threaded;
        EXPECT_NE(-1, converter.Feed(source.data() + source.size() - 1, 1));
        ASSERT_TRUE(converter.Finish(nullptr)) << "threaded " << threaded;
        EXPECT_EQ(2u, listener.events.size());
        ExpectOutputReadsBack(false);
    }
}

TEST_F(ConverterTest, FinishingBeforeTheLastByteFails)
{
    for (bool threaded : { false, true })
    {
        // One source that is copied and one that is rewritten, so both paths have to notice the
        // missing byte.
        for (Source source : { kLz4Chunks, kWebLegacy })
        {
            const std::string bytes = BuildSource(source);
            RecordingListener listener(OutputPath(), kCompressionLz4);
            filetest::LogCapture log;
            ArchiveStorageConverter converter(&listener, threaded);
            // Feeding cannot tell that data is missing, since more could still come; the shortage
            // is reported by Finish.
            EXPECT_NE(-1, FeedAll(converter, bytes, 65536, bytes.size() - 1));
            EXPECT_FALSE(converter.Finish(nullptr)) << kSourceNames[source] << " threaded " << threaded;
            EXPECT_FALSE(converter.Finish(nullptr)) << "once only";
            EXPECT_EQ(-1, converter.Feed("x", 1)) << "nothing is taken after the end";
        }
    }
}

// [SECTION] Refusals and failures

TEST_F(ConverterTest, AListenerThatRefusesStopsTheConversion)
{
    struct Case { bool acceptOutput; bool acceptDirectory; size_t events; };
    // Refusing the output leaves one event, as the directory is not announced after that. Refusing
    // the directory leaves two, with the output already open.
    const Case cases[] = { { false, true, 1 }, { true, false, 2 } };
    for (const Case& c : cases)
    {
        for (bool threaded : { false, true })
        {
            const std::string source = BuildSource(kLzmaStream);
            RecordingListener listener(OutputPath(), kCompressionLz4);
            listener.acceptOutput = c.acceptOutput;
            listener.acceptDirectory = c.acceptDirectory;
            ArchiveStorageConverter converter(&listener, threaded);
            const int fed = FeedAll(converter, source, 65536);
            // A converter thread may refuse after the last piece was taken, so -1 from Feed is
            // required only without a thread.
            if (!threaded)
            {
                EXPECT_EQ(-1, fed);
            }
            EXPECT_FALSE(converter.Finish(nullptr));
            EXPECT_EQ(c.events, listener.events.size());
        }
    }
}

TEST_F(ConverterTest, ARewriteThatCannotKeepEveryNodeFails)
{
    // The reader takes overlapping nodes and repeated paths; the writer refuses both, so a
    // rewrite would lose a node. A copy keeps the directory as it is.
    struct Case { const char* name; uint64_t secondOffset; const char* secondPath; const char* refusal; };
    // The first node covers bytes 0 to 300. An offset of 44 puts the second at 44 to 5044, inside
    // it. An offset of 300 puts it at 300 to 5300, touching but not overlapping, so the repeated
    // path is the only conflict.
    const Case cases[] = {
        { "overlap", 44, "CAB-e/noise", "Node 'CAB-e/noise' overlaps with existing node 'CAB-e/CAB-e' in the archive" },
        { "repeat", 300, "CAB-e/CAB-e", "Node 'CAB-e/CAB-e' already exists in the archive" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CurrentArchive archive;
        // 5300 bytes hold the furthest node end of the two cases, 300 + 5000. The block is stored,
        // so a stored target can copy it while LZ4 forces the rewrite.
        archive.blocks.push_back({ RandomData(5300, 3), kCompressionNone, true });
        archive.nodes.push_back({ "CAB-e/CAB-e", 0, 300, 4 });
        archive.nodes.push_back({ c.secondPath, c.secondOffset, 5000, 4 });
        const std::string source = BuildCurrent(archive).bytes;
        {
            RecordingListener listener(OutputPath(), kCompressionLz4);
            filetest::LogCapture log;
            ArchiveStorageConverter converter(&listener, false);
            // The source is smaller than one ring block, so the conversion, and with it the
            // refusal, waits for Finish.
            EXPECT_NE(-1, FeedAll(converter, source, 65536));
            EXPECT_FALSE(converter.Finish(nullptr));
            EXPECT_EQ(1, log.Count(kLogTypeError, c.refusal));
        }
        {
            RecordingListener listener(OutputPath(), kCompressionNone);
            ArchiveStorageConverter converter(&listener, false);
            EXPECT_NE(-1, FeedAll(converter, source, 65536));
            ASSERT_TRUE(converter.Finish(nullptr));
            EXPECT_TRUE(source == filetest::ReadAll(OutputPath()));
        }
    }
}

TEST_F(ConverterTest, AThreadedFailureLetsTheFeederGo)
{
    threads_test::Watchdog watchdog("a feeder after a failure", 60);
    const std::string source = BuildSource(kLzmaStream);
    // The refusal comes late, once the feeder has filled the bounded ring and waits for room.
    class SlowRefusal : public RecordingListener
    {
    public:
        using RecordingListener::RecordingListener;
        bool DirectoryParsed(ArchiveStorageConverter& converter, ArchiveStorageReader& reader) override
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            // Called to record the event; its answer is dropped, as this listener refuses in any
            // case.
            RecordingListener::DirectoryParsed(converter, reader);
            return false;
        }
    } listener(OutputPath(), kCompressionLz4);
    ArchiveStorageConverter converter(&listener, true);
    int last = 0;
    // One pass of the archive may be too small to fill the ring, so the same bytes go in again and
    // again until Feed answers -1. The round limit ends the loop if that answer does not come.
    for (int round = 0; round < 5000 && last != -1; ++round)
        last = FeedAll(converter, source, 65536);
    EXPECT_EQ(-1, last);
    EXPECT_EQ(2u, listener.events.size());
    EXPECT_EQ(-1, converter.Feed(source.data(), 100)) << "and every later feed";
    EXPECT_FALSE(converter.Finish(nullptr));
}

TEST_F(ConverterTest, AFailingCloseOfTheCopyIsReported)
{
    // Declared before the converter, so it is destroyed after it and still exists for any file the
    // converter has open. It must be mounted before the output is opened.
    filetest::FaultInjectingHandler handler(m_Root);
    MountForTest(handler);
    // The source is fed from memory, so the first close the handler sees is that of the output.
    handler.FailNth(handler.kClose, 1);
    const std::string source = BuildSource(kLz4Chunks);
    RecordingListener listener(OutputPath(), kCompressionLz4);
    filetest::LogCapture log;
    ArchiveStorageConverter converter(&listener, false);
    // All data is written without trouble. The failure shows up at the close, so Finish has to
    // pass it on.
    EXPECT_NE(-1, FeedAll(converter, source, 65536));
    EXPECT_FALSE(converter.Finish(nullptr));
    EXPECT_EQ(1, log.Count(kLogTypeError, "Failed to close archive file after conversion"));
}

TEST_F(ConverterTest, AnOutputThatCannotBeOpenedStopsTheConversion)
{
    const std::string source = BuildSource(kLz4Chunks);
    RecordingListener listener(Path("no/such/folder/__data"), kCompressionLz4);
    filetest::LogCapture log;
    ArchiveStorageConverter converter(&listener, false);
    // The header is read on the feeding thread here, so the failed open comes straight back
    // through Feed.
    EXPECT_EQ(-1, FeedAll(converter, source, 65536));
    EXPECT_FALSE(listener.outputOpened);
    EXPECT_EQ(1, log.Count(kLogTypeError, "Unable to open archive file for writing: '" + Path("no/such/folder/__data") + "'"));
}

TEST_F(ConverterTest, AnUnknownSignatureFails)
{
    std::string source = BuildSource(kLz4Chunks);
    // Spoils the signature and leaves every other byte valid, so nothing else can be the cause of
    // the failure.
    source[0] = 'X';
    RecordingListener listener(OutputPath(), kCompressionLz4);
    ArchiveStorageConverter converter(&listener, false);
    EXPECT_EQ(-1, FeedAll(converter, source, 65536));
    EXPECT_EQ(-1, converter.Feed("x", 1)) << "stopped for good";
    EXPECT_FALSE(converter.Finish(nullptr));
}

// [SECTION] The ring's bound

TEST_F(ConverterTest, AThreadedRewriteHoldsNoMoreThanTheRingsLimit)
{
    threads_test::Watchdog watchdog("a bounded conversion", 120);
    LegacyStream stream;
    stream.formatVersion = 5;
    // 3145728 bytes of random data hardly compress, which keeps the archive well above the ring's
    // bound.
    stream.files = { { "big", RandomData(3 << 20, 5), 4 } };
    const std::string source = BuildLegacyStream(stream);
    RecordingListener listener(OutputPath(), kCompressionLz4);
    ArchiveStorageConverter converter(&listener, true);
    // The header comes first, as in a download; from then on the feeder goes flat out.
    ASSERT_EQ(0, converter.Feed(source.data(), 65536));
    // The limit is read in CreateOutput once the output is open. Feeding at full speed before that
    // would measure the ring without the bound under test.
    ASSERT_TRUE(threads_test::WaitUntil([&] { return converter.IsOutputOpen(); }));
    uint32_t most = converter.GetRingAllocatedBlocks();
    for (size_t at = 65536; at < source.size(); at += 65536)
    {
        // Must be 0 each time: a full ring makes the feeder wait and does not turn into an error.
        // The explicit size_t is needed because the literal 65536 is an int.
        ASSERT_EQ(0, converter.Feed(source.data() + at, std::min<size_t>(65536, source.size() - at)));
        // Sampled after each piece, so the figure is the highest count seen between feeds.
        most = std::max(most, converter.GetRingAllocatedBlocks());
    }
    ASSERT_TRUE(converter.Finish(nullptr));
    // A streamed source: the bound is three of its largest blocks (or a chunk), twice over.
    const uint64_t span = std::max<uint64_t>(3ull * listener.maxBlockSize, kChunk);
    // With a largest block of 100000 bytes the span is 300000, and 600000 / 32768 + 2 gives 20
    // ring blocks. When kChunk is the larger term the result is 262144 / 32768 + 2 = 10.
    EXPECT_EQ(span * 2 / 32768 + 2, listener.ringLimit);
    EXPECT_LE(most, listener.ringLimit);
    // Without this the check above would mean little: a ring with room for the whole archive could
    // not exceed its limit.
    EXPECT_LT(uint64_t(listener.ringLimit) * 32768, source.size()) << "the bound is below the archive";
}

// [SECTION] The signature probe

TEST(ArchiveSignatureProbe, OnlyTheFourSignaturesAnswerTrue)
{
    // Cases with a NUL inside give their length explicitly, because a string built from a plain
    // literal stops at the first NUL. The last one tests exactly that: its text ends after Morva.
    struct Case { std::string bytes; bool expected; };
    const Case cases[] = {
        { std::string("MorvaFS\0rest", 12), true },
        { std::string("MorvaWeb\0", 9), true },
        { std::string("MorvaRaw\0", 9), true },
        { "MorvaArchive", true },  // twelve characters, no NUL needed
        { std::string("MorvaArchive\0", 13), true },
        { "MorvaArchiveX", true },  // no more than twelve characters are read
        { "MorvaArchiv", false },
        { "MorvaFS", true },       // the end of the data ends the text as a NUL does
        { "MorvaX", false },
        { "M", false },
        { "", false },
        { std::string("Morva\0FS", 8), false },
    };
    for (const Case& c : cases)
    {
        // A copy that is not const, since data() on the const case would give a const pointer. It
        // is declared before the accessor and so outlives it.
        std::string bytes = c.bytes;
        FileAccessor accessor;
        // The empty case must open too, so that its false answer comes from the probe and not from
        // a failed open.
        ASSERT_TRUE(accessor.Open(CreateBufferFileEntry(kMemTest, kFileOpenRead, bytes.data(), bytes.size(), false), kFileOpenRead));
        EXPECT_EQ(c.expected, IsArchiveSignature(accessor)) << c.bytes;
        accessor.Close();
    }
}

}  // namespace archive_storage_converter_tests
