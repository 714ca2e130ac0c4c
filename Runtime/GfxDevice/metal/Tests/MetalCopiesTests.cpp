// Metal copies, the final blit and reading pixels back.
#include <vector>

#include "Runtime/GfxDevice/metal/MetalFinalBlit.h"
#include "Runtime/GfxDevice/metal/MetalTextures.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTestSupport.h"
#include "Runtime/GfxDevice/metal/Tests/MetalTestSupport.h"
#include "Runtime/Textures/Image/ImageView.h"

namespace metal_copies_tests
{

namespace
{
    // Adds textures known to the device by id. The ids are collected so that a test can return
    // early from a failed ASSERT and still leave nothing alive.
    class MetalCopiesTest : public metal_test::MetalDeviceFixture
    {
    protected:
        // Makes a texture, ties it to a new device id and gives up the creating reference. From
        // then on the id keeps the texture alive, and tests reach it through MetalLookupTexture.
        // The id is deleted in TearDown, so a test must not delete it itself.
        TextureID Register(uint64_t format, int width, int height, mtl::TextureType type = mtl::kTexture2D,
                           uint32_t slices = 1, uint32_t mips = 1)
        {
            mtl::TextureDescriptor desc;
            desc.pixelFormat = format;
            desc.width = (uint32_t)width;
            desc.height = (uint32_t)height;
            desc.textureType = type;
            desc.arrayLength = slices;
            desc.mipmapLevelCount = mips;
            // A copy may be drawn, which samples the source and renders into the destination, so
            // both usages are set. Metal asks for the pixel format view usage before a texture may
            // be viewed in another format.
            desc.usage = mtl::kUsageShaderRead | mtl::kUsageRenderTarget | mtl::kUsagePixelFormatView;
            mtl::Texture* texture = m_Shell.device->NewTexture(desc);
            const TextureID id = m_Device->CreateTextureID();
            m_Device->RegisterNativeTexture(id, (intptr_t)texture, 2);
            objc::Release(texture);
            m_Ids.push_back(id);
            return id;
        }
        // The ids go first, because deleting them needs the device that the base TearDown
        // destroys. The base then counts live objects, and a texture still registered would show
        // up as a leak.
        void TearDown() override
        {
            for (TextureID id : m_Ids)
                m_Device->DeleteTexture(id);
            MetalDeviceFixture::TearDown();
        }
        std::vector<TextureID> m_Ids;
    };

    TEST_F(MetalCopiesTest, CopiesBetweenFormatsAreDrawnAndShareAPipelinePerFormat)
    {
        m_Device->BeginFrame();
        const TextureID source = Register(mtl::kPixelFormatRGBA8Unorm, 8, 8);
        const TextureID bgra = Register(mtl::kPixelFormatBGRA8Unorm, 8, 8);
        const TextureID half = Register(mtl::kPixelFormatRGBA16Float, 8, 8);
        // Pipelines may already exist at this point, so the checks below compare against this
        // count and not against zero.
        const int pipelines = m_Shell.device->GetPipelineCreationCount();
        m_Device->CopyTexture(source, bgra);
        ASSERT_NE(m_Device->GetCopyBlit(), nullptr);
        EXPECT_EQ(m_Device->GetCopyBlit()->GetDrawCount(), 1) << "a whole RGBA8 to BGRA8 copy is drawn";
        mtl::RenderPipelineState* first = m_Device->GetCopyBlit()->GetPipeline();
        m_Device->CopyTexture(source, bgra);
        // Both signs of reuse are checked: the same pipeline object is still in place, and the
        // creation count has gone up by one for two copies.
        EXPECT_EQ(m_Device->GetCopyBlit()->GetPipeline(), first);
        EXPECT_EQ(m_Shell.device->GetPipelineCreationCount(), pipelines + 1);
        // The pipeline depends on the destination's format, because a Metal render pipeline is
        // built for the pixel format of its colour attachment.
        m_Device->CopyTexture(source, half);
        EXPECT_EQ(m_Shell.device->GetPipelineCreationCount(), pipelines + 2) << "another format replaces it";
        EXPECT_EQ(m_Device->GetCopyBlit()->GetPipeline()->GetDescriptor().colorAttachments[0].pixelFormat,
                  (uint64_t)mtl::kPixelFormatRGBA16Float);
        EXPECT_EQ(m_Device->GetCopyBlit()->GetDrawCount(), 3);
    }

    // Covers two reasons to drop a drawn copy, a slice that cannot be viewed and a pipeline that
    // cannot be built. In both cases a message is logged and the draw count stays where it was.
    TEST_F(MetalCopiesTest, BlitsOfSlicesWithoutViewsAndFailedPipelinesAreSkipped)
    {
        m_Device->BeginFrame();
        const TextureID array = Register(mtl::kPixelFormatRGBA8Unorm, 8, 8, mtl::kTexture2DArray, 3);
        const TextureID bgra = Register(mtl::kPixelFormatBGRA8Unorm, 8, 8);
        // Slice 2 of the array can be sampled as a plain 2D texture only through a view of that
        // slice, and this flag takes such views away. The formats differ, so the copy needs a
        // draw.
        GetGraphicsCaps().hasTextureViewRanges = false;
        {
            metal_test::ConsoleCapture console;
            m_Device->CopyTextureElement(array, 2, 0, 1, bgra, 0, 0, 1);
            EXPECT_NE(console.Text().find("Metal: device doesn't support creating texture view with specific slice and "
                                          "level, skipping blit\n"),
                      std::string::npos)
                << console.Text();
            EXPECT_EQ(m_Device->GetCopyBlit()->GetDrawCount(), 0);
        }
        GetGraphicsCaps().hasTextureViewRanges = true;
        m_Device->CopyTextureElement(array, 2, 0, 1, bgra, 0, 0, 1);
        EXPECT_EQ(m_Device->GetCopyBlit()->GetDrawCount(), 1) << "through a view of slice 2";

        // The format has to be one not drawn to before. The BGRA8 pipeline already exists from the
        // copy above, and reusing it would never reach the injected failure.
        const TextureID half = Register(mtl::kPixelFormatRGBA16Float, 8, 8);
        m_Shell.device->InjectPipelineFailure("no", "reason");
        metal_test::ConsoleCapture console;
        m_Device->CopyTexture(array, half);
        EXPECT_NE(console.Text().find("Metal: Error creating pipeline state: no\nreason\n"), std::string::npos);
        // The 1 is the successful slice copy from above, so the failed copy added nothing.
        EXPECT_EQ(m_Device->GetCopyBlit()->GetDrawCount(), 1) << "no draw without a pipeline";
    }

    // ETC2 RGB8 stores each 4x4 block in 8 bytes, so an 8x8 texture has four blocks in 32 bytes. A
    // 1x1 region cannot be split out of a block and is widened to a whole one, bytes 0 to 7.
    TEST_F(MetalCopiesTest, CompressedRegionCopiesMoveAtLeastOneBlock)
    {
        m_Device->BeginFrame();
        const TextureID source = Register(mtl::kPixelFormatETC2_RGB8, 8, 8);
        const TextureID destination = Register(mtl::kPixelFormatETC2_RGB8, 8, 8);
        mtl::Texture* from = MetalLookupTexture(source);
        // The whole source is filled, not just its first block, so a copy that takes too much
        // would show at byte 8 of the destination.
        memset(from->LevelBytes(0, 0), 0x3C, from->GetLevelByteSize(0));
        m_Device->CopyTextureRegion(source, 0, 0, 1, 0, 0, 1, 1, destination, 0, 0, 0, 0);
        // The copy is only recorded until the command buffer is committed. The destination's bytes
        // are read right after this, so the work has to be done by then.
        m_Device->GetContext().CommitCommandBuffer(true);
        const uint8_t* block = MetalLookupTexture(destination)->LevelBytes(0, 0);
        EXPECT_EQ(block[0], 0x3C);
        EXPECT_EQ(block[7], 0x3C) << "the whole first block";
        EXPECT_NE(block[8], 0x3C) << "and only it";
    }

    TEST_F(MetalCopiesTest, ReadbackReadsFromTheBottomAndClipsItsRectangle)
    {
        m_Device->BeginFrame();
        RenderSurfaceBase* surface = m_Device->CreateRenderColorSurface(m_Device->CreateTextureID(), 4, 4, 1, 1, 2, 7, 0);
        mtl::Texture* texture = AsMetalSurface(surface)->texture;
        ASSERT_NE(texture, nullptr);
        // Each texture row holds its own number plus one, from 1 in the top row to 4 in the bottom
        // row, so a byte read back tells which row it came from.
        for (uint32_t row = 0; row < 4; ++row)
        {
            uint8_t bytes[16];
            memset(bytes, (int)(row + 1), sizeof(bytes));
            texture->ReplaceRegion(mtl::MakeRegion(0, row, 4, 1), 0, 0, bytes, 16);
        }
        // ReadbackImage is given no source, it reads from the current render target. The surface
        // must be bound first.
        SetRenderTargets(*m_Device, MakeRenderTargetSetup(1, &surface, m_Device->GetBackBufferDepthRecord()));
        ImageBuffer image(4, 1, kTexFormatRGBA32);
        memset(image.GetImageData(), 0, 16);
        ASSERT_TRUE(m_Device->ReadbackImage(image, 0, 0, 4, 1, 0, 0));
        EXPECT_EQ(image.GetImageData()[0], 4) << "row 0 of the engine is the texture's last row";
        // Cleared again, or the 4s of the previous read would still be at byte 8 and hide whether
        // the clipped read wrote there.
        memset(image.GetImageData(), 0, 16);
        // Columns -2 to 1 are asked for and 0 to 1 exist, so two RGBA pixels or 8 bytes are
        // written and byte 8 stays 0. Row 1 from the bottom is texture row 4 - 1 - 1 = 2, which
        // holds 3.
        ASSERT_TRUE(m_Device->ReadbackImage(image, -2, 1, 4, 1, 0, 0)) << "clipped to two pixels";
        EXPECT_EQ(image.GetImageData()[0], 3);
        EXPECT_EQ(image.GetImageData()[8], 0) << "only the clipped width was written";
        // Column 10 lies beyond the width of 4. An empty rectangle is reported as false and not as
        // a successful read of nothing.
        EXPECT_FALSE(m_Device->ReadbackImage(image, 10, 0, 4, 1, 0, 0)) << "nothing left";
        // Surfaces are not in m_Ids, so the test destroys this one itself before the fixture
        // checks for leaks.
        m_Device->DestroyRenderSurface(surface);
    }
}

}  // namespace metal_copies_tests
