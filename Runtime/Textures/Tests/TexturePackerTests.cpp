// Atlas packing: the atlas size and rectangles, repeated and absent inputs, the maximum size
// and its rounding, the right and top edges giving up padding, DXT atlases, shrinking when
// nothing fits, and what applying the atlas does.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TexturePacker.h"
#include "Runtime/Textures/Tests/Texture2DTestFixture.h"

namespace texture_packer_tests
{

namespace
{
    // Packs small textures made in memory into one atlas, then checks the atlas size, the
    // rectangles given as fractions of the atlas, and the pixels or blocks that arrived. The
    // fixture owns the flow: Solid and Blocks build inputs, Pack runs the packer on m_Atlas, which
    // it resizes and refills in place, and AtlasPixel reads the outcome back. SetUp has to run
    // first, as it makes the atlas those helpers share. The size cases reuse the fixture as a
    // parameterised suite, while the two Insert tests work on bare nodes without a texture.
    class TexturePackerTest : public Texture2DFixture<RecordingGfxDevice, 4096>
    {
    protected:
        void SetUp() override
        {
            // The base fixture comes first because Made belongs to it. The 4 x 4 atlas made next
            // is also a marker: tests that expect the packer to leave the atlas alone look for a
            // width of 4.
            Texture2DFixture::SetUp();
            m_Atlas = Made(4, 4, kTexFormatRGBA32, false, "atlas");
        }
        // Level 0 in one colour.
        Texture2D* Solid(int w, int h, ColorRGBA32 color, bool mips = false)
        {
            // With mips on, the colour still goes into level 0 alone. The lower levels keep what
            // Made left there, which lets a test tell a rebuilt chain from a copied one.
            Texture2D* t = Made(w, h, kTexFormatRGBA32, mips);
            ImageView level;
            EXPECT_TRUE(t->GetWritableImage(level, 0, 0));
            level.ClearImage(color);
            return t;
        }
        // Every block of every level holds its level number in byte 0 and the block size's
        // low byte pattern after it, so copies show where they came from.
        Texture2D* Blocks(int w, int h, int format, bool mips, uint8_t tag)
        {
            Texture2D* t = Made(w, h, format, mips);
            SharedTextureData* data = t->GetPixelData();
            // The tag goes into each of the GetDataSize() bytes, so a single byte found in the
            // atlas names its source: 0x11 for one input, 0x55 for another.
            memset(data->GetData(), tag, data->GetDataSize());
            return t;
        }
        ColorRGBA32 AtlasPixel(int x, int y, int mip = 0)
        {
            // Each side is halved per level and held at 1. For a 128 x 64 atlas at mip 7, 128 >> 7
            // is 1 but 64 >> 7 is 0, which max lifts to 1.
            const int w = std::max(m_Atlas->GetDataWidth() >> mip, 1), h = std::max(m_Atlas->GetDataHeight() >> mip, 1);
            std::vector<ColorRGBA32> pixels((size_t)w * h);
            EXPECT_TRUE(m_Atlas->GetPixels32(mip, pixels.data(), w * h));
            // The whole level is read and one pixel picked, row by row. x and y are not checked,
            // so a caller has to stay inside the level.
            return pixels[(size_t)y * w + x];
        }
        // Taking the inputs by value lets a test pass a braced list and still gives the packer a
        // pointer to non-const elements.
        bool Pack(std::vector<Texture2D*> inputs, std::vector<Rectf>& rects, int maxSize = 2048, int padding = 0)
        {
            // The packer writes through a raw pointer, so there must be one rectangle per input
            // beforehand. The -1 values mark a rectangle that was never written, since a real one
            // has no negative side.
            rects.assign(inputs.size(), Rectf(-1, -1, -1, -1));
            // The last argument is false so that the atlas stays readable, which AtlasPixel and
            // the checks on GetPixelData() depend on.
            return TexturePacker::PackTextures(*m_Atlas, maxSize, (int)inputs.size(), inputs.data(), rects.data(), padding, true,
                                               false);
        }

        Texture2D* m_Atlas = nullptr;
    };

    // Comparing the packed 32 bits includes alpha, so kClear does not pass for opaque black.
    bool SameColor(ColorRGBA32 a, ColorRGBA32 b) { return a.AsUInt32() == b.AsUInt32(); }

    const ColorRGBA32 kRed(255, 0, 0, 255);
    const ColorRGBA32 kGreen(0, 255, 0, 255);
    const ColorRGBA32 kClear(0, 0, 0, 0);

    TEST_F(TexturePackerTest, OneTextureGetsTheSmallestPowerOfTwoAtlas)
    {
        Texture2D* red = Solid(100, 50, kRed);
        std::vector<Rectf> rects;
        // Each side is rounded up by itself: 100 to 128 and 50 to 64. The atlas was made as
        // RGBA32, and packing also changes its format.
        ASSERT_TRUE(Pack({red}, rects));
        EXPECT_EQ(m_Atlas->GetDataWidth(), 128);
        EXPECT_EQ(m_Atlas->GetDataHeight(), 64);
        EXPECT_EQ(m_Atlas->GetActiveFormat(), kTexFormatARGB32);
        // 100 / 128 and 50 / 64 are both exactly 0.78125 in a float, so an exact comparison holds.
        EXPECT_EQ(rects[0], Rectf(0, 0, 100.0f / 128, 50.0f / 64));
        EXPECT_TRUE(SameColor(AtlasPixel(0, 0), kRed));
        // (99, 49) is the last pixel the input covers. One step right of its columns or above its
        // rows has to be clear already.
        EXPECT_TRUE(SameColor(AtlasPixel(99, 49), kRed));
        EXPECT_TRUE(SameColor(AtlasPixel(100, 0), kClear)) << "the rest of the atlas is zeroed";
        EXPECT_TRUE(SameColor(AtlasPixel(0, 50), kClear));
        EXPECT_TRUE(m_Atlas->IsUploaded());
        EXPECT_TRUE(m_Atlas->IsReadable());
    }

    TEST_F(TexturePackerTest, RepeatsShareACellAndNullsGetAnEmptyRectangle)
    {
        Texture2D* red = Solid(32, 32, kRed);
        Texture2D* green = Solid(32, 32, kGreen);
        std::vector<Rectf> rects;
        // The second red is the same object as the first and takes no room of its own, so two 32 x
        // 32 cells fill 64 x 32.
        ASSERT_TRUE(Pack({red, nullptr, red, green}, rects));
        EXPECT_EQ(m_Atlas->GetDataWidth(), 64) << "two cells, not three";
        EXPECT_EQ(m_Atlas->GetDataHeight(), 32);
        EXPECT_EQ(rects[0], rects[2]);
        EXPECT_EQ(rects[1], Rectf(0, 0, 0, 0));
        EXPECT_NE(rects[0], rects[3]);
        const Rectf& g = rects[3];
        // The test does not assume which cell comes first. It turns the rectangle back into
        // pixels, so x = 0.5 becomes column 32 of 64.
        EXPECT_TRUE(SameColor(AtlasPixel((int)(g.x * 64), (int)(g.y * 32)), kGreen));
        const Rectf& r = rects[0];
        EXPECT_TRUE(SameColor(AtlasPixel((int)(r.x * 64), (int)(r.y * 32)), kRed));
    }

    TEST_F(TexturePackerTest, OnlyNullInputsApplyTheAtlasAsItIs)
    {
        std::vector<Rectf> rects;
        // Having nothing to pack counts as success. The rectangles still change from -1 to zero,
        // so a caller can read them without looking for nulls.
        ASSERT_TRUE(Pack({nullptr, nullptr}, rects));
        EXPECT_EQ(rects[0], Rectf(0, 0, 0, 0));
        EXPECT_EQ(rects[1], Rectf(0, 0, 0, 0));
        EXPECT_EQ(m_Atlas->GetDataWidth(), 4);
        EXPECT_TRUE(m_Atlas->IsUploaded());
    }

    struct SizeCase
    {
        // These four describe the input texture, the maximum passed to the packer and the limit
        // set in the graphics caps.
        int width, height, maxSize, deviceMax;
        int atlasWidth, atlasHeight;
        // The size of the rectangle as a fraction of the atlas, not in pixels.
        float rectWidth, rectHeight;
    };

    class TexturePackerSizeTest : public TexturePackerTest, public ::testing::WithParamInterface<SizeCase>
    {
    };

    TEST_P(TexturePackerSizeTest, TheMaximumIsCappedRoundedAndHalvesLargerInputs)
    {
        const SizeCase& c = GetParam();
        // The limit lives in the shared graphics caps, so each case sets its own value before
        // packing and does not rely on what an earlier case left there.
        GetGraphicsCaps().maxTextureSize = c.deviceMax;
        Texture2D* input = Solid(c.width, c.height, kRed);
        std::vector<Rectf> rects;
        ASSERT_TRUE(Pack({input}, rects, c.maxSize));
        EXPECT_EQ(m_Atlas->GetDataWidth(), c.atlasWidth);
        EXPECT_EQ(m_Atlas->GetDataHeight(), c.atlasHeight);
        EXPECT_FLOAT_EQ(rects[0].width, c.rectWidth);
        EXPECT_FLOAT_EQ(rects[0].height, c.rectHeight);
        // Halving a single-colour image gives the same colour, so this check holds for inputs that
        // were scaled down as well.
        EXPECT_TRUE(SameColor(AtlasPixel(0, 0), kRed));
    }

    // In the last case just the side over the limit is halved: 4096 goes to 2048 and then 1024,
    // while the height stays 16.
    INSTANTIATE_TEST_SUITE_P(Cases, TexturePackerSizeTest, ::testing::Values(
        // A maximum of 4 is raised to 8.
        SizeCase{8, 8, 4, 4096, 8, 8, 1.0f, 1.0f},
        // 300 rounds up to 512, so a 400-wide input keeps its size.
        SizeCase{400, 400, 300, 4096, 512, 512, 400.0f / 512, 400.0f / 512},
        // The device's limit comes first: 400 is halved to fit 256.
        SizeCase{400, 400, 2048, 256, 256, 256, 200.0f / 256, 200.0f / 256},
        // Halved until it fits: 4096 x 16 under 1024 packs as 1024 x 16.
        SizeCase{4096, 16, 1024, 4096, 1024, 16, 1.0f, 1.0f}));

    TEST_F(TexturePackerTest, ACellOnTheRightEdgeMayUseItsPadding)
    {
        Texture2D* input = Solid(63, 63, kRed);
        std::vector<Rectf> rects;
        // With its full padding the input would need 63 + 2 = 65 pixels, over the maximum of 64.
        // At the edge it needs 63 + 1 = 64.
        ASSERT_TRUE(Pack({input}, rects, 64, 2));
        EXPECT_EQ(m_Atlas->GetDataWidth(), 64) << "the padding of 2 shrinks to 1 at the edges";
        EXPECT_EQ(m_Atlas->GetDataHeight(), 64);
        // The rectangle covers the input without its padding, hence 63 / 64 and not 1.
        EXPECT_EQ(rects[0], Rectf(0, 0, 63.0f / 64, 63.0f / 64));
    }

    TEST(TexturePackerInsert, OnlyEdgeCellsGiveUpTheirPadding)
    {
        // With no edge flag the full padding counts, and 63 + 2 = 65 does not fit a width of 64.
        TexturePackerNode inner(0, 0, 64, 100, 0);
        EXPECT_EQ(TexturePacker::Insert(inner, 63, 10, false, 2, 2), nullptr);

        TexturePackerNode edge(0, 0, 64, 100, TexturePackerNode::kEdgeRight);
        // The same request fits here because the node lies on the right edge: 63 + 1 = 64. No
        // bottom or top edge is flagged, so the height still takes 10 + 2 = 12.
        TexturePackerNode* cell = TexturePacker::Insert(edge, 63, 10, false, 2, 2);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->x, 0.0f);
        EXPECT_EQ(cell->width, 64.0f);
        EXPECT_EQ(cell->height, 12.0f) << "the cell keeps the padding below";
        EXPECT_TRUE(cell->used);
        // The first cell took 12 of the 100 rows. The 90 asked for are too many for the remaining
        // 88 even before padding is added.
        EXPECT_EQ(TexturePacker::Insert(edge, 63, 90, false, 2, 2), nullptr) << "88 rows are left";
    }

    TEST(TexturePackerInsert, ABlockAlignedCutThatLeavesNothingTakesTheCell)
    {
        // 61 rounds up to 64: the cut would leave an empty right part, again and again.
        TexturePackerNode root(0, 0, 64, 64, 0);
        // The height behaves like the width: 62 + 1 = 63 rounds up to 64. Both sides then equal
        // the node's, so the root itself becomes the cell and gets no children.
        TexturePackerNode* cell = TexturePacker::Insert(root, 60, 62, true, 1, 1);
        ASSERT_EQ(cell, &root);
        EXPECT_EQ(root.left, nullptr);
    }

    TEST_F(TexturePackerTest, DXT1AndDXT5InputsMakeADXT5AtlasOnBlockBoundaries)
    {
        Texture2D* dxt1 = Blocks(8, 8, kTexFormatDXT1, false, 0x11);
        Texture2D* dxt5 = Blocks(4, 4, kTexFormatDXT5, false, 0x55);
        std::vector<Rectf> rects;
        ASSERT_TRUE(Pack({dxt1, dxt5}, rects, 2048, 1));
        ASSERT_EQ(m_Atlas->GetActiveFormat(), kTexFormatDXT5);
        const int w = m_Atlas->GetDataWidth(), h = m_Atlas->GetDataHeight();
        // Compressed data is copied in whole 4 x 4 blocks, so a cell starting between block
        // boundaries could not receive them.
        for (const Rectf& r : rects)
        {
            EXPECT_EQ((int)(r.x * w) % 4, 0);
            EXPECT_EQ((int)(r.y * h) % 4, 0);
        }
        const uint8_t* atlas = m_Atlas->GetPixelData()->GetData();
        // Finds the first block of a cell: block row times blocks per row, plus block column,
        // times 16 bytes per DXT5 block. In a 16-wide atlas a cell at pixel (8, 4) is block 1 * 4
        // + 2 = 6, at byte 96.
        auto block = [&](const Rectf& r) { return atlas + ((size_t)(r.y * h / 4) * (w / 4) + (size_t)(r.x * w / 4)) * 16; };
        const uint8_t* widened = block(rects[0]);
        // A DXT5 block is 8 bytes of alpha followed by 8 of colour. With both alpha end points at
        // 255 and each index at 7, every texel decodes to 255.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(widened[i], 0xFF) << "opaque alpha half " << i;
        for (int i = 8; i < 16; ++i)
            EXPECT_EQ(widened[i], 0x11) << "the DXT1 colour block " << i;
        const uint8_t* copied = block(rects[1]);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(copied[i], 0x55) << i;
    }

    TEST_F(TexturePackerTest, AHalvedBlockInputMakesTheAtlasUncompressed)
    {
        Texture2D* large = Blocks(16, 16, kTexFormatDXT5, false, 0);
        Texture2D* small = Blocks(4, 4, kTexFormatDXT5, false, 0);
        std::vector<Rectf> rects;
        // The 16 x 16 input is over the maximum of 8 and must be resized. That works on pixels, so
        // its blocks cannot be copied as they are.
        ASSERT_TRUE(Pack({large, small}, rects, 8));
        EXPECT_EQ(m_Atlas->GetActiveFormat(), kTexFormatARGB32);
    }

    TEST_F(TexturePackerTest, ABlockInputWithoutPixelsIsReportedAndLeftBlack)
    {
        Texture2D* gone = Blocks(4, 4, kTexFormatDXT1, false, 0x11);
        gone->SetName("gone");
        gone->ReleasePixelData();
        Texture2D* kept = Blocks(4, 4, kTexFormatDXT1, false, 0x22);
        std::vector<Rectf> rects;
        threads_test::LogCapture log;
        // The missing pixels do not fail the packing. The input keeps its cell and the other one
        // is copied as usual.
        ASSERT_TRUE(Pack({gone, kept}, rects));
        EXPECT_TRUE(log.Contains("Could not read texture data for texture 'gone'. Make sure that Read/Write access is enabled in the "
                                 "texture importer advanced settings\n"));
        ASSERT_EQ(m_Atlas->GetActiveFormat(), kTexFormatDXT1);
        const int w = m_Atlas->GetDataWidth(), h = m_Atlas->GetDataHeight();
        const uint8_t* atlas = m_Atlas->GetPixelData()->GetData();
        // The same block arithmetic as for DXT5, but a DXT1 block has 8 bytes.
        auto block = [&](const Rectf& r) { return atlas + ((size_t)(r.y * h / 4) * (w / 4) + (size_t)(r.x * w / 4)) * 8; };
        EXPECT_EQ(block(rects[0])[0], 0);
        EXPECT_EQ(block(rects[1])[0], 0x22);
    }

    TEST_F(TexturePackerTest, InputsShrinkWhenTheyDoNotFitTheMaximum)
    {
        Texture2D* red = Solid(8, 8, kRed);
        Texture2D* green = Solid(8, 8, kGreen);
        std::vector<Rectf> rects;
        // Each input alone fills the 8 x 8 maximum, so both are scaled down: 6 + 6 = 12 is still
        // too wide, 4 + 4 = 8 fits.
        ASSERT_TRUE(Pack({red, green}, rects, 8));
        EXPECT_EQ(m_Atlas->GetDataWidth(), 8);
        EXPECT_EQ(m_Atlas->GetDataHeight(), 8);
        // 8 -> 6 does not fit twice, 6 -> 4 does.
        EXPECT_FLOAT_EQ(rects[0].width, 0.5f);
        EXPECT_FLOAT_EQ(rects[1].width, 0.5f);
        EXPECT_TRUE(SameColor(AtlasPixel((int)(rects[1].x * 8), (int)(rects[1].y * 8)), kGreen));
    }

    TEST_F(TexturePackerTest, NoArrangementFailsQuietlyAndWritesNoRectangle)
    {
        // Five 4 x 4 inputs in an 8 x 8 maximum: too small to shrink, one too many.
        std::vector<Texture2D*> inputs;
        for (int i = 0; i < 5; ++i)
            inputs.push_back(Solid(4, 4, kRed));
        std::vector<Rectf> rects;
        threads_test::LogCapture log;
        // An 8 x 8 atlas holds four 4 x 4 cells. Nothing is logged for the fifth, so the return
        // value is a caller's sign of failure.
        EXPECT_FALSE(Pack(inputs, rects, 8));
        EXPECT_TRUE(log.Messages().empty());
        EXPECT_EQ(rects[0], Rectf(-1, -1, -1, -1));
        EXPECT_EQ(m_Atlas->GetDataWidth(), 4) << "the atlas is not touched";
    }

    TEST_F(TexturePackerTest, ApplyingRebuildsMipsAndMayGiveUpReadability)
    {
        Texture2D* red = Solid(8, 8, kRed, true);  // level 1 still holds the fill pattern
        std::vector<Rectf> rects(1);
        // This calls the packer directly because Pack passes false as the last argument, and true
        // is what makes the atlas give up its readable copy.
        ASSERT_TRUE(TexturePacker::PackTextures(*m_Atlas, 2048, 1, &red, rects.data(), 0, true, true));
        EXPECT_GT(m_Atlas->GetMipmapCount(), 1);
        EXPECT_FALSE(m_Atlas->IsReadable());
        EXPECT_TRUE(m_Atlas->IsUnreloadable());
        EXPECT_TRUE(m_Atlas->IsUploaded());
    }

    TEST_F(TexturePackerTest, TheMipChainIsRebuiltFromTheFirstLevel)
    {
        Texture2D* red = Solid(8, 8, kRed, true);
        std::vector<Rectf> rects;
        ASSERT_TRUE(Pack({red}, rects));
        // An 8 x 8 atlas has levels of 8, 4, 2 and 1. The atlas was made without mips, so the
        // chain comes from packing an input that has them.
        ASSERT_EQ(m_Atlas->GetMipmapCount(), 4);
        EXPECT_TRUE(SameColor(AtlasPixel(0, 0, 1), kRed)) << "not the source's unfilled level 1";
    }
}

}  // namespace texture_packer_tests
