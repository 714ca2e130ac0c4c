// The recording device other tests compare logs of: its line format, the names of what it
// made, and its CPU-side buffers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"

namespace recording_gfx_device_tests
{

TEST(RecordingGfxDevice, LinesOfValues)
{
    RecordingGfxDevice device;
    device.SetViewport(RectInt{0, 0, 64, 32});
    device.Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f), 1.0f, 0);
    device.SetWorldMatrix(Matrix4x4f::identity);
    device.SetTextureName(3, "Atlas");
    device.SetRenderSurfaceName(nullptr, nullptr);
    device.SetInvertCulling(true);
    // The exact text matters, as other tests compare whole lines. Whole floats print without a
    // decimal point, the clear flags as their combined number (colour and depth give 3), strings
    // in quotes, and null pointers as null.
    const std::vector<std::string> expected = {
        "SetViewport((0,0,64,32))",
        "Clear(3, (1,0.5,0,1), 1, 0)",
        "SetWorldMatrix([1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1])",
        "SetTextureName(3, \"Atlas\")",
        "SetRenderSurfaceName(null, null)",
        "SetInvertCulling(true)",
    };
    // TakeLog hands over the lines and leaves the log empty, whereas GetLog only looks at them.
    EXPECT_EQ(device.TakeLog(), expected);
    EXPECT_TRUE(device.GetLog().empty()) << "taken";
}

TEST(RecordingGfxDevice, MadeObjectsAreNamedInCreationOrder)
{
    RecordingGfxDevice device;
    GfxDepthState less = {1, 2};
    GfxDepthState always = {0, 8};
    DeviceDepthState* a = device.CreateDepthState(less);
    DeviceDepthState* b = device.CreateDepthState(always);
    // The known description gives back the first object, but the call is logged all the same. That
    // is why the log has three CreateDepthState lines and only two numbers.
    EXPECT_EQ(device.CreateDepthState(less), a) << "one object per description";
    device.SetDepthState(b);
    // Only the address of this variable is used. A pointer the device did not make is logged as
    // "ptr", which keeps real addresses, different on each run, out of the log.
    int foreign = 0;
    device.SetDepthState(reinterpret_cast<const DeviceDepthState*>(&foreign));

    const GfxBufferDesc desc = {8, kGfxBufferTargetVertex, 0, 0, 0};
    GfxBuffer* first = device.CreateBuffer(desc, nullptr, 0);
    // Deleting does not free the number: the next buffer is buffer#2, even if it should get the
    // same address.
    device.DeleteBuffer(first);
    device.CreateBuffer(desc, nullptr, 0);

    const std::vector<std::string> expected = {
        "CreateDepthState({write 1 func 2}) -> depth#1",
        "CreateDepthState({write 0 func 8}) -> depth#2",
        "CreateDepthState({write 1 func 2}) -> depth#1",
        "SetDepthState(depth#2)",
        "SetDepthState(ptr)",
        "CreateBuffer({size 8 target 0 usage 0 0 0}, null, 0) -> buffer#1",
        "DeleteBuffer(buffer#1)",
        "CreateBuffer({size 8 target 0 usage 0 0 0}, null, 0) -> buffer#2",
    };
    EXPECT_EQ(device.GetLog(), expected);
    EXPECT_EQ(device.CountCalls("CreateDepthState"), 3);
    // CreateDepth is the start of a logged name, so a plain prefix search would count 3 here.
    EXPECT_EQ(device.CountCalls("CreateDepth"), 0) << "whole operation names only";
}

TEST(RecordingGfxDevice, BuffersKeepTheirBytesAndMapOnlyInside)
{
    RecordingGfxDevice device;
    const uint8_t initial[4] = {1, 2, 3, 4};
    GfxBuffer* buffer = device.CreateBuffer(GfxBufferDesc{4, kGfxBufferTargetIndex, 0, 0, 0}, initial, 0);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(*device.GetBufferBytes(buffer), (std::vector<uint8_t>{1, 2, 3, 4}));

    // Offset 2 and size 2 end exactly at the buffer's end, the last range that fits. tail[0] is
    // therefore byte 2 of the buffer.
    uint8_t* tail = static_cast<uint8_t*>(device.BeginBufferWrite(buffer, 2, 2));
    ASSERT_NE(tail, nullptr);
    tail[0] = 9;
    device.EndBufferWrite(buffer, 1);
    // Only byte 2 has changed. Mapping a part must not clear or move the rest.
    EXPECT_EQ(*device.GetBufferBytes(buffer), (std::vector<uint8_t>{1, 2, 9, 4}));
    EXPECT_EQ(device.BeginBufferWrite(buffer, 0, 0), device.GetBufferBytes(buffer)->data()) << "0, 0: the whole buffer";
    // Bytes 3 and 4 are asked for, but the last valid index is 3.
    EXPECT_EQ(device.BeginBufferWrite(buffer, 3, 2), nullptr) << "past the end";
    // Size 0 does not excuse an offset behind the end.
    EXPECT_EQ(device.BeginBufferWrite(buffer, 5, 0), nullptr);

    const uint8_t update[4] = {7, 7, 7, 7};
    device.UpdateBuffer(buffer, update, 0);
    EXPECT_EQ(*device.GetBufferBytes(buffer), (std::vector<uint8_t>{7, 7, 7, 7}));
    // Mapping and updating work on the existing buffer and add no new one.
    EXPECT_EQ(device.GetLiveBufferCount(), 1);
}

TEST(RecordingGfxDevice, ScriptedAnswers)
{
    RecordingGfxDevice device;
    EXPECT_TRUE(device.IsThreadable());
    EXPECT_EQ(device.GetRendererCode(), kGfxRendererMetal);
    // Valid is the default; a test that needs a broken state has to ask for it, as the next two
    // calls do.
    EXPECT_TRUE(device.IsValidState());
    device.SetValidState(false);
    device.SetHandleInvalidStateResult(false);
    EXPECT_FALSE(device.IsValidState());
    EXPECT_FALSE(device.HandleInvalidState());
    // Stages start inactive, so a test that needs a pass must switch its stage on first.
    EXPECT_FALSE(device.IsShaderActive(1));
    device.SetShaderActive(1, true);
    EXPECT_TRUE(device.IsShaderActive(1));
    // A stage index out of range is answered with false instead of being looked up.
    EXPECT_FALSE(device.IsShaderActive(7)) << "no such stage";
    device.SetRendererKind(kGfxRendererOpenGLES3x);
    EXPECT_EQ(device.GetRendererCode(), kGfxRendererOpenGLES3x);
}

}  // namespace recording_gfx_device_tests
