// The player frame flags, the platform facts and the language codes.
#include <gtest/gtest.h>

#include "Platform/Host/HostLanguageStandIn.h"
#include "Runtime/Core/Managers/PlatformFacts.h"
#include "Runtime/Core/Managers/PlayerFrameFlags.h"

namespace player_frame_flags_tests
{

// The flags are process-wide, so the first block sees the start values only if nothing in this
// process has changed them yet. That is why the end of the test puts each one back.
TEST(PlayerFrameFlags, StartAsTheFirstFrameNeedsAndStoreWhatIsSet)
{
    EXPECT_FALSE(IsWorldPlayingThisFrame());
    EXPECT_TRUE(GetPresentRequested());
    EXPECT_TRUE(GetFrameRenderedNotPresented());
    EXPECT_TRUE(IsFrameRenderingEnabled());
    EXPECT_EQ(GetTargetFrameRate(), -1);
    EXPECT_EQ(GetPlayerPauseState(), kPlayerRunning);

    // Stored as given: the shell clamps the frame rate, not the setter.
    SetTargetFrameRate(120);
    EXPECT_EQ(GetTargetFrameRate(), 120);
    // Puts the frame rate back to its start value; the other flags are restored at the end.
    SetTargetFrameRate(-1);
    SetPresentRequested(false);
    SetFrameRenderedNotPresented(false);
    SetFrameRenderingEnabled(false);
    SetPlayerPauseState(kPlayerPaused);
    g_IsWorldPlayingThisFrame = true;
    EXPECT_FALSE(GetPresentRequested());
    EXPECT_FALSE(GetFrameRenderedNotPresented());
    EXPECT_FALSE(IsFrameRenderingEnabled());
    // Compares with the plain number, so renumbering the enumerator fails here even though the
    // setter was given its name.
    EXPECT_EQ(GetPlayerPauseState(), 2);
    EXPECT_TRUE(IsWorldPlayingThisFrame());

    g_IsWorldPlayingThisFrame = false;
    SetPresentRequested(true);
    SetFrameRenderedNotPresented(true);
    SetFrameRenderingEnabled(true);
    SetPlayerPauseState(kPlayerRunning);
}

// These answers are constants of this player, written as plain values so that a changed
// enumeration or name is noticed.
TEST(PlatformFacts, AreThoseOfTheIPhonePlayer)
{
    EXPECT_EQ(GetRuntimePlatform(), 8);
    EXPECT_STREQ(GetRuntimePlatformName().c_str(), "iPhonePlayer");
    EXPECT_EQ(GetOperatingSystemFamily(), 0);
    EXPECT_TRUE(DeviceCapabilityBit1());
    EXPECT_TRUE(DeviceCapabilityBit2());
}

TEST(PlatformFacts, LanguageNumbersMapToTheirCodes)
{
    // Numbers outside the named languages, here 40 to 42, -1 and 1000, give an empty string, so
    // negative and far too large numbers are legal input.
    struct Case
    {
        int language;
        const char* code;
    };
    const Case cases[] = {{0, "af"},  {6, "zh"},  {9, "nl"},  {10, "en"}, {17, "he"}, {22, "ja"}, {26, "no"},
                          {31, "hr"}, {34, "es"}, {39, "vi"}, {40, ""},   {41, ""},   {42, ""},   {-1, ""},
                          {1000, ""}};
    for (const Case& c : cases)
        EXPECT_STREQ(GetSystemLanguageCode(c.language).c_str(), c.code) << c.language;

    // The shell's number, unknown until it says otherwise.
    EXPECT_EQ(HostGetSystemLanguage(), kHostSystemLanguageUnknown);
    // 31 is also in the table above, so the number from the shell must lead to the same "hr".
    HostStandInSetSystemLanguage(31);
    EXPECT_STREQ(GetSystemLanguageCode(HostGetSystemLanguage()).c_str(), "hr");
    // Back to unknown, which the check before the change relies on when the tests are repeated in
    // one process.
    HostStandInSetSystemLanguage(kHostSystemLanguageUnknown);
}

}  // namespace player_frame_flags_tests
