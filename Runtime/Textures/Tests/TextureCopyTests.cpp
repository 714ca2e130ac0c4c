// Texture copies on the recording device: every refusal with its message in check order,
// and the copies that pass keep readable pixels equal to what the GPU receives (whole
// textures with every cube face, elements of one array, a mip onto a smaller texture,
// empty and edge regions, compressed regions on the GPU only).
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Textures/Tests/TextureTestFixture.h"
#include "Runtime/Textures/TextureCopy.h"
#include "Runtime/Textures/TextureFormat.h"

namespace texture_copy_tests
{

namespace
{
    // Provides textures with known byte patterns. Different seeds give source and destination
    // different contents, so that a copy which never happened is seen when the bytes are compared.
    class TextureCopyTest : public texturetest::DeviceFixture
    {
    protected:
        void SetUp() override
        {
            DeviceFixture::SetUp();
            GraphicsCaps& caps = Caps();
            caps.npotSupport = 2;
            caps.maxTextureSize = 4096;
            caps.has2DArrayTextures = true;
            caps.has3DTextures = true;
            caps.maxTextureArraySlices = 64;
            // The compressed region test creates DXT1 textures, so the format is switched on here.
            caps.supportsTextureFormat[kTexFormatDXT1] = true;
        }
        // Pixels i * seed + i / 7 so that any offset shows.
        Texture2D* Make2D(int size, int format = kTexFormatRGBA32, bool mips = false, uint8_t seed = 1)
        {
            Texture2D* t = Make<Texture2D>();
            EXPECT_TRUE(t->InitTexture(size, size, format, mips ? (uint32_t)Texture2D::kMipChain : 0u, 1, -1, 0));
            // The pixels sit in a SharedTextureData, so they are made unique before the loop
            // writes through the raw pointer.
            t->MakeDataUnique();
            SharedTextureData* data = t->GetPixelData();
            // The cast keeps the value modulo 256. With seed 1 and no i / 7, the 1024-byte rows of
            // a 256-wide RGBA32 texture would all be alike; with it, byte 0 is 0 and byte 1024 is
            // 1024 + 146, stored as 146.
            for (int i = 0; i < data->GetImageSize(); ++i)
                data->GetData()[i] = (uint8_t)(i * seed + i / 7);
            return t;
        }
        Cubemap* MakeCube(int size, uint8_t seed)
        {
            Cubemap* c = Make<Cubemap>();
            EXPECT_TRUE(c->InitTexture(size, size, kTexFormatRGBA32, 0, 6, -1, 0));
            c->MakeDataUnique();
            SharedTextureData* data = c->GetPixelData();
            // GetImageSize() is the size of one face, and the six faces lie one after another in
            // the same buffer, hence the factor 6.
            for (int i = 0; i < data->GetImageSize() * 6; ++i)
                data->GetData()[i] = (uint8_t)(i * seed + 5);
            return c;
        }
        Texture2DArray* MakeArray(int size, int slices)
        {
            Texture2DArray* a = Make<Texture2DArray>();
            EXPECT_TRUE(a->InitTexture(size, size, slices, kTexFormatRGBA32, false));
            // Bytes also wrap at 256: in a 4x4 array, where a slice takes 64 bytes, slice 0 starts
            // with 0, slice 1 with 192 and slice 2 with 128.
            for (uint32_t i = 0; i < a->GetDataSize(); ++i)
                a->GetPixelsForWriting()[i] = (uint8_t)(i * 3);
            return a;
        }
    };

    // One row of the refusal table. The copy is a callable so that it runs inside the loop, after
    // the log capture has started and the destination has been saved.
    struct Refusal
    {
        const char* what;
        std::function<bool()> copy;
        // Compared as the whole text, not as a part of it, so a change of wording in the copy code
        // must be repeated here.
        std::string message;
    };

    TEST_F(TextureCopyTest, EachRefusalReportsItsFirstFailingCheckAndCopiesNothing)
    {
        // The other textures depart from a8 in chosen ways: b8 only in content, c4 in size, mips8
        // in mip count, rgb8 in bytes per pixel and cube8 in type. This lets a case aim at one
        // check.
        Texture2D* a8 = Make2D(8);
        Texture2D* b8 = Make2D(8, kTexFormatRGBA32, false, 3);
        Texture2D* c4 = Make2D(4);
        Texture2D* mips8 = Make2D(8, kTexFormatRGBA32, true);
        Texture2D* rgb8 = Make2D(8, kTexFormatRGB24);
        Cubemap* cube8 = MakeCube(8, 1);
        // Some rows break two rules on purpose to fix the order of the checks. "mip, source mip"
        // also passes element 3 of a texture that has one, and "region, source" also passes dstX 9
        // on a 4-wide destination. Limits are tested close by: element 6 of a cube with faces 0 to
        // 5, and a source region where 5 + 4 = 9 exceeds 8. In "region, destination" the source
        // ends exactly at 4 + 4 = 8, so only 1 + 4 = 5 against 4 fails. The data size rows compare
        // 8x8x4 = 256 bytes with 8x8x3 = 192.
        const std::vector<Refusal> cases = {
            {"whole, null source", [&] { return CopyTextureWhole(nullptr, a8); },
             "Graphics.CopyTexture called with null source texture"},
            {"whole, null destination", [&] { return CopyTextureWhole(a8, nullptr); },
             "Graphics.CopyTexture called with null destination texture"},
            // Type before size: a 2D texture onto a smaller cube map names the types.
            {"whole, types", [&] { return CopyTextureWhole(c4, cube8); },
             "Graphics.CopyTexture called with mismatching texture types (src=2 dst=4)"},
            {"whole, sizes", [&] { return CopyTextureWhole(a8, c4); },
             "Graphics.CopyTexture called with mismatching texture sizes (src 8x8x1 dst 4x4x1)"},
            {"whole, mips", [&] { return CopyTextureWhole(a8, mips8); },
             "Graphics.CopyTexture called with mismatching mip counts (src 1 dst 4)"},
            {"whole, identical", [&] { return CopyTextureWhole(a8, a8); },
             "Graphics.CopyTexture(Texture, Texture) called with identical source and destination texture."},
            {"whole, data sizes", [&] { return CopyTextureWhole(a8, rgb8); },
             "Graphics.CopyTexture called with mismatching texture data sizes, perhaps formats are incompatible? "
             "(srcsize=256 dstsize=192)"},
            {"mip, null", [&] { return CopyTextureMip(nullptr, 0, 0, a8, 0, 0); },
             "Graphics.CopyTexture called with null source texture"},
            // Mips before elements: both are bad, the mip is named.
            {"mip, source mip", [&] { return CopyTextureMip(a8, 3, 1, b8, 3, 0); },
             "Graphics.CopyTexture called with invalid source mip level (got 1, have 1 mips)"},
            {"mip, destination mip", [&] { return CopyTextureMip(a8, 3, 0, b8, 3, 2); },
             "Graphics.CopyTexture called with invalid destination mip level (got 2, have 1 mips)"},
            {"mip, source element", [&] { return CopyTextureMip(a8, 1, 0, b8, 6, 0); },
             "Graphics.CopyTexture called with invalid source element index (got 1, have 1 elements/layers)"},
            {"mip, destination element", [&] { return CopyTextureMip(a8, 0, 0, cube8, 6, 0); },
             "Graphics.CopyTexture called with invalid destination element index (got 6, have 6 elements/layers)"},
            {"mip, identical element", [&] { return CopyTextureMip(cube8, 2, 0, cube8, 2, 0); },
             "Graphics.CopyTexture called with identical source and destination element (srcElement 2, srcMip 0, "
             "dstElement 2, dstMip 0)."},
            {"mip, sizes", [&] { return CopyTextureMip(a8, 0, 0, c4, 0, 0); },
             "Graphics.CopyTexture called with mismatching sizes (src 8x8 dst 4x4)"},
            {"mip, data sizes", [&] { return CopyTextureMip(a8, 0, 0, rgb8, 0, 0); },
             "Graphics.CopyTexture called with mismatching mip data sizes, perhaps formats are incompatible? "
             "(srcsize=256 dstsize=192)"},
            {"element, mips", [&] { return CopyTextureElement(a8, 0, mips8, 0); },
             "Graphics.CopyTexture called with mismatching mip counts (src 1 dst 4)"},
            {"region, negative", [&] { return CopyTextureRegion(a8, 0, 0, 0, -1, 4, 4, b8, 0, 0, 0, 0); },
             "Graphics.CopyTexture called with negative region coordinate or size (srcX 0, srcY -1, srcWidth 4, "
             "srcHeight 4, dstX 0, dstY 0)"},
            {"region, source", [&] { return CopyTextureRegion(a8, 0, 0, 5, 0, 4, 4, c4, 0, 0, 9, 0); },
             "Graphics.CopyTexture called with region not fitting in source element (srcX 5, srcY 0, srcWidth 4, "
             "srcHeight 4, srcMip 0)"},
            {"region, destination", [&] { return CopyTextureRegion(a8, 0, 0, 4, 4, 4, 4, c4, 0, 0, 1, 0); },
             "Graphics.CopyTexture called with region not fitting in destination element (dstX 1, dstY 0, srcWidth 4, "
             "srcHeight 4, dstMip 0)"},
        };
        for (const Refusal& c : cases)
        {
            SCOPED_TRACE(c.what);
            // 256 bytes is the whole of b8: 8x8 texels of 4 bytes.
            const std::vector<uint8_t> before(b8->GetPixelData()->GetData(), b8->GetPixelData()->GetData() + 256);
            // The device log grows through the test, so the total before the call is compared with
            // the total after it. All three kinds of copy are summed because a refusal must not
            // reach the device by another route.
            const int gpuCopies = m_Device.CountCalls("CopyTexture") + m_Device.CountCalls("CopyTextureElement") +
                                  m_Device.CountCalls("CopyTextureRegion");
            // A fresh capture for each row keeps messages of earlier rows out of the count.
            threads_test::LogCapture log;
            EXPECT_FALSE(c.copy());
            const std::vector<std::string> messages = log.Messages();
            // Exactly one message means that checking stopped at the first failure. The assertion
            // also guards the index on the next line.
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], c.message);
            EXPECT_EQ(m_Device.CountCalls("CopyTexture") + m_Device.CountCalls("CopyTextureElement") +
                          m_Device.CountCalls("CopyTextureRegion"),
                      gpuCopies);
            EXPECT_EQ(0, memcmp(b8->GetPixelData()->GetData(), before.data(), 256));
        }
    }

    TEST_F(TextureCopyTest, AWholeCubeCopyCopiesEveryFace)
    {
        Cubemap* from = MakeCube(4, 3);
        // Seeds 3 and 11 make the cubes differ from the second byte on, 8 against 16, so equal
        // bytes afterwards must come from the copy.
        Cubemap* to = MakeCube(4, 11);
        ASSERT_TRUE(CopyTextureWhole(from, to));
        EXPECT_EQ(m_Device.CountCalls("CopyTexture"), 1);
        // Six faces of 4x4x4 bytes make 384. Comparing only GetImageSize() bytes would check the
        // first face and miss the other five.
        const size_t bytes = (size_t)from->GetPixelData()->GetImageSize() * 6;
        EXPECT_EQ(0, memcmp(to->GetPixelData()->GetData(), from->GetPixelData()->GetData(), bytes));
    }

    TEST_F(TextureCopyTest, ElementZeroOntoElementOneOfTheSameArray)
    {
        Texture2DArray* array = MakeArray(4, 3);
        const uint8_t* p = array->GetPixels();
        // The same texture may be source and destination as long as the elements differ; only a
        // copy of an element and mip onto itself is refused.
        ASSERT_TRUE(CopyTextureElement(array, 0, array, 1));
        // A slice is 4x4x4 = 64 bytes, so element 1 starts at p + 64. It began with 192 and
        // element 0 with 0, so a skipped copy would fail here. The pointer was taken before the
        // copy, which therefore has to write into the same buffer.
        EXPECT_EQ(0, memcmp(p + 64, p, 64));
        EXPECT_EQ(p[128], (uint8_t)(128 * 3));  // element 2 untouched
        EXPECT_EQ(m_Device.CountCalls("CopyTextureElement"), 1);
    }

    TEST_F(TextureCopyTest, MipOneOfALargeTextureOntoMipZeroOfAHalfSizedOne)
    {
        Texture2D* large = Make2D(256, kTexFormatRGBA32, true);
        Texture2D* small = Make2D(128, kTexFormatRGBA32, true, 9);
        // A mip copy compares the sizes of the two chosen levels, not of the textures: level 1 of
        // 256x256 is 128x128, as is level 0 of the destination. The mip counts, 9 and 8, need not
        // match either, while whole and element copies refuse that.
        ASSERT_TRUE(CopyTextureMip(large, 0, 1, small, 0, 0));
        // The size of a chain of one level is also the offset of level 1: 256x256x4 = 262144
        // bytes.
        const uint8_t* from = large->GetPixelData()->GetData() + GetMipChainSize(256, 256, kTexFormatRGBA32, 1);
        EXPECT_EQ(0, memcmp(small->GetPixelData()->GetData(), from, 128 * 128 * 4));
    }

    TEST_F(TextureCopyTest, AnEmptyRegionAndOneEndingAtTheEdgePass)
    {
        Texture2D* from = Make2D(8);
        Texture2D* to = Make2D(8, kTexFormatRGBA32, false, 5);
        const std::vector<uint8_t> untouched(to->GetPixelData()->GetData(), to->GetPixelData()->GetData() + 256);
        // Position 8 on an 8-wide texture is allowed because the size is zero: 8 + 0 does not pass
        // the edge. No byte may change.
        ASSERT_TRUE(CopyTextureRegion(from, 0, 0, 8, 8, 0, 0, to, 0, 0, 8, 8));
        EXPECT_EQ(0, memcmp(to->GetPixelData()->GetData(), untouched.data(), 256));

        // The region ends exactly on both edges of the source, 5 + 3 = 8 and 6 + 2 = 8, so a fit
        // check that used >= would wrongly refuse it.
        ASSERT_TRUE(CopyTextureRegion(from, 0, 0, 5, 6, 3, 2, to, 0, 0, 0, 0));
        const uint8_t* f = from->GetPixelData()->GetData();
        const uint8_t* t = to->GetPixelData()->GetData();
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                const bool inside = x < 3 && y < 2;
                // Inside the 3x2 corner the expected texel comes from the source, moved by (5, 6):
                // target (2, 1) reads source (7, 7), at byte (7 * 8 + 7) * 4 = 252. The other
                // texels must keep their old bytes, which catches a copy that writes too wide or
                // uses the wrong row length.
                const uint8_t* expected = inside ? f + ((6 + y) * 8 + 5 + x) * 4 : untouched.data() + (y * 8 + x) * 4;
                ASSERT_EQ(0, memcmp(t + (y * 8 + x) * 4, expected, 4)) << x << "," << y;
            }
        // Both calls count, so the empty region is passed on to the device as well.
        EXPECT_EQ(m_Device.CountCalls("CopyTextureRegion"), 2);
    }

    TEST_F(TextureCopyTest, ACompressedRegionWarnsAboutTheSourceAndStillCopiesOnTheGPU)
    {
        Texture2D* from = Make2D(8, kTexFormatDXT1);
        Texture2D* to = Make2D(8, kTexFormatDXT1, false, 7);
        // DXT1 stores each 4x4 block in 8 bytes, so an 8x8 texture takes 32.
        const std::vector<uint8_t> before(to->GetPixelData()->GetData(), to->GetPixelData()->GetData() + 32);
        threads_test::LogCapture log;
        // The copy succeeds although it logs a message: only the readable side is skipped.
        // Afterwards the GPU holds the new block and the readable pixels still hold the old one,
        // so callers cannot rely on the two being equal here.
        ASSERT_TRUE(CopyTextureRegion(from, 0, 0, 0, 0, 4, 4, to, 0, 0, 4, 4));
        EXPECT_TRUE(log.Contains("Graphics.CopyTexture with a region will not copy readable texture data for compressed "
                                 "formats (source texture format 10)"));
        EXPECT_EQ(0, memcmp(to->GetPixelData()->GetData(), before.data(), 32));
        EXPECT_EQ(m_Device.CountCalls("CopyTextureRegion"), 1);
    }

    TEST_F(TextureCopyTest, VolumeSlicesAreAddressedPerLevel)
    {
        Texture3D* from = Make<Texture3D>();
        Texture3D* to = Make<Texture3D>();
        // Both volumes need mips, because the copies below address level 1.
        ASSERT_TRUE(from->InitTexture(4, 4, 4, kTexFormatRGBA32, true));
        ASSERT_TRUE(to->InitTexture(4, 4, 4, kTexFormatRGBA32, true));
        for (uint32_t i = 0; i < from->GetDataSize(); ++i)
            from->GetPixelsForWriting()[i] = (uint8_t)(i * 13);
        // Level 1 is 2 x 2 x 2: slice 1 of it follows the 64 texels of level 0 and one slice.
        ASSERT_TRUE(CopyTextureMip(from, 1, 1, to, 1, 1));
        // Level 0 takes 64 texels of 4 bytes, 256 in all. A slice of level 1 is 2x2x4 = 16 bytes,
        // so slice 1 of that level starts at byte 272. An offset worked out from the 64-byte
        // slices of level 0 would miss it.
        const size_t level1 = 4 * 4 * 4 * 4;
        EXPECT_EQ(0, memcmp(to->GetPixels() + level1 + 16, from->GetPixels() + level1 + 16, 16));
        // Slice 3 exists at level 0 only: the GPU copies, the CPU has nothing to copy.
        ASSERT_TRUE(CopyTextureMip(from, 3, 1, to, 3, 1));
        // Copies of a single mip are recorded under the element call. The count of 2 shows that
        // slice 3 was accepted at level 1, although that level has only two slices.
        EXPECT_EQ(m_Device.CountCalls("CopyTextureElement"), 2);
    }
}

}  // namespace texture_copy_tests
