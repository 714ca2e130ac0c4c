// The Metal surface steps on the Metal stand-in: the textures each step makes, the engine
// handles the frame points at the drawable, the blit of a smaller target, the present of
// the drawable and a frame without a drawable or its texture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/Morva/MetalSurfaces.h"
#include "Classes/Tests/ShellTestSupport.h"
#include "Platform/Metal/MetalStandIn.h"

namespace metal_surface_tests
{

namespace
{
    // One row of the creation test: what is asked of the surface and what the device offers,
    // followed by the textures that must come out of it. The asked and the resulting sample counts
    // are separate fields because they can differ.
    struct MetalCase
    {
        // Also the source of the test's name, so rows must still differ once everything but
        // letters and digits is dropped.
        const char* name;
        uint32_t targetWidth, targetHeight;  // the screen is 64 × 32
        int32_t samples;
        bool srgb;
        bool disableDepth;
        bool respondsToSampleCount;
        bool descriptorHasUsage;
        // Expected:
        bool targetTexture;
        uint32_t multisampledSamples;  // 0: no multisampled target
    };

    class MetalSurface : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            shell_test::ResetShellWorld();
            // Counted before the pool and the device exist, so that the count after both are gone
            // has to be the same. An object kept by one of the steps then fails the test that ran
            // it.
            m_Live = objc::GetLiveObjectCount();
            m_Pool = new objc::AutoreleasePool();
        }
        // The order matters. The surface's textures and handles go first, then the device becomes
        // idle, then the pool drains, and the layer, the queue and the device are released last.
        // The live objects can only be counted after all of that.
        void TearDown() override
        {
            if (m_Made)
            {
                DestroySystemSurfaceMTL(&surface);
                DestroyTargetSurfaceMTL(&surface);
                DestroyDepthBufferMTL(&surface);
                DestroyEngineBuffersMTL(&surface);
                EndFrameRenderingMTL(&surface);
            }
            // The recorder holds a plain pointer to the last frame's command buffer, which must
            // not be handed out once the pool has drained.
            PlayerRecordingAnswers().renderCommandBuffer = nullptr;
            // The GPU thread lets go of the last command buffer (and the drawable it presented)
            // after its waiters wake: the device must not go on that thread.
            if (m_Made)
                surface.device->WaitForIdle();
            // The frames' drawables and command buffers go before the device does.
            delete m_Pool;
            // Only Make fills these in. Without it the surface is all zero and there is nothing to
            // release.
            if (m_Made)
            {
                objc::Release(surface.layer);
                objc::Release(surface.commandQueue);
                objc::Release(surface.device);
            }
            EXPECT_EQ(objc::GetLiveObjectCount(), m_Live) << "the steps leave no platform object behind";
            shell_test::ResetShellWorld();
        }

        // Builds the surface by hand in place of the display code: first the sizes and switches,
        // then the creation steps. The engine buffers come last because their handles wrap the
        // textures that the target and depth steps made.
        void Make(uint32_t targetWidth, uint32_t targetHeight, int32_t samples, bool srgb = false,
                  bool disableDepth = false, bool respondsToSampleCount = true, bool descriptorHasUsage = true)
        {
            mtl::DeviceProfile profile;
            profile.respondsToSampleCountQuery = respondsToSampleCount;
            profile.textureDescriptorHasUsage = descriptorHasUsage;
            surface = MorvaDisplaySurfaceMTL{};
            surface.api = apiMetal;
            surface.device = mtl::NewStandInDevice(profile);
            surface.commandQueue = surface.device->NewCommandQueue();
            surface.layer = new mtl::MetalLayer();
            // The screen's size. A target of the same size gets no colour texture of its own,
            // since the drawable can take that part; a smaller one needs its own and a blit.
            surface.systemWidth = 64;
            surface.systemHeight = 32;
            surface.targetWidth = targetWidth;
            surface.targetHeight = targetHeight;
            surface.sampleCount = samples;
            surface.srgb = srgb ? 1 : 0;
            surface.disableDepthAndStencil = disableDepth ? 1 : 0;
            m_Made = true;
            InitRenderingMTL();
            CreateSystemSurfaceMTL(&surface);
            CreateTargetSurfaceMTL(&surface);
            CreateDepthBufferMTL(&surface);
            CreateEngineBuffersMTL(&surface);
        }

        // One frame: start, prepare-present and present through a fresh command buffer,
        // end. The surface calls it made.
        std::vector<std::string> Frame(bool withCommandBuffer = true)
        {
            // Cleared at the start, so the list returned holds the calls of this frame alone.
            PlayerRecordingSurfaceCalls().clear();
            mtl::CommandBuffer* commandBuffer = withCommandBuffer ? surface.commandQueue->MakeCommandBuffer() : nullptr;
            // This is what the present step receives when it asks for the current render command
            // buffer. Null stands for a frame that has none.
            PlayerRecordingAnswers().renderCommandBuffer = commandBuffer;
            StartFrameRenderingMTL(&surface);
            // Read between the start and the end of the frame, because ending it sets the
            // surface's field back to null. It is null too when the frame got no drawable.
            m_FrameTexture = surface.systemColorTexture;
            PreparePresentMTL(&surface);
            PresentSurfaceMTL(&surface);
            EndFrameRenderingMTL(&surface);
            if (commandBuffer != nullptr)
            {
                // The buffer finishes on the GPU thread. Waiting for it means that a test reading
                // the layer's present count after Frame finds this frame complete.
                commandBuffer->Commit();
                commandBuffer->WaitUntilCompleted();
            }
            return PlayerRecordingSurfaceCalls();
        }

        static int Count(const std::vector<std::string>& calls, const std::string& prefix)
        {
            int count = 0;
            // rfind with position 0 can match only at the beginning, so "ReleaseSurfaceTargets"
            // also counts "ReleaseSurfaceTargets(color, depth)", whatever the arguments.
            for (const std::string& call : calls)
                count += call.rfind(prefix, 0) == 0 ? 1 : 0;
            return count;
        }
        // Looks the record up through the surface's present handle at each call, so a test should
        // ask again after a frame rather than reason from an older answer.
        const RecordedSurface* Engine() const { return PlayerRecordingSurface(surface.engineColorBuffer); }

        MorvaDisplaySurfaceMTL surface = {};
        mtl::Texture* m_FrameTexture = nullptr;  // the last frame's drawable texture (not kept)

    private:
        int m_Live = 0;
        objc::AutoreleasePool* m_Pool = nullptr;
        bool m_Made = false;
    };

    // The parameter is added in a subclass because GetParam is only valid in a TEST_P. The plain
    // tests on MetalSurface have none.
    class MetalSurfaceCreation : public MetalSurface, public ::testing::WithParamInterface<MetalCase>
    {
    };
}

TEST_P(MetalSurfaceCreation, MakesTheTexturesTheCaseNeeds)
{
    const MetalCase& c = GetParam();
    Make(c.targetWidth, c.targetHeight, c.samples, c.srgb, c.disableDepth, c.respondsToSampleCount,
         c.descriptorHasUsage);
    // The sRGB switch picks the format once, and the layer, the target and the multisampled
    // texture must all share it.
    const uint64_t format = c.srgb ? 81 : 80;
    EXPECT_EQ(surface.colorFormat, format);
    EXPECT_EQ(surface.layer->GetPixelFormat(), format);
    EXPECT_FALSE(surface.layer->GetPresentsWithTransaction());
    EXPECT_TRUE(surface.layer->GetDrawsAsynchronously());
    EXPECT_FALSE(surface.layer->GetFramebufferOnly());
    EXPECT_EQ(surface.layer->GetDevice(), surface.device);
    double background[4];
    surface.layer->GetBackgroundColor(background);
    EXPECT_EQ((std::vector<double>(background, background + 4)), (std::vector<double>{0, 0, 0, 1}));

    // Only the colour target gets 7; the multisampled, depth and stencil textures get 4, for
    // rendering alone. Where the descriptor has no usage property nothing can be set, and the
    // value stays at shader read.
    const uint32_t colorUsage = c.descriptorHasUsage ? 7u : (uint32_t)mtl::kUsageShaderRead;
    const uint32_t targetUsage = c.descriptorHasUsage ? 4u : (uint32_t)mtl::kUsageShaderRead;
    // An assertion rather than an expectation, since the block below uses the texture and a
    // missing one must end the test here.
    ASSERT_EQ(surface.targetColorRT != nullptr, c.targetTexture);
    if (c.targetTexture)
    {
        EXPECT_STREQ(surface.targetColorRT->GetLabel(), "targetColorRT");
        EXPECT_EQ(surface.targetColorRT->GetPixelFormat(), format);
        EXPECT_EQ(surface.targetColorRT->GetWidth(), c.targetWidth);
        EXPECT_EQ(surface.targetColorRT->GetDescriptor().usage, colorUsage);
    }
    ASSERT_EQ(surface.targetAAColorRT != nullptr, c.multisampledSamples != 0);
    if (c.multisampledSamples != 0)
    {
        EXPECT_STREQ(surface.targetAAColorRT->GetLabel(), "targetAAColorRT");
        EXPECT_EQ(surface.targetAAColorRT->GetDescriptor().textureType, mtl::kTexture2DMultisample);
        EXPECT_EQ(surface.targetAAColorRT->GetDescriptor().sampleCount, c.multisampledSamples);
        EXPECT_EQ(surface.targetAAColorRT->GetPixelFormat(), format);
        EXPECT_EQ(surface.targetAAColorRT->GetDescriptor().usage, targetUsage);
    }
    // Depth and stencil, whatever the depth switch says.
    ASSERT_NE(surface.depthTexture, nullptr);
    ASSERT_NE(surface.stencilTexture, nullptr);
    EXPECT_EQ(surface.depthTexture->GetPixelFormat(), 252u);
    EXPECT_EQ(surface.stencilTexture->GetPixelFormat(), 253u);
    // Metal wants every attachment of a pass to have the same sample count, so depth and stencil
    // follow the count that was granted, not the one asked for. Without multisampling that is 1.
    const uint32_t depthSamples = c.multisampledSamples != 0 ? c.multisampledSamples : 1;
    EXPECT_EQ(surface.depthTexture->GetDescriptor().sampleCount, depthSamples);
    EXPECT_EQ(surface.stencilTexture->GetDescriptor().sampleCount, depthSamples);
    EXPECT_EQ(surface.depthTexture->GetDescriptor().usage, targetUsage);
    EXPECT_EQ(surface.depthTexture->GetWidth(), c.targetWidth);

    // The engine's handles: over the target textures, or storageless until a frame starts.
    const RecordedSurface* engine = Engine();
    ASSERT_NE(engine, nullptr);
    if (surface.targetAAColorRT != nullptr)
    {
        // The engine draws into the multisampled texture and resolves into the second one. With
        // equal sizes there is no target texture, so the second is still null here and the
        // drawable's texture takes its place once a frame starts.
        EXPECT_EQ(engine->metalTexture, surface.targetAAColorRT);
        EXPECT_EQ(engine->metalSecondTexture, surface.targetColorRT);
    }
    else if (surface.targetColorRT != nullptr)
        EXPECT_EQ(engine->metalTexture, surface.targetColorRT);
    else
        EXPECT_TRUE(engine->storageless);
    const RecordedSurface* depth = PlayerRecordingSurface(surface.engineDepthBuffer);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->metalTexture, surface.depthTexture);
    EXPECT_EQ(depth->metalSecondTexture, surface.stencilTexture);
    // The system handles have no storage of their own before a frame, even when the target has its
    // textures.
    EXPECT_TRUE(PlayerRecordingSurface(surface.systemColorBuffer)->storageless);
    EXPECT_TRUE(PlayerRecordingSurface(surface.systemDepthBuffer)->storageless);
}

// A request for 2 samples gives 2 where the device confirms it and 4 where it cannot be asked. A
// request for 0 makes no multisampled texture. Turning depth off still leaves depth and stencil
// textures.
INSTANTIATE_TEST_SUITE_P(
    Cases, MetalSurfaceCreation,
    ::testing::Values(MetalCase{"equal sizes, 4 samples", 64, 32, 4, false, false, true, true, false, 4},
                      MetalCase{"a smaller target", 32, 16, 0, false, false, true, true, true, 0},
                      MetalCase{"2 samples asked of a device that cannot tell", 64, 32, 2, false, false, false, true, false, 4},
                      MetalCase{"2 samples the device takes", 32, 16, 2, false, false, true, true, true, 2},
                      MetalCase{"sRGB", 32, 16, 0, true, false, true, true, true, 0},
                      MetalCase{"depth and stencil off", 64, 32, 0, false, true, true, true, false, 0},
                      MetalCase{"no usage property", 32, 16, 4, false, false, true, false, true, 4}),
    [](const ::testing::TestParamInfo<MetalCase>& info) {
        std::string name;
        // Test names may hold only letters, digits and underscores, so "equal sizes, 4 samples"
        // becomes "equalsizes4samples". The cast is needed because isalnum is undefined for
        // negative values.
        for (const char* c = info.param.name; *c != 0; ++c)
            if (isalnum((unsigned char)*c))
                name += *c;
        return name;
    });

TEST(MetalSampleCounts, TheDeviceAnswersWhereItCanElseOnlyOneAndFour)
{
    objc::AutoreleasePool pool;
    mtl::DeviceProfile asks;
    // Bit n stands for a count of n, so this device takes 1 and 2 samples but not 4, although 4 is
    // what a silent device is assumed to take.
    asks.supportedSampleCounts = (1u << 1) | (1u << 2);
    mtl::Device* device = mtl::NewStandInDevice(asks);
    EXPECT_TRUE(DeviceSupportsSampleCount(device, 2));
    EXPECT_FALSE(DeviceSupportsSampleCount(device, 4));
    device->Release();
    mtl::DeviceProfile silent;
    silent.respondsToSampleCountQuery = false;
    device = mtl::NewStandInDevice(silent);
    // Without the query only 1 and 4 are assumed, so 2 and 8 are turned down. This is why the
    // creation case asking for 2 ends up with 4.
    for (uint32_t count : {1u, 2u, 4u, 8u})
        EXPECT_EQ(DeviceSupportsSampleCount(device, count), count == 1 || count == 4) << count;
    device->Release();
}

TEST_F(MetalSurface, EqualSizesRenderIntoTheDrawableThroughTheMultisampledTexture)
{
    Make(64, 32, 4);
    // Two frames, because the resolve texture must be replaced by the new drawable's each time
    // while the multisampled texture stays the same.
    for (int frame = 1; frame <= 2; ++frame)
    {
        const std::vector<std::string> calls = Frame();
        EXPECT_EQ(Count(calls, "BlitTargetToSystemSurface"), 0);
        const RecordedSurface* engine = Engine();
        EXPECT_EQ(engine->metalTexture, surface.targetAAColorRT);
        EXPECT_EQ(engine->metalSecondTexture, m_FrameTexture) << "resolving into this frame's drawable";
        EXPECT_EQ(PlayerRecordingSurface(surface.systemColorBuffer)->metalTexture, m_FrameTexture);
        EXPECT_EQ(surface.layer->GetPresentCount(), frame);
        EXPECT_EQ(surface.drawable, nullptr) << "the frame's drawable goes at its end";
        EXPECT_EQ(surface.systemColorTexture, nullptr);
    }
}

TEST_F(MetalSurface, EqualSizesWithoutMultisamplingRenderStraightIntoTheDrawable)
{
    Make(64, 32, 0);
    Frame();
    EXPECT_EQ(Engine()->metalTexture, m_FrameTexture);
    // With nothing to resolve, the drawable's texture is the render target itself and there is no
    // second texture.
    EXPECT_EQ(Engine()->metalSecondTexture, nullptr);
}

TEST_F(MetalSurface, ASmallerTargetIsBlittedIntoTheDrawableEveryFrame)
{
    Make(32, 16, 0);
    for (int frame = 1; frame <= 3; ++frame)
    {
        const std::vector<std::string> calls = Frame();
        EXPECT_EQ(Count(calls, "BlitTargetToSystemSurface"), 1);
        EXPECT_EQ(Engine()->metalTexture, surface.targetColorRT) << "the engine keeps rendering into the target";
        // The two handles part ways here: the system one follows the drawable and is where the
        // blit goes, while the engine's stays on the target.
        EXPECT_EQ(PlayerRecordingSurface(surface.systemColorBuffer)->metalTexture, m_FrameTexture);
    }
    EXPECT_EQ(surface.layer->GetPresentCount(), 3);
}

TEST_F(MetalSurface, AFrameWithoutADrawableRendersNowhereAndPresentsNothing)
{
    Make(64, 32, 0);
    // A normal frame first, so that the handles have storage which the failed frame could wrongly
    // replace.
    Frame();
    // Kept only to compare the address. The texture belonged to the first frame's drawable and
    // must not be used through this pointer.
    const void* before = Engine()->metalTexture;
    surface.layer->WithholdNextDrawables(1);
    const std::vector<std::string> calls = Frame();
    EXPECT_EQ(Count(calls, "CreateColorSurfaceMTL"), 0) << "the handles keep their previous storage";
    EXPECT_EQ(Count(calls, "ReleaseSurfaceTargets"), 0);
    EXPECT_EQ(Count(calls, "GetCurrentRenderCommandBuffer"), 0);
    EXPECT_EQ(Engine()->metalTexture, before);
    // The one present is the first frame's. The second frame does not even ask for a command
    // buffer.
    EXPECT_EQ(surface.layer->GetPresentCount(), 1);
}

TEST_F(MetalSurface, ADrawableWithoutATextureDetachesTheCameras)
{
    Make(64, 32, 0);
    // Unlike a withheld drawable, this one arrives but has nothing to render into. The cameras are
    // then released from the surface, and again no new handles are made.
    surface.layer->MakeNextDrawablesTextureless(1);
    const std::vector<std::string> calls = Frame();
    EXPECT_EQ(Count(calls, "ReleaseSurfaceTargets(color, depth)"), 1);
    EXPECT_EQ(Count(calls, "CreateColorSurfaceMTL"), 0);
}

TEST_F(MetalSurface, WithoutTheFramesCommandBufferTheDrawableIsNotPresented)
{
    Make(64, 32, 0);
    const std::vector<std::string> calls = Frame(false);
    // The present step asks once, gets null and leaves the drawable unpresented.
    EXPECT_EQ(Count(calls, "GetCurrentRenderCommandBuffer"), 1);
    EXPECT_EQ(surface.layer->GetPresentCount(), 0);
}

TEST_F(MetalSurface, TheDrawablesHaveTheScreensSize)
{
    // The target is half the screen in each direction, so a drawable that wrongly took the
    // target's size would be 32 by 16.
    Make(32, 16, 0);
    Frame();
    ASSERT_NE(m_FrameTexture, nullptr);
    EXPECT_EQ(surface.layer->GetDrawableWidth(), 64u);
    EXPECT_EQ(surface.layer->GetDrawableHeight(), 32u);
}

}  // namespace metal_surface_tests
