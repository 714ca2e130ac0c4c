// What the player reads of the texture area: the splash screen (off in this build) and
// the asynchronous-upload settings handed to the device.
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Textures/EngineSplashScreen.h"
#include "Runtime/Textures/AsyncUploadManager.h"
#include "Runtime/Textures/RenderTarget.h"

TEST(EngineSplashScreenTest, AnOffSplashIsFinishedAndNeverCloses)
{
    ResetSplashScreenState();
    EXPECT_FALSE(IsSplashScreenEnabled());
    EXPECT_TRUE(IsSplashScreenFinished());
    EXPECT_FALSE(IsSplashScreenClosing());

    // Even when asked to begin and fade, an off splash shows nothing.
    BeginSplashScreen();
    SplashScreenBeginCloseFade();
    EXPECT_TRUE(IsSplashScreenFinished());
    EXPECT_FALSE(IsSplashScreenClosing());
    EXPECT_EQ(GetSplashScreenBeginCount(), 1);
    EXPECT_EQ(GetSplashScreenCloseFadeCount(), 1);

    SplashScreenHoldClock(true);
    EXPECT_TRUE(IsSplashScreenClockHeld());
    SplashScreenHoldClock(false);
    EXPECT_FALSE(IsSplashScreenClockHeld());
    ResetSplashScreenState();
}

TEST(AsyncUploadFrameStepTest, TheQualityLevelsUploadValuesReachTheDevice)
{
    AsyncUploadFrameStep();  // without a device: nothing to configure, no crash

    GfxDeviceNull device;
    device.AsyncResourceUpload(9, 9, true);
    SetGfxDevice(&device);
    AsyncUploadFrameStep();
    SetGfxDevice(nullptr);

    EXPECT_EQ(device.GetAsyncUploadTimeSlice(), 2);
    EXPECT_EQ(device.GetAsyncUploadBufferSize(), 4);
    EXPECT_FALSE(device.GetAsyncUploadPersistentBuffer());
}
