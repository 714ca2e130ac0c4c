// Texture2D on the recording device: creation checks, GPU sizes and the scaled and padded
// uploads, the level-set upload under the master limit, pixel access and its once-only
// messages, read-back, encoding, and the serialized form with its corrupt-header refusals.
#include <gtest/gtest.h>

#include <string.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Managers/AsyncReadManager.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Serialize/TypeTree.h"
#include "Runtime/Renderers/QualitySettings.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/AsyncUploadManager.h"
#include "Runtime/Textures/Tests/TextureTestFixture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureRecords.h"
#include "Runtime/Textures/Tests/Texture2DTestFixture.h"

namespace texture2_d_tests
{

namespace
{
    // Keeps the bytes and sizes of every 2D upload by texture ID; read-backs write the gradient.
    class UploadCapturingDevice : public GradientReadbackGfxDevice
    {
    public:
        // The zero defaults matter: looking up an ID that was not uploaded yields width 0 and no
        // bytes, so the size checks fail instead of matching by chance.
        struct Upload
        {
            std::vector<uint8_t> bytes;
            int width = 0, height = 0, format = 0, mipCount = 0;
            uint32_t flags = 0;
        };
        // Forwards to the recording base first, so the call still shows up in the device log, then
        // keeps its own copy. A second upload to the same texture replaces the entry.
        void UploadTexture2D(TextureID texture, const uint8_t* data, size_t size, int width, int height, int format,
                             int mipCount, uint32_t uploadFlags, int colorSpace) override
        {
            RecordingGfxDevice::UploadTexture2D(texture, data, size, width, height, format, mipCount, uploadFlags,
                                                colorSpace);
            Upload& u = uploads[texture];
            // The bytes are copied because the tests compare them after the upload call has
            // returned, when the caller may have changed or freed its buffer.
            u.bytes.assign(data, data + size);
            u.width = width;
            u.height = height;
            u.format = format;
            u.mipCount = mipCount;
            u.flags = uploadFlags;
        }
        // Indexing with [] inserts an empty entry for an unknown ID, so a test that checks size()
        // has to do so before it looks up a texture that may be missing.
        std::map<int, Upload> uploads;
    };

    class Texture2DTest : public Texture2DFixture<UploadCapturingDevice>
    {
    protected:
        // The master limit is set on the Texture class, not on one texture, so a limit left behind
        // would change the uploads of later tests. It is reset before the base class deletes the
        // textures and removes the device.
        void TearDown() override
        {
            Texture::SetMasterTextureLimit(0, false);
            Texture2DFixture::TearDown();
        }
    };

    // Compares whole messages, unlike the Contains checks elsewhere. A test for a once-only
    // message therefore has to give the full text, texture name included.
    int Count(const std::vector<std::string>& messages, const std::string& message)
    {
        int n = 0;
        for (const std::string& m : messages)
            n += m == message;
        return n;
    }

    // [SECTION] Creation
    TEST_F(Texture2DTest, CreatedTextureHasFullChainFilledWithCD)
    {
        // The longer side sets the length of the chain: 100, 50, 25, 12, 6, 3, 1 makes 7 levels.
        Texture2D* t = Made(100, 50, kTexFormatRGBA32, true);
        EXPECT_EQ(t->GetMipmapCount(), 7);
        EXPECT_EQ(t->GetGPUWidth(), 100);
        SharedTextureData* data = t->GetPixelData();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ((size_t)data->GetImageSize(), GetMipChainSize(100, 50, kTexFormatRGBA32, 7));
        // The buffer is four bytes longer than the image. The loop below runs to GetDataSize(), so
        // those four bytes must carry the 0xCD fill too.
        EXPECT_EQ(data->GetDataSize(), (size_t)data->GetImageSize() + 4);
        for (size_t i = 0; i < data->GetDataSize(); ++i)
            ASSERT_EQ(data->GetData()[i], 0xCD) << i;
    }

    // The arguments of one InitTexture call that must fail, with the text it must log.
    struct RefusedCase
    {
        int width, height, format;
        const char* message;
    };
    class Texture2DRefusalTest : public Texture2DTest, public ::testing::WithParamInterface<RefusedCase> {};

    // A refused InitTexture has to leave the texture as it was: the checks must come before the
    // old pixels are released, or the same pointer and the width of 4 would not survive.
    TEST_P(Texture2DRefusalTest, LogsAndKeepsThePreviousPixels)
    {
        const RefusedCase& c = GetParam();
        Texture2D* t = Made(4, 4, kTexFormatRGBA32, false);
        // Held for comparison and not dereferenced, so it needs no reference of its own.
        SharedTextureData* before = t->GetPixelData();
        threads_test::LogCapture log;
        EXPECT_FALSE(t->InitTexture(c.width, c.height, c.format, 0, 1, -1, 0));
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
        EXPECT_EQ(t->GetPixelData(), before);
        EXPECT_EQ(t->GetDataWidth(), 4);
    }

    // 16384 is the largest side accepted, so 16385 is the first one refused, tested on width and
    // height separately. The format cases split in two: values refused as invalid, and values that
    // are known but need support from the device, whose message carries the number.
    INSTANTIATE_TEST_SUITE_P(Cases, Texture2DRefusalTest, ::testing::Values(
        RefusedCase{16385, 4, kTexFormatRGBA32, "Texture has out of range width / height"},
        RefusedCase{-1, 4, kTexFormatRGBA32, "Texture has out of range width / height"},
        RefusedCase{4, 16385, kTexFormatRGBA32, "Texture has out of range width / height"},
        RefusedCase{4, 4, 28, "TextureFormat is invalid!"},
        RefusedCase{4, 4, 40, "TextureFormat is invalid!"},
        RefusedCase{4, 4, 0, "TextureFormat is invalid!"},
        RefusedCase{4, 4, 15, "TextureFormat 15 is not supported on this platform"},
        RefusedCase{4, 4, 20, "TextureFormat 20 is not supported on this platform"},
        RefusedCase{4, 4, 22, "TextureFormat 22 is not supported on this platform"}));

    TEST_F(Texture2DTest, SupportedHalfFormatIsCreated)
    {
        // The flag has to be up before InitTexture runs, since that call decides whether the
        // format is accepted.
        GetGraphicsCaps().supportsTextureFormat[kTexFormatRGBAHalf] = true;
        Texture2D* t = Make();
        EXPECT_TRUE(t->InitTexture(4, 4, kTexFormatRGBAHalf, 0, 1, -1, 0));
        GetGraphicsCaps().supportsTextureFormat[kTexFormatRGBAHalf] = false;
    }

    // [SECTION] GPU size and upload
    TEST_F(Texture2DTest, NonPowerOfTwoWithoutSupportUploadsScaledAndPaddedImages)
    {
        // Set before the texture is made, because the GPU size is already expected to be rounded
        // up before anything is uploaded: 300 becomes 512 and 200 becomes 256.
        GetGraphicsCaps().npotSupport = 0;
        Texture2D* t = Made(300, 200, kTexFormatRGBA32, false);
        EXPECT_EQ(t->GetGPUWidth(), 512);
        EXPECT_EQ(t->GetGPUHeight(), 256);
        ImageView level;
        ASSERT_TRUE(t->GetWritableImage(level, 0, 0));
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
            {
                // Each pixel records its own position, red for the column and green for the row.
                // Columns wrap at 256, so column 299 is stored as 43, while rows stay below 200
                // and are stored as they are.
                uint8_t* p = level.GetRowPtr(y) + x * 4;
                p[0] = (uint8_t)x;
                p[1] = (uint8_t)y;
                p[2] = 9;
                p[3] = 255;
            }
        t->Apply(false, false);

        ASSERT_TRUE(t->HasUnscaledCopy());
        // Both references stay usable although the second lookup may add an entry, since a
        // std::map does not move its elements.
        const UploadCapturingDevice::Upload& scaled = m_Device.uploads[t->GetTextureID()];
        const UploadCapturingDevice::Upload& padded = m_Device.uploads[t->GetUnscaledTextureID()];
        EXPECT_NE(t->GetTextureID(), t->GetUnscaledTextureID());
        EXPECT_EQ(scaled.width, 512);
        EXPECT_EQ(scaled.height, 256);
        EXPECT_EQ(padded.width, 512);
        EXPECT_EQ(padded.height, 256);
        // An ASSERT, because the checks below index straight into these 524288 bytes.
        ASSERT_EQ(padded.bytes.size(), 512u * 256u * 4u);
        // The source pixels sit unscaled in the padded image's top-left corner, the last
        // column and row repeat into the margin.
        for (int y : {0, 100, 199})
            for (int x : {0, 150, 299})
            {
                // The row stride is the padded width of 512, not 300. Pixel (299, 199) therefore
                // starts at byte (199 * 512 + 299) * 4 = 408748.
                const uint8_t* p = &padded.bytes[((size_t)y * 512 + x) * 4];
                EXPECT_EQ(p[0], (uint8_t)x);
                EXPECT_EQ(p[1], (uint8_t)y);
            }
        // Column 400 lies right of the 300 source columns, so it repeats column 299, stored as 43.
        // The next line takes row 250, below the 200 source rows, and reads green, hence the + 1,
        // to find row 199.
        EXPECT_EQ(padded.bytes[((size_t)10 * 512 + 400) * 4], (uint8_t)299);
        EXPECT_EQ(padded.bytes[((size_t)250 * 512 + 10) * 4 + 1], (uint8_t)199);
        // The scaled image spans the whole source: its last column comes from the last one.
        EXPECT_NEAR(scaled.bytes[((size_t)0 * 512 + 511) * 4], 299 % 256, 2);
        // The texel size follows the 300 x 200 source and not the 512 x 256 GPU size.
        EXPECT_FLOAT_EQ(t->GetTexelSize().x, 1.0f / 300.0f);
        EXPECT_FLOAT_EQ(t->GetTexelSize().y, 1.0f / 200.0f);
    }

    TEST_F(Texture2DTest, PowerOfTwoUploadsThePixelDataItself)
    {
        Texture2D* t = Made(64, 32, kTexFormatRGBA32, false);
        t->Apply(false, false);
        EXPECT_FALSE(t->HasUnscaledCopy());
        EXPECT_EQ(t->GetUnscaledTextureID(), t->GetTextureID());
        // One upload in total: a power-of-two size needs no second, padded image, which is why
        // both texture IDs are the same above.
        EXPECT_EQ(m_Device.uploads.size(), 1u);
        // The flags are 3 when Apply keeps the CPU copy. ApplyMakingUnreadableDropsTheCpuCopy
        // expects 1 for the same kind of texture when the copy goes.
        EXPECT_EQ(m_Device.uploads[t->GetTextureID()].flags, 3u);
        EXPECT_TRUE(t->IsUploaded());
        EXPECT_NE(t->GetPixelData(), nullptr);
        EXPECT_EQ(Texture::FindTextureByID(t->GetTextureID()), t);
    }

    // The side of a square texture and what must reach the device of it under a master limit of 2.
    struct LimitCase
    {
        int side, uploadedSide, uploadedMips;
    };
    class Texture2DLimitTest : public Texture2DTest, public ::testing::WithParamInterface<LimitCase> {};

    TEST_P(Texture2DLimitTest, MasterLimitSkipsLevelsDownToEightPixels)
    {
        const LimitCase& c = GetParam();
        // The limit asks for two levels to be skipped; the cases show how far that is followed.
        // Texture2DTest::TearDown sets it back to 0.
        Texture::SetMasterTextureLimit(2, false);
        Texture2D* t = Made(c.side, c.side, kTexFormatRGBA32, true);
        t->Apply(false, false);
        const UploadCapturingDevice::Upload& u = m_Device.uploads[t->GetTextureID()];
        EXPECT_EQ(u.width, c.uploadedSide);
        EXPECT_EQ(u.height, c.uploadedSide);
        EXPECT_EQ(u.mipCount, c.uploadedMips);
        // The byte count proves that the upload holds the kept levels alone and does not carry the
        // skipped ones along.
        EXPECT_EQ(u.bytes.size(), GetMipChainSize(c.uploadedSide, c.uploadedSide, kTexFormatRGBA32, c.uploadedMips));
    }

    // Side 64 has 7 levels; skipping two leaves 16, 8, 4, 2, 1. Side 16 would drop to 4, so it
    // stops after one level at 8 with four left. Side 8 is at the floor already and is uploaded
    // whole.
    INSTANTIATE_TEST_SUITE_P(Sides, Texture2DLimitTest, ::testing::Values(
        LimitCase{64, 16, 5}, LimitCase{16, 8, 4}, LimitCase{8, 8, 4}));

    TEST_F(Texture2DTest, TextureAboveTheDeviceMaximumUploadsOneStandInPixel)
    {
        // Made() still succeeds for 64 x 64 although the cap is 32, so creation does not refuse on
        // this cap; it takes effect at the upload.
        GetGraphicsCaps().maxTextureSize = 32;
        Texture2D* t = Made(64, 64, kTexFormatRGBA32, false);
        t->Apply(false, false);
        const UploadCapturingDevice::Upload& u = m_Device.uploads[t->GetTextureID()];
        EXPECT_EQ(u.width, 1);
        EXPECT_EQ(u.format, kTexFormatARGB32);
        // Without mips there is no smaller level to fall back on, so one fixed pixel of four bytes
        // stands in for the image. The next test has levels to drop instead.
        EXPECT_EQ(u.bytes, (std::vector<uint8_t>{255, 128, 128, 255}));
    }

    TEST_F(Texture2DTest, MippedTextureAboveTheMaximumDropsLevels)
    {
        GetGraphicsCaps().maxTextureSize = 32;
        Texture2D* t = Made(128, 128, kTexFormatRGBA32, true);
        t->Apply(false, false);
        // 128 and 64 exceed the cap of 32, so two of the eight levels are dropped and six remain:
        // 32, 16, 8, 4, 2, 1.
        EXPECT_EQ(m_Device.uploads[t->GetTextureID()].width, 32);
        EXPECT_EQ(m_Device.uploads[t->GetTextureID()].mipCount, 6);
    }

    TEST_F(Texture2DTest, UploadMessagesAndCompressedMipRebuild)
    {
        threads_test::LogCapture log;
        // Make() gives a texture without storage. Uploading it must end in a message and not in a
        // read of missing pixels.
        Make()->UploadTexture();
        EXPECT_TRUE(log.Contains("No texture data available to upload"));
        Texture2D* dxt = Made(16, 16, kTexFormatDXT1, true);
        dxt->RebuildMipMap();
        EXPECT_TRUE(log.Contains("Rebuilding mipmaps of compressed textures is not supported"));
    }

    // A wrap mode set before the first upload reaches the device, which keeps a record (a GL
    // texture name) for it: the unload gives that back too, once.
    TEST_F(Texture2DTest, SettingsGivenBeforeAnyUploadAreDeletedWithTheTexture)
    {
        constexpr int kClampWrap = 1;
        Texture2D* t = Made(8, 8, kTexFormatRGBA32, false);
        // Clears what creation may have logged, so the counts below start from zero.
        m_Device.ClearLog();
        t->SetWrapMode(kClampWrap);
        // The texture does not count as uploaded, yet the device already has a record for its ID.
        // The unload thus can't go by IsUploaded() alone, or that record would be left behind.
        EXPECT_FALSE(t->IsUploaded());
        EXPECT_EQ(m_Device.CountCalls("SetTextureParams"), 1);
        t->UnloadFromGPU(true);
        EXPECT_EQ(m_Device.CountCalls("DeleteTexture"), 1);
        // The first unload must also forget the ID's state, or this second one would delete the
        // same name again.
        t->UnloadFromGPU(true);
        EXPECT_EQ(m_Device.CountCalls("DeleteTexture"), 1);
        // A texture never given to the device asks it to delete nothing.
        Texture2D* untouched = Made(8, 8, kTexFormatRGBA32, false);
        m_Device.ClearLog();
        untouched->UnloadFromGPU(true);
        EXPECT_EQ(m_Device.CountCalls("DeleteTexture"), 0);
    }

    TEST_F(Texture2DTest, ApplyMakingUnreadableDropsTheCpuCopy)
    {
        Texture2D* t = Made(8, 8, kTexFormatRGBA32, false);
        // The second argument is what gives up the CPU copy after the upload. From then on the GPU
        // holds the one copy of the pixels, which is why the texture becomes unreloadable.
        t->Apply(false, true);
        EXPECT_FALSE(t->IsReadable());
        EXPECT_TRUE(t->IsUnreloadable());
        EXPECT_EQ(t->GetPixelData(), nullptr);
        EXPECT_EQ(m_Device.uploads[t->GetTextureID()].flags, 1u);
        // A general unload leaves an unreloadable texture on the GPU.
        m_Device.ClearLog();
        t->UnloadFromGPU(false);
        EXPECT_EQ(m_Device.CountCalls("DeleteTexture"), 0);
        // Passing true deletes even an unreloadable texture, and with it pixels that can't be
        // uploaded again from here.
        t->UnloadFromGPU(true);
        EXPECT_EQ(m_Device.CountCalls("DeleteTexture"), 1);

        threads_test::LogCapture log;
        // Three reads must give one message. The answer is opaque white, so callers get a defined
        // colour instead of an error.
        for (int i = 0; i < 3; ++i)
        {
            const ColorRGBAf c = t->GetPixelBilinear(0, 0.5f, 0.5f);
            EXPECT_EQ(c.r, 1.0f);
            EXPECT_EQ(c.a, 1.0f);
        }
        EXPECT_EQ(Count(log.Messages(), "Texture 'tex' is not readable, the texture memory can not be accessed from "
                                        "scripts. You can make the texture readable in the Texture Import Settings."),
                  1);
    }

    TEST_F(Texture2DTest, TextureWithoutDataAnswersWhiteAndLogsOnce)
    {
        // Made() would allocate pixels, so Make() is used. The texture is readable but empty,
        // which leads to a different message than the one for unreadable textures.
        Texture2D* t = Make("empty");
        threads_test::LogCapture log;
        for (int i = 0; i < 2; ++i)
        {
            const ColorRGBAf c = t->GetPixelBilinear(0, 0.2f, 0.3f);
            EXPECT_EQ(c.r, 1.0f);
            EXPECT_EQ(c.g, 1.0f);
            EXPECT_EQ(c.b, 1.0f);
            EXPECT_EQ(c.a, 1.0f);
        }
        EXPECT_EQ(Count(log.Messages(), "Texture 'empty' has no data"), 1);
    }

    // [SECTION] Pixel access
    TEST_F(Texture2DTest, PixelsRoundTripAndRangesAreChecked)
    {
        Texture2D* t = Made(4, 4, kTexFormatRGBA32, true);
        const ColorRGBAf red(1.0f, 0.0f, 0.0f, 1.0f);
        std::vector<ColorRGBAf> colors(16, red);
        // The fifth argument is the number of colours passed and fits the 4 x 4 block; the last
        // two are the mip level and the image index.
        t->SetPixels(0, 0, 4, 4, 16, colors.data(), 0, 0);
        std::vector<ColorRGBA32> out(16);
        ASSERT_TRUE(t->GetPixels32(0, out.data(), 16));
        // Index 5 is row 1, column 1 of the 4 x 4 level, a pixel inside the block and not on its
        // border.
        EXPECT_EQ(out[5].r, 255);
        EXPECT_EQ(out[5].g, 0);
        threads_test::LogCapture log;
        // A 4 x 4 chain has levels 0 to 2, so level 5 is past the end. The next call has a valid
        // level and fails on the image index, as a 2D texture has image 0 alone.
        t->SetPixels(0, 0, 1, 1, 1, colors.data(), 5, 0);
        EXPECT_TRUE(log.Contains("Invalid mip level"));
        t->SetPixels(0, 0, 1, 1, 1, colors.data(), 0, 1);
        EXPECT_TRUE(log.Contains("SetPixels called on an undefined image (valid values are 0 - 0"));
        // One pixel short of the 16 that level 0 needs: the call refuses instead of filling what
        // fits.
        EXPECT_FALSE(t->GetPixels32(0, out.data(), 15));
        EXPECT_TRUE(log.Contains("GetPixels32 failed: insufficent pixel buffer size (15), must be at least 4 x 4"));
        // Rebuilt mips average level 0.
        t->RebuildMipMap();
        // Level 2 of a 4 x 4 texture is 1 x 1, so one pixel is room enough.
        std::vector<ColorRGBA32> small(1);
        ASSERT_TRUE(t->GetPixels32(2, small.data(), 1));
        EXPECT_EQ(small[0].r, 255);
        // Level 1 is 2 x 2. CopyLevelToRGBA32 wants exactly 4 pixels and refuses 5, although the
        // buffer has room for 16, while the message of GetPixels32 asks for "at least" the level
        // size.
        EXPECT_TRUE(t->CopyLevelToRGBA32(1, out.data(), 4));
        EXPECT_FALSE(t->CopyLevelToRGBA32(1, out.data(), 5));
    }

    TEST_F(Texture2DTest, FailedDecodeLeavesTheBufferAndReturnsFalse)
    {
        // DXT has no software decoder: GetPixels32 and ExtractImage report the failure.
        Texture2D* t = Made(8, 8, kTexFormatDXT5, false);
        // A recognisable fill, so that a failed call which still wrote to the caller's buffer
        // would show. The 0x11 fill of the image below serves the same purpose.
        std::vector<ColorRGBA32> out(64, ColorRGBA32(1, 2, 3, 4));
        EXPECT_FALSE(t->GetPixels32(0, out.data(), 64));
        EXPECT_EQ(out[10].r, 1);
        ImageBuffer target(8, 8, kTexFormatRGBA32);
        memset(target.GetImageData(), 0x11, 8 * 8 * 4);
        EXPECT_FALSE(t->ExtractImage(target, 0, 0));
        EXPECT_EQ(target.GetImageData()[0], 0x11);
    }

    TEST_F(Texture2DTest, WritesAfterAnotherHolderCopyTheSharedData)
    {
        Texture2D* t = Made(4, 4, kTexFormatRGBA32, false);
        SharedTextureData* held = t->GetPixelData();
        // GetPixelData() hands out the pointer without adding a reference. This Retain makes the
        // test a second holder, which is what forces the next write to copy.
        held->Retain();
        ImageView level;
        ASSERT_TRUE(t->GetWritableImage(level, 0, 0));
        level.GetImageData()[0] = 1;
        // GetWritableImage gave the texture a new buffer and dropped its reference to the old one.
        // The held bytes keep the creation fill, and the count of 1 is the test's own reference.
        EXPECT_NE(t->GetPixelData(), held);
        EXPECT_EQ(held->GetData()[0], 0xCD);
        EXPECT_EQ(held->GetReferenceCount(), 1);
        // This is the last reference, so the release frees the buffer under the memory label the
        // texture was made with.
        held->Release(kMemTexture);
    }

    // A render-thread stand-in reads the pixels it holds while the main thread writes; the
    // holder's bytes never change (run under the thread sanitizer too).
    TEST_F(Texture2DTest, RenderThreadHoldsSharedDataDuringWrites)
    {
        Texture2D* t = Made(16, 16, kTexFormatRGBA32, false);
        std::atomic<bool> stop{false};
        std::atomic<int> changed{0};
        SharedTextureData* held = t->GetPixelData();
        // Taken before the reader starts. Without it the first SetPixels could write into, or
        // free, the buffer the other thread is reading.
        held->Retain();
        // Scans the whole buffer, extra bytes included, over and over until told to stop. Failures
        // are counted in an atomic and checked after the join, on the main thread.
        std::thread reader([&] {
            while (!stop.load())
                for (size_t i = 0; i < held->GetDataSize(); ++i)
                    if (held->GetData()[i] != 0xCD)
                        changed.fetch_add(1);
        });
        const ColorRGBAf green(0.0f, 1.0f, 0.0f, 1.0f);
        std::vector<ColorRGBAf> colors(256, green);
        for (int i = 0; i < 200; ++i)
        {
            // The first round has to copy, as the test holds the old buffer. Afterwards the
            // texture has a buffer of its own, and the reader keeps looking at the old one.
            t->SetPixels(0, 0, 16, 16, 256, colors.data(), 0, 0);
            if (i % 10 == 0)
            {
                // Every tenth round the device takes a reference of the current pixels again.
                SharedTextureData* current = t->GetPixelData();
                // Each Retain is paired with the release through the device on the next line, so
                // the count is level again before the next write. This happens in 20 of the 200
                // rounds.
                current->Retain();
                m_Device.ReleaseThreadSharedTextureData(current);
            }
        }
        // The order matters: the flag lets the reader leave its loop, the join waits for it, and
        // after that the held buffer may be released.
        stop.store(true);
        reader.join();
        EXPECT_EQ(changed.load(), 0);
        held->Release(kMemTexture);
    }

    // [SECTION] Read-back and encoding
    TEST_F(Texture2DTest, ReadPixelsChecksBoundsAndCutsTheRectangle)
    {
        m_Device.BeginFrame();
        Texture2D* t = Made(8, 4, kTexFormatRGBA32, false);
        threads_test::LogCapture log;
        m_Device.ClearLog();
        // Destination column 8 is one past the last column of an 8 wide texture, so nothing would
        // land inside. The refusal must come before the device is asked, hence the count of 0.
        t->ReadPixels(0, 0, 0, 2, 2, 8, 0, 0);
        EXPECT_TRUE(log.Contains("Trying to read pixels out of bounds"));
        EXPECT_EQ(m_Device.CountCalls("ReadbackImage"), 0);
        // Starting at column 2 and row 1 of an 8 x 4 texture, 100 x 100 shrinks to 8 - 2 = 6
        // columns and 4 - 1 = 3 rows.
        t->ReadPixels(0, 0, 0, 100, 100, 2, 1, 0);
        ASSERT_EQ(m_Device.CountCalls("ReadbackImage"), 1);
        std::vector<ColorRGBA32> out(32);
        // Indices are row * 8 + column. The red value 5 expected at the last pixel is the sixth
        // column read, which shows that the cut took columns off the end and not the start.
        ASSERT_TRUE(t->GetPixels32(0, out.data(), 32));
        EXPECT_EQ(out[1 * 8 + 2].b, 7);   // the first written pixel
        EXPECT_EQ(out[3 * 8 + 7].r, 5);   // cut to 6 x 3
        EXPECT_EQ(out[0].r, 0xCD);        // outside the rectangle
        // Flipped: the last read row lands first.
        t->ReadPixels(0, 0, 0, 8, 4, 0, 0, Texture2D::kReadPixelsFlip);
        ASSERT_TRUE(t->GetPixels32(0, out.data(), 32));
        EXPECT_EQ(out[0].g, 3);
        EXPECT_EQ(out[3 * 8].g, 0);
        m_Device.EndFrame();
    }

    // A renderer number for SetRendererKind and whether ReadPixels takes an Alpha8 texture on it.
    struct AlphaCase
    {
        int renderer;
        bool accepted;
    };
    class Texture2DReadAlphaTest : public Texture2DTest, public ::testing::WithParamInterface<AlphaCase> {};

    TEST_P(Texture2DReadAlphaTest, Alpha8OnlyOnTheListedRenderers)
    {
        // Set before ReadPixels, which picks its list of accepted formats by the renderer in use
        // at the time of the call.
        m_Device.SetRendererKind(GetParam().renderer);
        m_Device.BeginFrame();
        Texture2D* t = Made(4, 4, kTexFormatAlpha8, false);
        threads_test::LogCapture log;
        m_Device.ClearLog();
        t->ReadPixels(0, 0, 0, 4, 4, 0, 0, 0);
        const bool refused = log.Contains(
            "Unsupported texture format for ReadPixels - needs to be RGBA32, ARGB32, RGB24, RGBAFloat or RGBAHalf");
        // Message and device call must exclude each other: accepted means one read-back and no
        // message, refused means the message and no read-back.
        EXPECT_EQ(refused, !GetParam().accepted);
        EXPECT_EQ(m_Device.CountCalls("ReadbackImage"), GetParam().accepted ? 1 : 0);
        m_Device.EndFrame();
    }

    INSTANTIATE_TEST_SUITE_P(Renderers, Texture2DReadAlphaTest, ::testing::Values(
        AlphaCase{8, true}, AlphaCase{11, true}, AlphaCase{16, true}, AlphaCase{17, false}, AlphaCase{4, false}));

    TEST_F(Texture2DTest, EncodesPngAndJpegAndRefusesCompressed)
    {
        Texture2D* t = Made(8, 8, kTexFormatRGBA32, false);
        dynamic_array<uint8_t> png(kMemDefault), jpg(kMemDefault);
        ASSERT_TRUE(t->EncodeToPNG(png));
        // A PNG signature has the letters PNG from its second byte on; a JPEG starts with 0xFF.
        EXPECT_EQ(png[1], 'P');
        // A quality of 150 lies above the usual top of 100 and must still encode.
        ASSERT_TRUE(t->EncodeToJPG(jpg, 150));
        EXPECT_EQ(jpg[0], 0xFF);
        Texture2D* dxt = Made(8, 8, kTexFormatDXT1, false);
        threads_test::LogCapture log;
        dynamic_array<uint8_t> none(kMemDefault);
        EXPECT_FALSE(dxt->EncodeToPNG(none));
        EXPECT_TRUE(none.empty());
        EXPECT_TRUE(log.Contains("Unsupported texture format - Texture2D::EncodeTo functions do not support compressed "
                                 "texture formats."));
    }

    TEST_F(Texture2DTest, ResizeRecreatesUnlessRefused)
    {
        Texture2D* t = Made(8, 8, kTexFormatRGBA32, false);
        EXPECT_TRUE(t->Resize(16, 4, kTexFormatRGB24, true));
        EXPECT_EQ(t->GetDataWidth(), 16);
        // 16 x 4 with mips follows the longer side: 16, 8, 4, 2, 1 makes 5 levels.
        EXPECT_EQ(t->GetMipmapCount(), 5);
        threads_test::LogCapture log;
        EXPECT_FALSE(t->Resize(4, 4, kTexFormatDXT1, false));
        EXPECT_TRUE(log.Contains("Can't resize to a compressed texture format"));
        // The format of the next call is a plain one, so the lost readability is what makes it
        // fail.
        t->SetIsReadable(false);
        EXPECT_FALSE(t->Resize(4, 4, kTexFormatRGBA32, false));
        EXPECT_TRUE(log.Contains("Texture is not readable."));
    }

    // [SECTION] Serialized form
    using texturetest::RecordBuilder;

    // The values of one stored texture. The defaults form a valid record, 4 * 4 pixels * 4 bytes =
    // 64, so a test changes just the fields it is about. Nothing here keeps the fields consistent:
    // a new size or format needs a matching completeSize and pixel count.
    struct Header
    {
        int width = 4, height = 4, completeSize = 64, format = kTexFormatRGBA32, mipCount = 1;
        bool readable = true;
        int imageCount = 1;
        std::vector<uint8_t> pixels = std::vector<uint8_t>(64, 0x5A);
        std::string path;
    };

    // Writes the record by hand, independently of Texture2D's own code. The order must stay that
    // of the names in TypeTreeListsTheFieldsInOrder; a field added to the stored form has to be
    // added here too.
    std::vector<uint8_t> BuildRecord(const Header& h, bool big = false)
    {
        RecordBuilder b;
        b.big = big;
        b.String("t");
        b.U32((uint32_t)h.width);
        b.U32((uint32_t)h.height);
        b.U32((uint32_t)h.completeSize);
        b.U32((uint32_t)h.format);
        b.U32((uint32_t)h.mipCount);
        // The bool takes one byte, so padding has to follow before the next 32-bit value. The same
        // goes for the pixel bytes and their Align() below.
        b.bytes.push_back(h.readable ? 1 : 0);
        b.Align();
        b.U32((uint32_t)h.imageCount);
        // The texture dimension, followed by the four values of the texture settings, then the
        // lightmap format and the colour space.
        b.U32(2);
        for (uint32_t v : {1u, 1u, 0u, 0u})
            b.U32(v);
        b.U32(0);
        b.U32(0);
        // The count comes from the pixels given and not from completeSize, which lets tests store
        // a count that disagrees with the header.
        b.U32((uint32_t)h.pixels.size());
        b.bytes.insert(b.bytes.end(), h.pixels.begin(), h.pixels.end());
        b.Align();
        b.U32(0);
        // The stream data is two numbers and a path. The second number is 64 with any path,
        // whatever size the header gives, and 0 without one.
        b.U32(h.path.empty() ? 0u : 64u);
        b.String(h.path);
        return b.bytes;
    }

    // swapped has to match the big argument the record was built with, as nothing in the bytes
    // tells their order.
    bool ReadInto(Texture2D& t, const std::vector<uint8_t>& bytes, bool swapped = false,
                  uint32_t flags = kNoTransferFlags)
    {
        dynamic_array<uint8_t> source(kMemDefault);
        for (uint8_t v : bytes)
            source.PushBack(v);
        return ReadObjectFromMemory(t, source, flags, nullptr, swapped);
    }

    std::vector<uint8_t> WriteOf(Texture2D& t)
    {
        dynamic_array<uint8_t> bytes(kMemDefault);
        WriteObjectToMemory(t, bytes);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }

    TEST_F(Texture2DTest, TypeTreeListsTheFieldsInOrder)
    {
        Texture2D* t = Make();
        TypeTree tree;
        GenerateTypeTree(*t, tree);
        // The copy into a std::string is needed, since the dump returned by the call is gone at
        // the end of the statement.
        const std::string dump = DumpTypeTree(tree, false).c_str();
        const char* names[] = {"m_Name", "m_Width", "m_Height", "m_CompleteImageSize", "m_TextureFormat", "m_MipCount",
                               "m_IsReadable", "m_ImageCount", "m_TextureDimension", "m_TextureSettings",
                               "m_LightmapFormat", "m_ColorSpace", "image data", "m_StreamData"};
        size_t at = 0;
        for (const char* name : names)
        {
            // The search goes on from the last match, so a field that moved ahead of its
            // predecessor is not found. The spaces around the name keep it from matching inside a
            // longer one.
            const size_t found = dump.find(std::string(" ") + name + " ", at);
            ASSERT_NE(found, std::string::npos) << name << "\n" << dump;
            at = found;
        }
    }

    TEST_F(Texture2DTest, WrittenRecordMatchesTheHandWrittenOneAndReadsBack)
    {
        Header h;
        Texture2D* source = Make("t");
        // The texture is made with the name "t", the same as in the record.
        ASSERT_TRUE(ReadInto(*source, BuildRecord(h)));
        ASSERT_NE(source->GetPixelData(), nullptr);
        EXPECT_EQ(source->GetPixelData()->GetData()[10], 0x5A);
        // Comparing the bytes as a whole also covers the padding and the settings fields that have
        // no check of their own.
        EXPECT_EQ(WriteOf(*source), BuildRecord(h));
    }

    TEST_F(Texture2DTest, BigEndianRgb565ReadsTheSamePixels)
    {
        Header h;
        h.format = kTexFormatRGB565;
        // RGB565 has two bytes per pixel: 4 * 4 * 2 = 32.
        h.completeSize = 32;
        h.pixels.resize(32);
        for (size_t i = 0; i < 32; ++i)
            h.pixels[i] = (uint8_t)(i * 7 + 1);
        Texture2D* little = Make("t");
        ASSERT_TRUE(ReadInto(*little, BuildRecord(h)));
        Header swapped = h;
        // RecordBuilder inserts pixels as raw bytes even in a big-endian record, so each 16-bit
        // pixel is turned round by hand.
        for (size_t i = 0; i < 32; i += 2)
            std::swap(swapped.pixels[i], swapped.pixels[i + 1]);
        Texture2D* big = Make("t");
        ASSERT_TRUE(ReadInto(*big, BuildRecord(swapped, true), true));
        ASSERT_NE(big->GetPixelData(), nullptr);
        EXPECT_EQ(0, memcmp(big->GetPixelData()->GetData(), little->GetPixelData()->GetData(), 32));
        EXPECT_EQ(big->GetDataWidth(), 4);
    }

    TEST_F(Texture2DTest, StreamedNonReadableGetsNoBuffer)
    {
        Header h;
        h.readable = false;
        h.pixels.clear();
        h.path = "archive:/CAB-1/CAB-1.resS";
        Texture2D* t = Make("t");
        ASSERT_TRUE(ReadInto(*t, BuildRecord(h), false, kNeedsInstanceIDRemapping));
        // The pixels would come from the stream and no script may read them, so no memory is spent
        // on them. The size is still taken from the header.
        EXPECT_EQ(t->GetPixelData(), nullptr);
        EXPECT_EQ(t->GetDataWidth(), 4);
        // The keep-pixels option makes the buffer all the same, zeroed.
        Texture2D* kept = Make("t");
        ASSERT_TRUE(ReadInto(*kept, BuildRecord(h), false, kTransferKeepsTexturePixels));
        ASSERT_NE(kept->GetPixelData(), nullptr);
        EXPECT_EQ(kept->GetPixelData()->GetData()[0], 0);
    }

    TEST_F(Texture2DTest, ReleasedCpuDataWritesZeroSizes)
    {
        Texture2D* t = Made(8, 8, kTexFormatRGBA32, false);
        // Made() names the texture "tex", while BuildRecord writes "t"; without this the bytes
        // would differ in the name.
        t->SetName("t");
        t->Apply(false, true);
        Header empty;
        // Sizes, format and image count are written as 0 once the pixels are gone. The mip count
        // stays 1, its default in Header.
        empty.width = empty.height = empty.completeSize = empty.format = empty.imageCount = 0;
        empty.readable = false;
        empty.pixels.clear();
        EXPECT_EQ(WriteOf(*t), BuildRecord(empty));
        Texture2D* back = Make("t");
        threads_test::LogCapture log;
        ASSERT_TRUE(ReadInto(*back, WriteOf(*t)));
        // An empty texture is a valid record: reading it back must not give the message that
        // damaged headers get.
        EXPECT_TRUE(log.Messages().empty());
        EXPECT_EQ(back->GetPixelData(), nullptr);
    }

    TEST_F(Texture2DTest, ShorterStoredCountLeavesTheRestZeroed)
    {
        Header h;
        // 16 bytes stored for an image of 64. Fewer bytes than the header promises are accepted
        // and the remaining 48 must be zero, so no uninitialised memory is shown. More than fit
        // are refused, as the corrupt cases check.
        h.pixels.resize(16);
        Texture2D* t = Make("t");
        ASSERT_TRUE(ReadInto(*t, BuildRecord(h)));
        ASSERT_NE(t->GetPixelData(), nullptr);
        EXPECT_EQ(t->GetPixelData()->GetData()[15], 0x5A);
        EXPECT_EQ(t->GetPixelData()->GetData()[16], 0);
        EXPECT_EQ(t->GetPixelData()->GetData()[63], 0);
    }

    // A label, printed when the case fails, and a header that must be refused.
    struct CorruptCase
    {
        const char* what;
        Header header;
    };
    // Starts from the valid default header and applies one change, so the refusal can be traced to
    // it. It takes a plain function pointer, so the lambdas passed in can't capture.
    Header With(void (*change)(Header&))
    {
        Header h;
        change(h);
        return h;
    }
    class Texture2DCorruptTest : public Texture2DTest, public ::testing::WithParamInterface<CorruptCase> {};

    TEST_P(Texture2DCorruptTest, RefusesThePixels)
    {
        Texture2D* t = Make("t");
        threads_test::LogCapture log;
        // The result is not checked: the message and the emptied texture are what count.
        ReadInto(*t, BuildRecord(GetParam().header));
        EXPECT_TRUE(log.Contains("Texture2D 't': image data does not match its size, format and mip count"))
            << GetParam().what;
        EXPECT_EQ(t->GetPixelData(), nullptr);
        // The size is dropped together with the pixels, so later code can't combine the stored
        // dimensions with a missing buffer.
        EXPECT_EQ(t->GetDataWidth(), 0);
        t->UploadTexture();  // nothing to upload, nothing read out of range
        EXPECT_EQ(m_Device.uploads.size(), 0u);
    }

    // A 4 x 4 texture has at most 3 levels, so 9 is too many; its large complete size leaves the
    // count as the one error. Three images of 0x40000000 bytes make 3221225472, above the signed
    // 32-bit range. Three levels need 64 + 16 + 4 = 84 bytes, more than the 64 given. 200 stored
    // bytes don't fit a 64 byte image.
    INSTANTIATE_TEST_SUITE_P(Headers, Texture2DCorruptTest, ::testing::Values(
        CorruptCase{"side above 16384", With([](Header& h) { h.width = 16385; })},
        CorruptCase{"negative side", With([](Header& h) { h.height = -4; })},
        CorruptCase{"invalid format", With([](Header& h) { h.format = 40; })},
        CorruptCase{"mip count 0", With([](Header& h) { h.mipCount = 0; })},
        CorruptCase{"mip count above the chain", With([](Header& h) { h.mipCount = 9; h.completeSize = 1 << 20; })},
        CorruptCase{"images too large", With([](Header& h) { h.imageCount = 3; h.completeSize = 0x40000000; })},
        CorruptCase{"complete size below the chain", With([](Header& h) { h.mipCount = 3; })},
        CorruptCase{"stored count above the buffer", With([](Header& h) { h.pixels.resize(200); })}));

    // The first stored layout: m_MipMap (bool) in place of m_MipCount.
    struct Texture2DVersion1
    {
        core::string m_Name = "old";
        // The complete size starts at 0 and the pixels empty, so a test has to fill in both before
        // writing.
        int32_t m_Width = 256, m_Height = 256, m_CompleteImageSize = 0, m_TextureFormat = kTexFormatRGBA32;
        bool m_MipMap = true, m_IsReadable = true;
        int32_t m_ImageCount = 1, m_TextureDimension = 2;
        GLTextureSettings m_TextureSettings;
        int32_t m_LightmapFormat = 0, m_ColorSpace = 0;
        dynamic_array<uint8_t> m_Pixels{kMemDefault};
        StreamingInfo m_StreamData;

        static constexpr bool kMightContainPPtr = false;
        static const char* GetTypeString() { return "Texture2D"; }
        // One function serves both the type tree and the writing of the bytes, so the two describe
        // the same layout by construction.
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_Name, "m_Name");
            transfer.Align();
            transfer.Transfer(m_Width, "m_Width");
            transfer.Transfer(m_Height, "m_Height");
            transfer.Transfer(m_CompleteImageSize, "m_CompleteImageSize");
            transfer.Transfer(m_TextureFormat, "m_TextureFormat");
            // Two one-byte bools in a row share the single Align() after them.
            transfer.Transfer(m_MipMap, "m_MipMap");
            transfer.Transfer(m_IsReadable, "m_IsReadable");
            transfer.Align();
            transfer.Transfer(m_ImageCount, "m_ImageCount");
            transfer.Transfer(m_TextureDimension, "m_TextureDimension");
            transfer.Transfer(m_TextureSettings, "m_TextureSettings");
            transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
            transfer.Transfer(m_ColorSpace, "m_ColorSpace");
            TransferTypelessBytes(transfer, m_Pixels, "image data", kHideInEditorMask);
            transfer.Transfer(m_StreamData, "m_StreamData");
        }
    };

    TEST_F(Texture2DTest, VersionOneMipMapFlagGivesTheFullChain)
    {
        Texture2DVersion1 stored;
        // A side of 256 gives 9 levels, 256 down to 1. The pixels must cover the whole chain,
        // since a complete size below it is refused.
        stored.m_CompleteImageSize = (int32_t)GetMipChainSize(256, 256, kTexFormatRGBA32, 9);
        stored.m_Pixels.resize(stored.m_CompleteImageSize, (uint8_t)3);
        TypeTree tree;
        // The tree describes the old layout and the bytes follow it. The converting reader needs
        // both, to find the stored fields by name rather than by today's order.
        GenerateTypeTree(stored, "Base", tree);
        dynamic_array<uint8_t> bytes(kMemDefault);
        WriteValueToMemory(stored, bytes);
        Texture2D* t = Make();
        MemoryCacheReader cacher(bytes);
        ConvertingReadTransfer transfer(tree.Root(), cacher, 0, bytes.size(), kNoTransferFlags, t->GetMemoryLabel());
        t->TransferConvertingRead(transfer);
        transfer.End();
        // The stored record has no count, just a true flag, so the 9 has to be worked out from the
        // side of 256.
        EXPECT_EQ(t->GetMipmapCount(), 9);
        ASSERT_NE(t->GetPixelData(), nullptr);
        EXPECT_EQ(t->GetPixelData()->GetData()[1000], 3);
        EXPECT_STREQ(t->GetName(), "old");
    }
}

namespace
{
    // [SECTION] Streamed uploads
    TEST_F(Texture2DTest, StreamedRequestCarriesTheLevelsAndConversion)
    {
        // Without non-power-of-two support the 300 x 200 pixels can't go up as they are, so the
        // request has to carry the conversion.
        GetGraphicsCaps().npotSupport = 0;
        Header h;
        h.width = 300;
        h.height = 200;
        h.completeSize = 300 * 200 * 4;
        h.readable = false;
        h.pixels.clear();
        h.path = "archive:/CAB-1/CAB-1.resS";
        Texture2D* t = Make("t");
        ASSERT_TRUE(ReadInto(*t, BuildRecord(h)));
        AsyncUploadCommand command;
        t->FillStreamedUploadRequest(&command, 0);
        EXPECT_EQ(command.width, 300);
        // 240000 bytes, the complete size of the header; BuildRecord put 64 into the stream data.
        EXPECT_EQ(command.imageSize, 300u * 200u * 4u);
        EXPECT_EQ(std::string(command.filePath.c_str()), h.path);
        EXPECT_NE(command.flags & kAsyncUploadConvert, 0u);
        // A second image is asked for because the padded copy is uploaded beside the scaled one.
        EXPECT_NE(command.flags & kAsyncUploadSecondImage, 0u);
        EXPECT_EQ(command.mainImage.width, 512);
        EXPECT_TRUE(t->HasUnscaledCopy());
        // The command has not been run here: filling the request is enough for the texture to
        // count as uploaded and to have its unscaled copy.
        EXPECT_TRUE(t->IsUploaded());
    }

    class Texture2DStreamPathTest : public Texture2DTest, public ::testing::WithParamInterface<const char*> {};

    TEST_P(Texture2DStreamPathTest, PathsLeavingTheirFolderAreRefused)
    {
        Header h;
        h.readable = false;
        h.pixels.clear();
        h.path = GetParam();
        Texture2D* t = Make("t");
        // Reading the record succeeds whatever the path. The path is checked in
        // AwakeAfterLoadThreaded, before a read is queued, so no upload is pending afterwards.
        ASSERT_TRUE(ReadInto(*t, BuildRecord(h)));
        threads_test::LogCapture log;
        t->AwakeAfterLoadThreaded();
        EXPECT_TRUE(log.Contains(std::string("Texture 't': streamed data path '") + GetParam() + "' is refused"));
        void* pending = nullptr;
        uint32_t generation = 0;
        EXPECT_FALSE(t->GetPendingUpload(pending, generation));
    }

    // An absolute path, a parent step at the start, parent steps inside an archive path, and the
    // same with backslashes, a\..\b once the escapes are resolved.
    INSTANTIATE_TEST_SUITE_P(Paths, Texture2DStreamPathTest,
                             ::testing::Values("/etc/passwd", "../secret.resS", "archive:/CAB/../../x", "a\\..\\b"));

    // A non-readable 4 x 4 RGBA32 texture whose pixels lie in "pixels.resS" of a folder made
    // the file system's current directory, loaded through the process-wide upload manager.
    class Texture2DStreamedTest : public Texture2DTest
    {
    protected:
        void SetUp() override
        {
            // The base fixture comes first, so the recording device is in place before the upload
            // manager is made.
            Texture2DTest::SetUp();
            // The file system and the read manager belong to the process and may exist from an
            // earlier test, so they are made just when missing. TearDown leaves them running.
            if (GetFileSystem() == nullptr)
                CreateFileSystem();
            if (!AsyncReadManager::IsRunning())
                CreateAsyncReadManager();
            CreateAsyncUploadManager();
            // The process ID in the name keeps test processes running at the same time out of each
            // other's folder.
            m_Folder = std::filesystem::temp_directory_path() / ("morva_streamed_" + std::to_string(getpid()));
            std::filesystem::create_directories(m_Folder);
            m_SavedDirectory = FileSystem::SetCurrentDirectory(m_Folder.string().c_str());
            for (int i = 0; i < 64; ++i)
                m_Pixels.push_back((uint8_t)(i * 5 + 1));
            // The stream is a temporary, closed at the end of the statement, so the file is
            // complete before a texture asks for it.
            std::ofstream((m_Folder / "pixels.resS").string(), std::ios::binary)
                .write(reinterpret_cast<const char*>(m_Pixels.data()), (std::streamsize)m_Pixels.size());
        }
        void TearDown() override
        {
            // The file system goes back to its old directory before the folder is removed.
            FileSystem::SetCurrentDirectory(m_SavedDirectory.c_str());
            std::error_code ignored;
            // The overload with an error code does not throw, so a folder that can't be removed
            // does not stop the rest of the teardown.
            std::filesystem::remove_all(m_Folder, ignored);
            Texture2DTest::TearDown();
        }
        // Returns a texture whose upload is queued but not awaited. The default header fits the
        // file: 4 x 4 pixels of 4 bytes are its 64 bytes.
        Texture2D* Loaded()
        {
            Header h;
            h.readable = false;
            h.pixels.clear();
            h.path = "pixels.resS";
            Texture2D* t = Make("streamed");
            EXPECT_TRUE(ReadInto(*t, BuildRecord(h)));
            t->AwakeAfterLoadThreaded();
            return t;
        }
        // Gives the queued command and, through generation, the number that IsFinished needs with
        // it. The result is null when nothing is pending.
        AsyncUploadCommand* Pending(Texture2D& t, uint32_t& generation)
        {
            void* command = nullptr;
            EXPECT_TRUE(t.GetPendingUpload(command, generation));
            return static_cast<AsyncUploadCommand*>(command);
        }

        std::filesystem::path m_Folder;
        core::string m_SavedDirectory;
        std::vector<uint8_t> m_Pixels;
    };

    TEST_F(Texture2DStreamedTest, FramePassesUploadTheQueuedTextureBeforeItIsAwakened)
    {
        Texture2D* t = Loaded();
        uint32_t generation = 0;
        AsyncUploadCommand* command = Pending(*t, generation);
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->uploadFlags, 1u);
        EXPECT_EQ(command->classArgument, 0);
        // The record holds the bare file name; the request must hold the full path, resolved
        // against the current directory set in SetUp.
        EXPECT_EQ(std::string(command->filePath.c_str()), (m_Folder / "pixels.resS").string());
        // Each pass runs one frame step and waits for the next read. The limit of 1000 passes
        // turns an upload that does not finish into a failure at the ASSERT below.
        for (int pass = 0; pass < 1000 && !AsyncUploadManager::IsFinished(command, generation); ++pass)
        {
            AsyncUploadFrameStep();
            GetAsyncUploadManager()->WaitForNextRead();
        }
        ASSERT_TRUE(AsyncUploadManager::IsFinished(command, generation));
        EXPECT_EQ(m_Device.uploads[t->GetTextureID()].bytes, m_Pixels);

        m_Device.ClearLog();
        t->AwakeAfterLoad(0);
        // The upload is done by now, so waking the texture must not make the device wait for it.
        EXPECT_EQ(m_Device.CountCalls("SyncAsyncResourceUpload"), 0);
        EXPECT_EQ(t->GetPixelData(), nullptr);  // streamed textures keep no CPU copy
        EXPECT_EQ(Texture::FindTextureByID(t->GetTextureID()), t);
    }

    TEST_F(Texture2DStreamedTest, ATextureNeededEarlyWaitsWithTheLevelsBufferSize)
    {
        QualitySettings* quality = static_cast<QualitySettings*>(
            Object::CreateInstanceOfType(::TypeOf<QualitySettings>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        quality->Reset();
        // The size is set on the current quality level, the one the upload code is expected to
        // ask, and before the texture is loaded.
        quality->GetLevelsForEditing()[(size_t)quality->GetCurrentIndex()].asyncUploadBufferSize = 16;
        GameManager* previous = GetGameManagerIfExists(kQualitySettingsSlot);
        SetGameManager(kQualitySettingsSlot, quality);

        Texture2D* t = Loaded();
        uint32_t generation = 0;
        AsyncUploadCommand* command = Pending(*t, generation);
        m_Device.ClearLog();
        // No frame step has run, so the upload is still queued. Waking the texture has to finish
        // it on the spot, with one sync call on the device.
        t->AwakeAfterLoad(0);
        EXPECT_TRUE(AsyncUploadManager::IsFinished(command, generation));
        EXPECT_EQ(m_Device.CountCalls("SyncAsyncResourceUpload"), 1);
        bool sixteen = false;
        // The log holds calls as text: the line has to start with the call's name, and ", 16)"
        // picks 16 as its last argument, so 116 or a 16 further left does not match.
        for (const std::string& line : m_Device.GetLog())
            sixteen |= line.rfind("SyncAsyncResourceUpload(", 0) == 0 && line.find(", 16)") != std::string::npos;
        EXPECT_TRUE(sixteen);
        EXPECT_EQ(m_Device.uploads[t->GetTextureID()].bytes, m_Pixels);
        EXPECT_EQ(GetAsyncUploadBufferSize(), 16);

        // The old manager goes back into the slot before the settings are deleted, so the slot
        // does not point at a deleted object.
        SetGameManager(kQualitySettingsSlot, previous);
        DeleteObjectInternal(quality);
    }
}

}  // namespace texture2_d_tests
