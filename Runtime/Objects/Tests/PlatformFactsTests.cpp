// The system facts the engine's information and capability code read: operating system,
// processor, memory sizes, the device-model test and the advertising identifier.
#include <gtest/gtest.h>

#include "Platform/Host/HostDeviceFacts.h"
#include "Platform/Host/HostDeviceProfile.h"
#include "Platform/Host/HostLanguageStandIn.h"
#include "Runtime/Core/Managers/PlatformFacts.h"

namespace platform_facts_tests
{

namespace
{
    // The facts under test come from process-wide state: the installed handlers, the device
    // profile and the language number. A test changes them freely and the teardown puts all three
    // back, so no test depends on which one ran before it.
    class PlatformFactsTest : public ::testing::Test
    {
    protected:
        // GoogleTest calls this after a failed ASSERT too, so a test that returns early still
        // leaves nothing behind.
        void TearDown() override
        {
            // The handler tables installed below are locals of their tests, so none is left in
            // place once its test has ended.
            HostInstallDeviceFactHandlers(nullptr);
            host::ResetDeviceProfile();
            HostStandInSetSystemLanguage(-1);
        }
    };

    struct MemoryCase
    {
        int systemMB;
        int graphicsMB;
    };
    class GraphicsMemory : public ::testing::TestWithParam<MemoryCase> {};
}

// The pairs agree with rounding up first and dividing by four in whole numbers afterwards. 2049
// goes to 4096 and then 1024, 2048 is a power already and gives 512, and 1 gives 1 / 4 = 0.
// Dividing first would cut 2049 / 4 to 512 and miss the expected 1024.
TEST_P(GraphicsMemory, IsAQuarterOfTheSystemMemoryRoundedUpToAPowerOfTwo)
{
    EXPECT_EQ(GraphicsMemoryForSystemMemoryMB(GetParam().systemMB), GetParam().graphicsMB);
}

INSTANTIATE_TEST_SUITE_P(Sizes, GraphicsMemory,
                         ::testing::Values(MemoryCase{3000, 1024}, MemoryCase{2048, 512}, MemoryCase{2049, 1024},
                                           MemoryCase{1, 0}, MemoryCase{0, 0}));

TEST_F(PlatformFactsTest, SystemMemoryIsThisMachinesAndStaysTheSame)
{
    // No profile is set here, so the number depends on the machine. The test can ask only for a
    // positive value, the same answer twice, and a graphics size derived from it.
    const int memory = GetSystemMemorySizeMB();
    EXPECT_GT(memory, 0);
    EXPECT_EQ(GetSystemMemorySizeMB(), memory);
    EXPECT_EQ(GetGraphicsMemorySizeMB(), GraphicsMemoryForSystemMemoryMB(memory));
}

TEST_F(PlatformFactsTest, ADeviceProfileWithAMemorySizeStandsInForTheMachine)
{
    // Read before any profile is set, because the last check needs the machine's own value to
    // compare with.
    const int machine = GetSystemMemorySizeMB();
    struct Case
    {
        const char* json;
        int systemMB;
        int graphicsMB;
    };
    const Case cases[] = {{"{\"memorySizeMB\": 3000}", 3000, 1024}, {"{\"memorySizeMB\": 2048}", 2048, 512}};
    for (const Case& c : cases)
    {
        // An ASSERT, since after a refused profile the two size checks would compare against some
        // other source.
        ASSERT_TRUE(host::SetDeviceProfileFromJson(c.json)) << c.json;
        EXPECT_EQ(GetSystemMemorySizeMB(), c.systemMB) << c.json;
        EXPECT_EQ(GetGraphicsMemorySizeMB(), c.graphicsMB) << c.json;
    }
    // A negative size is refused with a false return.
    EXPECT_FALSE(host::SetDeviceProfileFromJson("{\"memorySizeMB\": -1}"));
    host::ResetDeviceProfile();
    EXPECT_EQ(GetSystemMemorySizeMB(), machine) << "the machine's again";
}

TEST_F(PlatformFactsTest, TheOperatingSystemIsTheDevicesNameAndVersion)
{
    host::DeviceProfile profile;
    profile.systemName = "iOS";
    profile.systemVersion = "9.3.5";
    // Name and version are joined with one space: "iOS" and "9.3.5" give "iOS 9.3.5".
    host::SetDeviceProfile(profile);
    EXPECT_EQ(GetOperatingSystemString(), core::string("iOS 9.3.5"));

    // The empty braces null every handler, so this table answers for the version alone. The name
    // "iOS" in the second expected string still comes from the profile.
    HostDeviceFactHandlers handlers = {};
    handlers.systemVersion = [] { return "11.0"; };
    HostInstallDeviceFactHandlers(&handlers);
    EXPECT_EQ(GetOperatingSystemString(), core::string("iOS 11.0")) << "the shell's answer when installed";
}

TEST_F(PlatformFactsTest, ProcessorAnswers)
{
    EXPECT_FALSE(GetProcessorTypeString().empty());
    EXPECT_EQ(GetProcessorFrequency(), 0);
}

// The model is tested by its beginning. "iPhone" alone is enough and "iPhone9,1" may go on after
// it, while "iPhon" stops one letter short and the empty model has nothing to match.
TEST_F(PlatformFactsTest, AnIPhoneIsAModelNamedSo)
{
    for (const char* model : {"iPhone9,1", "iPhone"})
    {
        host::DeviceProfile profile;
        profile.model = model;
        host::SetDeviceProfile(profile);
        EXPECT_TRUE(IsIPhoneDevice()) << model;
    }
    for (const char* model : {"iPad4,7", "iPhon", "x86_64", ""})
    {
        host::DeviceProfile profile;
        profile.model = model;
        host::SetDeviceProfile(profile);
        EXPECT_FALSE(IsIPhoneDevice()) << model;
    }
}

TEST_F(PlatformFactsTest, TheSystemLanguageIsThePreferredOnes)
{
    // With the language number at -1 the profile's preferred language decides, so this must come
    // before the query.
    HostStandInSetSystemLanguage(-1);
    host::DeviceProfile profile;
    profile.preferredLanguage = "pt-BR";
    host::SetDeviceProfile(profile);
    EXPECT_EQ(GetSystemLanguage(), 28);
}

TEST_F(PlatformFactsTest, TheAdvertisingIdentifierRecord)
{
    // Filled with stale values first, so the checks show that the call overwrites both fields. It
    // returns true even when there is no identifier, so a caller has to look at the identifier
    // itself.
    AdvertisingIdentifier record;
    record.identifier = "stale";
    record.trackingEnabled = true;
    EXPECT_TRUE(GetAdvertisingIdentifier(record));
    EXPECT_TRUE(record.identifier.empty()) << "none without the shell's answer";
    EXPECT_FALSE(record.trackingEnabled);

    HostDeviceFactHandlers handlers = {};
    handlers.advertisingIdentifier = [] { return "6D92078A-8246-4BA4-AE5B-76104861E7DC"; };
    handlers.advertisingTrackingEnabled = [] { return true; };
    HostInstallDeviceFactHandlers(&handlers);
    EXPECT_TRUE(GetAdvertisingIdentifier(record));
    EXPECT_EQ(record.identifier, core::string("6D92078A-8246-4BA4-AE5B-76104861E7DC"));
    EXPECT_TRUE(record.trackingEnabled);
}

}  // namespace platform_facts_tests
