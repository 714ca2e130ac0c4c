// The null device: device loss and recovery, frames, and the frame statistics it hands to
// the player at present.
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxDeviceNull.h"

namespace
{
    struct LossCase
    {
        const char* name;
        bool lost;
        bool recoverable;
        bool validBefore;    // IsValidState before any recovery
        bool recovers;       // RecoverFromInvalidState's answer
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
    EXPECT_EQ(device.RecoverFromInvalidState(), c.recovers);
    EXPECT_EQ(device.IsValidState(), c.validAfter);
    // A second attempt gives the same answer: an unrecoverable loss stays, a recovered
    // device stays valid.
    EXPECT_EQ(device.RecoverFromInvalidState(), c.recovers);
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
    ASSERT_FALSE(device.RecoverFromInvalidState());
    device.SetDeviceLost(false, false);
    EXPECT_TRUE(device.IsValidState());
    EXPECT_TRUE(device.RecoverFromInvalidState());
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

    for (int word = 0; word < GfxDevice::kFrameStatWordCount; ++word)
        device.AddFrameStat(word, (unsigned long long)(word + 1) * 10u);
    device.AddFrameStat(-1, 5);
    device.AddFrameStat(GfxDevice::kFrameStatWordCount, 5);  // past the seven words: ignored
    device.PresentFrame(-1);

    for (int word = 0; word < GfxDevice::kFrameStatWordCount; ++word)
        EXPECT_EQ(lastFrame[word], (unsigned long long)(word + 1) * 10u) << "word " << word;
    EXPECT_EQ(lastFrame[GfxDevice::kFrameStatWordCount], 0xAAAAu) << "only seven words are written";
    EXPECT_EQ(device.GetPresentCount(), 1);

    // A reset clears the device's counters; the player's record keeps the last frame until
    // the next present.
    device.ResetFrameStats();
    EXPECT_EQ(device.GetFrameStats()[0], 0u);
    EXPECT_EQ(lastFrame[0], 10u);
    device.AddFrameStat(2, 1);
    device.PresentFrame(-1);
    EXPECT_EQ(lastFrame[0], 0u);
    EXPECT_EQ(lastFrame[2], 1u);

    device.SetFrameStatsDestination(nullptr);
    device.AddFrameStat(0, 99);
    device.PresentFrame(-1);
    EXPECT_EQ(lastFrame[0], 0u);
    EXPECT_EQ(device.GetPresentCount(), 3);
}

TEST(GfxDeviceNullTest, ALostDevicePresentsNothing)
{
    GfxDeviceNull device;
    unsigned long long lastFrame[GfxDevice::kFrameStatWordCount] = {};
    device.SetFrameStatsDestination(lastFrame);
    device.AddFrameStat(0, 7);
    device.SetDeviceLost(true, true);
    device.PresentFrame(-1);
    EXPECT_EQ(device.GetPresentCount(), 0);
    EXPECT_EQ(lastFrame[0], 0u);

    ASSERT_TRUE(device.RecoverFromInvalidState());
    device.PresentFrame(-1);
    EXPECT_EQ(device.GetPresentCount(), 1);
    EXPECT_EQ(lastFrame[0], 7u);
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

    int color = 0;
    int depth = 0;
    base.SetBackBufferSurfaces(&color, &depth);
    EXPECT_EQ(device.GetBackBufferColorSurface(), &color);
    EXPECT_EQ(device.GetBackBufferDepthSurface(), &depth);

    base.SetActiveDisplay(2);
    base.SetStereoEye(1);
    base.SetAsyncUploadSettings(2, 4, false);
    EXPECT_EQ(device.GetActiveDisplay(), 2);
    EXPECT_EQ(device.GetStereoEye(), 1);
    EXPECT_EQ(device.GetAsyncUploadTimeSlice(), 2);
    EXPECT_EQ(device.GetAsyncUploadBufferSize(), 4);
    EXPECT_FALSE(device.GetAsyncUploadPersistentBuffer());
}
