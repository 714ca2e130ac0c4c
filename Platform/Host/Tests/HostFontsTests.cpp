// System fonts: the fallback family list for the preferred language, and the lookup of an
// installed family.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Platform/Host/HostFonts.h"
#include "Platform/Host/HostFontsStandIn.h"
#include "Platform/Host/HostDeviceProfile.h"

namespace host_fonts_tests
{

namespace
{
    // For one preferred language, the four families expected at the head of the list and the four
    // expected further down, from entry 14.
    struct FallbackCase
    {
        const char* language;
        const char* first[4];
        const char* cjk[4];  // this platform's families, after the phone's
    };
    // Each case changes the profile and builds the list anew, so both are undone afterwards.
    // Resetting the profile alone would leave the old list in place.
    class FallbackFonts : public ::testing::TestWithParam<FallbackCase>
    {
    protected:
        void TearDown() override
        {
            host::ResetDeviceProfile();
            ForgetFallbackFontList();
        }
    };
}

TEST_P(FallbackFonts, PutThePreferredLanguagesFamiliesFirst)
{
    host::DeviceProfile profile;
    profile.preferredLanguage = GetParam().language;
    host::SetDeviceProfile(profile);
    // The list is built once from the profile in force at that moment. Forgetting it after the
    // profile is set makes the next call build it for this language.
    ForgetFallbackFontList();

    const char* const* list = GetFallbackFontListEntry();
    // Entries 0 to 3 depend on the language.
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(list[i], GetParam().first[i]) << GetParam().language << " entry " << i;
    // Entries 4 to 13 do not depend on the language; the first and the last of them are checked,
    // so a shift of the block would show.
    EXPECT_STREQ(list[4], ".Sukhumvit Set UI");
    EXPECT_STREQ(list[13], "Lao Sangam MN");
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(list[14 + i], GetParam().cjk[i]) << GetParam().language << " entry " << 14 + i;
    // After the four families in entries 14 to 17 the list is again the same for each language.
    EXPECT_STREQ(list[18], "WenQuanYi Micro Hei");
    EXPECT_STREQ(list[19], "WenQuanYi Zen Hei");
    EXPECT_STREQ(list[20], "Droid Sans Fallback");
    EXPECT_STREQ(list[kFallbackFontCount - 1], ".LastResort");
    // The array has one place more than the count, and it holds null, so a reader can stop there
    // without knowing the count.
    EXPECT_EQ(list[kFallbackFontCount], nullptr);

    // The profile changes but the list is not forgotten, so the same pointer and the same first
    // family must come back.
    profile.preferredLanguage = "ko";
    host::SetDeviceProfile(profile);
    EXPECT_EQ(HostGetFallbackFontList(), list) << "prepared once";
    EXPECT_STREQ(HostGetFallbackFontList()[0], GetParam().first[0]);
}

// The wanted language moves to the front and the rest follow in a set order. Korean puts its
// family before the Japanese and Chinese ones, and "zh-Hant" puts both Chinese families first.
// English and an empty tag share the default order, which starts with Japanese. The second group
// follows the same order as the first.
INSTANTIATE_TEST_SUITE_P(
    Languages, FallbackFonts,
    ::testing::Values(
        FallbackCase{"ko-KR", {"Apple SD Gothic Neo", "Hiragino Kaku Gothic ProN", "Heiti TC", "Heiti SC"}, {"Noto Sans CJK KR", "Noto Sans CJK JP", "Noto Sans CJK TC", "Noto Sans CJK SC"}},
        FallbackCase{"zh-Hant", {"Heiti TC", "Heiti SC", "Hiragino Kaku Gothic ProN", "Apple SD Gothic Neo"}, {"Noto Sans CJK TC", "Noto Sans CJK SC", "Noto Sans CJK JP", "Noto Sans CJK KR"}},
        FallbackCase{"en", {"Hiragino Kaku Gothic ProN", "Heiti TC", "Heiti SC", "Apple SD Gothic Neo"}, {"Noto Sans CJK JP", "Noto Sans CJK TC", "Noto Sans CJK SC", "Noto Sans CJK KR"}},
        FallbackCase{"", {"Hiragino Kaku Gothic ProN", "Heiti TC", "Heiti SC", "Apple SD Gothic Neo"}, {"Noto Sans CJK JP", "Noto Sans CJK TC", "Noto Sans CJK SC", "Noto Sans CJK KR"}}));

TEST(SystemFontLookup, AnUnknownFamilyGivesTheEmptyDescription)
{
    // Bold is asked for and must still come back false: a failed lookup gives an empty
    // description, not an echo of the request.
    const SystemFontDescription description = LookupSystemFont("No Such Family Morva", true, false);
    EXPECT_TRUE(description.fontName.empty());
    EXPECT_TRUE(description.familyName.empty());
    EXPECT_TRUE(description.styleName.empty());
    EXPECT_TRUE(description.filePath.empty());
    EXPECT_FALSE(description.bold);
    EXPECT_FALSE(description.italic);
    EXPECT_TRUE(LookupSystemFont(nullptr, false, false).filePath.empty());
}

TEST(SystemFontLookup, AnInstalledFamilyGivesItsFileAndStyle)
{
    const SystemFontDescription regular = LookupSystemFont("DejaVu Sans", false, false);
    // The installed fonts depend on the machine, so a missing family skips the test instead of
    // failing it.
    if (regular.filePath.empty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    struct stat info;
    // The path must name a file that exists, not just be filled in.
    EXPECT_EQ(stat(regular.filePath.c_str(), &info), 0) << regular.filePath.c_str();
    EXPECT_EQ(std::string(regular.familyName.c_str()), "DejaVu Sans");
    EXPECT_FALSE(regular.bold);
    EXPECT_FALSE(regular.italic);

    // The lower-case name shows that case is ignored. Bold has to come from a file of its own, so
    // its path differs from the regular one.
    const SystemFontDescription bold = LookupSystemFont("dejavu sans", true, false);
    EXPECT_TRUE(bold.bold);
    EXPECT_FALSE(bold.italic);
    EXPECT_NE(std::string(bold.filePath.c_str()), std::string(regular.filePath.c_str()));
    EXPECT_FALSE(bold.fontName.empty());
    EXPECT_FALSE(bold.styleName.empty());
}

namespace
{
    // A private configuration over one folder, removed with the scope.
    class PrivateFontFolder : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // One folder per process: ctest runs the cases side by side.
            m_Folder = std::filesystem::path(::testing::TempDir()) / ("morva_host_fonts_" + std::to_string(getpid()));
            // A process number can be used again, so a folder left by an earlier run is cleared
            // first.
            std::filesystem::remove_all(m_Folder);
            std::filesystem::create_directories(m_Folder / "cache");
        }
        void TearDown() override
        {
            // Returns to the system's configuration before the files it was using are removed.
            HostUsePrivateFontFolders(nullptr, 0, nullptr);
            std::filesystem::remove_all(m_Folder);
        }
        // Makes one folder the whole font configuration, with the cache inside the test's own
        // folder. The named string keeps the pointer in the array valid, and the temporary cache
        // path lasts until the call returns.
        bool Use(const std::filesystem::path& fonts)
        {
            const std::string folder = fonts.string();
            const char* folders[] = {folder.c_str()};
            return HostUsePrivateFontFolders(folders, 1, (m_Folder / "cache").string().c_str());
        }
        std::filesystem::path m_Folder;
    };
    const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

TEST_F(PrivateFontFolder, SeesOnlyItsOwnFolders)
{
    if (!std::filesystem::exists(kDejaVuSans))
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    std::filesystem::create_directories(m_Folder / "fonts");
    // The copy has another file name. Finding it as "DejaVu Sans" shows that the family comes from
    // the font's contents, and the path shows which folder answered.
    std::filesystem::copy_file(kDejaVuSans, m_Folder / "fonts" / "Copy.ttf");
    ASSERT_TRUE(Use(m_Folder / "fonts"));
    const SystemFontDescription regular = LookupSystemFont("DejaVu Sans", false, false);
    EXPECT_EQ(std::string(regular.filePath.c_str()), (m_Folder / "fonts" / "Copy.ttf").string());
    // The system's other DejaVu families are not in this configuration.
    EXPECT_TRUE(LookupSystemFont("DejaVu Serif", false, false).filePath.empty());
}

TEST_F(PrivateFontFolder, APathLongerThanTheCapacityIsNotFound)
{
    if (!std::filesystem::exists(kDejaVuSans))
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    std::filesystem::path deep = m_Folder;
    // Each round adds 41 characters, a separator and forty letters, which keeps each folder name
    // short enough for the file system. When the loop ends, the folder alone is longer than the
    // capacity, so the font's path is too.
    while (deep.string().size() <= kFontFilePathCapacity)
        deep /= std::string(40, 'd');
    std::filesystem::create_directories(deep);
    std::filesystem::copy_file(kDejaVuSans, deep / "Long.ttf");
    ASSERT_TRUE(Use(deep));
    const SystemFontDescription description = LookupSystemFont("DejaVu Sans", false, false);
    // A path that does not fit makes the whole lookup fail. No shortened path is returned, and the
    // family name stays empty as well.
    EXPECT_TRUE(description.filePath.empty()) << description.filePath.c_str();
    EXPECT_TRUE(description.familyName.empty());
}

TEST(SystemFontStandIn, AnswersFromItsTableAndCountsTheCalls)
{
    // The answer names another family than the one asked for, so the test can tell that it was
    // taken from the table as it stands.
    SystemFontDescription answer;
    answer.familyName = "Other Family";
    answer.filePath = "/fonts/other.ttf";
    // A row holds what is asked, namely family, bold and italic, followed by the description to
    // return.
    const HostStandInFont table[] = {{"Asked Family", true, false, answer}};
    HostStandInSetSystemFonts(table, 1);
    EXPECT_EQ(std::string(LookupSystemFont("asked family", true, false).familyName.c_str()), "Other Family");
    // The family matches but bold does not, so the row is not used: name and style must both
    // agree.
    EXPECT_TRUE(LookupSystemFont("Asked Family", false, false).filePath.empty());
    EXPECT_TRUE(LookupSystemFont("Absent", false, false).filePath.empty());
    // Lookups that found nothing count as well: one hit and two misses make three.
    EXPECT_EQ(HostStandInSystemFontLookupCount(), 3);
    // Taking the table away also sets the count back to zero.
    HostStandInSetSystemFonts(nullptr, 0);
    EXPECT_EQ(HostStandInSystemFontLookupCount(), 0);
}

}  // namespace host_fonts_tests
