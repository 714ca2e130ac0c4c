// Cubemap and CubemapArray on the recording device: creation checks and their order, the
// six-face upload and its refusal, mip rebuilding, the cube-array storage and its upload,
// and the serialized forms (face size from the stored size, a short payload refused, both
// byte orders, the GPU image and old buffer released before a read).
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Tests/TextureTestFixture.h"
#include "Runtime/Textures/TextureFormat.h"

namespace cubemap_tests
{

namespace
{
    // Fixture for both cube types on the recording device. Its limits are wide enough that a test
    // runs into a refusal only where it asks for one, either through its arguments or by lowering
    // a capability after SetUp. Tests then follow one path: create storage or read a record,
    // change it, call Apply, and look at the object, the captured log and the calls the device
    // recorded.
    class CubemapTest : public texturetest::DeviceFixture
    {
    protected:
        void SetUp() override
        {
            DeviceFixture::SetUp();
            GraphicsCaps& caps = Caps();
            caps.npotSupport = 2;
            caps.maxTextureSize = 16384;
            caps.maxCubeMapSize = 16384;
            // Counted in faces, not cubes: 2048 / 6 allows 341 whole cubes, the limit named in the
            // cubemap count refusal below.
            caps.maxTextureArraySlices = 2048;
            caps.hasCubeArrayTextures = true;
        }
        template<class T>
        T* Make()
        {
            // The qualified name is required, because this Make hides the one in the base class.
            return DeviceFixture::Make<T>("cube");
        }

    };

    // [SECTION] Cubemap
    struct CubeRefusal
    {
        int width, height, npot;
        bool mips;
        const char* message;
    };
    class CubemapRefusalTest : public CubemapTest, public ::testing::WithParamInterface<CubeRefusal> {};

    TEST_P(CubemapRefusalTest, Refuses)
    {
        const CubeRefusal& c = GetParam();
        GetGraphicsCaps().npotSupport = c.npot;
        Cubemap* cube = Make<Cubemap>();
        // Capturing starts after the object is made, so the log holds what InitTexture reports.
        threads_test::LogCapture log;
        EXPECT_FALSE(cube->InitTexture(c.width, c.height, kTexFormatRGBA32, c.mips ? (uint32_t)Texture2D::kMipChain : 0u,
                                       6, -1, 0));
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
        // A refusal leaves the cube without pixel data rather than with a partly built block.
        EXPECT_EQ(cube->GetPixelData(), nullptr);
    }

    // 256 x 128 is a power of two on both sides, so only the square check can refuse it. At
    // support level 1 an NPOT cube is refused when it has mips, at level 0 even without them; the
    // upload test below covers the allowed case, level 1 without mips.
    INSTANTIATE_TEST_SUITE_P(Cases, CubemapRefusalTest, ::testing::Values(
        CubeRefusal{256, 128, 2, false, "Cubemap faces must be square"},
        CubeRefusal{100, 100, 1, true, "NPOT Cubemaps are not supported"},
        CubeRefusal{100, 100, 0, false, "NPOT Cubemaps are not supported"},
        // The size check comes first: a non-square NPOT pair on restricted support names NPOT.
        CubeRefusal{100, 50, 1, true, "NPOT Cubemaps are not supported"}));

    TEST_F(CubemapTest, SixSquareFacesUploadAsOneCubeAndClampAfterEveryUpload)
    {
        GetGraphicsCaps().npotSupport = 1;
        Cubemap* cube = Make<Cubemap>();
        // The image count passed is 1, yet the cube ends up with 6: Cubemap sets its own face
        // count.
        ASSERT_TRUE(cube->InitTexture(100, 100, kTexFormatRGBA32, 0, 1, -1, 0));  // NPOT without mips: fine
        EXPECT_EQ(cube->GetPixelData()->GetImageCount(), 6);
        EXPECT_EQ(cube->GetDataDepth(), 6);
        for (int upload = 0; upload < 2; ++upload)
        {
            // Set back before each upload; otherwise the second pass would only see the clamp left
            // by the first.
            cube->GetSettingsForLoading().m_WrapMode = 0;
            cube->Apply(false, false);
            EXPECT_EQ(cube->GetWrapMode(), 1) << upload;
        }
        // Two uploads make two device calls, so the six faces travel together in one call each
        // time.
        EXPECT_EQ(m_Device.CountCalls("UploadTextureCube"), 2);
    }

    TEST_F(CubemapTest, AnIncompleteCubeIsReportedAndNotUploaded)
    {
        Cubemap* cube = Make<Cubemap>();
        // Five images through the 2D path: what the device would read six faces from.
        ASSERT_TRUE(cube->Texture2D::InitTexture(16, 16, kTexFormatRGBA32, 0, 5, -1, 0));
        threads_test::LogCapture log;
        cube->Apply(false, false);
        EXPECT_TRUE(log.Contains("GetGPUWidth() != GetGPUHeight() || GetImageCount() != 6"));
        EXPECT_EQ(m_Device.CountCalls("UploadTextureCube"), 0);
        // Clamping happens even when the upload is refused.
        EXPECT_EQ(cube->GetWrapMode(), 1);
    }

    TEST_F(CubemapTest, MipsAreRebuiltPerFaceAndNeedSixUncompressedFaces)
    {
        Cubemap* cube = Make<Cubemap>();
        ASSERT_TRUE(cube->InitTexture(4, 4, kTexFormatRGBA32, Texture2D::kMipChain, 6, -1, 0));
        SharedTextureData* data = cube->GetPixelData();
        // Fills only the 64 bytes of level 0 in each face, with a different value per face, so
        // that any mixing between faces would show in the averages.
        for (int face = 0; face < 6; ++face)
            memset(data->GetImageData(face), 10 * face, 4 * 4 * 4);
        cube->RebuildMipMap();
        // Fetched again after the rebuild, so the test does not depend on the old data block being
        // kept.
        data = cube->GetPixelData();
        for (int face = 0; face < 6; ++face)
        {
            // The last level (1 x 1) of each face averages that face only.
            const uint8_t* last = data->GetImageData(face) + GetMipChainSize(4, 4, kTexFormatRGBA32, 2);
            // Two levels take 64 + 16 = 80 bytes, so the 1 x 1 level starts at byte 80 of the
            // face. Averaging equal texels changes nothing: face 3 must still read 30.
            EXPECT_EQ(last[0], 10 * face) << face;
        }

        Cubemap* five = Make<Cubemap>();
        ASSERT_TRUE(five->Texture2D::InitTexture(4, 4, kTexFormatRGBA32, Texture2D::kMipChain, 5, -1, 0));
        threads_test::LogCapture log;
        five->RebuildMipMap();
        EXPECT_TRUE(log.Contains("Cubemap must have 6 faces"));

        GetGraphicsCaps().supportsTextureFormat[kTexFormatDXT1] = true;
        Cubemap* compressed = Make<Cubemap>();
        ASSERT_TRUE(compressed->InitTexture(8, 8, kTexFormatDXT1, Texture2D::kMipChain, 6, -1, 0));
        // This cube has its six faces, so compression is what stops the rebuild.
        compressed->RebuildMipMap();
        EXPECT_TRUE(log.Contains("Rebuilding mipmaps of compressed textures is not supported"));
    }

    // [SECTION] CubemapArray
    TEST_F(CubemapTest, OneCubeOfOnePixelIsTwentyFourBytesOfFF)
    {
        CubemapArray* array = Make<CubemapArray>();
        ASSERT_TRUE(array->CreateStorage(1, 1, 1, kTexFormatRGBA32, false));
        // One texel of 4 bytes times six faces. GetFaceSize is the share of a single face, here 4,
        // and the depth counts faces, not cubes.
        EXPECT_EQ(array->GetDataSize(), 24u);
        EXPECT_EQ(array->GetFaceSize(), 4u);
        EXPECT_EQ(array->GetDataDepth(), 6);
        // New storage is filled with 0xFF, not zeroed, so an array nobody has written to is opaque
        // white in RGBA32.
        for (uint32_t i = 0; i < 24; ++i)
            EXPECT_EQ(array->GetPixels()[i], 0xFF) << i;
        array->Apply(false);
        EXPECT_EQ(m_Device.GetLastCubeArrayBytes().size(), 24u);
    }

    // One CreateStorage call that has to fail. The what field becomes the name of the test case,
    // so it must be unique and made of characters that gtest accepts.
    struct ArrayRefusal
    {
        const char* what;
        bool supported;
        int width, height, count, format;
        const char* message;
    };
    class CubemapArrayRefusalTest : public CubemapTest, public ::testing::WithParamInterface<ArrayRefusal> {};

    // Each case is bad in its own check and in every later one: the first check reports.
    TEST_P(CubemapArrayRefusalTest, TheFirstFailingCheckReportsAndNothingChanges)
    {
        const ArrayRefusal& c = GetParam();
        CubemapArray* array = Make<CubemapArray>();
        // A valid array comes first, while the capability is still on, so that there is a state
        // the refused call could damage.
        ASSERT_TRUE(array->CreateStorage(1, 1, 1, kTexFormatRGBA32, false));
        GetGraphicsCaps().hasCubeArrayTextures = c.supported;
        threads_test::LogCapture log;
        EXPECT_FALSE(array->CreateStorage(c.width, c.height, c.count, c.format, true));
        const std::vector<std::string> messages = log.Messages();
        // Guards the access to messages[0] below. The exact match on the first message is what
        // pins the order of the checks.
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages[0], c.message);
        // The values of the 1 x 1 array above. The refused call also asks for mips, so a mip count
        // written too early would show up as well.
        EXPECT_EQ(array->GetDataWidth(), 1);
        EXPECT_EQ(array->GetCubemapCount(), 1);
        EXPECT_EQ(array->GetFaceSize(), 4u);
        EXPECT_EQ(array->GetDataSize(), 24u);
        EXPECT_EQ(array->GetMipmapCount(), 1);
    }

    // The count row needs 342 * 6 = 2052 slices, over the 2048 set in SetUp, while 341 cubes need
    // 2046. In the size row each side is within its limit, but 8192 * 8192 * 4 bytes * 12 faces is
    // 3 GB even before mips.
    INSTANTIATE_TEST_SUITE_P(Cases, CubemapArrayRefusalTest, ::testing::Values(
        ArrayRefusal{"unsupported", false, 0, 0, 0, 40, "TextureCubeArray is not supported on this platform/GPU"},
        ArrayRefusal{"format", true, 0, 0, 0, 40, "Invalid texture format (40) for TextureCubeArray"},
        ArrayRefusal{"width", true, 16385, 0, 0, kTexFormatRGBA32,
                     "TextureCubeArray has out of range width (got 16385 max supported 16384)"},
        ArrayRefusal{"height", true, 16, 0, 0, kTexFormatRGBA32,
                     "TextureCubeArray has out of range height (got 0 max supported 16384)"},
        ArrayRefusal{"count", true, 16, 16, 342, kTexFormatRGBA32,
                     "TextureCubeArray has out of range cubemap count (got 342 max supported 341)"},
        ArrayRefusal{"size", true, 8192, 8192, 2, kTexFormatRGBA32,
                     "TextureCubeArray is too large; only support up to 2GB sizes"}),
        [](const ::testing::TestParamInfo<ArrayRefusal>& info) { return std::string(info.param.what); });

    TEST_F(CubemapTest, AnUnreadableArrayDropsItsBufferAfterTheUploadAndKeepsItsFaceSize)
    {
        CubemapArray* array = Make<CubemapArray>();
        ASSERT_TRUE(array->CreateStorage(8, 8, 2, kTexFormatRGBA32, true));
        // Taken before Apply, for comparison once the buffer is gone. Levels 8, 4, 2 and 1 need
        // 256 + 64 + 16 + 4 = 340 bytes per face.
        const uint32_t face = array->GetFaceSize();
        EXPECT_EQ(face, (uint32_t)GetMipChainSize(8, 8, kTexFormatRGBA32, 4));
        array->SetIsReadable(false);
        array->Apply(false);
        // Twelve faces of 340 bytes make 4080: the device got the whole buffer before it was
        // dropped.
        EXPECT_EQ(m_Device.GetLastCubeArrayBytes().size(), (size_t)face * 12);
        EXPECT_EQ(array->GetDataSize(), 0u);
        EXPECT_EQ(array->GetPixels(), nullptr);
        // The face size outlives the buffer, so it cannot be worked out from GetDataSize, which is
        // 0 by now.
        EXPECT_EQ(array->GetFaceSize(), face);
    }

    // [SECTION] Serialized forms
    using texturetest::RecordBuilder;

    // Values for a stored CubemapArray. The defaults agree with each other: 8 x 8 texels * 2 bytes
    // * 12 faces = 1536. The stored size and the payload are separate fields, so a test can make
    // them disagree or leave the payload empty.
    struct ArrayRecord
    {
        int width = 8, count = 2, format = kTexFormatRGB565, mipCount = 1;
        uint32_t dataSize = 1536;
        bool readable = true;
        std::vector<uint8_t> pixels;  // raw bytes in either byte order
        uint32_t streamSize = 0;
        std::string path;
    };

    // Lays the fields out in the order the object reads them. Only width is stored, as faces are
    // square. A field added to or moved in the serialized form has to change here too, or every
    // later field is read from the wrong place.
    std::vector<uint8_t> BuildArrayRecord(const ArrayRecord& r, bool big)
    {
        RecordBuilder b;
        b.big = big;
        b.String("arr");
        b.U32((uint32_t)r.width);
        b.U32((uint32_t)r.count);
        b.U32((uint32_t)r.format);
        b.U32((uint32_t)r.mipCount);
        b.U32(r.dataSize);
        for (uint32_t v : {1u, 1u, 0u, 0u})  // filter, aniso, mip bias, wrap
            b.U32(v);
        b.U32(1);  // colour space
        // The flag takes a single byte, so Align has to pad the record before the next 32-bit
        // value.
        b.bytes.push_back(r.readable ? 1 : 0);
        b.Align();
        b.U32((uint32_t)r.pixels.size());
        // The payload follows its length as raw bytes and is not swapped for big-endian records,
        // then gets padded since its length need not be a multiple of four.
        b.bytes.insert(b.bytes.end(), r.pixels.begin(), r.pixels.end());
        b.Align();
        b.U32(0);
        b.U32(r.streamSize);
        b.String(r.path);
        return b.bytes;
    }

    // Copies the bytes into the container the reader takes. The swapped argument has to match the
    // byte order the record was built with; the callers pass true for a big-endian one, which fits
    // a little-endian host.
    bool ReadRecord(Object& object, const std::vector<uint8_t>& bytes, bool swapped)
    {
        dynamic_array<uint8_t> source(kMemDefault);
        for (uint8_t b : bytes)
            source.PushBack(b);
        return ReadObjectFromMemory(object, source, kNoTransferFlags, nullptr, swapped);
    }

    // A pattern that runs 3, 10, 17 and repeats only after 256 bytes. Neighbouring bytes differ,
    // so a shifted copy or a swap inside a 16-bit texel is noticed.
    std::vector<uint8_t> Texels(size_t bytes)
    {
        std::vector<uint8_t> v(bytes);
        for (size_t i = 0; i < bytes; ++i)
            v[i] = (uint8_t)(i * 7 + 3);
        return v;
    }

    TEST_F(CubemapTest, AStoredArrayOfTwoCubesGivesFacesOfAOneTwelfthShareInBothByteOrders)
    {
        ArrayRecord r;
        r.pixels = Texels(1536);
        CubemapArray* little = Make<CubemapArray>();
        CubemapArray* big = Make<CubemapArray>();
        ASSERT_TRUE(ReadRecord(*little, BuildArrayRecord(r, false), false));
        ASSERT_TRUE(ReadRecord(*big, BuildArrayRecord(r, true), true));
        for (CubemapArray* a : {little, big})
        {
            // 1536 bytes over 12 faces is 128, which is also 8 * 8 texels of 2 bytes.
            EXPECT_EQ(a->GetFaceSize(), 128u);
            EXPECT_EQ(a->GetDataSize(), 1536u);
            EXPECT_EQ(a->GetCubemapCount(), 2);
            EXPECT_EQ(a->GetDataDepth(), 12);
            EXPECT_FLOAT_EQ(a->GetTexelSize().x, 0.125f);
        }
        // Both reads must give the same bytes: the header fields are swapped, the pixel payload is
        // not.
        EXPECT_EQ(0, memcmp(little->GetPixels(), big->GetPixels(), 1536));
        EXPECT_EQ(0, memcmp(little->GetPixels(), r.pixels.data(), 1536));

        // Written again, the record is the bytes it came from.
        dynamic_array<uint8_t> written(kMemDefault);
        WriteObjectToMemory(*little, written);
        // Byte for byte, so this also covers the field order, the padding and the empty stream
        // fields on the writing side.
        EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()), BuildArrayRecord(r, false));
    }

    TEST_F(CubemapTest, AStreamedUnreadableArrayKeepsTheStoredFaceSizeWithoutABuffer)
    {
        ArrayRecord r;
        r.readable = false;
        // The record carries no payload of its own; dataSize keeps its default of 1536 although
        // the pixels are streamed.
        r.streamSize = 1536;
        r.path = "archive:/arr.resS";
        CubemapArray* array = Make<CubemapArray>();
        ASSERT_TRUE(ReadRecord(*array, BuildArrayRecord(r, false), false));
        EXPECT_EQ(array->GetPixels(), nullptr);
        EXPECT_EQ(array->GetDataSize(), 0u);
        // Comes from the stored size, 1536 / 12, as there is no buffer to measure.
        EXPECT_EQ(array->GetFaceSize(), 128u);
        EXPECT_EQ(array->GetStreamData().size, 1536u);
    }

    TEST_F(CubemapTest, APayloadThatDoesNotMatchTheHeaderIsRefused)
    {
        ArrayRecord r;
        r.pixels = Texels(1534);  // one texel short of 6 x 2 faces of 8 x 8 RGB565
        CubemapArray* array = Make<CubemapArray>();
        threads_test::LogCapture log;
        ReadRecord(*array, BuildArrayRecord(r, false), false);
        EXPECT_TRUE(log.Contains("CubemapArray 'arr': image data does not match its size, format and mip count"));
        // The refused payload is dropped entirely, not kept in part.
        EXPECT_EQ(array->GetPixels(), nullptr);
        EXPECT_EQ(array->GetDataSize(), 0u);
        // With no buffer there is nothing to hand to the device, so Apply must not make the call.
        array->Apply(false);
        EXPECT_EQ(m_Device.CountCalls("UploadTextureCubeArray"), 0);
    }

    TEST_F(CubemapTest, AReadReleasesTheGPUImageAndTheOldBufferFirst)
    {
        CubemapArray* array = Make<CubemapArray>();
        ASSERT_TRUE(array->CreateStorage(4, 4, 1, kTexFormatRGBA32, false));
        array->Apply(false);
        ASSERT_TRUE(array->IsUploaded());
        // A baseline, so that the check below counts only what the read itself deletes.
        const int deletes = m_Device.CountCalls("DeleteTexture");
        ArrayRecord r;
        r.pixels = Texels(1536);
        ASSERT_TRUE(ReadRecord(*array, BuildArrayRecord(r, false), false));
        EXPECT_EQ(m_Device.CountCalls("DeleteTexture"), deletes + 1);
        // Reading does not upload; the new pixels reach the device with the next Apply.
        EXPECT_FALSE(array->IsUploaded());
        // Grown from 4 * 4 * 4 * 6 = 384 bytes, with the face size going from 64 to 128, so
        // nothing of the old storage is left.
        EXPECT_EQ(array->GetDataSize(), 1536u);
        EXPECT_EQ(array->GetFaceSize(), 128u);
    }

    TEST_F(CubemapTest, ACubemapRecordIsTheTexture2DRecordAndItsSourceList)
    {
        Cubemap* cube = Make<Cubemap>();
        ASSERT_TRUE(cube->InitTexture(2, 2, kTexFormatRGBA32, 0, 6, -1, 0));
        Cubemap* source = Make<Cubemap>();
        // The list refers to another object, so what the record has to preserve is the reference,
        // checked by instance ID further down.
        cube->GetSourceTextures().push_back(PPtr<Texture2D>(source));
        // Done before the pixels are written, so that the writes cannot reach data shared with
        // another holder.
        cube->MakeDataUnique();
        // Each face of 2 * 2 * 4 = 16 bytes gets its number plus one. No face is zero, so one left
        // unread would not match by chance.
        for (int face = 0; face < 6; ++face)
            memset(cube->GetPixelData()->GetImageData(face), face + 1, 16);
        dynamic_array<uint8_t> bytes(kMemDefault);
        WriteObjectToMemory(*cube, bytes);

        Cubemap* copy = Make<Cubemap>();
        ASSERT_TRUE(ReadObjectFromMemory(*copy, bytes));
        ASSERT_EQ(copy->GetSourceTextures().size(), 1u);
        EXPECT_EQ(copy->GetSourceTextures()[0].GetInstanceID(), source->GetInstanceID());
        ASSERT_NE(copy->GetPixelData(), nullptr);
        EXPECT_EQ(copy->GetPixelData()->GetImageCount(), 6);
        // The last face is checked because it would be the first lost if the reader stopped short;
        // face 5 was filled with 6.
        EXPECT_EQ(copy->GetPixelData()->GetImageData(5)[0], 6);
    }
}

}  // namespace cubemap_tests
