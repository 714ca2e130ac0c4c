// Texture2DArray, Texture3D and SparseTexture: creation limits, sizes and fills, uploads,
// and their serialized forms with the corrupt-header refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Textures/SparseTexture.h"
#include "Runtime/Textures/Tests/TextureTestFixture.h"
#include "Runtime/Textures/Texture3D.h"

namespace texture3_d_tests
{

namespace
{
    // Sets the device limits that the expected messages quote, and adds helpers that turn a
    // texture into bytes and back, so that a test can damage one header field by its offset and
    // read the result.
    class Texture3DTest : public texturetest::DeviceFixture
    {
    protected:
        void SetUp() override
        {
            DeviceFixture::SetUp();
            // The array refusal messages quote 4096 and 256, so changing either limit here means
            // changing those strings too. Volumes are held to 2048 whatever is set here.
            GraphicsCaps& caps = Caps();
            caps.has2DArrayTextures = true;
            caps.has3DTextures = true;
            caps.maxTextureSize = 4096;
            caps.maxTextureArraySlices = 256;
            // At this level a 100x100x100 volume is refused with mips but accepted without them.
            caps.npotSupport = 1;
        }
        template<class T>
        T* Make()
        {
            // The length of this name matters: a 4-byte count and "vol" padded to 4 bytes put the
            // next field at byte 8, an offset that the header tests use directly.
            return DeviceFixture::Make<T>("vol");
        }
        template<class T>
        std::vector<uint8_t> Write(T& t)
        {
            dynamic_array<uint8_t> bytes(kMemDefault);
            WriteObjectToMemory(t, bytes);
            // A std::vector lets the tests compare two forms with == and patch single bytes.
            return std::vector<uint8_t>(bytes.begin(), bytes.end());
        }
        template<class T>
        bool Read(T& t, const std::vector<uint8_t>& bytes)
        {
            dynamic_array<uint8_t> source(kMemDefault);
            for (uint8_t b : bytes)
                source.PushBack(b);
            // A true result does not mean the pixels survived: a form whose header disagrees with
            // its data still reads as true, and GetPixels() is then null.
            return ReadObjectFromMemory(t, source);
        }
    };

    TEST_F(Texture3DTest, ArrayWithMipsHasSliceSizesAndIsFilledWithFF)
    {
        Texture2DArray* a = Make<Texture2DArray>();
        ASSERT_TRUE(a->InitTexture(256, 256, 4, kTexFormatRGBA32, true));
        // A slice holds its whole mip chain: 256x256 + 128x128 + ... + 1 is 87381 texels, times 4
        // bytes is 349524. Four slices make 1398096.
        EXPECT_EQ(a->GetSliceSize(), 349524);
        EXPECT_EQ(a->GetDataSize(), 1398096u);
        // A stride of 997 samples the slices without testing all 1.4 million bytes. The last index
        // it reaches is 1397794, so the final byte is checked on its own.
        for (uint32_t i = 0; i < a->GetDataSize(); i += 997)
            ASSERT_EQ(a->GetPixels()[i], 0xFF);
        EXPECT_EQ(a->GetPixels()[a->GetDataSize() - 1], 0xFF);
        a->Apply(false);
        EXPECT_TRUE(a->IsUploaded());
        EXPECT_EQ(m_Device.CountCalls("UploadTexture2DArray"), 1);
    }

    TEST_F(Texture3DTest, ArrayLimitsNameTheDeviceMaximum)
    {
        Texture2DArray* a = Make<Texture2DArray>();
        threads_test::LogCapture log;
        EXPECT_FALSE(a->InitTexture(16, 16, 0, kTexFormatRGBA32, false));
        EXPECT_TRUE(log.Contains("Texture2DArray has out of range depth (got 0 max supported 256)"));
        EXPECT_FALSE(a->InitTexture(8192, 16, 1, kTexFormatRGBA32, false));
        EXPECT_TRUE(log.Contains("Texture2DArray has out of range width (got 8192 max supported 4096)"));
        EXPECT_FALSE(a->InitTexture(16, 16, 1, 40, false));
        EXPECT_TRUE(log.Contains("Invalid texture format (40) for Texture2DArray"));
        // 16x16x1 in RGBA32 is within the limits, so only this flag can cause the next refusal.
        // SetUp turns it on again for the next test.
        GetGraphicsCaps().has2DArrayTextures = false;
        EXPECT_FALSE(a->InitTexture(16, 16, 1, kTexFormatRGBA32, false));
        EXPECT_TRUE(log.Contains("Texture2DArray is not supported on this platform/GPU"));
    }

    struct VolumeCase
    {
        int w, h, d, format;
        bool mips;
        const char* message;
    };
    class Texture3DRefusalTest : public Texture3DTest, public ::testing::WithParamInterface<VolumeCase> {};

    TEST_P(Texture3DRefusalTest, Refuses)
    {
        const VolumeCase& c = GetParam();
        Texture3D* t = Make<Texture3D>();
        threads_test::LogCapture log;
        EXPECT_FALSE(t->InitTexture(c.w, c.h, c.d, c.format, c.mips));
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
        // A refused InitTexture must leave no buffer behind, not even a partly sized one.
        EXPECT_EQ(t->GetPixels(), nullptr);
    }

    // 2049 is one past the limit, and a zero side gets the same message as one that is too large.
    // The 100x100x100 case needs its mips to fail, because the same size without them is accepted.
    INSTANTIATE_TEST_SUITE_P(Cases, Texture3DRefusalTest, ::testing::Values(
        VolumeCase{2049, 1, 1, kTexFormatRGBA32, false, "Texture3D has out of range width / height / depth (2049x1x1, max allowed 2048)"},
        VolumeCase{4, 0, 4, kTexFormatRGBA32, false, "Texture3D has out of range width / height / depth (4x0x4, max allowed 2048)"},
        VolumeCase{100, 100, 100, kTexFormatRGBA32, true, "NPOT Texture3D is not supported (100x100x100)"},
        VolumeCase{8, 8, 8, kTexFormatDXT1, false, "Texture3D does not support compressed formats (format 10)"},
        VolumeCase{8, 8, 8, 40, false, "Invalid texture format (40) for Texture3D"}));

    TEST_F(Texture3DTest, VolumeHoldsTheLevelSumAndOneMorePixel)
    {
        Texture3D* t = Make<Texture3D>();
        ASSERT_TRUE(t->InitTexture(8, 4, 2, kTexFormatRGBA32, true));
        // The longest side sets the count: 8, 4, 2, 1. Shorter sides halve too but stay at 1,
        // giving 64 + 8 + 2 + 1 = 75 texels, or 300 bytes.
        EXPECT_EQ(t->GetMipmapCount(), 4);
        EXPECT_EQ(t->GetDataSize(), (uint32_t)((8 * 4 * 2 + 4 * 2 * 1 + 2 * 1 * 1 + 1) * 4));
        // Index 303 lies beyond the reported 300 bytes and is only readable because the buffer
        // holds one extra 4-byte pixel, which GetDataSize() leaves out.
        EXPECT_EQ(t->GetPixels()[t->GetDataSize() + 3], 0xCD);  // the spare pixel
        t->Apply(true);
        EXPECT_EQ(m_Device.CountCalls("UploadTexture3D"), 1);
        // Non-power-of-two without mips is fine on restricted support.
        EXPECT_TRUE(Make<Texture3D>()->InitTexture(100, 100, 100, kTexFormatAlpha8, false));
    }

    TEST_F(Texture3DTest, FormsRoundTrip)
    {
        Texture2DArray* a = Make<Texture2DArray>();
        ASSERT_TRUE(a->InitTexture(8, 8, 3, kTexFormatRGBA32, true));
        // A new array is filled with 0xFF, so 42 proves that the stored bytes came back and not a
        // fresh fill.
        a->GetPixelsForWriting()[5] = 42;
        Texture2DArray* a2 = Make<Texture2DArray>();
        ASSERT_TRUE(Read(*a2, Write(*a)));
        EXPECT_EQ(a2->GetDataSize(), a->GetDataSize());
        EXPECT_EQ(a2->GetSliceSize(), a->GetSliceSize());
        EXPECT_EQ(a2->GetPixels()[5], 42);
        EXPECT_EQ(a2->GetMipmapCount(), 4);
        // Writing the copy again also catches differences in fields that the getters above do not
        // show.
        EXPECT_EQ(Write(*a2), Write(*a));

        Texture3D* v = Make<Texture3D>();
        ASSERT_TRUE(v->InitTexture(4, 4, 4, kTexFormatRGBA32, false));
        v->GetPixelsForWriting()[7] = 9;
        Texture3D* v2 = Make<Texture3D>();
        ASSERT_TRUE(Read(*v2, Write(*v)));
        EXPECT_EQ(v2->GetPixels()[7], 9);
        EXPECT_EQ(v2->GetDataDepth(), 4);
        EXPECT_EQ(Write(*v2), Write(*v));
    }

    TEST_F(Texture3DTest, CorruptHeadersLoseThePixels)
    {
        Texture2DArray* a = Make<Texture2DArray>();
        ASSERT_TRUE(a->InitTexture(8, 8, 2, kTexFormatRGBA32, false));
        std::vector<uint8_t> bytes = Write(*a);
        // m_Depth sits after the name (4 + 4 bytes "vol" aligned), width and height.
        const size_t depthAt = 8 + 8;
        // Stops the test if the layout has moved, before the patch below could damage some other
        // field.
        ASSERT_EQ(bytes[depthAt], 2);
        // Three slices of 8x8 RGBA32 need 768 bytes, but the form stores only the 512 of two.
        bytes[depthAt] = 3;
        Texture2DArray* read = Make<Texture2DArray>();
        threads_test::LogCapture log;
        ASSERT_TRUE(Read(*read, bytes));
        EXPECT_TRUE(log.Contains("Texture2DArray 'vol': image data does not match its size, format and mip count"));
        EXPECT_EQ(read->GetPixels(), nullptr);
        // Without pixels Apply has nothing to send. The array that was written is never applied,
        // so the device count must stay at zero.
        read->Apply(false);
        EXPECT_EQ(m_Device.CountCalls("UploadTexture2DArray"), 0);

        Texture3D* v = Make<Texture3D>();
        ASSERT_TRUE(v->InitTexture(4, 4, 4, kTexFormatRGBA32, false));
        std::vector<uint8_t> vbytes = Write(*v);
        vbytes[8] = 0;  // width 0
        Texture3D* vread = Make<Texture3D>();
        ASSERT_TRUE(Read(*vread, vbytes));
        EXPECT_TRUE(log.Contains("Texture3D has out of range width / height / depth (0x4x4, max allowed 2048)"));
        EXPECT_EQ(vread->GetPixels(), nullptr);
        vbytes = Write(*v);
        // Height 8 is a legal size, so the range check passes and the data check has to catch it:
        // 4x8x4 needs 512 bytes and 256 are stored.
        vbytes[12] = 8;  // height 8: the stored bytes are short
        ASSERT_TRUE(Read(*vread, vbytes));
        EXPECT_TRUE(log.Contains("Texture3D 'vol': image data does not match its size, format and mip count"));
        EXPECT_EQ(vread->GetPixels(), nullptr);
    }

    TEST_F(Texture3DTest, SparseTextureReportsItsStoredSize)
    {
        SparseTexture* s = Make<SparseTexture>();
        std::vector<uint8_t> bytes = Write(*s);
        // Name, then width and height.
        bytes[8] = 64;
        bytes[12] = 32;
        SparseTexture* read = Make<SparseTexture>();
        ASSERT_TRUE(Read(*read, bytes));
        EXPECT_EQ(read->GetDataWidth(), 64);
        EXPECT_EQ(read->GetDataHeight(), 32);
        EXPECT_EQ(read->GetDimension(), 2);
        EXPECT_EQ(read->GetFormat(), kTexFormatARGB32);
        // Equal bytes show that the patched sizes were kept and the rest of the form was left as
        // it was.
        EXPECT_EQ(Write(*read), bytes);
        // Clears earlier calls so that the count below covers the unload alone.
        m_Device.ClearLog();
        read->UnloadFromGPU(false);
        EXPECT_EQ(m_Device.CountCalls("DeleteTexture"), 0);
        // Pins the length of the form at 44 bytes: 8 for the name, then 20 and 16, so an added or
        // dropped field fails here.
        EXPECT_EQ(bytes.size(), 8u + 5 * 4 + 16);
    }
}

}  // namespace texture3_d_tests
