// System fonts: the fallback family list for the preferred language, and the lookup of an
// installed family.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "Classes/Morva/DeviceFacts.h"
#include "Classes/Morva/SystemFonts.h"
#include "Platform/Host/HostDeviceProfile.h"

namespace
{
    // Compares the head, one fixed entry and the end of the fallback list for several languages,
    // then looks up single families by name. The list and the device facts it is built from are
    // kept once prepared, so each case sets the profile, forgets both and only then asks. The
    // teardown resets the profile and forgets them again, so no language leaks into a later test.
    struct FallbackCase
    {
        const char* language;
        const char* first[4];
    };
    class FallbackFonts : public ::testing::TestWithParam<FallbackCase>
    {
    protected:
        void TearDown() override
        {
            host::ResetDeviceProfile();
            ForgetDeviceFacts();
            ForgetFallbackFontList();
        }
    };
}

TEST_P(FallbackFonts, PutThePreferredLanguagesFamiliesFirst)
{
    host::DeviceProfile profile;
    profile.preferredLanguage = GetParam().language;
    host::SetDeviceProfile(profile);
    ForgetDeviceFacts();
    ForgetFallbackFontList();

    const char* const* list = GetFallbackFontListEntry();
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(list[i], GetParam().first[i]) << GetParam().language << " entry " << i;
    EXPECT_STREQ(list[4], ".Sukhumvit Set UI");
    // The array holds kFallbackFontCount names and one null after them, so a reader can stop at
    // the count or at the null.
    EXPECT_STREQ(list[kFallbackFontCount - 1], ".LastResort");
    EXPECT_EQ(list[kFallbackFontCount], nullptr);

    // The language changes but nothing is forgotten, so the old list must come back. In the "en"
    // case the first name stays "Hiragino Kaku Gothic ProN" although the profile now says "ko".
    profile.preferredLanguage = "ko";
    host::SetDeviceProfile(profile);
    EXPECT_EQ(HostGetFallbackFontList(), list) << "prepared once";
    EXPECT_STREQ(HostGetFallbackFontList()[0], GetParam().first[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, FallbackFonts,
    ::testing::Values(
        FallbackCase{"ko-KR", {"Apple SD Gothic Neo", "Hiragino Kaku Gothic ProN", "Heiti TC", "Heiti SC"}},
        FallbackCase{"zh-Hant", {"Heiti TC", "Heiti SC", "Hiragino Kaku Gothic ProN", "Apple SD Gothic Neo"}},
        FallbackCase{"en", {"Hiragino Kaku Gothic ProN", "Heiti TC", "Heiti SC", "Apple SD Gothic Neo"}},
        FallbackCase{"", {"Hiragino Kaku Gothic ProN", "Heiti TC", "Heiti SC", "Apple SD Gothic Neo"}}));

TEST(SystemFontLookup, AnUnknownFamilyGivesTheEmptyDescription)
{
    const SystemFontDescription description = LookupSystemFont("No Such Family Morva", true, false);
    EXPECT_TRUE(description.fontName.empty());
    EXPECT_TRUE(description.familyName.empty());
    EXPECT_TRUE(description.styleName.empty());
    EXPECT_TRUE(description.filePath.empty());
    // Bold was asked for, so false here shows that a miss does not echo the request.
    EXPECT_FALSE(description.bold);
    EXPECT_FALSE(description.italic);
    EXPECT_TRUE(LookupSystemFont(nullptr, false, false).filePath.empty());
}

TEST(SystemFontLookup, AnInstalledFamilyGivesItsFileAndStyle)
{
    const SystemFontDescription regular = LookupSystemFont("DejaVu Sans", false, false);
    // The fonts depend on the machine, so a missing family skips the test instead of failing it.
    if (regular.filePath.empty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    struct stat info;
    EXPECT_EQ(stat(regular.filePath.c_str(), &info), 0) << regular.filePath.c_str();
    EXPECT_EQ(std::string(regular.familyName.c_str()), "DejaVu Sans");
    EXPECT_FALSE(regular.bold);
    EXPECT_FALSE(regular.italic);

    // The lower-case name must find the same family, and the bold face must come from another file
    // than the regular one.
    const SystemFontDescription bold = LookupSystemFont("dejavu sans", true, false);
    EXPECT_TRUE(bold.bold);
    EXPECT_FALSE(bold.italic);
    EXPECT_NE(std::string(bold.filePath.c_str()), std::string(regular.filePath.c_str()));
    EXPECT_FALSE(bold.fontName.empty());
    EXPECT_FALSE(bold.styleName.empty());
}
