// The Metal device's texture records: the entry pool's pages, samplers shared by key,
// bindings within a pass, uploads and their data checks, the format tables.
#include <string.h>
#include <vector>

#include "Runtime/GfxDevice/metal/MetalTextures.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTestSupport.h"
#include "Runtime/GfxDevice/metal/Tests/MetalTestSupport.h"

namespace metal_textures_tests
{

namespace
{
    using metal_test::MetalDeviceFixture;

    // A page hands out 255 records, so the first 255 allocations fit in one page and the next one
    // needs another.
    TEST(MetalTextureEntryPool, The256thRecordOpensASecondPageAndFreedRecordsAreReused)
    {
        MetalTextureEntryPool pool;
        std::vector<MetalTextureEntry*> entries;
        for (int i = 0; i < 255; ++i)
            entries.push_back(pool.Allocate());
        EXPECT_EQ(pool.GetPageCount(), 1);
        MetalTextureEntry* extra = pool.Allocate();
        EXPECT_EQ(pool.GetPageCount(), 2);
        // Looks at a record from the second page, so the 16-byte alignment has to hold for later
        // pages too.
        EXPECT_EQ((uintptr_t)extra % 16, 0u);
        // A record from the middle of the first page, so reuse cannot be mistaken for simply
        // taking the next unused one. The filter value 7 is there to show that the record is
        // cleared before it is handed out again.
        MetalTextureEntry* freed = entries[100];
        freed->filter = 7;
        pool.Free(freed);
        MetalTextureEntry* again = pool.Allocate();
        EXPECT_EQ(again, freed) << "the freed record comes back first";
        EXPECT_EQ(again->filter, 0) << "zeroed";
        EXPECT_EQ(pool.GetPageCount(), 2);
    }

    class MetalTexturesTest : public MetalDeviceFixture
    {
    protected:
        // The buffer has twice the bytes of the top level at four bytes a pixel, which also covers
        // a full mip chain: 8 x 8 gives 512 bytes, and 256 + 64 + 16 + 4 is 340. The caller
        // deletes the texture.
        TextureID Upload(int width, int height, int format = 4, int mips = 1)
        {
            const TextureID id = m_Device->CreateTextureID();
            std::vector<uint8_t> data((size_t)width * height * 4 * 2, 0x5A);
            m_Device->UploadTexture2D(id, data.data(), data.size(), width, height, format, mips, 0, 0);
            return id;
        }
    };

    TEST_F(MetalTexturesTest, EqualSamplerBytesShareASamplerAndBilinearRepeatIsLabelled)
    {
        const TextureID a = Upload(4, 4), b = Upload(8, 8);
        // The textures differ in size but get the same parameters. The sampler key comes from the
        // parameters only, so both must resolve to one sampler, labelled with filter 1 and wrap 0.
        m_Device->SetTextureParams(a, 2, 1, 0, 1, 0.0f, false, 0, 0);
        m_Device->SetTextureParams(b, 2, 1, 0, 1, 0.0f, false, 0, 0);
        mtl::SamplerState* first = m_Device->GetSamplerCache().Get(MetalFindTextureEntry(a)->SamplerKey());
        mtl::SamplerState* second = m_Device->GetSamplerCache().Get(MetalFindTextureEntry(b)->SamplerKey());
        EXPECT_EQ(first, second);
        EXPECT_STREQ(first->GetLabel(), "Sampler_flt1_wrap0");
        EXPECT_EQ(first->GetDescriptor().sAddressMode, (uint32_t)mtl::kAddressRepeat);
        EXPECT_EQ(first->GetDescriptor().minFilter, (uint32_t)mtl::kMinMagLinear);
        // Changing b's parameters changes its key and gives it a second sampler; the first stays
        // cached, hence a count of 2.
        m_Device->SetTextureParams(b, 2, 2, 1, 4, 0.0f, true, 0, 0);
        EXPECT_NE(m_Device->GetSamplerCache().Get(MetalFindTextureEntry(b)->SamplerKey()), first);
        EXPECT_EQ(m_Device->GetSamplerCache().GetCount(), 2u);
        m_Device->DeleteTexture(a);
        m_Device->DeleteTexture(b);
        // Once its texture is deleted, an id no longer resolves.
        EXPECT_EQ(MetalLookupTexture(a), nullptr);
    }

    TEST_F(MetalTexturesTest, TheSameIdSetTwiceInAPassBindsOnce)
    {
        const TextureID id = Upload(4, 4);
        m_Device->BeginFrame();
        m_Device->EnsureRenderPass();
        const GfxTextureBinding binding = {0, 0, id};
        m_Device->SetTextures(kShaderStageFragment, 1, &binding);  // the pass opening left textures dirty
        // Marks the textures dirty, so the next SetTextures must send the id even though it is
        // already bound.
        m_Device->InvalidateState();
        // Encoder calls pile up over the frame, so each step compares against a count taken just
        // before it.
        const size_t before = Calls("setFragmentTexture").size();
        m_Device->SetTextures(kShaderStageFragment, 1, &binding);
        EXPECT_EQ(Calls("setFragmentTexture").size(), before + 1) << "dirty after InvalidateState: bound";
        // A draw clears the dirty flag; from then on an unchanged id is not sent again.
        BindPrograms();
        // The draw needs the programs bound above, and it is what ends the dirty state.
        m_Device->DrawProcedural(kGfxTopologyTriangles, 3, 1);
        const size_t afterDraw = Calls("setFragmentTexture").size();
        m_Device->SetTextures(kShaderStageFragment, 1, &binding);
        EXPECT_EQ(Calls("setFragmentTexture").size(), afterDraw);
        // No texture was ever created under 9999. The slot is a new one, so it is the failed
        // lookup, not an unchanged binding, that stops the call.
        const GfxTextureBinding unknown = {1, 1, 9999};
        m_Device->SetTextures(kShaderStageFragment, 1, &unknown);
        EXPECT_EQ(Calls("setFragmentTexture").size(), afterDraw) << "an id without a texture binds nothing";
        m_Device->DeleteTexture(id);
    }

    TEST_F(MetalTexturesTest, WidthZeroCreatesNothingAndShortDataUploadsOnlyCompleteLevels)
    {
        const TextureID none = m_Device->CreateTextureID();
        const uint8_t byte = 0;
        // The width is 0 and the height 4; one empty dimension is enough to leave the id without a
        // texture.
        m_Device->UploadTexture2D(none, &byte, 1, 0, 4, 4, 1, 0, 0);
        EXPECT_EQ(MetalLookupTexture(none), nullptr);

        // 8x8 RGBA with three levels needs 256 + 64 + 16 bytes; 300 hold the first level only.
        const TextureID id = m_Device->CreateTextureID();
        // The second level would end at 256 + 64 = 320, so 44 of its 64 bytes are present. A level
        // that is only partly covered must be left out, not copied up to the end of the data.
        std::vector<uint8_t> data(300, 0x11);
        // Has to exist before the upload, since it collects text only while its hook is installed.
        metal_test::ConsoleCapture console;
        m_Device->UploadTexture2D(id, data.data(), data.size(), 8, 8, 4, 3, 0, 0);
        EXPECT_NE(console.Text().find("upload data holds 300 bytes, 336 are needed; 1 of 3 mip levels uploaded"),
                  std::string::npos)
            << console.Text();
        mtl::Texture* texture = MetalLookupTexture(id);
        ASSERT_NE(texture, nullptr);
        // Byte 255 is the last of the 8 x 8 level, so the whole level arrived.
        EXPECT_EQ(texture->LevelBytes(0, 0)[255], 0x11);
        EXPECT_NE(texture->LevelBytes(1, 0)[0], 0x11) << "the incomplete level was not written";
        m_Device->DeleteTexture(id);
    }

    TEST_F(MetalTexturesTest, AFourBitPVRTCCubeDropsItsLevelsBelowSixteen)
    {
        // The size of a face counts all seven levels from 64 down to 1, because the source data
        // holds them all. The upload needs this full step to find the next face, even though it
        // keeps only three levels.
        size_t face = 0;
        for (int level = 0; level < 7; ++level)
            face += GetLevelSize(64 >> level, 64 >> level, kTexFormatPVRTC_RGBA4);
        std::vector<uint8_t> data(face * 6, 0x77);
        const TextureID id = m_Device->CreateTextureID();
        m_Device->UploadTextureCube(id, data.data(), data.size(), face, 64, kTexFormatPVRTC_RGBA4, 7, 0, 0);
        mtl::Texture* texture = MetalLookupTexture(id);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetDescriptor().textureType, (uint32_t)mtl::kTextureCube);
        EXPECT_EQ(texture->GetDescriptor().mipmapLevelCount, 3u) << "64, 32 and 16";
        // Level 2 of face 5 is the last piece kept, so reaching it means the upload went through
        // all six faces.
        EXPECT_EQ(texture->LevelBytes(2, 5)[0], 0x77) << "the last face's 16 x 16 level";
        m_Device->DeleteTexture(id);
    }

    // A PVRTC level's one-pixel-high size spans two rows of blocks: the rows are copied one
    // block row apart, each once, and nothing past the level is read.
    TEST_F(MetalTexturesTest, ABlockCompressedLevelIsCopiedRowOfBlocksByRowOfBlocks)
    {
        // Both formats use 8 bytes for a 4 x 4 block, so a 64 x 64 level is 16 rows of blocks with
        // 128 bytes each.
        for (int format : {(int)kTexFormatPVRTC_RGBA4, (int)kTexFormatETC2_RGB})
        {
            SCOPED_TRACE(format);
            const size_t levelBytes = GetLevelSize(64, 64, (TextureFormat)format);
            std::vector<uint8_t> data(levelBytes);
            // i * 7 alone repeats every 256 bytes, which is two rows of blocks, so a copy that was
            // two rows off would go unnoticed. Adding the row number i / 128 makes the rows
            // differ: rows 0, 1 and 2 start with 0, 129 and 2.
            for (size_t i = 0; i < data.size(); ++i)
                data[i] = (uint8_t)(i * 7 + i / 128);
            const TextureID id = m_Device->CreateTextureID();
            m_Device->UploadTexture2D(id, data.data(), data.size(), 64, 64, format, 1, 0, 0);
            mtl::Texture* texture = MetalLookupTexture(id);
            ASSERT_NE(texture, nullptr);
            // Compares the entire level, so a skipped, repeated or shifted row of blocks fails
            // here.
            EXPECT_EQ(0, memcmp(texture->LevelBytes(0, 0), data.data(), levelBytes));
            m_Device->DeleteTexture(id);
        }
    }

    TEST_F(MetalTexturesTest, RGB24IsExpandedAndUnsupportedASTCIsDecoded)
    {
        // Four pixels of three bytes. After expansion the second pixel starts at byte 4 instead of
        // 3, so pixels[4] is its red value 40 and pixels[6] its blue value 60.
        const uint8_t rgb[2 * 2 * 3] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
        const TextureID id = m_Device->CreateTextureID();
        m_Device->UploadTexture2D(id, rgb, sizeof(rgb), 2, 2, kTexFormatRGB24, 1, 0, 0);
        mtl::Texture* texture = MetalLookupTexture(id);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetPixelFormat(), (uint64_t)mtl::kPixelFormatRGBA8Unorm);
        const uint8_t* pixels = texture->LevelBytes(0, 0);
        EXPECT_EQ(pixels[4], 40);
        EXPECT_EQ(pixels[6], 60);
        EXPECT_EQ(pixels[7], 255) << "four bytes a pixel, opaque";
        m_Device->DeleteTexture(id);

        // A precondition for the rest: if the device could sample ASTC, the data would not need
        // decoding and the checks below would not apply.
        ASSERT_FALSE(GetGraphicsCaps().supportsTextureFormat[kTexFormatASTC_RGB_4x4]) << "the default profile";
        std::vector<uint8_t> astc(GetLevelSize(8, 8, kTexFormatASTC_RGB_4x4), 0);
        const TextureID decoded = m_Device->CreateTextureID();
        // Created after the RGB24 upload, so the captured text can only come from the ASTC one.
        metal_test::ConsoleCapture console;
        m_Device->UploadTexture2D(decoded, astc.data(), astc.size(), 8, 8, kTexFormatASTC_RGB_4x4, 1, 0, 0);
        ASSERT_NE(MetalLookupTexture(decoded), nullptr);
        EXPECT_EQ(MetalLookupTexture(decoded)->GetPixelFormat(), (uint64_t)mtl::kPixelFormatRGBA8Unorm);
        EXPECT_FALSE(console.Text().empty()) << "the decompression warning";
        m_Device->DeleteTexture(decoded);
    }

    TEST_F(MetalTexturesTest, FormatTables)
    {
        int upload = 0;
        // The upload format is written through the pointer and may differ from the one asked for.
        // Here 3 becomes 4, which tells the caller to expand the pixels before copying.
        EXPECT_EQ(MetalTextureFormat(3, false, &upload), (uint64_t)mtl::kPixelFormatRGBA8Unorm);
        EXPECT_EQ(upload, 4) << "RGB24 is expanded to four bytes a pixel";
        // The second argument selects the sRGB variant of the same layout.
        EXPECT_EQ(MetalTextureFormat(4, true, &upload), (uint64_t)mtl::kPixelFormatRGBA8Unorm_sRGB);
        EXPECT_EQ(MetalTextureFormat(33, false, &upload), (uint64_t)mtl::kPixelFormatPVRTC_RGBA_4BPP);
        EXPECT_EQ(MetalTextureFormat(45, false, &upload), (uint64_t)mtl::kPixelFormatETC2_RGB8);
        EXPECT_EQ(MetalTextureFormat(48, false, &upload), (uint64_t)mtl::kPixelFormatASTC_4x4_LDR);
        EXPECT_EQ(MetalTextureFormat(51, false, &upload), (uint64_t)mtl::kPixelFormatASTC_8x8_LDR);
        // An unknown code gives 0, so callers can test the result for a missing format.
        EXPECT_EQ(MetalTextureFormat(99, false, &upload), 0u);
        // Render textures have a numbering of their own: code 0 is BGRA8 here, with an sRGB
        // variant, while codes 1 and 26 have no pixel format in this table and give 0.
        EXPECT_EQ(MetalRenderTextureFormat(0, false), (uint64_t)mtl::kPixelFormatBGRA8Unorm);
        EXPECT_EQ(MetalRenderTextureFormat(0, true), (uint64_t)mtl::kPixelFormatBGRA8Unorm_sRGB);
        EXPECT_EQ(MetalRenderTextureFormat(2, false), (uint64_t)mtl::kPixelFormatRGBA16Float);
        EXPECT_EQ(MetalRenderTextureFormat(1, false), 0u);
        EXPECT_EQ(MetalRenderTextureFormat(26, false), 0u);
    }
}

}  // namespace metal_textures_tests
