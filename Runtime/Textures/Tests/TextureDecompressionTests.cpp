/*
 * Exercises software decompression on the CPU: the warning text, the test for unsupported formats,
 * and the ETC, EAC and ASTC decoders. Blocks are built bit by bit or by the system's ETC1 encoder,
 * decoded into buffers that mostly start with a filler byte, and compared with values that follow
 * from the block layout. Console capture, the graphics caps and the ASTC context count are
 * process-wide, so those tests reset, restore or measure them relative to their starting value.
 */
#include <gtest/gtest.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <android/ETC1/etc1.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Platform/ASTC/ASTCDecoder.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/Decompression/ETCDecoder.h"
#include "Runtime/Textures/Decompression/TextureDecompression.h"

namespace texture_decompression_tests
{

namespace
{
    // Collects what is printed to the console.
    class ConsoleCapture
    {
    public:
        // Clears the text first, since it is static and would still hold the output of the
        // previous capture.
        ConsoleCapture() { s_Text.clear(), SetPrintfConsoleHook(Hook); }
        // Removes the hook without bringing back an earlier one, so captures must not be nested.
        ~ConsoleCapture() { SetPrintfConsoleHook(nullptr); }
        const std::string& Text() const { return s_Text; }

    private:
        // Static, because the console takes a plain function pointer. Text beyond 255 characters
        // is cut off by vsnprintf, which leaves room for the terminator.
        static bool Hook(int, const char* format, va_list args)
        {
            char buffer[256];
            vsnprintf(buffer, sizeof(buffer), format, args);
            s_Text += buffer;
            return false;
        }
        // Shared by all instances, as the hook has no object to write to.
        static inline std::string s_Text;
    };

    // A format and the exact line, newline included, that must be printed for it.
    struct WarningCase
    {
        TextureFormat format;
        const char* text;
    };

    class DecompressionWarningTest : public ::testing::TestWithParam<WarningCase> {};

    TEST_P(DecompressionWarningTest, NamesTheFamily)
    {
        ConsoleCapture console;
        PrintDecompressionWarning(GetParam().format);
        EXPECT_EQ(console.Text(), GetParam().text);
    }

    // One member stands for each family. The crunched format must be named as Crunch and not as
    // DXT, and the last case shows the fallback for a format outside the named families, which
    // prints its number.
    INSTANTIATE_TEST_SUITE_P(Families, DecompressionWarningTest, ::testing::Values(
        WarningCase{kTexFormatDXT3, "WARNING: DXT texture format is not supported, decompressing texture\n"},
        WarningCase{kTexFormatPVRTC_RGBA2, "WARNING: PVRTC texture format is not supported, decompressing texture\n"},
        WarningCase{kTexFormatETC_RGB4, "WARNING: ETC texture format is not supported, decompressing texture\n"},
        WarningCase{kTexFormatATC_RGBA8, "WARNING: ATC texture format is not supported, decompressing texture\n"},
        WarningCase{kTexFormatEAC_RG_SIGNED, "WARNING: EAC texture format is not supported, decompressing texture\n"},
        WarningCase{kTexFormatETC2_RGBA1, "WARNING: ETC2 texture format is not supported, decompressing texture\n"},
        WarningCase{kTexFormatASTC_RGBA_12x12, "WARNING: ASTC texture format is not supported, decompressing texture\n"},
        WarningCase{kTexFormatBC7, "WARNING: BC6H/BC7 texture format is not supported, decompressing texture\n"},
        WarningCase{kTexFormatBC4, "WARNING: BC4/BC5 texture format is not supported, decompressing texture\n"},
        WarningCase{kTexFormatDXT5Crunched, "WARNING: Crunch texture format is not supported, decompressing texture\n"},
        WarningCase{kTexFormatETC_RGB4_Alt, "WARNING: Compressed texture format (60) is not supported, decompressing texture\n"}));

    TEST(TextureDecompression, UnsupportedMeansCompressedAndNotFlagged)
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        // The caps outlive this test, so the flag is saved here and put back below. EXPECT does
        // not return early, so the restore is reached even when a check fails.
        const bool saved = caps.supportsTextureFormat[kTexFormatETC2_RGB];
        caps.supportsTextureFormat[kTexFormatETC2_RGB] = false;
        EXPECT_TRUE(IsCompressedFormatUnsupported(kTexFormatETC2_RGB));
        caps.supportsTextureFormat[kTexFormatETC2_RGB] = true;
        EXPECT_FALSE(IsCompressedFormatUnsupported(kTexFormatETC2_RGB));
        caps.supportsTextureFormat[kTexFormatETC2_RGB] = saved;
        EXPECT_FALSE(IsCompressedFormatUnsupported(kTexFormatRGBA32));
        // The Alt ETC formats do not count as compressed, so they are not reported as unsupported.
        EXPECT_FALSE(IsCompressedFormatUnsupported(kTexFormatETC_RGBA8_Alt));
    }

    TEST(TextureDecompression, FormatsWithoutADecoderLeaveTheDestination)
    {
        // 64 bytes are more than a 4 x 4 block of these formats needs, so a refusal cannot be due
        // to a short source.
        std::vector<uint8_t> source(64, 0x5A), destination(4 * 4 * 4, 0xEE);
        for (TextureFormat f : {kTexFormatDXT5, kTexFormatEAC_R, kTexFormatBC7, kTexFormatATC_RGB4})
        {
            // The caller learns of a missing decoder from the return value alone; the pixels keep
            // their old content.
            EXPECT_FALSE(DecompressNativeTextureFormat(f, 4, 4, source.data(), source.size(), 4, 4, destination.data())) << f;
            EXPECT_EQ(destination, std::vector<uint8_t>(destination.size(), 0xEE));
        }
    }

    // ETC1 images made and decoded by the system's ETC1 codec; ours must agree bit for bit.
    TEST(ETCDecoder, MatchesTheSystemETC1Codec)
    {
        // A fixed seed keeps the noise, and so the encoded blocks, the same on each run.
        std::mt19937 rng(34);
        // Multiples of 4 keep whole blocks and the level-size rule in agreement; a 6 x 6 level,
        // tested further down, does not.
        for (int size : {4, 8, 16, 32})
        {
            std::vector<uint8_t> rgb((size_t)size * size * 3);
            // Smooth areas and noise, so both individual and differential blocks occur.
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    for (int c = 0; c < 3; ++c)
                        rgb[((size_t)y * size + x) * 3 + c] = (uint8_t)((x < size / 2) ? (x * 8 + c * 40) : rng());
            std::vector<uint8_t> encoded(etc1_get_encoded_data_size(size, size));
            // The codec's functions return 0 on success. The 3 is the bytes per pixel and size * 3
            // the row stride.
            ASSERT_EQ(etc1_encode_image(rgb.data(), size, size, 3, size * 3, encoded.data()), 0);
            std::vector<uint8_t> reference((size_t)size * size * 3);
            ASSERT_EQ(etc1_decode_image(encoded.data(), reference.data(), size, size, 3, size * 3), 0);
            std::vector<uint8_t> ours((size_t)size * size * 4);
            ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC_RGB4, size, size, encoded.data(), encoded.size(), size,
                                                      size, ours.data()));
            // The reference has three bytes a pixel and ours four, hence the two strides; the
            // added alpha must be 255.
            for (size_t i = 0; i < (size_t)size * size; ++i)
            {
                ASSERT_EQ(ours[i * 4 + 0], reference[i * 3 + 0]) << "pixel " << i;
                ASSERT_EQ(ours[i * 4 + 1], reference[i * 3 + 1]) << "pixel " << i;
                ASSERT_EQ(ours[i * 4 + 2], reference[i * 3 + 2]) << "pixel " << i;
                ASSERT_EQ(ours[i * 4 + 3], 255);
            }
        }
    }

    // A 4x4 block of one colour in individual mode: all four sub-block bases alike,
    // table 0, every pixel index 0 (+2).
    uint64_t UniformIndividualBlock(int r4, int g4, int b4)
    {
        // Each byte holds the 4-bit base of both sub-blocks, so the same nibble is written twice.
        // The lower 40 bits stay 0, which selects individual mode, table 0 and index 0. A base of
        // 1 expands to 17 and decodes to 19; 15 expands to 255 and is clamped there.
        uint64_t v = 0;
        v |= (uint64_t)((r4 << 4) | r4) << 56;
        v |= (uint64_t)((g4 << 4) | g4) << 48;
        v |= (uint64_t)((b4 << 4) | b4) << 40;
        return v;
    }

    // ETC blocks are stored with the highest byte first: bits 56 to 63 go to data[at]. The caller
    // must have 8 bytes available from that position.
    void PutBlock(std::vector<uint8_t>& data, size_t at, uint64_t block)
    {
        for (int i = 0; i < 8; ++i)
            data[at + i] = (uint8_t)(block >> (56 - 8 * i));
    }

    TEST(ETCDecoder, PartialEdgeBlocksWriteOnlyInsideTheDestination)
    {
        std::vector<uint8_t> data(32);
        // Red bases 1 to 4 tell the blocks apart: they decode to 19, 36, 53 and 70.
        for (int b = 0; b < 4; ++b)
            PutBlock(data, (size_t)b * 8, UniformIndividualBlock(b + 1, 0, 0));
        // 6 x 6 read from whole blocks; a guard row after the destination catches overruns.
        std::vector<uint8_t> out(6 * 6 * 4 + 24, 0xEE);
        DecodeETCRGBImage(out.data(), data.data(), data.size(), 6, 6, 6, 6);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
            {
                // Blocks run row by row, two to a row: pixel (5, 5) lies in block 3 and must be
                // 70.
                const int block = (y / 4) * 2 + (x / 4);
                ASSERT_EQ(out[((size_t)y * 6 + x) * 4], (block + 1) * 17 + 2) << x << "," << y;
            }
        EXPECT_EQ(out[6 * 6 * 4], 0xEE);

        // With a larger destination the rest of each edge block is written too: pixel (7, 7) lies
        // outside the 6 x 6 image but still gets the 70 of block 3.
        std::vector<uint8_t> padded(8 * 8 * 4, 0xEE);
        DecodeETCRGBImage(padded.data(), data.data(), data.size(), 6, 6, 8, 8);
        EXPECT_EQ(padded[((size_t)7 * 8 + 7) * 4], 4 * 17 + 2);
    }

    TEST(ETCDecoder, ShortSourceLeavesMissingBlocksBlack)
    {
        // 6 x 6 needs 32 bytes; the level-size rule gives only 18.
        std::vector<uint8_t> data(18);
        // Only two whole blocks fit in 18 bytes; the 2 bytes left over are not enough for a third.
        PutBlock(data, 0, UniformIndividualBlock(15, 15, 15));
        PutBlock(data, 8, UniformIndividualBlock(15, 15, 15));
        std::vector<uint8_t> out(6 * 6 * 4, 0xEE);
        // A short ETC source still counts as success, unlike a short ASTC one.
        ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC_RGB4, 6, 6, data.data(), data.size(), 6, 6, out.data()));
        EXPECT_EQ(out[0], 255);
        // Missing blocks are zero in alpha as well, so they come out transparent black and do not
        // keep the filler.
        EXPECT_EQ(out[(5 * 6 + 5) * 4 + 3], 0);  // block 3 was not available
        // Pixel (0, 5) is in block 2, of which only 2 bytes exist; it is treated as missing.
        EXPECT_EQ(out[(5 * 6 + 0) * 4 + 0], 0);
    }

    TEST(ETCDecoder, PunchThroughTransparentAndBasePixels)
    {
        // Differential, opaque flag clear: base (16, 8, 4) in 5 bits, zero deltas, table 0.
        uint64_t block = ((uint64_t)16 << 59) | ((uint64_t)8 << 51) | ((uint64_t)4 << 43);
        // Pixel (0,0) index 2 (msb set), pixel (1,0) index 0, pixel (2,0) index 1.
        block |= (uint64_t)1 << (16 + 0);
        block |= (uint64_t)1 << 8;  // x 2, y 0: lsb
        uint8_t out[4 * 4 * 4];
        memset(out, 0xEE, sizeof(out));
        DecodeETCRGBA1Block(block, out, 16, 4, 4);
        // With the opaque flag clear, index 2 means transparent, and colour is zeroed along with
        // alpha.
        const uint8_t transparent[4] = {0, 0, 0, 0};
        EXPECT_EQ(memcmp(out, transparent, 4), 0);
        // Five bits widen to eight by repeating the top bits: 16, 8 and 4 become 132, 66 and 33.
        // Index 0 adds nothing in this mode, where an opaque block would add 2.
        const int r = (16 << 3) | (16 >> 2), g = (8 << 3) | (8 >> 2), b = (4 << 3) | (4 >> 2);
        EXPECT_EQ(out[4], r);
        EXPECT_EQ(out[5], g);
        EXPECT_EQ(out[6], b);
        EXPECT_EQ(out[7], 255);
        EXPECT_EQ(out[8], r + 8);  // index 1: the large modifier of table 0
    }

    TEST(ETCDecoder, EACMultiplierZeroGivesTheBase)
    {
        // Base 77, multiplier 0, table 5 and assorted pixel indices. Alpha is the base plus
        // modifier times multiplier, so neither table nor indices may show in the result.
        const uint64_t alpha = ((uint64_t)77 << 56) | ((uint64_t)0 << 52) | ((uint64_t)5 << 48) | 0x123456789ABCull;
        std::vector<uint8_t> data(16);
        // In an RGBA8 block the 8 alpha bytes come before the 8 colour bytes.
        PutBlock(data, 0, alpha);
        PutBlock(data, 8, UniformIndividualBlock(1, 2, 3));
        std::vector<uint8_t> out(4 * 4 * 4);
        DecodeETCRGBA8Image(out.data(), data.data(), data.size(), 4, 4, 4, 4);
        for (int i = 0; i < 16; ++i)
        {
            ASSERT_EQ(out[(size_t)i * 4 + 3], 77);
            ASSERT_EQ(out[(size_t)i * 4 + 0], 17 + 2);
        }
    }

    // An ASTC void-extent block: one constant colour of 16-bit channels.
    std::vector<uint8_t> ConstantASTCBlocks(size_t count, uint16_t r, uint16_t g, uint16_t b, uint16_t a)
    {
        std::vector<uint8_t> data;
        for (size_t i = 0; i < count; ++i)
        {
            const uint8_t head[8] = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
            data.insert(data.end(), head, head + 8);
            for (uint16_t c : {r, g, b, a})
            {
                // Channels are stored low byte first; four of them after the 8-byte head complete
                // the 16-byte block.
                data.push_back((uint8_t)c);
                data.push_back((uint8_t)(c >> 8));
            }
        }
        return data;
    }

    TEST(ASTCDecoder, DecodesConstantBlocksAndCopiesTheOverlap)
    {
        const std::vector<uint8_t> data = ConstantASTCBlocks(4, 0xFFFF, 0, 0xFFFF, 0xFFFF);  // 5x5 at 4x4: 2x2 blocks
        std::vector<uint8_t> out(4 * 4 * 4, 0xEE);
        // The source is larger than the destination here, so only the 4 x 4 overlap may be
        // written.
        ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatASTC_RGBA_4x4, 5, 5, data.data(), data.size(), 4, 4, out.data()));
        for (int i = 0; i < 16; ++i)
        {
            ASSERT_EQ(out[(size_t)i * 4 + 0], 255);
            ASSERT_EQ(out[(size_t)i * 4 + 1], 0);
            ASSERT_EQ(out[(size_t)i * 4 + 3], 255);
        }
        std::vector<uint8_t> untouched(8 * 8 * 4, 0xEE);
        // The four blocks need 64 bytes. With 63 the call fails before writing anything, even
        // though three whole blocks are present.
        EXPECT_FALSE(DecompressNativeTextureFormat(kTexFormatASTC_RGB_4x4, 5, 5, data.data(), 63, 8, 8, untouched.data()));
        EXPECT_EQ(untouched, std::vector<uint8_t>(untouched.size(), 0xEE));
    }

    TEST(ASTCDecoder, ConcurrentFirstUsesMakeOneContext)
    {
        // The count covers the whole process, and earlier tests may already have created contexts,
        // so the result is judged against this starting value.
        const int before = GetASTCContextCreationCount();
        const std::vector<uint8_t> data = ConstantASTCBlocks(1, 0, 0xFFFF, 0, 0xFFFF);
        // Each thread decodes into its own stack buffer; the source is shared but only read, so
        // the decoder's context is what the threads compete for.
        auto decode = [&] {
            uint8_t out[12 * 12 * 4];
            EXPECT_TRUE(DecompressASTC(12, 12, 12, data.data(), data.size(), 12, 12, out));
            EXPECT_EQ(out[1], 255);
        };
        std::thread a(decode), b(decode);
        // Both threads must have finished before the count is read, or a late creation could be
        // missed.
        a.join();
        b.join();
        // One context for the footprint; none more when an earlier test in this process made it.
        if (before == 0)
            EXPECT_EQ(GetASTCContextCreationCount(), 1);
        else
            EXPECT_LE(GetASTCContextCreationCount(), before + 1);
    }
}

}  // namespace texture_decompression_tests
