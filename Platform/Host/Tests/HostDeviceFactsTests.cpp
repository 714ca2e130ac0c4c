// The device facts the engine asks the host for, and the language number of the preferred
// language.
#include <gtest/gtest.h>

#include "Platform/Host/HostDeviceFacts.h"
#include "Platform/Host/HostDeviceProfile.h"
#include "Platform/Host/HostLanguageStandIn.h"

namespace host_device_facts_tests
{

namespace
{
    // One row of the mapping: a language tag, which may be null, and the number it must give.
    struct LanguageCase
    {
        const char* tag;
        int language;
    };
    class LanguageTags : public ::testing::TestWithParam<LanguageCase> {};
}

TEST_P(LanguageTags, MapToTheEnginesLanguageNumber)
{
    EXPECT_EQ(HostSystemLanguageFromTag(GetParam().tag), GetParam().language) << (GetParam().tag ? GetParam().tag : "null");
}

// For Chinese the script decides first: Hant gives 41 and Hans 40. Without a script the regions TW
// and HK give 41, while "zh" and "zh-CN" give 6, not 40. Croatian and Serbian share 31. The older
// codes "iw" for Hebrew and "in" for Indonesian are also known. An unknown, too short, empty or
// null tag gives 42.
INSTANTIATE_TEST_SUITE_P(Table, LanguageTags,
                         ::testing::Values(LanguageCase{"zh-Hant-HK", 41}, LanguageCase{"zh-Hans-CN", 40},
                                           LanguageCase{"zh-TW", 41}, LanguageCase{"zh-HK", 41},
                                           LanguageCase{"zh", 6}, LanguageCase{"zh-CN", 6},
                                           LanguageCase{"pt-BR", 28}, LanguageCase{"hr-HR", 31},
                                           LanguageCase{"sr", 31}, LanguageCase{"iw", 17},
                                           LanguageCase{"in", 20}, LanguageCase{"nb", 26},
                                           LanguageCase{"en", 10}, LanguageCase{"vi-VN", 39},
                                           LanguageCase{"xx", 42}, LanguageCase{"e", 42},
                                           LanguageCase{"", 42}, LanguageCase{nullptr, 42}));

TEST(HostSystemLanguage, ComesFromTheProfileUnlessATestForcesOne)
{
    // A value of -1 takes away a forced language. It comes first because the setting is shared by
    // the process.
    HostStandInSetSystemLanguage(-1);
    host::ResetDeviceProfile();
    EXPECT_EQ(HostGetSystemLanguage(), kHostSystemLanguageUnknown) << "no preferred language";
    host::DeviceProfile profile;
    // The script in this tag selects simplified Chinese, as in the table above.
    profile.preferredLanguage = "zh-Hans-CN";
    host::SetDeviceProfile(profile);
    EXPECT_EQ(HostGetSystemLanguage(), kHostSystemLanguageChineseSimplified);
    // A forced number wins over the profile. After -1 the profile's language shows again without
    // being set a second time, so forcing does not overwrite it.
    HostStandInSetSystemLanguage(10);
    EXPECT_EQ(HostGetSystemLanguage(), 10);
    HostStandInSetSystemLanguage(-1);
    EXPECT_EQ(HostGetSystemLanguage(), kHostSystemLanguageChineseSimplified);
    host::ResetDeviceProfile();
}

TEST(HostDeviceFacts, HeadlessAnswersComeFromTheProfile)
{
    // Null removes installed handlers, so the answers below come from the default profile and not
    // from an earlier test.
    HostInstallDeviceFactHandlers(nullptr);
    host::ResetDeviceProfile();
    EXPECT_EQ(HostDeviceScreenDpi(), 0.0f);
    EXPECT_STREQ(HostDeviceSystemName(), "iOS");
    EXPECT_STREQ(HostDeviceSystemVersion(), "10.3");
    EXPECT_STREQ(HostDeviceModel(), "iPhone9,1");
    // The advertising identifier has no default and is null, while the unique identifier has a
    // fixed one.
    EXPECT_EQ(HostDeviceAdvertisingIdentifier(), nullptr);
    EXPECT_FALSE(HostDeviceAdvertisingTrackingEnabled());
    EXPECT_STREQ(HostDeviceUniqueIdentifier(), "5B8E0C64-3B2F-4C5E-9A61-2D7F0E4A9C11");
    EXPECT_EQ(HostDeviceGeneration(), 0u);

    host::DeviceProfile profile;
    // An empty entry in the profile reaches the caller as null, so callers must be ready for a
    // null model.
    profile.model = "";
    host::SetDeviceProfile(profile);
    EXPECT_EQ(HostDeviceModel(), nullptr);
    host::ResetDeviceProfile();
}

TEST(HostDeviceFacts, InstalledHandlersAnswerAndNullEntriesKeepTheHeadlessOnes)
{
    // The empty initialiser sets each entry to null. Entries that are not filled in below, such as
    // the system name, therefore keep their headless answer.
    HostDeviceFactHandlers handlers = {};
    // The handlers are captureless functions, so each can only give a fixed answer.
    handlers.screenDpi = [] { return 401.0f; };
    handlers.model = [] { return "iPhone8,2"; };
    handlers.advertisingTrackingEnabled = [] { return true; };
    handlers.uniqueIdentifier = [] { return "0f2e"; };
    handlers.generation = [] { return 18u; };
    HostInstallDeviceFactHandlers(&handlers);
    EXPECT_EQ(HostDeviceGeneration(), 18u);
    EXPECT_STREQ(HostDeviceUniqueIdentifier(), "0f2e");
    EXPECT_EQ(HostDeviceScreenDpi(), 401.0f);
    EXPECT_STREQ(HostDeviceModel(), "iPhone8,2");
    EXPECT_TRUE(HostDeviceAdvertisingTrackingEnabled());
    // This entry was left null, so the profile still answers, although other handlers are
    // installed.
    EXPECT_STREQ(HostDeviceSystemName(), "iOS");
    // Removing the handlers brings the profile's model back at once and leaves nothing behind for
    // other tests.
    HostInstallDeviceFactHandlers(nullptr);
    EXPECT_STREQ(HostDeviceModel(), "iPhone9,1");
}

TEST(HostIdleTimer, IsOnUntilTurnedOff)
{
    // The timer setting is shared by the process and starts as on. The test ends by turning it on
    // again.
    EXPECT_TRUE(HostIsIdleTimerEnabled());
    HostSetIdleTimerEnabled(false);
    EXPECT_FALSE(HostIsIdleTimerEnabled());
    HostSetIdleTimerEnabled(true);
    EXPECT_TRUE(HostIsIdleTimerEnabled());
}

}  // namespace host_device_facts_tests
