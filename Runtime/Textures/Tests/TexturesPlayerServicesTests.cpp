// What the player reads of the texture area: the asynchronous-upload settings handed to
// the device.
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Textures/AsyncUploadManager.h"
#include "Runtime/Textures/RenderTarget.h"

namespace textures_player_services_tests
{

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

}  // namespace textures_player_services_tests
