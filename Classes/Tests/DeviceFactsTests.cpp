// Device and application facts: model generations and densities, identifiers, the
// distribution kind from provisioning profiles, and the small system services beside them.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "Classes/Morva/DeviceFacts.h"
#include "Classes/Morva/SystemServices.h"
#include "Platform/Host/HostDeviceFacts.h"
#include "Platform/Host/HostDeviceProfile.h"
#include "Platform/Host/HostPaths.h"
#include "Platform/Host/HostPathsStandIn.h"
#include "Platform/Host/HostPropertyList.h"

namespace device_facts_tests
{

namespace
{
    // Each test begins with a default profile and no remembered facts. The facts outlive a single
    // test, so one test's model or identifier would otherwise answer the next test's questions.
    class DeviceFactsTest : public ::testing::Test
    {
    protected:
        void SetUp() override { Use(host::DeviceProfile()); }
        // The profile is reset before the facts are forgotten, so that nothing computed from the
        // test's profile is left behind. Passing null takes back the handlers that the seam test
        // installs.
        void TearDown() override
        {
            host::ResetDeviceProfile();
            ForgetDeviceFacts();
            HostInstallDeviceFactHandlers(nullptr);
        }
        // Sets the profile first and forgets the facts second; the next question is then answered
        // from the new profile. Tests that call host::SetDeviceProfile directly leave out the
        // forgetting on purpose, to see which facts are remembered.
        static void Use(const host::DeviceProfile& profile)
        {
            host::SetDeviceProfile(profile);
            ForgetDeviceFacts();
        }
        static void UseModel(const char* model)
        {
            host::DeviceProfile profile;
            profile.model = model;
            Use(profile);
        }
    };

    // One model text with the generation and density it must give. The density is looked up from
    // the generation, not from the model, so rows with the same generation need the same dpi: both
    // 10001 rows say 326 and both 10002 rows say 264.
    struct GenerationCase
    {
        const char* model;
        uint32_t generation;
        float dpi;
    };
    class Generations : public ::testing::TestWithParam<GenerationCase> {};

    // Wraps a dictionary in a plist with non-text bytes before and after it, so the parser has to
    // find the section itself. The wrapping holds no zero byte, which lets callers take the length
    // with strlen. The returned pointer belongs to one static string and is good until the next
    // call, so finish with one text before making another.
    const char* ProfileWith(const char* dictionary)
    {
        static std::string text;
        text = std::string("\x30\x82\x1f binary envelope \xe9\n<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<plist version=\"1.0\">") +
               dictionary + "</plist>\n\x01\x02 signature";
        return text.c_str();
    }
}

TEST_P(Generations, OfTheModelText)
{
    const GenerationCase& c = GetParam();
    const uint32_t generation = DeviceGenerationForModel(c.model);
    EXPECT_EQ(generation, c.generation) << c.model;
    EXPECT_EQ(DeviceScreenDpiForGeneration(generation), c.dpi) << c.model;
}

// Model texts without a number of their own still get one by family: iPhone11,2 gives 10001,
// iPad5,0 gives 10002 and iPod9,1 gives 10003. The match covers the whole text, so iPhone2,1 is 3
// but iPhone2,1x is 10001. A density of 0 does not mean an unknown model, since iPhone10,3 has
// generation 39 and density 0.
INSTANTIATE_TEST_SUITE_P(
    Models, Generations,
    ::testing::Values(GenerationCase{"iPhone5,4", 17, 326}, GenerationCase{"iPhone5,1", 13, 326},
                      GenerationCase{"iPad4,7", 23, 326}, GenerationCase{"iPad4,4", 20, 326},
                      GenerationCase{"iPad4,1", 19, 264}, GenerationCase{"iPad5,0", 10002, 264},
                      GenerationCase{"iPad5,3", 24, 264}, GenerationCase{"iPhone10,3", 39, 0},
                      GenerationCase{"iPhone11,2", 10001, 326}, GenerationCase{"iPad2,5", 15, 163},
                      GenerationCase{"iPad2,1", 10, 132}, GenerationCase{"iPhone2,1", 3, 163},
                      GenerationCase{"iPhone2,1x", 10001, 326}, GenerationCase{"iPhone7,2", 21, 326},
                      GenerationCase{"iPhone8,2", 26, 401}, GenerationCase{"iPod4,1", 9, 326},
                      GenerationCase{"iPod9,1", 10003, 326}, GenerationCase{"iPad6,7", 27, 264},
                      GenerationCase{"iPad6,5", 10002, 264}, GenerationCase{"x86_64", 0, 0},
                      GenerationCase{"", 0, 0}));

// The number before the comma cannot decide this alone: iPad6,7 and iPad6,4 take a stylus while
// iPad6,11 does not.
TEST_F(DeviceFactsTest, StylusModels)
{
    for (const char* model : {"iPad6,7", "iPad6,4", "iPad7,1", "iPad7,4"})
    {
        UseModel(model);
        EXPECT_TRUE(DeviceSupportsStylus()) << model;
    }
    for (const char* model : {"iPad6,11", "iPhone9,1"})
    {
        UseModel(model);
        EXPECT_FALSE(DeviceSupportsStylus()) << model;
    }
}

TEST_F(DeviceFactsTest, AnUnknownModelIsComputedAgain)
{
    UseModel("x86_64");
    EXPECT_EQ(DeviceGeneration(), 0u);
    EXPECT_EQ(DeviceScreenDpi(), 0.0f);
    host::DeviceProfile profile;
    profile.model = "iPad2,5";
    // Set without forgetting, so the remembered text x86_64 is still the model and computing the
    // generation again gives 0. Only after UseModel forgets it does iPad2,5 give 15.
    host::SetDeviceProfile(profile);
    // The model text is kept for the process; its generation is not while it is unknown.
    EXPECT_EQ(DeviceGeneration(), 0u);
    UseModel("iPad2,5");
    EXPECT_EQ(DeviceGeneration(), 15u);
    EXPECT_EQ(DeviceScreenDpi(), 163.0f);
}

TEST_F(DeviceFactsTest, WithoutAProfileModelTheMachinesArchitectureIsTheModel)
{
    UseModel("");
    // This has to stop the test on null, because strlen below would read through the pointer.
    ASSERT_NE(DeviceModel(), nullptr);
    EXPECT_GT(strlen(DeviceModel()), 0u);
}

TEST_F(DeviceFactsTest, TheAdvertisingIdentifierIsReadEveryTimeWhileTheFrameworkIsThere)
{
    host::DeviceProfile profile;
    profile.advertisingIdentifier = "11111111-2222-3333-4444-555555555555";
    profile.advertisingTrackingEnabled = true;
    Use(profile);
    EXPECT_EQ(DeviceAdvertisingIdentifier(), nullptr) << "no framework";
    EXPECT_FALSE(DeviceAdvertisingTrackingEnabled());

    profile.adSupportFramework = true;
    // No facts are forgotten here or at the next change of profile, so the new answers show that
    // neither the identifier nor the tracking switch is remembered.
    host::SetDeviceProfile(profile);
    EXPECT_STREQ(DeviceAdvertisingIdentifier(), "11111111-2222-3333-4444-555555555555");
    EXPECT_TRUE(DeviceAdvertisingTrackingEnabled());
    profile.advertisingIdentifier = "AAAAAAAA-2222-3333-4444-555555555555";
    host::SetDeviceProfile(profile);
    EXPECT_STREQ(DeviceAdvertisingIdentifier(), "AAAAAAAA-2222-3333-4444-555555555555");
}

// Below system version 7 the identifier is derived from the en0 address. With no address, or from
// 7.0 on, it is the vendor identifier.
TEST_F(DeviceFactsTest, TheUniqueIdentifierBeforeSeven)
{
    host::DeviceProfile profile;
    profile.systemVersion = "6.1";
    profile.en0Address = "00:1a:2b:3c:4d:5e";
    Use(profile);
    EXPECT_STREQ(DeviceUniqueIdentifier(), "64ef59ed159b1cfd56057da3b82a7677");

    profile.en0Address = "";
    Use(profile);
    EXPECT_STREQ(DeviceUniqueIdentifier(), profile.vendorIdentifier.c_str()) << "no address";
    // An address is present again, so the version alone explains the vendor identifier this time.
    profile.en0Address = "00:1A:2B:3C:4D:5E";
    profile.systemVersion = "7.0";
    Use(profile);
    EXPECT_STREQ(DeviceUniqueIdentifier(), profile.vendorIdentifier.c_str()) << "from seven on";
}

TEST_F(DeviceFactsTest, TheSeamAnswersTheEnginesQuestions)
{
    UseModel("iPhone8,2");
    InstallDeviceFactHandlers();
    EXPECT_EQ(HostDeviceScreenDpi(), 401.0f);
    EXPECT_STREQ(HostDeviceModel(), "iPhone8,2");
    EXPECT_STREQ(HostDeviceSystemName(), "iOS");
    EXPECT_STREQ(HostDeviceUniqueIdentifier(), DeviceUniqueIdentifier());
    EXPECT_EQ(HostDeviceGeneration(), DeviceGeneration());
    // The comparison above would also hold if both sides answered 0, so a known generation is
    // asked for as well.
    EXPECT_NE(HostDeviceGeneration(), 0u);
}

// A profile for all devices is enterprise. One that lists devices is development when
// get-task-allow is true and ad hoc when it is false. What remains is store, including an empty
// device list and no profile at all.
TEST(DistributionKinds, FromSampleProfiles)
{
    struct Case
    {
        const char* dictionary;
        int kind;
    };
    const Case cases[] = {
        {"<dict><key>Name</key><string>store</string></dict>", kDistributionStore},
        {"<dict><key>ProvisionedDevices</key><array><string>d</string></array>"
         "<key>Entitlements</key><dict><key>get-task-allow</key><true/></dict></dict>",
         kDistributionDevelopment},
        {"<dict><key>ProvisionedDevices</key><array><string>d</string></array>"
         "<key>Entitlements</key><dict><key>get-task-allow</key><false/></dict></dict>",
         kDistributionAdHoc},
        {"<dict><key>ProvisionsAllDevices</key><true/></dict>", kDistributionEnterprise},
        {"<dict><key>ProvisionedDevices</key><array/></dict>", kDistributionStore},
    };
    for (const Case& c : cases)
    {
        const char* text = ProfileWith(c.dictionary);
        host::PropertyList profile;
        ASSERT_TRUE(ParseProvisioningProfile(text, strlen(text), profile)) << c.dictionary;
        EXPECT_EQ(DistributionKindForProfile(&profile), c.kind) << c.dictionary;
    }
    EXPECT_EQ(DistributionKindForProfile(nullptr), kDistributionStore);
}

// The texts have no section, an opening without an end, and an end before the opening. A failed
// parse must leave the caller's list as it was, which the value "kept" shows.
TEST(ProvisioningProfiles, WithoutAPlistSectionThereIsNone)
{
    host::PropertyList profile = host::PropertyList::String("kept");
    for (const char* text : {"no section at all", "<plist version=\"1.0\"><dict></dict>", "</plist><plist"})
    {
        EXPECT_FALSE(ParseProvisioningProfile(text, strlen(text), profile)) << text;
        EXPECT_STREQ(profile.GetString(), "kept");
    }
}

TEST(ProvisioningProfiles, TheBundlesEmbeddedProfileGivesTheKind)
{
    // mkdtemp writes the folder's name over the X letters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/morva-bundle-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string bundle = pattern;
    ASSERT_TRUE(HostStandInSetFolders(bundle.c_str(), nullptr, nullptr));
    host::PropertyList profile;
    EXPECT_FALSE(GetEmbeddedProvisioningProfile(profile)) << "no file";

    const char* text = ProfileWith("<dict><key>ProvisionsAllDevices</key><true/></dict>");
    FILE* file = fopen((bundle + "/embedded.mobileprovision").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fwrite(text, 1, strlen(text), file);
    fclose(file);
    // Drops whatever was remembered before the file existed, so that the kind comes from the new
    // profile.
    ForgetDeviceFacts();
    EXPECT_EQ(GetDistributionKind(), kDistributionEnterprise);
    EXPECT_STREQ(ApplicationInstallerName(), "");

    // The folders are reset before the bundle is deleted, so the bundle path does not name a
    // removed folder.
    HostStandInResetFolders();
    std::filesystem::remove_all(bundle);
    ForgetDeviceFacts();
}

TEST(SystemServices, TheIdleTimerAndTheCamera)
{
    SetIdleTimerEnabled(false);
    EXPECT_FALSE(IsIdleTimerEnabled());
    SetIdleTimerEnabled(true);
    EXPECT_TRUE(IsIdleTimerEnabled());

    EXPECT_EQ(HostCameraStartCapture(nullptr, 0, 640, 480, 30), nullptr);
    int devices = 0;
    HostCameraEnumerateDevices(&devices, [](void* list, const char*, int32_t) { ++*static_cast<int*>(list); });
    EXPECT_EQ(devices, 0);
    // The starting value -7 is no possible size; finding it unchanged shows that the call writes
    // nothing when there is no capture.
    int32_t width = -7, height = -7;
    HostCameraGetVideoSize(nullptr, &width, &height);
    EXPECT_EQ(width, -7);
    EXPECT_EQ(HostCameraGetRotationAngle(nullptr), 0);
}

TEST(SystemServices, LocationAndHeadingRecords)
{
    // The values differ from one another, so a swapped pair of fields would show. Exact comparison
    // works because the same float literals are stored and compared.
    StoreLocation(1.5e9, 48.1f, 11.5f, 520.0f, 5.0f, 8.0f);
    EXPECT_EQ(GetLocationRecord().timestamp, 1.5e9);
    EXPECT_EQ(GetLocationRecord().latitude, 48.1f);
    EXPECT_EQ(GetLocationRecord().verticalAccuracy, 8.0f);
    StoreHeading(10.0f, 12.0f, 1.0f, 2.0f, 3.0f, 1.6e9);
    EXPECT_EQ(GetHeadingRecord().trueHeading, 12.0f);
    EXPECT_EQ(GetHeadingRecord().rawZ, 3.0f);
    EXPECT_EQ(GetHeadingRecord().timestamp, 1.6e9);
}

}  // namespace device_facts_tests
