/*
 * Checks the table of registered device descriptors and the plugin interface through which a
 * provider reaches it. Registration filters by the build's device list, copies the descriptor and
 * keeps one entry per name without regard to case; lookups return pointers to the stored copies.
 */
#include "Runtime/Core/Managers/PluginInterfaceRegistry.h"
#include "Runtime/VR/Tests/VRTestSupport.h"

namespace vr_device_registry_tests
{

using namespace vrtest;

namespace
{
    class VRDeviceRegistryTest : public VRFixture
    {
    protected:
        VRPluginInterface* Interface()
        {
            return static_cast<VRPluginInterface*>(
                GetPluginInterfaceRegistry()->GetInterfaceSplit(kVRPluginInterfaceHigh, kVRPluginInterfaceLow));
        }
    };
}

TEST_F(VRDeviceRegistryTest, AcceptsOnlyNamesTheBuildListsIgnoringCase)
{
    // "other" is not in the fixture's build list, so the table stays empty.
    Register("other");
    EXPECT_EQ(GetRegisteredVRDeviceCount(), 0);
    Register("CARDBOARD");
    ASSERT_EQ(GetRegisteredVRDeviceCount(), 1);
    EXPECT_STREQ(FindVRDeviceDescriptor("cardboard")->deviceName, "CARDBOARD");
    // Equal pointers show that both spellings reach the same stored entry.
    EXPECT_EQ(FindVRDeviceDescriptor("Cardboard"), FindVRDeviceDescriptor("cardboard"));
    EXPECT_EQ(FindVRDeviceDescriptor("other"), nullptr);
}

TEST_F(VRDeviceRegistryTest, SameNameReplacesAndMovesToTheEnd)
{
    Register("cardboard");
    Register("None", false);
    VRDeviceDescriptor second = MakeDescriptor("Cardboard");
    // Marks the second descriptor, so the entry found at index 1 can be told from the first
    // "cardboard".
    second.providerFlagA = 7;
    RegisterDevice(&second);
    ASSERT_EQ(GetRegisteredVRDeviceCount(), 2);
    EXPECT_STREQ(GetRegisteredVRDevice(0)->deviceName, "None");
    EXPECT_STREQ(GetRegisteredVRDevice(1)->deviceName, "Cardboard");
    EXPECT_EQ(GetRegisteredVRDevice(1)->providerFlagA, 7);
}

TEST_F(VRDeviceRegistryTest, KeepsItsOwnTerminatedCopy)
{
    VRDeviceDescriptor d = MakeDescriptor("fake");
    // Leaves the name without a terminator; the stored copy must cut it to 63 characters and end
    // it.
    memset(d.productName, 'x', sizeof(d.productName));
    RegisterDevice(&d);
    // Changing the caller's descriptor after registration must not change the name the lookup
    // finds.
    d.deviceName[0] = 'z';
    const VRDeviceDescriptor* copy = FindVRDeviceDescriptor("fake");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(strlen(copy->productName), 63u);
}

TEST_F(VRDeviceRegistryTest, PublishedInterfaceRegistersAndRequestsRecreation)
{
    VRPluginInterface* vr = Interface();
    ASSERT_NE(vr, nullptr);
    const VRDeviceDescriptor d = MakeDescriptor("fake");
    vr->RegisterDevice(&d);
    EXPECT_NE(FindVRDeviceDescriptor("fake"), nullptr);

    // Without a device entry 1 does nothing.
    ASSERT_EQ(GetIVRDevice(), nullptr);
    // There is no device to act on, so this call just has to return.
    vr->RequestEyeTextureRecreation();

    // With one the next frame begin recreates the eye textures.
    VRDevice& device = StartFake();
    vr->RequestEyeTextureRecreation();
    EXPECT_TRUE(device.IsEyeTextureRecreationPending());
    device.FrameBegin();
    EXPECT_FALSE(device.IsEyeTextureRecreationPending());
}

}  // namespace vr_device_registry_tests
