#include <gtest/gtest.h>

#include <string.h>

#include "Runtime/VR/VRDevice.h"
#include "Runtime/VR/VRProvider.h"

namespace vr_layout_tests
{

// The record sizes and offsets are checked where the records are declared; here the
// device's copy of the state starts zeroed, reserved bytes included.
TEST(VRLayoutTest, StateOfANewDeviceIsZeroIncludingUnusedBytes)
{
    VRDeviceDescriptor descriptor;
    memset(&descriptor, 0, sizeof(descriptor));
    VRDevice device(&descriptor);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&device.GetState());
    for (size_t i = 0; i < sizeof(VRDeviceState); ++i)
        EXPECT_EQ(bytes[i], 0) << "byte " << i;
    for (size_t i = 170; i < 196; ++i)
        ASSERT_EQ(bytes[i], 0);
}

}  // namespace vr_layout_tests
