// Block compression by type code: the factories, LZ4 raw blocks checked against the library
// called directly, and LZMA decoding of fixtures made here with liblzma's encoders (raw
// LZMA1 with the 5 property bytes prepended, and the alone format without its 8 length
// bytes), one-shot and streamed.
#include <gtest/gtest.h>

#include <lz4.h>
#include <lzma.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Tests/MemoryTestSupport.h"
#include "Runtime/Core/Utilities/Compression.h"
#include "Runtime/Core/Utilities/LzmaDecompressor.h"

namespace compression_tests
{

using memory_test::OutputCapture;

namespace
{
    // Buffers in these tests are byte vectors: size() serves as the capacity offered to a codec,
    // and each is resized to the reported length before whole vectors are compared.
    typedef std::vector<uint8_t> Bytes;

    // [SECTION] Fixtures
    // Text runs (compressible, with repeats far apart), random binary and small integer
    // tables, interleaved the way asset payloads look.
    Bytes MakeMixedData(size_t size, uint32_t seed)
    {
        // Each entry is a null-terminated string, because the copy loop below stops at the zero
        // byte and not at a stored length.
        static const char* const kWords[] = { "transform", "material", "mesh ", "texture", "shader", "\n",
                                              "position", "rotation", "scale", "0.5", "1.0", "name: " };
        // The C++ standard fixes the output of mt19937 for a given seed. Drawing with % and casts,
        // not with a std distribution, keeps the bytes the same across standard libraries, so one
        // size and seed always name one buffer.
        std::mt19937 random(seed);
        Bytes data;
        data.reserve(size);
        while (data.size() < size)
        {
            // A run has 16 to 2063 steps. For kind 0 a step appends a whole word, so such a run
            // can be several times longer in bytes than the other two kinds. Both loops test the
            // size, which cuts the last run, or even the last word, so that exactly size bytes
            // come back; size 0 gives an empty buffer.
            const uint32_t kind = random() % 3;
            const size_t run = 16 + random() % 2048;
            for (size_t i = 0; i < run && data.size() < size; ++i)
            {
                if (kind == 0)
                {
                    const char* word = kWords[random() % (sizeof(kWords) / sizeof(kWords[0]))];
                    for (const char* c = word; *c != 0 && data.size() < size; ++c)
                        data.push_back((uint8_t)*c);
                }
                else if (kind == 1)
                    data.push_back((uint8_t)random());
                else
                    data.push_back((uint8_t)((i * 7) & 0x3F));
            }
        }
        return data;
    }

    enum LzmaFixtureKind
    {
        kRawWithEndMark,     // raw LZMA1 encoder: always writes the end mark
        kRawWithoutEndMark,  // raw LZMA1 with extended options: no end mark
        kAloneStripped,      // alone format with the 8 length bytes removed
    };

    struct LzmaShape
    {
        uint32_t lc, lp, pb, dictionary;
    };

    // Whatever the kind, the result has one layout: 5 property bytes, then the raw LZMA1 data
    // starting at offset 5. Tests rely on that offset when they split off the header or patch
    // bytes in it.
    Bytes EncodeLzma(const Bytes& data, LzmaFixtureKind kind, LzmaShape shape)
    {
        lzma_options_lzma options;
        // The preset fills in the match finder, search depth and the other encoder settings, so it
        // has to run before the shape overrides its four fields. Called afterwards it would put
        // its own values back.
        lzma_lzma_preset(&options, 6);
        options.lc = shape.lc;
        options.lp = shape.lp;
        options.pb = shape.pb;
        options.dict_size = shape.dictionary;
        // These fields matter for the extended filter. With no flag set, that encoder leaves out
        // the end mark, which is what makes kRawWithoutEndMark differ from kRawWithEndMark.
        options.ext_flags = 0;
        options.ext_size_low = options.ext_size_high = 0;

        // The encoder gets one call and must finish in it, so the buffer has to hold the worst
        // case. Half as much again covers data that does not compress, and the constant covers
        // tiny inputs: 37 bytes of data get 37 + 18 + 1024 = 1079.
        Bytes out(data.size() + data.size() / 2 + 1024);
        size_t header = 0;
        lzma_stream stream = LZMA_STREAM_INIT;
        if (kind == kAloneStripped)
        {
            EXPECT_EQ(lzma_alone_encoder(&stream, &options), LZMA_OK);
        }
        else
        {
            // A raw encoder emits no header, so the properties are written by hand into the first
            // 5 bytes and the stream is pointed behind them. The LZMA_VLI_UNKNOWN entry ends a
            // filter chain.
            const lzma_filter lzma1[2] = { { LZMA_FILTER_LZMA1, &options }, { LZMA_VLI_UNKNOWN, nullptr } };
            EXPECT_EQ(lzma_properties_encode(lzma1, out.data()), LZMA_OK);
            header = 5;
            const lzma_filter filters[2] = { { kind == kRawWithEndMark ? LZMA_FILTER_LZMA1 : LZMA_FILTER_LZMA1EXT, &options },
                                             { LZMA_VLI_UNKNOWN, nullptr } };
            EXPECT_EQ(lzma_raw_encoder(&stream, filters), LZMA_OK);
        }
        stream.next_in = data.data();
        stream.avail_in = data.size();
        stream.next_out = out.data() + header;
        stream.avail_out = out.size() - header;
        EXPECT_EQ(lzma_code(&stream, LZMA_FINISH), LZMA_STREAM_END);
        // total_out counts from next_out, which began after the header, so the header length is
        // added back. It must be read before lzma_end, the last use of the stream.
        out.resize(header + stream.total_out);
        lzma_end(&stream);
        if (kind == kAloneStripped)
        {
            // The alone header is 13 bytes: 1 for lc, lp and pb, 4 for the dictionary size, 8 for
            // the uncompressed size. Erasing offsets 5 to 12 moves the data from offset 13 to
            // offset 5, as in the raw kinds. The size check keeps the erase inside the vector.
            EXPECT_GE(out.size(), 13u);
            out.erase(out.begin() + 5, out.begin() + 13);
        }
        return out;
    }

    // These values pack into the first property byte as (pb * 5 + lp) * 9 + lc = (2 * 5 + 0) * 9 +
    // 3 = 93. The 1 MiB dictionary is larger than any data encoded with this shape here, so the
    // window does not have to wrap.
    const LzmaShape kDefaultShape = { 3, 0, 2, 1 << 20 };

    // What liblzma consumes itself decoding the whole block into a destination of
    // capacity bytes: the independent check of the reported source size.
    size_t DirectLzmaConsumed(const Bytes& block, size_t capacity)
    {
        lzma_filter filter = { LZMA_FILTER_LZMA1, nullptr };
        // Reads the 5 property bytes back into a newly allocated options structure. The null
        // allocator means it comes from malloc, which is why plain free releases it once the
        // decoder has been set up.
        EXPECT_EQ(lzma_properties_decode(&filter, nullptr, block.data(), 5), LZMA_OK);
        const lzma_filter filters[2] = { filter, { LZMA_VLI_UNKNOWN, nullptr } };
        lzma_stream stream = LZMA_STREAM_INIT;
        EXPECT_EQ(lzma_raw_decoder(&stream, filters), LZMA_OK);
        free(filter.options);
        Bytes out(capacity);
        stream.next_in = block.data() + 5;
        stream.avail_in = block.size() - 5;
        stream.next_out = out.data();
        stream.avail_out = out.size();
        // LZMA_RUN makes no demand that the stream end here. With a destination of exactly the
        // data size, decoding may stop because the output is full, before an end mark is read, so
        // LZMA_OK is as good a result as LZMA_STREAM_END.
        const lzma_ret ret = lzma_code(&stream, LZMA_RUN);
        EXPECT_TRUE(ret == LZMA_OK || ret == LZMA_STREAM_END) << ret;
        // The count leaves out the 5 property bytes, since next_in started behind them. A caller
        // comparing it with a size that covers the whole block adds 5.
        const size_t consumed = (size_t)stream.total_in;
        lzma_end(&stream);
        return consumed;
    }

    // Deletes the codec at scope end, also when an ASSERT returns early from the test. The label
    // must be the one given to the factory. Copying is disabled because two owners would delete
    // the same codec.
    template<class Codec>
    struct Owned
    {
        Owned(Codec* c, MemLabelIdentifier l) : codec(c), label(l) {}
        ~Owned() { MORVA_DELETE(codec, label); }
        Owned(const Owned&) = delete;
        Owned& operator=(const Owned&) = delete;
        Codec* operator->() const { return codec; }
        Codec* codec;
        MemLabelIdentifier label;
    };

    // Ties a stream context to a scope. The decompressor is borrowed and must outlive this object,
    // since the destructor calls it. In the tests the Owned codec is a fixture member, so it
    // outlives any local context.
    struct StreamContext
    {
        explicit StreamContext(IDecompressor* d) : decompressor(d) { EXPECT_TRUE(decompressor->CreateStreamContext(context)); }
        ~StreamContext() { decompressor->DestroyStreamContext(context); }
        StreamContext(const StreamContext&) = delete;
        StreamContext& operator=(const StreamContext&) = delete;
        IDecompressor* decompressor;
        DecompressionStreamContext* context = nullptr;
    };

    // Feeds block in random pieces (1 B to 64 KiB, small ones common; the first at least
    // the 5 header bytes) into 64 KiB windows, as an archive reader does, until the end mark
    // or expectedSize bytes. False on a failed call or one that makes no progress.
    bool DecodeInPieces(IDecompressor& decompressor, const Bytes& block, size_t expectedSize, uint32_t seed, Bytes& out)
    {
        const size_t kWindow = 64 * 1024;
        std::mt19937 random(seed);
        DecompressionStreamContext* context = nullptr;
        if (!decompressor.CreateStreamContext(context))
            return false;
        out.clear();
        Bytes window(kWindow);
        size_t windowFill = 0, position = 0, pieceEnd = 0;
        int idleCalls = 0;
        bool ok = true;
        for (;;)
        {
            // A new piece is cut once the previous one is fully consumed. Input the decoder left
            // over, for instance because the window was full, is therefore offered again on the
            // next turn, with position marking how far it got.
            if (position == pieceEnd && pieceEnd < block.size())
            {
                // The shift is 0 to 16, so the upper bound of a piece is a power of two from 1 to
                // 65536. A shift of 4 gives 1 to 16 bytes. Choosing the bound first makes short
                // pieces far more frequent than a flat draw over 64 KiB would.
                size_t piece = 1 + random() % ((size_t)1 << (random() % 17));
                // A first call with fewer than 5 bytes is refused, so a shorter first piece would
                // fail the decode for a reason that has nothing to do with the split.
                if (pieceEnd == 0)
                    piece = std::max<size_t>(piece, 5);
                pieceEnd = std::min(block.size(), pieceEnd + piece);
            }
            // Both sizes go in as what is available and come back as what was used. The output
            // size is the free rest of the window, so the decoder cannot write past its end.
            size_t consumed = pieceEnd - position, produced = kWindow - windowFill;
            int status = -1;
            if (!decompressor.DecompressStream(context, block.data() + position, consumed, window.data() + windowFill,
                                               produced, kDecompressionFinishAny, &status))
            {
                ok = false;
                break;
            }
            position += consumed;
            windowFill += produced;
            // The window is emptied when it is full, when the end mark was seen, or when enough
            // bytes exist in total. In between, output gathers behind windowFill, so a call may
            // start at any offset in the window.
            if (windowFill == kWindow || status == kDecompressionStatusFinishedWithMark || out.size() + windowFill >= expectedSize)
            {
                out.insert(out.end(), window.begin(), window.begin() + windowFill);
                windowFill = 0;
            }
            // A marked stream can end by its mark, but an unmarked one has to end by the byte
            // count. With expectedSize 0 the loop ends after the first successful call.
            if (status == kDecompressionStatusFinishedWithMark || out.size() >= expectedSize)
                break;
            // One call without progress is tolerated, and a second in a row fails. Without this, a
            // block whose input ran out before expectedSize would loop forever, since there is no
            // further piece to offer. The loop is left by break, not return, so the context is
            // still destroyed.
            idleCalls = consumed == 0 && produced == 0 ? idleCalls + 1 : 0;
            if (idleCalls > 1)
            {
                ok = false;
                break;
            }
        }
        decompressor.DestroyStreamContext(context);
        return ok;
    }

    // [SECTION] Factories
    struct FactoryCase
    {
        // The requested code and the type reported by the codec are separate fields because they
        // can differ: code 3 yields a decompressor that reports type 2.
        int type;
        int compressorType;  // -1: none
        int decompressorType;
        const char* compressMessage;  // null: silent
        const char* decompressMessage;
    };

    TEST(CompressionFactoryTest, TypeCodesGiveTheirCodecOrTheirMessage)
    {
        // Code 0 is the silent case: both factories return null and log nothing. Codes 4 and -1
        // return null and log one error from each factory. Codes 1 and 3 can be decoded but not
        // compressed, so just their compressor side logs.
        const FactoryCase cases[] = {
            { 0, -1, -1, nullptr, nullptr },
            { 1, -1, 1, "Compressing this format (1) is not supported on this platform.", nullptr },
            { 2, 2, 2, nullptr, nullptr },
            { 3, -1, 2, "Compressing this format (3) is not supported on this platform.", nullptr },
            { 4, -1, -1, "Compressing this format (4) is not supported on this platform.",
              "Decompressing this format (4) is not supported on this platform." },
            { -1, -1, -1, "Compressing this format (-1) is not supported on this platform.",
              "Decompressing this format (-1) is not supported on this platform." },
        };
        for (const FactoryCase& c : cases)
        {
            SCOPED_TRACE(c.type);
            {
                // Each factory gets a capture of its own, in its own scope, so the count of one
                // message cannot include a line from the other factory or from the previous case.
                OutputCapture capture;
                ICompressor* compressor = CreateCompressor(c.type, kMemFile);
                EXPECT_EQ(compressor != nullptr, c.compressorType >= 0);
                if (compressor != nullptr)
                {
                    EXPECT_EQ(compressor->GetCompressionType(), c.compressorType);
                }
                // The codec is deleted before the log is examined, so the expected silence covers
                // its destruction too. The line is also reached with a null pointer, for codes
                // that have no compressor.
                MORVA_DELETE(compressor, kMemFile);
                if (c.compressMessage == nullptr)
                {
                    EXPECT_TRUE(capture.logs.empty());
                }
                else
                {
                    // This has to be an ASSERT: the next lines index logs[0], which would be out
                    // of range if nothing was logged.
                    ASSERT_EQ(capture.logs.size(), 1u);
                    EXPECT_EQ(capture.logs[0].message, c.compressMessage);
                    EXPECT_EQ(capture.logs[0].logType, kLogTypeError);
                }
            }
            {
                OutputCapture capture;
                IDecompressor* decompressor = CreateDecompressor(c.type, kMemFile);
                EXPECT_EQ(decompressor != nullptr, c.decompressorType >= 0);
                if (decompressor != nullptr)
                {
                    EXPECT_EQ(decompressor->GetCompressionType(), c.decompressorType);
                }
                MORVA_DELETE(decompressor, kMemFile);
                if (c.decompressMessage == nullptr)
                {
                    EXPECT_TRUE(capture.logs.empty());
                }
                else
                {
                    ASSERT_EQ(capture.logs.size(), 1u);
                    EXPECT_EQ(capture.logs[0].message, c.decompressMessage);
                    EXPECT_EQ(capture.logs[0].logType, kLogTypeError);
                }
            }
        }
    }

    TEST(CompressionFactoryTest, CodecsLiveInTheGivenLabel)
    {
        MemoryManager& manager = GetMemoryManager();
        BaseAllocator* objects = manager.GetAllocatorForLabel(kMemBaseObject);
        BaseAllocator* defaults = manager.GetAllocatorForLabel(kMemDefault);
        // If both labels shared one allocator, the ownership checks below could not tell the given
        // label from the default one.
        ASSERT_NE(objects, defaults);
        Owned<ICompressor> compressor(CreateCompressor(kCompressionLz4, kMemBaseObject), kMemBaseObject);
        Owned<IDecompressor> lzma(CreateDecompressor(kCompressionLzma, kMemBaseObject), kMemBaseObject);
        EXPECT_TRUE(objects->Owns(compressor.codec));
        EXPECT_TRUE(objects->Owns(lzma.codec));
        EXPECT_FALSE(defaults->Owns(lzma.codec));
        EXPECT_EQ((uintptr_t)lzma.codec % 16, 0u);
    }

    // [SECTION] LZ4
    TEST(Lz4CompressionTest, BlocksMatchTheLibraryAndDecodeWithBothCodes)
    {
        Owned<ICompressor> compressor(CreateCompressor(kCompressionLz4, kMemFile), kMemFile);
        Owned<IDecompressor> lz4(CreateDecompressor(kCompressionLz4, kMemFile), kMemFile);
        Owned<IDecompressor> lz4hc(CreateDecompressor(kCompressionLz4HC, kMemFile), kMemFile);
        // The sizes cover nothing, a single byte, a page, exactly 64 KiB, and a length well past
        // the 64 KiB that an LZ4 match can reach back.
        for (size_t size : { (size_t)0, (size_t)1, (size_t)4096, (size_t)65536, (size_t)1000003 })
        {
            SCOPED_TRACE(size);
            const Bytes data = MakeMixedData(size, (uint32_t)size + 1);
            const int bound = LZ4_compressBound((int)size);
            // LZ4's bound is size + size / 255 + 16. For 4096 that is 4096 + 16 + 16 = 4128, and
            // for 0 it is 16, so even an empty input gets a usable buffer.
            EXPECT_EQ(compressor->GetMaxCompressedSize(size), (size_t)bound);

            Bytes expected(bound), compressed(bound);
            expected.resize(LZ4_compress_default((const char*)data.data(), (char*)expected.data(), (int)size, bound));
            // The size argument is in and out: capacity before the call, bytes written after it.
            // Trimming to it lets the whole vectors be compared, which checks the length and the
            // contents together.
            size_t compressedSize = compressed.size();
            ASSERT_TRUE(compressor->Compress(data.data(), size, compressed.data(), compressedSize));
            compressed.resize(compressedSize);
            EXPECT_EQ(compressed, expected);

            if (size == 0)
                continue;  // an empty block decodes to nothing, which is a failure
            for (IDecompressor* decompressor : { lz4.codec, lz4hc.codec })
            {
                // The 16 spare bytes show that the reported size comes from decoding and is not
                // the capacity handed back.
                Bytes out(size + 16);
                size_t sourceSize = compressed.size(), produced = out.size();
                ASSERT_TRUE(decompressor->Decompress(compressed.data(), sourceSize, out.data(), produced));
                EXPECT_EQ(sourceSize, compressed.size());
                ASSERT_EQ(produced, size);
                out.resize(produced);
                EXPECT_EQ(out, data);
            }
        }
        // One past LZ4's input limit the bound is 0, so a caller must read 0 as an input that
        // cannot be compressed, not as an empty result.
        EXPECT_EQ(compressor->GetMaxCompressedSize((size_t)LZ4_MAX_INPUT_SIZE + 1), 0u);
    }

    TEST(Lz4CompressionTest, TooSmallDestinationsFail)
    {
        Owned<ICompressor> compressor(CreateCompressor(kCompressionLz4, kMemFile), kMemFile);
        Owned<IDecompressor> decompressor(CreateDecompressor(kCompressionLz4, kMemFile), kMemFile);
        const Bytes data = MakeMixedData(20000, 7);
        Bytes compressed(compressor->GetMaxCompressedSize(data.size()));
        size_t exact = compressed.size();
        ASSERT_TRUE(compressor->Compress(data.data(), data.size(), compressed.data(), exact));

        // The boundary is checked from both sides: one byte less than the compressed size fails,
        // exactly that size succeeds. The second run also rewrites the compressed buffer, which
        // the failed run may have partly overwritten, before it is decoded below.
        size_t capacity = exact - 1;
        EXPECT_FALSE(compressor->Compress(data.data(), data.size(), compressed.data(), capacity));
        capacity = exact;
        EXPECT_TRUE(compressor->Compress(data.data(), data.size(), compressed.data(), capacity));
        EXPECT_EQ(capacity, exact);

        Bytes out(data.size());
        size_t sourceSize = exact, produced = data.size() - 1;
        EXPECT_FALSE(decompressor->Decompress(compressed.data(), sourceSize, out.data(), produced));
        // A failed decode reports 0 bytes produced, so a caller that looks at the size alone does
        // not take a partial result for data.
        EXPECT_EQ(produced, 0u);
    }

    TEST(Lz4CompressionTest, SizesAboveTheLimitAreRefusedAndTheLimitIsAccepted)
    {
        Owned<ICompressor> compressor(CreateCompressor(kCompressionLz4, kMemFile), kMemFile);
        Owned<IDecompressor> decompressor(CreateDecompressor(kCompressionLz4, kMemFile), kMemFile);
        const Bytes data = MakeMixedData(3000, 9);
        Bytes compressed(compressor->GetMaxCompressedSize(data.size()));
        size_t compressedSize = compressed.size();
        ASSERT_TRUE(compressor->Compress(data.data(), data.size(), compressed.data(), compressedSize));
        Bytes out(data.size());

        // The buffers are small: a refused size must fail before anything is touched.
        size_t capacity = 0x7FFFFFFF;
        EXPECT_FALSE(compressor->Compress(data.data(), data.size(), compressed.data(), capacity));
        capacity = compressed.size();
        // Here the source length is the refused value while the capacity is a real one, so the two
        // limits are tested independently.
        EXPECT_FALSE(compressor->Compress(data.data(), 0x7FFFFFFF, compressed.data(), capacity));

        size_t sourceSize = 0x7FFFFFFF, produced = out.size();
        EXPECT_FALSE(decompressor->Decompress(compressed.data(), sourceSize, out.data(), produced));
        // Sizes are overwritten by the calls, so each is set again before it is used. This time
        // the source size is valid and the destination size is the one that must be refused.
        sourceSize = compressedSize;
        produced = 0x7FFFFFFF;
        EXPECT_FALSE(decompressor->Decompress(compressed.data(), sourceSize, out.data(), produced));

        // 0x7FFFFFFE is allowed: a sound block writes only what it decodes.
        produced = 0x7FFFFFFE;
        EXPECT_TRUE(decompressor->Decompress(compressed.data(), sourceSize, out.data(), produced));
        EXPECT_EQ(produced, data.size());
        EXPECT_EQ(out, data);
    }

    TEST(Lz4CompressionTest, MalformedBlocksAndStreamCallsFail)
    {
        Owned<ICompressor> compressor(CreateCompressor(kCompressionLz4, kMemFile), kMemFile);
        Owned<IDecompressor> decompressor(CreateDecompressor(kCompressionLz4, kMemFile), kMemFile);
        const Bytes data = MakeMixedData(5000, 11);
        Bytes compressed(compressor->GetMaxCompressedSize(data.size()));
        size_t compressedSize = compressed.size();
        ASSERT_TRUE(compressor->Compress(data.data(), data.size(), compressed.data(), compressedSize));

        Bytes out(data.size());
        // Half a block breaks off before its closing literals, so the decoder cannot end properly.
        // The output buffer has full size, which leaves the missing input as the reason for the
        // failure.
        size_t truncated = compressedSize / 2, produced = out.size();
        EXPECT_FALSE(decompressor->Decompress(compressed.data(), truncated, out.data(), produced));
        EXPECT_EQ(produced, 0u);

        // The pointer starts as a non-null dummy so that the check after the call means something:
        // a failed create must set it to null, not leave the old value in place.
        CompressionStreamContext* compressContext = reinterpret_cast<CompressionStreamContext*>(&produced);
        EXPECT_FALSE(compressor->CreateStreamContext(compressContext));
        EXPECT_EQ(compressContext, nullptr);
        size_t in = data.size(), room = compressed.size();
        EXPECT_FALSE(compressor->CompressStream(nullptr, data.data(), in, compressed.data(), room, 1));

        DecompressionStreamContext* context = nullptr;
        EXPECT_FALSE(decompressor->CreateStreamContext(context));
        in = compressedSize;
        room = out.size();
        int status = 0;
        EXPECT_FALSE(decompressor->DecompressStream(context, compressed.data(), in, out.data(), room, 0, &status));
    }

    // [SECTION] LZMA
    struct LzmaFixtureCase
    {
        const char* name;
        LzmaFixtureKind kind;
        LzmaShape shape;
        size_t size;
    };

    class LzmaFixtureTest : public ::testing::TestWithParam<LzmaFixtureCase>
    {
    protected:
        // The data uses a fixed seed, so all tests of one fixture see the same block. GoogleTest
        // builds a new fixture object for each test, so the decompressor is new each time as well.
        void SetUp() override
        {
            data = MakeMixedData(GetParam().size, 1234);
            block = EncodeLzma(data, GetParam().kind, GetParam().shape);
        }
        // Alone fixtures count as marked: liblzma's alone encoder stores the size as unknown and
        // closes the stream with an end mark, which stays after the size bytes are removed.
        bool HasEndMark() const { return GetParam().kind != kRawWithoutEndMark; }

        Owned<IDecompressor> lzma{ CreateDecompressor(kCompressionLzma, kMemFile), kMemFile };
        Bytes data, block;
    };

    TEST_P(LzmaFixtureTest, OneShotGivesTheBytesAndWhatWasConsumed)
    {
        // An exact destination stops at its end.
        Bytes out(data.size());
        size_t sourceSize = block.size(), produced = out.size();
        ASSERT_TRUE(lzma->Decompress(block.data(), sourceSize, out.data(), produced));
        EXPECT_EQ(produced, data.size());
        EXPECT_EQ(out, data);
        // The direct count starts behind the property bytes, while the decompressor's source size
        // covers them, hence the 5.
        EXPECT_EQ(sourceSize, DirectLzmaConsumed(block, data.size()) + 5);

        // A larger one runs to the end mark, taking the whole block; without a mark the
        // input runs out first.
        out.assign(data.size() + 4096, 0xCD);
        sourceSize = block.size();
        produced = out.size();
        if (HasEndMark())
        {
            ASSERT_TRUE(lzma->Decompress(block.data(), sourceSize, out.data(), produced));
            EXPECT_EQ(sourceSize, block.size());
            EXPECT_EQ(produced, data.size());
            EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin()));
            // The buffer was filled with 0xCD, so this byte shows that nothing was written just
            // past the decoded data.
            EXPECT_EQ(out[data.size()], 0xCD);
        }
        else
        {
            EXPECT_FALSE(lzma->Decompress(block.data(), sourceSize, out.data(), produced));
            // Even on failure the source size tells how far decoding got: the whole block was read
            // and no end mark turned up.
            EXPECT_EQ(sourceSize, block.size());
        }

        // A smaller one stops early with the prefix.
        if (data.size() > 100)
        {
            // For 300 KiB of data this is 102400 bytes. The tiny and empty fixtures are skipped,
            // since so short a block may be read whole before the output is full, and the strict
            // comparison at the end would not hold.
            out.assign(data.size() / 3, 0);
            sourceSize = block.size();
            produced = out.size();
            ASSERT_TRUE(lzma->Decompress(block.data(), sourceSize, out.data(), produced));
            EXPECT_EQ(produced, out.size());
            EXPECT_TRUE(std::equal(out.begin(), out.end(), data.begin()));
            EXPECT_LT(sourceSize, block.size());
        }
    }

    TEST_P(LzmaFixtureTest, StreamedInRandomPiecesEqualsOneShot)
    {
        Bytes oneShot(data.size());
        size_t sourceSize = block.size(), produced = oneShot.size();
        ASSERT_TRUE(lzma->Decompress(block.data(), sourceSize, oneShot.data(), produced));
        for (uint32_t seed = 1; seed <= 6; ++seed)
        {
            SCOPED_TRACE(seed);
            Bytes streamed;
            // The size passed is the exact data size, so the unmarked fixture ends as well. A
            // marked stream may stop on the count before its mark is read, which is fine here
            // because the bytes are what is compared.
            ASSERT_TRUE(DecodeInPieces(*lzma.codec, block, data.size(), seed, streamed));
            EXPECT_EQ(streamed, oneShot);
        }
    }

    // RawOtherShape has a 64 KiB dictionary for 200 KiB of data, so its window must wrap, and it
    // moves the literal context from lc to lp. AloneEmpty holds an end mark and no data, which
    // tests a zero-length destination.
    const LzmaFixtureCase kLzmaFixtures[] = {
        { "RawMarked", kRawWithEndMark, kDefaultShape, 300 * 1024 },
        { "RawUnmarked", kRawWithoutEndMark, kDefaultShape, 300 * 1024 },
        { "Alone", kAloneStripped, kDefaultShape, 300 * 1024 },
        { "AloneLargeDictionary", kAloneStripped, { 3, 0, 2, 8 << 20 }, 200 * 1024 },
        { "RawOtherShape", kRawWithEndMark, { 0, 2, 0, 64 * 1024 }, 200 * 1024 },
        { "RawTiny", kRawWithEndMark, kDefaultShape, 37 },
        { "AloneEmpty", kAloneStripped, kDefaultShape, 0 },
    };
    // The generator turns each name into part of the test's name, so a name must be unique and
    // made of letters, digits or underscores.
    INSTANTIATE_TEST_SUITE_P(Fixtures, LzmaFixtureTest, ::testing::ValuesIn(kLzmaFixtures),
                             [](const ::testing::TestParamInfo<LzmaFixtureCase>& info) { return std::string(info.param.name); });

    class LzmaStreamTest : public ::testing::Test
    {
    protected:
        Owned<IDecompressor> lzma{ CreateDecompressor(kCompressionLzma, kMemFile), kMemFile };
    };

    TEST_F(LzmaStreamTest, FirstCallNeedsTheWholeHeader)
    {
        const Bytes data = MakeMixedData(10000, 3);
        const Bytes block = EncodeLzma(data, kRawWithEndMark, kDefaultShape);
        StreamContext stream(lzma.codec);
        Bytes out(data.size());
        // Lengths 0 to 4 are all refused on the same context that is then used for the real
        // decode, so a refusal must leave the stream able to start.
        for (size_t available = 0; available < 5; ++available)
        {
            size_t in = available, room = out.size();
            EXPECT_FALSE(lzma->DecompressStream(stream.context, block.data(), in, out.data(), room, 0, nullptr)) << available;
        }
        // Exactly the header: read, then more input is wanted.
        size_t in = 5, room = out.size();
        int status = 0;
        ASSERT_TRUE(lzma->DecompressStream(stream.context, block.data(), in, out.data(), room, 0, &status));
        EXPECT_EQ(in, 5u);
        EXPECT_EQ(room, 0u);
        EXPECT_EQ(status, kDecompressionStatusNeedsMoreInput);
        // The rest follows without a header.
        in = block.size() - 5;
        // The context remembers the header from the previous call, so the input goes on at offset
        // 5. Sending the header again would feed property bytes to the range decoder.
        room = out.size();
        ASSERT_TRUE(lzma->DecompressStream(stream.context, block.data() + 5, in, out.data(), room, 0, &status));
        EXPECT_EQ(status, kDecompressionStatusFinishedWithMark);
        EXPECT_EQ(in, block.size() - 5);
        EXPECT_EQ(room, data.size());
        EXPECT_EQ(out, data);
        // A finished stream stays finished.
        in = 0;
        // No input is offered, so the source may be null. The end state is kept in the context,
        // and the call reports it with 0 bytes produced despite the free room.
        room = out.size();
        ASSERT_TRUE(lzma->DecompressStream(stream.context, nullptr, in, out.data(), room, 0, &status));
        EXPECT_EQ(status, kDecompressionStatusFinishedWithMark);
        EXPECT_EQ(room, 0u);

        size_t none = 5;
        room = out.size();
        EXPECT_FALSE(lzma->DecompressStream(nullptr, block.data(), none, out.data(), room, 0, &status));
    }

    // Finish modes over one call with the whole input available.
    struct FinishCase
    {
        const char* name;
        LzmaFixtureKind kind;
        // The deltas are signed because they go both ways: with 50000 bytes of data, -1 offers
        // room for 49999 and 100 offers 50100.
        long destinationDelta;  // destination size minus the data size
        long inputDelta;        // input offered minus the whole block (negative: truncated)
        int finishMode;
        bool ok;
        int status;
    };

    TEST_F(LzmaStreamTest, FinishModesAndStatus)
    {
        // The modes part when the output fills up one byte short: mode 0 returns success as not
        // finished, mode 1 fails because the stream does not end there. With exact room and no
        // mark, mode 1 can say no more than maybe finished. Truncated input is no failure in
        // either mode, as more could still follow.
        const FinishCase cases[] = {
            { "any, room to spare, marked", kRawWithEndMark, 100, 0, 0, true, kDecompressionStatusFinishedWithMark },
            { "any, short room, marked", kRawWithEndMark, -1, 0, 0, true, kDecompressionStatusNotFinished },
            { "any, short room, unmarked", kRawWithoutEndMark, -1, 0, 0, true, kDecompressionStatusNotFinished },
            { "any, truncated input", kRawWithEndMark, 100, -40, 0, true, kDecompressionStatusNeedsMoreInput },
            { "any, unmarked, room to spare", kRawWithoutEndMark, 100, 0, 0, true, kDecompressionStatusNeedsMoreInput },
            { "end, exact room, marked", kRawWithEndMark, 0, 0, 1, true, kDecompressionStatusFinishedWithMark },
            { "end, room to spare, marked", kRawWithEndMark, 100, 0, 1, true, kDecompressionStatusFinishedWithMark },
            { "end, exact room, unmarked", kRawWithoutEndMark, 0, 0, 1, true, kDecompressionStatusMaybeFinishedWithoutMark },
            { "end, short room, marked", kRawWithEndMark, -1, 0, 1, false, 0 },
            { "end, truncated input", kRawWithEndMark, 100, -40, 1, true, kDecompressionStatusNeedsMoreInput },
        };
        const Bytes data = MakeMixedData(50000, 5);
        for (const FinishCase& c : cases)
        {
            SCOPED_TRACE(c.name);
            const Bytes block = EncodeLzma(data, c.kind, kDefaultShape);
            StreamContext stream(lzma.codec);
            // A negative delta is converted to unsigned and the sum wraps back to the right value,
            // 50000 - 1 = 49999. The same holds for the input size below.
            Bytes out(data.size() + c.destinationDelta);
            size_t in = block.size() + c.inputDelta, room = out.size();
            int status = -1;
            ASSERT_EQ(lzma->DecompressStream(stream.context, block.data(), in, out.data(), room, c.finishMode, &status), c.ok);
            if (!c.ok)
                continue;
            EXPECT_EQ(status, c.status);
            if (c.inputDelta == 0)
            {
                // Output is limited by the smaller of room and data: 50100 bytes of room yield
                // 50000, and 49999 yield 49999.
                EXPECT_EQ(room, std::min(out.size(), data.size()));
            }
            else
            {
                EXPECT_LT(room, data.size());
            }
            EXPECT_TRUE(std::equal(out.begin(), out.begin() + room, data.begin()));
            if (c.status == kDecompressionStatusFinishedWithMark || c.status == kDecompressionStatusMaybeFinishedWithoutMark ||
                c.status == kDecompressionStatusNeedsMoreInput)
            {
                // In these three states all offered input must be used up. The not finished state
                // is left out because there the output was the limit, and input may remain.
                EXPECT_EQ(in, block.size() + c.inputDelta);
            }
        }
    }

    TEST_F(LzmaStreamTest, CorruptStreamsFail)
    {
        const Bytes data = MakeMixedData(100000, 8);
        const Bytes block = EncodeLzma(data, kRawWithEndMark, kDefaultShape);
        struct Corruption
        {
            const char* name;
            size_t offset;
            uint8_t value;
        };
        // The highest valid property byte is (4 * 5 + 4) * 9 + 8 = 224, so 225 is the first bad
        // one. The byte at offset 5 opens the range coder and must be 0. The last two rows use XOR
        // with a nonzero value, which changes the byte whatever it was.
        const Corruption corruptions[] = {
            { "properties out of range", 0, 225 },
            { "range coder start", 5, 0x80 },
            { "middle", block.size() / 2, (uint8_t)(block[block.size() / 2] ^ 0x5A) },
            { "near the end", block.size() - 3, (uint8_t)(block[block.size() - 3] ^ 0x01) },
        };
        for (const Corruption& c : corruptions)
        {
            SCOPED_TRACE(c.name);
            Bytes bad = block;
            bad[c.offset] = c.value;
            // Raw LZMA has no checksum, so damaged data can decode to wrong bytes without an
            // error. The extra 1024 bytes keep the decoder from stopping successfully at a full
            // destination, so it has to reach a valid end mark, which the damage prevents. The
            // streamed check adds the same margin.
            Bytes out(data.size() + 1024);
            size_t in = bad.size(), room = out.size();
            EXPECT_FALSE(lzma->Decompress(bad.data(), in, out.data(), room));

            Bytes streamed;
            EXPECT_FALSE(DecodeInPieces(*lzma.codec, bad, data.size() + 1024, 99, streamed));
        }
        // Four bytes are less than the header, which the one-shot call must refuse just as the
        // streamed one does.
        size_t in = 4, room = 10;
        uint8_t out[10];
        EXPECT_FALSE(lzma->Decompress(block.data(), in, out, room));
    }

    TEST_F(LzmaStreamTest, CreatingOnAUsedContextStartsANewStream)
    {
        const Bytes first = MakeMixedData(150000, 21), second = MakeMixedData(90000, 22);
        const Bytes firstBlock = EncodeLzma(first, kRawWithEndMark, kDefaultShape);
        // The second stream differs in all of its properties and in dictionary size, so any state
        // left from the first would spoil its output.
        const Bytes secondBlock = EncodeLzma(second, kAloneStripped, { 1, 2, 1, 256 * 1024 });

        DecompressionStreamContext* context = nullptr;
        ASSERT_TRUE(lzma->CreateStreamContext(context));
        ASSERT_NE(context, nullptr);
        Bytes out(first.size());
        // Half the block leaves the first stream in the middle, with a filled window and adapted
        // probabilities. The check that some output came out proves that decoding had really
        // begun.
        size_t in = firstBlock.size() / 2, room = out.size();
        int status = 0;
        ASSERT_TRUE(lzma->DecompressStream(context, firstBlock.data(), in, out.data(), room, 0, &status));
        ASSERT_GT(room, 0u);

        DecompressionStreamContext* const kept = context;
        ASSERT_TRUE(lzma->CreateStreamContext(context));
        // Creating on a live context reuses it, so the pointer stays valid and there is still one
        // context to destroy.
        EXPECT_EQ(context, kept);
        out.assign(second.size(), 0);
        in = secondBlock.size();
        room = out.size();
        ASSERT_TRUE(lzma->DecompressStream(context, secondBlock.data(), in, out.data(), room, 1, &status));
        EXPECT_EQ(status, kDecompressionStatusFinishedWithMark);
        EXPECT_EQ(out, second);

        lzma->DestroyStreamContext(context);
        // Has no expectation of its own: destroying a null context simply has to return.
        lzma->DestroyStreamContext(nullptr);
    }

    void SetDictionarySize(Bytes& block, uint32_t size)
    {
        // The size is stored little endian in bytes 1 to 4, after the byte for lc, lp and pb. For
        // 1 << 20 the bytes become 00 00 10 00.
        for (int i = 0; i < 4; ++i)
            block[1 + i] = (uint8_t)(size >> (8 * i));
    }

    // A stream's dictionary is reserved before any byte is decoded, so the property bytes
    // alone could ask for 4 GiB: past the limit the stream is refused, with an error,
    // before anything large is allocated. One-shot blocks cut the window to the destination.
    TEST_F(LzmaStreamTest, DictionaryOverTheLimitIsRefusedBeforeAnythingLargeIsAllocated)
    {
        const Bytes data = MakeMixedData(50000, 6);
        const Bytes encoded = EncodeLzma(data, kRawWithEndMark, kDefaultShape);
        BaseAllocator* file = GetMemoryManager().GetAllocatorForLabel(kMemFile);
        ASSERT_NE(file, nullptr);
        struct DictionaryCase
        {
            uint32_t size;
            bool streamed;
        };
        // The limit itself is accepted and one byte more is refused. The refused rows stand first
        // because the accepted limit row raises the peak by a large amount, after which a big
        // allocation in a refused row might no longer show. Declaring a larger dictionary than the
        // encoder used does not change the decoded bytes.
        const DictionaryCase cases[] = {
            { 0xFFFFFFFFu, false },
            { kLzmaMaxStreamDictionarySize + 1, false },
            { kLzmaMaxStreamDictionarySize, true },
            { 1u << 20, true },
        };
        for (const DictionaryCase& c : cases)
        {
            SCOPED_TRACE(c.size);
            Bytes block = encoded;
            SetDictionarySize(block, c.size);
            const size_t peakBefore = file->GetPeakUsedBytes();
            Bytes out(data.size());
            size_t in = block.size(), room = out.size();
            int status = 0;
            OutputCapture capture;
            StreamContext stream(lzma.codec);
            // All input and exact room are given in one call, so an accepted stream finishes here
            // and a refused one fails on its first call.
            EXPECT_EQ(lzma->DecompressStream(stream.context, block.data(), in, out.data(), room, 0, &status), c.streamed);
            // Other lines (the allocator's high-address note under the sanitizers) are not ours.
            const std::string refusal = "LZMA stream refused: its dictionary of " + std::to_string(c.size) +
                                        " bytes is over the limit of 67108864 bytes.";
            // Counting exact matches ties the test to the full wording. The limit is spelled out
            // as a number in that text, so a change of kLzmaMaxStreamDictionarySize has to be made
            // there too.
            const long refusals = std::count_if(capture.logs.begin(), capture.logs.end(),
                                                [&](const memory_test::LogRecord& r) { return r.message == refusal; });
            EXPECT_EQ(refusals, c.streamed ? 0 : 1);
            if (c.streamed)
            {
                EXPECT_EQ(status, kDecompressionStatusFinishedWithMark);
                EXPECT_EQ(out, data);
            }
            else
            {
                // Small bookkeeping allocations are allowed for by 1 MiB, far below the refused
                // sizes, which start above 64 MiB.
                EXPECT_LT(file->GetPeakUsedBytes(), peakBefore + (1u << 20));
            }

            // The one-shot decoder takes any dictionary.
            Bytes whole(data.size());
            in = block.size();
            room = whole.size();
            EXPECT_TRUE(lzma->Decompress(block.data(), in, whole.data(), room));
            EXPECT_EQ(whole, data);
        }
    }

    TEST_F(LzmaStreamTest, DecoderMemoryIsInLabelFile)
    {
        const uint32_t kDictionary = 4 << 20;
        const Bytes data = MakeMixedData(20000, 4);
        const Bytes block = EncodeLzma(data, kRawWithEndMark, { 3, 0, 2, kDictionary });
        BaseAllocator* file = GetMemoryManager().GetAllocatorForLabel(kMemFile);
        ASSERT_NE(file, nullptr);

        DecompressionStreamContext* context = nullptr;
        ASSERT_TRUE(lzma->CreateStreamContext(context));
        EXPECT_TRUE(file->Owns(context));
        // Measured after the context exists but before any input. The dictionary size is known
        // once the header is read, so the reservation falls inside the next call.
        const size_t before = file->GetUsedBytes();
        Bytes out(data.size());
        size_t in = block.size(), room = out.size();
        ASSERT_TRUE(lzma->DecompressStream(context, block.data(), in, out.data(), room, 0, nullptr));
        const size_t decoding = file->GetUsedBytes();
        // The data is just 20000 bytes, so a rise of 4 MiB can come from the declared dictionary
        // and not from the output.
        EXPECT_GE(decoding, before + kDictionary);

        lzma->DestroyStreamContext(context);
        // Written as a sum because the sizes are unsigned, and a subtraction could wrap.
        // Destroying the context must give back at least the whole dictionary.
        EXPECT_LE(file->GetUsedBytes() + kDictionary, decoding);
    }
}

}  // namespace compression_tests
