// The null device: device loss and recovery, frames, and the frame statistics it hands to
// the player at present.
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/RenderSurface.h"

namespace gfx_device_null_tests
{

namespace
{
    struct LossCase
    {
        const char* name;
        bool lost;
        bool recoverable;
        bool validBefore;    // IsValidState before any recovery
        bool recovers;       // HandleInvalidState's answer
        bool validAfter;     // IsValidState after it
        int recoveryCount;
    };

    class GfxDeviceNullLossTest : public ::testing::TestWithParam<LossCase> {};
}

TEST_P(GfxDeviceNullLossTest, RecoveryFollowsTheKindOfLoss)
{
    const LossCase& c = GetParam();
    GfxDeviceNull device;
    device.SetDeviceLost(c.lost, c.recoverable);
    EXPECT_EQ(device.IsValidState(), c.validBefore);
    EXPECT_EQ(device.HandleInvalidState(), c.recovers);
    EXPECT_EQ(device.IsValidState(), c.validAfter);
    // A second attempt gives the same answer: an unrecoverable loss stays, a recovered
    // device stays valid.
    EXPECT_EQ(device.HandleInvalidState(), c.recovers);
    EXPECT_EQ(device.IsValidState(), c.validAfter);
    EXPECT_EQ(device.GetRecoveryCount(), c.recoveryCount);
}

INSTANTIATE_TEST_SUITE_P(
    Losses, GfxDeviceNullLossTest,
    ::testing::Values(LossCase{"NotLost", false, false, true, true, true, 0},
                      LossCase{"NotLostRecoverableIgnored", false, true, true, true, true, 0},
                      LossCase{"LostRecoverable", true, true, false, true, true, 1},
                      LossCase{"LostForGood", true, false, false, false, false, 0}),
    [](const ::testing::TestParamInfo<LossCase>& info) { return std::string(info.param.name); });

TEST(GfxDeviceNullTest, ClearingTheLossMakesTheDeviceValidAgain)
{
    GfxDeviceNull device;
    device.SetDeviceLost(true, false);
    ASSERT_FALSE(device.HandleInvalidState());
    device.SetDeviceLost(false, false);
    EXPECT_TRUE(device.IsValidState());
    EXPECT_TRUE(device.HandleInvalidState());
}

TEST(GfxDeviceNullTest, IsAValidDirectDeviceThatPresentsInTheSameFrame)
{
    GfxDeviceNull device;
    EXPECT_TRUE(device.IsValidState());
    EXPECT_TRUE(device.PresentsInSameFrame());
    EXPECT_EQ(device.GetRendererCode(), 4);
    device.SetPresentsInSameFrame(false);
    EXPECT_FALSE(device.PresentsInSameFrame());
}

TEST(GfxDeviceNullTest, FramesTrackTheInsideFrameFlag)
{
    GfxDeviceNull device;
    EXPECT_FALSE(device.IsInsideFrame());
    device.BeginFrame();
    EXPECT_TRUE(device.IsInsideFrame());
    device.EndFrame();
    EXPECT_FALSE(device.IsInsideFrame());
    EXPECT_EQ(device.GetBeginFrameCount(), 1);
    EXPECT_EQ(device.GetEndFrameCount(), 1);
}

TEST(GfxDeviceNullTest, PresentCopiesTheFrameStatisticsToTheDestination)
{
    GfxDeviceNull device;
    unsigned long long lastFrame[GfxDevice::kFrameStatWordCount + 1];
    for (unsigned long long& word : lastFrame)
        word = 0xAAAAu;
    device.SetFrameStatsDestination(lastFrame);

    GfxFrameCounters& counters = device.GetFrameStats().GetCounters();
    counters.triangles = 10;
    counters.secondTriangles = 20;
    counters.vertices = 30;
    counters.batchingTicks = 40;
    counters.batches = 50;
    counters.drawCalls = 60;
    counters.grabs = 70;
    device.PresentFrame(-1);

    const unsigned long long expected[GfxDevice::kFrameStatWordCount] = {
        10, 20, 30, 40, 50u | (60ull << 32), 0, 70ull << 32,  // batches|draws, set-pass|targets, resolves|grabs
    };
    for (int word = 0; word < GfxDevice::kFrameStatWordCount; ++word)
        EXPECT_EQ(lastFrame[word], expected[word]) << "word " << word;
    EXPECT_EQ(lastFrame[GfxDevice::kFrameStatWordCount], 0xAAAAu) << "only seven words are written";
    EXPECT_EQ(device.GetPresentCount(), 1);

    // A reset clears the device's counters; the player's record keeps the last frame until
    // the next present.
    device.ResetFrameStats();
    EXPECT_EQ(counters.triangles, 0u);
    EXPECT_EQ(lastFrame[0], 10u);
    EXPECT_EQ(device.GetResetFrameStatsCount(), 1);
    counters.vertices = 1;
    device.PresentFrame(-1);
    EXPECT_EQ(lastFrame[0], 0u);
    EXPECT_EQ(lastFrame[2], 1u);
}

TEST(GfxDeviceNullTest, ALostDevicePresentsNothing)
{
    GfxDeviceNull device;
    unsigned long long lastFrame[GfxDevice::kFrameStatWordCount] = {};
    device.SetFrameStatsDestination(lastFrame);
    device.GetFrameStats().GetCounters().triangles = 7;
    device.SetDeviceLost(true, true);
    device.PresentFrame(-1);
    EXPECT_EQ(device.GetPresentCount(), 0);
    EXPECT_EQ(lastFrame[0], 0u);

    ASSERT_TRUE(device.HandleInvalidState());
    device.PresentFrame(-1);
    EXPECT_EQ(device.GetPresentCount(), 1);
    EXPECT_EQ(lastFrame[0], 7u);
}

namespace
{
    int s_HookedPresents = 0;
    unsigned long long s_TrianglesSeenByHook = 0;
    unsigned long long* s_HookRecord = nullptr;
}

TEST(GfxDeviceNullTest, ThePresentHookRunsAfterTheStatisticsAreCopiedAndNotWhileLost)
{
    GfxDeviceNull device;
    unsigned long long lastFrame[GfxDevice::kFrameStatWordCount] = {};
    device.SetFrameStatsDestination(lastFrame);
    s_HookedPresents = 0;
    s_HookRecord = lastFrame;
    GfxDeviceNull::SetPresentHook([] {
        ++s_HookedPresents;
        s_TrianglesSeenByHook = s_HookRecord[0];
    });
    device.GetFrameStats().GetCounters().triangles = 9;
    device.PresentFrame(-1);
    EXPECT_EQ(s_HookedPresents, 1);
    EXPECT_EQ(s_TrianglesSeenByHook, 9u) << "the frame's statistics are in place when the hook runs";

    device.SetDeviceLost(true, false);
    device.PresentFrame(-1);
    EXPECT_EQ(s_HookedPresents, 1);

    GfxDeviceNull::SetPresentHook(nullptr);
    device.SetDeviceLost(false, false);
    device.PresentFrame(-1);
    EXPECT_EQ(s_HookedPresents, 1);
    EXPECT_EQ(device.GetPresentCount(), 2);
}

TEST(GfxDeviceNullTest, KeepsTheRenderStateThePlayerReadsBack)
{
    GfxDeviceNull device;
    GfxDevice& base = device;
    EXPECT_FALSE(base.GetSRGBWrite());
    base.SetSRGBWrite(true);
    EXPECT_TRUE(base.GetSRGBWrite());
    base.SetInvertProjectionMatrix(true);
    EXPECT_TRUE(device.GetInvertProjectionMatrix());
    base.SetWireframe(true);
    EXPECT_TRUE(base.GetWireframe());
    base.SetInvertCulling(true);
    base.SetForceCullMode(1);
    EXPECT_TRUE(device.GetInvertCulling());
    EXPECT_EQ(device.GetForceCullMode(), 1);

    base.SetViewport(RectInt{1, 2, 30, 40});
    EXPECT_EQ(base.GetViewport(), (RectInt{1, 2, 30, 40}));
    EXPECT_FALSE(base.IsScissorEnabled());
    base.SetScissorRect(RectInt{5, 6, 7, 8});
    EXPECT_TRUE(base.IsScissorEnabled());
    EXPECT_EQ(base.GetScissorRect(), (RectInt{5, 6, 7, 8}));
    base.DisableScissor();
    EXPECT_FALSE(base.IsScissorEnabled());

    // The shell's descriptions are copied into the device's own back-buffer records.
    RenderSurfaceBase* const ownColor = base.GetBackBufferColorSurface();
    RenderSurfaceBase* const ownDepth = base.GetBackBufferDepthSurface();
    ASSERT_NE(ownColor, nullptr);
    ASSERT_NE(ownDepth, nullptr);
    RenderSurfaceBase color = {};
    color.width = 640;
    color.height = 480;
    color.colorSurface = 1;
    RenderSurfaceBase depth = {};
    depth.width = 640;
    base.SetBackBufferSurfaces(&color, &depth);
    EXPECT_EQ(base.GetBackBufferColorSurface(), ownColor);
    EXPECT_EQ(base.GetBackBufferDepthSurface(), ownDepth);
    EXPECT_EQ(ownColor->width, 640);
    EXPECT_EQ(ownColor->backBuffer, 1);
    EXPECT_EQ(ownDepth->width, 640);
    EXPECT_EQ(ownDepth->backBuffer, 1);
    RenderSurfaceBase* colors[kGfxMaxRenderTargets] = {};
    RenderSurfaceBase* activeDepth = nullptr;
    EXPECT_EQ(base.GetActiveRenderTargets(colors, activeDepth), 1) << "the back buffer is the target";
    EXPECT_EQ(colors[0], ownColor);
    EXPECT_EQ(activeDepth, ownDepth);
    EXPECT_EQ(base.GetActiveRenderTargetWidth(), 640);
    EXPECT_EQ(base.GetActiveRenderTargetHeight(), 480);
    EXPECT_TRUE(base.IsActiveRenderTargetBackBuffer());

    EXPECT_EQ(base.SetActiveDisplay(2), 0);
    base.AsyncResourceUpload(2, 4, false);
    EXPECT_EQ(base.GetActiveDisplay(), 2);
    EXPECT_EQ(device.GetAsyncUploadTimeSlice(), 2);
    EXPECT_EQ(device.GetAsyncUploadBufferSize(), 4);
    EXPECT_FALSE(device.GetAsyncUploadPersistentBuffer());
}

TEST(GfxDeviceNullTest, AnswersAsADeviceWithoutPixels)
{
    GfxDeviceNull device;
    uint8_t pixels[16] = {};
    EXPECT_FALSE(device.CaptureScreenshotSupported());
    EXPECT_FALSE(device.CaptureScreenshot(0, 0, 2, 2, pixels));
    EXPECT_FALSE(device.IsShaderActive(1));
    EXPECT_EQ(device.CreateDynamicVBO(), nullptr);

    GfxBufferDesc desc = {64, kGfxBufferTargetVertex, 0, 0, 0};
    GfxBuffer* buffer = device.CreateBuffer(desc, nullptr, 0);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->GetDesc().size, 64u);
    EXPECT_EQ(device.BeginBufferWrite(buffer, 0, 16), nullptr) << "nothing to map";
    EXPECT_EQ(device.GetBufferList().front(), buffer);
    device.DeleteBuffer(buffer);
    EXPECT_EQ(device.GetBufferList().front(), nullptr);
    device.CreateBuffer(desc, nullptr, 0);  // left for the device to delete
}

TEST(GfxDeviceNullTest, OneStateObjectPerDescription)
{
    GfxDeviceNull device;
    GfxDepthState less = {1, 2};
    GfxDepthState always = {0, 8};
    DeviceDepthState* a = device.CreateDepthState(less);
    DeviceDepthState* b = device.CreateDepthState(always);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(device.CreateDepthState(less), a);
    EXPECT_EQ(a->sourceState.func, 2);

    GfxRasterState raster = {2, 1, 0.5f};
    DeviceRasterState* r = device.CreateRasterState(raster);
    EXPECT_EQ(device.CreateRasterState(raster), r);
    EXPECT_EQ(r->sourceState.cullMode, 2);
    GfxBlendState blend = {};
    blend.targets[0].writeMask = 15;
    EXPECT_EQ(device.CreateBlendState(blend), device.CreateBlendState(blend));
    GfxStencilState stencil = {};
    EXPECT_EQ(device.CreateStencilState(stencil), device.CreateStencilState(stencil));
}

TEST(GfxDeviceNullTest, CountsTheFrameEndAndOwnershipCalls)
{
    GfxDeviceNull device;
    device.EndOfRenderingBookkeeping();
    EXPECT_EQ(device.GetSyncPendingJobFencesCount(), 1);
    EXPECT_EQ(device.GetDynamicVBOFrameCount(), 1);
    device.AcquireThreadOwnership();
    device.ReleaseThreadOwnership();
    EXPECT_EQ(device.GetAcquireThreadOwnershipCount(), 1);
    EXPECT_EQ(device.GetReleaseThreadOwnershipCount(), 1);
    device.Finish();
    EXPECT_EQ(device.GetFinishCount(), 1);
    device.BeginFrameStats();
    EXPECT_EQ(device.GetBeginFrameStatsCount(), 1);
}

}  // namespace gfx_device_null_tests
